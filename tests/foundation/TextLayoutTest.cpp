// Plain text layout. Expected widths come from the platform's advances of
// the same font (GetCharWidth32W), never from the layout under test.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "TextTestSupport.h"
#include "foundation/TextLayout.h"
#include "platform/win/strings/CodePages.h"

namespace tabrix {
namespace {

using testing::TFontDc;
using testing::TTraceDc;

constexpr const char16_t* kFace = u"Liberation Sans";
constexpr LONG kEm = -13;

std::vector<std::u16string> LineTexts(const TTextLayout& layout) {
  std::vector<std::u16string> lines;
  for (const TTextLine& line : layout.Lines) lines.push_back(layout.Text.substr(line.Start - 1, line.Count));
  return lines;
}

// The rectangle's line extent is given as the width of a text plus some
// pixels, so that the cases read the same whatever the font's advances.
struct TWrapCase {
  const char* name;
  std::string text;
  std::string fits;  // the line extent is the width of this text...
  int extra;         // ...plus this many pixels
  std::vector<std::string> lines;
  std::vector<std::string> widths;  // each line's width is the width of this text
};

class PlainWrap : public ::testing::TestWithParam<TWrapCase> {};

TEST_P(PlainWrap, BreaksWhereTheAdvancesSay) {
  const TWrapCase& c = GetParam();
  TFontDc font(kFace, kEm);
  const int extent = font.Width(U(c.fits)) + c.extra;
  const TTextLayout layout = LayoutText(font.Dc, extent, U(c.text), alHorzLeft);
  std::vector<std::u16string> expected;
  for (const std::string& line : c.lines) expected.push_back(U(line));
  ASSERT_EQ(LineTexts(layout), expected);
  for (std::size_t i = 0; i < c.widths.size(); ++i) {
    EXPECT_EQ(layout.Lines[i].Width, font.Width(U(c.widths[i]))) << "line " << i;
  }
  EXPECT_EQ(layout.LineHeight, font.Height());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PlainWrap,
    ::testing::Values(
        TWrapCase{"WordMovesDown", "abc def", "abc de", 0, {"abc", "def"}, {"abc", "def"}},
        // Of three spaces before the wrapped word two stay (with their
        // width) and the one right before the word goes.
        TWrapCase{"SeveralSpaces", "abc   def", "abc   de", 0, {"abc  ", "def"}, {"abc  ", "def"}},
        TWrapCase{"WordWiderThanLine", "abcdefgh", "abcd", 0, {"abcd", "efgh"}, {"abcd", "efgh"}},
        // A space that does not fit ends the line and belongs to it, without
        // adding to its width.
        TWrapCase{"SpaceThatDoesNotFit", "abc def", "abc", 0, {"abc ", "def"}, {"abc", "def"}},
        TWrapCase{"FitsExactly", "abc def", "abc def", 0, {"abc def"}, {"abc def"}},
        TWrapCase{"CrLfGivesEmptyLine", "one\r\n\r\ntwo", "one two three", 0, {"one", "", "two"}, {"one", "", "two"}},
        TWrapCase{"CrLfAtTheEndAddsNoLine", "one\r\n", "one two", 0, {"one"}, {"one"}},
        // A lone line-end character keeps the character before it.
        TWrapCase{"LoneLf", "ab\ncd", "abcdef", 0, {"ab", "cd"}, {"ab", "cd"}},
        TWrapCase{"LoneCr", "ab\rcd", "abcdef", 0, {"ab", "cd"}, {"ab", "cd"}},
        TWrapCase{"LfLfIsOneLineEnd", "ab\n\ncd", "abcdef", 0, {"ab", "cd"}, {"ab", "cd"}},
        TWrapCase{"CrLfThenLoneLf", "ab\r\n\ncd", "abcdef", 0, {"ab", "", "cd"}, {"ab", "", "cd"}},
        TWrapCase{"Cyrillic", "Съешь ещё этих", "Съешь ещё э", 0, {"Съешь ещё", "этих"}, {"Съешь ещё", "этих"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PlainLayout, NarrowerThanEveryCharacterPutsOneOnEachLine) {
  TFontDc font(kFace, kEm);
  const TTextLayout layout = LayoutText(font.Dc, 1, u"ab c", alHorzLeft);
  // A space that opens a line takes the character after it along.
  EXPECT_EQ(LineTexts(layout), (std::vector<std::u16string>{u"a", u"b", u" c"}));
  for (const TTextLine& line : layout.Lines) EXPECT_EQ(line.Width, 0);
}

TEST(PlainLayout, TabsAdvanceToTheNextStopOfEightX) {
  TFontDc font(kFace, kEm);
  const int stop = 8 * font.Width(u"x");
  const int a = font.Width(u"a");
  const TTextLayout one = LayoutText(font.Dc, 1000, u"a\tb", alHorzLeft);
  ASSERT_EQ(one.Lines.size(), 1u);
  EXPECT_EQ(one.Advances[1], stop - a);
  EXPECT_EQ(one.Lines[0].Width, stop + font.Width(u"b"));
  EXPECT_EQ(one.Text, u"a b");
  EXPECT_TRUE(one.HadTab);
  // A second tab right after the first advances a whole stop more.
  const TTextLayout two = LayoutText(font.Dc, 1000, u"a\t\tb", alHorzLeft);
  EXPECT_EQ(two.Advances[2], stop);
  // A tab at the start of a line advances a whole stop.
  const TTextLayout first = LayoutText(font.Dc, 1000, u"\tb", alHorzLeft);
  EXPECT_EQ(first.Advances[0], stop);
}

// A tab moves to the next stop but is not a space between words: a line
// that overflows after it is broken at the character, not at the tab, and a
// tab that does not fit starts the next line instead of ending this one.
TEST(PlainLayout, ATabIsNoBreakBetweenWords) {
  TFontDc font(kFace, kEm);
  const int stop = 8 * font.Width(u"x");
  struct TCase {
    const char16_t* text;
    int extent;
    std::vector<std::u16string> lines;
  };
  const TCase cases[] = {
      {u"a\tbcd", stop + font.Width(u"b"), {u"a b", u"cd"}},
      // The tab that does not fit opens the next line, laid out there as
      // the space it has become.
      {u"ab\tc", font.Width(u"ab"), {u"ab", u" c"}},
      // After a space the tab starts a word: the line breaks before it.
      {u"ab \tc", font.Width(u"ab "), {u"ab", u" c"}},
  };
  for (const TCase& c : cases) {
    const TTextLayout layout = LayoutText(font.Dc, c.extent, c.text, alHorzLeft);
    EXPECT_EQ(LineTexts(layout), c.lines) << Utf16ToUtf8(c.text);
  }
}

TEST(PlainLayout, TabEndsWhenNothingCanBeMeasured) {
  // A DC that measures nothing gives "x" the width 0: the tab rule must
  // still end, and the text stays on one line.
  const TTextLayout layout = LayoutText(HDC(), 100, u"a\tb\tc", alHorzLeft);
  ASSERT_EQ(layout.Lines.size(), 1u);
  EXPECT_EQ(layout.Lines[0].Count, 5);
  EXPECT_EQ(layout.Lines[0].Width, 0);
}

TEST(PlainLayout, WrappedLinesOfJustifiedTextAreMarked) {
  TFontDc font(kFace, kEm);
  const TTextLayout layout = LayoutText(font.Dc, font.Width(u"aa bb c"), u"aa bb cc dd\r\nee ff gg", alHorzWidth);
  ASSERT_EQ(LineTexts(layout), (std::vector<std::u16string>{u"aa bb", u"cc dd", u"ee ff", u"gg"}));
  // The line ended by CR LF and the last line of the text are not justified.
  EXPECT_TRUE(layout.Lines[0].Justify);
  EXPECT_FALSE(layout.Lines[1].Justify);
  EXPECT_TRUE(layout.Lines[2].Justify);
  EXPECT_FALSE(layout.Lines[3].Justify);
}

// ---- Drawing

constexpr TRect kRect{10, 20, 210, 120};

struct TAlignCase {
  const char* name;
  THorzAlignment horz;
  TVertAlignment vert;
  TTextDrawFlags flags;
  TRect rect;
};

// Where the single line "abc def" starts, computed from the rectangle, the
// line's width W and the font's height H by the rules of each orientation.
TPoint ExpectedOrigin(const TAlignCase& c, int w, int hgt) {
  const int code = DrawFlagsToOrientation(c.flags);
  const bool across = code == 1 || code == 3;
  const int along = across ? c.rect.Height() : c.rect.Width();
  const int cross = across ? c.rect.Width() : c.rect.Height();
  int h = 0;
  if (c.horz == alHorzRight) h = along - w - 1;
  if (c.horz == alHorzCenter) h = (along - w) / 2;
  int v = 0;
  if (c.vert == alVertBottom) v = cross - hgt;
  if (c.vert == alVertCenter) v = (cross - hgt) / 2;
  if (v < 0) v = 0;
  switch (code) {
    case 1: return {c.rect.Left + v, c.rect.Bottom - h};
    case 2: return {c.rect.Right - h, c.rect.Bottom - v};
    case 3: return {c.rect.Right - v, c.rect.Top + h};
    default: return {c.rect.Left + h, c.rect.Top + v};
  }
}

class PlainAlign : public ::testing::TestWithParam<TAlignCase> {};

TEST_P(PlainAlign, LineStartsAtItsReferencePoint) {
  const TAlignCase& c = GetParam();
  TFontDc font(kFace, kEm);
  TTraceDc trace;
  SelectObject(trace.Dc, font.Font);
  const TSize size = DrawTextRect(trace.Dc, c.rect, u"abc def", c.flags, c.horz, c.vert);
  const int w = font.Width(u"abc def");
  const int hgt = font.Height();
  ASSERT_EQ(trace.Trace.TextOuts.size(), 1u);
  const auto& call = trace.Trace.TextOuts[0];
  const TPoint origin = ExpectedOrigin(c, w, hgt);
  EXPECT_EQ(call.X, origin.X);
  EXPECT_EQ(call.Y, origin.Y);
  EXPECT_EQ(call.Text, u"abc def");
  EXPECT_EQ(call.Options, UINT{ETO_CLIPPED});
  EXPECT_EQ(TRect(call.Rect), c.rect);
  const TSize expected = (c.flags & tdfVertical) ? TSize(hgt + 1, w + 1) : TSize(w + 1, hgt + 1);
  EXPECT_EQ(size, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PlainAlign,
    ::testing::Values(TAlignCase{"LeftTop", alHorzLeft, alVertTop, tdfClip, kRect},
                      TAlignCase{"RightKeepsOnePixel", alHorzRight, alVertTop, tdfClip, kRect},
                      TAlignCase{"Center", alHorzCenter, alVertCenter, tdfClip, kRect},
                      TAlignCase{"Bottom", alHorzLeft, alVertBottom, tdfClip, kRect},
                      TAlignCase{"JustifiedSingleLineIsLeft", alHorzWidth, alVertTop, tdfClip, kRect},
                      // Text taller than the rectangle starts at its top edge.
                      TAlignCase{"BottomTooLow", alHorzLeft, alVertBottom, tdfClip, TRect(10, 20, 210, 25)},
                      TAlignCase{"CenterTooLow", alHorzLeft, alVertCenter, tdfClip, TRect(10, 20, 210, 25)},
                      TAlignCase{"Vertical", alHorzRight, alVertBottom, tdfClip | tdfVertical, kRect},
                      TAlignCase{"Opposite", alHorzRight, alVertBottom, tdfClip | tdfOpposite, kRect},
                      TAlignCase{"VerticalOpposite", alHorzCenter, alVertCenter, tdfClip | tdfVertical | tdfOpposite,
                                 TRect(0, 0, 100, 300)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PlainDraw, LinesAreSpacedByTheLineHeight) {
  TFontDc font(kFace, kEm);
  TTraceDc trace;
  SelectObject(trace.Dc, font.Font);
  const TRect rect(0, 0, font.Width(u"abc de"), 200);
  const TSize size = DrawTextRect(trace.Dc, rect, u"abc def ghi", tdfClip, alHorzLeft, alVertTop);
  ASSERT_EQ(trace.Trace.TextOuts.size(), 2u);
  EXPECT_EQ(trace.Trace.TextOuts[0].Text, u"abc");
  EXPECT_EQ(trace.Trace.TextOuts[1].Text, u"def ghi");
  EXPECT_EQ(trace.Trace.TextOuts[1].Y, font.Height());
  EXPECT_EQ(size, TSize(font.Width(u"def ghi") + 1, 2 * font.Height() + 1));
}

TEST(PlainDraw, VerticalSingleLineExtentIsExchanged) {
  TFontDc font(kFace, kEm);
  TTraceDc trace;
  SelectObject(trace.Dc, font.Font);
  const TSize size = DrawTextRect(trace.Dc, TRect(0, 0, 50, 400), u"abc", tdfVertical, alHorzLeft, alVertTop);
  EXPECT_EQ(size, TSize(font.Height() + 1, font.Width(u"abc") + 1));
}

TEST(PlainDraw, MeasureOnlyDrawsNothingAndAnswersTheSameExtent) {
  TFontDc font(kFace, kEm);
  TTraceDc trace;
  SelectObject(trace.Dc, font.Font);
  const TRect rect(0, 0, font.Width(u"abc de"), 10);
  const std::u16string text = u"abc def ghi\r\njkl";
  const TSize measured = DrawTextRect(trace.Dc, rect, text, tdfMeasureOnly | tdfClip, alHorzRight, alVertBottom);
  EXPECT_TRUE(trace.Trace.TextOuts.empty());
  const TSize drawn = DrawTextRect(trace.Dc, rect, text, tdfClip, alHorzRight, alVertBottom);
  EXPECT_FALSE(trace.Trace.TextOuts.empty());
  EXPECT_EQ(measured, drawn);
}

TEST(PlainDraw, EmptyTextAnswersTheExtentOfX) {
  TFontDc font(kFace, kEm);
  TTraceDc trace;
  SelectObject(trace.Dc, font.Font);
  EXPECT_EQ(DrawTextRect(trace.Dc, kRect, u"", tdfClip, alHorzLeft, alVertTop),
            TSize(font.Width(u"x") + 1, font.Height() + 1));
  EXPECT_EQ(DrawTextRect(trace.Dc, kRect, u"", tdfVertical, alHorzLeft, alVertTop),
            TSize(font.Height() + 1, font.Width(u"x") + 1));
  EXPECT_TRUE(trace.Trace.TextOuts.empty());
}

TEST(PlainDraw, AdvancesArePassedForCharAdvancesAndForTabs) {
  TFontDc font(kFace, kEm);
  TTraceDc trace;
  SelectObject(trace.Dc, font.Font);
  DrawTextRect(trace.Dc, kRect, u"ab", tdfClip, alHorzLeft, alVertTop);
  DrawTextRect(trace.Dc, kRect, u"ab", tdfClip | tdfCharAdvances, alHorzLeft, alVertTop);
  DrawTextRect(trace.Dc, kRect, u"a\tb", tdfClip, alHorzLeft, alVertTop);
  ASSERT_EQ(trace.Trace.TextOuts.size(), 3u);
  EXPECT_FALSE(trace.Trace.TextOuts[0].CallerDx);
  EXPECT_TRUE(trace.Trace.TextOuts[1].CallerDx);
  EXPECT_EQ(trace.Trace.TextOuts[1].Dx, (std::vector<INT>{font.Width(u"a"), font.Width(u"b")}));
  EXPECT_TRUE(trace.Trace.TextOuts[2].CallerDx);
  EXPECT_EQ(trace.Trace.TextOuts[2].Text, u"a b");
  EXPECT_EQ(trace.Trace.TextOuts[2].Dx[1], 8 * font.Width(u"x") - font.Width(u"a"));
}

// Drawing lays out into buffers kept from the drawing before: nothing of
// an earlier text (its lines, tabs or line height) may show in a later one.
TEST(PlainDraw, ADrawingKeepsNothingOfTheTextDrawnBefore) {
  TFontDc font(kFace, kEm);
  TFontDc tall(kFace, 3 * kEm);
  const std::u16string earlier[] = {u"a\tb", u"one\r\ntwo\r\nthree\r\nfour", u"a much longer text than the later one"};
  for (const std::u16string& before : earlier) {
    SCOPED_TRACE(std::string(before.begin(), before.end()));
    TTraceDc trace;
    SelectObject(trace.Dc, tall.Font);
    DrawTextRect(trace.Dc, kRect, before, tdfClip, alHorzLeft, alVertTop);
    SelectObject(trace.Dc, font.Font);
    trace.Trace.TextOuts.clear();
    const TSize size = DrawTextRect(trace.Dc, kRect, u"ab", tdfClip, alHorzLeft, alVertTop);
    ASSERT_EQ(trace.Trace.TextOuts.size(), 1u);
    EXPECT_EQ(trace.Trace.TextOuts[0].Text, u"ab");
    EXPECT_FALSE(trace.Trace.TextOuts[0].CallerDx);
    EXPECT_EQ(size, TSize(font.Width(u"ab") + 1, font.Height() + 1));
  }
}

TEST(PlainDraw, OpaqueFillsOnlyOnceSoLaterLinesDoNotWipeEarlierOnes) {
  TFontDc font(kFace, kEm);
  TTraceDc trace;
  SelectObject(trace.Dc, font.Font);
  DrawTextRect(trace.Dc, kRect, u"one\r\ntwo\r\nthree", tdfOpaque | tdfClip, alHorzLeft, alVertTop);
  ASSERT_EQ(trace.Trace.TextOuts.size(), 3u);
  EXPECT_EQ(trace.Trace.TextOuts[0].Options, ETO_OPAQUE | ETO_CLIPPED);
  EXPECT_EQ(trace.Trace.TextOuts[1].Options, UINT{ETO_CLIPPED});
  EXPECT_EQ(trace.Trace.TextOuts[2].Options, UINT{ETO_CLIPPED});
}

TEST(PlainDraw, JustifiedLineSpreadsItsWordsAndEndsFlushRight) {
  TFontDc font(kFace, kEm);
  TTraceDc trace;
  SelectObject(trace.Dc, font.Font);
  const int width = font.Width(u"aa bb cc d");
  const TRect rect(5, 0, 5 + width, 100);
  DrawTextRect(trace.Dc, rect, u"aa bb cc dd ee", tdfClip, alHorzWidth, alVertTop);
  const auto& calls = trace.Trace.TextOuts;
  ASSERT_EQ(calls.size(), 4u);  // three words of the wrapped line, then "dd ee"
  const int a = font.Width(u"aa"), b = font.Width(u"bb"), c = font.Width(u"cc");
  const int gap = (width - a - b - c) / 2;
  EXPECT_EQ(calls[0].Text, u"aa");
  EXPECT_EQ(calls[0].X, 5);
  EXPECT_EQ(calls[1].Text, u"bb");
  EXPECT_EQ(calls[1].X, 5 + a + gap);
  EXPECT_EQ(calls[2].Text, u"cc");
  EXPECT_EQ(calls[2].X, 5 + width - c);
  // The last line of the paragraph is drawn left-aligned, in one call.
  EXPECT_EQ(calls[3].Text, u"dd ee");
  EXPECT_EQ(calls[3].X, 5);
}

TEST(PlainDraw, JustifiedLinesKeepALeadingSpacePrefixUndrawn) {
  TFontDc font(kFace, kEm);
  TTraceDc trace;
  SelectObject(trace.Dc, font.Font);
  const int width = font.Width(u"  aa bb c");
  DrawTextRect(trace.Dc, TRect(0, 0, width, 100), u"  aa bb cc", tdfClip, alHorzWidth, alVertTop);
  ASSERT_GE(trace.Trace.TextOuts.size(), 2u);
  EXPECT_EQ(trace.Trace.TextOuts[0].Text, u"aa");
  EXPECT_EQ(trace.Trace.TextOuts[0].X, font.Width(u"  "));
  EXPECT_EQ(trace.Trace.TextOuts[1].Text, u"bb");
  EXPECT_EQ(trace.Trace.TextOuts[1].X, width - font.Width(u"bb"));
}

TEST(PlainDraw, NothingIsJustifiedInOtherOrientations) {
  TFontDc font(kFace, kEm);
  TTraceDc trace;
  SelectObject(trace.Dc, font.Font);
  const int width = font.Width(u"aa bb c");
  DrawTextRect(trace.Dc, TRect(0, 0, 100, width), u"aa bb cc", tdfVertical, alHorzWidth, alVertTop);
  ASSERT_EQ(trace.Trace.TextOuts.size(), 2u);
  EXPECT_EQ(trace.Trace.TextOuts[0].Text, u"aa bb");
}

// ---- Print scale

struct TScaleCase {
  const char* name;
  double scaleX;
  double scaleY;
};

class PlainScaled : public ::testing::TestWithParam<TScaleCase> {};

// The print twin breaks the lines where the screen breaks them and draws
// with the screen's advances times the scale: truncated from 1.0 up,
// rounded below it.
TEST_P(PlainScaled, BreaksLikeTheScreenAndPassesScaledAdvances) {
  const TScaleCase& c = GetParam();
  TFontDc screen(kFace, kEm);
  TTraceDc page;
  const std::u16string text = u"Съешь ещё этих мягких булок";
  const int screenWidth = screen.Width(u"Съешь ещё эт");
  const TRect screenRect(0, 0, screenWidth, 100);
  const TTextLayout onScreen = LayoutText(screen.Dc, screenWidth, text, alHorzLeft);

  auto scaled = [&](int w) {
    const double v = w * c.scaleX;
    return c.scaleX >= 1.0 ? static_cast<int>(v) : static_cast<int>(std::nearbyint(v));
  };
  int pageWidth = 0;
  for (char16_t ch : u"Съешь ещё эт") {
    if (ch) pageWidth += scaled(screen.Width(std::u16string(1, ch)));
  }
  const TRect pageRect(0, 0, pageWidth, 1000);
  const TSize size = DrawTextRectScaled(screen.Dc, page.Dc, pageRect, c.scaleX, c.scaleY, text, tdfCharAdvances,
                                        alHorzLeft, alVertTop);
  const auto& calls = page.Trace.TextOuts;
  ASSERT_EQ(calls.size(), onScreen.Lines.size());
  const int lineHeight = static_cast<int>(std::nearbyint(screen.Height() * c.scaleY));
  for (std::size_t i = 0; i < calls.size(); ++i) {
    const TTextLine& line = onScreen.Lines[i];
    EXPECT_EQ(calls[i].Text, text.substr(line.Start - 1, line.Count));
    EXPECT_EQ(calls[i].Y, static_cast<int>(i) * lineHeight);
    ASSERT_EQ(calls[i].Dx.size(), calls[i].Text.size());
    for (std::size_t k = 0; k < calls[i].Text.size(); ++k) {
      EXPECT_EQ(calls[i].Dx[k], scaled(screen.Width(calls[i].Text.substr(k, 1)))) << "line " << i << " char " << k;
    }
  }
  EXPECT_EQ(size.cy, lineHeight * static_cast<int>(calls.size()) + static_cast<int>(std::nearbyint(c.scaleY)));
}

INSTANTIATE_TEST_SUITE_P(Cases, PlainScaled,
                         ::testing::Values(TScaleCase{"Half", 0.5, 0.5}, TScaleCase{"Two", 2.0, 2.0},
                                           TScaleCase{"OneAndAThird", 1.34, 1.34},
                                           TScaleCase{"ThreeQuarters", 0.75, 0.8}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PlainScaledDraw, RightAlignmentKeepsTheRoundedScale) {
  TFontDc screen(kFace, kEm);
  TTraceDc page;
  const double scale = 3.0;
  DrawTextRectScaled(screen.Dc, page.Dc, TRect(0, 0, 1000, 100), scale, scale, u"ab", tdfClip, alHorzRight, alVertTop);
  ASSERT_EQ(page.Trace.TextOuts.size(), 1u);
  const int w = 3 * screen.Width(u"a") + 3 * screen.Width(u"b");
  EXPECT_EQ(page.Trace.TextOuts[0].X, 1000 - w - 3);
}

// Turned text scales along its line by ScaleY and across by ScaleX.
TEST(PlainScaledDraw, VerticalTextSwapsTheScales) {
  TFontDc screen(kFace, kEm);
  TTraceDc page;
  const TRect rect(100, 0, 400, 500);
  const TSize size = DrawTextRectScaled(screen.Dc, page.Dc, rect, 2.0, 3.0, u"ab", tdfVertical | tdfCharAdvances,
                                        alHorzRight, alVertTop);
  ASSERT_EQ(page.Trace.TextOuts.size(), 1u);
  const auto& call = page.Trace.TextOuts[0];
  const int a = 3 * screen.Width(u"a");
  const int b = 3 * screen.Width(u"b");
  EXPECT_EQ(call.Dx, (std::vector<INT>{a, b}));
  EXPECT_EQ(call.X, 100);
  EXPECT_EQ(call.Y, 500 - (500 - (a + b) - 3));
  EXPECT_EQ(size, TSize(2 * screen.Height() + 3, a + b + 2));
}

}  // namespace
}  // namespace tabrix

namespace tabrix {
namespace {

// The same layout drawn on a real bitmap: the ink of each line lies inside
// the box the layout gives it (reference point, line width, line height).
TEST(PlainDrawOnBitmap, InkStaysInsideTheLaidOutLines) {
  TFontDc font(kFace, kEm);
  const testing::TBitmapDc page(200, 100);
  const HDC dc = page.Dc;
  const RECT all{0, 0, 200, 100};
  FillRect(dc, &all, HBRUSH(GetStockObject(WHITE_BRUSH)));
  const HGDIOBJ oldFont = SelectObject(dc, font.Font);
  SetBkMode(dc, TRANSPARENT);

  const TRect rect(20, 10, 20 + font.Width(u"Жук ел"), 90);
  DrawTextRect(dc, rect, u"Жук ел мёд", tdfClip, alHorzRight, alVertTop);
  // Two lines, right-aligned one pixel short of the right edge.
  const int h = font.Height();
  const TRect line1(rect.Right - 1 - font.Width(u"Жук ел"), rect.Top, rect.Right - 1, rect.Top + h);
  const TRect line2(rect.Right - 1 - font.Width(u"мёд"), rect.Top + h, rect.Right - 1, rect.Top + 2 * h);
  int inkInside1 = 0, inkInside2 = 0, inkOutside = 0;
  for (int y = 0; y < 100; ++y) {
    for (int x = 0; x < 200; ++x) {
      if (GetPixel(dc, x, y) == RGB(255, 255, 255)) continue;
      if (x >= line1.Left && x < line1.Right && y >= line1.Top && y < line1.Bottom) {
        ++inkInside1;
      } else if (x >= line2.Left && x < line2.Right && y >= line2.Top && y < line2.Bottom) {
        ++inkInside2;
      } else {
        ++inkOutside;
      }
    }
  }
  EXPECT_GT(inkInside1, 20);
  EXPECT_GT(inkInside2, 20);
  EXPECT_EQ(inkOutside, 0);

  SelectObject(dc, oldFont);
}

}  // namespace
}  // namespace tabrix
