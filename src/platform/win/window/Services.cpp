// Timers, the caret, cursors, the clipboard and the beep.

#include <algorithm>
#include <climits>

#include "platform/win/strings/CodePages.h"
#include "platform/win/window/WindowInternal.h"

namespace tabrix {

namespace {

constexpr UINT kMinimumTimerElapse = 10;  // USER_TIMER_MINIMUM

// A cursor handle's object holds only the cursor id, which CursorId reads back for the backend.
class TCursorObject final : public TGdiObject {
 public:
  explicit TCursorObject(unsigned id) : Id(id) {}
  DWORD ObjectType() const override { return 0; }
  unsigned Id;
};

bool IsKnownCursor(unsigned id) {
  switch (id) {
    case IDC_ARROW:
    case IDC_IBEAM:
    case IDC_WAIT:
    case IDC_CROSS:
    case IDC_UPARROW:
    case IDC_SIZENWSE:
    case IDC_SIZENESW:
    case IDC_SIZEWE:
    case IDC_SIZENS:
    case IDC_SIZEALL:
    case IDC_NO:
    case IDC_HAND:
    case IDC_APPSTARTING:
    case IDC_HELP:
    case IDC_HSPLIT:
    case IDC_VSPLIT: return true;
    default: return false;
  }
}

// Encodes little-endian UTF-16, low byte first, and appends a two-byte zero terminator. Example:
// u"A" gives the bytes 0x41 0x00 0x00 0x00.
std::string Utf16Bytes(const std::u16string& text) {
  std::string bytes;
  bytes.reserve(text.size() * 2 + 2);
  for (char16_t c : text) {
    bytes += static_cast<char>(c & 0xFF);
    bytes += static_cast<char>(c >> 8);
  }
  bytes += std::string(2, '\0');
  return bytes;
}

// Decodes little-endian byte pairs up to the first zero character. An odd trailing byte is
// ignored.
std::u16string Utf16FromBytes(const std::string& bytes) {
  std::u16string text;
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    const char16_t c =
        static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) | (static_cast<unsigned char>(bytes[i + 1]) << 8));
    if (c == 0) break;
    text += c;
  }
  return text;
}

// Text another program put on the desktop's clipboard replaces ours.
void ImportDesktopClipboard() {
  TWindowSystem& ws = Ws();
  std::u16string text;
  if (!WindowBackend().GetClipboardText(text)) return;
  auto it = ws.Clipboard.find(CF_UNICODETEXT);
  // When the stored Unicode text already matches, nothing changes, so other formats stored beside
  // it survive. Otherwise every format is dropped and only the text remains.
  if (it != ws.Clipboard.end() && Utf16FromBytes(it->second) == text) return;
  ws.Clipboard.clear();
  ws.Clipboard[CF_UNICODETEXT] = Utf16Bytes(text);
}

}  // namespace

// ---------------------------------------------------------------------------
// Timers

UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT elapseMs, TIMERPROC proc) {
  TWindowSystem& ws = Ws();
  // A handle naming no window fails. With no window, the given id is ignored and a fresh one is
  // taken from NextTimerId.
  if (window && !FindWindowObject(window)) return 0;
  if (!window) id = ws.NextTimerId++;
  const UINT elapse = std::max(elapseMs, kMinimumTimerElapse);
  auto it = std::find_if(ws.Timers.begin(), ws.Timers.end(),
                         [&](const TTimer& t) { return t.Window == window && t.Id == id; });
  TTimer t;
  t.Window = window;
  t.Id = id;
  t.Elapse = elapse;
  t.Due = GetTickCount() + elapse;
  t.Proc = proc;
  t.ThreadId = GetCurrentThreadId();
  // Setting a timer for an existing window-and-id pair replaces that timer, restarting its
  // countdown from now.
  if (it != ws.Timers.end())
    *it = t;
  else
    ws.Timers.push_back(t);
  // The backend is woken after the list changes, so a wait already in progress can take the new
  // due time into account.
  WindowBackend().Wake();
  return id ? id : 1;
}

BOOL KillTimer(HWND window, UINT_PTR id) {
  auto& timers = Ws().Timers;
  auto it =
      std::find_if(timers.begin(), timers.end(), [&](const TTimer& t) { return t.Window == window && t.Id == id; });
  if (it == timers.end()) return FALSE;
  timers.erase(it);
  // A WM_TIMER already generated is never queued, so nothing else to remove.
  return TRUE;
}

void KillTimersOf(HWND window) {
  auto& timers = Ws().Timers;
  timers.erase(std::remove_if(timers.begin(), timers.end(), [&](const TTimer& t) { return t.Window == window; }),
               timers.end());
}

// Picks the thread's earliest due timer, limited to the filter window and its children when a
// filter is given. Comparing signed tick differences keeps the order right when GetTickCount
// wraps. Removal reschedules from now, not from the due time, so missed periods produce one
// message, not several.
bool TakeTimerMessage(DWORD threadId, HWND filter, MSG* msg, bool remove) {
  const DWORD now = GetTickCount();
  TTimer* best = nullptr;
  for (TTimer& t : Ws().Timers) {
    if (t.ThreadId != threadId || static_cast<std::int32_t>(now - t.Due) < 0) continue;
    if (filter && t.Window != filter && !IsChild(filter, t.Window)) continue;
    if (!best || static_cast<std::int32_t>(t.Due - best->Due) < 0) best = &t;
  }
  if (!best) return false;
  *msg = MSG{};
  msg->hwnd = best->Window;
  msg->message = WM_TIMER;
  msg->wParam = best->Id;
  // lParam carries the timer procedure, as WM_TIMER does.
  msg->lParam = reinterpret_cast<LPARAM>(best->Proc);
  msg->time = now;
  if (remove) best->Due = now + best->Elapse;
  return true;
}

// Returns the milliseconds until the next timer or caret blink change, 0 when a timer is overdue,
// and -1 when there is neither.
int NextTimerTimeout(DWORD threadId) {
  const DWORD now = GetTickCount();
  long long best = -1;
  for (const TTimer& t : Ws().Timers) {
    if (t.ThreadId != threadId) continue;
    const long long left = std::max<long long>(0, static_cast<std::int32_t>(t.Due - now));
    if (best < 0 || left < best) best = left;
  }
  const TCaret& c = Ws().Caret;
  if (c.Window && c.HideCount == 0) {
    const DWORD blink = GetCaretBlinkTime();
    // The time left in the current blink half. Example: blink 530 and 1000 ms since the last
    // change give 530 - 470 = 60.
    const long long left = blink - (now - c.Since) % blink;
    if (best < 0 || left < best) best = left;
  }
  return static_cast<int>(std::min<long long>(best, INT_MAX));
}

// ---------------------------------------------------------------------------
// Caret

namespace {

// The caret's pixels where it shows now need composing again: before a
// change (its old place shows what lies under it) and after.
void MarkCaretStale() {
  TWindow* w = FindWindowObject(Ws().Caret.Window);
  if (TWindow* top = w ? TopLevelOf(w) : nullptr) MarkSurfaceStale(top, TRegion(CaretRectOnSurface(top)));
}

// Restarts the blink phase so the caret shows at once after any change, marks its new place stale,
// and reports it to the backend.
void CaretChanged() {
  TCaret& c = Ws().Caret;
  c.Since = GetTickCount();
  MarkCaretStale();
  TellCaret();
}

}  // namespace

BOOL CreateCaret(HWND window, HBITMAP bitmap, int width, int height) {
  if (!FindWindowObject(window)) return FALSE;
  DestroyCaret();
  TCaret& c = Ws().Caret;
  c.Window = window;
  c.Width = width > 0 ? width : GetSystemMetrics(SM_CXBORDER);
  c.Height = height > 0 ? height : GetSystemMetrics(SM_CYBORDER);
  c.Pos = POINT{};
  // A new caret starts hidden at 0,0, so it needs one ShowCaret. A width or height of zero or less
  // takes the border metric.
  c.HideCount = 1;
  CaretChanged();
  return TRUE;
}

BOOL DestroyCaret() {
  TCaret& c = Ws().Caret;
  if (!c.Window) return FALSE;
  MarkCaretStale();
  c = TCaret{};
  TellCaret();
  return TRUE;
}

BOOL ShowCaret(HWND window) {
  TCaret& c = Ws().Caret;
  // Fails once HideCount is 0, so the count never goes negative. HideCaret has no limit, so each
  // hide needs its own show.
  if (!c.Window || (window && window != c.Window) || c.HideCount == 0) return FALSE;
  MarkCaretStale();
  --c.HideCount;
  CaretChanged();
  return TRUE;
}

BOOL HideCaret(HWND window) {
  TCaret& c = Ws().Caret;
  if (!c.Window || (window && window != c.Window)) return FALSE;
  MarkCaretStale();
  ++c.HideCount;
  CaretChanged();
  return TRUE;
}

BOOL SetCaretPos(int x, int y) {
  TCaret& c = Ws().Caret;
  if (!c.Window) return FALSE;
  MarkCaretStale();
  c.Pos = POINT{x, y};
  CaretChanged();
  return TRUE;
}

BOOL GetCaretPos(POINT* point) {
  if (!point) return FALSE;
  *point = Ws().Caret.Pos;
  return TRUE;
}

UINT GetCaretBlinkTime() { return 530; }

RECT CaretRectOnSurface(TWindow* top) {
  const TCaret& c = Ws().Caret;
  TWindow* w = FindWindowObject(c.Window);
  // Empty when the caret is hidden, belongs to another top-level window, or its window is not
  // shown.
  if (!w || c.HideCount != 0 || TopLevelOf(w) != top || !IsShown(w)) return RECT{};
  const POINT client = ClientScreenOrigin(w), origin = WindowScreenOrigin(top);
  const LONG ox = client.x - origin.x, oy = client.y - origin.y;
  const LONG cw = w->Client.right - w->Client.left, ch = w->Client.bottom - w->Client.top;
  // The caret is clipped to the client area, then moved to surface coordinates. Example: client
  // offset (5,30), caret at (-2,10), width 2, height 16 give left 0+5 and right min(0,100)+5, so
  // the rectangle is empty.
  RECT r{std::max<LONG>(c.Pos.x, 0) + ox, std::max<LONG>(c.Pos.y, 0) + oy, std::min<LONG>(c.Pos.x + c.Width, cw) + ox,
         std::min<LONG>(c.Pos.y + c.Height, ch) + oy};
  if (r.right <= r.left || r.bottom <= r.top) return RECT{};
  return r;
}

void TellCaret() {
  TWindowSystem& ws = Ws();
  const TCaret& c = ws.Caret;
  HWND top;
  RECT r{};
  TWindow* w = FindWindowObject(c.Window);
  if (TWindow* t = w ? TopLevelOf(w) : nullptr) {
    const POINT client = ClientScreenOrigin(w), origin = WindowScreenOrigin(t);
    top = t->Handle();
    r.left = c.Pos.x + client.x - origin.x;
    r.top = c.Pos.y + client.y - origin.y;
    r.right = r.left + c.Width;
    r.bottom = r.top + c.Height;
  }
  // The backend hears only when the top-level window or the unclipped rectangle differs from what
  // it was last told.
  if (top == ws.CaretToldTop && r == ws.CaretTold) return;
  ws.CaretToldTop = top;
  ws.CaretTold = r;
  WindowBackend().CaretMoved(top, r);
}

void DrawCaretOnSurface(TWindow* top, TGdiBitmap& surface) {
  const RECT r = CaretRectOnSurface(top);
  if (IsRectEmpty(&r)) return;
  // The caret shows for the first half of each blink period after a change.
  if (((GetTickCount() - Ws().Caret.Since) / GetCaretBlinkTime()) % 2 != 0) return;
  for (LONG y = std::max<LONG>(r.top, 0); y < std::min<LONG>(r.bottom, surface.Height()); ++y)
    for (LONG x = std::max<LONG>(r.left, 0); x < std::min<LONG>(r.right, surface.Width()); ++x)
      surface.SetPixelColor(x, y, surface.GetPixelColor(x, y) ^ 0xFFFFFFu);
}

// ---------------------------------------------------------------------------
// Cursors

HCURSOR LoadCursorW(void* instance, unsigned id) {
  // Cursors come only from the listed system set; any instance or unlisted id gives a null handle.
  // Each id is created once, marked as a stock object and cached, so repeated loads return the
  // same handle.
  if (instance || !IsKnownCursor(id)) return HCURSOR();
  auto& cursors = Ws().Cursors;
  auto it = cursors.find(id);
  if (it != cursors.end()) return it->second;
  auto object = std::make_shared<TCursorObject>(id);
  MarkStockObject(*object);
  const HCURSOR h = HCURSOR::FromId(RegisterGdiObject(object));
  cursors[id] = h;
  return h;
}

unsigned CursorId(HCURSOR cursor) {
  auto* c = dynamic_cast<TCursorObject*>(FindGdiObjectLink(cursor.Id));
  // Returns 0 for a handle that is not a cursor object.
  return c ? c->Id : 0;
}

HCURSOR SetCursor(HCURSOR cursor) {
  TWindowSystem& ws = Ws();
  const HCURSOR old = ws.Cursor;
  ws.Cursor = cursor;
  // The backend is told only when the handle actually changes.
  if (!(old == cursor)) WindowBackend().SetCursorShape(CursorId(cursor));
  return old;
}

BOOL GetCursorPos(POINT* point) {
  if (!point) return FALSE;
  *point = Ws().CursorPos;
  return TRUE;
}

BOOL SetCursorPos(int x, int y) {
  Ws().CursorPos = POINT{x, y};
  WindowBackend().SetPointerPos(x, y);
  return TRUE;
}

// ---------------------------------------------------------------------------
// Clipboard

BOOL OpenClipboard(HWND owner) {
  TWindowSystem& ws = Ws();
  // Only one open at a time. Opening first pulls in desktop text and clears the changed flag, so
  // only changes made while open are pushed back on close.
  if (ws.ClipboardOpen) return FALSE;
  ImportDesktopClipboard();
  ws.ClipboardOpen = true;
  ws.ClipboardChanged = false;
  return TRUE;
}

BOOL CloseClipboard() {
  TWindowSystem& ws = Ws();
  if (!ws.ClipboardOpen) return FALSE;
  ws.ClipboardOpen = false;
  // Only text reaches the desktop: Unicode text if present, else CF_TEXT converted. Other formats
  // stay local.
  if (ws.ClipboardChanged) {
    std::string bytes;
    auto it = ws.Clipboard.find(CF_UNICODETEXT);
    if (it != ws.Clipboard.end()) {
      WindowBackend().SetClipboardText(Utf16FromBytes(it->second));
    } else if ((it = ws.Clipboard.find(CF_TEXT)) != ws.Clipboard.end()) {
      WindowBackend().SetClipboardText(AnsiToUnicode(it->second.c_str()));
    }
  }
  return TRUE;
}

BOOL EmptyClipboard() {
  TWindowSystem& ws = Ws();
  if (!ws.ClipboardOpen) return FALSE;
  ws.Clipboard.clear();
  ws.ClipboardChanged = true;
  return TRUE;
}

BOOL IsClipboardFormatAvailable(UINT format) {
  TWindowSystem& ws = Ws();
  // While the clipboard is closed, desktop text is read first. Either text format counts as
  // available when both are asked about.
  if (!ws.ClipboardOpen) ImportDesktopClipboard();
  if (ws.Clipboard.count(format)) return TRUE;
  if (format == CF_TEXT || format == CF_UNICODETEXT)
    return ws.Clipboard.count(CF_TEXT) || ws.Clipboard.count(CF_UNICODETEXT);
  return FALSE;
}

UINT RegisterClipboardFormatW(const WCHAR* name) {
  if (!name || !*name) return 0;
  std::u16string key;
  // Names are upper-cased for a to z only, so registration ignores ASCII case. The same name
  // always returns the same id.
  for (const WCHAR* p = name; *p; ++p) key += (*p >= u'a' && *p <= u'z') ? static_cast<WCHAR>(*p - 32) : *p;
  TWindowSystem& ws = Ws();
  auto it = ws.ClipboardFormats.find(key);
  if (it != ws.ClipboardFormats.end()) return it->second;
  const UINT id = ws.NextClipboardFormat++;
  ws.ClipboardFormats[key] = id;
  return id;
}

BOOL SetClipboardBytes(UINT format, const std::string& bytes) {
  TWindowSystem& ws = Ws();
  // Fails while closed and for format 0.
  if (!ws.ClipboardOpen || format == 0) return FALSE;
  ws.Clipboard[format] = bytes;
  ws.ClipboardChanged = true;
  return TRUE;
}

BOOL GetClipboardBytes(UINT format, std::string& bytes) {
  TWindowSystem& ws = Ws();
  if (!ws.ClipboardOpen) return FALSE;
  auto it = ws.Clipboard.find(format);
  if (it != ws.Clipboard.end()) {
    bytes = it->second;
    return TRUE;
  }
  // The two text formats stand in for each other, as the platform
  // synthesises one from the other.
  if (format == CF_TEXT && (it = ws.Clipboard.find(CF_UNICODETEXT)) != ws.Clipboard.end()) {
    bytes = UnicodeToAnsi(Utf16FromBytes(it->second));
    // The converted text gets a terminating zero byte, matching what Utf16Bytes adds for the
    // Unicode form.
    bytes += '\0';
    return TRUE;
  }
  if (format == CF_UNICODETEXT && (it = ws.Clipboard.find(CF_TEXT)) != ws.Clipboard.end()) {
    bytes = Utf16Bytes(AnsiToUnicode(it->second.c_str()));
    return TRUE;
  }
  return FALSE;
}

BOOL SetClipboardText(const std::u16string& text) {
  // Opens and closes the clipboard around one change, so it fails while the clipboard is already
  // open elsewhere.
  if (!OpenClipboard(HWND())) return FALSE;
  EmptyClipboard();
  SetClipboardBytes(CF_UNICODETEXT, Utf16Bytes(text));
  return CloseClipboard();
}

std::u16string GetClipboardText() {
  if (!OpenClipboard(HWND())) return {};
  std::string bytes;
  GetClipboardBytes(CF_UNICODETEXT, bytes);
  CloseClipboard();
  // Returns empty text when the clipboard is already open or holds no text.
  return Utf16FromBytes(bytes);
}

BOOL MessageBeep(UINT type) {
  WindowBackend().Beep(type);
  return TRUE;
}

}  // namespace tabrix
