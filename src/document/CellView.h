#pragma once
// TCellView: what a cell document asks of the window that shows it. The
// document (TCustomCellControl) holds one view; a document without a window
// keeps the do-nothing view (TCellView::None), so nothing is shown, nothing
// is drawn, no editor is ever open and no cell is ever marked. The window
// control of the control layer implements it; this layer never depends on
// the window side.
//
// A view is not owned by its document. Whoever sets one unsets it before
// the view dies (the document still calls it while its cells are freed).
// Main thread only.

#include <cstdint>

#include "platform/base/SysTypes.h"

namespace tabrix {

class TCell;

class TCellView {
 public:
  virtual ~TCellView() = default;
  // The view every document starts with: no window.
  static TCellView* None();

  // The window is shown.
  virtual bool Visible() const { return false; }
  virtual bool Focused() const { return false; }
  // The client size; a document without a window keeps its creation bounds.
  virtual std::int32_t ClientWidth() const { return 400; }
  virtual std::int32_t ClientHeight() const { return 300; }
  virtual void Repaint() {}

  // ---- The in-place editor
  // Closes an open in-place editor, committing its text or not.
  virtual void HideEditor(bool commit) {}
  // An open in-place editor shows `text` and forgets its modification.
  virtual void SetEditorText(const UnicodeString& text) {}
  // The in-place editor takes the edited cell's font and colour.
  virtual void UpdateEditor(TCell* cell) {}

  // A cell is to be shown anew (cells call it through TCell::Draw): the
  // window lays it out at once and repaints its area at its next painting.
  // With `workSpace` the cell shows its split lines (the work-space view)
  // until the window is next repainted as a whole.
  virtual void InvalidateCell(TCell* cell, bool workSpace) {}

  // ---- Scroll bars
  virtual void UpdateScrollBars() {}
  // Whether a bar is shown, and moving its position by `delta` pixels (the
  // window scrolls the root with it).
  virtual bool ScrollBarVisible(bool horizontal) const { return false; }
  virtual void MoveScrollPosition(bool horizontal, std::int32_t delta) {}
  // Both bars go back to position 0 (a document is about to be replaced by
  // one read from a stream).
  virtual void ResetScrollPositions() {}

  // ---- Multi-cell selection
  virtual bool IsMarked() const { return false; }
  // The proxy the selection getter answers while cells are marked (null:
  // none), and the selection setter's marking step, given the stored
  // selection and the new one: the view marks `value` (and answers true)
  // while the user marks, and otherwise drops the marks.
  virtual TCell* MarkedSelection() { return nullptr; }
  virtual bool MarkSelection(TCell* previous, TCell* value) { return false; }

  // A cell is being freed: the view drops every link it keeps to it.
  virtual void CellFreed(TCell* cell) {}

  // ---- Controls embedded in cells
  // The scroller of a data-scroll link: made in `cell` for `dataCell`
  // (replacing any control embedded there), refreshed from the data cell's
  // records without moving it, or removed with whatever the cell embeds.
  virtual void MakeDataScroller(TCell* cell, TCell* dataCell) {}
  virtual void UpdateDataScroller(TCell* cell, TCell* dataCell) {}
  virtual void RemoveInplaceControl(TCell* cell) {}
  // A control embedded in `cell` shows the cell's new display text (the
  // text setters call it after every stored change).
  virtual void UpdateInplaceControlText(TCell* cell) {}
};

}  // namespace tabrix
