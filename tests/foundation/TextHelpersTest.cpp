/*
 * Tests small string and number helpers by direct cases: delimited joining, splitting at a
 * character, padding, entity names, case-insensitive comparison and search in the ANSI code page,
 * bit and range helpers, and rounding and division of doubles.
 */
#include <gtest/gtest.h>

#include <vector>

#include "foundation/BitsAndRanges.h"
#include "foundation/TextHelpers.h"
#include "platform/vcl/system/StringList.h"
#include "platform/win/strings/CodePages.h"

namespace tabrix {
namespace {

TEST(TextHelpers, JoinDefaultAndSplit) {
  UnicodeString s;
  // Empty parts add nothing, and no delimiter goes before the first part.
  AppendDelimited(s, u"", u", ");
  EXPECT_EQ(s, u"");
  AppendDelimited(s, u"a", u", ");
  AppendDelimited(s, u"", u", ");
  AppendDelimited(s, u"b", u", ");
  EXPECT_EQ(s, u"a, b");
  AnsiString a = "x";
  AppendDelimitedA(a, "y", ";");
  EXPECT_EQ(a, "x;y");
  EXPECT_EQ(IfEmpty(u"", u"d"), u"d");
  EXPECT_EQ(IfEmptyA("v", "d"), "v");
  EXPECT_EQ(IfThenStr(false, u"t", u"f"), u"f");
  EXPECT_EQ(IfThenInt(true, 1, 2), 1);
  // AfterChar splits at the first '='; when the character is absent AfterChar gives empty, while
  // BeforeCharA gives the whole string.
  EXPECT_EQ(AfterChar(u"key=val=x", u'='), u"val=x");
  EXPECT_EQ(AfterChar(u"key", u'='), u"");
  EXPECT_EQ(AfterCharA("a:b", ':'), "b");
  EXPECT_EQ(BeforeCharA("a:b", ':'), "a");
  EXPECT_EQ(BeforeCharA("ab", ':'), "ab");
  UnicodeString r = u"a.b.c";
  ReplaceAll(r, u".", u"::");
  EXPECT_EQ(r, u"a::b::c");
  ReplaceAll(r, u"A", u"z");  // case respected
  EXPECT_EQ(r, u"a::b::c");
}

TEST(TextHelpers, PadStr) {
  struct Case {
    const char* s;
    int len;
    bool truncate;
    Byte side;
    const char* result;
  } cases[] = {
      {"7", 2, true, 1, "07"},         {"7", 2, true, 2, "7"},  {"7", 3, false, 0, "700"}, {"12345", 3, true, 1, "123"},
      {"12345", 3, false, 1, "12345"}, {"", 2, false, 0, "00"}, {"ab", -1, true, 0, ""},   {"ab", 2, false, 1, "ab"},
  };
  // Side 1 pads on the left and side 0 on the right; truncation keeps the start ("12345" to
  // "123"), and a negative length with truncation gives empty.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.s);
    EXPECT_EQ(PadStrA(c.s, c.len, '0', c.truncate, c.side), c.result);
    EXPECT_EQ(PadStr(U(c.s), c.len, u'0', c.truncate, c.side), U(c.result));
  }
}

TEST(TextHelpers, EntityNamesAndComparisons) {
  struct Case {
    char ch;
    const char* name;
  } cases[] = {{'<', "lt"},   {'>', "gt"},  {'&', "amp"}, {'"', "quot"},   {'\'', "apos"},
               {' ', "nbsp"}, {'\t', "#9"}, {'A', "#65"}, {'\xE9', "#233"}};
  // The five markup characters and the space have names; any other character gives its code, the
  // byte read as unsigned, so '\xE9' is 233.
  for (const auto& c : cases) EXPECT_EQ(CharEntityName(c.ch), c.name);

  // CompareTextPA ignores case and CompareStrPA does not; a null pointer compares as the empty
  // string.
  EXPECT_EQ(CompareTextPA("abc", "ABC"), 0);
  EXPECT_EQ(CompareStrPA("abc", "ABC"), -1);
  EXPECT_EQ(CompareTextPA(nullptr, ""), 0);
  EXPECT_EQ(CompareTextPA(nullptr, "a"), -1);
  EXPECT_EQ(CompareTextPA("\xDF", "\xC0"), 1);  // Я after А in 1251

  std::vector<UnicodeString> items = {U("Один"), U("Два"), U("Три")};
  // The search ignores case and covers indexes 0 to High, with High held to the last item.
  EXPECT_EQ(IndexOfText(U("дВА"), items, 2), 1);
  EXPECT_EQ(IndexOfText(U("три"), items, 1), -1);   // beyond High
  EXPECT_EQ(IndexOfText(U("три"), items, 100), 2);  // High bounded by the items
  EXPECT_EQ(IndexOfText(U("нет"), items, 2), -1);
}

TEST(TextHelpers, EqualityCharactersAndSortedLists) {
  EXPECT_TRUE(EqualTextA("data", "DATA"));
  EXPECT_TRUE(EqualTextA(UnicodeToAnsi(U("ёлка")), UnicodeToAnsi(U("ЁЛКА"))));
  EXPECT_FALSE(EqualTextA("data", "dat"));
  EXPECT_TRUE(EqualText(U("Ёлка"), U("ёЛКА")));
  EXPECT_FALSE(EqualText(u"data", u"dat"));
  // A character maps to its code page byte, and an unmappable one to '?'.
  EXPECT_EQ(WideCharToAnsiChar(U("Ж")[0]), '\xC6');
  EXPECT_EQ(WideCharToAnsiChar(u'\x4E2D'), '?');  // not in the code page

  // The sorted list drops the second "b".
  auto sorted = CreateSortedList();
  sorted->Add(u"b");
  sorted->Add(u"a");
  sorted->Add(u"b");
  EXPECT_EQ(sorted->CommaText(), u"a,b");
}

TEST(BitsAndRanges, StylesBitsAndClamps) {
  // The values 1 and 4 set bold and underline; 16 matches no style and is dropped, so the styles
  // convert back to 5.
  TFontStyles s = IntToFontStyles(1 | 4 | 16);
  EXPECT_TRUE(s.Contains(fsBold));
  EXPECT_FALSE(s.Contains(fsItalic));
  EXPECT_TRUE(s.Contains(fsUnderline));
  EXPECT_EQ(FontStylesToInt(s), 5);
  EXPECT_EQ(FontStylesToInt(IntToFontStyles(15)), 15);

  std::int32_t v = 0;
  // Bit indexes are held to 0..31: 40 tests bit 31, and -3 sets bit 0.
  SetBit(v, 31, true);
  EXPECT_EQ(v, INT32_MIN);
  EXPECT_TRUE(TestBit(v, 40));  // clamped to 31
  SetBit(v, -3, true);          // clamped to 0
  EXPECT_EQ(v, INT32_MIN + 1);
  SetBit(v, 31, false);
  EXPECT_EQ(v, 1);

  // The bounds come first: 13 clamps to 12 and -4 to 1, and when the bounds cross (5 and 3) the
  // first one wins.
  EXPECT_EQ(ClampInt(1, 12, 13), 12);
  EXPECT_EQ(ClampInt(5, 3, 4), 5);
  EXPECT_EQ(ClampInt(1, 12, -4), 1);
  EXPECT_TRUE(InRange(3, 3, 4));
  EXPECT_FALSE(InRange(5, 3, 4));
  EXPECT_EQ(ZeroIfNegative(-1), 0);
  EXPECT_EQ(MinFloat(1, 2), 1);
  EXPECT_EQ(MaxFloat(1, 2), 2);
  EXPECT_EQ(CompareInt(INT32_MIN, INT32_MAX), -1);
  int a = 0, b = 0;
  const void* ptrs[] = {&a, &b};
  EXPECT_EQ(IndexOfPtr(&b, ptrs, 1), 1);
  EXPECT_EQ(IndexOfPtr(&b, ptrs, 0), -1);
  EXPECT_EQ(IndexOfPtr(&b, ptrs, 50), 1);
  EXPECT_EQ(IndexOfPtr(&b, ptrs, -1), -1);
}

TEST(BitsAndRanges, RoundingAndDivisionOfDoubles) {
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  constexpr double kInf = std::numeric_limits<double>::infinity();
  struct Case {
    double x;
    double intPart, halfUp;
  } cases[] = {
      {1.5, 1, 2},
      {2.5, 2, 3},
      {-1.5, -1, -1},
      {-2.5, -2, -2},
      {0.5, 0, 1},
      {-0.5, 0, 0},
      {0.49999, 0, 1},
      {2.4, 2, 2},
      {-7.6, -7, -8},
      {3e9 + 0.5, 3e9, 3e9 + 1},
      {-3e9 - 0.5, -3e9, -3e9 - 1},
      {1e300, 1e300, 1e300},  // beyond 64 bits: already whole
      {kNaN, 0, 0},
      {kInf, kInf, kInf},
  };
  // IntPart truncates toward zero; RoundHalfUp sends halves toward plus infinity, so -1.5 gives
  // -1; NaN gives 0 from both.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.x);
    EXPECT_EQ(IntPart(c.x), c.intPart);
    EXPECT_EQ(RoundHalfUp(c.x), c.halfUp);
  }
  // Both operands are truncated first, so 7.9 / 2.9 becomes 7 / 2 = 3; the remainder takes the
  // dividend's sign.
  EXPECT_EQ(FloatDiv(7.9, 2.9), 3);
  EXPECT_EQ(FloatDiv(-7, 2), -3);
  EXPECT_EQ(FloatMod(7, 2), 1);
  EXPECT_EQ(FloatMod(-7, 2), -1);
  // A divisor that truncates to 0 gives 0, and the remainder is the dividend.
  EXPECT_EQ(FloatDiv(5, 0.5), 0);
  EXPECT_EQ(FloatDiv(5, 0), 0);
  EXPECT_EQ(FloatMod(5, 0.5), 5);
  EXPECT_EQ(FloatDiv(kNaN, 2), 0);
}

}  // namespace
}  // namespace tabrix
