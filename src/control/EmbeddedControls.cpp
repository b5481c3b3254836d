/*
 * Keeps a table of control classes that cells may embed, shared by the whole process and matched
 * without regard to case, and, for each cell control, a map from each cell to the live control
 * made for it. SetControlClass and PlaceInplaceControl both go through MakeControl. MakeControl
 * looks the name up in the table, has the factory make the control with the host window as owner,
 * and hands it to Attach. Attach records the control in the map, sets the cell's offsets and
 * places the control. The data scroller skips the table and attaches a scroll bar directly.
 * FreeControl is the only place that deletes a control.
 */
#include "control/EmbeddedControls.h"

#include <vector>

#include "document/CellRecords.h"
#include "platform/vcl/controls/Forms.h"
#include "platform/vcl/controls/ScrollControls.h"
#include "platform/vcl/controls/StdCtrls.h"
#include "platform/vcl/system/SysUtils.h"
#include "render/CellPrint.h"

namespace tabrix {

namespace {

// One table entry: the name, matched with SameText, and the factory that makes its control.
struct TEmbeddableClass {
  UnicodeString Name;
  TEmbeddableClassFactory Factory;
};

// Gives a factory for any control class whose constructor takes the owner component.
template <typename T>
TEmbeddableClassFactory Maker() {
  return [](TComponent* owner) -> TWinControl* { return new T(owner); };
}

// The table is a function-local static, so it is built with the three stock classes on first use,
// before any registration reaches it; names registered later go after them.
std::vector<TEmbeddableClass>& EmbeddableClasses() {
  static std::vector<TEmbeddableClass> classes = {
      {u"TScrollBar", Maker<TScrollBar>()},
      {u"TCheckBox", Maker<TCheckBox>()},
      {u"TComboBox", Maker<TComboBox>()},
  };
  return classes;
}

// A scroll bar sits one pixel inside the cell's left and top; any other
// control reaches one pixel beyond its right and bottom.
constexpr TRect kScrollBarDelta(1, 1, 0, 0);
// With a cell's inner rectangle at 10,10,50,30, kControlDelta gives bounds 10,10 to 51,31 and
// kScrollBarDelta gives 11,11 to 50,30 (see PlaceInplaceControl).
constexpr TRect kControlDelta(0, 0, 1, 1);

}  // namespace

// A name already present, in any letter case, keeps its slot and its first spelling but takes the
// new factory; only a new name grows the table.
void RegisterEmbeddableClass(const UnicodeString& name, TEmbeddableClassFactory factory) {
  for (TEmbeddableClass& c : EmbeddableClasses())
    if (SameText(c.Name, name)) {
      c.Factory = std::move(factory);
      return;
    }
  EmbeddableClasses().push_back({name, std::move(factory)});
}

// Returns the factory by value, so a later registration under the same name leaves a factory
// already fetched unchanged.
TEmbeddableClassFactory FindEmbeddableClass(const UnicodeString& name) {
  for (const TEmbeddableClass& c : EmbeddableClasses())
    if (SameText(c.Name, name)) return c.Factory;
  return {};
}

TEmbeddedControls::~TEmbeddedControls() {
  // Controls still alive are the cell control's components: it frees them.
  FControls.clear();
}

// A live control answers with its own class name, so a data scroller reports TScrollBar although
// the cell stores no name for it.
UnicodeString TEmbeddedControls::ControlClass(const TCell* cell) const {
  if (TWinControl* control = InplaceControl(cell)) return control->ClassName();
  const UnicodeString& stored = cell->ControlClass();
  return stored.empty() ? UnicodeString(u"nil") : stored;
}

TWinControl* TEmbeddedControls::InplaceControl(const TCell* cell) const {
  const auto it = FControls.find(cell);
  return it == FControls.end() ? nullptr : it->second;
}

// The entry is erased first, so the map never holds the deleted pointer. A form whose active
// control is this one has it cleared before the delete, so the form keeps no pointer to the freed
// control.
void TEmbeddedControls::FreeControl(TCell* cell) {
  const auto it = FControls.find(cell);
  if (it == FControls.end()) return;
  TWinControl* control = it->second;
  FControls.erase(it);
  if (TCustomForm* form = GetParentForm(FHost->HostWindow()); form && form->ActiveControl() == control)
    form->SetActiveControl(nullptr);
  delete control;
}

// Does nothing for a null cell or one without a control, so a stored name that has no control yet
// (a loaded document not yet painted) stays. SetControlClass with an empty name calls back here,
// finds no control, and returns at once.
void TEmbeddedControls::DestroyInplaceControl(TCell* cell) {
  if (!cell || !InplaceControl(cell)) return;
  FreeControl(cell);
  SetControlClass(cell, UnicodeString());
}

// The old control always goes first; an empty value only frees it and reports. A name that is not
// registered, or whose factory gives null, ends up stored empty, and ncChanged is reported in
// every case except a null cell.
void TEmbeddedControls::SetControlClass(TCell* cell, const UnicodeString& value) {
  if (!cell) return;
  DestroyInplaceControl(cell);
  cell->SetControlClass(value);
  if (!value.empty() && !MakeControl(cell, value)) cell->SetControlClass(UnicodeString());
  cell->Notify(cell, ncChanged);
}

// Nothing is attached on failure. On success the control takes the cell's font, brush colour and
// text once; later text changes reach it only through UpdateText.
bool TEmbeddedControls::MakeControl(TCell* cell, const UnicodeString& name) {
  const TEmbeddableClassFactory factory = FindEmbeddableClass(name);
  if (!factory) return false;
  TWinControl* control = factory(FHost->HostWindow());
  if (!control) return false;
  // Scroll bars get the inset offsets, and every other class gets the outset ones.
  Attach(cell, control, dynamic_cast<TScrollBar*>(control) ? kScrollBarDelta : kControlDelta);
  // Only a left press selects. The cell is looked up again from the sender instead of being
  // captured, so the press reaches whichever cell the map holds for that control at that moment.
  control->OnMouseDown = [this](TObject* sender, TMouseButton button, TShiftState, int, int) {
    if (button != TMouseButton::mbLeft) return;
    if (TCell* c = FindInplaceControlCell(dynamic_cast<TWinControl*>(sender))) FHost->SelectEmbeddingCell(c);
  };
  control->SetFont(&cell->FontValue());
  control->SetColor(cell->BrushValue().Color());
  control->SetText(cell->GetText());
  return true;
}

// Placing comes after the map entry and DeltaRect are set, because PlaceInplaceControl finds the
// control through the map and reads the offsets from the cell.
void TEmbeddedControls::Attach(TCell* cell, TWinControl* control, const TRect& delta) {
  FControls[cell] = control;
  cell->SetDeltaRect(delta);
  PlaceInplaceControl(cell);
  control->SetParent(FHost->HostWindow());
  control->SetVisible(true);
  TEmbeddedControlsHost* host = FHost;
  // Captures only the host pointer, so the handler uses nothing of this object.
  control->OnMouseMove = [host](TObject*, TShiftState, int, int) { host->MouseOverChildWindow(); };
}

namespace {

// Shows the data cell's records on the bar without firing its change event,
// so that showing them never moves the data cell.
void ShowRecords(TScrollBar* bar, TCell* dataCell) {
  const TDataScrollRange range = DataScrollRange(dataCell);
  TNotifyEvent change = std::move(bar->OnChange);
  bar->OnChange = nullptr;
  // With the handler removed, any position change caused by the new range reaches no handler.
  bar->SetParams(range.Position, range.Min, range.Max);
  bar->LargeChange = range.LargeChange;
  bar->OnChange = std::move(change);
}

}  // namespace

// A null cell is ignored. Whatever the cell embedded is freed and its stored name emptied first,
// so the scroller never becomes a stored class.
void TEmbeddedControls::MakeDataScroller(TCell* cell, TCell* dataCell) {
  if (!cell) return;
  DestroyInplaceControl(cell);
  auto* bar = new TScrollBar(FHost->HostWindow());
  Attach(cell, bar, kScrollBarDelta);
  // A new bar is horizontal. Once placed over the cell, a width no larger than its height (a
  // square included) turns it vertical, and it is placed again.
  if (bar->Width() <= bar->Height()) {
    // Turning the bar swaps its sides; the cell's shape is what counts.
    bar->SetKind(TScrollBarKind::sbVertical);
    PlaceInplaceControl(cell);
  }
  ShowRecords(bar, dataCell);
  // The change handler is set only after ShowRecords, which puts back the handler the bar had
  // before (none for a new bar), so setting the first range moves no data.
  bar->OnChange = [cell](TObject* sender) {
    if (auto* moved = dynamic_cast<TScrollBar*>(sender)) cell->ScrollLinkedData(moved->Position());
  };
}

void TEmbeddedControls::UpdateDataScroller(TCell* cell, TCell* dataCell) {
  // Acts on any scroll bar the cell holds, including one embedded by class name; other controls
  // are left alone.
  if (auto* bar = dynamic_cast<TScrollBar*>(InplaceControl(cell))) ShowRecords(bar, dataCell);
}

bool TEmbeddedControls::PlaceInplaceControl(TCell* cell) {
  if (!cell) return false;
  TWinControl* control = InplaceControl(cell);
  if (!control) {
    // A document read from a stream names its classes without making them:
    // they are made as the cell first shows (an unknown name is dropped, as
    // setting it would), without a change report in the middle of painting.
    const UnicodeString stored = cell->ControlClass();
    if (stored.empty()) return false;
    if (!MakeControl(cell, stored)) {
      cell->SetControlClass(UnicodeString());
      return false;
    }
    // MakeControl has placed it.
    return true;
  }
  // The bounds are the cell's inner rectangle for its current bounds, with each side shifted by
  // the matching side of DeltaRect (worked numbers at kControlDelta).
  const TRect inner = cell->InnerRect(GetBounds(cell));
  const TRect d = cell->DeltaRect();
  const TRect r(inner.Left + d.Left, inner.Top + d.Top, inner.Right + d.Right, inner.Bottom + d.Bottom);
  control->SetBounds(r.Left, r.Top, r.Width(), r.Height());
  return true;
}

// A linear search over the map; returns null for a null control or for one that no cell holds.
TCell* TEmbeddedControls::FindInplaceControlCell(const TWinControl* control) const {
  if (!control) return nullptr;
  for (const auto& [cell, c] : FControls)
    if (c == control) return const_cast<TCell*>(cell);
  return nullptr;
}

void TEmbeddedControls::UpdateText(TCell* cell) {
  if (TWinControl* control = InplaceControl(cell)) control->SetText(cell->GetText());
}

// Frees the control and erases its entry but, unlike DestroyInplaceControl, neither empties the
// stored name nor reports a change.
void TEmbeddedControls::Forget(TCell* cell) { FreeControl(cell); }

}  // namespace tabrix
