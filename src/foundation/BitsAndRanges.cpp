/*
 * Small integer and double helpers: font-style bit packing, clamped single-bit access, range tests
 * and a pointer search, plus truncation, rounding and whole-number division of doubles. These
 * build on one another: RoundHalfUp and FloatDiv use IntPart, and FloatMod uses FloatDiv.
 */
#include "foundation/BitsAndRanges.h"

#include <algorithm>
#include <cmath>

#include "platform/vcl/format/Rounding.h"

namespace tabrix {

namespace {
constexpr double kLimit = 2147483647.0;
constexpr double kBias = 1e-5;

// Out-of-range bit numbers are clamped, so bit 40 acts on bit 31 and bit -3 on bit 0, and the
// shift never exceeds 31.
unsigned BitMask(std::int32_t bit) { return 1u << std::clamp(bit, 0, 31); }
}  // namespace

TFontStyles IntToFontStyles(std::int32_t value) {
  TFontStyles s;
  if (value & 1) s.Include(fsBold);
  if (value & 2) s.Include(fsItalic);
  if (value & 4) s.Include(fsUnderline);
  if (value & 8) s.Include(fsStrikeOut);
  return s;
}

std::int32_t FontStylesToInt(TFontStyles styles) {
  return (styles.Contains(fsBold) ? 1 : 0) | (styles.Contains(fsItalic) ? 2 : 0) |
         (styles.Contains(fsUnderline) ? 4 : 0) | (styles.Contains(fsStrikeOut) ? 8 : 0);
}

bool TestBit(std::int32_t value, std::int32_t bit) { return (static_cast<std::uint32_t>(value) & BitMask(bit)) != 0; }

void SetBit(std::int32_t& value, std::int32_t bit, bool state) {
  std::uint32_t v = static_cast<std::uint32_t>(value);
  v = state ? (v | BitMask(bit)) : (v & ~BitMask(bit));
  value = static_cast<std::int32_t>(v);
}

std::int32_t ClampInt(std::int32_t min, std::int32_t max, std::int32_t value) {
  return std::max(min, std::min(max, value));
}

bool InRange(std::int32_t value, std::int32_t min, std::int32_t max) { return min <= value && value <= max; }

std::int32_t ZeroIfNegative(std::int32_t value) { return value < 0 ? 0 : value; }

double MinFloat(double a, double b) { return b > a ? a : b; }

double MaxFloat(double a, double b) { return a > b ? a : b; }

std::int32_t CompareInt(std::int32_t a, std::int32_t b) { return a < b ? -1 : a > b ? 1 : 0; }

std::int32_t IndexOfPtr(const void* p, std::span<const void* const> items, std::int32_t high) {
  // Worked in 64 bits so that an empty span gives last = -1, and a negative high ends the loop at
  // once.
  std::int64_t last = std::min<std::int64_t>(high, static_cast<std::int64_t>(items.size()) - 1);
  for (std::int64_t i = 0; i <= last; ++i)
    if (items[static_cast<size_t>(i)] == p) return static_cast<std::int32_t>(i);
  return -1;
}

double IntPart(double x) {
  if (std::isnan(x)) return 0.0;
  return std::trunc(x);
}

double RoundHalfUp(double x) {
  if (x >= -kLimit && x <= kLimit) {
    x += kBias;
    double whole = IntPart(x);
    // For example, 1.5 becomes 1.50001; its whole part 1 adds a second bias, and 1.50002 rounds to
    // 2. Likewise -2.5 becomes -2.49999, which rounds to -2.
    if (whole >= -1.0 && whole <= 1.0) x += kBias;
    return RoundHalfEven(x);
  }
  // Outside the range, 3000000000.5 has fraction 0.5 and gives 3000000001, while -3000000000.5
  // gives -3000000001.
  double f = Frac(x);
  double adjust = 0.0;
  if (f < 0 && -f >= 0.5)
    adjust = -1.0;
  else if (f >= 0.5)
    adjust = 1.0;
  return IntPart(x) + adjust;
}

double FloatDiv(double a, double b) {
  double divisor = IntPart(b);
  if (divisor == 0.0) return 0.0;
  return IntPart(IntPart(a) / divisor);
}

// b is used untruncated here: FloatMod(7.9, 2.6) is 7.9 - 2.6 * 3, which is about 0.1.
double FloatMod(double a, double b) { return a - b * FloatDiv(a, b); }

}  // namespace tabrix
