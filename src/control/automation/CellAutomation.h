#pragma once
// The automation interfaces of cells (ICell, ICellVersion) and of document
// controls (ICellControl), for automation clients and the external
// conversion libraries that receive a document's root.
//
// Lifetimes:
// - A cell's interfaces are one object per cell while references to it are
//   held. References are counted: releasing the last one of a cell that is
//   part of a tree does nothing to the cell (its parent owns it). A cell
//   detached through ICell.DeleteCell belongs to its interface references
//   and is freed with the last one; a cell that has no parent for another
//   reason (the multi-cell proxy of the selection) is never freed by them.
//   The root does not count: adding and releasing give 0.
// - The control's interface lives as long as the control; adding and
//   releasing answer -1 without counting.
// - A client may hold a cell's interface longer than the cell lives (the
//   cell freed by an edit of its tree, by loading another document, by the
//   control's end). Such an interface stays valid to hold and release; its
//   other methods raise EAccessViolation. Cells still detached when their
//   control goes are freed with it. The root's interface, which does not
//   count, lives as long as the root's control.
// - A cell detached through ICell.DeleteCell leaves the control as a freed
//   cell does: the control drops it (and every cell below it) as selected,
//   hand-point, sizing, marked and in-place cell (an editor open on it is
//   closed without commit) and recalculates, redraws and marks itself
//   modified.
//
// Main thread only.

#include "document/CellInterfaces.h"

namespace tabrix {

class TCell;
class TCustomCellControl;

// A new reference to the cell's ICell (nil for a null cell).
TInterfacePtr<ICell> CellInterface(TCell* cell);
// The control's ICellControl (made on first request, owned by the control).
ICellControl* ControlInterface(TCustomCellControl* control);

}  // namespace tabrix
