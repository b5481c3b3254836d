#pragma once
// TCellEditorSeam: the in-place editor as the cell control reaches it: a
// click on the selected cell opens it with the cell's text, a typed
// character opens it empty with that character typed, keys close it. The
// control's own editing (InplaceEditing.h) is one; a client may set another.

#include "platform/base/SysTypes.h"
#include "platform/vcl/system/Types.h"

namespace tabrix {

class TCell;

class TCellEditorSeam {
 public:
  virtual ~TCellEditorSeam() = default;
  // Opens the editor on `cell`: with the cell's text when `loadText`, else
  // empty (cells without an edit mask) with `firstChar` typed into it and
  // marked modified. Answers whether it opened.
  virtual bool ShowEditor(TCell* cell, bool loadText, char16_t firstChar) = 0;
  // Closes an open editor, committing its text or not.
  virtual void HideEditor(bool commit) = 0;
  virtual bool EditorMode() const = 0;
  // The edited cell was resized: the editor takes `rect` (client pixels).
  virtual void MoveEditor(const TRect& rect) = 0;
  // The edited cell's text was set from outside: an open editor shows it,
  // unmodified.
  virtual void SetEditorText(const UnicodeString& text) {}
  // The edited cell changed: an open editor takes its place, font and colour.
  virtual void UpdateEditor(TCell* cell) {}
};

}  // namespace tabrix
