/*
 * Format's specifiers are checked under Russian and US English settings, including width,
 * precision, argument index and star forms. Bad specifiers and missing arguments are checked to
 * raise EConvertError with a fixed message, and the narrow-string overload is checked to keep
 * bytes as given.
 */
#include <gtest/gtest.h>

#include "platform/vcl/format/Format.h"
#include "platform/vcl/system/Exceptions.h"
#include "platform/win/strings/CodePages.h"

namespace tabrix {
namespace {

const TFormatSettings kRu = TFormatSettings::Russian();
const TFormatSettings kEn = TFormatSettings::EnglishUS();

TEST(Format, SpecifiersInBothLocales) {
  struct Case {
    const char* format;
    // Arguments go in as TVarRec values built from ints, 64-bit ints, doubles, bools, strings and
    // characters, so one list can mix kinds.
    std::initializer_list<TVarRec> args;
    const char* ru;
    const char* en;
  };
  // For example, "%1:s %0:s %s" with x, y gives y x y, because an indexed specifier moves the
  // argument position and the plain %s after %0:s takes index 1.
  const Case cases[] = {
      {"%d|%5d|%-5d|%.3d", {42, 42, 42, -7}, "42|   42|42   |-007", "42|   42|42   |-007"},
      {"%x %.4X %x", {255, 10, -1}, "FF 000A FFFFFFFF", "FF 000A FFFFFFFF"},
      {"%u", {-1}, "4294967295", "4294967295"},
      {"%d", {static_cast<std::int64_t>(1) << 40}, "1099511627776", "1099511627776"},
      // %f reads 18 digits: 1.005 is 1.00499999999999989 there.
      {"%f|%.1f|%.0f|%.2f", {1.005, 2.25, 2.5, 0.125}, "1,00|2,3|3|0,13", "1.00|2.3|3|0.13"},
      {"%8.2f|%-8.2f|", {3.14159, -3.14159}, "    3,14|-3,14   |", "    3.14|-3.14   |"},
      {"%g", {0.1}, "0,1", "0.1"},
      {"%n", {1234567.5}, "1\u00A0234\u00A0567,50", "1,234,567.50"},
      {"%.0n", {-1234.0}, "-1\u00A0234", "-1,234"},
      {"%m", {12.5}, "12,50 \u20BD", "$12.50"},
      {"%e", {1.5}, "1,50000000000000E+000", "1.50000000000000E+000"},
      {"%s=%s", {u"a", "b"}, "a=b", "a=b"},
      {"[%5s][%-5s][%.2s]", {u"ab", u"ab", u"abcd"}, "[   ab][ab   ][ab]", "[   ab][ab   ][ab]"},
      {"%1:s %0:s %s", {u"x", u"y"}, "y x y", "y x y"},
      {"%*d|%-*d|%.*f", {4, 7, 3, 7, 1, 2.25}, "   7|7  |2,3", "   7|7  |2.3"},
      {"100%%", {}, "100%", "100%"},
      {"%s%s", {u'Ж', 'z'}, "Жz", "Жz"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.format);
    EXPECT_EQ(Format(U(c.format), c.args, kRu), U(c.ru));
    EXPECT_EQ(Format(U(c.format), c.args, kEn), U(c.en));
  }
}

TEST(Format, BadSpecifiersRaise) {
  struct Case {
    const char* format;
    std::initializer_list<TVarRec> args;
    const char* message;
  };
  // Type mismatches, an unknown letter and a cut-off specifier raise with the whole format quoted
  // in the message, and a bool is refused by %d.
  const Case cases[] = {
      {"%d", {1.5}, "Format '%d' invalid or incompatible with argument"},
      {"%f", {1}, "Format '%f' invalid or incompatible with argument"},
      {"%s", {3}, "Format '%s' invalid or incompatible with argument"},
      {"%q", {3}, "Format '%q' invalid or incompatible with argument"},
      {"%d %d", {3}, "No argument for format '%d %d'"},
      {"%5", {3}, "Format '%5' invalid or incompatible with argument"},
      {"%d", {true}, "Format '%d' invalid or incompatible with argument"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.format);
    try {
      Format(U(c.format), c.args, kRu);
      // This is reached only if Format returned without raising.
      ADD_FAILURE() << "no exception";
    } catch (const EConvertError& e) {
      EXPECT_EQ(e.Message(), U(c.message));
    }
  }
}

// Bytes above 0x7F in a narrow format or a narrow string argument come back byte for byte.
TEST(Format, EightBitFormatKeepsTheCodePage) {
  // "Стр. %d" in code page 1251.
  EXPECT_EQ(Format(std::string_view("\xD1\xF2\xF0. %d"), {12}, kRu), "\xD1\xF2\xF0. 12");
  EXPECT_EQ(Format(std::string_view("%s"), {std::string("\xC0")}, kRu), "\xC0");
}

}  // namespace
}  // namespace tabrix
