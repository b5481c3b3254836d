/*
 * FormatFloat, FormatCurr and FormatMaskText are checked against expected text under Russian and
 * US English settings, using fixed tables of cases and seeded random pictures. Each table case
 * converts the UTF-8 picture and value to UTF-16, formats them, and converts the result back to
 * UTF-8 for comparison. FormatCurr gets its input through DoubleToCurrency, and must match
 * FormatFloat on every generated picture. Mask tests also check that the laid-out text always has
 * the length of the bare picture, and how the fields after the picture are read.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/vcl/format/EditMask.h"
#include "platform/vcl/format/FormatFloat.h"
#include "platform/win/strings/CodePages.h"

namespace tabrix {
namespace {

// Russian settings put a comma before decimals and a no-break space between groups, while US
// English uses a point and a comma, so each picture case is checked under both.
const TFormatSettings kRu = TFormatSettings::Russian();
const TFormatSettings kEn = TFormatSettings::EnglishUS();

struct FloatCase {
  const char* format;
  double value;
  const char* ru;  // UTF-8; "\u00a0" is the Russian thousands separator
  const char* en;
};

TEST(FormatFloat, PicturesInBothLocales) {
  // For example, "0.00" with 1.005 must give 1,01 even though the nearest double is just below
  // 1.005, and "0," with 999 shows that a comma adds no separator under four digits.
  const FloatCase cases[] = {
      // Placeholders, rounding half away from zero, optional decimals.
      {"0", 1234.5, "1235", "1235"},
      {"0", -2.5, "-3", "-3"},
      {"0.00", 1234.5, "1234,50", "1234.50"},
      {"0.00", 0.285, "0,29", "0.29"},
      {"0.00", 1.005, "1,01", "1.01"},
      {"#.##", 0.5, ",5", ".5"},
      {"#.##", 1, "1", "1"},
      {"0.0#", 2.5, "2,5", "2.5"},
      {"0.0#", 2.567, "2,57", "2.57"},
      {"000", 7, "007", "007"},
      {"#0", 0, "0", "0"},
      {"#", 0, "", ""},
      {"0#", 5, "05", "05"},
      // Grouping, wherever the comma stands.
      {",0.00", 1234.5, "1\u00a0234,50", "1,234.50"},
      {"#,##0", 1234567, "1\u00a0234\u00a0567", "1,234,567"},
      {"0,", 999, "999", "999"},
      {",0", -1234567.8, "-1\u00a0234\u00a0568", "-1,234,568"},
      // Literals, quoted text and digits beyond the placeholders.
      {"0 'руб.'", 15, "15 руб.", "15 руб."},
      {"\"#\"0", 3, "#3", "#3"},
      {"0-00", 12345, "123-45", "123-45"},
      {"[0]", -4, "-[4]", "-[4]"},
      {"нет", 5, "нет", "нет"},
      // Sections: positive; negative; zero. Empty ones fall back to the first.
      {"0.00;(0.00);'ноль'", 1.5, "1,50", "1.50"},
      {"0.00;(0.00);'ноль'", -1.5, "(1,50)", "(1.50)"},
      {"0.00;(0.00);'ноль'", 0, "ноль", "ноль"},
      {"0.00;(0.00);'ноль'", -0.001, "ноль", "ноль"},
      {"0.00;;-", 0, "-", "-"},
      {"0.00;;-", -2, "-2,00", "-2.00"},
      {"0.0", -0.01, "0,0", "0.0"},
      {"0;-0;zero;extra", 0, "zero", "zero"},
      {"'a;b'0", 1, "a;b1", "a;b1"},
      // Empty format and empty first section: the general text.
      {"", 1234.5, "1234,5", "1234.5"},
      {";0", 2.25, "2,25", "2.25"},
      // Scientific notation.
      {"0.00E+00", 1234, "1,23E+03", "1.23E+03"},
      {"0.00E+00", 0.000123, "1,23E-04", "1.23E-04"},
      {"0.00E-00", 1234, "1,23E03", "1.23E03"},
      {"00.0E+0", 1234, "12,3E+2", "12.3E+2"},
      {"0.0e+0", 0, "0,0e+0", "0.0e+0"},
      {"#.##E+0", 1500, "1,5E+3", "1.5E+3"},
      // Too many integer digits for fixed notation: the general text.
      {"0", 1e20, "1E20", "1E20"},
  };
  for (const auto& c : cases) {
    // The trace names the picture and value, so a failing case can be found in the long list.
    SCOPED_TRACE(std::string(c.format) + " / " + std::to_string(c.value));
    EXPECT_EQ(Utf16ToUtf8(FormatFloat(Utf8ToUtf16(c.format), c.value, kRu)), c.ru);
    EXPECT_EQ(Utf16ToUtf8(FormatFloat(Utf8ToUtf16(c.format), c.value, kEn)), c.en);
  }
}

TEST(FormatFloat, NonFiniteValuesGiveTheGeneralText) {
  // The picture plays no part for NaN or infinity; the text is upper case and keeps the sign.
  EXPECT_EQ(FormatFloat(u"0.00", std::numeric_limits<double>::quiet_NaN(), kRu), u"NAN");
  EXPECT_EQ(FormatFloat(u"0.00", -std::numeric_limits<double>::infinity(), kRu), u"-INF");
}

TEST(FormatFloat, UsesTheProcessSettingsByDefault) {
  // FormatFloat without a settings argument takes the process settings, which the override sets to
  // en-US, so both grouping and decimal point come out English.
  TFormatSettingsOverride english("en-US");
  EXPECT_EQ(FormatFloat(u",0.00", 1234.5), u"1,234.50");
}

// FormatCurr takes an int64 count of ten-thousandths: 12345000 is 1234.5, 2850 is exactly 0.285,
// and 49 is 0.0049, which rounds to 0.00 and so takes the zero section.
TEST(FormatCurr, IsExactOnTenThousandths) {
  struct Case {
    const char* format;
    // INT64_MIN is -922337203685477.5808; with picture "0" its fraction carries the last digit to
    // 478.
    std::int64_t amount;
    const char* ru;
  } cases[] = {
      {",0.00", 12345000, "1\u00a0234,50"},
      {"0.00", 2850, "0,29"},  // 0.285 exactly: half away from zero
      {"0.00", -2850, "-0,29"},
      {"0.####", 12345, "1,2345"},
      {"0.00;-0.00;'-'", 0, "-"},
      {"0.00;-0.00;'-'", 49, "-"},  // 0.0049 rounds to nothing
      {"0.00;-0.00", -10000, "-1,00"},
      {"0", INT64_MIN, "-922337203685478"},
      {"", 12345000, "1234,5"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.format);
    EXPECT_EQ(Utf16ToUtf8(FormatCurr(Utf8ToUtf16(c.format), c.amount, kRu)), c.ru);
  }
}

TEST(FormatCurr, DoubleToCurrencyClamps) {
  // DoubleToCurrency multiplies by 10000: 1234.5 gives 12345000 and -0.0001 gives -1. NaN gives 0,
  // and values past the int64 range stop at its ends.
  EXPECT_EQ(DoubleToCurrency(1234.5), 12345000);
  EXPECT_EQ(DoubleToCurrency(-0.0001), -1);
  EXPECT_EQ(DoubleToCurrency(std::nan("")), 0);
  EXPECT_EQ(DoubleToCurrency(1e300), INT64_MAX);
  EXPECT_EQ(DoubleToCurrency(-1e300), INT64_MIN);
}

TEST(FormatCurr, AgreesWithFormatFloatOnExactValuesForAnyPicture) {
  // Pictures made of every picture character, quotes left open included;
  // values with at most four exact decimals must format alike both ways.
  const char16_t alphabet[] = u"0#.,E+-;'\"x e";
  // The fixed seed makes the same 400 pictures come out on every run, so a failure can be
  // repeated.
  std::uint32_t seed = 12345;
  auto next = [&seed](std::uint32_t bound) {
    // Linear congruential step with 32-bit unsigned wrap-around; the high half is used because the
    // low bits of such a generator cycle quickly.
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) % bound;
  };
  // Each value has at most four decimals and is exact in binary (0.0625, 98765.4375, 1e9 + 0.5),
  // so DoubleToCurrency loses nothing and both paths format the same number.
  const double values[] = {0, 1, -1, 0.25, -0.75, 1234.5, -98765.4375, 1e9 + 0.5, 0.0625};
  for (int round = 0; round < 400; ++round) {
    UnicodeString format;
    // Lengths run from 0 to 11, so the empty picture is tried too.
    const std::uint32_t length = next(12);
    // The bound leaves the terminating null out of the alphabet's count.
    for (std::uint32_t i = 0; i < length; ++i) format += alphabet[next(sizeof alphabet / sizeof alphabet[0] - 1)];
    for (double v : values) {
      SCOPED_TRACE(Utf16ToUtf8(format) + " / " + std::to_string(v));
      EXPECT_EQ(FormatCurr(format, DoubleToCurrency(v), kRu), FormatFloat(format, v, kRu));
    }
  }
}

TEST(FormatMaskText, PicturesInBothLocales) {
  // A mask reads picture;save-literals;blank. A 0 in the second field means the value holds only
  // the entered characters, and the picture's literals are placed around them.
  struct Case {
    const char* mask;
    const char* value;
    // With "00/00/0000", the slash stands for the date separator of the settings, giving
    // 12.05.2020 in Russian and 12/05/2020 in English.
    const char* ru;
    const char* en;
  } cases[] = {
      // Literals not in the value: inserted; short values leave blanks.
      {"!\\(999\\)000-00-00;0;_", "4951234567", "(495)123-45-67", "(495)123-45-67"},
      {"\\(999\\)000-00-00;0;_", "495", "(495)   -  -  ", "(495)   -  -  "},
      {"!999;0", "12", " 12", " 12"},
      // Literals in the value (the default): taken over in place, and put
      // in when the value lacks them.
      {"00/00/0000", "12052020", "12.05.2020", "12/05/2020"},
      {"00:00", "0930", "09:30", "09:30"},
      {"00-00;1;_", "12-34", "12-34", "12-34"},
      // Case changes and escapes.
      {">LL<ll<>cc;0", "абвгдЕ", "АБвгдЕ", "АБвгдЕ"},
      {"\\0\\9 00;0", "12", "09 12", "09 12"},
      {"A_A;0", "xy", "x y", "x y"},
      // An empty value shows the bare picture; extra characters are dropped.
      {"00.00;0;_", "", "  .  ", "  .  "},
      {"000;0", "12345", "123", "123"},
      {"", "abc", "abc", "abc"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.mask) + " / " + c.value);
    EXPECT_EQ(Utf16ToUtf8(FormatMaskText(Utf8ToUtf16(c.mask), Utf8ToUtf16(c.value), kRu)), c.ru);
    EXPECT_EQ(Utf16ToUtf8(FormatMaskText(Utf8ToUtf16(c.mask), Utf8ToUtf16(c.value), kEn)), c.en);
  }
}

TEST(FormatMaskText, TheLaidOutTextIsAsLongAsThePictureWhateverTheValue) {
  // Random masks mix placeholders, case switches, escapes, literals and the field separator;
  // values mix letters, digits and literal characters.
  const char16_t maskChars[] = u"LlAaCc09#<>!\\:/_;x-";
  const char16_t valueChars[] = u"1a-:/x ";
  std::uint32_t seed = 777;
  auto next = [&seed](std::uint32_t bound) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) % bound;
  };
  for (int round = 0; round < 300; ++round) {
    UnicodeString mask, value;
    // sizeof / 2 counts char16_t units, and the minus one again drops the null.
    for (std::uint32_t i = 0, n = next(10); i < n; ++i) mask += maskChars[next(sizeof maskChars / 2 - 1)];
    for (std::uint32_t i = 0, n = next(12); i < n; ++i) value += valueChars[next(sizeof valueChars / 2 - 1)];
    // An empty picture returns the value as given, as the "" case above shows, so its length would
    // follow the value; such masks are skipped.
    if (MaskPicture(mask).empty()) continue;
    SCOPED_TRACE(Utf16ToUtf8(mask) + " / " + Utf16ToUtf8(value));
    // The layout for an empty value gives the expected length.
    EXPECT_EQ(FormatMaskText(mask, value, kRu).size(), FormatMaskText(mask, u"", kRu).size());
  }
}

TEST(FormatMaskText, MaskFields) {
  // Saving defaults to true when there is no second field; only 0 there turns it off. An escaped
  // semicolon does not start a field.
  EXPECT_TRUE(MaskGetMaskSave(u"000"));
  EXPECT_TRUE(MaskGetMaskSave(u"000;1;_"));
  EXPECT_FALSE(MaskGetMaskSave(u"000;0;_"));
  EXPECT_FALSE(MaskGetMaskSave(u"\\;00;0"));
  // The blank is the third field's character, or '_' when that field is absent; MaskPicture keeps
  // the escape in the first field.
  EXPECT_EQ(MaskGetMaskBlank(u"000;0;*"), u'*');
  EXPECT_EQ(MaskGetMaskBlank(u"000"), u'_');
  EXPECT_EQ(MaskPicture(u"\\;00;0;_"), u"\\;00");
}

}  // namespace
}  // namespace tabrix
