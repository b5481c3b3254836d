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
  const TControlLookScope restore;
  for (const Case& c : cases) {
    ControlLook().FontRatioNumerator = c.numerator;
    ControlLook().FontRatioDenominator = c.denominator;
    EXPECT_EQ(ScaleByFontRatio(c.value), c.scaled) << c.numerator << "/" << c.denominator << " of " << c.value;
  }
}

TEST(ControlLook, ScopePutsBackTheLookItFound) {
  const TControlLookScope outer;
  ControlLook().LookStyle = 0;
  ControlLook().PopupActive = true;
  {
    TControlLook flat;
    flat.SolidGradientFill = true;
    flat.FontRatioNumerator = 3;
    const TControlLookScope inner(flat);
    EXPECT_EQ(ControlLook().LookStyle, 1);
    EXPECT_FALSE(ControlLook().PopupActive);
    EXPECT_TRUE(ControlLook().SolidGradientFill);
    EXPECT_EQ(ControlLook().FontRatioNumerator, 3);
  }
  // The look in force when the inner scope began, not the starting one.
  EXPECT_EQ(ControlLook().LookStyle, 0);
  EXPECT_TRUE(ControlLook().PopupActive);
  EXPECT_FALSE(ControlLook().SolidGradientFill);
  EXPECT_EQ(ControlLook().FontRatioNumerator, 13);
}

}  // namespace
}  // namespace tabrix
