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

// Replaces the step limit of this thread and answers the previous one
// (tests use small limits).
std::int64_t SetEvaluationStepLimit(std::int64_t limit);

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

}  // namespace tabrix
