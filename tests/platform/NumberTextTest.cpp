/*
 * Checks the platform's number and text conversions against tables of expected results. Integer
 * parsing runs each input through both the narrow TryStrToInt and the UTF-16 StrToIntDef, so the
 * two paths must agree. Float formatting and parsing run every case under fixed Russian and US
 * English settings, so each row shows both decimal separators. One test checks that the
 * process-wide settings follow a scoped override, and the last covers the trimming, case and
 * replacement helpers.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/vcl/system/SysUtils.h"
#include "platform/win/strings/CodePages.h"

namespace tabrix {
namespace {

// Built once and shared by the float tests, by reference and through the Case pointers.
const TFormatSettings kRu = TFormatSettings::Russian();
const TFormatSettings kEn = TFormatSettings::EnglishUS();

TEST(IntegerText, ParsesLikeTheClassLibrary) {
  // Hex takes "$", "0x" or "x" and fills 32 bits with wrap-around, so "$FFFFFFFF" is -1 while
  // "$100000000" needs 33 bits and fails. Leading spaces are accepted, but a trailing space or a
  // leading tab is refused.
  struct Case {
    const char* text;
    bool ok;
    std::int32_t value;
  } cases[] = {
      {"12", true, 12},
      {"  -7", true, -7},
      {"+5", true, 5},
      {"$1F", true, 31},
      {"0x10", true, 16},
      {"x1f", true, 31},
      {"-$10", true, -16},
      {"$FFFFFFFF", true, -1},
      {"$100000000", false, 0},
      {"2147483647", true, INT32_MAX},
      {"-2147483648", true, INT32_MIN},
      {"2147483648", false, 0},
      {"-2147483649", false, 0},
      {"", false, 0},
      {" ", false, 0},
      {"12 ", false, 0},
      {"1a", false, 0},
      {"-", false, 0},
      {"$", false, 0},
      {"\t1", false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // v is compared only when the parse succeeds, so what a failed parse leaves in it is not
    // checked.
    std::int32_t v = 99;
    EXPECT_EQ(TryStrToInt(std::string_view(c.text), v), c.ok);
    if (c.ok) {
      EXPECT_EQ(v, c.value);
    }
    // The same text, widened to UTF-16, must give the parsed value or, on each failing row, the
    // default 42.
    EXPECT_EQ(StrToIntDef(Utf8ToUtf16(c.text), 42), c.ok ? c.value : 42);
  }
}

TEST(IntegerText, SixtyFourBitRangeAndErrors) {
  std::int64_t v = 0;
  EXPECT_TRUE(TryStrToInt64(u"-9223372036854775808", v));
  EXPECT_EQ(v, INT64_MIN);
  EXPECT_TRUE(TryStrToInt64(u"$FFFFFFFFFFFFFFFF", v));
  EXPECT_EQ(v, -1);
  EXPECT_FALSE(TryStrToInt64(u"9223372036854775808", v));
  // 4294967296 is 2^32, one past the 32-bit range, and still fits the 64-bit parse.
  EXPECT_EQ(StrToInt64Def("4294967296", 0), 4294967296LL);
  try {
    StrToInt(u"x1y");
    FAIL() << "no exception";
  } catch (const EConvertError& e) {
    // The message quotes the rejected text.
    EXPECT_EQ(e.Message(), u"'x1y' is not a valid integer value");
    EXPECT_STREQ(e.ClassName(), "EConvertError");
  }
  EXPECT_EQ(IntToStr(-2147483648LL), u"-2147483648");
  EXPECT_EQ(IntToHex(255, 4), u"00FF");
  // The width is only a minimum: -1 is shown as its full 32-bit pattern, eight digits, although
  // two were asked for.
  EXPECT_EQ(IntToHex(-1, 2), u"FFFFFFFF");
  EXPECT_EQ(IntToHex32(-2, 8), u"FFFFFFFE");
}

struct FloatCase {
  double value;
  const char* ru;
  const char* en;
};

TEST(FloatText, FifteenSignificantDigitsInBothLocales) {
  // Fifteen significant digits decide the form. 0.1 + 0.2 rounds to 0.3, and -0.0 prints as "0".
  // 1234567890123456 has sixteen digits and so goes to exponent form as ...346. 999999999999999.9
  // rounds up to sixteen digits and prints as 1E15. 0.0001 stays fixed, while 0.00001 switches to
  // exponent form.
  const FloatCase cases[] = {
      {0.0, "0", "0"},
      {-0.0, "0", "0"},
      {1.5, "1,5", "1.5"},
      {-2.25, "-2,25", "-2.25"},
      {0.1 + 0.2, "0,3", "0.3"},
      {1.0 / 3.0, "0,333333333333333", "0.333333333333333"},
      {2.0 / 3.0, "0,666666666666667", "0.666666666666667"},
      {123456789012345.0, "123456789012345", "123456789012345"},
      {1234567890123456.0, "1,23456789012346E15", "1.23456789012346E15"},
      {1e20, "1E20", "1E20"},
      {0.0001, "0,0001", "0.0001"},
      {0.00001, "1E-5", "1E-5"},
      {-1.5e-7, "-1,5E-7", "-1.5E-7"},
      {999999999999999.9, "1E15", "1E15"},
      {100.0, "100", "100"},
      {std::numeric_limits<double>::quiet_NaN(), "NAN", "NAN"},
      {std::numeric_limits<double>::infinity(), "INF", "INF"},
      {-std::numeric_limits<double>::infinity(), "-INF", "-INF"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.en);
    EXPECT_EQ(FloatToStr(c.value, kRu), U(c.ru));
    EXPECT_EQ(FloatToStr(c.value, kEn), U(c.en));
  }
}

TEST(FloatText, FixedNumberCurrencyAndExponent) {
  // For ffExponent, precision counts significant digits and digits is the minimum exponent width.
  // 12345.678 at precision 4 gives 1.235 with exponent "+04", and -0.00012 at precision 3 and
  // width 3 gives -1.20E-004. Russian currency puts the sign in front and the rouble sign after a
  // space; US currency wraps a negative amount in parentheses.
  struct Case {
    double value;
    TFloatFormat format;
    int precision, digits;
    const char* ru;
    const char* en;
  } cases[] = {
      {1234567.891, TFloatFormat::ffFixed, 15, 2, "1234567,89", "1234567.89"},
      {0.125, TFloatFormat::ffFixed, 15, 2, "0,13", "0.13"},  // halves away from zero
      {-0.125, TFloatFormat::ffFixed, 15, 2, "-0,13", "-0.13"},
      {2.675, TFloatFormat::ffFixed, 15, 2, "2,68", "2.68"},   // 15 digits see 2.675 exactly
      {-0.001, TFloatFormat::ffFixed, 15, 2, "0,00", "0.00"},  // no negative zero
      {9.999, TFloatFormat::ffFixed, 15, 2, "10,00", "10.00"},
      {1234567.891, TFloatFormat::ffNumber, 15, 2, "1\u00A0234\u00A0567,89", "1,234,567.89"},
      {123.0, TFloatFormat::ffNumber, 15, 0, "123", "123"},
      {1234.5, TFloatFormat::ffCurrency, 15, 2, "1\u00A0234,50 \u20BD", "$1,234.50"},
      {-1234.5, TFloatFormat::ffCurrency, 15, 2, "-1\u00A0234,50 \u20BD", "($1,234.50)"},
      {12345.678, TFloatFormat::ffExponent, 4, 2, "1,235E+04", "1.235E+04"},
      {-0.00012, TFloatFormat::ffExponent, 3, 3, "-1,20E-004", "-1.20E-004"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.en);
    EXPECT_EQ(FloatToStrF(c.value, c.format, c.precision, c.digits, kRu), U(c.ru));
    EXPECT_EQ(FloatToStrF(c.value, c.format, c.precision, c.digits, kEn), U(c.en));
  }
}

TEST(FloatText, ParsesWithTheLocaleDecimalSeparator) {
  // Only the locale's own decimal separator is accepted, and a thousands space is refused.
  // Surrounding spaces are allowed, unlike in integer parsing, as is a bare leading or trailing
  // separator. An exponent that overflows fails, while one that underflows succeeds with 0. Thirty
  // digits round to the nearest double.
  struct Case {
    const char* text;
    const TFormatSettings* fs;
    bool ok;
    double value;
  } cases[] = {
      {"1,5", &kRu, true, 1.5},
      {"1.5", &kRu, false, 0},
      {"1.5", &kEn, true, 1.5},
      {"1,5", &kEn, false, 0},
      {" -2,5e3 ", &kRu, true, -2500},
      {",5", &kRu, true, 0.5},
      {"5,", &kRu, true, 5},
      {"1E-2", &kEn, true, 0.01},
      {"1e", &kEn, false, 0},
      {"", &kRu, false, 0},
      {"-", &kRu, false, 0},
      {"1 000", &kRu, false, 0},
      {"1,5,", &kRu, false, 0},
      {"1e999", &kEn, false, 0},
      {"1e-999", &kEn, true, 0},
      {"0,000001e-400", &kRu, true, 0},
      {"123456789012345678901234567890", &kEn, true, 1.2345678901234568e29},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    double v = -99;
    EXPECT_EQ(TryStrToFloat(std::string_view(c.text), v, *c.fs), c.ok);
    if (c.ok) {
      // EXPECT_DOUBLE_EQ allows a few units in the last place, which the thirty-digit row relies
      // on.
      EXPECT_DOUBLE_EQ(v, c.value);
    }
  }
  try {
    StrToFloat(u"abc", kRu);
    FAIL() << "no exception";
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), u"'abc' is not a valid floating point value");
  }
  // The default comes back unchanged when the text is not a number.
  EXPECT_EQ(StrToFloatDef("x", 7.5, kRu), 7.5);
}

TEST(FloatText, ProcessSettingsFollowTheOverride) {
  {
    // While an override is alive, FloatToStr and StrToFloat without explicit settings use it. This
    // one ends with its block, before the Russian one starts.
    TFormatSettingsOverride en("en-US");
    EXPECT_EQ(FloatToStr(2.5), u"2.5");
    EXPECT_EQ(StrToFloat(u"2.5"), 2.5);
  }
  TFormatSettingsOverride ru("ru-RU");
  EXPECT_EQ(FloatToStr(2.5), u"2,5");
  // The Russian thousands separator is the no-break space that the ffNumber rows also expect.
  EXPECT_EQ(FormatSettings().ThousandSeparator, u'\u00A0');
}

TEST(StringHelpers, TrimCaseAndReplace) {
  // Trim removes tabs, carriage returns and line feeds as well as spaces.
  EXPECT_EQ(Trim(u"\t a b \r\n"), u"a b");
  EXPECT_EQ(TrimLeft(std::string_view("  x ")), "x ");
  EXPECT_EQ(TrimRight(std::string_view("  x ")), "  x");
  EXPECT_EQ(UpperCase(U("abcЖ")), U("ABCЖ"));  // ASCII only
  EXPECT_TRUE(SameText(u"Hello", u"hELLO"));
  // Case folding covers ASCII letters only, so the Cyrillic pair differs.
  EXPECT_FALSE(SameText(U("Ж"), U("ж")));
  // The comparison is by code unit: 'B' is 0x42 and 'a' is 0x61.
  EXPECT_LT(CompareStr(u"B", u"a"), 0);  // ordinal
  EXPECT_EQ(StringReplace(u"aXbxc", u"x", u"-", rfReplaceAll), u"aXb-c");
  EXPECT_EQ(StringReplace(u"aXbxc", u"x", u"-", rfReplaceAll | rfIgnoreCase), u"a-b-c");
  // Replaced text is not searched again, so each "x" becomes "xx" exactly once. With flags 0 only
  // the first match is replaced, and an empty pattern leaves the string as it was.
  EXPECT_EQ(StringReplace(u"xx", u"x", u"xx", rfReplaceAll), u"xxxx");
  EXPECT_EQ(StringReplace(u"axbx", u"x", u"", 0), u"abx");
  EXPECT_EQ(StringReplace(u"abc", u"", u"z", rfReplaceAll), u"abc");
}

}  // namespace
}  // namespace tabrix
