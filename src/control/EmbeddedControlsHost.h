#pragma once
// TEmbeddedControlsHost: what the controls embedded in cells
// (EmbeddedControls.h) ask of the cell control that shows them. Implemented
// by the cell control.

namespace tabrix {

class TCell;
class TWinControl;

class TEmbeddedControlsHost {
 public:
  // The window the embedded controls are children and components of.
  virtual TWinControl* HostWindow() = 0;
  // A click on an embedded control selects its cell.
  virtual void SelectEmbeddingCell(TCell* cell) = 0;
  // The mouse is over a child window of the control (an embedded control or
  // the in-place editor): the cursor is that child's, not the control's.
  virtual void MouseOverChildWindow() = 0;

 protected:
  ~TEmbeddedControlsHost() = default;
};

}  // namespace tabrix
