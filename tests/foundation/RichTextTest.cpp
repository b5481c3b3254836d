// Rich text runs and their layout. Widths and heights are the platform's
// own (GetCharWidth32W and GetTextExtentPoint32W of the same fonts).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TextTestSupport.h"
#include "foundation/FontCache.h"
#include "foundation/RichText.h"
#include "platform/vcl/system/StringList.h"
#include "platform/win/gdi/MulDiv.h"
#include "platform/win/strings/CodePages.h"

namespace tabrix {
namespace {

using testing::MakeLogFont;
using testing::TFontDc;
using testing::TTraceDc;

constexpr const char16_t* kFace = u"Liberation Sans";
constexpr LONG kSmall = -16;  // 12 points on the screen
constexpr LONG kLarge = -32;  // 24 points

struct TRun {
  TRichToken token;
  std::uint32_t value;
  std::uint32_t count;
};

TRichInfoList MakeRuns(const std::vector<TRun>& runs) {
  TRichInfoList list;
  PRichInfo last = nullptr;
  for (const TRun& run : runs) {
    last = NewRichInfo(last, run.token, run.value, run.count);
    if (!list) list.reset(last);
  }
  return list;
}

// A font-cache reference for a run (the run list gives it back).
std::uint32_t CachedFont(LONG height) { return GetLogFontHandle(MakeLogFont(kFace, height)).Id; }

class RichTextTest : public ::testing::Test {
 protected:
  void SetUp() override { FreeFontCache(); }
  void TearDown() override {
    // Every reference the run lists took has been given back.
    EXPECT_EQ(FontCacheEntryCount(), 0u);
    FreeFontCache();
  }
};

// Both runs share one line whose top is the rectangle's top, so the taller run starts at Y 20 and
// the shorter one is pushed down by eight tenths of the height difference.
TEST_F(RichTextTest, RunsOfTwoSizesShareALineAndTheSmallerSitsLower) {
  // These DCs measure the same face and heights as the cached fonts, so the expected positions use
  // the platform's own metrics.
  TFontDc small(kFace, kSmall), large(kFace, kLarge);
  // Each CachedFont call takes a cache reference that the run list now holds and gives back when
  // it is freed.
  auto runs = MakeRuns({{rtFont, CachedFont(kSmall), 3}, {rtFont, CachedFont(kLarge), 3}});
  TTraceDc dc;
  const TSize size =
      DrawRichTextRect(dc.Dc, TRect(10, 20, 500, 300), u"abcdef", tdfClip, alHorzLeft, alVertTop, runs.get());
  const auto& calls = dc.Trace.TextOuts;
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].Text, u"abc");
  EXPECT_EQ(calls[0].X, 10);
  // For heights of 19 and 37, for instance, MulDiv(18, 8, 10) gives 14, so "abc" would be drawn at
  // Y 34.
  EXPECT_EQ(calls[0].Y, 20 + MulDiv(large.Height() - small.Height(), 8, 10));
  EXPECT_EQ(calls[0].Font, RichInfoFont(*runs));
  EXPECT_EQ(calls[1].Text, u"def");
  // The pen moves by the width of the first run alone, with no gap between the runs.
  EXPECT_EQ(calls[1].X, 10 + small.Width(u"abc"));
  EXPECT_EQ(calls[1].Y, 20);
  EXPECT_EQ(calls[1].Font, RichInfoFont(*runs->Next));
  // The advances always go with the text.
  EXPECT_EQ(calls[1].Dx, (std::vector<INT>{large.Width(u"d"), large.Width(u"e"), large.Width(u"f")}));
  // The size is the summed width and the tallest height, each plus one pixel.
  EXPECT_EQ(size, TSize(small.Width(u"abc") + large.Width(u"def") + 1, large.Height() + 1));
  // Drawing stores each run's own measured extent, so the first run keeps the small font's height,
  // not the line's.
  EXPECT_EQ(runs->Width, small.Width(u"abc"));
  EXPECT_EQ(runs->Height, small.Height());
}

// Colour runs of zero characters cover no text; they only change the colour used from that point
// on.
TEST_F(RichTextTest, ARunOfNoCharactersOnlyChangesTheAttribute) {
  TFontDc font(kFace, kSmall);
  // The red set before any text applies to the font run that follows, so "abcd" is drawn in red.
  auto runs = MakeRuns({{rtColor, static_cast<std::uint32_t>(clRed), 0},
                        {rtFont, CachedFont(kSmall), 4},
                        {rtColor, static_cast<std::uint32_t>(clBlue), 0},
                        {rtFlag, 0, 2}});
  TTraceDc dc;
  // The colour change after "abcd" is what splits the text into two output calls.
  DrawRichTextRect(dc.Dc, TRect(0, 0, 500, 100), u"abcdef", 0, alHorzLeft, alVertTop, runs.get());
  const auto& calls = dc.Trace.TextOuts;
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].Text, u"abcd");
  EXPECT_EQ(calls[0].TextColor, RGB(255, 0, 0));
  EXPECT_EQ(calls[1].Text, u"ef");
  EXPECT_EQ(calls[1].TextColor, RGB(0, 0, 255));
  // The font of a run holds across runs of other kinds.
  EXPECT_EQ(calls[1].Font, calls[0].Font);
  EXPECT_EQ(calls[1].X, font.Width(u"abcd"));
}

// "aaaa bb" does not fit the width of "aaaa b", so "bb" moves to the second line and the red run
// "cc" follows it there.
TEST_F(RichTextTest, ARunWrappedOverTwoLinesMovesThePenByItsPartOnEachLine) {
  TFontDc font(kFace, kSmall);
  auto runs = MakeRuns({{rtFont, CachedFont(kSmall), 7}, {rtColor, static_cast<std::uint32_t>(clRed), 2}});
  TTraceDc dc;
  const TRect rect(0, 0, font.Width(u"aaaa b"), 100);
  DrawRichTextRect(dc.Dc, rect, u"aaaa bbcc", 0, alHorzLeft, alVertTop, runs.get());
  const auto& calls = dc.Trace.TextOuts;
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0].Text, u"aaaa");
  EXPECT_EQ(calls[1].Text, u"bb");
  EXPECT_EQ(calls[1].Y, font.Height());
  EXPECT_EQ(calls[2].Text, u"cc");
  // "cc" starts after the part of the first run on the second line, not after the whole run.
  EXPECT_EQ(calls[2].X, font.Width(u"bb"));
  EXPECT_EQ(calls[2].TextColor, RGB(255, 0, 0));
  // The run's stored width is that of its part on its last line.
  EXPECT_EQ(runs->Width, font.Width(u"bb"));
}

// One font run over the whole text; the line extent is the width of `fits`.
struct TRichWrapCase {
  // The instantiation's lambda uses this as the test-name suffix.
  const char* name;
  std::string text;
  std::string fits;
  std::vector<std::string> drawn;  // the text of each ExtTextOutW call, in order
  std::vector<int> lines;          // the line each call is on
};

// This fixture derives from RichTextTest, so every case gets the empty-cache checks.
class RichWrap : public RichTextTest, public ::testing::WithParamInterface<TRichWrapCase> {};

TEST_P(RichWrap, LinesAndWhatIsDrawnOfThem) {
  const TRichWrapCase& c = GetParam();
  TFontDc font(kFace, kSmall);
  // U turns the UTF-8 case text into UTF-16, so run counts are in UTF-16 units, not bytes.
  const UnicodeString text = U(c.text);
  auto runs = MakeRuns({{rtFont, CachedFont(kSmall), static_cast<std::uint32_t>(text.size())}});
  TTraceDc dc;
  const TSize size =
      DrawRichTextRect(dc.Dc, TRect(0, 0, font.Width(U(c.fits)), 1000), text, 0, alHorzLeft, alVertTop, runs.get());
  const auto& calls = dc.Trace.TextOuts;
  ASSERT_EQ(calls.size(), c.drawn.size());
  for (std::size_t i = 0; i < calls.size(); ++i) {
    EXPECT_EQ(calls[i].Text, U(c.drawn[i])) << i;
    // With a single font, line n starts at n times the font height.
    EXPECT_EQ(calls[i].Y, c.lines[i] * font.Height()) << i;
  }
  EXPECT_EQ(size.cy, (c.lines.empty() ? 0 : c.lines.back() + 1) * font.Height() + 1);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RichWrap,
    ::testing::Values(TRichWrapCase{"WordMovesDown", "abc def", "abc de", {"abc", "def"}, {0, 1}},
                      // A space right after a word that does not fit sends the word down
                      // and stays on the line.
                      TRichWrapCase{"SpaceAfterWordDoesNotFit", "abc def x", "abc def", {"abc ", "def x"}, {0, 1}},
                      TRichWrapCase{"WordWiderThanLine", "abcdefgh", "abcd", {"abcd", "efgh"}, {0, 1}},
                      TRichWrapCase{"CrLfIsNotDrawn", "ab\r\ncd", "abcdefgh", {"ab", "cd"}, {0, 1}},
                      TRichWrapCase{"EmptyLineBetweenCrLfs", "ab\r\n\r\ncd", "abcdefgh", {"ab", "cd"}, {0, 2}},
                      // A lone line-end character keeps the character before it.
                      TRichWrapCase{"LoneLf", "ab\ncd", "abcdefgh", {"ab", "cd"}, {0, 1}},
                      TRichWrapCase{"LoneCr", "ab\rcd", "abcdefgh", {"ab", "cd"}, {0, 1}},
                      TRichWrapCase{"Cyrillic", "Съешь ещё", "Съешь е", {"Съешь", "ещё"}, {0, 1}}),
    [](const auto& info) { return std::string(info.param.name); });

struct TRichAlignCase {
  const char* name;
  THorzAlignment horz;
  TVertAlignment vert;
  // tdfVertical swaps the rectangle's roles; the other flags leave the geometry alone.
  TTextDrawFlags flags;
  TRect rect;
};

class RichAlign : public RichTextTest, public ::testing::WithParamInterface<TRichAlignCase> {};

TEST_P(RichAlign, LineStartsWhereTheAlignmentPutsIt) {
  const TRichAlignCase& c = GetParam();
  TFontDc font(kFace, kSmall);
  auto runs = MakeRuns({{rtFont, CachedFont(kSmall), 7}});
  TTraceDc dc;
  const TSize size = DrawRichTextRect(dc.Dc, c.rect, u"abc def", c.flags, c.horz, c.vert, runs.get());
  const bool vertical = (c.flags & tdfVertical) != 0;
  const int w = font.Width(u"abc def");
  const int hgt = font.Height();
  // For vertical text, the horizontal alignment runs along the rectangle's height and the vertical
  // alignment runs across its width.
  const int along = vertical ? c.rect.Height() : c.rect.Width();
  const int across = vertical ? c.rect.Width() : c.rect.Height();
  int h = 0;
  // Right alignment leaves the extra pixel that measuring adds, so with a 290-wide rectangle and w
  // of 100, h is 189 and X is 199.
  if (c.horz == alHorzRight) h = along - w - 1;
  // Integer division truncates, so an odd remainder puts the text half a pixel left of centre.
  if (c.horz == alHorzCenter) h = (along - w) / 2;
  int v = 0;  // not clamped: text taller than the rectangle starts above it
  // In BottomAboveTheTop the rectangle is 5 pixels high, so v is negative and the line starts
  // above Top.
  if (c.vert == alVertBottom) v = across - hgt;
  if (c.vert == alVertCenter) v = (across - hgt) / 2;
  ASSERT_EQ(dc.Trace.TextOuts.size(), 1u);
  const auto& call = dc.Trace.TextOuts[0];
  // Vertical text starts at Bottom and runs upward, so h is measured back from Bottom and v from
  // Left.
  EXPECT_EQ(call.X, vertical ? c.rect.Left + v : c.rect.Left + h);
  EXPECT_EQ(call.Y, vertical ? c.rect.Bottom - h : c.rect.Top + v);
  // A vertical line's size reports the height across and the width along.
  EXPECT_EQ(size, vertical ? TSize(hgt + 1, w + 1) : TSize(w + 1, hgt + 1));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RichAlign,
    ::testing::Values(TRichAlignCase{"LeftTop", alHorzLeft, alVertTop, 0, TRect(10, 20, 300, 200)},
                      TRichAlignCase{"Right", alHorzRight, alVertTop, 0, TRect(10, 20, 300, 200)},
                      TRichAlignCase{"CenterCenter", alHorzCenter, alVertCenter, 0, TRect(10, 20, 300, 200)},
                      // Rich text is never justified.
                      TRichAlignCase{"WidthIsLeft", alHorzWidth, alVertBottom, 0, TRect(10, 20, 300, 200)},
                      TRichAlignCase{"BottomAboveTheTop", alHorzLeft, alVertBottom, 0, TRect(10, 20, 300, 25)},
                      TRichAlignCase{"Vertical", alHorzRight, alVertBottom, tdfVertical, TRect(10, 20, 100, 300)},
                      // The fonts carry the other turn; the geometry stays.
                      TRichAlignCase{"OppositeKeepsGeometry", alHorzCenter, alVertTop, tdfOpposite,
                                     TRect(10, 20, 300, 200)}),
    [](const auto& info) { return std::string(info.param.name); });

// Measuring alone must give the same size as drawing without calling ExtTextOutW, and empty text
// still has a one-line size.
TEST_F(RichTextTest, MeasureOnlyAndEmptyTextDrawNothing) {
  TFontDc font(kFace, kSmall);
  auto runs = MakeRuns({{rtFont, CachedFont(kSmall), 11}});
  TTraceDc dc;
  const TRect rect(0, 0, font.Width(u"abc de"), 100);
  const TSize measured =
      DrawRichTextRect(dc.Dc, rect, u"abc def ghi", tdfMeasureOnly, alHorzLeft, alVertTop, runs.get());
  EXPECT_TRUE(dc.Trace.TextOuts.empty());
  const TSize drawn = DrawRichTextRect(dc.Dc, rect, u"abc def ghi", 0, alHorzLeft, alVertTop, runs.get());
  EXPECT_EQ(measured, drawn);
  // The trace is cleared so the empty-text check sees only its own calls.
  dc.Trace.TextOuts.clear();
  // The DC gets the small font as well, so the size of "x" is the same whichever font sizes the
  // empty text.
  SelectObject(dc.Dc, font.Font);
  EXPECT_EQ(DrawRichTextRect(dc.Dc, rect, u"", 0, alHorzLeft, alVertTop, runs.get()),
            TSize(font.Width(u"x") + 1, font.Height() + 1));
  EXPECT_TRUE(dc.Trace.TextOuts.empty());
}

// Counts near the top of the uint32 range do not wrap the position; the colour run simply covers
// the rest of the text.
TEST_F(RichTextTest, RunCountsPastTheTextStopAtItsEnd) {
  TFontDc font(kFace, kSmall);
  auto runs = MakeRuns({{rtFont, CachedFont(kSmall), 2},
                        {rtColor, static_cast<std::uint32_t>(clRed), 4000000000u},
                        {rtFlag, 0, 4000000000u}});
  TTraceDc dc;
  DrawRichTextRect(dc.Dc, TRect(0, 0, 500, 100), u"abcd", 0, alHorzLeft, alVertTop, runs.get());
  ASSERT_EQ(dc.Trace.TextOuts.size(), 2u);
  EXPECT_EQ(dc.Trace.TextOuts[1].Text, u"cd");
  // Characters no run covers are drawn in the attributes in force.
  auto shortRuns = MakeRuns({{rtFont, CachedFont(kSmall), 1}});
  dc.Trace.TextOuts.clear();
  DrawRichTextRect(dc.Dc, TRect(0, 0, 500, 100), u"abcd", 0, alHorzLeft, alVertTop, shortRuns.get());
  ASSERT_EQ(dc.Trace.TextOuts.size(), 2u);
  EXPECT_EQ(dc.Trace.TextOuts[1].Text, u"bcd");
  EXPECT_EQ(dc.Trace.TextOuts[1].X, font.Width(u"a"));
}

TEST_F(RichTextTest, PrintTwinDrawsWithScaledCopiesOfTheFontsAndGivesThemBack) {
  TFontDc font(kFace, kSmall);
  auto runs = MakeRuns({{rtFont, CachedFont(kSmall), 3}});
  // A DC made compatible with a null HDC measures against the screen.
  const HDC measure = CreateCompatibleDC(HDC());
  TTraceDc page;
  const double scale = 2.5;
  const TSize size = DrawRichTextRectScaled(measure, page.Dc, TRect(0, 0, 1000, 1000), scale, scale, u"abc", 0,
                                            alHorzRight, alVertTop, runs.get());
  ASSERT_EQ(page.Trace.TextOuts.size(), 1u);
  const auto& call = page.Trace.TextOuts[0];
  EXPECT_EQ(call.FontLog.lfHeight, -40);
  std::vector<INT> advances;
  int width = 0;
  for (char16_t ch : std::u16string(u"abc")) {
    // Each advance is scaled and truncated on its own, and X and the size use the sum of these
    // truncated advances.
    advances.push_back(static_cast<INT>(font.Width(std::u16string(1, ch)) * scale));
    width += advances.back();
  }
  EXPECT_EQ(call.Dx, advances);
  EXPECT_EQ(call.X, 1000 - width - 2);  // Round(2.5) is 2
  EXPECT_EQ(size, TSize(width + 2, static_cast<int>(font.Height() * scale) + 2));
  // Only the run's own font is left in the cache.
  EXPECT_EQ(FontCacheEntryCount(), 1u);
  // The run list is still alive here; it gives its reference back when it leaves scope, before
  // TearDown checks the count.
  DeleteDC(measure);
}

TEST_F(RichTextTest, FreeingAListGivesBackItsFonts) {
  const std::uint32_t font = CachedFont(kSmall);
  // NewRichInfo with a null predecessor starts a new list and returns its first node.
  PRichInfo list = NewRichInfo(nullptr, rtFont, font, 1);
  // Each call links the new node after the one passed in, so list holds font, colour, font; the
  // same logical font yields the same id.
  NewRichInfo(NewRichInfo(list, rtColor, 0, 1), rtFont, CachedFont(kSmall), 1);
  EXPECT_EQ(FontCacheRefCount(HFONT::FromId(font)), 2);
  // Passing true gives back each run's font reference and nulls the pointer.
  FreeRichInfo(list, true);
  EXPECT_EQ(list, nullptr);
  EXPECT_EQ(FontCacheRefCount(HFONT::FromId(font)), -1);
  // Without releasing, the references stay with whoever holds them.
  const std::uint32_t kept = CachedFont(kSmall);
  PRichInfo other = NewRichInfo(nullptr, rtFont, kept, 1);
  // Passing false frees only the nodes, so the one reference must be given back by hand before
  // TearDown counts the entries.
  FreeRichInfo(other, false);
  EXPECT_EQ(FontCacheRefCount(HFONT::FromId(kept)), 1);
  ReleaseFontHandle(HFONT::FromId(kept));
}

// 0xFFFFFF is not an id that CachedFont handed out; rotating must leave that run's value as it is.
TEST_F(RichTextTest, RotateTurnsLiveFontsAndLeavesDeadOnes) {
  auto runs = MakeRuns({{rtFont, CachedFont(kSmall), 1}, {rtFont, 0xFFFFFF, 1}});
  const HFONT before = RichInfoFont(*runs);
  RotateRichInfo(runs.get(), 3);
  const HFONT after = RichInfoFont(*runs);
  LOGFONTW lf;
  ASSERT_EQ(GetObjectW(after, sizeof lf, &lf), static_cast<int>(sizeof lf));
  // LOGFONT angles are in tenths of a degree, so 2700 is 270 degrees.
  EXPECT_EQ(lf.lfEscapement, 2700);
  EXPECT_EQ(lf.lfOrientation, 2700);
  // The unturned handle's reference was given back, and the turned one holds the run's single
  // reference.
  EXPECT_EQ(FontCacheRefCount(before), -1);
  EXPECT_EQ(FontCacheRefCount(after), 1);
  EXPECT_EQ(runs->Next->Value, 0xFFFFFFu);
}

// ---- In-place fields

struct TFieldCase {
  const char* name;
  std::vector<TRun> runs;
  std::u16string text;
  std::vector<std::u16string> lines;
  std::u16string filled;
  // A field's Value becomes the length of its new text, and its Count loses what was deleted and
  // gains what was inserted.
  std::vector<std::pair<std::uint32_t, std::uint32_t>> valueCount;  // of every run afterwards
};

// This fixture is not derived from RichTextTest: these runs hold no fonts, so there are no cache
// checks.
class InplaceFields : public ::testing::TestWithParam<TFieldCase> {};

TEST_P(InplaceFields, FieldsTakeTheLinesInOrder) {
  const TFieldCase& c = GetParam();
  auto runs = MakeRuns(c.runs);
  TStringList fields;
  for (const auto& line : c.lines) fields.Add(line);
  UnicodeString text = c.text;
  // Each rtInplace run takes the next line of the list in order; once the lines run out, fields
  // are emptied.
  FillInplaceFields(runs.get(), text, &fields);
  EXPECT_EQ(text, c.filled);
  std::size_t i = 0;
  for (PRichInfo run = runs.get(); run; run = run->Next, ++i) {
    // The assertion stops the walk before it reads past the expected values.
    ASSERT_LT(i, c.valueCount.size());
    EXPECT_EQ(run->Value, c.valueCount[i].first) << "run " << i;
    EXPECT_EQ(run->Count, c.valueCount[i].second) << "run " << i;
  }
}

// The runs line up with "a xxx by": "a ", a three-character field, " b", then a one-character
// field.
const std::vector<TRun> kFieldRuns = {{rtFlag, 0, 2}, {rtInplace, 3, 3}, {rtFlag, 0, 2}, {rtInplace, 1, 1}};

// In every case here, the deleted length is the smallest of Value, Count and the characters left:
// CountPastTheText deletes "xyz", so 4000000000 - 3 + 1 gives 3999999998, and FieldAfterTheText
// deletes nothing, so 3 becomes 4.
INSTANTIATE_TEST_SUITE_P(
    Cases, InplaceFields,
    ::testing::Values(
        TFieldCase{"EveryFieldFilled",
                   kFieldRuns,
                   u"a xxx by",
                   {u"Hello", u"W"},
                   u"a Hello bW",
                   {{0, 2}, {5, 5}, {0, 2}, {1, 1}}},
        TFieldCase{"FewerLinesEmptyTheRest",
                   kFieldRuns,
                   u"a xxx by",
                   {u"Hello"},
                   u"a Hello b",
                   {{0, 2}, {5, 5}, {0, 2}, {0, 0}}},
        // A field run may hold more than its field text: only the field goes.
        TFieldCase{"RunLongerThanItsField", {{rtInplace, 2, 4}}, u"xx:)", {u"abc"}, u"abc:)", {{3, 5}}},
        // Stored values that claim more than the run or the text holds delete
        // only what is there.
        TFieldCase{"ValuePastTheRun", {{rtInplace, 50, 3}, {rtFlag, 0, 2}}, u"xxxab", {u"Q"}, u"Qab", {{1, 1}, {0, 2}}},
        TFieldCase{"CountPastTheText",
                   {{rtFlag, 0, 2}, {rtInplace, 4000000000u, 4000000000u}},
                   u"abxyz",
                   {u"Q"},
                   u"abQ",
                   {{0, 2}, {1, 3999999998u}}},
        TFieldCase{
            "FieldAfterTheText", {{rtFlag, 0, 90}, {rtInplace, 3, 3}}, u"ab", {u"Q"}, u"abQ", {{0, 90}, {1, 4}}}),
    [](const auto& info) { return std::string(info.param.name); });

// With no field list, neither the text nor any run's value changes.
TEST(InplaceFieldsNil, NoFieldListChangesNothing) {
  auto runs = MakeRuns(kFieldRuns);
  UnicodeString text = u"a xxx by";
  FillInplaceFields(runs.get(), text, nullptr);
  EXPECT_EQ(text, u"a xxx by");
  EXPECT_EQ(runs->Next->Value, 3u);
}

}  // namespace
}  // namespace tabrix
