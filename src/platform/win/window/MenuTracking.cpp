// The menu loop: a tracked popup menu and its cascading submenus, each in a
// popup window of its own, and the menu bar of a window opened by the mouse
// or the keyboard; their drawing, mouse and keys.

#include <algorithm>

#include "platform/win/window/MenuInternal.h"
#include "platform/win/window/Menus.h"
#include "platform/win/window/WindowInternal.h"

namespace tabrix {

namespace {

constexpr WCHAR kMenuClass[] = u"#32768";
constexpr int kSeparatorHeight = 8;
constexpr int kCheckColumn = 16;  // the check mark's column before the text
constexpr int kArrowColumn = 16;  // the submenu arrow's after it
constexpr int kEdge = 3;          // the popup's raised frame
// How long the mouse rests on a submenu's item before the submenu opens.
constexpr UINT kSubmenuDelayMs = 400;
constexpr UINT_PTR kSubmenuTimer = 0xFFFD;

// One open popup: level 0 is the tracked menu (or the menu bar item's
// submenu), each further level the submenu of its parent's hot item.
struct TLevel {
  HMENU Menu;
  HWND Window;
  std::vector<RECT> Rects;  // item rectangles in client coordinates
  int Hot = -1;
};

struct TTracking {
  HWND Owner;
  UINT Flags = 0;
  std::vector<TLevel> Levels;
  // A menu bar being tracked: its window (null for TrackPopupMenu), its
  // items' rectangles in window coordinates and the selected item.
  HWND Bar;
  std::vector<RECT> BarRects;
  int BarHot = -1;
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

char16_t UpperMnemonic(char16_t ch) {
  if (ch >= u'a' && ch <= u'z') return static_cast<char16_t>(ch - 32);
  if (ch >= u'\x430' && ch <= u'\x44F') return static_cast<char16_t>(ch - 32);
  if (ch >= u'\x450' && ch <= u'\x45F') return static_cast<char16_t>(ch - 80);
  return ch;
}

// The item of `m` whose caption has `c` after its "&" (-1: none).
int MnemonicItem(const TMenuObject* m, char16_t c) {
  for (std::size_t i = 0; i < m->Items.size(); ++i) {
    const std::u16string& s = m->Items[i].Text;
    for (std::size_t amp = s.find(u'&'); amp != std::u16string::npos && amp + 1 < s.size();
         amp = s.find(u'&', amp + 2)) {
      if (s[amp + 1] == u'&') continue;  // "&&" is a plain ampersand
      if (UpperMnemonic(s[amp + 1]) == UpperMnemonic(c)) return static_cast<int>(i);
      break;
    }
  }
  return -1;
}

// The size of each item: owner-drawn items ask their owner once per opening.
SIZE MeasureItem(TMenuEntry& item, HWND owner, HDC dc) {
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

// The arrow of a submenu's item: the menu mark drawn as a mask in `color`.
void DrawSubmenuArrow(HDC dc, const RECT& r, COLORREF color) {
  const int size = GetSystemMetrics(SM_CXMENUCHECK);
  const int x = r.right - kArrowColumn + (kArrowColumn - size) / 2, y = r.top + (r.bottom - r.top - size) / 2;
  const HDC mask = CreateCompatibleDC(dc);
  const HBITMAP bits = CreateCompatibleBitmap(dc, size, size);
  const HGDIOBJ old = SelectObject(mask, bits);
  RECT box{0, 0, size, size};
  DrawFrameControl(mask, &box, DFC_MENU, DFCS_MENUARROW);
  for (int py = 0; py < size; ++py)
    for (int px = 0; px < size; ++px)
      if (GetPixel(mask, px, py) == RGB(0, 0, 0)) SetPixel(dc, x + px, y + py, color);
  SelectObject(mask, old);
  DeleteObject(bits);
  DeleteDC(mask);
}

void DrawItem(HDC dc, TTracking& t, const TLevel& level, int index) {
  TMenuObject* m = MenuOf(level.Menu);
  if (!m || index < 0 || index >= static_cast<int>(m->Items.size()) || index >= static_cast<int>(level.Rects.size()))
    return;
  const TMenuEntry& item = m->Items[static_cast<std::size_t>(index)];
  const RECT r = level.Rects[static_cast<std::size_t>(index)];
  const bool hot = index == level.Hot;
  if (item.Type & MFT_OWNERDRAW) {
    DRAWITEMSTRUCT dis;
    dis.CtlType = ODT_MENU;
    dis.itemID = item.Id;
    dis.itemAction = ODA_DRAWENTIRE;
    dis.itemState = (hot ? ODS_SELECTED : 0) | (Enabled(item) ? 0 : ODS_GRAYED | ODS_DISABLED) |
                    ((item.State & MFS_CHECKED) ? ODS_CHECKED : 0) | ((item.State & MFS_DEFAULT) ? ODS_DEFAULT : 0);
    dis.hwndItem = HWND::FromId(level.Menu.Id);
    dis.hDC = dc;
    dis.rcItem = r;
    dis.itemData = item.Data;
    const int saved = SaveDC(dc);
    SendMessageW(t.Owner, WM_DRAWITEM, 0, reinterpret_cast<LPARAM>(&dis));
    RestoreDC(dc, saved);
    // The system draws the arrow of an owner-drawn submenu item, as for
    // any other (the owner draws the rest).
    if (item.SubMenu) DrawSubmenuArrow(dc, r, GetSysColor(hot ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT));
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
  const COLORREF ink = GetSysColor(!Enabled(item) ? COLOR_GRAYTEXT : hot ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT);
  SetTextColor(dc, ink);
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
  if (item.SubMenu) DrawSubmenuArrow(dc, r, ink);
}

TLevel* LevelOfWindow(TTracking& t, HWND window) {
  for (TLevel& l : t.Levels)
    if (l.Window == window) return &l;
  return nullptr;
}

LRESULT MenuWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  TTracking* t = Current;
  if (message == WM_PAINT && t) {
    if (TLevel* level = LevelOfWindow(*t, window)) {
      PAINTSTRUCT ps;
      const HDC dc = BeginPaint(window, &ps);
      RECT all;
      GetClientRect(window, &all);
      FillRect(dc, &all, GetSysColorBrush(COLOR_MENU));
      const HFONT font = MenuFont();
      const HGDIOBJ old = SelectObject(dc, font);
      for (std::size_t i = 0; i < level->Rects.size(); ++i) DrawItem(dc, *t, *level, static_cast<int>(i));
      SelectObject(dc, old);
      DeleteObject(font);
      EndPaint(window, &ps);
      return 0;
    }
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

// ---------------------------------------------------------------------------
// Opening and closing levels

void SendMenuSelect(TTracking& t, HMENU menu, int index) {
  TMenuObject* m = MenuOf(menu);
  if (!m || index < 0 || index >= static_cast<int>(m->Items.size())) return;
  const TMenuEntry& item = m->Items[static_cast<std::size_t>(index)];
  const UINT flags = (item.SubMenu ? MF_POPUP : 0) | (Enabled(item) ? 0 : MF_GRAYED) | MF_HILITE |
                     ((item.Type & MFT_OWNERDRAW) ? MF_OWNERDRAW : 0);
  SendMessageW(t.Owner, WM_MENUSELECT, MAKEWPARAM(item.SubMenu ? index : static_cast<int>(item.Id), flags),
               static_cast<LPARAM>(menu.Id));
}

// Opens `menu` as a new level at the screen point (x, y) with `flags`'
// alignment; `beside` (screen) is the parent item a submenu opens beside,
// flipping to its left when the right has no room.
bool OpenLevel(TTracking& t, HMENU menu, int x, int y, const RECT* beside) {
  // WM_INITMENUPOPUP names the item the menu opens from.
  const int from = !t.Levels.empty() ? t.Levels.back().Hot : t.Bar ? t.BarHot : 0;
  SendMessageW(t.Owner, WM_INITMENUPOPUP, static_cast<WPARAM>(menu.Id), MAKELPARAM(std::max(from, 0), 0));
  TMenuObject* m = MenuOf(menu);
  if (!m || !IsWindow(t.Owner)) return false;
  TLevel level;
  level.Menu = menu;
  // Layout: one column of items, as wide as the widest, inside the frame.
  const HDC screen = GetDC(nullptr);
  const HFONT font = MenuFont();
  const HGDIOBJ oldFont = SelectObject(screen, font);
  std::vector<SIZE> sizes;
  LONG width = 0, height = 0;
  for (TMenuEntry& item : m->Items) {
    sizes.push_back(MeasureItem(item, t.Owner, screen));
    width = std::max(width, sizes.back().cx);
  }
  SelectObject(screen, oldFont);
  DeleteObject(font);
  ReleaseDC(nullptr, screen);
  for (const SIZE& s : sizes) {
    level.Rects.push_back(RECT{0, height, width, height + s.cy});
    height += s.cy;
  }
  const int w = width + 2 * kEdge, h = height + 2 * kEdge;
  const int cx = GetSystemMetrics(SM_CXSCREEN), cy = GetSystemMetrics(SM_CYSCREEN);
  if (beside) {
    x = beside->right;
    if (x + w > cx && beside->left - w >= 0) x = beside->left - w;
    y = beside->top - kEdge;
  } else {
    if (t.Flags & TPM_RIGHTALIGN) x -= w;
    if (t.Flags & TPM_CENTERALIGN) x -= w / 2;
    if (t.Flags & TPM_BOTTOMALIGN) y -= h;
    if (t.Flags & TPM_VCENTERALIGN) y -= h / 2;
    // The menu stays on the screen, flipping above the point when below is short.
    if (y + h > cy && y - h >= 0) y -= h;
  }
  x = std::clamp(x, 0, std::max(0, cx - w));
  y = std::clamp(y, 0, std::max(0, cy - h));
  level.Window = CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_DLGMODALFRAME, kMenuClass, u"", WS_POPUP, x,
                                 y, w, h, t.Owner, HMENU(), nullptr, nullptr);
  if (!level.Window) return false;
  t.Levels.push_back(level);
  ShowWindow(level.Window, SW_SHOWNA);
  UpdateWindow(level.Window);
  return true;
}

void CloseLevelsAbove(TTracking& t, std::size_t keep) {
  while (t.Levels.size() > keep) {
    const HWND w = t.Levels.back().Window;
    t.Levels.pop_back();
    KillTimer(w, kSubmenuTimer);
    DestroyWindow(w);
  }
}

void InvalidateItem(const TLevel& l, int i) {
  if (i >= 0 && i < static_cast<int>(l.Rects.size()))
    InvalidateRect(l.Window, &l.Rects[static_cast<std::size_t>(i)], FALSE);
}

// Moves the selection of level `index` to `item`, closing what was open
// below it.
void SetHot(TTracking& t, std::size_t index, int item) {
  if (index >= t.Levels.size()) return;
  if (t.Levels[index].Hot == item) return;
  CloseLevelsAbove(t, index + 1);
  TLevel& l = t.Levels[index];
  InvalidateItem(l, l.Hot);
  l.Hot = item;
  InvalidateItem(l, l.Hot);
  UpdateWindow(l.Window);
  SendMenuSelect(t, l.Menu, item);
}

const TMenuEntry* HotItem(const TTracking& t, std::size_t index) {
  if (index >= t.Levels.size()) return nullptr;
  const TLevel& l = t.Levels[index];
  TMenuObject* m = MenuOf(l.Menu);
  if (!m || l.Hot < 0 || l.Hot >= static_cast<int>(m->Items.size())) return nullptr;
  return &m->Items[static_cast<std::size_t>(l.Hot)];
}

void SelectFirst(TTracking& t, std::size_t index);

// Opens the submenu of level `index`'s hot item beside it; `select` puts the
// selection on its first item (keyboard), else it has none (mouse).
void OpenSubmenu(TTracking& t, std::size_t index, bool select) {
  const TMenuEntry* item = HotItem(t, index);
  if (!item || !item->SubMenu || !Enabled(*item) || !MenuOf(item->SubMenu)) return;
  if (t.Levels.size() > index + 1 && t.Levels[index + 1].Menu == item->SubMenu) {
    if (select && t.Levels[index + 1].Hot < 0) SelectFirst(t, index + 1);
    return;
  }
  CloseLevelsAbove(t, index + 1);
  const TLevel& l = t.Levels[index];
  RECT r = l.Rects[static_cast<std::size_t>(l.Hot)];
  MapWindowPoints(l.Window, HWND(), reinterpret_cast<POINT*>(&r), 2);
  RECT frame;
  GetWindowRect(l.Window, &frame);
  const RECT beside{frame.left, r.top, frame.right, r.bottom};
  if (OpenLevel(t, item->SubMenu, 0, 0, &beside) && select) SelectFirst(t, t.Levels.size() - 1);
}

// Up and down move over the items that can be selected, wrapping around.
void Step(TTracking& t, std::size_t index, int direction) {
  if (index >= t.Levels.size()) return;
  TMenuObject* m = MenuOf(t.Levels[index].Menu);
  if (!m || m->Items.empty()) return;
  const int n = static_cast<int>(m->Items.size());
  int i = t.Levels[index].Hot;
  for (int k = 0; k < n; ++k) {
    i = i < 0 ? (direction > 0 ? 0 : n - 1) : (i + direction + n) % n;
    if (Selectable(m->Items[static_cast<std::size_t>(i)])) {
      SetHot(t, index, i);
      return;
    }
  }
}

void SelectFirst(TTracking& t, std::size_t index) {
  if (index < t.Levels.size() && t.Levels[index].Hot < 0) Step(t, index, 1);
}

// Level `index`'s hot item is chosen: a submenu opens, a command ends the
// loop.
void Choose(TTracking& t, std::size_t index, bool byKey) {
  const TMenuEntry* item = HotItem(t, index);
  if (!item || !Selectable(*item) || !Enabled(*item)) return;
  if (item->SubMenu) {
    OpenSubmenu(t, index, byKey);
    return;
  }
  t.Chosen = item->Id;
  t.ChoseItem = true;
  t.Done = true;
}

// ---------------------------------------------------------------------------
// The menu bar

std::vector<RECT> MenuBarLayout(HDC dc, TMenuObject* m, const RECT& bar) {
  std::vector<RECT> rects;
  LONG x = bar.left;
  for (const TMenuEntry& item : m->Items) {
    RECT r{0, 0, 0, 0};
    DrawTextW(dc, item.Text.c_str(), static_cast<int>(item.Text.size()), &r, DT_CALCRECT | DT_SINGLELINE);
    rects.push_back(RECT{x, bar.top, x + r.right + 16, bar.bottom});
    x += r.right + 16;
  }
  return rects;
}

std::vector<RECT> MenuBarLayoutOf(TWindow* w, TMenuObject* m) {
  const HDC dc = GetDC(nullptr);
  const HFONT font = MenuFont();
  const HGDIOBJ old = SelectObject(dc, font);
  std::vector<RECT> rects = MenuBarLayout(dc, m, MenuBarRect(w));
  SelectObject(dc, old);
  DeleteObject(font);
  ReleaseDC(nullptr, dc);
  return rects;
}

void RedrawBar(TTracking& t) {
  if (TWindow* w = FindWindowObject(t.Bar)) {
    w->FrameNeeded = true;
    MarkFrameStale(w);
    UpdateWindow(t.Bar);
  }
}

// Selects bar item `index`, opening its submenu when `open` (and selecting
// its first item when `select`).
void SetBarHot(TTracking& t, int index, bool open, bool select) {
  TMenuObject* bar = MenuOf(GetMenu(t.Bar));
  if (!bar || index < 0 || index >= static_cast<int>(bar->Items.size())) return;
  if (index != t.BarHot) {
    CloseLevelsAbove(t, 0);
    t.BarHot = index;
    RedrawBar(t);
    SendMenuSelect(t, GetMenu(t.Bar), index);
  }
  const TMenuEntry item = bar->Items[static_cast<std::size_t>(index)];
  if (!open || !t.Levels.empty() || !item.SubMenu || !Enabled(item)) return;
  const POINT o = WindowScreenOrigin(FindWindowObject(t.Bar));
  const RECT& r = t.BarRects[static_cast<std::size_t>(index)];
  if (OpenLevel(t, item.SubMenu, o.x + r.left, o.y + r.bottom, nullptr) && select) SelectFirst(t, 0);
}

// The bar item under a screen point (-1: none).
int BarItemAt(const TTracking& t, POINT screen) {
  TWindow* w = FindWindowObject(t.Bar);
  if (!w) return -1;
  const POINT o = WindowScreenOrigin(w);
  const POINT p{screen.x - o.x, screen.y - o.y};
  for (std::size_t i = 0; i < t.BarRects.size(); ++i)
    if (PtInRect(&t.BarRects[i], p)) return static_cast<int>(i);
  return -1;
}

void StepBar(TTracking& t, int direction) {
  const int n = static_cast<int>(t.BarRects.size());
  if (n == 0) return;
  const bool open = !t.Levels.empty();
  SetBarHot(t, (t.BarHot + direction + n) % n, open, open);
}

// ---------------------------------------------------------------------------
// The loop

// The deepest level whose window lies under a screen point (-1: none).
int LevelAt(const TTracking& t, POINT screen, int* item) {
  for (std::size_t k = t.Levels.size(); k-- > 0;) {
    RECT wr;
    GetWindowRect(t.Levels[k].Window, &wr);
    if (!PtInRect(&wr, screen)) continue;
    POINT p = screen;
    ScreenToClient(t.Levels[k].Window, &p);
    *item = -1;
    for (std::size_t i = 0; i < t.Levels[k].Rects.size(); ++i)
      if (PtInRect(&t.Levels[k].Rects[i], p)) *item = static_cast<int>(i);
    return static_cast<int>(k);
  }
  return -1;
}

void MouseMoved(TTracking& t, POINT p) {
  int item = -1;
  const int level = LevelAt(t, p, &item);
  if (level >= 0) {
    const auto k = static_cast<std::size_t>(level);
    const bool changed = t.Levels[k].Hot != item;
    SetHot(t, k, item);
    // Resting on a submenu's item opens it after a moment.
    if (changed) {
      const TMenuEntry* hot = HotItem(t, k);
      if (hot && hot->SubMenu) SetTimer(t.Levels[k].Window, kSubmenuTimer, kSubmenuDelayMs, nullptr);
    }
    return;
  }
  if (t.Bar) {
    const int bar = BarItemAt(t, p);
    if (bar >= 0 && bar != t.BarHot && !t.Levels.empty()) SetBarHot(t, bar, true, false);
    if (bar >= 0) return;
  }
  // Off every menu: the deepest level loses its selection.
  if (!t.Levels.empty() && t.Levels.back().Hot >= 0) {
    const TMenuEntry* hot = HotItem(t, t.Levels.size() - 1);
    if (!hot || !hot->SubMenu) SetHot(t, t.Levels.size() - 1, -1);
  }
}

void ButtonPressed(TTracking& t, POINT p) {
  int item = -1;
  const int level = LevelAt(t, p, &item);
  if (level >= 0) {
    // A press on a submenu's item opens it at once.
    SetHot(t, static_cast<std::size_t>(level), item);
    const TMenuEntry* hot = HotItem(t, static_cast<std::size_t>(level));
    if (hot && hot->SubMenu) OpenSubmenu(t, static_cast<std::size_t>(level), false);
    return;
  }
  if (t.Bar) {
    const int bar = BarItemAt(t, p);
    if (bar >= 0) {
      // A press on the open bar item closes its menu; on another, opens it.
      if (bar == t.BarHot && !t.Levels.empty())
        t.Done = true;
      else
        SetBarHot(t, bar, true, false);
      return;
    }
  }
  t.Done = true;  // a press outside cancels
}

void ButtonReleased(TTracking& t, POINT p) {
  int item = -1;
  const int level = LevelAt(t, p, &item);
  if (level < 0 || item < 0) return;
  SetHot(t, static_cast<std::size_t>(level), item);
  Choose(t, static_cast<std::size_t>(level), false);
}

// Acts on a key that moves in, opens, chooses or leaves the menu; false for
// any other key.
bool KeyPressed(TTracking& t, WPARAM key) {
  const std::size_t deepest = t.Levels.empty() ? 0 : t.Levels.size() - 1;
  switch (key) {
    case VK_UP:
    case VK_DOWN:
      if (t.Levels.empty()) {
        SetBarHot(t, t.BarHot, true, true);
        return true;
      }
      Step(t, deepest, key == VK_DOWN ? 1 : -1);
      return true;
    case VK_RIGHT: {
      const TMenuEntry* hot = HotItem(t, deepest);
      if (hot && hot->SubMenu)
        OpenSubmenu(t, deepest, true);
      else if (t.Bar)
        StepBar(t, 1);
      return true;
    }
    case VK_LEFT:
      if (t.Levels.size() > 1)
        CloseLevelsAbove(t, t.Levels.size() - 1);
      else if (t.Bar)
        StepBar(t, -1);
      return true;
    case VK_RETURN:
      if (t.Levels.empty())
        SetBarHot(t, t.BarHot, true, true);
      else
        Choose(t, deepest, true);
      return true;
    case VK_ESCAPE:
      // One level closes; the bar stays selected when its menu closes.
      if (t.Levels.size() > 1 || (t.Bar && t.Levels.size() == 1))
        CloseLevelsAbove(t, t.Levels.size() - 1);
      else
        t.Done = true;
      return true;
    case VK_MENU:
    case VK_F10: t.Done = true; return true;
    default: return false;
  }
}

// A character chooses the item whose mnemonic it is, in the deepest open
// menu, or on the bar when no menu is open.
void CharTyped(TTracking& t, char16_t c) {
  if (t.Levels.empty()) {
    if (TMenuObject* bar = MenuOf(GetMenu(t.Bar))) {
      const int i = MnemonicItem(bar, c);
      if (i >= 0) SetBarHot(t, i, true, true);
    }
    return;
  }
  const std::size_t deepest = t.Levels.size() - 1;
  TMenuObject* m = MenuOf(t.Levels[deepest].Menu);
  if (!m) return;
  const int i = MnemonicItem(m, c);
  if (i < 0) return;
  SetHot(t, deepest, i);
  Choose(t, deepest, true);
}

void HandleTrackingMessage(TTracking& t, const MSG& m) {
  POINT p;
  GetCursorPos(&p);
  switch (m.message) {
    case WM_MOUSEMOVE:
    case WM_NCMOUSEMOVE: MouseMoved(t, p); return;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_NCLBUTTONDOWN:
    case WM_NCRBUTTONDOWN: ButtonPressed(t, p); return;
    case WM_LBUTTONUP:
    case WM_NCLBUTTONUP:
    case WM_RBUTTONUP:
    case WM_NCRBUTTONUP:
      if ((m.message == WM_RBUTTONUP || m.message == WM_NCRBUTTONUP) && !(t.Flags & TPM_RIGHTBUTTON)) return;
      ButtonReleased(t, p);
      return;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      // A key the menu acts on types nothing: its character (Enter's, Esc's)
      // would reach the window under the menu once the loop has ended.
      // Other keys type their character, which may be a mnemonic.
      if (!KeyPressed(t, m.wParam)) TranslateMessage(&m);
      return;
    case WM_KEYUP:
    case WM_SYSKEYUP: return;
    case WM_CHAR:
    case WM_SYSCHAR: CharTyped(t, static_cast<char16_t>(m.wParam)); return;
    case WM_TIMER:
      if (m.wParam == kSubmenuTimer) {
        KillTimer(m.hwnd, kSubmenuTimer);
        for (std::size_t k = 0; k < t.Levels.size(); ++k)
          if (t.Levels[k].Window == m.hwnd) OpenSubmenu(t, k, false);
        return;
      }
      DispatchMessageW(&m);
      return;
    default:
      if (m.message >= WM_MOUSEFIRST && m.message <= WM_MOUSELAST) return;
      DispatchMessageW(&m);
      return;
  }
}

// Runs the loop until an item is chosen or the menu is cancelled; the
// owner holds the capture meanwhile. Answers whether an item was chosen.
void RunLoop(TTracking& t) {
  SetCapture(t.Owner);
  while (!t.Done) {
    if (!IsWindow(t.Owner) || GetCapture() != t.Owner) break;
    if (!t.Bar && t.Levels.empty()) break;
    if (t.Bar && !GetMenu(t.Bar)) break;
    MSG msg;
    if (!NextModalMessage(msg)) break;
    if (msg.message == WM_CANCELMODE) break;
    HandleTrackingMessage(t, msg);
  }
  CloseLevelsAbove(t, 0);
  if (GetCapture() == t.Owner) ReleaseCapture();
}

// The end of every loop: the owner hears that the menu closed, then the
// command (posted, as the platform does).
BOOL FinishLoop(TTracking& t, TTracking* outer, bool popup) {
  Current = outer;
  if (t.Bar) {
    t.BarHot = -1;
    if (TWindow* w = FindWindowObject(t.Bar)) {
      w->FrameNeeded = true;
      MarkFrameStale(w);
    }
  }
  if (IsWindow(t.Owner)) {
    SendMessageW(t.Owner, WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0);
    SendMessageW(t.Owner, WM_EXITMENULOOP, popup ? TRUE : FALSE, 0);
  }
  if (t.Flags & TPM_RETURNCMD) return t.ChoseItem ? static_cast<BOOL>(t.Chosen) : 0;
  if (t.ChoseItem && !(t.Flags & TPM_NONOTIFY))
    PostMessageW(t.Owner, WM_COMMAND, MAKEWPARAM(static_cast<int>(t.Chosen), 0), 0);
  return t.ChoseItem ? TRUE : FALSE;
}

// Tracks the menu bar of `w` from bar item `item`, its menu opened at once
// when `open` (with its first item selected when `select`: the keyboard's
// way).
void TrackBar(TWindow* w, int item, bool open, bool select) {
  TMenuObject* bar = MenuOf(w->Menu);
  if (!bar || bar->Items.empty() || Current) return;
  RegisterMenuClass();
  TTracking t;
  t.Owner = w->Handle();
  t.Bar = w->Handle();
  t.BarRects = MenuBarLayoutOf(w, bar);
  TTracking* outer = Current;
  Current = &t;
  SendMessageW(t.Owner, WM_ENTERMENULOOP, FALSE, 0);
  SendMessageW(t.Owner, WM_INITMENU, static_cast<WPARAM>(w->Menu.Id), 0);
  if (IsWindow(t.Owner)) {
    SetBarHot(t, item, open, select);
    RunLoop(t);
  }
  FinishLoop(t, outer, false);
}

}  // namespace

void DrawMenuBarItems(HDC dc, TWindow* w, const RECT& bar) {
  TMenuObject* m = MenuOf(w->Menu);
  if (!m) return;
  const HFONT font = MenuFont();
  const HGDIOBJ old = SelectObject(dc, font);
  const std::vector<RECT> rects = MenuBarLayout(dc, m, bar);
  const int hot = Current && Current->Bar == w->Handle() ? Current->BarHot : -1;
  SetBkMode(dc, TRANSPARENT);
  for (std::size_t i = 0; i < rects.size(); ++i) {
    RECT r = rects[i];
    const bool selected = static_cast<int>(i) == hot;
    if (selected) FillRect(dc, &r, GetSysColorBrush(COLOR_HIGHLIGHT));
    SetTextColor(dc, GetSysColor(!Enabled(m->Items[i]) ? COLOR_GRAYTEXT
                                 : selected            ? COLOR_HIGHLIGHTTEXT
                                                       : COLOR_MENUTEXT));
    DrawTextW(dc, m->Items[i].Text.c_str(), static_cast<int>(m->Items[i].Text.size()), &r,
              DT_SINGLELINE | DT_VCENTER | DT_CENTER);
  }
  SelectObject(dc, old);
  DeleteObject(font);
}

void TrackMenuBar(TWindow* w, POINT screen, const RECT&) {
  TMenuObject* m = MenuOf(w->Menu);
  if (!m) return;
  const std::vector<RECT> rects = MenuBarLayoutOf(w, m);
  const POINT origin = WindowScreenOrigin(w);
  const POINT p{screen.x - origin.x, screen.y - origin.y};
  for (std::size_t i = 0; i < rects.size(); ++i) {
    if (!PtInRect(&rects[i], p)) continue;
    const TMenuEntry item = m->Items[i];
    if (!Enabled(item)) return;
    if (item.SubMenu)
      TrackBar(w, static_cast<int>(i), true, false);
    else
      PostMessageW(w->Handle(), WM_COMMAND, MAKEWPARAM(static_cast<int>(item.Id), 0), 0);
    return;
  }
}

void KeyMenu(TWindow* w, char16_t c) {
  TMenuObject* m = MenuOf(w->Menu);
  if (!m || w->IsChild()) return;
  if (c == 0) {
    TrackBar(w, 0, false, false);
    return;
  }
  const int i = MnemonicItem(m, c);
  if (i < 0) {
    MessageBeep(0);
    return;
  }
  if (!m->Items[static_cast<std::size_t>(i)].SubMenu) {
    if (Enabled(m->Items[static_cast<std::size_t>(i)]))
      PostMessageW(w->Handle(), WM_COMMAND, MAKEWPARAM(static_cast<int>(m->Items[static_cast<std::size_t>(i)].Id), 0),
                   0);
    return;
  }
  TrackBar(w, i, true, true);
}

HWND TrackedMenuWindow() { return Current && !Current->Levels.empty() ? Current->Levels.back().Window : HWND(); }

BOOL EndMenu() {
  if (!Current) return FALSE;
  Current->Done = true;
  // The loop may be waiting for input that never comes (the bar held by
  // the keyboard, nothing pressed): a message wakes it to see it is done.
  PostMessageW(Current->Owner, WM_NULL, 0, 0);
  return TRUE;
}

BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int reserved, HWND owner, const RECT* rect) {
  TMenuObject* m = MenuOf(menu);
  if (!m || !IsWindow(owner) || Current) return FALSE;
  RegisterMenuClass();
  TTracking t;
  t.Owner = owner;
  t.Flags = flags;
  TTracking* outer = Current;
  Current = &t;
  SendMessageW(owner, WM_ENTERMENULOOP, TRUE, 0);
  if (IsWindow(owner) && OpenLevel(t, menu, x, y, nullptr)) RunLoop(t);
  return FinishLoop(t, outer, true);
}

}  // namespace tabrix
