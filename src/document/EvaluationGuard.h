#pragma once
// One bound on how deeply evaluations may nest inside each other.
//
// A cell's value may read other cells through variables, paths, aggregates
// and conditional texts, and those may read the first cell again. Every
// place where one evaluation can start another holds a TEvaluationGuard for
// its duration; the guards of one thread share one depth. The guard that
// would pass kMaxEvaluationDepth raises ECircularReference instead of
// entering, so a cycle ends as one failed evaluation and never as a stack
// overflow.
//
// Who catches: the outermost evaluation of a shown value (the guard whose
// IsOutermost() is true) turns ECircularReference into a visible result;
// EvaluateText and EvaluateCellText do so (see VarManager.h). Inner levels
// let it pass, so the whole cycle unwinds at once.

#include "platform/vcl/Exceptions.h"

namespace tabrix {

TABRIX_DECLARE_EXCEPTION(ECircularReference, Exception);

// Nested evaluations allowed at once. A chain of cells that read each other
// costs a few levels per cell, so this admits chains of a few hundred cells
// (running totals down a long table) while staying far below the stack.
inline constexpr int kMaxEvaluationDepth = 600;

// The message of ECircularReference, UTF-16.
UnicodeString CircularReferenceMessage();

class TEvaluationGuard {
 public:
  // Raises ECircularReference when the depth is already at the bound.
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
