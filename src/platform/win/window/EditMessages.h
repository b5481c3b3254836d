#pragma once
// The edit controls' styles, messages and notifications with the platform's
// names and values: what the EDIT control and the rich-edit control share
// (ES_*, EM_*, EN_*), and the rich-edit control's own (EM_EX*, ENM_*).

#include "platform/win/window/WindowTypes.h"

namespace tabrix {

// Styles (the low bits of GWL_STYLE).
constexpr DWORD ES_LEFT = 0x0000;
constexpr DWORD ES_CENTER = 0x0001;
constexpr DWORD ES_RIGHT = 0x0002;
constexpr DWORD ES_MULTILINE = 0x0004;
constexpr DWORD ES_AUTOVSCROLL = 0x0040;
constexpr DWORD ES_AUTOHSCROLL = 0x0080;
constexpr DWORD ES_NOHIDESEL = 0x0100;
constexpr DWORD ES_READONLY = 0x0800;
constexpr DWORD ES_WANTRETURN = 0x1000;

// Messages. EM_SETSEL takes start and end; an end of -1 (or start 0 with end
// -1) reaches the end of the text, a start of -1 removes the selection.
constexpr UINT EM_GETSEL = 0x00B0;
constexpr UINT EM_SETSEL = 0x00B1;
constexpr UINT EM_SCROLLCARET = 0x00B7;
constexpr UINT EM_GETMODIFY = 0x00B8;
constexpr UINT EM_SETMODIFY = 0x00B9;
constexpr UINT EM_GETLINECOUNT = 0x00BA;
constexpr UINT EM_REPLACESEL = 0x00C2;
constexpr UINT EM_CANUNDO = 0x00C6;
constexpr UINT EM_UNDO = 0x00C7;
constexpr UINT EM_EMPTYUNDOBUFFER = 0x00CD;
constexpr UINT EM_SETREADONLY = 0x00CF;
// The client point of a character (WParam its index; the answer packs x
// and y as MAKELONG), and the character nearest a client point (LParam
// MAKELPARAM(x, y); the answer is its index).
constexpr UINT EM_POSFROMCHAR = 0x00D6;
constexpr UINT EM_CHARFROMPOS = 0x00D7;

// Notifications in WM_COMMAND (high word of WParam).
constexpr WORD EN_CHANGE = 0x0300;

}  // namespace tabrix
