#pragma once
// Double-to-integer conversions without undefined behaviour.
//
// The platform's Round rounds halves to even (the FPU's default mode);
// Trunc cuts toward zero. Where the platform would raise or give an
// arbitrary pattern for NaN, infinities or values beyond the integer range,
// these answer a defined value instead: NaN gives 0 and everything else is
// clamped to the target range.

#include <cstdint>

#include "platform/base/Numeric.h"

namespace tabrix {

// Nearest integer, halves to even (2.5 -> 2, 3.5 -> 4, -2.5 -> -2).
std::int64_t Round(double value);
// Toward zero.
std::int64_t Trunc(double value);
// The whole part and the fractional part as doubles (Int(-2.5) = -2,
// Frac(-2.5) = -0.5); NaN and infinities give NaN for Frac and themselves
// for Int.
double Int(double value);
double Frac(double value);

// `value` truncated toward zero and clamped to the 64-bit or 32-bit range;
// NaN gives 0.
std::int64_t TruncToInt64(double value);
std::int32_t TruncToInt32(double value);
// Round (halves to even) clamped to the 32-bit range; NaN gives 0.
std::int32_t RoundHalfEvenToInt32(double value);
// Nearest integer as a double, halves to even; NaN and infinities unchanged.
double RoundHalfEven(double value);

}  // namespace tabrix
