// Menus: items and their edits, the popup window that shows a tracked menu,
// its modal loop with mouse and keyboard, and menu bars in the frame.

#include "platform/win/window/Menus.h"

#include <algorithm>

#include "platform/win/window/WindowInternal.h"

namespace tabrix {

namespace {

struct TMenuItem {
  UINT Type = MFT_STRING;
  UINT State = 0;
  UINT Id = 0;
  HMENU SubMenu;
  ULONG_PTR Data = 0;
  std::u16string Text;
  HBITMAP Bitmap;
};

class TMenu final : public TGdiObject {
 public:
  DWORD ObjectType() const override { return 0; }
  bool Popup = false;
  std::vector<TMenuItem> Items;
};

TMenu* MenuOf(HMENU h) { return dynamic_cast<TMenu*>(FindGdiObjectLink(h.Id)); }

HMENU MakeMenu(bool popup) {
  auto m = std::make_shared<TMenu>();
  m->Popup = popup;
  return HMENU::FromId(RegisterGdiObject(m));
}

// The index of an item given by command id (searching submenus too, which
// yields the submenu's menu in `owner`) or by position.
TMenuItem* FindItem(HMENU menu, UINT item, bool byPosition, TMenu** owner = nullptr) {
  TMenu* m = MenuOf(menu);
  if (!m) return nullptr;
  if (byPosition) {
    if (item >= m->Items.size()) return nullptr;
    if (owner) *owner = m;
    return &m->Items[item];
  }
  for (TMenuItem& i : m->Items) {
    if (!i.SubMenu && i.Id == item) {
      if (owner) *owner = m;
      return &i;
    }
    if (i.SubMenu)
      if (TMenuItem* found = FindItem(i.SubMenu, item, false, owner)) return found;
  }
  for (TMenuItem& i : m->Items)
    if (i.SubMenu && i.Id == item) {
      if (owner) *owner = m;
      return &i;
    }
  return nullptr;
}

TMenuItem ItemFromFlags(UINT flags, UINT_PTR id, const WCHAR* text) {
  TMenuItem i;
  i.Type = flags & (MFT_OWNERDRAW | MFT_SEPARATOR | MFT_MENUBREAK | MFT_MENUBARBREAK | MFT_RADIOCHECK | MFT_BITMAP);
  i.State = flags & (MFS_GRAYED | MFS_CHECKED | MFS_DEFAULT | MFS_HILITE);
  if (flags & MF_POPUP) {
    i.SubMenu = HMENU::FromId(static_cast<std::uint32_t>(id));
    i.Id = static_cast<UINT>(id);
  } else {
    i.Id = static_cast<UINT>(id);
  }
  if (flags & MF_OWNERDRAW)
    i.Data = reinterpret_cast<ULONG_PTR>(text);
  else if (!(flags & MF_SEPARATOR))
    for (const WCHAR* p = text; p && *p; ++p) i.Text += *p;
  return i;
}

void ApplyInfo(TMenuItem& i, const MENUITEMINFOW& info) {
  if (info.fMask & MIIM_TYPE) {
    i.Type = info.fType;
    i.Text.clear();
    if (!(info.fType & (MFT_SEPARATOR | MFT_OWNERDRAW | MFT_BITMAP)))
      for (const WCHAR* p = info.dwTypeData; p && *p; ++p) i.Text += *p;
  }
  if (info.fMask & MIIM_FTYPE) i.Type = info.fType;
  if (info.fMask & MIIM_STRING) {
    i.Text.clear();
    for (const WCHAR* p = info.dwTypeData; p && *p; ++p) i.Text += *p;
  }
  if (info.fMask & MIIM_STATE) i.State = info.fState;
  if (info.fMask & MIIM_ID) i.Id = info.wID;
  if (info.fMask & MIIM_SUBMENU) i.SubMenu = info.hSubMenu;
  if (info.fMask & MIIM_DATA) i.Data = info.dwItemData;
  if (info.fMask & MIIM_BITMAP) i.Bitmap = info.hbmpItem;
}

bool Selectable(const TMenuItem& i) { return !(i.Type & MFT_SEPARATOR); }
bool Enabled(const TMenuItem& i) { return !(i.State & MFS_GRAYED); }

// ---------------------------------------------------------------------------
// The tracked popup

constexpr WCHAR kMenuClass[] = u"#32768";
constexpr int kSeparatorHeight = 8;
constexpr int kCheckColumn = 16;  // the check mark's column before the text
constexpr int kArrowColumn = 16;  // the submenu arrow's after it

struct TTracking {
  HMENU Menu;
  HWND Owner;
  HWND Window;
  UINT Flags = 0;
  std::vector<RECT> Rects;  // item rectangles in client coordinates
  int Hot = -1;
  bool Done = false;
  UINT Chosen = 0;
  bool ChoseItem = false;
};

TTracking* Current = nullptr;

HFONT MenuFont() {
  NONCLIENTMETRICSW m;
  SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(m), &m, 0);
  return CreateFontIndirectW(&m.lfMenuFont);
}

// The size of each item: owner-drawn items ask their owner once.
SIZE MeasureItem(TMenuItem& item, HWND owner, HDC dc) {
  if (item.Type & MFT_OWNERDRAW) {
    MEASUREITEMSTRUCT mis;
    mis.CtlType = ODT_MENU;
    mis.itemID = item.Id;
    mis.itemData = item.Data;
    SendMessageW(owner, WM_MEASUREITEM, 0, reinterpret_cast<LPARAM>(&mis));
    return SIZE{static_cast<LONG>(mis.itemWidth), static_cast<LONG>(mis.itemHeight)};
  }
  if (item.Type & MFT_SEPARATOR) return SIZE{0, kSeparatorHeight};
  RECT r{0, 0, 0, 0};
  DrawTextW(dc, item.Text.c_str(), static_cast<int>(item.Text.size()), &r, DT_CALCRECT | DT_SINGLELINE | DT_EXPANDTABS);
  return SIZE{r.right + kCheckColumn + kArrowColumn + 8, std::max<LONG>(r.bottom + 4, GetSystemMetrics(SM_CYMENU) - 2)};
}

void DrawItem(HDC dc, TTracking& t, int index) {
  TMenu* m = MenuOf(t.Menu);
  if (!m || index < 0 || index >= static_cast<int>(m->Items.size())) return;
  const TMenuItem& item = m->Items[static_cast<std::size_t>(index)];
  const RECT r = t.Rects[static_cast<std::size_t>(index)];
  const bool hot = index == t.Hot;
  if (item.Type & MFT_OWNERDRAW) {
    DRAWITEMSTRUCT dis;
    dis.CtlType = ODT_MENU;
    dis.itemID = item.Id;
    dis.itemAction = ODA_DRAWENTIRE;
    dis.itemState = (hot ? ODS_SELECTED : 0) | (Enabled(item) ? 0 : ODS_GRAYED | ODS_DISABLED) |
                    ((item.State & MFS_CHECKED) ? ODS_CHECKED : 0) | ((item.State & MFS_DEFAULT) ? ODS_DEFAULT : 0);
    dis.hwndItem = HWND::FromId(t.Menu.Id);
    dis.hDC = dc;
    dis.rcItem = r;
    dis.itemData = item.Data;
    const int saved = SaveDC(dc);
    SendMessageW(t.Owner, WM_DRAWITEM, 0, reinterpret_cast<LPARAM>(&dis));
    RestoreDC(dc, saved);
    return;
  }
  if (item.Type & MFT_SEPARATOR) {
    FillRect(dc, &r, GetSysColorBrush(COLOR_MENU));
    RECT line{r.left, r.top + kSeparatorHeight / 2 - 1, r.right, r.top + kSeparatorHeight / 2 + 1};
    DrawEdge(dc, &line, EDGE_ETCHED, BF_TOP);
    return;
  }
  FillRect(dc, &r, GetSysColorBrush(hot && Enabled(item) ? COLOR_HIGHLIGHT : COLOR_MENU));
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(!Enabled(item) ? COLOR_GRAYTEXT : hot ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT));
  const std::size_t tab = item.Text.find(u'\t');
  RECT text{r.left + kCheckColumn, r.top, r.right - kArrowColumn, r.bottom};
  DrawTextW(dc, item.Text.c_str(), static_cast<int>(std::min(tab, item.Text.size())), &text,
            DT_SINGLELINE | DT_VCENTER | DT_LEFT);
  if (tab != std::u16string::npos)
    DrawTextW(dc, item.Text.c_str() + tab + 1, static_cast<int>(item.Text.size() - tab - 1), &text,
              DT_SINGLELINE | DT_VCENTER | DT_RIGHT);
  if (item.State & MFS_CHECKED) {
    RECT mark{r.left, r.top, r.left + kCheckColumn, r.bottom};
    const int cy = (mark.top + mark.bottom) / 2;
    for (int i = 0; i < 7; ++i) {
      static constexpr int kTop[7] = {2, 3, 4, 3, 2, 1, 0};
      RECT px{mark.left + 4 + i, cy - 3 + kTop[i], mark.left + 5 + i, cy + kTop[i]};
      FillRect(dc, &px, GetSysColorBrush(hot ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT));
    }
  }
}

LRESULT MenuWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  TTracking* t = Current;
  if (message == WM_PAINT && t && t->Window == window) {
    PAINTSTRUCT ps;
    const HDC dc = BeginPaint(window, &ps);
    RECT all;
    GetClientRect(window, &all);
    FillRect(dc, &all, GetSysColorBrush(COLOR_MENU));
    const HFONT font = MenuFont();
    const HGDIOBJ old = SelectObject(dc, font);
    for (std::size_t i = 0; i < t->Rects.size(); ++i) DrawItem(dc, *t, static_cast<int>(i));
    SelectObject(dc, old);
    DeleteObject(font);
    EndPaint(window, &ps);
    return 0;
  }
  if (message == WM_ERASEBKGND) return 1;
  if (message == WM_MOUSEACTIVATE) return MA_NOACTIVATE;
  return DefWindowProcW(window, message, wParam, lParam);
}

void RegisterMenuClass() {
  WNDCLASSEXW wc;
  if (GetClassInfoExW(nullptr, kMenuClass, &wc)) return;
  wc.lpfnWndProc = &MenuWindowProc;
  wc.lpszClassName = kMenuClass;
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.style = CS_SAVEBITS;
  RegisterClassExW(&wc);
}

int ItemAt(const TTracking& t, POINT screen) {
  POINT p = screen;
  ScreenToClient(t.Window, &p);
  for (std::size_t i = 0; i < t.Rects.size(); ++i) {
    const RECT& r = t.Rects[i];
    if (p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom) return static_cast<int>(i);
  }
  return -1;
}

void SetHot(TTracking& t, int index) {
  if (index == t.Hot) return;
  auto invalidate = [&](int i) {
    if (i >= 0) InvalidateRect(t.Window, &t.Rects[static_cast<std::size_t>(i)], FALSE);
  };
  invalidate(t.Hot);
  t.Hot = index;
  invalidate(t.Hot);
  TMenu* m = MenuOf(t.Menu);
  if (!m) return;
  if (index >= 0) {
    const TMenuItem& item = m->Items[static_cast<std::size_t>(index)];
    const UINT flags = (item.SubMenu ? MF_POPUP : 0) | (Enabled(item) ? 0 : MF_GRAYED) | MF_HILITE |
                       ((item.Type & MFT_OWNERDRAW) ? MF_OWNERDRAW : 0);
    SendMessageW(t.Owner, WM_MENUSELECT, MAKEWPARAM(item.SubMenu ? index : static_cast<int>(item.Id), flags),
                 static_cast<LPARAM>(t.Menu.Id));
  }
}

void Choose(TTracking& t, int index) {
  TMenu* m = MenuOf(t.Menu);
  if (!m || index < 0) return;
  const TMenuItem& item = m->Items[static_cast<std::size_t>(index)];
  if (!Selectable(item) || !Enabled(item)) return;
  t.Chosen = item.Id;
  t.ChoseItem = true;
  t.Done = true;
}

// Up and down move over the items that can be selected, wrapping around.
void Step(TTracking& t, int direction) {
  TMenu* m = MenuOf(t.Menu);
  if (!m || m->Items.empty()) return;
  const int n = static_cast<int>(m->Items.size());
  int i = t.Hot;
  for (int k = 0; k < n; ++k) {
    i = i < 0 ? (direction > 0 ? 0 : n - 1) : (i + direction + n) % n;
    if (Selectable(m->Items[static_cast<std::size_t>(i)])) {
      SetHot(t, i);
      return;
    }
  }
}

// A character chooses the item whose mnemonic ("&x") it is.
void Mnemonic(TTracking& t, char16_t c) {
  TMenu* m = MenuOf(t.Menu);
  if (!m) return;
  auto upper = [](char16_t ch) {
    if (ch >= u'a' && ch <= u'z') return static_cast<char16_t>(ch - 32);
    if (ch >= u'\x430' && ch <= u'\x44F') return static_cast<char16_t>(ch - 32);
    return ch;
  };
  for (std::size_t i = 0; i < m->Items.size(); ++i) {
    const std::u16string& s = m->Items[i].Text;
    const std::size_t amp = s.find(u'&');
    if (amp != std::u16string::npos && amp + 1 < s.size() && upper(s[amp + 1]) == upper(c)) {
      SetHot(t, static_cast<int>(i));
      Choose(t, static_cast<int>(i));
      return;
    }
  }
}

void HandleTrackingMessage(TTracking& t, const MSG& m) {
  switch (m.message) {
    case WM_MOUSEMOVE:
    case WM_NCMOUSEMOVE: {
      POINT p;
      GetCursorPos(&p);
      SetHot(t, ItemAt(t, p));
      return;
    }
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_NCLBUTTONDOWN:
    case WM_NCRBUTTONDOWN: {
      POINT p;
      GetCursorPos(&p);
      RECT wr;
      GetWindowRect(t.Window, &wr);
      if (!PtInRect(&wr, p)) t.Done = true;  // a press outside cancels
      return;
    }
    case WM_LBUTTONUP:
    case WM_RBUTTONUP: {
      if (m.message == WM_RBUTTONUP && !(t.Flags & TPM_RIGHTBUTTON)) return;
      POINT p;
      GetCursorPos(&p);
      Choose(t, ItemAt(t, p));
      return;
    }
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      switch (m.wParam) {
        case VK_UP: Step(t, -1); return;
        case VK_DOWN: Step(t, 1); return;
        case VK_RETURN: Choose(t, t.Hot); return;
        case VK_ESCAPE:
        case VK_MENU:
        case VK_F10: t.Done = true; return;
        default: return;
      }
    case WM_CHAR:
    case WM_SYSCHAR: Mnemonic(t, static_cast<char16_t>(m.wParam)); return;
    default:
      TranslateMessage(&m);
      DispatchMessageW(&m);
      return;
  }
}

// The items of a menu bar laid out left to right in `bar` (window
// coordinates), each as wide as its text and 8 pixels on either side.
std::vector<RECT> MenuBarLayout(HDC dc, TMenu* m, const RECT& bar) {
  std::vector<RECT> rects;
  LONG x = bar.left;
  for (const TMenuItem& item : m->Items) {
    RECT r{0, 0, 0, 0};
    DrawTextW(dc, item.Text.c_str(), static_cast<int>(item.Text.size()), &r, DT_CALCRECT | DT_SINGLELINE);
    rects.push_back(RECT{x, bar.top, x + r.right + 16, bar.bottom});
    x += r.right + 16;
  }
  return rects;
}

}  // namespace

void DrawMenuBarItems(HDC dc, TWindow* w, const RECT& bar) {
  TMenu* m = MenuOf(w->Menu);
  if (!m) return;
  const HFONT font = MenuFont();
  const HGDIOBJ old = SelectObject(dc, font);
  const std::vector<RECT> rects = MenuBarLayout(dc, m, bar);
  SetBkMode(dc, TRANSPARENT);
  for (std::size_t i = 0; i < rects.size(); ++i) {
    RECT r = rects[i];
    SetTextColor(dc, GetSysColor(Enabled(m->Items[i]) ? COLOR_MENUTEXT : COLOR_GRAYTEXT));
    DrawTextW(dc, m->Items[i].Text.c_str(), static_cast<int>(m->Items[i].Text.size()), &r,
              DT_SINGLELINE | DT_VCENTER | DT_CENTER);
  }
  SelectObject(dc, old);
  DeleteObject(font);
}

void TrackMenuBar(TWindow* w, POINT screen, const RECT& bar) {
  TMenu* m = MenuOf(w->Menu);
  if (!m) return;
  const HWND h = w->Handle();
  const HDC dc = GetDC(nullptr);
  const HFONT font = MenuFont();
  const HGDIOBJ old = SelectObject(dc, font);
  const std::vector<RECT> rects = MenuBarLayout(dc, m, bar);
  SelectObject(dc, old);
  DeleteObject(font);
  ReleaseDC(nullptr, dc);
  const POINT origin = WindowScreenOrigin(w);
  const POINT p{screen.x - origin.x, screen.y - origin.y};
  for (std::size_t i = 0; i < rects.size(); ++i) {
    if (!PtInRect(&rects[i], p)) continue;
    const TMenuItem item = m->Items[i];
    if (!Enabled(item)) return;
    if (item.SubMenu)
      TrackPopupMenu(item.SubMenu, TPM_LEFTALIGN, origin.x + rects[i].left, origin.y + rects[i].bottom, 0, h, nullptr);
    else
      PostMessageW(h, WM_COMMAND, MAKEWPARAM(static_cast<int>(item.Id), 0), 0);
    return;
  }
}

HMENU CreateMenu() { return MakeMenu(false); }
HMENU CreatePopupMenu() { return MakeMenu(true); }

BOOL DestroyMenu(HMENU menu) {
  TMenu* m = MenuOf(menu);
  if (!m) return FALSE;
  const std::vector<TMenuItem> items = m->Items;
  UnregisterGdiObject(menu.Id);
  for (const TMenuItem& i : items)
    if (i.SubMenu) DestroyMenu(i.SubMenu);
  return TRUE;
}

BOOL IsMenu(HMENU menu) { return MenuOf(menu) ? TRUE : FALSE; }

BOOL AppendMenuW(HMENU menu, UINT flags, UINT_PTR id, const WCHAR* text) {
  TMenu* m = MenuOf(menu);
  if (!m) return FALSE;
  m->Items.push_back(ItemFromFlags(flags, id, text));
  return TRUE;
}

BOOL InsertMenuW(HMENU menu, UINT position, UINT flags, UINT_PTR id, const WCHAR* text) {
  TMenu* m = MenuOf(menu);
  if (!m) return FALSE;
  std::size_t at = m->Items.size();
  if (flags & MF_BYPOSITION) {
    at = std::min<std::size_t>(position, m->Items.size());
  } else {
    for (std::size_t i = 0; i < m->Items.size(); ++i)
      if (m->Items[i].Id == position) at = i;
  }
  m->Items.insert(m->Items.begin() + static_cast<std::ptrdiff_t>(at), ItemFromFlags(flags, id, text));
  return TRUE;
}

BOOL InsertMenuItemW(HMENU menu, UINT item, BOOL byPosition, const MENUITEMINFOW* info) {
  TMenu* m = MenuOf(menu);
  if (!m || !info) return FALSE;
  std::size_t at = m->Items.size();
  if (byPosition) {
    at = std::min<std::size_t>(item, m->Items.size());
  } else {
    for (std::size_t i = 0; i < m->Items.size(); ++i)
      if (m->Items[i].Id == item) at = i;
  }
  TMenuItem i;
  ApplyInfo(i, *info);
  m->Items.insert(m->Items.begin() + static_cast<std::ptrdiff_t>(at), i);
  return TRUE;
}

BOOL SetMenuItemInfoW(HMENU menu, UINT item, BOOL byPosition, const MENUITEMINFOW* info) {
  TMenuItem* i = FindItem(menu, item, byPosition);
  if (!i || !info) return FALSE;
  ApplyInfo(*i, *info);
  return TRUE;
}

BOOL GetMenuItemInfoW(HMENU menu, UINT item, BOOL byPosition, MENUITEMINFOW* info) {
  TMenuItem* i = FindItem(menu, item, byPosition);
  if (!i || !info) return FALSE;
  if (info->fMask & (MIIM_TYPE | MIIM_FTYPE)) info->fType = i->Type;
  if (info->fMask & MIIM_STATE) info->fState = i->State;
  if (info->fMask & MIIM_ID) info->wID = i->Id;
  if (info->fMask & MIIM_SUBMENU) info->hSubMenu = i->SubMenu;
  if (info->fMask & MIIM_DATA) info->dwItemData = i->Data;
  if (info->fMask & MIIM_BITMAP) info->hbmpItem = i->Bitmap;
  if (info->fMask & (MIIM_TYPE | MIIM_STRING)) {
    if (info->dwTypeData && info->cch > 0) {
      const std::size_t n = std::min<std::size_t>(i->Text.size(), info->cch - 1);
      std::copy_n(i->Text.data(), n, info->dwTypeData);
      info->dwTypeData[n] = 0;
    }
    info->cch = static_cast<UINT>(i->Text.size());
  }
  return TRUE;
}

BOOL RemoveMenu(HMENU menu, UINT position, UINT flags) {
  TMenu* owner = nullptr;
  TMenuItem* i = FindItem(menu, position, flags & MF_BYPOSITION, &owner);
  if (!i) return FALSE;
  owner->Items.erase(owner->Items.begin() + (i - owner->Items.data()));
  return TRUE;
}

BOOL DeleteMenu(HMENU menu, UINT position, UINT flags) {
  TMenuItem* i = FindItem(menu, position, flags & MF_BYPOSITION);
  if (!i) return FALSE;
  const HMENU sub = i->SubMenu;
  RemoveMenu(menu, position, flags);
  if (sub) DestroyMenu(sub);
  return TRUE;
}

int GetMenuItemCount(HMENU menu) {
  TMenu* m = MenuOf(menu);
  return m ? static_cast<int>(m->Items.size()) : -1;
}

UINT GetMenuItemID(HMENU menu, int position) {
  TMenu* m = MenuOf(menu);
  if (!m || position < 0 || position >= static_cast<int>(m->Items.size())) return 0xFFFFFFFFu;
  const TMenuItem& i = m->Items[static_cast<std::size_t>(position)];
  return i.SubMenu ? 0xFFFFFFFFu : i.Id;
}

HMENU GetSubMenu(HMENU menu, int position) {
  TMenu* m = MenuOf(menu);
  if (!m || position < 0 || position >= static_cast<int>(m->Items.size())) return HMENU();
  return m->Items[static_cast<std::size_t>(position)].SubMenu;
}

UINT GetMenuState(HMENU menu, UINT item, UINT flags) {
  TMenuItem* i = FindItem(menu, item, flags & MF_BYPOSITION);
  if (!i) return 0xFFFFFFFFu;
  return i->State | (i->Type & (MFT_SEPARATOR | MFT_OWNERDRAW | MFT_MENUBREAK | MFT_MENUBARBREAK)) |
         (i->SubMenu ? MF_POPUP : 0);
}

UINT EnableMenuItem(HMENU menu, UINT item, UINT enable) {
  TMenuItem* i = FindItem(menu, item, enable & MF_BYPOSITION);
  if (!i) return 0xFFFFFFFFu;
  const UINT old = i->State & MFS_GRAYED;
  i->State = (i->State & ~MFS_GRAYED) | (enable & (MF_GRAYED | MF_DISABLED));
  return old;
}

DWORD CheckMenuItem(HMENU menu, UINT item, UINT check) {
  TMenuItem* i = FindItem(menu, item, check & MF_BYPOSITION);
  if (!i) return 0xFFFFFFFFu;
  const DWORD old = i->State & MFS_CHECKED;
  i->State = (i->State & ~MFS_CHECKED) | (check & MF_CHECKED);
  return old;
}

BOOL SetMenu(HWND window, HMENU menu) {
  TWindow* w = FindWindowObject(window);
  if (!w || w->IsChild() || (menu && !MenuOf(menu))) return FALSE;
  w->Menu = menu;
  SetWindowPos(window, HWND(), 0, 0, 0, 0, SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  return TRUE;
}

HMENU GetMenu(HWND window) {
  TWindow* w = FindWindowObject(window);
  return w && !w->IsChild() ? w->Menu : HMENU();
}

BOOL DrawMenuBar(HWND window) {
  TWindow* w = FindWindowObject(window);
  if (!w) return FALSE;
  w->FrameNeeded = true;
  MarkSurfaceStale(w);
  return TRUE;
}

HWND TrackedMenuWindow() { return Current ? Current->Window : HWND(); }

BOOL EndMenu() {
  if (!Current) return FALSE;
  Current->Done = true;
  return TRUE;
}

BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int reserved, HWND owner, const RECT* rect) {
  TMenu* m = MenuOf(menu);
  if (!m || !IsWindow(owner) || Current) return FALSE;
  RegisterMenuClass();
  TTracking t;
  t.Menu = menu;
  t.Owner = owner;
  t.Flags = flags;
  TTracking* outer = Current;
  Current = &t;
  SendMessageW(owner, WM_ENTERMENULOOP, TRUE, 0);
  SendMessageW(owner, WM_INITMENUPOPUP, static_cast<WPARAM>(menu.Id), 0);

  // Layout: one column of items, as wide as the widest; two pixels of raised
  // edge around them.
  const HDC screen = GetDC(nullptr);
  const HFONT font = MenuFont();
  const HGDIOBJ oldFont = SelectObject(screen, font);
  std::vector<SIZE> sizes;
  LONG width = 0, height = 0;
  if ((m = MenuOf(menu)) != nullptr)
    for (TMenuItem& item : m->Items) {
      sizes.push_back(MeasureItem(item, owner, screen));
      width = std::max(width, sizes.back().cx);
    }
  SelectObject(screen, oldFont);
  DeleteObject(font);
  ReleaseDC(nullptr, screen);
  constexpr int kEdge = 3;
  for (const SIZE& s : sizes) {
    t.Rects.push_back(RECT{0, height, width, height + s.cy});
    height += s.cy;
  }
  const int w = width + 2 * kEdge, h = height + 2 * kEdge;
  if (flags & TPM_RIGHTALIGN) x -= w;
  if (flags & TPM_CENTERALIGN) x -= w / 2;
  if (flags & TPM_BOTTOMALIGN) y -= h;
  if (flags & TPM_VCENTERALIGN) y -= h / 2;
  // The menu stays on the screen, flipping above the point when below is short.
  if (y + h > GetSystemMetrics(SM_CYSCREEN) && y - h >= 0) y -= h;
  x = std::clamp(x, 0, std::max(0, GetSystemMetrics(SM_CXSCREEN) - w));
  y = std::clamp(y, 0, std::max(0, GetSystemMetrics(SM_CYSCREEN) - h));

  t.Window = CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_DLGMODALFRAME, kMenuClass, u"", WS_POPUP, x, y, w,
                             h, owner, HMENU(), nullptr, nullptr);
  if (t.Window) {
    ShowWindow(t.Window, SW_SHOWNA);
    UpdateWindow(t.Window);
    SetCapture(t.Window);
    while (!t.Done) {
      if (!IsWindow(t.Window) || GetCapture() != t.Window || !MenuOf(menu)) break;
      MSG msg;
      if (!NextModalMessage(msg)) break;
      if (msg.message == WM_CANCELMODE) break;
      HandleTrackingMessage(t, msg);
    }
    if (GetCapture() == t.Window) ReleaseCapture();
    DestroyWindow(t.Window);
  }
  Current = outer;
  if (IsWindow(owner)) {
    SendMessageW(owner, WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0);
    SendMessageW(owner, WM_EXITMENULOOP, TRUE, 0);
  }
  if (flags & TPM_RETURNCMD) return t.ChoseItem ? static_cast<BOOL>(t.Chosen) : 0;
  if (t.ChoseItem && !(flags & TPM_NONOTIFY))
    PostMessageW(owner, WM_COMMAND, MAKEWPARAM(static_cast<int>(t.Chosen), 0), 0);
  return t.ChoseItem ? TRUE : FALSE;
}

}  // namespace tabrix
