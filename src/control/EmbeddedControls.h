#pragma once
// Controls embedded in cells: a cell names a control class (its
// ControlClass, stored with the document) and the cell control shows a live
// control of that class over the cell's inner rectangle, placed again every
// time the cell is painted so that it follows scrolling, zoom and sizing.
//
// Only classes in the table of embeddable classes can be made: the scroll
// bar, the check box and the combo box of the class library, and whatever a
// caller registers with RegisterEmbeddableClass. Any other name leaves the
// cell without a control and with an empty ControlClass.
//
// Ownership: the controls are components of the cell control (it frees any
// left when it goes) and belong to their cells: a cell's control is freed
// when the class is set again, when the cell is destroyed, and by
// DestroyInplaceControl. Main thread only.

#include <functional>
#include <map>

#include "control/EmbeddedControlsHost.h"
#include "document/Cell.h"
#include "platform/vcl/controls/Controls.h"

namespace tabrix {

// Makes a control of one embeddable class with `owner` as its owner.
using TEmbeddableClassFactory = std::function<TWinControl*(TComponent* owner)>;
// Adds (or replaces) a class of the table under `name` (compared without
// regard to letter case).
void RegisterEmbeddableClass(const UnicodeString& name, TEmbeddableClassFactory factory);
// The factory of a registered class (empty for any other name).
TEmbeddableClassFactory FindEmbeddableClass(const UnicodeString& name);

class TEmbeddedControls {
 public:
  explicit TEmbeddedControls(TEmbeddedControlsHost* host) : FHost(host) {}
  ~TEmbeddedControls();
  TEmbeddedControls(const TEmbeddedControls&) = delete;
  TEmbeddedControls& operator=(const TEmbeddedControls&) = delete;

  // The class name of the cell's control; else the stored name, or "nil"
  // when that is empty.
  UnicodeString ControlClass(const TCell* cell) const;
  // Frees the cell's control, stores `value` and, for a registered class,
  // makes its control over the cell (else the stored name is emptied);
  // always reports ncChanged.
  void SetControlClass(TCell* cell, const UnicodeString& value);
  TWinControl* InplaceControl(const TCell* cell) const;
  // Frees the cell's control (clearing the form's active control first when
  // it is that one) and empties the stored name.
  void DestroyInplaceControl(TCell* cell);
  // Lays the cell's control over the cell's inner rectangle with the cell's
  // offsets (DeltaRect). A cell that names a class but has no control yet
  // (a loaded document) gets its control here, or loses an unknown name.
  // True when the cell has a control.
  bool PlaceInplaceControl(TCell* cell);
  TCell* FindInplaceControlCell(const TWinControl* control) const;
  // The scroller of a data-scroll link: a scroll bar, in place of whatever
  // the cell embeds, over the records of `dataCell` (none: the range 0..0),
  // horizontal when the cell is wider than high. Moving it moves the data
  // cell's current record. It is no class the cell names: the document does
  // not store it, the link makes it again when set.
  void MakeDataScroller(TCell* cell, TCell* dataCell);
  // The cell's scroller shows the data cell's records again, without moving
  // the data cell.
  void UpdateDataScroller(TCell* cell, TCell* dataCell);
  // The cell's control shows the cell's text.
  void UpdateText(TCell* cell);
  // The cell is being destroyed: its control goes, the cell is not touched.
  void Forget(TCell* cell);

 private:
  // Makes the control of a registered class; false for any other name.
  bool MakeControl(TCell* cell, const UnicodeString& name);
  // Lays `control` over the cell as its control and shows it on the cell
  // control; its mouse moves leave the cursor to it.
  void Attach(TCell* cell, TWinControl* control, const TRect& delta);
  void FreeControl(TCell* cell);

  TEmbeddedControlsHost* FHost;
  std::map<const TCell*, TWinControl*> FControls;
};

}  // namespace tabrix
