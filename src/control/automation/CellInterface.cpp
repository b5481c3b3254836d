// ICell and ICellVersion of a cell: thin wrappers over the cell's
// operations, with the conversions of the interface (option masks, font
// codes, alignment numbers).
#include <algorithm>

#include "control/automation/AutomationInternal.h"
#include "document/CustomCellControl.h"
#include "document/Root.h"
#include "platform/vcl/graphics/Colors.h"
#include "platform/vcl/system/Exceptions.h"

namespace tabrix {

namespace {

// Options cross as bits 0 to 24; higher bits are ignored both ways.
constexpr std::uint32_t kOutLinesMask = (1u << (olReference + 1)) - 1;

// Casts to unsigned and keeps only the option bits below the mask. A negative value such as -1
// therefore turns on every option up to olReference, and never a sign bit.
TCellOutLines MaskToOutLines(std::int32_t mask) {
  return TCellOutLines::FromBits(static_cast<std::uint32_t>(mask) & kOutLinesMask);
}

// Bits above the option range are dropped before the cast, so options outside the interface's
// range never reach a client.
std::int32_t OutLinesToMask(TCellOutLines outLines) {
  return static_cast<std::int32_t>(outLines.Bits() & kOutLinesMask);
}

// The font codes of GetFontValue and SetFontValue.
enum TFontCode : std::int32_t { fcName = 1, fcSize = 2, fcColor = 4, fcStyle = 8, fcPitch = 16, fcCharset = 204 };

// The style set crosses as its raw bit set. Unlike the option masks, no bits are dropped either
// way.
std::int32_t StyleToBits(TFontStyles style) { return static_cast<std::int32_t>(style.Bits()); }

// A negative code is reinterpreted as unsigned and handed whole to FromBits, with no masking.
TFontStyles BitsToStyle(std::int32_t bits) { return TFontStyles::FromBits(static_cast<std::uint32_t>(bits)); }

}  // namespace

// Whether the object belongs to a root is fixed once, here. From then on a root's object ignores
// reference counting.
TCellInterface::TCellInterface(TControlAutomation* automation, TCell* cell)
    : FAutomation(automation), FCell(cell), FRoot(dynamic_cast<TRoot*>(cell) != nullptr) {}

TCellInterface::~TCellInterface() = default;

// Called when the cell goes or the control ends. Afterwards every wrapper raises through Cell(),
// and _Release only deletes the object without reporting to an automation that may no longer
// exist.
void TCellInterface::Orphan() {
  FCell = nullptr;
  FAutomation = nullptr;
  FOwnsCell = false;
}

// Every ICell and ICellVersion accessor goes through this, so an orphaned interface raises
// EAccessViolation instead of touching a freed cell.
TCell& TCellInterface::Cell() const {
  if (!FCell) throw EAccessViolation(u"Ячейка уже удалена");
  return *FCell;
}

// IUnknown and ICell share one pointer, and ICellVersion is the same object seen through its other
// base. A null out-pointer gives E_INVALIDARG.
HRESULT TCellInterface::QueryInterface(const TGUID& iid, void** object) {
  if (!object) return E_INVALIDARG;
  if (iid == IID_IUnknown || iid == IID_ICell) {
    *object = static_cast<ICell*>(this);
  } else if (iid == IID_ICellVersion) {
    *object = static_cast<ICellVersion*>(this);
  } else {
    *object = nullptr;
    return E_NOINTERFACE;
  }
  // A successful query hands out a reference, as COM requires. For a root this adds nothing.
  _AddRef();
  return S_OK;
}

// A root answers 0 and never changes its count, so its object is never deleted by releasing.
std::int32_t TCellInterface::_AddRef() { return FRoot ? 0 : ++FRefCount; }

// At zero the object unregisters itself. If it owns a detached cell, it also frees that cell
// through the automation.
std::int32_t TCellInterface::_Release() {
  if (FRoot) return 0;
  const std::int32_t count = --FRefCount;
  if (count != 0) return count;
  // The last reference: nothing of this object may be touched afterwards.
  TCell* cell = FCell;
  // Both values are copied into locals because the object deletes itself below and its fields may
  // not be read after that.
  const bool owns = FOwnsCell;
  // An orphaned object has no automation and just deletes itself. Forget comes before
  // DetachedFreed, so if freeing the cell reports back through CellFreed, no entry is left for
  // this object to be orphaned a second time.
  if (FAutomation) {
    FAutomation->Forget(cell);
    if (owns) FAutomation->DetachedFreed(cell);
  }
  delete this;
  return 0;
}

// ---- ICell

WideString TCellInterface::GetName() { return Cell().Name(); }
void TCellInterface::SetName(const WideString& value) { Cell().SetName(value); }
WideString TCellInterface::GetFormula() { return Cell().Formula(); }
void TCellInterface::SetFormula(const WideString& value) { Cell().SetFormula(value); }
WideString TCellInterface::GetFormat() { return Cell().GetFormat(); }
void TCellInterface::SetFormat(const WideString& value) { Cell().SetFormat(value); }
WideString TCellInterface::GetText() { return Cell().GetText(); }
void TCellInterface::SetText(const WideString& value) { Cell().SetText(value); }
std::int32_t TCellInterface::GetCellCount() { return Cell().CellCount(); }
void TCellInterface::SetCellCount(std::int32_t value) { Cell().SetCellCount(value); }
// A null result becomes a nil interface. Any cell returned gets a fresh counted reference, made on
// first request by the control's automation.
TInterfacePtr<ICell> TCellInterface::CellByIndex(std::int32_t index) {
  return CellInterface(Cell().CellByIndex(index));
}
TInterfacePtr<ICell> TCellInterface::Replicate() { return CellInterface(Cell().Replicate()); }

// Detaches this cell from its tree. Any detached cell is handed to the automation, and this
// interface becomes its owner until the last release.
TInterfacePtr<ICell> TCellInterface::DeleteCell(WordBool fullUpdate) {
  TCell& cell = Cell();
  TCell* parent = cell.Parent();
  TCustomCellControl* owner = cell.Owner();
  // The editor goes before its cell leaves, without commit, as when the
  // control deletes a cell.
  if (parent && !cell.DataParent() && owner->InplaceCell() && cell.Contains(owner->InplaceCell()))
    owner->HideEditor(false);
  // ExtractCell fills this only when the cell really leaves the tree. It stays empty otherwise,
  // and then nothing changes ownership.
  std::unique_ptr<TCell> detached;
  TCell* result = cell.ExtractCell(fullUpdate, &detached);
  // The reference handed out is taken before the control hears of the
  // detachment, which may select another cell.
  TInterfacePtr<ICell> answer = CellInterface(result);
  // The cell's unique ownership is released into the automation's list of detached cells. The
  // automation then clears the cell out of the control's state and notifies the parent, which may
  // be null.
  if (detached) FAutomation->Detached(detached.release(), parent, this);
  return answer;
}

// The same mask conversion as SetOutLines, so bits beyond olReference are ignored when adding.
void TCellInterface::IncludeOutLines(std::int32_t mask) { Cell().IncludeOutLines(MaskToOutLines(mask)); }
// Bits beyond olReference are ignored when removing, too.
void TCellInterface::ExcludeOutLines(std::int32_t mask) { Cell().ExcludeOutLines(MaskToOutLines(mask)); }
void TCellInterface::Append() { Cell().Append(); }
void TCellInterface::Delete() { Cell().Delete(); }
TInterfacePtr<ICell> TCellInterface::GetParent() { return CellInterface(Cell().Parent()); }
TInterfacePtr<ICell> TCellInterface::GetNextCell() { return CellInterface(Cell().NextCell()); }
TInterfacePtr<ICell> TCellInterface::GetPrevCell() { return CellInterface(Cell().PrevCell()); }
std::int32_t TCellInterface::GetWidth() { return Cell().Width(); }
void TCellInterface::SetWidth(std::int32_t value) { Cell().SetWidth(value); }
std::int32_t TCellInterface::GetHeight() { return Cell().Height(); }
void TCellInterface::SetHeight(std::int32_t value) { Cell().SetHeight(value); }
// The interface's Offset is the cell's own offset (SelfOffset), not any derived position.
std::int32_t TCellInterface::GetOffset() { return Cell().SelfOffset(); }
void TCellInterface::SetOffset(std::int32_t value) { Cell().SetSelfOffset(value); }
TInterfacePtr<ICell> TCellInterface::CellByTab(const WideString& tabName) {
  return CellInterface(Cell().CellByTab(tabName));
}
TInterfacePtr<ICell> TCellInterface::FindTabCell(const WideString& tabName) {
  return CellInterface(Cell().FindTabCell(tabName));
}
void TCellInterface::SelectCell() { Cell().SelectCell(); }
std::int32_t TCellInterface::GetRecordIndex() { return Cell().RecordIndex(); }
void TCellInterface::SetRecordIndex(std::int32_t value) { Cell().SetRecordIndex(value); }
WideString TCellInterface::GetEditText() { return Cell().GetEditText(); }
void TCellInterface::SetEditText(const WideString& value) { Cell().SetEditText(value); }
std::int32_t TCellInterface::GetHorzAlignment() { return Cell().HorzAlignment(); }

// Values outside alHorzLeft..alHorzCenter, justified included, are silently ignored.
void TCellInterface::SetHorzAlignment(std::int32_t value) {
  // Justified text is read, never set, through the interface.
  if (value >= alHorzLeft && value <= alHorzCenter) Cell().SetHorzAlignment(static_cast<THorzAlignment>(value));
}

std::int32_t TCellInterface::GetVertAlignment() { return Cell().VertAlignment(); }

// Out-of-range vertical values are ignored the same way, with no error.
void TCellInterface::SetVertAlignment(std::int32_t value) {
  if (value >= alVertTop && value <= alVertCenter) Cell().SetVertAlignment(static_cast<TVertAlignment>(value));
}

std::int32_t TCellInterface::GetTag() { return static_cast<std::int32_t>(Cell().Tag()); }
void TCellInterface::SetTag(std::int32_t value) { Cell().SetTag(value); }
std::int32_t TCellInterface::GetOrientation() { return Cell().Orientation(); }

// Any value other than coHorizontal or coVertical leaves the orientation as it is.
void TCellInterface::SetOrientation(std::int32_t value) {
  if (value == coHorizontal || value == coVertical) Cell().SetOrientation(static_cast<TCellOrientation>(value));
}

std::int32_t TCellInterface::GetOutLines() { return OutLinesToMask(Cell().OutLines()); }
void TCellInterface::SetOutLines(std::int32_t mask) { Cell().SetOutLines(MaskToOutLines(mask)); }
TInterfacePtr<ICell> TCellInterface::AddCell(std::int32_t offset) { return CellInterface(Cell().AddCell(offset)); }
// ColorToRGB turns system colour constants into a plain RGB value for the client. Setting stores
// the given number unchanged.
std::int32_t TCellInterface::GetColor() { return static_cast<std::int32_t>(ColorToRGB(Cell().Color())); }
void TCellInterface::SetColor(std::int32_t value) { Cell().SetColor(static_cast<TColor>(value)); }

// Reads from FontValue but writes through Font() in SetFontValue. Any unknown code yields an empty
// variant. Pitch and charset cross as byte-sized variants.
OleVariant TCellInterface::GetFontValue(std::int32_t code) {
  const TFont& font = Cell().FontValue();
  switch (code) {
    case fcName: return OleVariant(font.Name());
    case fcSize: return OleVariant(static_cast<std::int32_t>(font.Size()));
    case fcColor: return OleVariant(static_cast<std::int32_t>(ColorToRGB(font.Color())));
    case fcStyle: return OleVariant(StyleToBits(font.Style()));
    case fcPitch: return OleVariant(static_cast<std::uint8_t>(font.Pitch()));
    case fcCharset: return OleVariant(static_cast<std::uint8_t>(font.Charset()));
    default: return OleVariant();
  }
}

// Unknown codes are ignored. Every numeric code is read with AsInteger, so the variant must
// convert to an integer.
void TCellInterface::SetFontValue(std::int32_t code, const OleVariant& value) {
  TCell& cell = Cell();
  switch (code) {
    case fcName: cell.Font()->SetName(value.AsString()); break;
    case fcSize: cell.Font()->SetSize(value.AsInteger()); break;
    case fcColor: cell.Font()->SetColor(static_cast<TColor>(value.AsInteger())); break;
    case fcStyle: cell.Font()->SetStyle(BitsToStyle(value.AsInteger())); break;
    case fcPitch: cell.Font()->SetPitch(static_cast<TFontPitch>(value.AsInteger())); break;
    case fcCharset: cell.Font()->SetCharset(static_cast<TFontCharset>(value.AsInteger())); break;
    default: break;
  }
}

WideString TCellInterface::GetLinkedCell() { return Cell().LinkedCell(); }
void TCellInterface::SetLinkedCell(const WideString& value) { Cell().SetLinkedCell(value); }
TInterfacePtr<ICell> TCellInterface::GetRootCell() { return CellInterface(Cell().RootCell()); }
WideString TCellInterface::GetParam(const WideString& name) { return Cell().GetParam(name); }
void TCellInterface::SetParam(const WideString& name, const WideString& value) { Cell().SetParam(name, value); }
std::int32_t TCellInterface::GetLeft() { return Cell().Left(); }
std::int32_t TCellInterface::GetTop() { return Cell().Top(); }
TBorderStyle TCellInterface::GetBorderStyle(std::int32_t index) { return Cell().Borders().GetStyle(index); }
void TCellInterface::SetBorderStyle(std::int32_t index, TBorderStyle style) { Cell().SetBorderStyle(index, style); }
std::int32_t TCellInterface::GetBorderColor(std::int32_t index) {
  return static_cast<std::int32_t>(ColorToRGB(Cell().Borders().GetColor(index)));
}
void TCellInterface::SetBorderColor(std::int32_t index, std::int32_t color) {
  Cell().SetBorderColor(index, static_cast<TColor>(color));
}
TCellOutType TCellInterface::GetOutType() { return Cell().OutType(); }
void TCellInterface::SetOutType(TCellOutType value) { Cell().SetOutType(value); }
std::int32_t TCellInterface::GetAsInteger() { return Cell().AsInteger(); }
void TCellInterface::SetAsInteger(std::int32_t value) { Cell().SetAsInteger(value); }
double TCellInterface::GetAsFloat() { return Cell().AsFloat(); }
void TCellInterface::SetAsFloat(double value) { Cell().SetAsFloat(value); }
// AsString is the same text as GetText/SetText; no separate conversion is made.
WideString TCellInterface::GetAsString() { return Cell().GetText(); }
void TCellInterface::SetAsString(const WideString& value) { Cell().SetText(value); }
TBrowseType TCellInterface::GetBrowseType() { return Cell().BrowseType(); }
void TCellInterface::SetBrowseType(TBrowseType value) { Cell().SetBrowseType(value); }
TInterfacePtr<ICell> TCellInterface::GetFirstCell() { return CellInterface(Cell().FirstCell()); }
WideString TCellInterface::GetTab() { return Cell().Tab(); }
void TCellInterface::SetTab(const WideString& value) { Cell().SetTab(value); }

// Always answers true. A cell with no owning control gets a nil control interface, which is
// uncounted and owned by the control.
WordBool TCellInterface::GetControl(TInterfacePtr<ICellControl>& control) {
  TCustomCellControl* owner = Cell().Owner();
  control = owner ? ControlInterface(owner) : nullptr;
  return true;
}

// True locks and false unlocks. Nothing here checks that calls are balanced.
void TCellInterface::Lock(WordBool value) {
  if (value)
    Cell().Lock();
  else
    Cell().Unlock();
}

WideString TCellInterface::GetSelfText() { return Cell().SelfText(); }
void TCellInterface::SetSelfText(const WideString& value) { Cell().SetSelfText(value); }
WideString TCellInterface::GetMask() { return Cell().Mask(); }
// Reading returns Mask() while writing goes through SetSelfMask.
void TCellInterface::SetMask(const WideString& value) { Cell().SetSelfMask(value); }

// ---- ICellVersion

WideString TCellInterface::GetDescription() { return u"Cell Document Editor"; }
std::int32_t TCellInterface::GetFirstNumber() { return 3218; }
std::int32_t TCellInterface::GetSecondNumber() { return 7001; }

}  // namespace tabrix
