#pragma once
// The bounds the converter puts on what an envelope's stamps and a
// document's pages may ask for, so that no input file makes it overflow its
// arithmetic or allocate a huge bitmap.

#include <cstddef>

namespace tabrix {

// A stamp's text width in pixels; larger values are ignored.
constexpr int kMaxStampWidth = 4096;
// A stamp's frame pen width in pixels; larger values are ignored.
constexpr int kMaxStampPenWidth = 64;
// A stamp's font size in points; larger values are ignored.
constexpr int kMaxStampFontSize = 512;
// A stamp's bitmap height in pixels; rows that would start below it are left
// out.
constexpr int kMaxStampHeight = 8192;
// UTF-16 units of one stamp header, row or footer text that are laid out.
constexpr std::size_t kMaxStampTextLength = std::size_t{1} << 16;

// A page side in points or pixels (200 inches of PDF points), so that no
// document can ask for a page bitmap beyond reason.
constexpr int kMaxPageSide = 14400;

}  // namespace tabrix
