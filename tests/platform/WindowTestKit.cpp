/*
 * Drives windows for tests. A kit registers two window classes whose shared procedure forwards
 * each message to the kit made last, logs the messages it watches as readable lines, and offers
 * each message to a per-window handler before default processing. Windows are named as they are
 * made, so the log can say which window got what. A kit must exist before its windows are made,
 * and its destructor destroys them and unregisters the classes, so the static pointer serves one
 * kit at a time.
 */
#include "WindowTestKit.h"

namespace tabrix::test {

// The kit every window's procedure reports to; set by the constructor, cleared by the destructor,
// null between kits.
TWindowKit* TWindowKit::FCurrent = nullptr;

namespace {

const std::map<UINT, const char*>& Names() {
  static const std::map<UINT, const char*> names = {
      {WM_CREATE, "WM_CREATE"},
      {WM_DESTROY, "WM_DESTROY"},
      {WM_MOVE, "WM_MOVE"},
      {WM_SIZE, "WM_SIZE"},
      {WM_ACTIVATE, "WM_ACTIVATE"},
      {WM_SETFOCUS, "WM_SETFOCUS"},
      {WM_KILLFOCUS, "WM_KILLFOCUS"},
      {WM_PAINT, "WM_PAINT"},
      {WM_ERASEBKGND, "WM_ERASEBKGND"},
      {WM_SHOWWINDOW, "WM_SHOWWINDOW"},
      {WM_SETCURSOR, "WM_SETCURSOR"},
      {WM_MOUSEACTIVATE, "WM_MOUSEACTIVATE"},
      {WM_GETMINMAXINFO, "WM_GETMINMAXINFO"},
      {WM_WINDOWPOSCHANGING, "WM_WINDOWPOSCHANGING"},
      {WM_WINDOWPOSCHANGED, "WM_WINDOWPOSCHANGED"},
      {WM_NCCREATE, "WM_NCCREATE"},
      {WM_NCDESTROY, "WM_NCDESTROY"},
      {WM_NCCALCSIZE, "WM_NCCALCSIZE"},
      {WM_NCHITTEST, "WM_NCHITTEST"},
      {WM_NCPAINT, "WM_NCPAINT"},
      {WM_NCACTIVATE, "WM_NCACTIVATE"},
      {WM_NCMOUSEMOVE, "WM_NCMOUSEMOVE"},
      {WM_NCLBUTTONDOWN, "WM_NCLBUTTONDOWN"},
      {WM_NCLBUTTONUP, "WM_NCLBUTTONUP"},
      {WM_KEYDOWN, "WM_KEYDOWN"},
      {WM_KEYUP, "WM_KEYUP"},
      {WM_CHAR, "WM_CHAR"},
      {WM_SYSKEYDOWN, "WM_SYSKEYDOWN"},
      {WM_SYSKEYUP, "WM_SYSKEYUP"},
      {WM_SYSCHAR, "WM_SYSCHAR"},
      {WM_TIMER, "WM_TIMER"},
      {WM_HSCROLL, "WM_HSCROLL"},
      {WM_VSCROLL, "WM_VSCROLL"},
      {WM_MOUSEMOVE, "WM_MOUSEMOVE"},
      {WM_LBUTTONDOWN, "WM_LBUTTONDOWN"},
      {WM_LBUTTONUP, "WM_LBUTTONUP"},
      {WM_LBUTTONDBLCLK, "WM_LBUTTONDBLCLK"},
      {WM_RBUTTONDOWN, "WM_RBUTTONDOWN"},
      {WM_RBUTTONUP, "WM_RBUTTONUP"},
      {WM_MOUSEWHEEL, "WM_MOUSEWHEEL"},
      {WM_PARENTNOTIFY, "WM_PARENTNOTIFY"},
      {WM_CAPTURECHANGED, "WM_CAPTURECHANGED"},
      {WM_CANCELMODE, "WM_CANCELMODE"},
      {WM_COMMAND, "WM_COMMAND"},
      {WM_MEASUREITEM, "WM_MEASUREITEM"},
      {WM_DRAWITEM, "WM_DRAWITEM"},
      {WM_INITMENUPOPUP, "WM_INITMENUPOPUP"},
      {WM_ENTERMENULOOP, "WM_ENTERMENULOOP"},
      {WM_EXITMENULOOP, "WM_EXITMENULOOP"},
      {WM_MENUSELECT, "WM_MENUSELECT"},
      {WM_INITMENU, "WM_INITMENU"},
      {WM_CLOSE, "WM_CLOSE"},
      {WM_SYSCOMMAND, "WM_SYSCOMMAND"},
      {WM_ENTERSIZEMOVE, "WM_ENTERSIZEMOVE"},
      {WM_EXITSIZEMOVE, "WM_EXITSIZEMOVE"},
      {WM_MOVING, "WM_MOVING"},
      {WM_SIZING, "WM_SIZING"},
  };
  return names;
}

const char* ScrollCode(WORD code) {
  static const char* codes[] = {"SB_LINEUP",     "SB_LINEDOWN", "SB_PAGEUP", "SB_PAGEDOWN", "SB_THUMBPOSITION",
                                "SB_THUMBTRACK", "SB_TOP",      "SB_BOTTOM", "SB_ENDSCROLL"};
  // Scroll request codes run 0 through 8 in the order listed; anything else prints "?".
  return code < 9 ? codes[code] : "?";
}

}  // namespace

std::string MessageName(UINT message) {
  auto it = Names().find(message);
  // Messages outside the table are rendered from their number.
  return it == Names().end() ? "0x" + std::to_string(message) : it->second;
}

TWindowKit::TWindowKit() {
  FCurrent = this;
  for (const char16_t* name : {u"Kit", u"KitDbl"}) {
    WNDCLASSEXW wc;
    wc.lpfnWndProc = &TWindowKit::Proc;
    wc.lpszClassName = name;
    wc.hbrBackground = HBRUSH::FromId(COLOR_WINDOW + 1);
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    // Index 3 is 'D' in "KitDbl" but the terminator in "Kit", so only the double-click class gets
    // CS_DBLCLKS.
    wc.style = name[3] ? CS_DBLCLKS : 0;
    RegisterClassExW(&wc);
  }
}

TWindowKit::~TWindowKit() {
  // Watching stops first so teardown messages stay out of the log, yet handlers still run:
  // FCurrent is kept until the end so messages sent and pumped during destruction reach them.
  FWatched.clear();
  for (HWND h : FMade)
    if (IsWindow(h)) DestroyWindow(h);
  PumpMessages();
  // The classes are unregistered only once their windows are gone.
  UnregisterClassW(u"Kit", nullptr);
  UnregisterClassW(u"KitDbl", nullptr);
  FCurrent = nullptr;
}

HWND TWindowKit::Make(const std::string& name, DWORD style, int x, int y, int width, int height, HWND parent,
                      DWORD exStyle, bool doubleClicks) {
  // Messages sent while the window is made carry the name already.
  FNames[0] = name;
  const HWND h = CreateWindowExW(exStyle, doubleClicks ? u"KitDbl" : u"Kit", u"", style, x, y, width, height, parent,
                                 HMENU(), nullptr, nullptr);
  FNames.erase(0);
  FNames[h.Id] = name;
  FMade.push_back(h);
  return h;
}

std::string TWindowKit::Describe(HWND window, UINT message, WPARAM wParam, LPARAM lParam) const {
  auto it = FNames.find(window.Id);
  // A handle with no name yet is taken to be the window being made.
  if (it == FNames.end()) it = FNames.find(0);
  std::string s = (it == FNames.end() ? "?" : it->second) + ":" + MessageName(message);
  switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_MOUSEMOVE:
      s += " " + std::to_string(GET_X_LPARAM(lParam)) + "," + std::to_string(GET_Y_LPARAM(lParam));
      break;
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP: s += " " + std::to_string(wParam); break;
    case WM_CHAR:
    case WM_SYSCHAR: {
      char buf[16];
      // Characters show as their code, e.g. 'A' gives " U+0041".
      std::snprintf(buf, sizeof buf, " U+%04X", static_cast<unsigned>(wParam));
      s += buf;
      break;
    }
    case WM_VSCROLL:
    case WM_HSCROLL:
      s += std::string(" ") + ScrollCode(LOWORD(wParam));
      // Thumb messages also carry the position in the high word.
      if (LOWORD(wParam) == SB_THUMBTRACK || LOWORD(wParam) == SB_THUMBPOSITION)
        s += " " + std::to_string(HIWORD(wParam));
      break;
    case WM_NCHITTEST:
    case WM_ACTIVATE: break;
    case WM_SETCURSOR:
      // The low word of lParam is the hit-test code, read signed so negative codes print as
      // negative.
      s += " hit " + std::to_string(static_cast<SHORT>(LOWORD(static_cast<std::uintptr_t>(lParam))));
      break;
    case WM_PARENTNOTIFY: s += " " + MessageName(LOWORD(wParam)); break;
    case WM_SHOWWINDOW: s += wParam ? " show" : " hide"; break;
    case WM_SYSCOMMAND: {
      char buf[16];
      // The low four bits are masked off, so 0xF012 prints as 0xF010.
      std::snprintf(buf, sizeof buf, " 0x%04X", static_cast<unsigned>(wParam & 0xFFF0));
      s += buf;
      break;
    }
    default: break;
  }
  // The activation state is added here for WM_ACTIVATE, whose case in the switch adds nothing.
  if (message == WM_ACTIVATE) s += LOWORD(wParam) == WA_INACTIVE ? " inactive" : " active";
  return s;
}

LRESULT TWindowKit::Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  TWindowKit* kit = FCurrent;
  // Watched messages are logged before any handler sees them, including those the handler then
  // consumes.
  if (kit && kit->FWatched.count(message)) kit->Log.push_back(kit->Describe(window, message, wParam, lParam));
  if (kit) {
    auto it = kit->FHandlers.find(window.Id);
    LRESULT result = 0;
    // A handler returns true to answer with result; false, or no handler, passes the message to
    // DefWindowProcW.
    if (it != kit->FHandlers.end() && it->second && it->second(window, message, wParam, lParam, result)) return result;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace tabrix::test
