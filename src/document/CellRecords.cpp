/*
 * Turns a cell into a data cell that browses the records of a cluster, and keeps its visible
 * slots, scroll position and the cluster's current record in step. A cell with a BrowseType other
 * than btNone is a data cell, and its descendants are bound as fields of its cluster. Moving to a
 * record goes through SetRecordIndex, which maps the record onto a slot through DataScrollPos.
 * Moves and edits are wrapped in RecordOperation before and after calls, which raise the owner's
 * events. Field text goes through the cluster's datum, and the slot helpers at the end walk the
 * enclosing data cells from the outermost inward.
 */
#include "document/CellRecords.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "document/Cell.h"
#include "document/CellAggregates.h"
#include "document/CellPaths.h"
#include "document/Cluster.h"
#include "document/CustomCellControl.h"
#include "foundation/NumberText.h"
#include "platform/base/Numeric.h"
#include "platform/vcl/system/SysUtils.h"

namespace tabrix {

namespace {

// The data cells enclosing `cell` (not the cell itself), outermost first.
std::vector<TCell*> EnclosingDataCells(TCell* cell) {
  // The cells are gathered from the innermost outward and then reversed.
  std::vector<TCell*> cells;
  for (TCell* c = cell->Parent(); c; c = c->Parent())
    if (c->BrowseType() != btNone) cells.push_back(c);
  std::reverse(cells.begin(), cells.end());
  return cells;
}

// Every descendant of `cell` in pre-order, each child subtree in turn.
template <typename Proc>
void ForEachDescendant(TCell* cell, Proc proc) {
  // Each child's ForEach visits the child itself as well, so the whole subtree is covered but not
  // `cell`.
  for (TCell* child = cell->FirstCell(); child; child = child->NextCell()) child->ForEach(proc);
}

// Forwards to the data cell's own counters. SetRecordIndex moves the cluster directly: no slot or
// scroll update and no notification. A cell without a cluster is ignored.
class TClusterRecordAccess final : public TDataRecordAccess {
 public:
  std::int32_t RecordCount(TCell* dataCell) override { return dataCell->RecordCount(); }
  std::int32_t RecordIndex(TCell* dataCell) override { return dataCell->RecordIndex(); }
  void SetRecordIndex(TCell* dataCell, std::int32_t index) override {
    if (TCluster* cluster = dataCell->Cluster()) cluster->SetRecordIndex(index);
  }
};

}  // namespace

// One shared instance, created on first use.
TDataRecordAccess& ClusterRecordAccess() {
  static TClusterRecordAccess access;
  return access;
}

// A null cell gives the default range. Max never drops below 0, so 0 records give Max 0 and
// Position clamped into [Min, 0]. One page is the number of visible records.
TDataScrollRange DataScrollRange(TCell* dataCell) {
  TDataScrollRange range;
  if (!dataCell) return range;
  range.Max = std::max(0, dataCell->RecordCount() - 1);
  range.Position = std::clamp(dataCell->RecordIndex(), range.Min, range.Max);
  range.LargeChange = dataCell->VisibleRecordCount();
  return range;
}

// Defined here, where TCluster is a complete type.
void TCell::TClusterDeleter::operator()(TCluster* cluster) const { delete cluster; }

// ---- Becoming a data cell

void TCell::SetBrowseType(TBrowseType value) {
  // Setting the same type is a no-op. Any other change starts the view at the first record.
  if (value == FBrowseType) return;
  SetExtra(&TCellExtras::DataScrollPos, 0);
  // Binds a descendant as a field of `cluster` with `dataParent`.
  auto bind = [](TCell* cell, TCluster* cluster, TCell* dataParent) {
    if (cell->Name().empty()) cell->SetName(CellPath(cell));
    cell->Extras().Cluster = cluster->AddField(cell->Name());
    cell->Extras().DataParent = dataParent;
    cell->FOutLines.Exclude(olPageBreaker).Exclude(olRichText);
  };
  if (FBrowseType == btNone) {
    // One record spans the current extent: height for btDown, width for btRight. An extent of 0
    // binds nothing, but the type is still set.
    SetRawRecordSize(value == btDown ? Height() : Width());
    if (RecordSize() != 0) {
      TCellExtras& extras = Extras();
      // A cell that already has a cluster (a field of an outer data cell) binds its descendants to
      // that cluster. Otherwise it creates and owns a main cluster.
      if (!extras.Cluster) {
        extras.MainCluster.reset(new TCluster());
        extras.Cluster = extras.MainCluster.get();
      }
      TCluster* cluster = extras.Cluster;
      ForEachDescendant(this, [&](TCell* c) { bind(c, cluster, this); });
    }
    SetRawBrowseType(value);
  } else if (value == btNone) {
    // On leaving data mode, the cell shrinks back to one record's extent.
    if (FBrowseType == btDown)
      SetHeight(RecordSize());
    else
      SetWidth(RecordSize());
    SetRawRecordSize(0);
    SetRawBrowseType(btNone);
    // When the cell owns its cluster, the links are cleared on it and all descendants before the
    // cluster is freed, so no cell keeps a pointer to it.
    if (Cluster() && Cluster()->IsMainCluster()) {
      ForEach([](TCell* c) {
        c->SetExtra(&TCellExtras::Cluster, nullptr);
        c->SetExtra(&TCellExtras::DataParent, nullptr);
      });
      FExtras->MainCluster.reset();
    } else if (Cluster()) {
      TCluster* cluster = Cluster();
      TCell* dataParent = DataParent();
      ForEachDescendant(this, [&](TCell* c) { bind(c, cluster, dataParent); });
    }
  }
  Notify(this, ncChanged);
}

// Raw setters only: no binding, no notification. Extras are created only when there is a cluster
// to keep or extras already exist. A null cluster then frees any main cluster but leaves the
// Cluster pointer as it is.
void TCell::LoadDataCell(TBrowseType browseType, std::int32_t recordSize, std::unique_ptr<TCluster> cluster) {
  SetRawBrowseType(browseType);
  SetRawRecordSize(recordSize);
  TCluster* main = cluster.release();
  if (main || FExtras) Extras().MainCluster.reset(main);
  if (main) FExtras->Cluster = main;
}

// ---- Record geometry

std::int32_t TCell::RecordCount() const { return Cluster() ? Cluster()->GetRecordCount() : 0; }

void TCell::SetRecordSize(std::int32_t value) {
  if (FBrowseType == btNone) return;
  SetRawRecordSize(value);
  Notify(this, ncChanged);
}

std::int32_t TCell::VisibleRecordCount() {
  if (FBrowseType == btNone) return 1;
  // A record size of 0 or below (a cell that had no extent when it became a
  // data cell, or a stored one) holds no whole slots: it shows one.
  if (RecordSize() <= 0) return 1;
  // 64-bit arithmetic keeps Bottom − Top from overflowing. The +2 lets an extent up to 2 short of
  // a whole slot still count it: size 20 and extent 58 give 3 slots, extent 57 gives 2.
  const std::int64_t extent =
      FBrowseType == btDown ? static_cast<std::int64_t>(Bottom()) - Top() : static_cast<std::int64_t>(Right()) - Left();
  return ClampInt64ToInt32((extent + 2) / RecordSize());
}

// Rounds down, but never below 1. With size 20, an extent of 45 gives 2 and an extent of 10 gives
// 1.
std::int32_t TCell::SlotsInExtent(std::int32_t extent) const {
  if (FBrowseType == btNone || RecordSize() <= 0) return 1;
  return std::max(extent / RecordSize(), 1);
}

void TCell::SetVisibleRecordCount(std::int32_t value) {
  // Fields (cells with a data parent) and non-data cells keep their size. Otherwise the extent
  // becomes record size × max(value, 1), clamped to 32 bits.
  if (FBrowseType == btNone || DataParent()) return;
  const std::int32_t n = std::max(value, 1);
  const std::int32_t extent = ClampInt64ToInt32(static_cast<std::int64_t>(RecordSize()) * n);
  if (FBrowseType == btDown)
    SetHeight(extent);
  else
    SetWidth(extent);
  UpdateLinks();
}

std::int32_t TCell::GetRecordLeft() {
  const std::int32_t left = Left();
  // Only btRight cells are offset by the drawn slot. Left 100, slot 2 and size 30 give 160.
  return FBrowseType == btRight ? ClampInt64ToInt32(left + static_cast<std::int64_t>(FDrawRecord) * RecordSize())
                                : left;
}

std::int32_t TCell::GetRecordTop() {
  const std::int32_t top = Top();
  return FBrowseType == btDown ? ClampInt64ToInt32(top + static_cast<std::int64_t>(FDrawRecord) * RecordSize()) : top;
}

// Along the browse direction a record spans RecordSize. Across it, the record spans the cell.
std::int32_t TCell::GetRecordWidth() { return FBrowseType == btRight ? RecordSize() : Width(); }
std::int32_t TCell::GetRecordHeight() { return FBrowseType == btDown ? RecordSize() : Height(); }

// ---- The current record

std::int32_t TCell::RecordIndex() const { return Cluster() ? Cluster()->RecordIndex() : 0; }

void TCell::SetRecordIndex(std::int32_t value) {
  if (FBrowseType == btNone) return;
  const std::int32_t last = RecordCount() - 1;
  // A cell smaller than one record still shows one slot.
  const std::int32_t lastSlot = std::max(VisibleRecordCount(), 1) - 1;
  TCellExtras& extras = Extras();
  // The Bof and Eof flags record a request outside the range before it is clamped. First passes
  // −1, which sets Bof and lands on record 0.
  extras.Bof = value < 0;
  extras.Eof = value > last;
  // An empty cluster gives last = −1, so r is 0.
  const std::int32_t r = std::clamp(value, 0, std::max(last, 0));
  std::int32_t slot;
  if (r < extras.DataScrollPos) {
    extras.DataScrollPos = r;
    slot = 0;
  } else if (static_cast<std::int64_t>(r) > static_cast<std::int64_t>(extras.DataScrollPos) + lastSlot) {
    extras.DataScrollPos = r - lastSlot;
    slot = lastSlot;
  } else {
    slot = r - extras.DataScrollPos;
  }
  extras.CurrentRecord = extras.NewCurrentRecord = slot;
  SetDrawRecord(slot);
  if (Cluster()) Cluster()->SetRecordIndex(r);
  // The slot, draw record and cluster are all set before the notification and link updates run.
  Notify(this, ncRecordChanged);
  UpdateLinks();
}

void TCell::SetDataScrollPos(std::int32_t value) {
  // The window may not pass the end. With 10 records and 4 visible, positions run from 0 to 6.
  const std::int32_t most =
      std::max(ClampInt64ToInt32(static_cast<std::int64_t>(RecordCount()) - VisibleRecordCount()), 0);
  SetExtra(&TCellExtras::DataScrollPos, std::clamp(value, 0, most));
  Notify(this, ncChanged);
}

// An empty cell is at both ends. Otherwise Bof needs the flag set and the index at 0, and Eof
// needs the flag set and the index at the last record.
bool TCell::Bof() const { return (ExtrasValue().Bof && RecordIndex() == 0) || RecordCount() == 0; }
bool TCell::Eof() const { return (ExtrasValue().Eof && RecordIndex() == RecordCount() - 1) || RecordCount() == 0; }

void TCell::First() {
  RecordOperation(roMoving, true);
  // Asking for one record before the first sets Bof. Last passes RecordCount, one past the end, to
  // set Eof the same way.
  SetRecordIndex(-1);
  RecordOperation(roMoving, false);
}

void TCell::Prior() {
  RecordOperation(roMoving, true);
  // Prior at record 0 asks for −1, which sets Bof and stays at 0. The 64-bit step cannot overflow.
  SetRecordIndex(ClampInt64ToInt32(static_cast<std::int64_t>(RecordIndex()) - 1));
  RecordOperation(roMoving, false);
}

void TCell::Next() {
  RecordOperation(roMoving, true);
  SetRecordIndex(ClampInt64ToInt32(static_cast<std::int64_t>(RecordIndex()) + 1));
  RecordOperation(roMoving, false);
}

void TCell::Last() {
  RecordOperation(roMoving, true);
  SetRecordIndex(RecordCount());
  RecordOperation(roMoving, false);
}

// ---- Record operations

void TCell::RecordOperation(TCellRecordOperation operation, bool before) {
  TCustomCellControl* control = FOwner;
  if (before) {
    // A modify at or past the end (for example index 0 of an empty cluster) is first reported to
    // both handlers as an insert, then as the modify.
    if (operation == roModify && RecordCount() <= RecordIndex()) {
      if (control && control->BeforeRecordOperation) control->BeforeRecordOperation(this, roInsert);
      if (control && control->AfterRecordOperation) control->AfterRecordOperation(this, roInsert);
    }
    if (control && control->BeforeRecordOperation) control->BeforeRecordOperation(this, operation);
    return;
  }
  if (operation == roModify) {
    // After a modify, each field with a cluster but no datum yet is filled. An olAutoInc field
    // writes the integer taken from its FText plus one (FText "7" becomes "8"). An olDefault field
    // writes its FText unchanged.
    ForEachDescendant(this, [](TCell* field) {
      if (!field->Cluster() || field->Cluster()->GetDatum()) return;
      if (field->FOutLines.Contains(olAutoInc)) {
        field->FText = IntToStr(static_cast<std::int64_t>(ExtractInteger(field->FText)) + 1);
        field->Cluster()->SetText(field->FText);
        field->Notify(field, ncAutoText);
      } else if (field->FOutLines.Contains(olDefault)) {
        field->Cluster()->SetText(field->FText);
        field->Notify(field, ncAutoText);
      }
    });
  }
  if (control && control->AfterRecordOperation) control->AfterRecordOperation(this, operation);
}

void TCell::Delete() {
  if (FBrowseType == btNone) return;
  RecordOperation(roDelete, true);
  // Lands where the cluster's Delete points. Without a cluster it lands on −1, which clamps to 0
  // and sets Bof.
  SetRecordIndex(Cluster() ? Cluster()->Delete() : -1);
  RecordOperation(roDelete, false);
  // Unlinked cells lose one slot. ncRecalc lets aggregates follow the removed record.
  if (LinkedCell().empty()) SetVisibleRecordCount(VisibleRecordCount() - 1);
  Notify(this, ncRecalc);
}

void TCell::Insert() {
  if (FBrowseType == btNone) return;
  RecordOperation(roInsert, true);
  // The cell grows by one slot before the new record becomes current, so that record fits in the
  // window. An empty cell keeps its size.
  if (LinkedCell().empty() && RecordCount() > 0) SetVisibleRecordCount(VisibleRecordCount() + 1);
  SetRecordIndex(Cluster() ? Cluster()->Insert() : -1);
  RecordOperation(roInsert, false);
}

void TCell::Append() {
  if (FBrowseType == btNone) return;
  RecordOperation(roInsert, true);
  if (LinkedCell().empty() && RecordCount() > 0) SetVisibleRecordCount(VisibleRecordCount() + 1);
  std::int32_t r = Cluster() ? Cluster()->Append() : -1;
  // The cluster's answer is capped at the last record index. A negative result passes through to
  // SetRecordIndex.
  if (r >= 0) r = std::min(r, RecordCount() - 1);
  SetRecordIndex(r);
  RecordOperation(roInsert, false);
}

// ---- Field values

UnicodeString TCell::RecordText() {
  // Cells that are not fields hold their own text. A field without a datum reads as empty.
  if (!Cluster() || !DataParent()) return FText;
  TDatum* datum = Cluster()->GetDatum();
  return datum ? datum->GetText() : UnicodeString();
}

void TCell::SetRecordText(const UnicodeString& value) {
  if (!Cluster() || !DataParent()) {
    FText = value;
    Notify(this, ncChanged);
    return;
  }
  // A field edit is wrapped in its data parent's roModify calls, so auto values are filled and the
  // owner's handlers run.
  TCell* dataCell = DataParent();
  dataCell->RecordOperation(roModify, true);
  Cluster()->SetText(value);
  dataCell->RecordOperation(roModify, false);
  Notify(this, ncChanged);
}

// ---- Slots hit, drawn and printed

void TCell::ApplyCurrentRecord() {
  // Outermost first, so each cluster is positioned before the clusters inside it. The pending hit
  // slot becomes both the drawn and the current slot. Moving events fire only when the record
  // actually changes.
  for (TCell* d : EnclosingDataCells(this)) {
    d->SetDrawRecord(d->NewCurrentRecord());
    d->SetCurrentRecord(d->FDrawRecord);
    if (!d->Cluster()) continue;
    const std::int32_t record =
        ClampInt64ToInt32(static_cast<std::int64_t>(d->DataScrollPos()) + d->NewCurrentRecord());
    if (record != d->RecordIndex()) {
      d->RecordOperation(roMoving, true);
      d->Cluster()->SetRecordIndex(record);
      d->UpdateLinks();
      d->RecordOperation(roMoving, false);
    } else {
      d->Cluster()->SetRecordIndex(record);
      d->UpdateLinks();
    }
  }
}

void TCell::RestoreSizingRecord() {
  for (TCell* d : EnclosingDataCells(this)) {
    // Drops a pending hit slot, then draws the sizing slot and points the cluster at the record in
    // that slot.
    d->SetExtra(&TCellExtras::NewCurrentRecord, d->CurrentRecord());
    d->SetDrawRecord(d->SizingRecord());
    if (d->Cluster())
      d->Cluster()->SetRecordIndex(
          ClampInt64ToInt32(static_cast<std::int64_t>(d->DataScrollPos()) + d->SizingRecord()));
  }
}

void TCell::ForgetHitRecord() {
  for (TCell* d : EnclosingDataCells(this)) d->SetExtra(&TCellExtras::NewCurrentRecord, d->CurrentRecord());
}

bool TCell::IsNewRecordCurrent() {
  // False as soon as any enclosing data cell has a pending hit slot that differs from its current
  // slot.
  for (TCell* d : EnclosingDataCells(this))
    if (d->CurrentRecord() != d->NewCurrentRecord()) return false;
  return true;
}

bool TCell::IsDrawRecordCurrent() {
  for (TCell* d : EnclosingDataCells(this))
    if (d->CurrentRecord() != d->FDrawRecord) return false;
  return true;
}

bool TCell::IsPrintFinished() {
  const std::vector<TCell*> cells = EnclosingDataCells(this);
  // Compares the FIsPrinted of the outermost enclosing data cell with 2, or the cell's own
  // FIsPrinted when no data cell encloses it.
  return (cells.empty() ? FIsPrinted : cells.front()->FIsPrinted) == 2;
}

void TCell::SelectRecordSlot(std::int32_t slot) {
  // Draws the slot and points the cluster at the record in it. CurrentRecord is left unchanged and
  // nothing is notified.
  SetDrawRecord(slot);
  if (Cluster()) Cluster()->SetRecordIndex(ClampInt64ToInt32(static_cast<std::int64_t>(DataScrollPos()) + slot));
}

void TCell::RestoreCurrentSlot() { SelectRecordSlot(CurrentRecord()); }

}  // namespace tabrix
