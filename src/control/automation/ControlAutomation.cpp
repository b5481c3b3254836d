// The automation of a document control: ICellControl, and the register of
// its cells' interface objects (see the lifetimes in CellAutomation.h).
#include "control/automation/AutomationHost.h"
#include "control/automation/AutomationInternal.h"
#include "document/CustomCellControl.h"
#include "document/PageParameters.h"
#include "document/Root.h"
#include "platform/base/OnExit.h"

namespace tabrix {

TInterfacePtr<ICell> CellInterface(TCell* cell) {
  if (!cell) return nullptr;
  return TInterfacePtr<ICell>(TControlAutomation::Of(cell->Owner()).InterfaceOf(cell));
}

ICellControl* ControlInterface(TCustomCellControl* control) {
  return control ? &TControlAutomation::Of(control) : nullptr;
}

TControlAutomation::TControlAutomation(TCustomCellControl* control) : FControl(control) {}

TControlAutomation::~TControlAutomation() {
  // Whatever is left belongs to roots (which never count); every other
  // cell has been freed by now and its interface object orphaned.
  for (auto& [cell, object] : FInterfaces) {
    if (object->Counts())
      object->Orphan();
    else
      delete object;
  }
}

TControlAutomation& TControlAutomation::Of(TCustomCellControl* control) {
  if (auto* automation = dynamic_cast<TControlAutomation*>(control->AutomationLink())) return *automation;
  auto automation = std::make_unique<TControlAutomation>(control);
  TControlAutomation& result = *automation;
  control->SetAutomationLink(std::move(automation));
  return result;
}

TCellInterface* TControlAutomation::InterfaceOf(TCell* cell) {
  TCellInterface*& object = FInterfaces[cell];
  if (!object) object = new TCellInterface(this, cell);
  return object;
}

void TControlAutomation::Forget(TCell* cell) { FInterfaces.erase(cell); }

void TControlAutomation::Detached(TCell* cell, TCell* parent, TCellInterface* holder) {
  holder->TakeOwnership();
  FDetached.push_back(cell);
  // The control hears of the cell as of a freed one, but its interface
  // objects (and those below it) stay with their holders.
  FReportingDetach = true;
  TOnExit done([this] { FReportingDetach = false; });
  cell->ForEach([this](TCell* c) { FControl->ForgetCell(c); });
  if (parent) parent->Notify(cell, ncDestroyed);
}

void TControlAutomation::DetachedFreed(TCell* cell) {
  std::erase(FDetached, cell);
  delete cell;
}

void TControlAutomation::CellFreed(TCell* cell) {
  if (FReportingDetach) return;
  const auto found = FInterfaces.find(cell);
  if (found == FInterfaces.end()) return;
  TCellInterface* object = found->second;
  FInterfaces.erase(found);
  object->Orphan();
  // A counted object now belongs to its holders; a root's never counted
  // and stays here until the control goes.
  if (!object->Counts()) FFormerRoots.emplace_back(object);
}

void TControlAutomation::ControlDestroying() {
  // Detached cells still held go with their control (they report to it
  // while they are freed); their holders keep orphaned interfaces.
  while (!FDetached.empty()) {
    TCell* cell = FDetached.back();
    FDetached.pop_back();
    const auto found = FInterfaces.find(cell);
    if (found != FInterfaces.end()) found->second->DropOwnership();
    delete cell;
  }
}

TAutomationHost* TControlAutomation::Window() const { return dynamic_cast<TAutomationHost*>(FControl); }

// ---- IUnknown and IDispatch: no automation wrapper is ever attached, so
// nothing counts and nothing is dispatched late.

HRESULT TControlAutomation::QueryInterface(const TGUID& iid, void** object) {
  if (!object) return E_INVALIDARG;
  if (iid == IID_IUnknown || iid == IID_IDispatch || iid == IID_ICellControl) {
    *object = static_cast<ICellControl*>(this);
    return S_OK;
  }
  *object = nullptr;
  return E_NOINTERFACE;
}

// ---- ICellControl

WideString TControlAutomation::GetFooterCell() { return FControl->FooterCell(); }
void TControlAutomation::SetFooterCell(const WideString& value) { FControl->SetFooterCell(value); }
WideString TControlAutomation::GetHeaderCell() { return FControl->HeaderCell(); }
void TControlAutomation::SetHeaderCell(const WideString& value) { FControl->SetHeaderCell(value); }

WideString TControlAutomation::GetBodyCell() {
  // The stored name only: the property falls back to the root's name.
  return FControl->BodyCellNotEmpty() ? FControl->BodyCell() : WideString();
}

void TControlAutomation::SetBodyCell(const WideString& value) { FControl->SetBodyCell(value); }
void TControlAutomation::LoadFromFile(const WideString& fileName) { FControl->LoadFromFile(fileName); }
void TControlAutomation::SaveToFile(const WideString& fileName) { FControl->SaveToFile(fileName); }
void TControlAutomation::Clear() { FControl->Clear(); }
void TControlAutomation::BeginUpdate() { FControl->BeginUpdate(); }
void TControlAutomation::EndUpdate() { FControl->EndUpdate(); }
void TControlAutomation::Recalc() { FControl->Recalc(); }
WordBool TControlAutomation::GetModified() { return FControl->Modified(); }
void TControlAutomation::SetModified(WordBool value) { FControl->SetModified(value); }

WordBool TControlAutomation::GetEditorMode() {
  TAutomationHost* window = Window();
  return window && window->EditorMode();
}

void TControlAutomation::SetEditorMode(WordBool value) {
  // A control without a window has no editor to open.
  if (TAutomationHost* window = Window()) window->SetEditorMode(value);
}

TInterfacePtr<ICell> TControlAutomation::CellByName(const WideString& name) {
  return CellInterface(FControl->FindCell(name));
}

TInterfacePtr<ICell> TControlAutomation::GetRoot() { return CellInterface(FControl->Root()); }
TInterfacePtr<ICell> TControlAutomation::GetSelectedCell() { return CellInterface(FControl->SelectedCell()); }

WideString TControlAutomation::GetCaption() {
  TAutomationHost* window = Window();
  return window ? window->AutomationCaption() : FCaption;
}

void TControlAutomation::SetCaption(const WideString& value) {
  if (TAutomationHost* window = Window())
    window->SetAutomationCaption(value);
  else
    FCaption = value;
}

std::int32_t TControlAutomation::GetPageMargin(std::int32_t index) {
  const TPageParameters* page = FControl->PageParameters();
  switch (index) {
    case 0: return page->LeftBorder();
    case 1: return page->RightBorder();
    case 2: return page->TopBorder();
    case 3: return page->BottomBorder();
    default: return 0;
  }
}

void TControlAutomation::SetPageMargin(std::int32_t index, std::int32_t value) {
  TPageParameters* page = FControl->PageParameters();
  switch (index) {
    case 0: page->SetLeftBorder(value); break;
    case 1: page->SetRightBorder(value); break;
    case 2: page->SetTopBorder(value); break;
    case 3: page->SetBottomBorder(value); break;
    default: break;
  }
}

std::int32_t TControlAutomation::GetPageOrientation() {
  return FControl->PageParameters()->Orientation() == poLandscape ? 2 : 1;
}

void TControlAutomation::SetPageOrientation(std::int32_t value) {
  if (value == 1)
    FControl->PageParameters()->SetOrientation(poPortrait);
  else if (value == 2)
    FControl->PageParameters()->SetOrientation(poLandscape);
}

}  // namespace tabrix
