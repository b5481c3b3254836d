#pragma once
// Menus at the window level: popup menus and menu bars, their items
// (strings, separators, owner-drawn items with WM_MEASUREITEM and
// WM_DRAWITEM), and TrackPopupMenu's modal loop.
//
// Ownership: a menu owns its items; DestroyMenu destroys its submenus too.
// A menu set on a window with SetMenu is destroyed with the window. Menu
// handles are never reused, like window handles.
//
// TrackPopupMenu shows the menu in a popup window of the class "#32768"
// owned by `owner`; the owner holds the mouse capture while the loop runs,
// until an item is chosen (click or Enter), the menu is cancelled (Escape
// on the first level, a click outside, WM_CANCELMODE, the capture taken
// away, EndMenu) or no input can come. An item with a submenu (MF_POPUP)
// shows an arrow and opens its submenu in a popup window of its own beside
// it when the mouse rests on it for 400 ms, on a click, on Right or Enter
// (the keyboard's way selects the submenu's first item); Left or Escape
// closes the deepest submenu. A character chooses the item of that "&"
// mnemonic in the deepest open menu (opening it when it has a submenu).
// The owner gets WM_ENTERMENULOOP, WM_INITMENUPOPUP for each menu as it
// opens, WM_MEASUREITEM for each owner-drawn item of it (once per opening),
// WM_MENUSELECT as the selection moves, WM_DRAWITEM as owner-drawn items
// paint (hwndItem is the menu's handle id; the arrow of an owner-drawn
// submenu item is the system's), WM_EXITMENULOOP, and WM_COMMAND (posted)
// for the chosen item unless TPM_RETURNCMD or TPM_NONOTIFY.
//
// A menu bar (SetMenu on a top-level window) is drawn in the window's frame
// below the caption. A click on a bar item opens its menu and tracks as
// above; while a menu is open the mouse and Left/Right move along the bar.
// The keyboard reaches it through DefWindowProc: Alt pressed and released
// alone and F10 select the bar (WM_SYSCOMMAND SC_KEYMENU with 0), Alt with
// a character (WM_SYSCHAR) opens the bar item of that mnemonic (SC_KEYMENU
// with the character); Escape closes the open menu, then leaves the bar.
// The window gets WM_ENTERMENULOOP (FALSE), WM_INITMENU with the bar, then
// the messages above, and WM_COMMAND for the chosen item.

#include "platform/win/window/WinUser.h"

namespace tabrix {

HMENU CreateMenu();
HMENU CreatePopupMenu();
BOOL DestroyMenu(HMENU menu);
BOOL IsMenu(HMENU menu);
// `flags` MF_STRING/MF_SEPARATOR/MF_OWNERDRAW/MF_POPUP with state flags;
// `id` is the command id, or the submenu's handle id with MF_POPUP; `text`
// the item's text (the item data for MF_OWNERDRAW).
BOOL AppendMenuW(HMENU menu, UINT flags, UINT_PTR id, const WCHAR* text);
BOOL InsertMenuW(HMENU menu, UINT position, UINT flags, UINT_PTR id, const WCHAR* text);
BOOL InsertMenuItemW(HMENU menu, UINT item, BOOL byPosition, const MENUITEMINFOW* info);
BOOL SetMenuItemInfoW(HMENU menu, UINT item, BOOL byPosition, const MENUITEMINFOW* info);
// With MIIM_STRING/MIIM_TYPE, copies at most cch - 1 characters to
// dwTypeData and sets cch to the text's length.
BOOL GetMenuItemInfoW(HMENU menu, UINT item, BOOL byPosition, MENUITEMINFOW* info);
BOOL RemoveMenu(HMENU menu, UINT position, UINT flags);
int GetMenuItemCount(HMENU menu);
UINT GetMenuItemID(HMENU menu, int position);
HMENU GetSubMenu(HMENU menu, int position);
UINT GetMenuState(HMENU menu, UINT item, UINT flags);
BOOL SetMenu(HWND window, HMENU menu);
HMENU GetMenu(HWND window);
// Screen coordinates. Answers the chosen command with TPM_RETURNCMD (0 when
// cancelled), else TRUE when an item was chosen.
BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int reserved, HWND owner, const RECT* rect);
BOOL EndMenu();
// The popup window of the menu being tracked (null when none is).
HWND TrackedMenuWindow();

}  // namespace tabrix
