#include <gtest/gtest.h>

#include "foundation/ControlLook.h"

namespace tabrix {
namespace {

TEST(ControlLook, ScaleByFontRatio) {
  struct Case {
    std::int32_t numerator, denominator, value, scaled;
  };
  const Case cases[] = {
      {13, 13, 100, 100},                 // the ratio the program starts with
      {3, 2, 5, 8},                       // 7.5 rounds away from zero
      {3, 2, -5, -8},     {3, 0, 5, -1},  // MulDiv's answer to a zero divisor
      {0, 0, 5, 5},                       // equal terms leave the value alone
  };
  for (const Case& c : cases) {
    FontRatioNumerator = c.numerator;
    FontRatioDenominator = c.denominator;
    EXPECT_EQ(ScaleByFontRatio(c.value), c.scaled) << c.numerator << "/" << c.denominator << " of " << c.value;
  }
  FontRatioNumerator = FontRatioDenominator = 13;
}

}  // namespace
}  // namespace tabrix
