// Format patterns and number texts of any shape: a defined answer or
// EConvertError, never undefined behaviour (the suite runs under the
// sanitizers).

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>

#include "platform/vcl/format/DateTime.h"
#include "platform/vcl/format/Format.h"
#include "platform/vcl/system/Exceptions.h"
#include "platform/vcl/system/SysUtils.h"
#include "platform/win/strings/CodePages.h"
#include "platform/win/strings/Crt.h"

namespace tabrix {
namespace {

// The length, from 0 to 20, is drawn first, then each character is picked evenly from the
// alphabet. The alphabet must not be empty, or size() - 1 would wrap around.
UnicodeString RandomText(std::mt19937& rng, const std::u16string& alphabet) {
  std::uniform_int_distribution<size_t> length(0, 20), pick(0, alphabet.size() - 1);
  UnicodeString s;
  for (size_t n = length(rng); n > 0; --n) s += alphabet[pick(rng)];
  return s;
}

TEST(ArbitraryText, FormatAndNumberTexts) {
  const std::u16string formatChars = u"%%%0123456789.-:*dsxfgnmeupqDSX ";
  const std::u16string numberChars = u"0123456789+-,.eE$x \u00A0";
  const std::u16string dateChars = u"cdmyhnsztap/:'\"AMPM -";
  // The fixed seed makes every run try the same 5000 inputs.
  std::mt19937 rng(42);
  const TFormatSettings ru = TFormatSettings::Russian();
  for (int i = 0; i < 5000; ++i) {
    UnicodeString format = RandomText(rng, formatChars);
    try {
      // Only EConvertError is caught; any other exception leaves the test and fails it.
      Format(format, {12, -3.5, u"text", static_cast<std::int64_t>(1) << 50, 7}, ru);
    } catch (const EConvertError&) {
    }
    UnicodeString number = RandomText(rng, numberChars);
    double d = 0;
    if (TryStrToFloat(number, d, ru)) {
      // What was read writes back to text that reads as the same value.
      double again = 0;
      ASSERT_TRUE(TryStrToFloat(FloatToStr(d, ru), again, ru)) << Utf16ToUtf8(FloatToStr(d, ru));
      // The tolerance is relative to |d|, so a parsed 0 must read back as exactly 0.
      EXPECT_NEAR(again, d, std::fabs(d) * 1e-14);
    }
    std::int64_t v = 0;
    if (TryStrToInt64(number, v)) {
      std::int64_t again = 0;
      EXPECT_TRUE(TryStrToInt64(IntToStr(v), again));
      EXPECT_EQ(again, v);
    }
    std::string ascii = Utf16ToUtf8(number);
    // The results are thrown away; the calls only have to behave on any text.
    crt::strtol(ascii.c_str(), nullptr, 0);
    crt::strtoul(ascii.c_str(), nullptr, 16);
    // d is either the value just parsed or 0 when parsing failed.
    FormatDateTime(RandomText(rng, dateChars), d, ru);
    // i % 5 cycles through the float formats, and the two numbers run from -3 to 21 and from -2 to
    // 19, negatives included.
    FloatToStrF(d, static_cast<TFloatFormat>(i % 5), i % 25 - 3, i % 22 - 2, ru);
  }
}

}  // namespace
}  // namespace tabrix
