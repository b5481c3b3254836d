#include "control/InplaceEditing.h"

#include "control/CellPainter.h"
#include "control/InplaceEdit.h"
#include "document/Cell.h"
#include "document/CustomCellControl.h"
#include "platform/vcl/controls/Forms.h"

namespace tabrix {

TInplaceEditing::~TInplaceEditing() {
  if (FRichInplaceEdit) FRichInplaceEdit->OnSelectionChange = nullptr;
  if (FTextInplaceEdit) {
    FTextInplaceEdit->OnEditButtonClick = nullptr;
    FTextInplaceEdit->OnDropDownList = nullptr;
    FTextInplaceEdit->OnCloseUpList = nullptr;
  }
}

TRichInplaceEdit* TInplaceEditing::RichEditor() {
  if (!FRichInplaceEdit) {
    FRichInplaceEdit = MakeRichEditor ? MakeRichEditor(FHost) : new TRichInplaceEdit(FHost);
    FRichInplaceEdit->SetParent(FHost->EditorParent());
    FRichInplaceEdit->OnSelectionChange = [this](TObject*) { FHost->EditorSelectionChanged(); };
  }
  return FRichInplaceEdit;
}

TTextInplaceEdit* TInplaceEditing::TextEditor() {
  if (!FTextInplaceEdit) {
    TCustomCellControl* c = FControl;
    TInplaceEditorHost* host = FHost;
    FTextInplaceEdit = new TTextInplaceEdit(host);
    FTextInplaceEdit->SetParent(host->EditorParent());
    FTextInplaceEdit->OnEditButtonClick = [c](TObject*) {
      if (c->OnEditButtonClick) c->OnEditButtonClick(c, c->StoredSelectedCell());
    };
    FTextInplaceEdit->OnDropDownList = [c, host](TObject*, TStrings* list) {
      if (c->InplaceCell()) host->EditorListDropDown(c->InplaceCell(), list);
    };
    FTextInplaceEdit->OnCloseUpList = [c, host](TObject*, TStrings* list, int index) {
      return c->InplaceCell() ? host->EditorListCloseUp(c->InplaceCell(), list, index) : false;
    };
  }
  return FTextInplaceEdit;
}

TInplaceEditor* TInplaceEditing::EditorFor(TCell* cell) {
  if (cell->HasOutLine(olRichText)) return RichEditor();
  return TextEditor();
}

bool TInplaceEditing::ShowEditor(TCell* cell, bool loadText, char16_t firstChar) {
  if (!cell || !FControl->Options().Contains(rpEditing)) return false;
  if (cell != FControl->InplaceCell() || !EditorMode()) {
    if (EditorMode()) FControl->HideEditor(true);
    FControl->SetInplaceCell(cell);
    if (cell->HasOutLine(olNoEditing)) {
      FControl->SetInplaceCell(nullptr);
      return false;
    }
  }
  TInplaceEditor* editor = EditorFor(cell);
  if (!editor) {
    FControl->SetInplaceCell(nullptr);
    return false;
  }
  // A read-only cell's text never changes: a character typed on it opens
  // the editor on that text and goes nowhere.
  const bool readOnly = cell->HasOutLine(olReadOnly);
  if (firstChar) {
    // A typed character replaces the text; with an edit mask it goes into
    // the cell's own text (never into another cell's left in the editor).
    if (cell->EditMask().empty() && !readOnly)
      editor->ClearText();
    else
      loadText = true;
  }
  FInplaceEdit = editor;
  cell->SetState(csEditing);
  if (cell->HasOutLine(olRichText)) {
    cell->Draw(false);
    RichEditor()->SetClickTime(GetMessageTime());
  }
  editor->UpdateFromCell(loadText);
  editor->SetEditModified(false);
  // Opened on the cell's text (F2, Enter, Tab, a click), the editor has its
  // caret at the end, where a person goes on writing, unless it selected
  // the whole text (a single-line cell). A typed character goes where the
  // text starts (into an edit mask's first place).
  if (loadText && !firstChar && EditorMode() && !editor->EditorPart().HasSelection()) editor->EditorPart().Deselect();
  if (firstChar && !readOnly && EditorMode()) {
    PostMessageW(editor->EditorControl()->Handle(), WM_CHAR, firstChar, 0);
    editor->SetEditModified(true);
  }
  return EditorMode();
}

void TInplaceEditing::HideEditor(bool commit) {
  TCell* cell = FControl->InplaceCell();
  if (FInplaceEdit && FInplaceEdit->EditorPart().Visible()) {
    if (cell) {
      // Not even an editor that ignores the read-only state (the rich one)
      // writes into a read-only cell.
      if (commit && FInplaceEdit->EditModified() && !cell->HasOutLine(olReadOnly)) {
        bool written = false;
        FCommitting = true;
        try {
          FInplaceEdit->SaveToCell(cell);
          written = true;
        } catch (const Exception&) {
          // The cell keeps its text; whoever closes the editor (saving,
          // printing, another selection) goes on.
          Application().HandleException(FHost->EditorParent());
        }
        FCommitting = false;
        if (written && FControl->OnSetCellText) FControl->OnSetCellText(FControl, cell);
      }
      cell->SetState(csFocused);
      cell->Draw(false);
    }
    const HWND window = FInplaceEdit->EditorControl()->Handle();
    const bool hadFocus = GetFocus() == window;
    ShowWindow(window, SW_HIDE);
    // Keys go on reaching the control.
    if (hadFocus) ::tabrix::SetFocus(FHost->EditorParent()->Handle());
  }
  FControl->SetInplaceCell(nullptr);
}

bool TInplaceEditing::EditorMode() const {
  return FControl->InplaceCell() && FInplaceEdit && FInplaceEdit->EditorPart().Visible();
}

void TInplaceEditing::MoveEditor(const TRect& rect) {
  if (FInplaceEdit) FInplaceEdit->EditorPart().Move(rect);
}

void TInplaceEditing::SetEditorText(const UnicodeString& text) {
  if (EditorMode() && !FCommitting) FInplaceEdit->ShowText(text);
}

void TInplaceEditing::UpdateEditor(TCell* cell) {
  if (EditorMode() && !FCommitting && cell == FControl->InplaceCell()) FInplaceEdit->UpdateFromCell(false);
}

}  // namespace tabrix
