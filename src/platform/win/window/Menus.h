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
// owned by `owner`, takes the mouse capture and runs until an item is
// chosen (click or Enter), the menu is cancelled (Escape, a click outside,
// WM_CANCELMODE, the capture taken away) or no input can come. The owner gets
// WM_ENTERMENULOOP, WM_INITMENUPOPUP, WM_MEASUREITEM for each owner-drawn
// item (once per item), WM_MENUSELECT as the selection moves, WM_DRAWITEM as
// items paint, WM_EXITMENULOOP, and WM_COMMAND for the chosen item unless
// TPM_RETURNCMD or TPM_NONOTIFY. Cascading submenus are not opened by the
// loop: a popup item is chosen like any other and answers its submenu's
// handle id.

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
BOOL DeleteMenu(HMENU menu, UINT position, UINT flags);
int GetMenuItemCount(HMENU menu);
UINT GetMenuItemID(HMENU menu, int position);
HMENU GetSubMenu(HMENU menu, int position);
UINT GetMenuState(HMENU menu, UINT item, UINT flags);
UINT EnableMenuItem(HMENU menu, UINT item, UINT enable);
DWORD CheckMenuItem(HMENU menu, UINT item, UINT check);
BOOL SetMenu(HWND window, HMENU menu);
HMENU GetMenu(HWND window);
BOOL DrawMenuBar(HWND window);
// Screen coordinates. Answers the chosen command with TPM_RETURNCMD (0 when
// cancelled), else TRUE when an item was chosen.
BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int reserved, HWND owner, const RECT* rect);
BOOL EndMenu();
// The popup window of the menu being tracked (null when none is).
HWND TrackedMenuWindow();

}  // namespace tabrix
