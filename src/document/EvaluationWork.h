#pragma once
// The size of a document as its evaluations see it: the measure a pass's
// step limits grow with (TEvaluationPass, kEvaluationStepsPerUnit).
//
// Each cell counts one unit, and one more for every character of its
// formula or conditional text, since each name read there costs a few
// steps; a cell inside a data cell counts that many times over for each of
// its records (for a data cell inside another, its records in every record
// of the one around it), since it is evaluated once per record.

#include <cstdint>

namespace tabrix {

class TCell;

// Saturates at INT64_MAX; 0 for no cell.
std::int64_t EvaluationWorkUnits(TCell* root);

}  // namespace tabrix
