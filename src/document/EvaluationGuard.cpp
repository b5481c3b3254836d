#include "document/EvaluationGuard.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <unordered_map>

#include "document/KeptAggregates.h"
#include "platform/vcl/format/Format.h"
#include "platform/win/strings/CodePages.h"

namespace tabrix {
namespace {

thread_local int gDepth = 0;
thread_local std::int64_t gSteps = 0;
thread_local std::int64_t gAllSteps = 0;

thread_local int gPassDepth = 0;
thread_local std::int64_t gPassSteps = 0;
thread_local std::int64_t gPassUnits = 0;

// Fixed limits set by tests (0: none), the least limits, and the limits in
// force.
thread_local std::int64_t gFixedStepLimit = 0;
thread_local std::int64_t gFixedPassStepLimit = 0;
thread_local TEvaluationStepFloors gFloors;
thread_local std::int64_t gStepLimit = kDefaultEvaluationStepLimit;
thread_local std::int64_t gPassStepLimit = kDefaultEvaluationPassStepLimit;

void UpdateLimits() {
  const std::int64_t scaled =
      gPassDepth > 0 && gPassUnits > 0
          ? (gPassUnits > INT64_MAX / kEvaluationStepsPerUnit ? INT64_MAX : gPassUnits * kEvaluationStepsPerUnit)
          : 0;
  gStepLimit = gFixedStepLimit > 0 ? gFixedStepLimit : std::max(gFloors.Evaluation, scaled);
  gPassStepLimit = gFixedPassStepLimit > 0 ? gFixedPassStepLimit : std::max(gFloors.Pass, scaled);
}

struct TKeptKey {
  const void* Cell;
  const void* Source;
  bool operator==(const TKeptKey&) const = default;
};

struct TKeptKeyHash {
  std::size_t operator()(const TKeptKey& key) const {
    const std::size_t a = std::hash<const void*>()(key.Cell);
    return a ^ (std::hash<const void*>()(key.Source) + 0x9E3779B97F4A7C15ull + (a << 6) + (a >> 2));
  }
};

struct TKeptEntry {
  UnicodeString Value;
  std::uint64_t Records;
};

// The values of the outermost evaluation open on this thread; emptied when
// it ends.
thread_local std::unordered_map<TKeptKey, TKeptEntry, TKeptKeyHash> gKept;
// Moves of data cells to other records, and reads of cells being worked
// out, so far on this thread.
thread_local std::uint64_t gRecordMoves = 0;
thread_local std::uint64_t gReadsWhileEvaluated = 0;

// A large table of an earlier evaluation is given back rather than cleared
// bucket by bucket at the end of every later one.
constexpr std::size_t kKeptBucketsKept = 1024;

void ForgetKeptValues() {
  if (gKept.empty()) return;
  if (gKept.bucket_count() > kKeptBucketsKept)
    std::unordered_map<TKeptKey, TKeptEntry, TKeptKeyHash>().swap(gKept);
  else
    gKept.clear();
}

}  // namespace

UnicodeString CircularReferenceMessage() {
  return Format(U("Циклическая ссылка: вычисление превысило глубину вложенности %d"), {kMaxEvaluationDepth});
}

UnicodeString EvaluationTooLongMessage() {
  return Format(U("Слишком долгое вычисление: превышено число шагов %d"), {gStepLimit});
}

namespace {

UnicodeString PassTooLongMessage() {
  return Format(U("Слишком долгое вычисление: документ превысил число шагов %d"), {gPassStepLimit});
}

}  // namespace

std::int64_t SetEvaluationStepLimit(std::int64_t limit) {
  const std::int64_t previous = gFixedStepLimit;
  gFixedStepLimit = std::max<std::int64_t>(limit, 0);
  UpdateLimits();
  return previous;
}

std::int64_t SetEvaluationPassStepLimit(std::int64_t limit) {
  const std::int64_t previous = gFixedPassStepLimit;
  gFixedPassStepLimit = std::max<std::int64_t>(limit, 0);
  UpdateLimits();
  return previous;
}

TEvaluationStepFloors SetEvaluationStepFloors(TEvaluationStepFloors floors) {
  const TEvaluationStepFloors previous = gFloors;
  gFloors = floors;
  UpdateLimits();
  return previous;
}

std::int64_t EvaluationSteps() { return gAllSteps; }

TEvaluationGuard::TEvaluationGuard() : FOutermost(gDepth == 0) {
  if (FOutermost) gSteps = 0;
  if (gDepth >= kMaxEvaluationDepth) throw ECircularReference(CircularReferenceMessage());
  ++gAllSteps;
  if (++gSteps > gStepLimit) throw EEvaluationTooLong(EvaluationTooLongMessage());
  // The outermost guard only counts: its caller turns the limits into the
  // message, and it is the first inner guard that raises.
  if (gPassDepth > 0 && ++gPassSteps > gPassStepLimit && !FOutermost) throw EEvaluationTooLong(PassTooLongMessage());
  ++gDepth;
}

TEvaluationGuard::~TEvaluationGuard() {
  if (--gDepth != 0) return;
  ForgetKeptValues();
  // Totals over records are kept for a whole pass.
  if (gPassDepth == 0) TKeptAggregate::ForgetAll();
}

int TEvaluationGuard::Depth() { return gDepth; }

TEvaluationPass::TEvaluationPass(std::int64_t workUnits) {
  if (gPassDepth++ == 0) {
    gPassSteps = 0;
    gPassUnits = 0;
    TKeptAggregate::ForgetAll();
  }
  gPassUnits = std::max(gPassUnits, workUnits);
  UpdateLimits();
}

TEvaluationPass::~TEvaluationPass() {
  if (--gPassDepth != 0) return;
  gPassUnits = 0;
  TKeptAggregate::ForgetAll();
  UpdateLimits();
}

bool TEvaluationPass::Spent() { return gPassDepth > 0 && gPassSteps > gPassStepLimit; }

bool TEvaluationPass::Open() { return gPassDepth > 0; }

TKeptValue::TKeptValue(const void* cell, const void* source)
    : FCell(cell), FSource(source), FReadsWhileEvaluated(gReadsWhileEvaluated), FActive(gDepth > 0) {
  if (!FActive) return;
  const auto it = gKept.find(TKeptKey{cell, source});
  if (it != gKept.end() && it->second.Records == gRecordMoves) FFound = &it->second.Value;
}

void TKeptValue::Keep(const UnicodeString& value) {
  if (!FActive || gReadsWhileEvaluated != FReadsWhileEvaluated) return;
  gKept.insert_or_assign(TKeptKey{FCell, FSource}, TKeptEntry{value, gRecordMoves});
}

void TKeptValue::RecordsMoved() { ++gRecordMoves; }

void TKeptValue::FormulaReadWhileEvaluated() { ++gReadsWhileEvaluated; }

std::uint64_t TKeptValue::ReadsWhileEvaluated() { return gReadsWhileEvaluated; }

}  // namespace tabrix
