#pragma once
// TMarkedCellHost: what the proxy of a multi-cell selection (MarkedCell.h)
// asks of the control beyond its document: the state of the keyboard and
// of the mouse sizing. Implemented by the cell control.

namespace tabrix {

class TCell;

class TMarkedCellHost {
 public:
  // A key is being handled (going back onto the second-to-last mark with
  // Shift and an arrow unmarks the last one).
  virtual bool KeyIsDown() const = 0;
  // The cell whose edge the mouse drags; null when none.
  virtual TCell* SizingCell() const = 0;

 protected:
  ~TMarkedCellHost() = default;
};

}  // namespace tabrix
