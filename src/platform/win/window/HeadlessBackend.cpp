/*
 * A scriptable headless window backend and a simulated user who drives it. Wait runs one waiting
 * type-ahead action, or else one scripted action, and reports whether anything ran. RunScript
 * drains the script and pumps messages after each action. PumpMessages hands queued messages to an
 * installed handler or to the thread's queue. THeadlessUser turns pointer, wheel and key steps
 * into actions that run at once and are then pumped, or are queued as type-ahead or script.
 */
#include "platform/win/window/HeadlessBackend.h"

#include "platform/win/window/WinUser.h"

namespace tabrix {

bool THeadlessBackend::Wait(int timeoutMs) {
  // Type-ahead goes before the script. An empty pair of queues returns false at once rather than
  // waiting.
  if (TakeWaitingInput()) return true;
  if (FScript.empty()) return false;
  // The action leaves the queue before it runs, so it can queue further actions itself.
  auto action = std::move(FScript.front());
  FScript.pop_front();
  action();
  return true;
}

bool THeadlessBackend::TakeWaitingInput() {
  if (FWaiting.empty()) return false;
  auto action = std::move(FWaiting.front());
  FWaiting.pop_front();
  action();
  return true;
}

bool THeadlessBackend::GetClipboardText(std::u16string& text) {
  // When there is no text, `text` is left as it was.
  if (!FDesktopHasText) return false;
  text = FDesktopClipboard;
  return true;
}

void THeadlessBackend::RunScript() {
  while (!FScript.empty()) {
    auto action = std::move(FScript.front());
    FScript.pop_front();
    action();
    PumpMessages();
  }
}

std::unique_ptr<TWindowBackend> CreateHeadlessBackend() { return std::make_unique<THeadlessBackend>(); }

THeadlessBackend* HeadlessBackend() { return dynamic_cast<THeadlessBackend*>(&WindowBackend()); }

namespace {

// A function-local static, so the handler exists on first use whatever the order of static
// initialisation.
std::function<bool()>& Pump() {
  static std::function<bool()> pump;
  return pump;
}

}  // namespace

void SetMessagePump(std::function<bool()> handleOne) { Pump() = std::move(handleOne); }

void PumpMessages() {
  if (Pump()) {
    // Each call handles one message; the handler returning false ends the pump.
    while (Pump()()) {
    }
    return;
  }
  MSG m;
  while (PeekMessageW(&m, HWND(), 0, 0, PM_REMOVE)) {
    if (m.message == WM_QUIT) {
      // Leave the quit request for the loop that owns it.
      PostQuitMessage(static_cast<int>(m.wParam));
      break;
    }
    TranslateMessage(&m);
    DispatchMessageW(&m);
  }
}

void THeadlessUser::Do(std::function<void()> action) const {
  // FAhead is checked first, so with both flags set the action becomes type-ahead. Without a
  // headless backend the action is dropped.
  if (FAhead) {
    if (THeadlessBackend* b = HeadlessBackend()) b->TypeAhead(std::move(action));
    return;
  }
  if (FDeferred) {
    if (THeadlessBackend* b = HeadlessBackend()) b->Script(std::move(action));
    return;
  }
  action();
  PumpMessages();
}

void THeadlessUser::MoveTo(int x, int y) {
  Do([=] { InputMouseMove(x, y); });
}

// A press or release comes after the pointer's move to its point, each
// retrieved on its own, as a person's hand makes them.
void THeadlessUser::Press(int x, int y, int button) {
  MoveTo(x, y);
  Do([=] { InputMouseButton(button, true, x, y); });
}

void THeadlessUser::Release(int x, int y, int button) {
  MoveTo(x, y);
  Do([=] { InputMouseButton(button, false, x, y); });
}

void THeadlessUser::Click(int x, int y, int button) {
  Press(x, y, button);
  Release(x, y, button);
}

void THeadlessUser::DoubleClick(int x, int y, int button) {
  Click(x, y, button);
  Click(x, y, button);
}

void THeadlessUser::Wheel(int delta, int x, int y) {
  Do([=] { InputMouseWheel(delta, x, y); });
}

void THeadlessUser::KeyDown(int virtualKey, const std::u16string& chars) {
  Do([=] { InputKey(virtualKey, true, chars); });
}

void THeadlessUser::KeyUp(int virtualKey) {
  Do([=] { InputKey(virtualKey, false); });
}

void THeadlessUser::Key(int virtualKey, const std::u16string& chars) {
  KeyDown(virtualKey, chars);
  KeyUp(virtualKey);
}

void THeadlessUser::Type(const std::u16string& text) {
  for (char16_t c : text) {
    int vk = 0;
    // 'a' gives key 'A' without Shift, while 'A' gives 'A' wrapped in Shift down and up.
    // Characters with no key here go as text alone.
    if (c >= u'a' && c <= u'z') vk = c - u'a' + 'A';
    if ((c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9')) vk = c;
    if (c == u' ') vk = VK_SPACE;
    if (c == u'\r') vk = VK_RETURN;
    if (c == u'\t') vk = VK_TAB;
    if (c == u'\b') vk = VK_BACK;
    const bool shifted = c >= u'A' && c <= u'Z';
    if (vk == 0) {
      Do([=] { InputText(std::u16string(1, c)); });
      continue;
    }
    if (shifted) KeyDown(VK_SHIFT);
    Key(vk, std::u16string(1, c));
    if (shifted) KeyUp(VK_SHIFT);
  }
}

void THeadlessUser::Idle(DWORD ms) {
  Do([=] {
    // The time advances when the action runs, not when it is queued.
    if (THeadlessBackend* b = HeadlessBackend()) b->Advance(ms);
  });
}

}  // namespace tabrix
