#pragma once
// TInplaceEditing: the cell control's side of in-place editing, the editor
// seam every cell control uses unless a client sets another. It makes the
// rich editor (cells with olRichText) and the text editor (all others) on
// first use, with the control as their owner and parent, opens the one a
// cell needs over it, and closes it with or without writing the text back.
//
// Ownership: the control owns the editors (as their owner component); this
// object only points at them and lives inside the control. Main thread.

#include <functional>

#include "control/CellEditorSeam.h"
#include "control/InplaceEditorHost.h"

namespace tabrix {

class TInplaceEditor;
class TRichInplaceEdit;
class TTextInplaceEdit;

class TInplaceEditing : public TCellEditorSeam {
 public:
  explicit TInplaceEditing(TInplaceEditorHost* host) : FHost(host), FControl(host->EditedDocument()) {}
  // The editors outlive this object (the control's owner frees them).
  ~TInplaceEditing() override;

  // Opens the editor on `cell` (the control's selected cell): only with
  // rpEditing; another open editor is closed with commit first; a cell
  // with olNoEditing gets none. A typed `firstChar` is posted to the
  // editor, whose text starts empty (or, with an edit mask, the cell's).
  bool ShowEditor(TCell* cell, bool loadText, char16_t firstChar) override;
  // Writes a modified text back when `commit`, then hides the editor. A
  // text that cannot be converted is reported (Application's exception
  // handling) and the cell keeps its old text: saving and printing, which
  // close the editor first, go on.
  void HideEditor(bool commit) override;
  // An edited cell, an editor and its window visible.
  bool EditorMode() const override;
  void MoveEditor(const TRect& rect) override;
  void SetEditorText(const UnicodeString& text) override;
  void UpdateEditor(TCell* cell) override;

  // The editors, made on first call.
  TRichInplaceEdit* RichEditor();
  TTextInplaceEdit* TextEditor();
  // The editor in use, or null.
  TInplaceEditor* InplaceEdit() const { return FInplaceEdit; }

  // Makes the rich editor; a test may give a stand-in. The control owns
  // what it makes.
  std::function<TRichInplaceEdit*(TInplaceEditorHost* host)> MakeRichEditor;

 private:
  // The editor `cell` is edited with (made when needed); null when the
  // cell has none.
  TInplaceEditor* EditorFor(TCell* cell);

  TInplaceEditorHost* FHost;
  TCustomCellControl* FControl;
  TInplaceEditor* FInplaceEdit = nullptr;
  TRichInplaceEdit* FRichInplaceEdit = nullptr;
  TTextInplaceEdit* FTextInplaceEdit = nullptr;
  // Set while a commit writes to the cell: the cell's change notifications
  // must not move or reload the editor being closed.
  bool FCommitting = false;
};

}  // namespace tabrix
