#pragma once
// TCellControl: the cell control as a window. It is the document core
// (TCustomCellControl) and a custom control of the form level at once, and
// overrides the core's window seams: it paints the document and the area
// around it, keeps its own pair of scroll bars that scroll the document by
// moving the root's scroll point, zooms, answers the mouse and the keyboard
// (selecting, marking with Shift, sizing cells by their edges and the root
// by its frame, moving through records, changing sizes and splits), and
// opens the in-place editor through one seam (TCellEditorSeam).
//
// Ownership: the control owns its two scroll bars, the multi-cell proxy
// (which no client can free) and its in-place editing (InplaceEditing.h); a
// client's editor seam is not owned and must outlive the control or be
// unset first. Main thread only; everything here runs inside window
// messages or from the document's notifications.

#include <cstdint>
#include <memory>

#include "control/EmbeddedControls.h"
#include "control/MarkedCell.h"
#include "control/RootScrollBar.h"
#include "control/editors/ButtonEdit.h"
#include "document/CustomCellControl.h"
#include "platform/vcl/controls/Controls.h"

namespace tabrix {

class TPopupMenu;

enum TSizingState : std::uint8_t {
  ssNone,
  ssLeftTop,
  ssTopSide,
  ssTopRight,
  ssLeftSide,
  ssLeftBottom,
  ssBottomSide,
  ssBottomRight,
  ssRightSide
};

// The in-place editor as the control reaches it: a click on the selected
// cell opens it with the cell's text, a typed character opens it empty with
// that character typed, keys close it.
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

class TInplaceEditing;
class TRichInplaceEdit;
class TTextInplaceEdit;

class TCellControl : public TCustomControl, public TCustomCellControl {
 public:
  explicit TCellControl(TComponent* owner);
  ~TCellControl() override;
  UnicodeString ClassName() const override { return u"TCellControl"; }

  // ---- The core's window seams
  bool Visible() const override;
  bool Focused() const override { return TWinControl::Focused(); }
  std::int32_t ClientWidth() const override { return TControl::ClientWidth(); }
  std::int32_t ClientHeight() const override { return TControl::ClientHeight(); }
  void HideEditor(bool commit) override;
  void SetEditorText(const UnicodeString& text) override;
  void UpdateEditor(TCell* cell) override;
  void DrawCell(TCell* cell, bool workSpace) override;
  void UpdateScrollBars() override;
  bool ScrollBarVisible(bool horizontal) const override;
  void MoveScrollPosition(bool horizontal, std::int32_t delta) override;
  void ResetScrollPositions() override;
  void Repaint() override { TControl::Repaint(); }
  bool IsMarked() const override { return FMarkedCell && FMarkedCell->Ready(); }
  TCell* MarkedSelection() override;
  bool MarkSelection(TCell* previous, TCell* value) override;
  void ForgetCell(TCell* cell) override;
  void MakeDataScroller(TCell* cell, TCell* dataCell) override;
  void UpdateDataScroller(TCell* cell, TCell* dataCell) override;
  void RemoveInplaceControl(TCell* cell) override;
  void UpdateInplaceControlText(TCell* cell) override;

  // The control's colour (the area around the document) and the document's
  // default font.
  TColor Color() const { return TCustomCellControl::Color(); }
  void SetColor(TColor value);
  TFont* Font() const { return TCustomCellControl::Font(); }

  // ---- Scrolling and zoom
  TRootScrollBar* HorzScrollBar() const { return FHorzScrollBar.get(); }
  TRootScrollBar* VertScrollBar() const { return FVertScrollBar.get(); }
  // Zooms to `value` percent of the document's size.
  void ChangeScalePercent(std::uint16_t value);
  void ChangeScrollPoint(const TPoint& value);
  // The root's edges in client pixels, cut to the client area.
  TRect GetRootClientRect();
  TNotifyEvent OnChangeScroll;
  // The window style shows the bar (WS_HSCROLL, WS_VSCROLL).
  bool ShowsBar(bool horizontal) const;

  // ---- Multi-cell selection and sizing state
  TMarkedCell* MarkedCell() const { return FMarkedCell.get(); }
  bool KeyIsDown() const { return FKeyDown; }
  TCell* SizingCell() const { return FSizingCell; }
  TSizingState SizingState() const { return FSizingState; }

  // ---- The in-place editor
  // The control's own editors (InplaceEditing.h) unless a client sets
  // another seam; null sets them back.
  void SetEditor(TCellEditorSeam* editor);
  TInplaceEditing* InplaceEditing() const { return FInplaceEditing.get(); }
  // The editors, made on first call.
  TRichInplaceEdit* RichEditor();
  TTextInplaceEdit* TextEditor();
  // The editor in use, else the text editor.
  TWinControl* InplaceEditor();
  // The rich editor's selection changed (Sender: the control).
  TNotifyEvent OnEditSelectionChange;
  // The text editor's list drops down or closes (Sender: the edited cell;
  // the list is the editor's pick list); OnCloseUpList answers whether it
  // took the chosen item.
  TDropDownEvent OnDropDownList;
  TCloseUpListEvent OnCloseUpList;
  bool EditorMode() const { return FEditor && FEditor->EditorMode(); }
  // True opens the editor on the selected cell with its text, false closes
  // it with commit.
  void SetEditorMode(bool value);
  // Opens the editor on the selected cell (see TCellEditorSeam).
  bool ShowEditor(bool loadText, char16_t firstChar = 0);

  // ---- Controls embedded in cells and the popup menu
  TEmbeddedControls* EmbeddedControls() const { return FEmbedded.get(); }
  // Shown (owner-drawn) by a right click and the context-menu key; not
  // owned.
  TPopupMenu* PopupMenu = nullptr;
  // Shows PopupMenu at the mouse; false when there is none.
  bool ShowCellPopupMenu();

 protected:
  void CreateParams(TCreateParams& params) override;
  void WndProc(TMessage& message) override;
  void Paint() override;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseMove(TShiftState shift, int x, int y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
  void KeyDown(WORD& key, TShiftState shift) override;

 private:
  // The editors share the control's keys, mouse state and focus.
  friend class TInplaceEditor;
  friend class TEmbeddedControls;
  // The message handlers WndProc dispatches to.
  void Dispatch(TMessage& message);
  void WMScroll(TMessage& message, bool horizontal);
  bool WMSetCursor(TMessage& message);
  void WMDesignHitTest(TMessage& message);
  void WMChar(TMessage& message);
  void WMSetFocus(TMessage& message);
  void WMKillFocus(TMessage& message);
  // Handles a key of the key table; false when the table has no entry.
  bool HandleKey(WORD key, TShiftState shift);
  void ChangeExtent(TCell* cell, bool height, std::int32_t delta);
  void ChangeOffset(TCell* cell, std::int32_t delta);
  // The cell at a client point, only inside the root's client rectangle.
  TCell* PointCell(std::int32_t x, std::int32_t y);
  // Paints `cell` outside painting, its split lines (when `workSpace`) in
  // `splitLines`.
  void PaintCell(TCell* cell, bool workSpace, TColor splitLines);
  // Draws the root with its split lines, then erases them (after a drag).
  void EraseSplitLines();
  void DrawFocusState(TCellState state);

  std::unique_ptr<TRootScrollBar> FHorzScrollBar;
  std::unique_ptr<TRootScrollBar> FVertScrollBar;
  std::unique_ptr<TMarkedCell> FMarkedCell;
  std::unique_ptr<TInplaceEditing> FInplaceEditing;
  std::unique_ptr<TEmbeddedControls> FEmbedded;
  TCellEditorSeam* FEditor = nullptr;
  TCell* FSizingCell = nullptr;
  TSizingState FSizingState = ssNone;
  TPoint FHitTest;
  // The client point of the last mouse message.
  TPoint FMousePoint;
  bool FCaptionControl = false;
  bool FGettingFocus = false;
  bool FScaleApplied = false;
  bool FUpdatingScrollBars = false;
  bool FMarkCell = false;
  bool FKeyDown = false;
};

}  // namespace tabrix
