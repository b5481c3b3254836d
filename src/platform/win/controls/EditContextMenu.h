#pragma once
// The standard context menu of the text controls, with the captions of a
// Russian desktop: Отменить, Вырезать, Копировать, Вставить, Удалить,
// Выделить все. Shared by the edit and the rich-edit controls.

#include "platform/win/window/WinUser.h"

namespace tabrix {

// What the control can do now; each item is enabled after it.
struct TEditMenuState {
  bool CanUndo = false;
  bool HasSelection = false;
  bool AllSelected = false;  // the whole text, or no text at all
  bool ReadOnly = false;
  bool Password = false;  // the text may not leave the control
};

// The command the user chose: WM_UNDO, WM_CUT, WM_COPY, WM_PASTE, WM_CLEAR,
// EM_SETSEL (select all), or 0 when the menu was closed without a choice.
UINT TrackEditContextMenu(HWND owner, POINT screen, const TEditMenuState& state);

}  // namespace tabrix
