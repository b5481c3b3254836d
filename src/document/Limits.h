#pragma once
// The bounds the document engine puts on what a stored document may claim
// and on the work its formulas may cause. Each stands between a crafted or
// damaged document and an exhausted stack or a hang; what happens beyond a
// bound is said where it is checked.

#include <cstdint>

namespace tabrix {

// Cells nest at most this deep below the root. Deeper stored trees are
// refused before they are read, and the writer refuses to store a tree it
// could not read back, so that neither direction exhausts the stack.
inline constexpr int kMaxCellDepth = 1000;
// Datums and clusters nest one level per nested data cell. Stored data
// nested deeper than this is refused before it is read.
inline constexpr int kMaxClusterDepth = 128;

// Parentheses nested deeper than this make a text no expression, so that no
// input can drive the evaluator's recursion down the stack.
inline constexpr int kMaxExpressionNesting = 64;
// Parentheses nested deeper than this make a formula malformed.
inline constexpr int kMaxFormulaNesting = 64;

// Nested evaluations allowed at once. A chain of cells that read each other
// costs a few levels per cell, so this admits chains of a few hundred cells
// (running totals down a long table) while staying far below the stack.
inline constexpr int kMaxEvaluationDepth = 600;
// Guards one outermost evaluation may open in all: far more than the cells
// of any document read for one value (an aggregate over a long table
// included), far less than a hang. Tests may set a smaller one.
inline constexpr std::int64_t kDefaultEvaluationStepLimit = 1'000'000;
// Guards all the evaluations of one pass over a document (a report laid
// out into pages) may open together: a few seconds of work, where
// the evaluations of a document each under its own limit could otherwise
// add up to hours. Tests may set a smaller one.
inline constexpr std::int64_t kDefaultEvaluationPassStepLimit = 50'000'000;
// Within a pass both limits rise to this many steps per work unit of the
// document (EvaluationWork.h): far more than a report spends per unit when
// its work grows with its size.
inline constexpr std::int64_t kEvaluationStepsPerUnit = 100;

}  // namespace tabrix
