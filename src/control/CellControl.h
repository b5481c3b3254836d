#pragma once
// TCellControl: the cell control as a window. It is the document core
// (TCustomCellControl) and a custom control of the form level at once: it
// paints the document and the area around it, keeps its own pair of scroll
// bars that scroll the document by moving the root's scroll point, zooms,
// answers the mouse and the keyboard (selecting, marking with Shift, sizing
// cells by their edges and the root by its frame, moving through records,
// changing sizes and splits), and opens the in-place editor through one
// seam (CellEditorSeam.h).
//
// Only WM_PAINT paints. A cell that is to be shown anew (TCell::Draw and
// ReDraw, the document's notifications, the cursor's links, the keys) is
// laid out at once (CellLayout.h) and its area is invalidated; the next
// painting lays out the shown cells again and paints them. A cell drawn in
// the work-space view (F8, a new split, the press on an edge and the drag)
// keeps showing its split lines until the control is next repainted as a
// whole (Invalidate) or a drag ends: over its borders, or under them once
// the cell has been drawn in the normal view after that (F8 draws the root
// in both views, one after the other, and so shows the grid with the
// borders on it).
//
// It stays a TCustomCellControl: the control is used as a document
// everywhere (its selection, options, report cells, events, loading and
// printing are called on the control itself, and the report, the forms and
// the automation take it as the document they work on), so one object keeps
// being both. The two sides meet at two kinds of narrow interfaces only:
// the document asks its window through its view (document/CellView.h),
// which a private part of this class implements, and each helper (the
// scroll bars, the marks, the embedded controls, the in-place editing and
// its editors, the automation) talks to its own host interface, which this
// class implements; no helper includes this header. Color and Font are
// the document's (the area around the root and the default font) and
// SetColor sets the window's colour too.
//
// Ownership: the control owns its two scroll bars, the multi-cell proxy
// (which no client can free), its in-place editing (InplaceEditing.h) and
// its view; a client's editor seam is not owned and must outlive the
// control or be unset first. Main thread only; everything here runs inside
// window messages or from the document's notifications.

#include <cstdint>
#include <memory>
#include <vector>

#include "control/CellEditorSeam.h"
#include "control/CellPainter.h"
#include "control/EmbeddedControls.h"
#include "control/InplaceEditorHost.h"
#include "control/MarkedCell.h"
#include "control/RootScrollBar.h"
#include "control/automation/AutomationHost.h"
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

class TInplaceEditing;
class TRichInplaceEdit;
class TTextInplaceEdit;

class TCellControl : public TCustomControl,
                     public TCustomCellControl,
                     public TAutomationHost,
                     private TRootScrollBarHost,
                     private TMarkedCellHost,
                     private TEmbeddedControlsHost,
                     private TInplaceEditorHost {
  class TWindowView;

 public:
  explicit TCellControl(TComponent* owner);
  ~TCellControl() override;
  UnicodeString ClassName() const override { return u"TCellControl"; }

  // ---- What the document's view asks (see CellView.h)
  // Closes an open editor, committing its text or not.
  void HideEditor(bool commit);
  void SetEditorText(const UnicodeString& text);
  void UpdateEditor(TCell* cell);
  // Lays `cell` out and invalidates what painting it touches; with
  // `workSpace` it shows its split lines until the next Invalidate.
  void InvalidateCell(TCell* cell, bool workSpace);
  // The whole control is painted again, without any split lines kept from
  // earlier work-space drawings.
  void Invalidate() override;
  void UpdateScrollBars() override;
  void MoveScrollPosition(bool horizontal, std::int32_t delta);
  void ResetScrollPositions();
  bool IsMarked() const { return FMarkedCell && FMarkedCell->Ready(); }
  TCell* MarkedSelection();
  bool MarkSelection(TCell* previous, TCell* value);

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
  bool ShowsBar(bool horizontal) const override;

  // ---- Multi-cell selection and sizing state
  TMarkedCell* MarkedCell() const { return FMarkedCell.get(); }
  bool KeyIsDown() const override { return FKeyDown; }
  TCell* SizingCell() const override { return FSizingCell; }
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
  bool EditorMode() const override { return FEditor && FEditor->EditorMode(); }
  // True opens the editor on the selected cell with its text, false closes
  // it with commit.
  void SetEditorMode(bool value) override;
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
  // ---- The scroll bars' host
  TRootScrollBarHost* BarHost() { return this; }
  HWND BarWindow() const override;
  TRoot* ScrolledRoot() const override { return Root(); }
  std::int32_t ClientExtent(bool vertical) const override { return vertical ? ClientHeight() : ClientWidth(); }
  void BarScrolled() override;

  // ---- The embedded controls' host
  TWinControl* HostWindow() override { return this; }
  void SelectEmbeddingCell(TCell* cell) override { SetSelectedCell(cell); }
  void MouseOverChildWindow() override { FCaptionControl = true; }

  // ---- The in-place editors' host
  TCustomCellControl* EditedDocument() override { return this; }
  TWinControl* EditorParent() override { return this; }
  void EditorTableKey(WORD& key, TShiftState shift) override { KeyDown(key, shift); }
  void EditorKeyDown(WORD& key, TShiftState shift) override;
  void EditorKeyPress(char16_t& key) override { KeyPress(key); }
  void EditorKeyUp(WORD& key, TShiftState shift) override { KeyUp(key, shift); }
  void EditorDblClick() override { DblClick(); }
  void EditorSelectionChanged() override;
  void EditorListDropDown(TCell* cell, TStrings* list) override;
  bool EditorListCloseUp(TCell* cell, TStrings* list, int index) override;

  // ---- The automation's host
  UnicodeString AutomationCaption() override { return Caption(); }
  void SetAutomationCaption(const UnicodeString& value) override { SetCaption(value); }

  // Drops the control's links to a cell being freed.
  void CellFreed(TCell* cell);
  // Whether a painting paints now: not while the control gets the focus,
  // while updates are held, or without a document. It then covers every
  // pixel it repaints.
  bool Paints() const;
  // The message handlers WndProc dispatches to.
  void Dispatch(TMessage& message);
  void WMScroll(TMessage& message, bool horizontal);
  bool WMSetCursor(TMessage& message);
  void WMDesignHitTest(TMessage& message);
  void WMChar(TMessage& message);
  void WMSetFocus(TMessage& message);
  void WMKillFocus(TMessage& message);
  // The key table: what a key does, with Ctrl down or up, and how it
  // reaches the control (KeyDown, CellControl.cpp).
  struct TKeyCell;
  struct TKey;
  // The table's entry for a key and its shift state; nullptr for none.
  static const TKey* FindKey(WORD key, TShiftState shift);
  // Acts on a key of the key table; false when the table has no entry.
  bool HandleKey(const TKey* entry, WORD key, TShiftState shift);
  void ChangeExtent(TCell* cell, bool height, std::int32_t delta);
  void ChangeOffset(TCell* cell, std::int32_t delta);
  // The cell at a client point, only inside the root's client rectangle.
  TCell* PointCell(std::int32_t x, std::int32_t y);
  // Drops the split lines kept on screen and repaints the root (a drag
  // ends).
  void HideSplitLines();

  std::unique_ptr<TRootScrollBar> FHorzScrollBar;
  std::unique_ptr<TRootScrollBar> FVertScrollBar;
  std::unique_ptr<TMarkedCell> FMarkedCell;
  std::unique_ptr<TInplaceEditing> FInplaceEditing;
  std::unique_ptr<TEmbeddedControls> FEmbedded;
  // The document's view while the control lives.
  std::unique_ptr<TWindowView> FWindowView;
  // Cells drawn in the work-space view since the last Invalidate: painting
  // shows their split lines.
  std::vector<TSplitLineCell> FSplitLineCells;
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
