/*
 * Tests check the rounding and integer-scaling helpers against tables of inputs and expected
 * results. Round is expected to send halves to even and Trunc to cut toward zero; both saturate at
 * the int64 limits, with NaN giving 0. The 32-bit variants clamp to the int32 range, and
 * RoundHalfEvenToInt32 must agree with TruncToInt32 of RoundHalfEven across edge values and a
 * sweep of over 800000 inputs. MulDiv is expected to round halves away from zero and return -1 on
 * a zero divisor or overflow, while NegMulDiv negates the quotient, turning 2^31 into INT32_MAX.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/vcl/format/Rounding.h"
#include "platform/win/gdi/MulDiv.h"

namespace tabrix {
namespace {

// NaN and the infinities feed the saturation rows: NaN is expected to give 0, and ±infinity the
// matching limit.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(Rounding, RoundHalvesToEvenTruncTowardZero) {
  struct Case {
    double value;
    // The literal 9223372036854775807.0 becomes 2^63 as a double, one past INT64_MAX, so its row
    // expects the clamp.
    std::int64_t round, trunc;
  } cases[] = {
      {0.5, 0, 0},
      {1.5, 2, 1},
      {2.5, 2, 2},
      {3.5, 4, 3},
      {-0.5, 0, 0},
      {-1.5, -2, -1},
      {-2.5, -2, -2},
      {2.4999999, 2, 2},
      {2.5000001, 3, 2},
      {-7.9, -8, -7},
      {kNaN, 0, 0},
      {kInf, INT64_MAX, INT64_MAX},
      {-kInf, INT64_MIN, INT64_MIN},
      {1e300, INT64_MAX, INT64_MAX},
      {-1e300, INT64_MIN, INT64_MIN},
      {9223372036854775807.0, INT64_MAX, INT64_MAX},
      {4503599627370497.0, 4503599627370497, 4503599627370497},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(Round(c.value), c.round);
    EXPECT_EQ(Trunc(c.value), c.trunc);
  }
}

TEST(Rounding, ThirtyTwoBitClampsAndParts) {
  EXPECT_EQ(TruncToInt32(3e9), INT32_MAX);
  EXPECT_EQ(TruncToInt32(-3e9), INT32_MIN);
  // -2147483648.9 truncates toward zero to exactly INT32_MIN, so it lands on the limit rather than
  // being clamped from beyond it.
  EXPECT_EQ(TruncToInt32(-2147483648.9), INT32_MIN);
  EXPECT_EQ(TruncToInt32(kNaN), 0);
  // 2147483647.5 rounds to the even 2147483648, one past INT32_MAX, so the result is clamped.
  EXPECT_EQ(RoundHalfEvenToInt32(2147483647.5), INT32_MAX);
  EXPECT_EQ(RoundHalfEvenToInt32(-4.5), -4);
  EXPECT_EQ(ClampInt64ToInt32(INT64_MIN), INT32_MIN);
  // Int and Frac split -2.75 into the part toward zero, -2, and the signed remainder, -0.75.
  EXPECT_EQ(Int(-2.75), -2.0);
  EXPECT_EQ(Frac(-2.75), -0.75);
  EXPECT_TRUE(std::isnan(Frac(kInf)));
  EXPECT_EQ(RoundHalfEven(0.5), 0.0);
  // A value too large to have a fraction comes back unchanged.
  EXPECT_EQ(RoundHalfEven(1e300), 1e300);
}

TEST(Rounding, ThirtyTwoBitRoundingIsTheRoundedValueClamped) {
  const double cases[] = {0.0,
                          -0.0,
                          0.49999999999999994,
                          -0.49999999999999994,
                          0.5,
                          -0.5,
                          1.5,
                          -1.5,
                          2.5,
                          -2.5,
                          1e6 + 0.5,
                          -1e6 - 0.5,
                          2147483646.5,
                          2147483647.4,
                          2147483648.0,
                          -2147483648.5,
                          -2147483649.0,
                          4503599627370495.5,
                          -4503599627370495.5,
                          4503599627370497.0,
                          1e300,
                          -1e300,
                          kNaN,
                          kInf,
                          -kInf};
  // The fused 32-bit rounding must equal rounding in double and then clamping: ties, values just
  // under one half, the limits, NaN and infinities.
  for (double v : cases) EXPECT_EQ(RoundHalfEvenToInt32(v), TruncToInt32(RoundHalfEven(v))) << v;
  // Page coordinates: quarters and arbitrary fractions of either sign.
  for (int i = -400000; i <= 400000; ++i) {
    // i/4.0 gives exact quarters, ties included, within ±100000; i*0.37+0.001 gives non-tie
    // fractions of either sign.
    const double quarter = i / 4.0, odd = i * 0.37 + 0.001;
    // ASSERT stops at the first mismatch, so one error does not flood the output across the whole
    // sweep.
    ASSERT_EQ(RoundHalfEvenToInt32(quarter), TruncToInt32(RoundHalfEven(quarter))) << quarter;
    ASSERT_EQ(RoundHalfEvenToInt32(odd), TruncToInt32(RoundHalfEven(odd))) << odd;
  }
}

TEST(MulDiv, RoundsHalvesAwayFromZeroAndFlagsErrors) {
  struct Case {
    std::int32_t a, b, c, result;
  } cases[] = {
      {10, 3, 4, 8},    // 7.5 -> 8
      {-10, 3, 4, -8},  // -7.5 -> -8
      {10, -3, 4, -8},
      {10, 3, -4, -8},
      {-10, -3, -4, -8},
      {5, 1, 2, 3},
      {3, 1, 2, 2},  // halves go up, not to even
      {7, 1, 3, 2},
      {8, 1, 3, 3},
      {100, 96, 72, 133},
      {1, 1, 0, -1},                  // zero divisor
      {INT32_MAX, INT32_MAX, 1, -1},  // overflow
      {INT32_MAX, 2, 2, INT32_MAX},   // 64-bit product
      {INT32_MIN, 1, 1, INT32_MIN},
      {INT32_MIN, -1, 1, -1},
      {0, 5, 7, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.a << "*" << c.b << "/" << c.c);
    // Example: 5*1/2 = 2.5 gives 3, away from zero; INT32_MIN*-1/1 = 2^31 does not fit and gives
    // -1.
    EXPECT_EQ(MulDiv(c.a, c.b, c.c), c.result);
  }
}

TEST(MulDiv, NegatedQuotientOfMinusTwoToThe31IsTheLargestInt) {
  // Font sizes and heights turn into each other by a negated MulDiv; sizes
  // come from files, so every quotient must have a negation.
  struct Case {
    std::int32_t a, b, c, result;
  } cases[] = {
      {12, 96, 72, -16},
      {-16, 72, 96, 12},
      {INT32_MIN, 1, 1, INT32_MAX},
      {-1610612736, 96, 72, INT32_MAX},
      {INT32_MAX, 1, 1, -INT32_MAX},
      {INT32_MAX, INT32_MAX, 1, 1},  // overflow: -(-1)
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "-" << c.a << "*" << c.b << "/" << c.c);
    // Example: 12*96/72 = 16 gives -16; -1610612736*96/72 = -2^31, whose negation is expected as
    // INT32_MAX; the overflow row's -1 negates to 1.
    EXPECT_EQ(NegMulDiv(c.a, c.b, c.c), c.result);
  }
}

}  // namespace
}  // namespace tabrix
