#pragma once
// The bounds the report engine puts on what a document may make it do. Each
// stands between a damaged document and an overflow or a layout without end.

#include <cstdint>

namespace tabrix {

// A margin read from a document that is larger than any sheet is taken as
// this many mm, so that no product with a resolution can overflow.
constexpr std::int32_t kMaxMarginMM = 100000;
// A layout that has not finished after this many pages is stopped: every
// page prints at least one leaf, so only a damaged document gets here.
constexpr std::int32_t kMaxReportPages = 1000000;

}  // namespace tabrix
