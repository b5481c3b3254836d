/*
 * Checks colour conversions. ColorToRGB resolves system-colour indices through a table and passes
 * plain RGB and marker values through unchanged. ColorToString and StringToColor round-trip names
 * and $-hex forms. StringToColor also takes decimal, $ and 0x forms in any case, and rejects
 * anything else with an EConvertError that quotes the text.
 */
#include <gtest/gtest.h>

#include "platform/vcl/graphics/Colors.h"
#include "platform/vcl/system/Exceptions.h"
#include "platform/win/strings/CodePages.h"

namespace tabrix {
namespace {

TEST(Colors, ColorToRGBResolvesSystemColoursOnly) {
  struct Case {
    TColor In;
    TColorRef Out;
  } cases[] = {
      {clRed, 0x0000FF},       {0x123456, 0x123456},     {clWindow, 0xFFFFFF},
      {clBtnFace, 0xF0F0F0},   {clWindowText, 0x000000}, {clInfoBk, 0xE1FFFF},
      {clHighlight, 0xFF9933}, {SystemColor(25), 0},  // the unused index
      {SystemColor(200), 0},                          // beyond the table
      {clNone, 0x1FFFFFFF},                           // markers pass through unchanged
      {clDefault, 0x20000000},
  };
  // Failures print the value in hex, because system colours are negative: clBtnFace is -16777201,
  // which is 0xFF00000F, index 15.
  for (const Case& c : cases) EXPECT_EQ(ColorToRGB(c.In), c.Out) << std::hex << c.In;
  // Layout code tells these apart.
  EXPECT_NE(ColorToRGB(clMenu), ColorToRGB(clWindow));
  EXPECT_NE(ColorToRGB(clBtnFace), ColorToRGB(clWindow));
}

TEST(Colors, StringFormsRoundTrip) {
  struct Case {
    TColor Color;
    const char* Text;
  } cases[] = {
      {clRed, "clRed"},
      {clBtnFace, "clBtnFace"},
      {clNone, "clNone"},
      {clDefault, "clDefault"},
      {cl3DDkShadow, "cl3DDkShadow"},
      {clSilver, "clSilver"},  // clLtGray has the same value; the first name wins
      {0x00123456, "$00123456"},
      {0x0000ABCD, "$0000ABCD"},
      {static_cast<TColor>(0xFF0000FFu), "$FF0000FF"},  // outside the system table
  };
  // Each name or hex form must also parse back to the same colour; hex is written as eight
  // upper-case digits.
  for (const Case& c : cases) {
    EXPECT_EQ(ColorToString(c.Color), U(c.Text));
    EXPECT_EQ(StringToColor(U(c.Text)), c.Color) << c.Text;
  }
}

TEST(Colors, StringToColorAcceptsIntegerFormsAndAnyCase) {
  struct Case {
    const char* Text;
    TColor Color;
  } cases[] = {
      {"CLRED", clRed},  {"clbtnface", clBtnFace},
      {"255", 255},      {"-16777201", clBtnFace},
      {"$ff", 255},      {"0x00FF00", clLime},
      {"$FFFFFFFF", -1}, {"  12", 12},
      {"+7", 7},         {"-2147483648", static_cast<TColor>(0x80000000u)},
  };
  // Text is read as a signed 32-bit value, so $FFFFFFFF becomes -1 and -2147483648 becomes
  // 0x80000000.
  for (const Case& c : cases) EXPECT_EQ(StringToColor(U(c.Text)), c.Color) << c.Text;

  // Leading spaces and a plus sign pass above, but trailing spaces, values past 32 bits, bare
  // prefixes, exponents, bad hex digits and unknown names do not.
  for (const char* bad : {"", "clPink", "$", "12 ", "2147483648", "$100000000", "0x", "1e3", "$G0"}) {
    try {
      StringToColor(U(bad));
      ADD_FAILURE() << "accepted \"" << bad << "\"";
    } catch (const EConvertError& e) {
      EXPECT_EQ(e.Message(), U("'") + U(bad) + U("' is not a valid integer value"));
    }
  }
}

}  // namespace
}  // namespace tabrix
