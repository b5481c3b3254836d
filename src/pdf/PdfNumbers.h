#pragma once
// Number texts of PDF output. They never pass through the C library's locale:
// the decimal separator is always the point.

#include <cstddef>
#include <string>

namespace tabrix {

// Longest text PdfFormatFixed writes (sign, 16 integer digits, point, up to
// 15 decimals).
constexpr std::size_t kPdfMaxNumberText = 40;
// Magnitudes beyond this are written as this value: PDF readers cannot use
// them, and the text must stay bounded.
constexpr double kPdfMaxRealMagnitude = 1e15;

// `value` with exactly `decimals` decimals (0 to 15), rounded to nearest with
// exact halves away from zero. A result that rounds to zero is written
// without a minus sign. NaN writes as 0. Returns the length written to `out`
// (which must hold kPdfMaxNumberText bytes); no terminating zero.
std::size_t PdfFormatFixed(double value, unsigned decimals, char* out);

// Two decimals, then a trailing "0" dropped and ".00" dropped entirely:
// 12.34, 12.5, 12, -0.25; never "-0".
std::size_t PdfFormatReal(double value, char* out);

}  // namespace tabrix
