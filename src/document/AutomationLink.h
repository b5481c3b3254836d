#pragma once
// TAutomationLink: what a document control tells the object that offers its
// automation interfaces (control/automation/), which the control owns once
// it is attached. The document layer knows nothing else of automation.

namespace tabrix {

class TCell;

class TAutomationLink {
 public:
  virtual ~TAutomationLink() = default;
  // `cell`, a cell of the control, is being freed (called for every cell,
  // from the control's ForgetCell).
  virtual void CellFreed(TCell* cell) = 0;
  // The control's destructor begins; everything of the control is still
  // there.
  virtual void ControlDestroying() = 0;
};

}  // namespace tabrix
