#pragma once
// MulDiv as Windows computes it: the 64-bit product divided with rounding of
// halves away from zero; -1 when the divisor is 0 or the result leaves the
// 32-bit range. Layout code scales every coordinate through it, so its ties
// decide where lines break.

#include <cstdint>

namespace tabrix {

std::int32_t MulDiv(std::int32_t number, std::int32_t numerator, std::int32_t denominator);

// -MulDiv(...), for the font sizes and heights that turn into each other
// this way: the one result whose negation leaves the 32-bit range (a
// quotient of exactly -2^31, which sizes read from files can give) becomes
// the largest positive value.
std::int32_t NegMulDiv(std::int32_t number, std::int32_t numerator, std::int32_t denominator);

}  // namespace tabrix
