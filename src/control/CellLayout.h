#pragma once
// The screen's layout step: what the control changes in a document so that
// it can be shown, done before it is painted, so that painting
// (CellPainter.h) only reads. Over the cells it visits it
//  - grows an auto-sized leaf (olAutoSize) whose text needs more height
//    than the leaf has (it never shrinks one here);
//  - sets a data cell's slot count from its extent, clamps its current
//    record to those slots and puts its drawn record back within them;
//  - makes a control embedded in a leaf outside data cells (when the
//    document only names its class) and places it over the leaf.
//
// Which cells, and when. The document already sizes a cell whose own text
// or font changes (TCell::AjustSize); what showing adds is growing the
// cells on screen whose text needs more room than they have (a record's
// field, a formula's result, a font made at another zoom). Doing that for
// every cell and every record from the change notifications would grow
// cells that are never shown, and so change documents (their saved sizes,
// their printed pages) by what happened to be on screen. So the step runs
// where painting used to run it, over the same cells at the same moments:
//  - at each painting, over the root, before the painter starts;
//  - when a cell is shown anew (a change notification, a selection, a
//    record move: the view's InvalidateCell), over that cell, at once,
//    before its area is given to the next painting.
// Its walk is the painter's: cells that meet the control's ClipDrawRect,
// of a data cell only the record slots that meet it (one slot of margin on
// each side), in tree order, with every record slot selected in turn and
// the current one selected again afterwards.
//
// Main thread only; nothing here owns a cell or a control.

#include <algorithm>
#include <cstdint>

#include "document/Cell.h"
#include "document/CustomCellControl.h"

namespace tabrix {

class TEmbeddedControls;

// The record slots of a container that a walk over `clip` visits, given the
// container's drawn rectangle `d` (its bounds shrunk by 1; the root's own
// bounds). Without browse type, or with a record size of 0 or below (a
// damaged document), the container has one slot and First = Last = 0.
struct TShownSlots {
  bool Slotted = false;
  // The first and last slot that meet the clip, each with one slot of
  // margin; they may lie outside 0..Count - 1.
  std::int32_t First = 0;
  std::int32_t Last = 0;
  std::int32_t Count = 1;
};
TShownSlots ShownSlots(const TCell* cell, const TRect& d, const TRect& clip);

// Calls `visit(slot)` for each slot of `slots` within 0..Count - 1, with the
// slot selected in `cell` (its children lie and read their values there).
template <typename Visit>
void ForEachShownSlot(TCell* cell, const TShownSlots& slots, Visit&& visit) {
  const std::int32_t last = std::min(slots.Last, slots.Count - 1);
  for (std::int32_t slot = std::max(slots.First, 0); slot <= last; ++slot) {
    cell->SelectRecordSlot(slot);
    visit(slot);
  }
}

// The children of `cell` that can meet `clip` along its split (each still
// has to be tested against it).
TChildRange ChildrenNear(TCustomCellControl* control, TCell* cell, const TRect& clip);

// A cell some enclosing cell of which is a data cell.
bool InsideDataCell(const TCell* cell);

// Whether two rectangles share a pixel.
bool Meets(const TRect& a, const TRect& b);

class TCellLayout {
 public:
  // `embedded`: the controls embedded in cells (null: none).
  TCellLayout(TCustomCellControl* control, TEmbeddedControls* embedded) : FControl(control), FEmbedded(embedded) {}

  // Lays out what showing `cell` shows: the cell and its subtree where they
  // meet the control's ClipDrawRect (the root by its own bounds; a cell
  // without parent other than the root is never shown and gets nothing).
  void Apply(TCell* cell);

 private:
  void LayOutCell(TCell* cell);
  void LayOutInterior(TCell* cell, const TRect& d);
  void LayOutLeaf(TCell* cell);

  TCustomCellControl* FControl;
  TEmbeddedControls* FEmbedded;
};

}  // namespace tabrix
