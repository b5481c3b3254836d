#pragma once
// The system's edit control: the window class "EDIT", one of the system
// classes a program registers when it starts (SystemClasses.h).
//
// A window of the class keeps its own text (UTF-16; a line break of a
// multi-line edit is CR LF, two positions), a selection given by an anchor
// and a caret position, one level of undo and its modified flag. Text is
// measured and drawn with the GDI font set by WM_SETFONT (the system font
// until then), so that a line breaks where the same font breaks elsewhere.
//
// Messages it answers: WM_SETTEXT, WM_GETTEXT, WM_GETTEXTLENGTH, WM_SETFONT,
// WM_GETFONT, WM_GETDLGCODE, WM_CUT, WM_COPY, WM_PASTE, WM_CLEAR, WM_UNDO,
// WM_CONTEXTMENU (the standard edit menu) and the EM_* messages below.
// Notifications go to the parent as WM_COMMAND with the control's id:
// EN_SETFOCUS, EN_KILLFOCUS, EN_UPDATE, EN_CHANGE (after every change of the
// text; WM_SETTEXT included for a single-line edit, not for a multi-line one)
// and EN_MAXTEXT (an insertion cut by the limit).
// Before painting it asks its parent for colours with WM_CTLCOLOREDIT
// (WM_CTLCOLORSTATIC when read-only or disabled): wParam the DC, lParam the
// edit; the answer is the background brush (0: the system colours).

#include "platform/win/controls/EditMessages.h"
#include "platform/win/window/WinUser.h"

namespace tabrix {

constexpr WCHAR kEditClassName[] = u"EDIT";

// The limit of a new edit.
constexpr int kEditDefaultLimit = 32767;
// The limit EM_LIMITTEXT sets for 0 (no limit of the caller's) or a larger value.
constexpr int kEditMaxLimit = 0x7FFFFFFE;

// Registers the class (once; later calls do nothing).
void RegisterEditClass();

}  // namespace tabrix
