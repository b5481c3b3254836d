// Menu items, menus, shortcuts and popup menus.

#include "platform/vcl/controls/Menus.h"

#include <algorithm>
#include <map>
#include <set>

#include "platform/vcl/controls/Controls.h"
#include "platform/vcl/system/SysUtils.h"
#include "platform/win/text/GdiFonts.h"

namespace tabrix {

namespace {

// Holds every constructed item not yet destroyed, so that FromItemData can tell a live item
// pointer carried in a menu's item data from one whose item is gone.
std::set<const TMenuItem*>& LiveItems() {
  static std::set<const TMenuItem*> items;
  return items;
}

// Maps each item's command id to its item. The map is shared by all menus, so ids are unique
// across them; FindItem then checks which menu the item belongs to.
std::map<UINT, TMenuItem*>& ItemsByCommand() {
  static std::map<UINT, TMenuItem*> items;
  return items;
}

// Command ids stay below the system commands (0xF000 and up).
UINT NewCommand(TMenuItem* item) {
  static UINT next = 0;
  auto& used = ItemsByCommand();
  // Cycles next through 1..0xEFFF: after 0xEFFF, 0xEFFF % 0xEFFF + 1 gives 1. Ids still held by
  // live items are skipped, and 0 never comes out, so it can mean that no command was chosen.
  do next = next % 0xEFFF + 1;
  while (used.count(next));
  used[next] = item;
  return next;
}

struct TKeyName {
  WORD Key;
  const char16_t* Name;
};
// Keys that are not digits, letters or function keys, named as ShortCutToText writes them and
// TextToShortCut reads them back.
constexpr TKeyName kKeyNames[] = {
    {VK_BACK, u"BkSp"},  {VK_TAB, u"Tab"},     {VK_ESCAPE, u"Esc"}, {VK_RETURN, u"Enter"}, {VK_SPACE, u"Space"},
    {VK_PRIOR, u"PgUp"}, {VK_NEXT, u"PgDn"},   {VK_END, u"End"},    {VK_HOME, u"Home"},    {VK_LEFT, u"Left"},
    {VK_UP, u"Up"},      {VK_RIGHT, u"Right"}, {VK_DOWN, u"Down"},  {VK_INSERT, u"Ins"},   {VK_DELETE, u"Del"},
};

UnicodeString KeyName(WORD key) {
  // Digits and letters name themselves, because their virtual-key codes equal their character
  // codes: 'S' gives "S".
  if ((key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z')) return UnicodeString(1, static_cast<char16_t>(key));
  // F1 to F12 by offset from VK_F1: VK_F1 + 4 gives "F5".
  if (key >= VK_F1 && key <= VK_F1 + 11) return u"F" + IntToStr(key - VK_F1 + 1);
  for (const TKeyName& k : kKeyNames)
    if (k.Key == key) return k.Name;
  // Any other key has no name, which ShortCutToText turns into empty text.
  return UnicodeString();
}

// The hidden window that owns the popup menus shown by TPopupMenu::Popup:
// it answers their owner-draw messages.
HWND PopupListWindow() {
  static HWND window;
  // The window is kept across calls and made again only when it has been destroyed.
  if (IsWindow(window)) return window;
  static const char16_t* const kClass = u"TPopupList";
  WNDCLASSEXW existing;
  // The class is registered on the first call; later windows reuse it.
  if (!GetClassInfoExW(nullptr, kClass, &existing)) {
    WNDCLASSEXW wc;
    wc.lpszClassName = kClass;
    wc.lpfnWndProc = [](HWND h, UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
      TMessage m{message, wParam, lParam, 0};
      // Owner-draw messages go to the items whose pointers ride in itemData; everything else gets
      // the default handling.
      if ((message == WM_MEASUREITEM || message == WM_DRAWITEM) && TMenu::DispatchOwnerDraw(m)) return TRUE;
      return DefWindowProcW(h, message, wParam, lParam);
    };
    RegisterClassExW(&wc);
  }
  // A zero-size popup window with no parent that is never shown; it exists only to own the menus
  // passed to TrackPopupMenu.
  window = CreateWindowExW(0, kClass, u"", WS_POPUP, 0, 0, 0, 0, HWND(), HMENU(), nullptr, nullptr);
  return window;
}

HFONT MenuFontHandle() {
  NONCLIENTMETRICSW m;
  SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(m), &m, 0);
  // Each call makes a new font from the system's menu font settings; callers select it and delete
  // it when done.
  return CreateFontIndirectW(&m.lfMenuFont);
}

}  // namespace

TShortCut ShortCut(WORD key, TShiftState shift) {
  // The key's low byte is the virtual key and modifiers add bits: ShortCut('S', ssCtrl) is 'S' |
  // scCtrl.
  TShortCut s = key & 0xFF;
  if (shift & ssShift) s |= scShift;
  if (shift & ssCtrl) s |= scCtrl;
  if (shift & ssAlt) s |= scAlt;
  return s;
}

UnicodeString ShortCutToText(TShortCut shortCut) {
  const UnicodeString name = KeyName(shortCut & 0xFF);
  // A key without a name gives no text at all, so DisplayText then shows the caption alone.
  if (name.empty()) return UnicodeString();
  UnicodeString text;
  // Modifiers are always written in the order Shift, Ctrl, Alt: 'S' | scCtrl | scShift becomes
  // "Shift+Ctrl+S".
  if (shortCut & scShift) text += u"Shift+";
  if (shortCut & scCtrl) text += u"Ctrl+";
  if (shortCut & scAlt) text += u"Alt+";
  return text + name;
}

TShortCut TextToShortCut(const UnicodeString& text) {
  // Upper-cased, so prefixes and key names match in any case: "ctrl+s" reads as Ctrl+S.
  UnicodeString rest = AnsiUpperCase(text);
  TShortCut shift = 0;
  for (bool found = true; found;) {
    found = false;
    for (const auto& [prefix, bit] :
         {std::pair<UnicodeString, TShortCut>{u"SHIFT+", scShift}, {u"CTRL+", scCtrl}, {u"ALT+", scAlt}})
      if (rest.rfind(prefix, 0) == 0 && rest.size() > prefix.size()) {
        shift |= bit;
        rest = rest.substr(prefix.size());
        found = true;
      }
  }
  // Tries every key code for one whose name matches the rest; "SHIFT+F5" gives VK_F5 | scShift,
  // and an unknown name gives scNone.
  for (WORD key = 1; key < 0xFF; ++key) {
    const UnicodeString name = KeyName(key);
    if (!name.empty() && AnsiUpperCase(name) == rest) return static_cast<TShortCut>(shift | key);
  }
  return scNone;
}

// ---------------------------------------------------------------------------
// Items

TMenuItem::TMenuItem(TComponent* owner) : TComponent(owner) {
  // Every item gets a command id and is registered as live when constructed, whether or not it is
  // ever put in a menu.
  FCommand = NewCommand(this);
  LiveItems().insert(this);
}

TMenuItem::~TMenuItem() {
  BeginDestroy();
  while (!FItems.empty()) delete FItems.back();
  // Leaving the parent marks the parent stale through Remove.
  if (FParent) FParent->Remove(this);
  ItemsByCommand().erase(FCommand);
  LiveItems().erase(this);
  if (FHandle) DestroyMenu(FHandle);
}

TMenuItem* TMenuItem::FromItemData(ULONG_PTR data) {
  auto* item = reinterpret_cast<TMenuItem*>(data);
  // Item data holds an item pointer; it is answered only while that item is live, else null.
  return LiveItems().count(item) ? item : nullptr;
}

TMenuItem* TMenuItem::Items(int index) const {
  if (index < 0 || index >= Count()) return nullptr;
  return FItems[static_cast<std::size_t>(index)];
}

void TMenuItem::Add(TMenuItem* item) { Insert(Count(), item); }

void TMenuItem::Insert(int index, TMenuItem* item) {
  if (!item || item == this) return;
  // An item that already has a parent must be removed before it is inserted again.
  if (item->FParent) throw EInvalidOperation(u"Menu inserted twice");
  // Out-of-range indexes clamp: -5 inserts first, anything past Count appends.
  index = std::clamp(index, 0, Count());
  FItems.insert(FItems.begin() + index, item);
  item->FParent = this;
  // Marked stale so that the next Handle call rebuilds this level's menu.
  FStale = true;
  Changed();
}

void TMenuItem::Remove(TMenuItem* item) {
  const auto it = std::find(FItems.begin(), FItems.end(), item);
  // An item not among the children is ignored; a removed item is not deleted and keeps its own
  // children.
  if (it == FItems.end()) return;
  FItems.erase(it);
  item->FParent = nullptr;
  FStale = true;
  Changed();
}

void TMenuItem::Clear() {
  while (!FItems.empty()) delete FItems.back();
}

int TMenuItem::MenuIndex() const {
  if (!FParent) return -1;
  const auto& list = FParent->FItems;
  return static_cast<int>(std::find(list.begin(), list.end(), this) - list.begin());
}

TMenu* TMenuItem::GetParentMenu() const {
  const TMenuItem* root = this;
  while (root->FParent) root = root->FParent;
  // Only the root item of a TMenu has FMenu set, so items not under a menu answer null.
  return root->FMenu;
}

UnicodeString TMenuItem::DisplayText() const {
  const UnicodeString shortCut = ShortCutToText(FShortCut);
  // A tab separates the shortcut from the caption, e.g. "Save\tCtrl+S", so the system menu shows
  // the shortcut right-aligned.
  return shortCut.empty() ? FCaption : FCaption + u"\t" + shortCut;
}

void TMenuItem::Changed() {
  // Items leaving a parent that is going need no new menu.
  if (Destroying()) return;
  // The item is drawn as part of its parent's menu, so it is the parent that must rebuild.
  if (FParent) FParent->FStale = true;
  // A menu bar shows at once what changed.
  TMenu* menu = GetParentMenu();
  // A menu bar whose root handle exists is refreshed at once; popups are refreshed on their next
  // Handle call, as in Popup.
  if (menu && menu->FBar && menu->FItems->FHandle) menu->Handle();
}

void TMenuItem::SetCaption(const UnicodeString& caption) {
  FCaption = caption;
  Changed();
}
void TMenuItem::SetShortCut(TShortCut shortCut) {
  FShortCut = shortCut;
  Changed();
}
void TMenuItem::SetChecked(bool value) {
  FChecked = value;
  // A checked radio item unchecks the others of its group.
  if (value && FRadioItem && FParent)
    for (TMenuItem* other : FParent->FItems)
      if (other != this && other->FRadioItem) other->FChecked = false;
  Changed();
}
void TMenuItem::SetEnabled(bool value) {
  FEnabled = value;
  Changed();
}
void TMenuItem::SetVisible(bool value) {
  FVisible = value;
  Changed();
}
void TMenuItem::SetDefault(bool value) {
  FDefault = value;
  Changed();
}
void TMenuItem::SetRadioItem(bool value) {
  FRadioItem = value;
  Changed();
}
void TMenuItem::SetBreak(TMenuBreak value) {
  FBreak = value;
  Changed();
}

HMENU TMenuItem::Handle() {
  // A handle that is missing or stale is rebuilt; otherwise children with items are still visited,
  // so a stale submenu deeper down rebuilds while this menu stays.
  if (!FHandle || FStale) {
    Rebuild();
  } else {
    for (TMenuItem* child : FItems)
      if (child->Count() > 0) child->Handle();
  }
  return FHandle;
}

void TMenuItem::Rebuild() {
  const TMenu* menu = GetParentMenu();
  // Only the root item of a bar menu becomes a menu bar; every submenu is a popup menu.
  const bool bar = menu && menu->FBar && !FParent;
  if (!FHandle) FHandle = bar ? CreateMenu() : CreatePopupMenu();
  // The submenus stay: they belong to the items under this one.
  while (GetMenuItemCount(FHandle) > 0) RemoveMenu(FHandle, 0, MF_BYPOSITION);
  const bool ownerDraw = menu && menu->FOwnerDraw;
  for (TMenuItem* child : FItems) {
    // Hidden items are left out entirely, so positions in the handle need not match indexes in
    // FItems.
    if (!child->FVisible) continue;
    MENUITEMINFOW info;
    info.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_ID | MIIM_DATA | MIIM_STRING;
    if (child->IsLine())
      info.fType = MFT_SEPARATOR;
    else if (ownerDraw)
      info.fType = MFT_OWNERDRAW;
    // In an owner-draw menu, separators are owner-drawn too, so DrawItem paints their etched line.
    if (child->IsLine() && ownerDraw) info.fType |= MFT_OWNERDRAW;
    if (child->FRadioItem) info.fType |= MFT_RADIOCHECK;
    if (child->FBreak == TMenuBreak::mbBreak) info.fType |= MFT_MENUBREAK;
    if (child->FBreak == TMenuBreak::mbBarBreak) info.fType |= MFT_MENUBARBREAK;
    info.fState =
        (child->FChecked ? MFS_CHECKED : 0) | (child->FEnabled ? 0 : MFS_GRAYED) | (child->FDefault ? MFS_DEFAULT : 0);
    // wID identifies the item when a command comes back; dwItemData carries the pointer that
    // FromItemData checks for owner-draw messages.
    info.wID = child->FCommand;
    info.dwItemData = reinterpret_cast<ULONG_PTR>(child);
    // The text is kept in a local that lives until InsertMenuItemW below has read it.
    UnicodeString text = child->DisplayText();
    info.dwTypeData = text.data();
    info.cch = static_cast<UINT>(text.size());
    if (child->Count() > 0) {
      info.fMask |= MIIM_SUBMENU;
      // The child's Handle builds or refreshes its submenu before it is attached.
      info.hSubMenu = child->Handle();
    }
    // Appended at the current count, so the visible items keep their order.
    InsertMenuItemW(FHandle, static_cast<UINT>(GetMenuItemCount(FHandle)), TRUE, &info);
  }
  FStale = false;
}

void TMenuItem::Click() {
  // Disabled items ignore Click, whether it comes from a command or from a shortcut.
  if (FEnabled && OnClick) OnClick(this);
}

void TMenuItem::MeasureItem(TCanvas* canvas, int& width, int& height) {
  if (OnMeasureItem) {
    OnMeasureItem(this, canvas, width, height);
    return;
  }
  if (IsLine()) {
    width = 6;
    height = 6;
    return;
  }
  const TSize size = canvas->TextExtent(DisplayText());
  // The width adds two check-mark widths to the text: one for the column DrawItem leaves on the
  // left, and as much again.
  width = size.cx + 2 * GetSystemMetrics(SM_CXMENUCHECK);
  height = std::max<int>(size.cy + 4, GetSystemMetrics(SM_CYMENU) - 2);
}

void TMenuItem::DrawItem(TCanvas* canvas, const TRect& rect, bool selected) {
  if (OnDrawItem) {
    OnDrawItem(this, canvas, rect, selected);
    return;
  }
  const HDC dc = canvas->Handle();
  const RECT r = rect;
  // Separators and disabled items never show the highlight.
  const bool hot = selected && FEnabled && !IsLine();
  FillRect(dc, &r, GetSysColorBrush(hot ? COLOR_HIGHLIGHT : COLOR_MENU));
  if (IsLine()) {
    // A 2-pixel band centred vertically, across which DrawEdge draws an etched top line.
    RECT line{r.left, (r.top + r.bottom) / 2 - 1, r.right, (r.top + r.bottom) / 2 + 1};
    DrawEdge(dc, &line, EDGE_ETCHED, BF_TOP);
    return;
  }
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(!FEnabled ? COLOR_GRAYTEXT : hot ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT));
  RECT text{r.left + GetSystemMetrics(SM_CXMENUCHECK), r.top, r.right - 4, r.bottom};
  // The caption is drawn without its shortcut, left-aligned after the check column; the shortcut
  // is drawn separately, right-aligned within a 4-pixel margin.
  DrawTextW(dc, FCaption.c_str(), static_cast<int>(FCaption.size()), &text, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
  const UnicodeString shortCut = ShortCutToText(FShortCut);
  if (!shortCut.empty())
    DrawTextW(dc, shortCut.c_str(), static_cast<int>(shortCut.size()), &text, DT_SINGLELINE | DT_VCENTER | DT_RIGHT);
}

// ---------------------------------------------------------------------------
// Menus

TMenu::TMenu(TComponent* owner, bool bar) : TComponent(owner), FItems(std::make_unique<TMenuItem>(nullptr)), FBar(bar) {
  // The root item points back at its menu; GetParentMenu climbs to it.
  FItems->FMenu = this;
}

TMenu::~TMenu() {
  BeginDestroy();
  // Cleared before FItems destroys the root after this body, so from then on GetParentMenu answers
  // null and Changed leaves the menu alone.
  FItems->FMenu = nullptr;
}

void TMenu::SetOwnerDraw(bool value) {
  FOwnerDraw = value;
  // Item types depend on FOwnerDraw, so every level is marked stale and rebuilt on its next Handle
  // call.
  std::function<void(TMenuItem*)> stale = [&](TMenuItem* item) {
    item->FStale = true;
    for (TMenuItem* child : item->FItems) stale(child);
  };
  stale(FItems.get());
}

TMenuItem* TMenu::FindItem(UINT command) {
  const auto it = ItemsByCommand().find(command);
  // Command ids are shared by all menus, so an id whose item belongs to another menu is refused.
  if (it == ItemsByCommand().end() || it->second->GetParentMenu() != this) return nullptr;
  return it->second;
}

bool TMenu::DispatchCommand(UINT command) {
  TMenuItem* item = FindItem(command);
  if (!item) return false;
  item->Click();
  return true;
}

bool TMenu::IsShortCut(WORD key, TShiftState shift) {
  // Only Shift, Ctrl and Alt count. The search is depth-first in menu order and the first match
  // wins; hidden or disabled items are skipped together with everything under them.
  const TShortCut wanted = ShortCut(key, shift & (ssShift | ssCtrl | ssAlt));
  std::function<TMenuItem*(TMenuItem*)> find = [&](TMenuItem* parent) -> TMenuItem* {
    for (TMenuItem* item : parent->FItems) {
      if (!item->Visible() || !item->Enabled()) continue;
      if (item->ShortCut() == wanted && item->ShortCut() != scNone) return item;
      if (TMenuItem* found = find(item)) return found;
    }
    return nullptr;
  };
  TMenuItem* item = find(FItems.get());
  if (!item) return false;
  item->Click();
  return true;
}

bool TMenu::DispatchOwnerDraw(TMessage& m) {
  if (m.Msg == WM_MEASUREITEM) {
    auto* mis = reinterpret_cast<MEASUREITEMSTRUCT*>(m.LParam);
    if (!mis || mis->CtlType != ODT_MENU) return false;
    TMenuItem* item = TMenuItem::FromItemData(mis->itemData);
    if (!item) return false;
    // A screen-compatible memory DC with the menu font selected, so MeasureItem's TextExtent
    // measures text as it will be drawn.
    const HDC dc = CreateCompatibleDC(HDC());
    const HFONT font = MenuFontHandle();
    const HGDIOBJ old = SelectObject(dc, font);
    TCanvas canvas;
    canvas.SetHandle(dc);
    int width = static_cast<int>(mis->itemWidth), height = static_cast<int>(mis->itemHeight);
    item->MeasureItem(&canvas, width, height);
    // The canvas is detached before the font and DC are freed.
    canvas.SetHandle(HDC());
    SelectObject(dc, old);
    DeleteObject(font);
    DeleteDC(dc);
    // Negative sizes from a handler become 0.
    mis->itemWidth = static_cast<UINT>(std::max(width, 0));
    mis->itemHeight = static_cast<UINT>(std::max(height, 0));
    m.Result = TRUE;
    return true;
  }
  if (m.Msg == WM_DRAWITEM) {
    auto* dis = reinterpret_cast<DRAWITEMSTRUCT*>(m.LParam);
    if (!dis || dis->CtlType != ODT_MENU) return false;
    TMenuItem* item = TMenuItem::FromItemData(dis->itemData);
    if (!item) return false;
    const HFONT font = MenuFontHandle();
    const HGDIOBJ old = SelectObject(dis->hDC, font);
    TCanvas canvas;
    canvas.SetHandle(dis->hDC);
    item->DrawItem(&canvas, dis->rcItem, (dis->itemState & ODS_SELECTED) != 0);
    canvas.SetHandle(HDC());
    SelectObject(dis->hDC, old);
    DeleteObject(font);
    m.Result = TRUE;
    return true;
  }
  return false;
}

void TPopupMenu::Popup(int x, int y) {
  // OnPopup runs before Handle, so item changes it makes appear in the menu shown.
  if (OnPopup) OnPopup(this);
  const HMENU menu = Handle();
  const HWND owner = PopupListWindow();
  const UINT command =
      static_cast<UINT>(TrackPopupMenu(menu, Alignment | TPM_RIGHTBUTTON | TPM_RETURNCMD, x, y, 0, owner, nullptr));
  if (command) DispatchCommand(command);
}

}  // namespace tabrix
