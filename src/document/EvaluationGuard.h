#pragma once
// Bounds on how deeply, and how long, evaluations may nest inside each other.
//
// A cell's value may read other cells through variables, paths, aggregates
// and conditional texts, and those may read the first cell again. Every
// place where one evaluation can start another holds a TEvaluationGuard for
// its duration; the guards of one thread share one depth. The guard that
// would pass kMaxEvaluationDepth raises ECircularReference instead of
// entering, so a cycle ends as one failed evaluation and never as a stack
// overflow. Variables that each read the next one several times grow the
// work exponentially without any cycle; the guards opened under one
// outermost guard are therefore also counted, and the one past the step
// limit raises EEvaluationTooLong.
//
// Who catches: the outermost evaluation of a shown value (the guard whose
// IsOutermost() is true) turns an EEvaluationLimit into its message as the
// result; EvaluateText and EvaluateCellText do so (see VarManager.h). Inner
// levels let it pass, so the whole evaluation unwinds at once.
//
// Within one outermost evaluation a cell's value is kept once worked out
// (TKeptValue below), so that a value read many times over is evaluated
// once; a total over the records of a data cell is kept for a whole pass
// (KeptAggregates.h). A pass over a whole document opens a TEvaluationPass:
// the steps of all its evaluations together are bounded as well. A report
// laid out into pages (preview, print, the converter) is such a pass;
// painting a window opens none, each of its values bounded by the step
// limit alone.

#include <cstdint>

#include "document/Limits.h"
#include "platform/vcl/system/Exceptions.h"

namespace tabrix {

TABRIX_DECLARE_EXCEPTION(EEvaluationLimit, Exception);
TABRIX_DECLARE_EXCEPTION(ECircularReference, EEvaluationLimit);
TABRIX_DECLARE_EXCEPTION(EEvaluationTooLong, EEvaluationLimit);

// The messages of the two limits, UTF-16.
UnicodeString CircularReferenceMessage();
UnicodeString EvaluationTooLongMessage();

// Both limits grow with the document a pass goes over: a report whose
// work grows in proportion to its document is then never cut short, while
// a small document whose formulas multiply their work still ends within
// the fixed least limits of Limits.h.

// Puts a fixed step limit in place of the one of this thread and answers
// the previous one (tests use small limits); 0 gives back the limit that
// grows with a pass's document.
std::int64_t SetEvaluationStepLimit(std::int64_t limit);
// The same for the step limit of a whole pass.
std::int64_t SetEvaluationPassStepLimit(std::int64_t limit);
// The least limits, which a pass's document may raise (tests lower them to
// show that it does).
struct TEvaluationStepFloors {
  std::int64_t Evaluation = kDefaultEvaluationStepLimit;
  std::int64_t Pass = kDefaultEvaluationPassStepLimit;
};
TEvaluationStepFloors SetEvaluationStepFloors(TEvaluationStepFloors floors);
// The steps (guards opened) of this thread so far: the work its
// evaluations did, which tests and benchmarks read.
std::int64_t EvaluationSteps();

class TEvaluationGuard {
 public:
  // Raises ECircularReference when the depth is already at the bound, and
  // EEvaluationTooLong when the steps of the outermost evaluation run out.
  TEvaluationGuard();
  ~TEvaluationGuard();
  TEvaluationGuard(const TEvaluationGuard&) = delete;
  TEvaluationGuard& operator=(const TEvaluationGuard&) = delete;

  // True for the guard that opened the first level of this thread.
  bool IsOutermost() const { return FOutermost; }
  // The levels open on this thread.
  static int Depth();

 private:
  bool FOutermost;
};

// A pass over a document: from its start to its end every evaluation of
// this thread also spends the steps of the pass (nested passes join the
// outermost one). Once the pass limit is spent, every guard but an
// outermost one raises EEvaluationTooLong, so that each value evaluated
// afterwards shows the message, as one evaluation past its own limit does;
// texts that need no evaluation show as they are.
class TEvaluationPass {
 public:
  // `workUnits` is the size of the document the pass goes over
  // (EvaluationWorkUnits); each unit allows kEvaluationStepsPerUnit steps
  // to one evaluation and to the pass, above the least limits.
  explicit TEvaluationPass(std::int64_t workUnits = 0);
  ~TEvaluationPass();
  TEvaluationPass(const TEvaluationPass&) = delete;
  TEvaluationPass& operator=(const TEvaluationPass&) = delete;

  // True while the pass open on this thread has spent its steps: a text
  // made now may be the message instead of what the next pass shows.
  static bool Spent();
  // True while a pass is open on this thread.
  static bool Open();
};

// A cell's value kept for the rest of the outermost evaluation open on this
// thread. The value of a cell may depend on where the evaluation stands: on
// the cell whose paths are being resolved (the source cell), on the records
// its data cells are on, and on the cells whose formulas are being worked
// out (a cell read while its own formula is evaluated gives its raw value).
// A value is therefore kept for one cell and source cell, until a data cell
// moves to another record (RecordsMoved), and not at all when a cell being
// worked out was read while it was evaluated (FormulaReadWhileEvaluated).
// Outside an evaluation nothing is kept.
class TKeptValue {
 public:
  // Looks the value up; `cell` and `source` are compared as addresses only.
  TKeptValue(const void* cell, const void* source);
  TKeptValue(const TKeptValue&) = delete;
  TKeptValue& operator=(const TKeptValue&) = delete;

  // The value kept earlier in this evaluation, or null.
  const UnicodeString* Found() const { return FFound; }
  // Keeps the value just worked out, unless the evaluation reached a cell
  // being worked out meanwhile.
  void Keep(const UnicodeString& value);

  // A data cell moved to another record: no value kept so far holds.
  static void RecordsMoved();
  // A cell whose formula is being worked out was read (and gave its raw
  // value): the values being worked out around it hold only here.
  static void FormulaReadWhileEvaluated();
  // Such reads so far on this thread: work that saw none holds elsewhere.
  static std::uint64_t ReadsWhileEvaluated();

 private:
  const void* FCell;
  const void* FSource;
  const UnicodeString* FFound = nullptr;
  std::uint64_t FReadsWhileEvaluated = 0;
  bool FActive = false;
};

}  // namespace tabrix
