// Menus: items and their edits, menu bars set on windows. The tracking of
// popup menus and menu bars is in MenuTracking.cpp.

#include "platform/win/window/Menus.h"

#include <algorithm>

#include "platform/win/window/MenuInternal.h"
#include "platform/win/window/WindowInternal.h"

namespace tabrix {

namespace {

// Registers a new menu object in the GDI object table and uses its registry id as the handle, so
// menu handles and submenu ids passed to AppendMenuW share one id space.
HMENU MakeMenu(bool popup) {
  auto m = std::make_shared<TMenuObject>();
  m->Popup = popup;
  return HMENU::FromId(RegisterGdiObject(m));
}

// The index of an item given by command id (searching submenus too, which
// yields the submenu's menu in `owner`) or by position.
TMenuEntry* FindItem(HMENU menu, UINT item, bool byPosition, TMenuObject** owner = nullptr) {
  // With a command id the search is depth first: a plain item with that id in this menu or any
  // nested submenu wins over a submenu item carrying the same id, and `owner` receives the menu
  // that directly holds the returned item.
  TMenuObject* m = MenuOf(menu);
  if (!m) return nullptr;
  if (byPosition) {
    if (item >= m->Items.size()) return nullptr;
    if (owner) *owner = m;
    return &m->Items[item];
  }
  for (TMenuEntry& i : m->Items) {
    if (!i.SubMenu && i.Id == item) {
      if (owner) *owner = m;
      return &i;
    }
    if (i.SubMenu)
      if (TMenuEntry* found = FindItem(i.SubMenu, item, false, owner)) return found;
  }
  // The second pass matches submenu items by `Id`, which ItemFromFlags sets to the submenu's
  // handle id. A submenu is therefore found by its handle id only when no plain item anywhere
  // below has that id.
  for (TMenuEntry& i : m->Items)
    if (i.SubMenu && i.Id == item) {
      if (owner) *owner = m;
      return &i;
    }
  return nullptr;
}

// Only the listed type and state bits are kept. With MF_OWNERDRAW the `text` pointer itself
// becomes the item data and no text is copied. A separator gets no text, and a null `text` gives
// empty text.
TMenuEntry ItemFromFlags(UINT flags, UINT_PTR id, const WCHAR* text) {
  TMenuEntry i;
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

// Only the fields named in `fMask` change. MIIM_TYPE resets the text and copies `dwTypeData` only
// for plain string items. A later MIIM_STRING in the same call copies the text whatever the type
// is.
void ApplyInfo(TMenuEntry& i, const MENUITEMINFOW& info) {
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

}  // namespace

HMENU CreateMenu() { return MakeMenu(false); }
HMENU CreatePopupMenu() { return MakeMenu(true); }

BOOL DestroyMenu(HMENU menu) {
  TMenuObject* m = MenuOf(menu);
  if (!m) return FALSE;
  // The item list is copied before the menu leaves the table, so the submenu handles can still be
  // read for the recursive destroys that follow.
  const std::vector<TMenuEntry> items = m->Items;
  UnregisterGdiObject(menu.Id);
  for (const TMenuEntry& i : items)
    if (i.SubMenu) DestroyMenu(i.SubMenu);
  return TRUE;
}

BOOL IsMenu(HMENU menu) { return MenuOf(menu) ? TRUE : FALSE; }

BOOL AppendMenuW(HMENU menu, UINT flags, UINT_PTR id, const WCHAR* text) {
  TMenuObject* m = MenuOf(menu);
  if (!m) return FALSE;
  m->Items.push_back(ItemFromFlags(flags, id, text));
  return TRUE;
}

BOOL InsertMenuW(HMENU menu, UINT position, UINT flags, UINT_PTR id, const WCHAR* text) {
  TMenuObject* m = MenuOf(menu);
  if (!m) return FALSE;
  // By position the index is clamped to the end. By command id the last item with that id in this
  // menu only (submenus are not searched) is used, and with no match the item is appended. With
  // ids 5, 7, 5 and position 5, the new item goes at index 2.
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
  TMenuObject* m = MenuOf(menu);
  if (!m || !info) return FALSE;
  // Uses the same placement rule as InsertMenuW.
  std::size_t at = m->Items.size();
  if (byPosition) {
    at = std::min<std::size_t>(item, m->Items.size());
  } else {
    for (std::size_t i = 0; i < m->Items.size(); ++i)
      if (m->Items[i].Id == item) at = i;
  }
  TMenuEntry i;
  ApplyInfo(i, *info);
  m->Items.insert(m->Items.begin() + static_cast<std::ptrdiff_t>(at), i);
  return TRUE;
}

BOOL SetMenuItemInfoW(HMENU menu, UINT item, BOOL byPosition, const MENUITEMINFOW* info) {
  TMenuEntry* i = FindItem(menu, item, byPosition);
  if (!i || !info) return FALSE;
  ApplyInfo(*i, *info);
  return TRUE;
}

BOOL GetMenuItemInfoW(HMENU menu, UINT item, BOOL byPosition, MENUITEMINFOW* info) {
  TMenuEntry* i = FindItem(menu, item, byPosition);
  if (!i || !info) return FALSE;
  if (info->fMask & (MIIM_TYPE | MIIM_FTYPE)) info->fType = i->Type;
  if (info->fMask & MIIM_STATE) info->fState = i->State;
  if (info->fMask & MIIM_ID) info->wID = i->Id;
  if (info->fMask & MIIM_SUBMENU) info->hSubMenu = i->SubMenu;
  if (info->fMask & MIIM_DATA) info->dwItemData = i->Data;
  if (info->fMask & MIIM_BITMAP) info->hbmpItem = i->Bitmap;
  if (info->fMask & (MIIM_TYPE | MIIM_STRING)) {
    if (info->dwTypeData && info->cch > 0) {
      // For the text "Open" with `cch` 3, "Op" and a terminator are written, and `cch` becomes 4,
      // the full length without the terminator.
      const std::size_t n = std::min<std::size_t>(i->Text.size(), info->cch - 1);
      std::copy_n(i->Text.data(), n, info->dwTypeData);
      info->dwTypeData[n] = 0;
    }
    info->cch = static_cast<UINT>(i->Text.size());
  }
  return TRUE;
}

BOOL RemoveMenu(HMENU menu, UINT position, UINT flags) {
  TMenuObject* owner = nullptr;
  // `owner` may be a nested submenu that holds the item. The index is recovered from the pointer's
  // offset into that menu's vector. A removed submenu is not destroyed.
  TMenuEntry* i = FindItem(menu, position, flags & MF_BYPOSITION, &owner);
  if (!i) return FALSE;
  owner->Items.erase(owner->Items.begin() + (i - owner->Items.data()));
  return TRUE;
}

int GetMenuItemCount(HMENU menu) {
  TMenuObject* m = MenuOf(menu);
  return m ? static_cast<int>(m->Items.size()) : -1;
}

UINT GetMenuItemID(HMENU menu, int position) {
  TMenuObject* m = MenuOf(menu);
  // 0xFFFFFFFF is answered for a bad handle, a position out of range, or an item that opens a
  // submenu.
  if (!m || position < 0 || position >= static_cast<int>(m->Items.size())) return 0xFFFFFFFFu;
  const TMenuEntry& i = m->Items[static_cast<std::size_t>(position)];
  return i.SubMenu ? 0xFFFFFFFFu : i.Id;
}

HMENU GetSubMenu(HMENU menu, int position) {
  TMenuObject* m = MenuOf(menu);
  if (!m || position < 0 || position >= static_cast<int>(m->Items.size())) return HMENU();
  return m->Items[static_cast<std::size_t>(position)].SubMenu;
}

UINT GetMenuState(HMENU menu, UINT item, UINT flags) {
  TMenuEntry* i = FindItem(menu, item, flags & MF_BYPOSITION);
  if (!i) return 0xFFFFFFFFu;
  // Merges the state bits, the layout and separator bits of the type, and MF_POPUP for submenu
  // items into one value.
  return i->State | (i->Type & (MFT_SEPARATOR | MFT_OWNERDRAW | MFT_MENUBREAK | MFT_MENUBARBREAK)) |
         (i->SubMenu ? MF_POPUP : 0);
}

BOOL SetMenu(HWND window, HMENU menu) {
  TWindow* w = FindWindowObject(window);
  // Child windows cannot hold a menu, a null menu removes the bar, and an unknown menu handle is
  // refused.
  if (!w || w->IsChild() || (menu && !MenuOf(menu))) return FALSE;
  w->Menu = menu;
  // SWP_FRAMECHANGED has the frame recomputed, so the bar appears or disappears without moving or
  // sizing the window.
  SetWindowPos(window, HWND(), 0, 0, 0, 0, SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  return TRUE;
}

HMENU GetMenu(HWND window) {
  TWindow* w = FindWindowObject(window);
  // A child window always answers a null menu, whatever its `Menu` field holds.
  return w && !w->IsChild() ? w->Menu : HMENU();
}

}  // namespace tabrix
