#pragma once
// The bounds the report engine puts on what a document may make it do. Each
// stands between a damaged document and an overflow or a layout without end.

#include <cstdint>

namespace tabrix {

// A margin read from a document that is larger than any sheet is taken as
// this many mm, so that no product with a resolution can overflow.
constexpr std::int32_t kMaxMarginMM = 100000;
// The most pages one report lays out, page rows and columns together. A
// document that needs more fails as a whole instead of filling the memory:
// a wider one before anything is laid out, a longer one at the page past
// the limit. It lies above the longest reports this system is made for (a
// table of 50 000 pages, stored in 900 MB, converts in about 6 GB) and far
// below what a damaged height or width asks for (millions of pages), whose
// layout it keeps to minutes.
constexpr std::int32_t kMaxReportPages = 100000;

}  // namespace tabrix
