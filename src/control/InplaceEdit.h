#pragma once
// The in-place editors of the cell control: TRichInplaceEdit (a rich edit)
// for cells with olRichText, which loads the cell's rich text as RTF and
// commits its document straight back as rich text, and TTextInplaceEdit (a
// multi-line button edit) for all other cells, with the cell's edit mask,
// pick list, ellipsis button and read-only state. The control makes each on
// first use as its own child (and owner) and lays it over the edited cell;
// TInplaceEditing (InplaceEditing.h) opens and closes them.
//
// While an editor is open it owns the keyboard: keys that leave or close
// it (Tab, Escape, F2, and in single-line text cells Enter and the arrows
// at the ends of the text) go to the control's own key handling, every
// other key fires the control's OnKeyDown before the editor's handling.
// The focus is the editor's window's, but the form keeps the control as
// its focused control, and the editor never takes part in the tab order.
//
// The editor windows are shown and hidden only here (Move, UpdateLoc,
// Hide): the class library's showing logic leaves them alone.

#include <cstdint>
#include <string_view>

#include "control/InplaceEditorHost.h"
#include "control/editors/ButtonEdit.h"
#include "control/richedit/RichEdit.h"
#include "document/CellTypes.h"
#include "foundation/TextDrawFlags.h"

namespace tabrix {

class TCell;

// Placement, focus and the keys an editor gives to the control: the part
// each editor holds for its own window.
class TInplaceEditorPart {
 public:
  // `frame`: the pixels the window keeps inside the cell on every side.
  TInplaceEditorPart(TInplaceEditorHost* host, TWinControl* window, std::int32_t frame)
      : FHost(host), FWindow(window), FFrame(frame) {}
  TInplaceEditorHost* Host() const { return FHost; }

  // No selection, the caret at the end of the text.
  void Deselect();
  // Some of the text is selected.
  bool HasSelection();
  // Hides a visible editor; the control takes a focus the editor had.
  void Hide();
  // The editor's window rectangle in the control's client coordinates is
  // `rect`.
  bool PosEqual(const TRect& rect);
  // Places the editor on `loc` (control client pixels); an empty `loc`
  // hides it. UpdateLoc repaints only when the editor was hidden.
  void UpdateLoc(const TRect& loc) { InternalMove(loc, false); }
  void Move(const TRect& loc) { InternalMove(loc, true); }
  // The editor's window is visible.
  bool Visible();
  // Invalidates the editor (erasing) and the control under it (without).
  void Invalidate();
  // The edited cell (the control's selected cell when none is edited).
  TCell* EditedCell() const;
  // The WM_SETFOCUS of an editor: the form keeps the control as its
  // focused control.
  void SetFocusToControl();
  // A key of the control's key table (Tab, Escape, F2, ...): the control
  // acts on it as if it had the focus.
  void TableKey(WORD key, TShiftState shift);
  // Whether the editor acts on `key` (with the keyboard's shift state)
  // itself: typing, editing and caret keys, the table keys, and with Ctrl
  // the clipboard's, undo's and select-all's letters and `ownCtrlLetters`.
  // Any other key reaches the form's menu shortcuts first (CN_KEYDOWN), as
  // it does from the control; the form's commands close the editor,
  // committing, before they use the document.
  static bool KeepsKey(WORD key, std::u16string_view ownCtrlLetters);
  // The control's OnKeyDown (Sender: the control), key press, key up and
  // double click handling, and the mouse over the editor.
  void KeyDown(WORD& key, TShiftState shift);
  void KeyPress(char16_t& key);
  void KeyUp(WORD& key, TShiftState shift);
  void DblClick();
  void MouseMove();

 private:
  void InternalMove(const TRect& loc, bool redraw);

  TInplaceEditorHost* FHost;
  TWinControl* FWindow;
  std::int32_t FFrame;
};

// What the control's editing asks of either editor.
class TInplaceEditor {
 public:
  virtual ~TInplaceEditor() = default;
  // The editor as a window of the control, and its placement part.
  virtual TWinControl* EditorControl() = 0;
  virtual TInplaceEditorPart& EditorPart() = 0;
  // Takes the edited cell's place, font and colour; with `load` its text.
  virtual void UpdateFromCell(bool load) = 0;
  // Empties the text (before a typed character starts the editing).
  virtual void ClearText() = 0;
  // Shows `text` with nothing modified.
  virtual void ShowText(const UnicodeString& text) = 0;
  // Writes the edited text back to `cell`. Raises when the text cannot be
  // converted (the cell is then unchanged).
  virtual void SaveToCell(TCell* cell) = 0;
  virtual bool EditModified() = 0;
  virtual void SetEditModified(bool value) = 0;
};

class TRichInplaceEdit : public TCustomRichEdit, public TInplaceEditor {
 public:
  explicit TRichInplaceEdit(TInplaceEditorHost* host);
  ~TRichInplaceEdit() override;
  UnicodeString ClassName() const override { return u"TRichInplaceEdit"; }

  THorzAlignment TextAlignment() const { return FTextAlignment; }
  void SetTextAlignment(THorzAlignment value);
  // False for read-only cells: typing, pasting, cutting and the style keys
  // change nothing.
  bool EditCanModify() const { return !ReadOnly(); }
  // The attributes Ctrl+B, I, U and R change: the selection's when at least
  // one character is selected, else the defaults.
  TTextAttributes* CurrentText();
  // The time of the click that opened the editor: a second click within
  // the double-click time is a double click.
  void SetClickTime(DWORD value) { FClickTime = value; }

  // The edited cell's text as RTF into the editor (plain text without runs).
  void LoadFromCell(TCell* cell);

  TWinControl* EditorControl() override { return this; }
  TInplaceEditorPart& EditorPart() override { return FPart; }
  void UpdateFromCell(bool load) override;
  void ClearText() override { SetText(UnicodeString()); }
  void ShowText(const UnicodeString& text) override;
  void SaveToCell(TCell* cell) override;
  bool EditModified() override { return Modified(); }
  void SetEditModified(bool value) override { SetModified(value); }

  void Invalidate() override { FPart.Invalidate(); }
  void SetFocus() override;
  // The window's visibility (hides TControl's flag, which stays set).
  bool Visible() { return FPart.Visible(); }
  void Hide() { FPart.Hide(); }

 protected:
  void CreateParams(TCreateParams& params) override;
  void CreateHandle() override;
  void WndProc(TMessage& message) override;
  void KeyDown(WORD& key, TShiftState shift) override;
  void KeyPress(char16_t& key) override;
  void KeyUp(WORD& key, TShiftState shift) override;
  void DblClick() override;

 private:
  // Keeps a 2-pixel frame inside the cell.
  TInplaceEditorPart FPart;
  DWORD FClickTime = 0;
  THorzAlignment FTextAlignment = alHorzLeft;
};

class TTextInplaceEdit : public TCustomButtonEdit, public TInplaceEditor {
 public:
  explicit TTextInplaceEdit(TInplaceEditorHost* host);
  ~TTextInplaceEdit() override;
  UnicodeString ClassName() const override { return u"TTextInplaceEdit"; }

  // False for read-only cells: editing keys, pasting and cutting are
  // dropped.
  bool EditCanModify() { return !GetReadOnly(); }

  TWinControl* EditorControl() override { return this; }
  TInplaceEditorPart& EditorPart() override { return FPart; }
  // Buttons, read-only state, edit mask, font (at the control's zoom) and
  // colour of the edited cell; with `load` its text (its format template
  // for olEditFormat cells). A single-line cell's text is selected.
  void UpdateFromCell(bool load) override;
  void ClearText() override { SetText(UnicodeString()); }
  void ShowText(const UnicodeString& text) override;
  // The text goes to the cell's format with olEditFormat, else its text.
  void SaveToCell(TCell* cell) override;
  bool EditModified() override { return Modified(); }
  void SetEditModified(bool value) override { SetModified(value); }

  void Invalidate() override { FPart.Invalidate(); }
  void SetFocus() override;
  bool Visible() { return FPart.Visible(); }
  void Hide() { FPart.Hide(); }

 protected:
  void CreateParams(TCreateParams& params) override;
  TRect GetEditRect() override;
  void WndProc(TMessage& message) override;
  void KeyDown(WORD& key, TShiftState shift) override;
  void KeyPress(char16_t& key) override;
  void KeyUp(WORD& key, TShiftState shift) override;
  void DblClick() override;

 private:
  // Keys that leave the text: always Tab, Escape and F2; in single-line
  // cells also Enter, Up, Down, Insert, and Right or Left at the end or
  // start of the text with nothing selected.
  bool LeavesText(WORD key);

  TInplaceEditorPart FPart;
};

}  // namespace tabrix
