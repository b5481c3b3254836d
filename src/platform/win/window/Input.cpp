// Input routing: the mouse (hit testing, cursor, activation, double clicks,
// capture), the keyboard (focus window, key state, characters), focus and
// activation.

#include <cstdlib>
#include <utility>

#include "platform/win/window/WindowInternal.h"

namespace tabrix {

namespace {

// Builds the MK_ flags of a client mouse message from the asynchronous key state, where bit 0x80
// means held. The flags show the buttons and Shift or Control as they are when the input is
// queued. Left button and Shift held give MK_LBUTTON | MK_SHIFT.
WPARAM MouseKeyFlags() {
  const BYTE* k = Ws().AsyncKeys;
  WPARAM f = 0;
  if (k[VK_LBUTTON] & 0x80) f |= MK_LBUTTON;
  if (k[VK_RBUTTON] & 0x80) f |= MK_RBUTTON;
  if (k[VK_MBUTTON] & 0x80) f |= MK_MBUTTON;
  if (k[VK_SHIFT] & 0x80) f |= MK_SHIFT;
  if (k[VK_CONTROL] & 0x80) f |= MK_CONTROL;
  return f;
}

// Queues input on the window's thread with the cursor position of this moment. Input for a window
// that no longer exists is dropped. The default time is read at each call, and lPrivate carries a
// key's extra id for InputKey.
void QueueInput(HWND window, UINT message, WPARAM wParam, LPARAM lParam, DWORD lPrivate = 0,
                DWORD time = GetTickCount()) {
  TWindow* w = FindWindowObject(window);
  if (!w) return;
  MSG m;
  m.hwnd = window;
  m.message = message;
  m.wParam = wParam;
  m.lParam = lParam;
  m.time = time;
  m.pt = Ws().CursorPos;
  m.lPrivate = lPrivate;
  QueueMessage(w->ThreadId, m, true);
}

// The window a mouse event at `p` goes to and its hit-test code. With the
// capture set, the capture window takes everything as client input and no
// hit test is asked.
HWND MouseTarget(POINT p, LRESULT& hit) {
  TWindowSystem& ws = Ws();
  if (ws.Capture) {
    hit = HTCLIENT;
    return ws.Capture;
  }
  // HTTRANSPARENT passes the point to the parent, but only through child windows. A top-level
  // answering it leaves no target. A disabled target also gives none, so the event is dropped.
  HWND target = WindowFromPoint(p);
  while (target) {
    hit = SendMessageW(target, WM_NCHITTEST, 0, MAKELPARAM(p.x, p.y));
    if (hit != HTTRANSPARENT) break;
    TWindow* w = FindWindowObject(target);
    target = (w && w->IsChild()) ? w->Parent : HWND();
  }
  if (target && !IsWindowEnabled(target)) return HWND();
  return target;
}

// Converts a screen point to the window's client coordinates. For example, screen (150,80) with
// the client origin at (100,50) packs as (50,30).
LPARAM ClientPoint(HWND window, POINT screen) {
  POINT c = screen;
  ScreenToClient(window, &c);
  return MAKELPARAM(c.x, c.y);
}

// Message numbers of a button: down, up, double click (client ones).
UINT ButtonMessage(int button, int kind) {
  // kind 0 is down, 1 is up and 2 is a double click. This works because each button's three
  // messages are consecutive: VK_RBUTTON with kind 2 gives WM_RBUTTONDOWN + 2, which is
  // WM_RBUTTONDBLCLK.
  const UINT base = button == VK_RBUTTON ? WM_RBUTTONDOWN : button == VK_MBUTTON ? WM_MBUTTONDOWN : WM_LBUTTONDOWN;
  return base + static_cast<UINT>(kind);
}

}  // namespace

void InputMouseMove(int x, int y) { InputMouseMove(x, y, GetTickCount()); }

// The cursor moves even when no window takes the event.
void InputMouseMove(int x, int y, DWORD time) {
  TWindowSystem& ws = Ws();
  ws.CursorPos = POINT{x, y};
  LRESULT hit = HTNOWHERE;
  const HWND target = MouseTarget(ws.CursorPos, hit);
  if (!target) return;
  // With the capture set there is no WM_SETCURSOR, because the capture window takes the mouse as
  // client input.
  if (!ws.Capture) SendMessageW(target, WM_SETCURSOR, static_cast<WPARAM>(target.Id), MAKELPARAM(hit, WM_MOUSEMOVE));
  ws.HoverWindow = target;
  // Client moves carry key flags and client coordinates; nonclient moves carry the hit-test code
  // and screen coordinates.
  if (hit == HTCLIENT)
    QueueInput(target, WM_MOUSEMOVE, MouseKeyFlags(), ClientPoint(target, ws.CursorPos), 0, time);
  else
    QueueInput(target, WM_NCMOUSEMOVE, static_cast<WPARAM>(hit), MAKELPARAM(x, y), 0, time);
}

void InputMouseButton(int button, bool down, int x, int y) { InputMouseButton(button, down, x, y, GetTickCount()); }

void InputMouseButton(int button, bool down, int x, int y, DWORD time) {
  TWindowSystem& ws = Ws();
  ws.CursorPos = POINT{x, y};
  // Any click breaks "Alt alone", so releasing Alt afterwards does not select the menu bar.
  ws.AltAlone = false;
  // Other buttons only move the cursor; they change no key state and queue nothing.
  if (button != VK_LBUTTON && button != VK_RBUTTON && button != VK_MBUTTON) return;
  BYTE& state = ws.AsyncKeys[button];
  // The state changes before the message is queued, so the MK_ flags include a pressed button and
  // exclude a released one.
  state = down ? static_cast<BYTE>(state | 0x80) : static_cast<BYTE>(state & ~0x80);
  LRESULT hit = HTNOWHERE;
  HWND target = MouseTarget(ws.CursorPos, hit);
  if (!target) return;
  UINT message = ButtonMessage(button, down ? 0 : 1);

  // A press in an inactive top-level asks WM_MOUSEACTIVATE. The "eat" answers swallow the press,
  // and every send may destroy the target, hence the IsWindow checks.
  if (down && !ws.Capture) {
    TWindow* top = TopLevelOf(FindWindowObject(target));
    if (top && top->Handle() != ws.Active) {
      const LRESULT r =
          SendMessageW(target, WM_MOUSEACTIVATE, static_cast<WPARAM>(top->Handle().Id), MAKELPARAM(hit, message));
      if ((r == MA_ACTIVATE || r == MA_ACTIVATEANDEAT) && IsWindow(top->Handle())) SetActiveWindow(top->Handle());
      if (r == MA_ACTIVATEANDEAT || r == MA_NOACTIVATEANDEAT) return;
      if (!IsWindow(target)) return;
    }
  }
  if (!ws.Capture) SendMessageW(target, WM_SETCURSOR, static_cast<WPARAM>(target.Id), MAKELPARAM(hit, message));
  if (!IsWindow(target)) return;

  if (down) {
    // A second press of the same button on the same window, soon enough and
    // near enough, is a double click when the class asks for them; on a
    // caption always (it maximises). Soon by the presses' own times: a
    // busy program handles the second one late.
    TWindow* w = FindWindowObject(target);
    const bool wantsDouble = w && ((w->Class->Style & CS_DBLCLKS) || hit == HTCAPTION);
    // LastWasDouble stops a third quick press from counting again. Presses at 1000, 1300 and 1400
    // ms give down, double click, then a plain down (500 ms limit).
    const bool isDouble = wantsDouble && !ws.LastWasDouble && ws.LastClickWindow == target &&
                          ws.LastClickMessage == message && time - ws.LastClickTime <= GetDoubleClickTime() &&
                          std::abs(x - ws.LastClickPos.x) <= GetSystemMetrics(SM_CXDOUBLECLK) / 2 &&
                          std::abs(y - ws.LastClickPos.y) <= GetSystemMetrics(SM_CYDOUBLECLK) / 2;
    // Every press is recorded, even on windows that take no double clicks.
    ws.LastClickWindow = target;
    ws.LastClickMessage = message;
    ws.LastClickTime = time;
    ws.LastClickPos = POINT{x, y};
    ws.LastWasDouble = isDouble;
    if (isDouble) message = ButtonMessage(button, 2);
  }
  // Nonclient button messages keep the client ones' order and spacing, so the offset maps, for
  // example, WM_RBUTTONDBLCLK to WM_NCRBUTTONDBLCLK.
  if (hit == HTCLIENT)
    QueueInput(target, message, MouseKeyFlags(), ClientPoint(target, ws.CursorPos), 0, time);
  else
    QueueInput(target, message - WM_LBUTTONDOWN + WM_NCLBUTTONDOWN, static_cast<WPARAM>(hit), MAKELPARAM(x, y), 0,
               time);
}

void InputMouseWheel(int delta, int x, int y) {
  TWindowSystem& ws = Ws();
  ws.CursorPos = POINT{x, y};
  ws.AltAlone = false;
  // The wheel goes to the focus, or else the active window, not to the window under the point. Its
  // coordinates stay in screen space, and the delta rides in wParam's high word.
  const HWND target = ws.Focus ? ws.Focus : ws.Active;
  if (!target) return;
  QueueInput(target, WM_MOUSEWHEEL, MAKEWPARAM(static_cast<int>(MouseKeyFlags()), delta), MAKELPARAM(x, y));
}

void InputKey(int virtualKey, bool down, const std::u16string& chars) {
  TWindowSystem& ws = Ws();
  // Only virtual keys 1 to 255 are accepted.
  if (virtualKey <= 0 || virtualKey > 0xFF) return;
  BYTE& state = ws.AsyncKeys[virtualKey];
  const bool wasDown = state & 0x80;
  state = down ? static_cast<BYTE>(state | 0x80) : static_cast<BYTE>(state & ~0x80);
  // Alt's release selects the menu bar only when nothing came since its
  // press; the press itself, not its repeats, begins that.
  bool altReleasedAlone = false;
  // Any other key breaks "Alt alone". Only Alt's first press starts it, and its release takes and
  // clears it.
  if (virtualKey != VK_MENU)
    ws.AltAlone = false;
  else if (down && !wasDown)
    ws.AltAlone = true;
  else if (!down)
    altReleasedAlone = std::exchange(ws.AltAlone, false);
  const HWND target = ws.Focus ? ws.Focus : ws.Active;
  if (!target) return;
  // Letting go of Alt is a system key too, as Alt was down until then.
  const bool alt = (ws.AsyncKeys[VK_MENU] & 0x80) || (virtualKey == VK_MENU && !down);
  const bool control = ws.AsyncKeys[VK_CONTROL] & 0x80;
  // Alt (without Control, which makes AltGr), F10, or no focus window: the
  // system key messages.
  const bool sys = (alt && !control) || virtualKey == VK_F10 || !ws.Focus;
  UINT message = down ? WM_KEYDOWN : WM_KEYUP;
  if (sys) message += WM_SYSKEYDOWN - WM_KEYDOWN;
  // Sets repeat count 1, bit 29 when Alt is down, bit 30 when the key was already down, and bits
  // 30–31 on release. Releasing a held Alt gives 0xE0000001.
  LPARAM lParam = 1;
  if (alt) lParam |= 1 << 29;
  if (wasDown) lParam |= 1 << 30;
  if (!down) lParam |= static_cast<LPARAM>(0xC0000000u);
  // lPrivate either marks Alt released alone or, for a press with characters, keys ws.KeyChars to
  // them. Characters are never recorded on release.
  DWORD id = altReleasedAlone ? kAltReleasedAlone : 0;
  if (down && !chars.empty()) {
    id = ws.NextKeyCharsId++;
    ws.KeyChars[id] = chars;
  }
  // The value is narrowed to a signed 32-bit number first, so a wider LPARAM gets the top bits
  // sign-extended.
  QueueInput(target, message, static_cast<WPARAM>(virtualKey), static_cast<LPARAM>(static_cast<std::int32_t>(lParam)),
             id);
}

// Input that sends no message still breaks "Alt alone".
void InputWithoutMessage() { Ws().AltAlone = false; }

// Releases modifiers that are held but should not be. It never presses any. Alt's "alone" state is
// cleared first, so that release does not select the menu bar.
void InputModifiersHeld(bool shift, bool control, bool alt) {
  const std::pair<int, bool> held[] = {{VK_SHIFT, shift}, {VK_CONTROL, control}, {VK_MENU, alt}};
  for (const auto& [key, down] : held) {
    if (down || !(Ws().AsyncKeys[key] & 0x80)) continue;
    if (key == VK_MENU) Ws().AltAlone = false;
    InputKey(key, false);
  }
}

// Each UTF-16 unit becomes one WM_CHAR, so a surrogate pair gives two. No key state changes.
void InputText(const std::u16string& text) {
  TWindowSystem& ws = Ws();
  const HWND target = ws.Focus ? ws.Focus : ws.Active;
  if (!target) return;
  for (char16_t c : text) QueueInput(target, WM_CHAR, c, 1);
}

SHORT GetKeyState(int virtualKey) {
  if (virtualKey < 0 || virtualKey > 0xFF) return 0;
  const BYTE k = Ws().SyncKeys[virtualKey];
  // Bit 15 means held and bit 0 is the toggle, both taken from SyncKeys rather than AsyncKeys.
  return static_cast<SHORT>(((k & 0x80) ? 0x8000 : 0) | (k & 0x01));
}

SHORT GetAsyncKeyState(int virtualKey) {
  if (virtualKey < 0 || virtualKey > 0xFF) return 0;
  return (Ws().AsyncKeys[virtualKey] & 0x80) ? static_cast<SHORT>(0x8000) : 0;
}

UINT GetDoubleClickTime() { return 500; }

// ---------------------------------------------------------------------------
// Focus and activation

HWND SetFocus(HWND window) {
  TWindowSystem& ws = Ws();
  const HWND old = ws.Focus;
  // Focusing a window in an inactive top-level activates that first; activation may destroy the
  // window.
  if (window) {
    TWindow* w = FindWindowObject(window);
    if (!w || w->Destroying) return HWND();
    if (window == old) return old;
    TWindow* top = TopLevelOf(w);
    if (top->Handle() != ws.Active) {
      SetActiveWindow(top->Handle());
      if (!IsWindow(window)) return HWND();
    }
  } else if (!old) {
    return HWND();
  }
  // Re-read because activation may have dropped the focus.
  const HWND current = ws.Focus;
  if (current == window) return old;
  if (current) {
    // WM_KILLFOCUS names the window about to gain focus. The result is always the focus from
    // before the call.
    SendMessageW(current, WM_KILLFOCUS, static_cast<WPARAM>(window.Id), 0);
    // The losing window may have moved the focus itself.
    if (ws.Focus != current) return old;
  }
  ws.Focus = window;
  ws.AltAlone = false;
  if (window) SendMessageW(window, WM_SETFOCUS, static_cast<WPARAM>(current.Id), 0);
  return old;
}

HWND GetFocus() { return Ws().Focus; }

void FocusLeaving(TWindow* w) {
  TWindowSystem& ws = Ws();
  const HWND h = w->Handle();
  // Acts only when `w` or a descendant has the focus. The focus moves to a shown, living parent,
  // or otherwise to no window.
  if (!ws.Focus || (ws.Focus != h && !IsChild(h, ws.Focus))) return;
  TWindow* parent = w->IsChild() ? FindWindowObject(w->Parent) : nullptr;
  if (parent && IsShown(parent) && !parent->Destroying)
    SetFocus(parent->Handle());
  else
    SetFocus(HWND());
}

HWND SetActiveWindow(HWND window) {
  TWindowSystem& ws = Ws();
  TWindow* w = FindWindowObject(window);
  // A child activates its top-level. A disabled top-level refuses, and a null window deactivates.
  if (window && !w) return HWND();
  if (w) {
    w = TopLevelOf(w);
    window = w->Handle();
    if (w->Style & WS_DISABLED) return HWND();
  }
  const HWND old = ws.Active;
  if (old == window) return old;
  ws.AltAlone = false;
  if (TWindow* o = FindWindowObject(old)) {
    SendMessageW(old, WM_NCACTIVATE, FALSE, 0);
    SendMessageW(old, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 0), static_cast<LPARAM>(window.Id));
    if ((o = FindWindowObject(old)) != nullptr) {
      o->FrameNeeded = true;
      MarkFrameStale(o);
    }
    // The focus leaves with the activation.
    if (ws.Focus && (ws.Focus == old || IsChild(old, ws.Focus))) {
      const HWND f = ws.Focus;
      ws.Focus = HWND();
      SendMessageW(f, WM_KILLFOCUS, 0, 0);
    }
  }
  // Set before the new window hears its activation, so its handlers see it active.
  ws.Active = window;
  if (w && IsWindow(window)) {
    RaiseTopLevel(w);
    SendMessageW(window, WM_NCACTIVATE, TRUE, 0);
    SendMessageW(window, WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, 0), static_cast<LPARAM>(old.Id));
    if ((w = FindWindowObject(window)) != nullptr) {
      w->FrameNeeded = true;
      MarkFrameStale(w);
    }
  }
  // The back end hears every change, including deactivation to no window.
  WindowBackend().Activated(ws.Active);
  return old;
}

HWND GetActiveWindow() { return Ws().Active; }

// ---------------------------------------------------------------------------
// Capture

HWND SetCapture(HWND window) {
  TWindowSystem& ws = Ws();
  // A window that no longer exists cannot take the capture. The old capture window hears after the
  // switch, with the new one in lParam.
  if (!FindWindowObject(window)) return HWND();
  const HWND old = ws.Capture;
  if (old == window) return old;
  ws.Capture = window;
  if (old) SendMessageW(old, WM_CAPTURECHANGED, 0, static_cast<LPARAM>(window.Id));
  WindowBackend().CaptureChanged(ws.Capture);
  return old;
}

BOOL ReleaseCapture() {
  TWindowSystem& ws = Ws();
  const HWND old = ws.Capture;
  // Succeeds even when nothing held the capture.
  if (!old) return TRUE;
  ws.Capture = HWND();
  SendMessageW(old, WM_CAPTURECHANGED, 0, 0);
  WindowBackend().CaptureChanged(HWND());
  return TRUE;
}

HWND GetCapture() { return Ws().Capture; }

}  // namespace tabrix
