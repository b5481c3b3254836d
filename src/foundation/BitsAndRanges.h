#pragma once
// Font-style bits, single bits of an integer, clamping and range tests, and
// the rounding and whole-number division of doubles that the money and
// number-word routines and the formula evaluator build on.

#include <cstdint>
#include <span>

#include "platform/vcl/graphics/FontStyles.h"

namespace tabrix {

// Bit 1 bold, 2 italic, 4 underline, 8 strike-out; other bits are ignored.
TFontStyles IntToFontStyles(std::int32_t value);
std::int32_t FontStylesToInt(TFontStyles styles);

// Bit numbers are clamped to 0..31.
bool TestBit(std::int32_t value, std::int32_t bit);
void SetBit(std::int32_t& value, std::int32_t bit, bool state);

// max(min, min(max, value)): `min` wins when max < min.
std::int32_t ClampInt(std::int32_t min, std::int32_t max, std::int32_t value);
bool InRange(std::int32_t value, std::int32_t min, std::int32_t max);
std::int32_t ZeroIfNegative(std::int32_t value);
double MinFloat(double a, double b);
double MaxFloat(double a, double b);
std::int32_t CompareInt(std::int32_t a, std::int32_t b);
// The first index in 0..high holding `p`; -1 when none. `high` beyond the
// items is bounded by them.
std::int32_t IndexOfPtr(const void* p, std::span<const void* const> items, std::int32_t high);

// X truncated toward zero. Every double beyond the 64-bit range is already
// whole and is returned as it is (infinities too); NaN gives 0.
double IntPart(double x);
// Halves away from zero for the amounts of documents: inside the 32-bit
// range a bias of 1E-5 (twice that near zero) ahead of a to-even rounding,
// so 2.5 gives 3, -2.5 gives -2, 0.5 gives 1 and -0.5 gives 0; outside it
// the fraction decides (.5 and more away from zero).
double RoundHalfUp(double x);
// IntPart(IntPart(a) / IntPart(b)); 0 when IntPart(b) is 0.
double FloatDiv(double a, double b);
// a - b * FloatDiv(a, b) (so a itself when IntPart(b) is 0).
double FloatMod(double a, double b);

}  // namespace tabrix
