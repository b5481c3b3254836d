// Windows and classes: creation and destruction with their message order,
// the tree, positions, styles, text, and DefWindowProc.

#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/win/window/Menus.h"
#include "platform/win/window/WindowInternal.h"

namespace tabrix {

namespace {

// Upper-cases only the ASCII letters a to z (by subtracting 32) and leaves every other code unit
// as it is, so "Edit" and "EDIT" give the same key; a null name gives the empty key.
std::u16string ClassKey(const WCHAR* name) {
  std::u16string key;
  for (const WCHAR* p = name; p && *p; ++p) key += (*p >= u'a' && *p <= u'z') ? static_cast<WCHAR>(*p - 32) : *p;
  return key;
}

// Looks a class up by its case-folded key; callers compare the result with Classes.end().
std::map<std::u16string, std::shared_ptr<TWindowClass>>::iterator FindClass(const WCHAR* name) {
  return Ws().Classes.find(ClassKey(name));
}

// Copies a NUL-terminated string into a std::u16string; a null pointer gives the empty string.
std::u16string FromCString(const WCHAR* text) {
  std::u16string s;
  for (const WCHAR* p = text; p && *p; ++p) s += *p;
  return s;
}

// Gives shared ownership of the window object, so callers such as DestroyWindow, SetWindowPos and
// SendMessageW keep it alive while messages run, even if a handler destroys the window.
std::shared_ptr<TWindow> FindShared(HWND window) {
  if (!window) return nullptr;
  return FindGdiObjectAs<TWindow>(window);
}

// Erase-remove: takes out every occurrence of the handle, not just the first.
void RemoveFrom(std::vector<HWND>& list, HWND h) { list.erase(std::remove(list.begin(), list.end(), h), list.end()); }

// The z-order list the window sits in, front first: its parent's Children for a child whose parent
// still exists, else the top-level list.
std::vector<HWND>& SiblingsOf(TWindow* w) {
  if (w->IsChild()) {
    if (TWindow* p = FindWindowObject(w->Parent)) return p->Children;
  }
  return Ws().TopLevels;
}

// Inserts a top-level in front of every window of its band (topmost ones
// stay in front of the others).
void InsertTopLevel(TWindow* w) {
  // Removing first keeps the handle in the list once. A topmost window goes to the very front; any
  // other skips the leading run of topmost windows. Example: for [T1, T2, A, B] with T1 and T2
  // topmost, a normal C gives [T1, T2, C, A, B] and a topmost D gives [D, T1, T2, A, B].
  auto& list = Ws().TopLevels;
  RemoveFrom(list, w->Handle());
  auto it = list.begin();
  if (!(w->ExStyle & WS_EX_TOPMOST)) {
    while (it != list.end()) {
      TWindow* o = FindWindowObject(*it);
      if (!o || !(o->ExStyle & WS_EX_TOPMOST)) break;
      ++it;
    }
  }
  list.insert(it, w->Handle());
}

// For a top-level, HWND_TOP, HWND_TOPMOST and HWND_NOTOPMOST first set or clear WS_EX_TOPMOST,
// then go through the banded insert. Every other case edits the sibling list directly.
void PlaceInZOrder(TWindow* w, HWND after) {
  auto& list = SiblingsOf(w);
  if (!w->IsChild() && (after == HWND_TOP || after == HWND_TOPMOST || after == HWND_NOTOPMOST)) {
    if (after == HWND_TOPMOST) w->ExStyle |= WS_EX_TOPMOST;
    if (after == HWND_NOTOPMOST) w->ExStyle &= ~WS_EX_TOPMOST;
    InsertTopLevel(w);
    return;
  }
  RemoveFrom(list, w->Handle());
  // Children have no bands: any of the three "top" values puts the child at the front.
  if (after == HWND_TOP || after == HWND_TOPMOST || after == HWND_NOTOPMOST) {
    list.insert(list.begin(), w->Handle());
  } else if (after == HWND_BOTTOM) {
    list.push_back(w->Handle());
  } else {
    auto it = std::find(list.begin(), list.end(), after);
    // After a named sibling; a handle not in the list sends the window to the bottom.
    list.insert(it == list.end() ? list.end() : it + 1, w->Handle());
  }
}

// WM_DESTROY reaches the window before its children (top-down). The children list is copied
// because handlers may change it. Each child is flagged Destroying before it hears WM_DESTROY, so
// a DestroyWindow call on it from a handler returns at once.
void SendDestroyDown(HWND h) {
  SendMessageW(h, WM_DESTROY, 0, 0);
  if (TWindow* w = FindWindowObject(h)) {
    const std::vector<HWND> children = w->Children;
    for (HWND c : children) {
      if (TWindow* cw = FindWindowObject(c)) cw->Destroying = true;
      SendDestroyDown(c);
    }
  }
}

// Bottom-up: children are freed before the window gets WM_NCDESTROY. Afterwards every system-wide
// reference to the handle is dropped (focus, activation, capture, hover, last click, caret), its
// timers are killed and it leaves its parent or the top-level list before the handle is
// unregistered.
void FreeUp(HWND h) {
  TWindow* w = FindWindowObject(h);
  if (!w) return;
  const std::vector<HWND> children = w->Children;
  for (HWND c : children) FreeUp(c);
  SendMessageW(h, WM_NCDESTROY, 0, 0);
  // Looked up again because a WM_NCDESTROY handler may already have freed the window.
  w = FindWindowObject(h);
  if (!w) return;
  TWindowSystem& ws = Ws();
  if (ws.Focus == h) ws.Focus = HWND();
  if (ws.Active == h) ws.Active = HWND();
  if (ws.Capture == h) ws.Capture = HWND();
  if (ws.HoverWindow == h) ws.HoverWindow = HWND();
  if (ws.LastClickWindow == h) ws.LastClickWindow = HWND();
  if (ws.Caret.Window == h) {
    ws.Caret = TCaret{};
    TellCaret();
  }
  KillTimersOf(h);
  if (w->IsChild()) {
    if (TWindow* p = FindWindowObject(w->Parent)) {
      RemoveFrom(p->Children, h);
      // Only a visible child leaves pixels behind; its old rectangle is marked stale on the parent
      // so the parent shows there again.
      if (w->IsVisibleSelf()) MarkChildPlaceStale(p, w->Rect);
    }
  } else {
    RemoveFrom(ws.TopLevels, h);
    WindowBackend().TopLevelDestroyed(h);
  }
  // The menu handle is copied before the window is unregistered, so DestroyMenu runs last without
  // reading the window object.
  const HMENU menu = w->Menu;
  ReleasePaintResources(w);
  UnregisterGdiObject(h.Id);
  if (menu) DestroyMenu(menu);
}

// The top-level to activate when `leaving` stops being active: its owner, else
// the first visible top-level of the z-order.
HWND NextActiveAfter(TWindow* leaving) {
  // The owner is preferred while it is shown and not being destroyed, even if disabled. Otherwise
  // the first top-level in z-order that is shown, enabled, not a tool window and not being
  // destroyed is used. It answers 0 when none qualifies.
  if (TWindow* o = FindWindowObject(leaving->Owner); o && IsShown(o) && !o->Destroying) return o->Handle();
  for (HWND h : Ws().TopLevels) {
    TWindow* t = FindWindowObject(h);
    if (t && t != leaving && IsShown(t) && !t->Destroying && !(t->Style & WS_DISABLED) &&
        !(t->ExStyle & WS_EX_TOOLWINDOW))
      return h;
  }
  return HWND();
}

}  // namespace

TWindowBackend::~TWindowBackend() = default;

// Moves the window to the front of its band, marks its composed surface stale and tells the back
// end.
void RaiseTopLevel(TWindow* w) {
  InsertTopLevel(w);
  MarkSurfaceStale(w);
  WindowBackend().TopLevelChanged(w->Handle());
}

// Answers null for handle 0 and for handles of GDI objects that are not windows (the dynamic_cast
// fails).
TWindow* FindWindowObject(HWND window) {
  if (!window) return nullptr;
  return dynamic_cast<TWindow*>(FindGdiObjectLink(window.Id));
}

TWindow* TopLevelOf(TWindow* w) {
  while (w && w->IsChild()) w = FindWindowObject(w->Parent);
  return w;
}

// A child's Rect is in its parent's client coordinates and a top-level's is in screen coordinates,
// so the recursion through the parent's client origin adds up the chain. Example: a top-level at
// (100, 50) with its client at (4, 23) in the frame, and a child with Rect.left 10, gives the
// child screen x 100 + 4 + 10 = 114.
POINT WindowScreenOrigin(const TWindow* w) {
  POINT p{w->Rect.left, w->Rect.top};
  if (w->IsChild()) {
    if (const TWindow* parent = FindWindowObject(w->Parent)) {
      const POINT c = ClientScreenOrigin(parent);
      p.x += c.x;
      p.y += c.y;
    }
  }
  return p;
}

POINT ClientScreenOrigin(const TWindow* w) {
  // Client is kept in window coordinates, so the window's screen origin plus the client offset
  // gives the client's screen origin.
  POINT p = WindowScreenOrigin(w);
  p.x += w->Client.left;
  p.y += w->Client.top;
  return p;
}

// Every window from this one up to its top-level must have WS_VISIBLE itself. A broken parent
// chain counts as hidden.
bool IsShown(const TWindow* w) {
  while (w) {
    if (!w->IsVisibleSelf()) return false;
    if (!w->IsChild()) return true;
    w = FindWindowObject(w->Parent);
  }
  return false;
}

// ---------------------------------------------------------------------------
// Classes

ATOM RegisterClassExW(const WNDCLASSEXW* wc) {
  // A null structure, a missing or empty name, or a missing procedure is refused with 0.
  if (!wc || !wc->lpszClassName || !*wc->lpszClassName || !wc->lpfnWndProc) return 0;
  auto& classes = Ws().Classes;
  const std::u16string key = ClassKey(wc->lpszClassName);
  // A name already taken (ignoring ASCII case) answers 0 and leaves the existing class as it is.
  if (classes.count(key)) return 0;
  auto c = std::make_shared<TWindowClass>();
  c->Name = FromCString(wc->lpszClassName);
  c->Style = wc->style;
  c->Proc = wc->lpfnWndProc;
  c->Cursor = wc->hCursor;
  c->Background = wc->hbrBackground;
  classes[key] = c;
  // The atom is 0xC000 plus the class count kept to 14 bits. Example: the third class registered
  // answers 0xC003.
  return static_cast<ATOM>(0xC000 + (classes.size() & 0x3FFF));
}

// The instance is ignored. Windows already created hold their own reference to the class object,
// so they keep working after it is erased.
BOOL UnregisterClassW(const WCHAR* className, void*) { return Ws().Classes.erase(ClassKey(className)) ? TRUE : FALSE; }

// Only style, procedure, cursor and background are filled in. lpszClassName is set to the caller's
// pointer, not to the stored name.
BOOL GetClassInfoExW(void*, const WCHAR* className, WNDCLASSEXW* wc) {
  auto it = FindClass(className);
  if (it == Ws().Classes.end() || !wc) return FALSE;
  wc->style = it->second->Style;
  wc->lpfnWndProc = it->second->Proc;
  wc->hCursor = it->second->Cursor;
  wc->hbrBackground = it->second->Background;
  wc->lpszClassName = className;
  return TRUE;
}

// ---------------------------------------------------------------------------
// Creation and destruction

HWND CreateWindowExW(DWORD exStyle, const WCHAR* className, const WCHAR* windowName, DWORD style, int x, int y,
                     int width, int height, HWND parent, HMENU menu, void* instance, void* param) {
  TWindowSystem& ws = Ws();
  auto cls = FindClass(className);
  if (cls == ws.Classes.end()) return HWND();
  // A child needs a live parent window; a top-level may have none.
  const bool child = style & WS_CHILD;
  TWindow* parentWindow = FindWindowObject(parent);
  if (child && !parentWindow) return HWND();

  auto object = std::make_shared<TWindow>();
  TWindow* w = object.get();
  w->Class = cls->second;
  w->Proc = cls->second->Proc;
  // WS_VISIBLE is held back, so the window only becomes visible through the ShowWindow call at the
  // end, after every creation message.
  w->Style = style & ~WS_VISIBLE;
  w->ExStyle = exStyle;
  w->Text = FromCString(windowName);
  w->ThreadId = GetCurrentThreadId();
  if (child) {
    w->Parent = parent;
    // For a child, the menu argument carries the control id.
    w->Id = static_cast<LONG_PTR>(menu.Id);
  } else {
    // For a top-level, the parent argument names the owner. The owner stored is that window's
    // top-level, so passing a child makes its top-level the owner.
    if (TWindow* owner = TopLevelOf(parentWindow)) w->Owner = owner->Handle();
    w->Menu = menu;
  }
  // CW_USEDEFAULT in x sets y to 0 as well. Only a top-level is marked for the desktop to place.
  if (x == CW_USEDEFAULT) {
    x = y = 0;
    w->PlacedByDesktop = !child;
  }
  // CW_USEDEFAULT in width also sets the height, whatever height was passed.
  if (width == CW_USEDEFAULT) {
    width = 640;
    height = 480;
  }
  // The window is registered and linked into the tree before its first message, so handlers can
  // already find it by handle and walk to its parent.
  const HWND h = HWND::FromId(RegisterGdiObject(object));
  if (child)
    parentWindow->Children.push_back(h);
  else
    InsertTopLevel(w);

  CREATESTRUCTW cs;
  cs.lpCreateParams = param;
  cs.hMenu = menu;
  cs.hwndParent = parent;
  cs.x = x;
  cs.y = y;
  cs.cx = width;
  cs.cy = height;
  cs.style = static_cast<LONG>(style);
  cs.lpszName = windowName;
  cs.lpszClass = className;
  cs.dwExStyle = exStyle;

  // WM_GETMINMAXINFO goes to top-levels and to sizable children, with the screen size and the
  // SM_CXMIN/SM_CYMIN minimum (112 x 27).
  if (!child || (style & WS_THICKFRAME)) {
    MINMAXINFO mmi;
    mmi.ptMaxSize = POINT{GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    mmi.ptMinTrackSize = POINT{GetSystemMetrics(SM_CXMIN), GetSystemMetrics(SM_CYMIN)};
    mmi.ptMaxTrackSize = mmi.ptMaxSize;
    SendMessageW(h, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi));
  }
  // After each message the handle is checked again: a handler may have destroyed the window, and
  // creation then answers 0.
  if (!FindWindowObject(h)) return HWND();
  // Negative sizes are clamped to 0.
  w->Rect = RECT{x, y, x + std::max(width, 0), y + std::max(height, 0)};
  // A zero answer to WM_NCCREATE refuses creation; DestroyWindow then sends the window its
  // destruction messages.
  if (!SendMessageW(h, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs))) {
    DestroyWindow(h);
    return HWND();
  }
  if (!FindWindowObject(h)) return HWND();
  // The client area is worked out before WM_CREATE, so GetClientRect in the WM_CREATE handler
  // answers the real size.
  RecalcClient(w);
  // Only -1 from WM_CREATE refuses; any other answer lets creation go on.
  if (SendMessageW(h, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
    DestroyWindow(h);
    return HWND();
  }
  w = FindWindowObject(h);
  if (!w) return HWND();
  w->Created = true;
  SendMessageW(h, WM_SIZE, SIZE_RESTORED,
               MAKELPARAM(w->Client.right - w->Client.left, w->Client.bottom - w->Client.top));
  if ((w = FindWindowObject(h)) == nullptr) return HWND();
  // WM_MOVE carries the client origin in the parent's coordinates: Rect.left + Client.left.
  SendMessageW(h, WM_MOVE, 0, MAKELPARAM(w->Rect.left + w->Client.left, w->Rect.top + w->Client.top));
  if ((w = FindWindowObject(h)) == nullptr) return HWND();
  // The wParam is WM_CREATE in the low word and the child's id in the high word; lParam is the
  // child's handle.
  if (child && !(exStyle & WS_EX_NOPARENTNOTIFY))
    SendMessageW(parent, WM_PARENTNOTIFY, MAKEWPARAM(WM_CREATE, static_cast<int>(w->Id)), static_cast<LPARAM>(h.Id));
  if (!FindWindowObject(h)) return HWND();
  // The back end learns of a top-level only after all its creation messages have gone through.
  if (!child) WindowBackend().TopLevelCreated(h);
  // Showing goes through ShowWindow, which also activates a top-level.
  if (style & WS_VISIBLE) ShowWindow(h, SW_SHOW);
  return FindWindowObject(h) ? h : HWND();
}

BOOL DestroyWindow(HWND window) {
  // `keep` holds the object alive through every message below. A second call during the
  // destruction answers TRUE and does nothing.
  auto keep = FindShared(window);
  TWindow* w = keep.get();
  if (!w || w->Destroying) return w ? TRUE : FALSE;
  w->Destroying = true;
  TWindowSystem& ws = Ws();

  // Owned windows go first (menus and popups of this window).
  const std::vector<HWND> tops = ws.TopLevels;
  // Works on a copy of TopLevels because each nested destruction edits the list. Windows owned by
  // owned windows go through the recursion.
  for (HWND t : tops)
    if (TWindow* o = FindWindowObject(t); o && o->Owner == window) DestroyWindow(t);

  // A visible window is hidden through SetWindowPos, so focus, activation and the parent's pixels
  // are updated as for any hide. A hidden one only hands its focus on.
  if (w->IsVisibleSelf())
    SetWindowPos(window, HWND(), 0, 0, 0, 0, SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  else
    FocusLeaving(w);
  // An active top-level passes activation to its owner or to the next eligible top-level.
  if (!w->IsChild() && ws.Active == window) SetActiveWindow(NextActiveAfter(w));

  // Capture is released when it is held by the window or by any of its descendants.
  if (HWND cap = ws.Capture; cap && (cap == window || IsChild(window, cap))) ReleaseCapture();

  // The parent hears WM_PARENTNOTIFY before the child gets WM_DESTROY, while the child is still
  // whole.
  if (w->IsChild() && !(w->ExStyle & WS_EX_NOPARENTNOTIFY))
    SendMessageW(w->Parent, WM_PARENTNOTIFY, MAKEWPARAM(WM_DESTROY, static_cast<int>(w->Id)),
                 static_cast<LPARAM>(window.Id));
  // The order matters: WM_DESTROY goes down the tree first, then FreeUp sends WM_NCDESTROY
  // bottom-up and frees each window.
  SendDestroyDown(window);
  FreeUp(window);
  return TRUE;
}

BOOL IsWindow(HWND window) { return FindWindowObject(window) ? TRUE : FALSE; }

BOOL IsWindowVisible(HWND window) {
  TWindow* w = FindWindowObject(window);
  return w && IsShown(w) ? TRUE : FALSE;
}

BOOL IsWindowEnabled(HWND window) {
  TWindow* w = FindWindowObject(window);
  return w && !(w->Style & WS_DISABLED) ? TRUE : FALSE;
}

// Answers the earlier disabled state: nonzero when the window was disabled. When nothing changes,
// no WM_ENABLE is sent.
BOOL EnableWindow(HWND window, BOOL enable) {
  TWindow* w = FindWindowObject(window);
  if (!w) return FALSE;
  const BOOL wasDisabled = (w->Style & WS_DISABLED) ? TRUE : FALSE;
  if (enable == !wasDisabled) return wasDisabled;
  if (enable) {
    w->Style &= ~WS_DISABLED;
  } else {
    w->Style |= WS_DISABLED;
    // Disabling takes the focus away when the window or any descendant holds it. Only capture held
    // by the window itself is released.
    if (Ws().Focus == window || IsChild(window, Ws().Focus)) SetFocus(HWND());
    if (Ws().Capture == window) ReleaseCapture();
  }
  SendMessageW(window, WM_ENABLE, enable ? 1 : 0, 0);
  return wasDisabled;
}

// Walks the whole parent chain, so any descendant counts, not only direct children. The walk stops
// at the top-level, so owned windows never count.
BOOL IsChild(HWND parent, HWND window) {
  TWindow* w = FindWindowObject(window);
  while (w && w->IsChild()) {
    if (w->Parent == parent) return TRUE;
    w = FindWindowObject(w->Parent);
  }
  return FALSE;
}

HWND GetParent(HWND window) {
  TWindow* w = FindWindowObject(window);
  if (!w) return HWND();
  // An unowned top-level answers 0.
  return w->IsChild() ? w->Parent : w->Owner;
}

HWND GetAncestor(HWND window, UINT flags) {
  TWindow* w = FindWindowObject(window);
  if (!w) return HWND();
  switch (flags) {
    // A top-level's parent is the desktop, handle 0 here.
    case GA_PARENT: return w->IsChild() ? w->Parent : GetDesktopWindow();
    case GA_ROOT: return TopLevelOf(w)->Handle();
    case GA_ROOTOWNER: {
      // GA_ROOTOWNER starts at the root window and follows owners until one has none.
      TWindow* t = TopLevelOf(w);
      while (TWindow* o = FindWindowObject(t->Owner)) t = o;
      return t->Handle();
    }
    default: return HWND();
  }
}

// The desktop has no window object; its handle is 0.
HWND GetDesktopWindow() { return HWND(); }

HWND GetWindow(HWND window, UINT relation) {
  TWindow* w = FindWindowObject(window);
  if (!w) return HWND();
  // GW_CHILD answers the front child, which is the topmost one. Because lists are front first,
  // GW_HWNDNEXT answers the sibling below.
  if (relation == GW_CHILD) return w->Children.empty() ? HWND() : w->Children.front();
  if (relation == GW_OWNER) return w->Owner;
  const auto& list = SiblingsOf(w);
  auto it = std::find(list.begin(), list.end(), window);
  switch (relation) {
    case GW_HWNDFIRST: return list.empty() ? HWND() : list.front();
    case GW_HWNDLAST: return list.empty() ? HWND() : list.back();
    case GW_HWNDNEXT: return (it == list.end() || it + 1 == list.end()) ? HWND() : *(it + 1);
    case GW_HWNDPREV: return (it == list.end() || it == list.begin()) ? HWND() : *(it - 1);
    default: return HWND();
  }
}

// Walks the tree depth-first: each child, then its descendants, over a copy of the list. A FALSE
// from the callback stops the walk and answers FALSE.
BOOL EnumChildWindows(HWND parent, BOOL (*callback)(HWND, LPARAM), LPARAM param) {
  TWindow* w = FindWindowObject(parent);
  if (!w || !callback) return FALSE;
  const std::vector<HWND> children = w->Children;
  for (HWND c : children) {
    if (!FindWindowObject(c)) continue;
    if (!callback(c, param)) return FALSE;
    // A FALSE from the nested walk stops this one only while the child still exists and has
    // children.
    if (!EnumChildWindows(c, callback, param) && FindWindowObject(c) && !FindWindowObject(c)->Children.empty())
      return FALSE;
  }
  return TRUE;
}

// Searches the parent's direct children, or the top-levels when the parent is 0, in z-order from
// just after childAfter. A childAfter not in the list answers 0. A null class or name matches any
// window; classes compare ignoring ASCII case, texts exactly.
HWND FindWindowExW(HWND parent, HWND childAfter, const WCHAR* className, const WCHAR* windowName) {
  const std::vector<HWND>* list = &Ws().TopLevels;
  if (parent) {
    TWindow* p = FindWindowObject(parent);
    if (!p) return HWND();
    list = &p->Children;
  }
  auto it = list->begin();
  if (childAfter) {
    it = std::find(list->begin(), list->end(), childAfter);
    if (it == list->end()) return HWND();
    ++it;
  }
  const std::u16string key = className ? ClassKey(className) : std::u16string();
  for (; it != list->end(); ++it) {
    TWindow* w = FindWindowObject(*it);
    if (!w) continue;
    if (className && ClassKey(w->Class->Name.c_str()) != key) continue;
    if (windowName && w->Text != FromCString(windowName)) continue;
    return *it;
  }
  return HWND();
}

// ---------------------------------------------------------------------------
// Long values and text

LONG_PTR GetWindowLongPtrW(HWND window, int index) {
  // Styles go through LONG, so their high bit sign-extends in the LONG_PTR. The procedure is not
  // reachable here: GetWindowProc gives it. Any other index answers 0.
  TWindow* w = FindWindowObject(window);
  if (!w) return 0;
  switch (index) {
    case GWL_STYLE: return static_cast<LONG>(w->Style);
    case GWL_EXSTYLE: return static_cast<LONG>(w->ExStyle);
    case GWL_USERDATA: return w->UserData;
    case GWL_ID: return w->Id;
    case GWL_HWNDPARENT: return static_cast<LONG_PTR>(GetParent(window).Id);
    default: return 0;
  }
}

// Answers the old value, read before any change. Both style messages carry the index in wParam and
// 0 in lParam. The frame is not recalculated here: a SetWindowPos with SWP_FRAMECHANGED makes
// RecalcClient run.
LONG_PTR SetWindowLongPtrW(HWND window, int index, LONG_PTR value) {
  TWindow* w = FindWindowObject(window);
  if (!w) return 0;
  const LONG_PTR old = GetWindowLongPtrW(window, index);
  switch (index) {
    case GWL_STYLE:
    case GWL_EXSTYLE: {
      SendMessageW(window, WM_STYLECHANGING, static_cast<WPARAM>(index), 0);
      if (!(w = FindWindowObject(window))) return 0;
      // Visibility changes only through ShowWindow/SetWindowPos.
      if (index == GWL_STYLE)
        w->Style = (static_cast<DWORD>(value) & ~WS_VISIBLE) | (w->Style & WS_VISIBLE);
      else
        w->ExStyle = static_cast<DWORD>(value);
      SendMessageW(window, WM_STYLECHANGED, static_cast<WPARAM>(index), 0);
      break;
    }
    case GWL_USERDATA: w->UserData = value; break;
    case GWL_ID: w->Id = value; break;
    // Any other index, GWL_HWNDPARENT among them, changes nothing and answers 0.
    default: return 0;
  }
  return old;
}

// The 32-bit forms keep only the low 32 bits.
LONG GetWindowLongW(HWND window, int index) { return static_cast<LONG>(GetWindowLongPtrW(window, index)); }
LONG SetWindowLongW(HWND window, int index, LONG value) {
  return static_cast<LONG>(SetWindowLongPtrW(window, index, value));
}

WNDPROC GetWindowProc(HWND window) {
  TWindow* w = FindWindowObject(window);
  return w ? w->Proc : WNDPROC();
}

// An empty procedure is refused: the window keeps its own and an empty one is answered.
WNDPROC SetWindowProc(HWND window, WNDPROC proc) {
  TWindow* w = FindWindowObject(window);
  if (!w || !proc) return WNDPROC();
  WNDPROC old = w->Proc;
  w->Proc = std::move(proc);
  return old;
}

BOOL SetWindowTextW(HWND window, const WCHAR* text) {
  // Goes through WM_SETTEXT so the window procedure can handle it; DefWindowProc stores the text.
  return SendMessageW(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)) ? TRUE : FALSE;
}

int GetWindowTextW(HWND window, WCHAR* buffer, int size) {
  // `size` counts the terminating NUL. The answer is the number of units copied, without the NUL.
  if (!buffer || size <= 0) return 0;
  return static_cast<int>(
      SendMessageW(window, WM_GETTEXT, static_cast<WPARAM>(size), reinterpret_cast<LPARAM>(buffer)));
}

int GetWindowTextLengthW(HWND window) { return static_cast<int>(SendMessageW(window, WM_GETTEXTLENGTH, 0, 0)); }

std::u16string GetWindowTextString(HWND window) {
  const int n = GetWindowTextLengthW(window);
  if (n <= 0) return {};
  // The buffer has room for the NUL, then shrinks to the count actually copied, which the
  // procedure may make shorter than the length it reported.
  std::u16string s(static_cast<std::size_t>(n) + 1, u'\0');
  s.resize(static_cast<std::size_t>(GetWindowTextW(window, s.data(), n + 1)));
  return s;
}

// ---------------------------------------------------------------------------
// Positions

BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int width, int height, UINT flags) {
  // Builds the WINDOWPOS from the arguments, taking the current position or size for SWP_NOMOVE or
  // SWP_NOSIZE; negative sizes are clamped to 0.
  auto keep = FindShared(window);
  TWindow* w = keep.get();
  if (!w) return FALSE;
  WINDOWPOS pos;
  pos.hwnd = window;
  pos.hwndInsertAfter = insertAfter;
  pos.x = (flags & SWP_NOMOVE) ? w->Rect.left : x;
  pos.y = (flags & SWP_NOMOVE) ? w->Rect.top : y;
  pos.cx = (flags & SWP_NOSIZE) ? w->Rect.right - w->Rect.left : std::max(width, 0);
  pos.cy = (flags & SWP_NOSIZE) ? w->Rect.bottom - w->Rect.top : std::max(height, 0);
  pos.flags = flags;
  // Showing a shown window or hiding a hidden one is dropped from the flags, so no visibility
  // change follows.
  if (w->IsVisibleSelf() && (flags & SWP_SHOWWINDOW)) pos.flags &= ~SWP_SHOWWINDOW;
  if (!w->IsVisibleSelf() && (flags & SWP_HIDEWINDOW)) pos.flags &= ~SWP_HIDEWINDOW;
  if (!(flags & SWP_NOSENDCHANGING)) {
    // The handler may edit the WINDOWPOS; everything below applies the edited values.
    SendMessageW(window, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&pos));
    // A window destroyed during WM_WINDOWPOSCHANGING stops here, unless this call is the hide that
    // DestroyWindow itself asks for.
    if (w->Destroying && !(pos.flags & SWP_HIDEWINDOW) && !IsWindow(window)) return FALSE;
  }
  const RECT old = w->Rect;
  const RECT oldClient = w->Client;
  const bool moved = pos.x != old.left || pos.y != old.top;
  const bool sized = pos.cx != old.right - old.left || pos.cy != old.bottom - old.top;
  // Unchanged position or size is marked in the flags, so WM_WINDOWPOSCHANGED's default handler
  // sends WM_MOVE and WM_SIZE only on a real change.
  if (!moved) pos.flags |= SWP_NOMOVE;
  if (!sized) pos.flags |= SWP_NOSIZE;
  w->Rect = RECT{pos.x, pos.y, pos.x + pos.cx, pos.y + pos.cy};
  // Any real move ends the desktop's choice of place.
  if (moved) w->PlacedByDesktop = false;
  bool clientChanged = false;
  // RecalcClient runs only on a size or frame change; its answer tells whether the client
  // rectangle changed.
  if (sized || (pos.flags & SWP_FRAMECHANGED)) clientChanged = RecalcClient(w);
  if (!(pos.flags & SWP_NOZORDER)) PlaceInZOrder(w, pos.hwndInsertAfter);
  const bool showing = pos.flags & SWP_SHOWWINDOW, hiding = pos.flags & SWP_HIDEWINDOW;
  if (showing) w->Style |= WS_VISIBLE;
  if (hiding) w->Style &= ~WS_VISIBLE;

  if (!(pos.flags & SWP_NOREDRAW)) {
    // Showing invalidates the whole window with its frame and every child.
    if (showing || (pos.flags & SWP_FRAMECHANGED)) {
      w->FrameNeeded = true;
      if (showing) RedrawWindow(window, nullptr, HRGN(), RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
    }
    if (clientChanged) {
      const LONG cw = w->Client.right - w->Client.left, ch = w->Client.bottom - w->Client.top;
      const LONG ow = oldClient.right - oldClient.left, oh = oldClient.bottom - oldClient.top;
      const UINT cs = w->Class->Style;
      // CS_HREDRAW or CS_VREDRAW with a change in that direction repaints the whole client.
      // Otherwise only the uncovered strips are invalidated. Example: a client going from 200 x
      // 100 to 250 x 120 invalidates (200, 0, 250, 120) and (0, 100, 250, 120); shrinking
      // invalidates nothing.
      if ((cs & CS_HREDRAW && cw != ow) || (cs & CS_VREDRAW && ch != oh)) {
        InvalidateRect(window, nullptr, TRUE);
      } else {
        // Only what the new size uncovers needs painting.
        if (cw > ow) {
          const RECT strip{ow, 0, cw, ch};
          InvalidateRect(window, &strip, TRUE);
        }
        if (ch > oh) {
          const RECT strip{0, oh, cw, ch};
          InvalidateRect(window, &strip, TRUE);
        }
      }
    }
    if (sized) w->FrameNeeded = true;
  }
  // A child's old place shows its parent again.
  TWindow* parent = w->IsChild() ? FindWindowObject(w->Parent) : nullptr;
  // Both the child's old and new rectangles are marked stale on the parent. A top-level, or a
  // child that neither moved, changed size nor hid, marks its own surface stale instead.
  if (parent && (moved || sized || hiding)) {
    MarkChildPlaceStale(parent, old);
    MarkChildPlaceStale(parent, w->Rect);
  } else {
    MarkSurfaceStale(w);
  }
  if (hiding) FocusLeaving(w);
  if (!w->IsChild()) {
    // Hiding the active top-level passes activation on; showing activates, unless SWP_NOACTIVATE.
    if (hiding && Ws().Active == window) SetActiveWindow(NextActiveAfter(w));
    if (showing && !(pos.flags & SWP_NOACTIVATE)) SetActiveWindow(window);
    WindowBackend().TopLevelChanged(window);
  }
  // WM_WINDOWPOSCHANGED is always sent, with the final flags.
  SendMessageW(window, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&pos));
  return TRUE;
}

// Changes only the z-order: without a show flag, SetWindowPos does not reach its activation step.
BOOL BringWindowToTop(HWND window) { return SetWindowPos(window, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE); }

namespace {

// What a top-level may grow to and where it goes maximised: the work area,
// unless the window answers WM_GETMINMAXINFO otherwise.
MINMAXINFO QueryMinMaxInfo(HWND window) {
  // The defaults: maximised size and place are the work area's. The minimum track size is
  // SM_CXMIN/SM_CYMIN and the maximum track size is the screen's. The window's WM_GETMINMAXINFO
  // handler may change any of them.
  RECT work;
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  MINMAXINFO mmi;
  mmi.ptMaxSize = POINT{work.right - work.left, work.bottom - work.top};
  mmi.ptMaxPosition = POINT{work.left, work.top};
  mmi.ptMinTrackSize = POINT{GetSystemMetrics(SM_CXMIN), GetSystemMetrics(SM_CYMIN)};
  mmi.ptMaxTrackSize = POINT{GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  SendMessageW(window, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi));
  return mmi;
}

enum class TShowState { Normal, Maximized, Minimized };

// WS_MINIMIZE is checked first, so it wins if both style bits are set.
TShowState ShowStateOf(const TWindow* w) {
  if (w->Style & WS_MINIMIZE) return TShowState::Minimized;
  if (w->Style & WS_MAXIMIZE) return TShowState::Maximized;
  return TShowState::Normal;
}

// Takes a top-level into the maximised, minimised or normal state: the
// window keeps its normal rectangle to go back to, gets the maximised one
// from WM_GETMINMAXINFO, and hears of the change through WM_SIZE with
// SIZE_MAXIMIZED, SIZE_MINIMIZED or SIZE_RESTORED, as on the platform.
void ChangeShowState(HWND window, TShowState to) {
  TWindow* w = FindWindowObject(window);
  if (!w || w->IsChild()) return;
  const TShowState from = ShowStateOf(w);
  if (from == to) return;
  // The normal rectangle is saved only when leaving the normal state, so going from maximised to
  // minimised keeps the rectangle from before maximising.
  if (from == TShowState::Normal) w->NormalRect = w->Rect;
  RECT target = w->NormalRect;
  if (to == TShowState::Maximized) {
    const MINMAXINFO mmi = QueryMinMaxInfo(window);
    if (!(w = FindWindowObject(window))) return;
    target = RECT{mmi.ptMaxPosition.x, mmi.ptMaxPosition.y, mmi.ptMaxPosition.x + mmi.ptMaxSize.x,
                  mmi.ptMaxPosition.y + mmi.ptMaxSize.y};
  }
  if (to == TShowState::Minimized) {
    // The window keeps its place; the desktop shows it as an icon.
    w->RestoreMaximized = from == TShowState::Maximized;
    // Minimising keeps the current rectangle, so SetWindowPos sees neither a move nor a size
    // change.
    target = w->Rect;
  }
  // The style bits are set before SetWindowPos, so the WM_SIZE sent by DefWindowProc on
  // WM_WINDOWPOSCHANGED carries the new SIZE_* type.
  w->Style &= ~(WS_MAXIMIZE | WS_MINIMIZE);
  if (to == TShowState::Maximized) w->Style |= WS_MAXIMIZE;
  if (to == TShowState::Minimized) w->Style |= WS_MINIMIZE;
  const RECT before = w->Rect;
  // SWP_FRAMECHANGED makes the client area be worked out again for the new state.
  SetWindowPos(window, HWND(), target.left, target.top, target.right - target.left, target.bottom - target.top,
               SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  if (!(w = FindWindowObject(window))) return;
  // A state change that moved nothing still tells the window of its state.
  if (EqualRect(&before, &w->Rect)) {
    const LONG cw = to == TShowState::Minimized ? 0 : w->Client.right - w->Client.left;
    const LONG ch = to == TShowState::Minimized ? 0 : w->Client.bottom - w->Client.top;
    SendMessageW(window, WM_SIZE,
                 to == TShowState::Maximized   ? SIZE_MAXIMIZED
                 : to == TShowState::Minimized ? SIZE_MINIMIZED
                                               : SIZE_RESTORED,
                 MAKELPARAM(cw, ch));
  }
  // Minimising the active window passes activation to its owner or the next top-level.
  if (to == TShowState::Minimized && Ws().Active == window && (w = FindWindowObject(window)))
    SetActiveWindow(NextActiveAfter(w));
}

}  // namespace

BOOL IsZoomed(HWND window) {
  const TWindow* w = FindWindowObject(window);
  return w && (w->Style & WS_MAXIMIZE) ? TRUE : FALSE;
}

BOOL IsIconic(HWND window) {
  const TWindow* w = FindWindowObject(window);
  return w && (w->Style & WS_MINIMIZE) ? TRUE : FALSE;
}

BOOL ShowWindow(HWND window, int command) {
  TWindow* w = FindWindowObject(window);
  if (!w) return FALSE;
  // For a top-level, state commands are applied first; the visibility step below follows for every
  // command.
  if (!w->IsChild()) {
    switch (command) {
      case SW_SHOWMAXIMIZED: ChangeShowState(window, TShowState::Maximized); break;
      case SW_MINIMIZE:
      case SW_SHOWMINIMIZED:
      case SW_SHOWMINNOACTIVE: ChangeShowState(window, TShowState::Minimized); break;
      case SW_RESTORE:
        // Restoring a window that was minimised from maximised makes it maximised again; any other
        // restore makes it normal.
        ChangeShowState(window,
                        (w->Style & WS_MINIMIZE) && w->RestoreMaximized ? TShowState::Maximized : TShowState::Normal);
        break;
      case SW_SHOWNORMAL: ChangeShowState(window, TShowState::Normal); break;
      default: break;
    }
    if (!(w = FindWindowObject(window))) return FALSE;
    // Minimising shows without activating. SW_SHOWMINIMIZED does too when the window is already
    // visible, but it shows and activates a hidden one.
    if (command == SW_MINIMIZE || command == SW_SHOWMINNOACTIVE) command = SW_SHOWNA;
    if (command == SW_SHOWMINIMIZED && w->IsVisibleSelf()) command = SW_SHOWNA;
  }
  // The answer is the window's own visibility before the call.
  const BOOL was = w->IsVisibleSelf() ? TRUE : FALSE;
  const bool show = command != SW_HIDE;
  // When visibility does not change, no WM_SHOWWINDOW is sent, but showing an already shown
  // top-level still activates it unless the command is SW_SHOWNA or SW_SHOWNOACTIVATE.
  if (show == static_cast<bool>(was)) {
    if (show && !w->IsChild() && command != SW_SHOWNA && command != SW_SHOWNOACTIVATE) SetActiveWindow(window);
    return was;
  }
  // WM_SHOWWINDOW comes before the change; if a handler destroys the window, nothing more happens.
  SendMessageW(window, WM_SHOWWINDOW, show ? TRUE : FALSE, 0);
  if (!IsWindow(window)) return was;
  UINT flags = SWP_NOMOVE | SWP_NOSIZE | (show ? SWP_SHOWWINDOW : SWP_HIDEWINDOW);
  // Children and hides keep their z-order; showing a top-level brings it to HWND_TOP.
  if (w->IsChild() || !show) flags |= SWP_NOZORDER;
  // Children never activate through ShowWindow, and neither do hides.
  if (w->IsChild() || command == SW_SHOWNA || command == SW_SHOWNOACTIVATE || command == SW_HIDE)
    flags |= SWP_NOACTIVATE;
  SetWindowPos(window, HWND_TOP, 0, 0, 0, 0, flags);
  return was;
}

// The screen rectangle comes from the origin chain plus the window's own size.
BOOL GetWindowRect(HWND window, RECT* rect) {
  TWindow* w = FindWindowObject(window);
  if (!w || !rect) return FALSE;
  const POINT o = WindowScreenOrigin(w);
  *rect = RECT{o.x, o.y, o.x + (w->Rect.right - w->Rect.left), o.y + (w->Rect.bottom - w->Rect.top)};
  return TRUE;
}

// Only the client's size; its offset in the window is dropped.
BOOL GetClientRect(HWND window, RECT* rect) {
  TWindow* w = FindWindowObject(window);
  if (!w || !rect) return FALSE;
  *rect = RECT{0, 0, w->Client.right - w->Client.left, w->Client.bottom - w->Client.top};
  return TRUE;
}

BOOL GetWindowPlacement(HWND window, WINDOWPLACEMENT* placement) {
  TWindow* w = FindWindowObject(window);
  if (!w || !placement) return FALSE;
  const TShowState state = ShowStateOf(w);
  // WPF_RESTORETOMAXIMIZED is set only for a window minimised from maximised.
  placement->flags = state == TShowState::Minimized && w->RestoreMaximized ? WPF_RESTORETOMAXIMIZED : 0;
  // A hidden window reports SW_HIDE whatever its state. The minimised and maximised positions are
  // always (-1, -1).
  placement->showCmd = !w->IsVisibleSelf()              ? SW_HIDE
                       : state == TShowState::Maximized ? SW_SHOWMAXIMIZED
                       : state == TShowState::Minimized ? SW_SHOWMINIMIZED
                                                        : SW_SHOWNORMAL;
  placement->ptMinPosition = POINT{-1, -1};
  placement->ptMaxPosition = POINT{-1, -1};
  // In the normal state the current rectangle is the normal one; otherwise the saved rectangle is
  // used.
  placement->rcNormalPosition = state == TShowState::Normal ? w->Rect : w->NormalRect;
  return TRUE;
}

bool WindowPlacedByDesktop(HWND topLevel) {
  const TWindow* w = FindWindowObject(topLevel);
  return w && !w->IsChild() && w->PlacedByDesktop;
}

BOOL SetWindowPlacement(HWND window, const WINDOWPLACEMENT* placement) {
  // `length` must be set to the structure's size, or nothing happens.
  if (!placement || placement->length != sizeof(WINDOWPLACEMENT)) return FALSE;
  TWindow* w = FindWindowObject(window);
  if (!w) return FALSE;
  const RECT& r = placement->rcNormalPosition;
  // The desktop's choice of place ends even when the rectangle is only stored.
  w->PlacedByDesktop = false;
  // A maximised or minimised top-level only stores the rectangle for later; any other window is
  // moved and sized now.
  if (!w->IsChild() && ShowStateOf(w) != TShowState::Normal) {
    w->NormalRect = r;
  } else if (!SetWindowPos(window, HWND(), r.left, r.top, r.right - r.left, r.bottom - r.top,
                           SWP_NOZORDER | SWP_NOACTIVATE)) {
    return FALSE;
  }
  // A stored maximised placement comes back maximised, shown or not; a
  // minimised one comes back normal, as a program's start does.
  if (placement->showCmd == SW_SHOWMAXIMIZED)
    ChangeShowState(window, TShowState::Maximized);
  else if (placement->showCmd != SW_HIDE)
    ChangeShowState(window, TShowState::Normal);
  // SW_HIDE hides after the rectangle is applied, leaving the show state as it was.
  if (placement->showCmd == SW_HIDE) ShowWindow(window, SW_HIDE);
  return TRUE;
}

BOOL ClientToScreen(HWND window, POINT* point) {
  TWindow* w = FindWindowObject(window);
  if (!w || !point) return FALSE;
  const POINT o = ClientScreenOrigin(w);
  point->x += o.x;
  point->y += o.y;
  return TRUE;
}

BOOL ScreenToClient(HWND window, POINT* point) {
  TWindow* w = FindWindowObject(window);
  if (!w || !point) return FALSE;
  const POINT o = ClientScreenOrigin(w);
  point->x -= o.x;
  point->y -= o.y;
  return TRUE;
}

// Handle 0 stands for the screen; an unknown nonzero handle answers 0 and leaves the points as
// they are. Example: from a client at (114, 73) to one at (100, 50), dx is 14 and dy is 23; they
// are added to each point and answered as MAKELONG(14, 23).
int MapWindowPoints(HWND from, HWND to, POINT* points, UINT count) {
  POINT a{}, b{};
  if (from) {
    TWindow* w = FindWindowObject(from);
    if (!w) return 0;
    a = ClientScreenOrigin(w);
  }
  if (to) {
    TWindow* w = FindWindowObject(to);
    if (!w) return 0;
    b = ClientScreenOrigin(w);
  }
  const LONG dx = a.x - b.x, dy = a.y - b.y;
  for (UINT i = 0; points && i < count; ++i) {
    points[i].x += dx;
    points[i].y += dy;
  }
  return MAKELONG(dx, dy);
}

namespace {

// Half-open test against the window's screen rectangle, frame included.
bool ContainsScreen(const TWindow* w, POINT p) {
  const POINT o = WindowScreenOrigin(w);
  return p.x >= o.x && p.y >= o.y && p.x < o.x + (w->Rect.right - w->Rect.left) &&
         p.y < o.y + (w->Rect.bottom - w->Rect.top);
}

// The same half-open test against the client area only.
bool InClientScreen(const TWindow* w, POINT p) {
  const POINT o = ClientScreenOrigin(w);
  return p.x >= o.x && p.y >= o.y && p.x < o.x + (w->Client.right - w->Client.left) &&
         p.y < o.y + (w->Client.bottom - w->Client.top);
}

HWND DeepestAt(TWindow* w, POINT p) {
  // A point on the frame answers the window itself. Otherwise children are tried front to back:
  // the first visible one without WS_EX_TRANSPARENT that holds the point is searched in turn;
  // disabled children are not passed over.
  if (!InClientScreen(w, p)) return w->Handle();
  for (HWND c : w->Children) {
    TWindow* cw = FindWindowObject(c);
    if (!cw || !cw->IsVisibleSelf() || (cw->ExStyle & WS_EX_TRANSPARENT) || !ContainsScreen(cw, p)) continue;
    return DeepestAt(cw, p);
  }
  return w->Handle();
}

}  // namespace

HWND WindowFromPoint(POINT point) {
  // Top-levels are tried front to back, so the topmost visible one under the point wins.
  for (HWND h : Ws().TopLevels) {
    TWindow* t = FindWindowObject(h);
    if (t && t->IsVisibleSelf() && ContainsScreen(t, point)) return DeepestAt(t, point);
  }
  return HWND();
}

// ---------------------------------------------------------------------------
// Messages sent and the default procedure

LRESULT SendMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // Calls the procedure directly and waits for its answer, with no queue. `keep` holds the window
  // alive during the call. The guard's destructor takes SendDepth back down even if the procedure
  // throws.
  auto keep = FindShared(window);
  if (!keep) return 0;
  const WNDPROC proc = keep->Proc;  // a copy: the procedure may replace itself
  ++Ws().SendDepth;
  struct TDepth {
    ~TDepth() { --Ws().SendDepth; }
  } depth;
  return proc(window, message, wParam, lParam);
}

LRESULT CallWindowProcW(const WNDPROC& proc, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // No handle check and no SendDepth count; an empty procedure answers 0.
  if (!proc) return 0;
  return proc(window, message, wParam, lParam);
}

// An unknown handle answers 0 for every message.
LRESULT DefWindowProcW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  TWindow* w = FindWindowObject(window);
  if (!w) return 0;
  switch (message) {
    // TRUE lets creation go on.
    case WM_NCCREATE: return TRUE;
    case WM_NCCALCSIZE: return DefNcCalcSize(w, reinterpret_cast<RECT*>(lParam));
    case WM_NCHITTEST: return DefNcHitTest(w, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
    case WM_NCPAINT: DefNcPaint(w); return 0;
    case WM_NCACTIVATE: return TRUE;
    // A press on the menu bar tracks the menu; the caption boxes are tracked until release. The
    // caption starts a move and a border starts a size through WM_SYSCOMMAND, but not for children
    // or maximised windows. The border code becomes a WMSZ_* value: HTBOTTOMRIGHT (17) gives 17 -
    // 10 + 1 = 8, WMSZ_BOTTOMRIGHT.
    case WM_NCLBUTTONDOWN: {
      const POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      const auto hit = static_cast<LRESULT>(wParam);
      if (hit == HTMENU)
        TrackMenuBar(w, p, MenuBarRect(w));
      else if (hit == HTCLOSE || hit == HTMINBUTTON || hit == HTMAXBUTTON)
        TrackCaptionBox(w, hit);
      else if (hit == HTCAPTION && !w->IsChild() && !(w->Style & WS_MAXIMIZE))
        SendMessageW(window, WM_SYSCOMMAND, SC_MOVE | static_cast<WPARAM>(HTCAPTION), lParam);
      else if (hit >= HTLEFT && hit <= HTBOTTOMRIGHT && !w->IsChild() && !(w->Style & WS_MAXIMIZE))
        SendMessageW(window, WM_SYSCOMMAND, SC_SIZE | static_cast<WPARAM>(hit - HTLEFT + WMSZ_LEFT), lParam);
      else
        DefNcLButtonDown(w, wParam, p);
      return 0;
    }
    case WM_SYSCOMMAND:
      // The low four bits are masked off because they may carry a hit code, as in SC_MOVE |
      // HTCAPTION.
      switch (wParam & 0xFFF0) {
        case SC_CLOSE: SendMessageW(window, WM_CLOSE, 0, 0); return 0;
        case SC_MOVE:
        // SizeMoveLoop gets the whole wParam, low bits included.
        case SC_SIZE: SizeMoveLoop(w, wParam); return 0;
        // lParam carries the mnemonic character, or 0 to select the menu bar.
        case SC_KEYMENU: KeyMenu(w, static_cast<char16_t>(lParam)); return 0;
        case SC_MAXIMIZE: ShowWindow(window, SW_MAXIMIZE); return 0;
        case SC_MINIMIZE: ShowWindow(window, SW_MINIMIZE); return 0;
        case SC_RESTORE: ShowWindow(window, SW_RESTORE); return 0;
        default: return 0;
      }
    case WM_NCLBUTTONDBLCLK:
      // A double click on the caption maximises a window that has the box
      // for it, and puts a maximised one back.
      if (static_cast<LRESULT>(wParam) == HTCAPTION && !w->IsChild() && (w->Style & WS_MAXIMIZEBOX))
        SendMessageW(window, WM_SYSCOMMAND, (w->Style & WS_MAXIMIZE) ? SC_RESTORE : SC_MAXIMIZE, lParam);
      return 0;
    // Validates the update region, so the window is not asked to paint again.
    case WM_PAINT: {
      PAINTSTRUCT ps;
      BeginPaint(window, &ps);
      EndPaint(window, &ps);
      return 0;
    }
    case WM_ERASEBKGND: {
      HBRUSH brush = w->Class->Background;
      if (!brush) return 0;
      // A class background of COLOR_* + 1 means that system colour.
      if (brush.Id > 0 && brush.Id <= 31) brush = GetSysColorBrush(static_cast<int>(brush.Id) - 1);
      RECT r;
      GetClientRect(window, &r);
      FillRect(HDC::FromId(static_cast<std::uint32_t>(wParam)), &r, brush);
      return 1;
    }
    case WM_SETCURSOR: {
      // A child asks its parent first; a parent that leaves it to the default
      // shows the class cursor of the window under the pointer (wParam), so
      // an edit keeps its I-beam inside a form with an arrow cursor.
      if (w->IsChild() && SendMessageW(w->Parent, WM_SETCURSOR, wParam, lParam)) return TRUE;
      // The low word of lParam is the hit-test code, sign-extended through SHORT so that negative
      // codes stay negative.
      const int hit = static_cast<SHORT>(LOWORD(static_cast<std::uintptr_t>(lParam)));
      unsigned id = IDC_ARROW;
      switch (hit) {
        case HTCLIENT: {
          const TWindow* under = FindWindowObject(HWND::FromId(static_cast<std::uint32_t>(wParam)));
          if (!under) under = w;
          // A class without a cursor answers FALSE and leaves the cursor as it is.
          if (!under->Class->Cursor) return FALSE;
          SetCursor(under->Class->Cursor);
          return TRUE;
        }
        case HTLEFT:
        case HTRIGHT: id = IDC_SIZEWE; break;
        case HTTOP:
        case HTBOTTOM: id = IDC_SIZENS; break;
        case HTTOPLEFT:
        case HTBOTTOMRIGHT: id = IDC_SIZENWSE; break;
        case HTTOPRIGHT:
        case HTBOTTOMLEFT: id = IDC_SIZENESW; break;
        default: break;
      }
      // Hits other than the sizing borders get the arrow.
      SetCursor(LoadCursorW(nullptr, id));
      return TRUE;
    }
    case WM_MOUSEACTIVATE:
      if (w->IsChild()) {
        // A nonzero answer from the parent wins; otherwise the window is activated.
        if (const LRESULT r = SendMessageW(w->Parent, message, wParam, lParam)) return r;
      }
      return MA_ACTIVATE;
    case WM_MOUSEWHEEL:
    case WM_CONTEXTMENU:
      // These messages go up the parent chain, and the top-level answers 0.
      if (w->IsChild()) return SendMessageW(w->Parent, message, wParam, lParam);
      return 0;
    case WM_WINDOWPOSCHANGED: {
      const auto* pos = reinterpret_cast<const WINDOWPOS*>(lParam);
      if (!pos) return 0;
      // This is how a SetWindowPos reaches a window as WM_SIZE and WM_MOVE: only for what the
      // flags say changed, with the size type taken from the style bits.
      if (!(pos->flags & SWP_NOSIZE))
        SendMessageW(window, WM_SIZE,
                     (w->Style & WS_MAXIMIZE)   ? SIZE_MAXIMIZED
                     : (w->Style & WS_MINIMIZE) ? SIZE_MINIMIZED
                                                : SIZE_RESTORED,
                     MAKELPARAM(w->Client.right - w->Client.left, w->Client.bottom - w->Client.top));
      if (!(pos->flags & SWP_NOMOVE) && (w = FindWindowObject(window)) != nullptr)
        SendMessageW(window, WM_MOVE, 0, MAKELPARAM(w->Rect.left + w->Client.left, w->Rect.top + w->Client.top));
      return 0;
    }
    case WM_ACTIVATE:
      // Activation gives the focus to the top-level itself.
      if (LOWORD(wParam) != WA_INACTIVE) SetFocus(window);
      return 0;
    case WM_CLOSE: DestroyWindow(window); return 0;
    case WM_CANCELMODE:
      if (Ws().Capture == window) ReleaseCapture();
      return 0;
    // WM_SETREDRAW with FALSE sets RedrawOff; any nonzero wParam clears it.
    case WM_SETREDRAW: w->RedrawOff = !wParam; return 0;
    case WM_SETTEXT: {
      // A null lParam clears the text. For a top-level, the frame is repainted and the back end is
      // told, so the caption follows.
      w->Text = FromCString(reinterpret_cast<const WCHAR*>(lParam));
      if (!w->IsChild()) {
        w->FrameNeeded = true;
        MarkFrameStale(w);
        WindowBackend().TopLevelChanged(window);
      }
      return TRUE;
    }
    case WM_GETTEXT: {
      auto* buffer = reinterpret_cast<WCHAR*>(lParam);
      if (!buffer || wParam == 0) return 0;
      // wParam is the buffer size including the NUL. Example: the text "Hello" into a buffer of 4
      // copies "Hel" plus the NUL and answers 3.
      const std::size_t n = std::min<std::size_t>(w->Text.size(), wParam - 1);
      std::copy_n(w->Text.data(), n, buffer);
      buffer[n] = 0;
      return static_cast<LRESULT>(n);
    }
    case WM_GETTEXTLENGTH: return static_cast<LRESULT>(w->Text.size());
    case WM_KEYUP:
      // The context-menu key, released: the window's context menu, placed
      // by the window itself (-1, -1: from the keyboard).
      if (wParam == VK_APPS) SendMessageW(window, WM_CONTEXTMENU, static_cast<WPARAM>(window.Id), MAKELPARAM(-1, -1));
      return 0;
    case WM_SYSKEYDOWN: {
      TWindow* top = TopLevelOf(w);
      // Bit 30 of lParam marks an auto-repeat and bit 29 marks Alt held. Alt itself does nothing
      // here, and Alt+F4 posts WM_CLOSE only when the window is a top-level.
      const bool repeat = lParam & (1 << 30);
      if (wParam == VK_MENU) return 0;
      if (wParam == VK_F4 && (lParam & (1 << 29)) && !w->IsChild()) PostMessageW(window, WM_CLOSE, 0, 0);
      if (wParam == VK_F10 && GetKeyState(VK_SHIFT) < 0) {
        // Shift+F10 is the keyboard's other way to the context menu.
        if (!repeat) SendMessageW(window, WM_CONTEXTMENU, static_cast<WPARAM>(window.Id), MAKELPARAM(-1, -1));
        return 0;
      }
      // F10 alone, without a repeat, selects the top-level's menu bar (SC_KEYMENU with 0).
      if (wParam == VK_F10 && !repeat && top) SendMessageW(top->Handle(), WM_SYSCOMMAND, SC_KEYMENU, 0);
      return 0;
    }
    case WM_SYSKEYUP:
      // Alt pressed and released with nothing between selects the menu bar.
      if (wParam == VK_MENU && std::exchange(Ws().TakenAltReleaseAlone, false))
        if (TWindow* top = TopLevelOf(w)) SendMessageW(top->Handle(), WM_SYSCOMMAND, SC_KEYMENU, 0);
      return 0;
    case WM_SYSCHAR:
      // Alt with a character: the top-level's menu bar item of that mnemonic.
      if (TWindow* top = TopLevelOf(w); top && wParam != VK_ESCAPE)
        SendMessageW(top->Handle(), WM_SYSCOMMAND, SC_KEYMENU, static_cast<LPARAM>(wParam));
      return 0;
    default: return 0;
  }
}

}  // namespace tabrix
