/*
 * Caches aggregate totals per pair of data cell and value cell in a thread-local map. An entry is
 * valid while the global change counter is unchanged and while every data cell it depends on still
 * stands on its recorded record. A TKeptAggregate either finds a valid entry (Found) or pushes a
 * recording onto a thread-local stack. While the total is worked out, the static RecordRead,
 * PageRead and VariableRead calls add record dependencies to the open recordings or mark them
 * unkeepable. Keep stores the totals only if nothing spoiled them, and the destructor pops the
 * recording, so these objects must nest like scopes.
 */
#include "document/KeptAggregates.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <functional>
#include <unordered_map>
#include <vector>

#include "document/Cell.h"
#include "document/CellAggregates.h"
#include "document/CustomCellControl.h"
#include "document/EvaluationGuard.h"
#include "foundation/NumberText.h"

namespace tabrix {
namespace {

// A data cell and the record index it must still stand on for a kept entry to hold.
struct TRecordDependency {
  TCell* DataCell;
  std::int32_t Record;
};

struct TKey {
  TCell* DataCell;
  TCell* ValueCell;
  bool operator==(const TKey&) const = default;
};

struct TKeyHash {
  std::size_t operator()(const TKey& key) const {
    const std::size_t a = std::hash<const void*>()(key.DataCell);
    // Mixes the value cell's hash with the data cell's hash, a constant and shifts of the data
    // cell's hash, so swapping the two cells generally changes the hash.
    return a ^ (std::hash<const void*>()(key.ValueCell) + 0x9E3779B97F4A7C15ull + (a << 6) + (a >> 2));
  }
};

struct TEntry {
  TAggregateTotals Totals;
  std::vector<TRecordDependency> Records;
};

// One total being worked out: what it has read so far.
struct TRecording {
  TCell* DataCell;
  const TCustomCellControl* Control;
  // The size of the control's source list when recording began; VariableRead spoils only the
  // recordings made at this same size.
  std::size_t SourceDepth;
  // Both snapshots are compared again in Keep; if either moved while the total was worked out, the
  // totals are not kept.
  std::uint64_t ReadsWhileEvaluated;
  std::uint64_t Changes;
  std::vector<TRecordDependency> Records;
  bool Keepable = true;
};

// Changes of any document or its data so far.
std::atomic<std::uint64_t> gChanges{0};

thread_local std::unordered_map<TKey, TEntry, TKeyHash> gKept;
// The changes the kept totals were worked out after.
thread_local std::uint64_t gKeptChanges = 0;
// The totals being worked out, innermost last.
thread_local std::vector<TRecording> gRecordings;

std::int32_t CurrentRecord(TCell* dataCell) {
  TDataRecordAccess* access = DataRecordAccess();
  // Prefers the installed record access when there is one, else the cell's own record index.
  return access != nullptr ? access->RecordIndex(dataCell) : dataCell->RecordIndex();
}

// The totals being worked out outside the innermost one that walks
// `dataCell`'s records read its current record.
void NoteRecord(TCell* dataCell) {
  // Finds the innermost recording that walks dataCell itself: that recording visits every record,
  // so only the recordings nested inside it depend on the current record. With stack [A, B walks
  // X, C], noting X gives first = 2 and only C records X; if no recording walks X, first stays 0
  // and all of them record it.
  size_t first = 0;
  for (size_t i = gRecordings.size(); i-- > 0;) {
    if (gRecordings[i].DataCell == dataCell) {
      first = i + 1;
      break;
    }
  }
  // The innermost recording walks dataCell, so nothing nested inside it is left to record it.
  if (first >= gRecordings.size()) return;
  const std::int32_t record = CurrentRecord(dataCell);
  for (size_t i = first; i < gRecordings.size(); ++i) {
    std::vector<TRecordDependency>& records = gRecordings[i].Records;
    // Each data cell is recorded once per recording, at the record it stood on when first noted.
    if (std::none_of(records.begin(), records.end(),
                     [dataCell](const TRecordDependency& d) { return d.DataCell == dataCell; }))
      records.push_back({dataCell, record});
  }
}

// A data cell's records, and so the fields of one of them, depend on the
// records of every data cell it lies in.
void NoteRecordsAround(TCell* dataCell) {
  int depth = 0;
  // Walks out through the enclosing data cells, but at most kMaxClusterDepth + 1 of them.
  for (TCell* d = dataCell; d != nullptr && depth <= kMaxClusterDepth; d = d->DataParent(), ++depth) NoteRecord(d);
}

// An entry with no recorded data cells always holds.
bool Holds(const TEntry& entry) {
  return std::all_of(entry.Records.begin(), entry.Records.end(),
                     [](const TRecordDependency& d) { return CurrentRecord(d.DataCell) == d.Record; });
}

}  // namespace

void TAggregateTotals::Take(const UnicodeString& value) {
  ++Count;
  const double x = ExtractFloat(value);
  Sum += x;
  Least = std::min(Least, x);
  Greatest = std::max(Greatest, x);
}

TKeptAggregate::TKeptAggregate(TCell* dataCell, TCell* valueCell) : FDataCell(dataCell), FValueCell(valueCell) {
  // Outside an evaluation and a pass nothing is kept.
  if (TEvaluationGuard::Depth() == 0 && !TEvaluationPass::Open()) return;
  // The map is cleared lazily: the first construction after any DocumentChanged on any thread
  // drops every entry of this thread.
  const std::uint64_t changes = gChanges.load(std::memory_order_relaxed);
  if (gKeptChanges != changes) {
    gKept.clear();
    gKeptChanges = changes;
  }
  // An entry whose data cells moved to other records is ignored here and overwritten by the next
  // Keep for the same key.
  if (const auto it = gKept.find(TKey{dataCell, valueCell}); it != gKept.end() && Holds(it->second)) {
    FFound = it->second.Totals;
    // Whatever reads this total depends on the same records.
    for (const TRecordDependency& d : it->second.Records) NoteRecord(d.DataCell);
    return;
  }
  const TCustomCellControl* control = dataCell->Owner();
  gRecordings.push_back(TRecording{dataCell,
                                   control,
                                   control ? control->SourceList().size() : 0,
                                   TKeptValue::ReadsWhileEvaluated(),
                                   changes,
                                   {},
                                   true});
  FRecording = true;
  // Notes the parent rather than dataCell: this recording walks dataCell's records itself, while
  // the records dataCell has depend on the records its enclosing cells stand on.
  NoteRecordsAround(dataCell->DataParent());
}

TKeptAggregate::~TKeptAggregate() {
  // Pops the back, which is this object's recording only while constructions and destructions nest
  // in strict LIFO order.
  if (FRecording) gRecordings.pop_back();
}

void TKeptAggregate::Keep(const TAggregateTotals& totals) {
  if (!FRecording) return;
  TRecording& recording = gRecordings.back();
  // Not kept when a page or variable was read, when something read while evaluated, or when the
  // document changed during the work.
  if (!recording.Keepable || recording.ReadsWhileEvaluated != TKeptValue::ReadsWhileEvaluated() ||
      recording.Changes != gChanges.load(std::memory_order_relaxed))
    return;
  gKept.insert_or_assign(TKey{FDataCell, FValueCell}, TEntry{totals, recording.Records});
}

void TKeptAggregate::RecordRead(TCell* dataCell) {
  if (!gRecordings.empty()) NoteRecordsAround(dataCell);
}

void TKeptAggregate::PageRead() {
  // Spoils every open recording, the outer ones too, because each of them contains this read.
  for (TRecording& r : gRecordings) r.Keepable = false;
}

void TKeptAggregate::VariableRead(const TCustomCellControl* control) {
  if (gRecordings.empty() || control == nullptr) return;
  const std::size_t depth = control->SourceList().size();
  // Only the recordings of the same control, opened at the same source-list size, depend on this
  // variable.
  for (TRecording& r : gRecordings)
    if (r.Control == control && r.SourceDepth == depth) r.Keepable = false;
}

// Relaxed order is enough because readers only compare the count for inequality.
void TKeptAggregate::DocumentChanged() { gChanges.fetch_add(1, std::memory_order_relaxed); }

void TKeptAggregate::ForgetAll() {
  // Swapping with an empty map also frees the buckets, which clear alone would keep.
  if (!gKept.empty()) std::unordered_map<TKey, TEntry, TKeyHash>().swap(gKept);
}

}  // namespace tabrix
