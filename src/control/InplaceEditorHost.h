#pragma once
// TInplaceEditorHost: what the in-place editing (InplaceEditing.h) and its
// editors (InplaceEdit.h) ask of the cell control they edit in. Implemented
// by the cell control.

#include "platform/vcl/controls/Controls.h"

namespace tabrix {

class TCell;
class TCustomCellControl;
class TStrings;

class TInplaceEditorHost {
 public:
  // The document whose cell is edited.
  virtual TCustomCellControl* EditedDocument() = 0;
  // The window the editors are children of; the form keeps it as its
  // focused control while an editor has the focus.
  virtual TWinControl* EditorParent() = 0;

  // ---- What an open editor passes on
  // A key of the control's key table (Tab, Escape, F2, ...): the control
  // acts on it as if it had the focus.
  virtual void EditorTableKey(WORD& key, TShiftState shift) = 0;
  // The control's OnKeyDown, OnKeyPress, OnKeyUp and OnDblClick handling.
  virtual void EditorKeyDown(WORD& key, TShiftState shift) = 0;
  virtual void EditorKeyPress(char16_t& key) = 0;
  virtual void EditorKeyUp(WORD& key, TShiftState shift) = 0;
  virtual void EditorDblClick() = 0;
  // The mouse is over the editor: the cursor is the editor's.
  virtual void MouseOverChildWindow() = 0;

  // ---- The control's editor events
  // The rich editor's selection changed.
  virtual void EditorSelectionChanged() = 0;
  // The text editor's pick list drops down for `cell`, or closes; the
  // answer says whether the chosen item was taken.
  virtual void EditorListDropDown(TCell* cell, TStrings* list) = 0;
  virtual bool EditorListCloseUp(TCell* cell, TStrings* list, int index) = 0;

 protected:
  ~TInplaceEditorHost() = default;
};

}  // namespace tabrix
