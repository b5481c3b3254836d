// Layouts of arbitrary texts, rectangles and run lists (as damaged documents
// can hold them): lines stay inside the text, in order, and drawing never
// reaches outside it. The sanitizer builds catch what the checks do not.

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "TextTestSupport.h"
#include "foundation/FontCache.h"
#include "foundation/RichText.h"
#include "foundation/TextLayout.h"
#include "platform/vcl/system/StringList.h"

namespace tabrix {
namespace {

using testing::MakeLogFont;
using testing::TFontDc;
using testing::TTraceDc;

// Space, CR, LF and tab drive word breaks, line ends and tab stops; Ж adds a non-ASCII character.
constexpr char16_t kAlphabet[] = u"ab Ж\r\n\t.";

std::u16string RandomText(std::mt19937& random) {
  std::u16string text(random() % 24, u' ');
  // The -1 keeps the terminating null out of the draw; texts run from 0 to 23 characters.
  for (char16_t& c : text) c = kAlphabet[random() % (sizeof kAlphabet / sizeof kAlphabet[0] - 1)];
  return text;
}

TRect RandomRect(std::mt19937& random) {
  const LONG left = static_cast<LONG>(random() % 50) - 10;
  const LONG top = static_cast<LONG>(random() % 50) - 10;
  // Widths and heights run from -5 to 84, so rectangles can be empty or inverted.
  return TRect(left, top, left + static_cast<LONG>(random() % 90) - 5, top + static_cast<LONG>(random() % 90) - 5);
}

TEST(ArbitraryLayout, PlainLinesCoverTheTextInOrder) {
  TFontDc font(u"Liberation Sans", -13);
  std::mt19937 random(20261213);
  for (int round = 0; round < 400; ++round) {
    const std::u16string text = RandomText(random);
    const auto horz = static_cast<THorzAlignment>(random() % 4);
    const TTextLayout layout = LayoutText(font.Dc, static_cast<int>(random() % 80) - 5, text, horz);
    // Starts are 1-based and must rise from line to line; each line must end inside the text.
    std::int32_t next = 1;
    for (const TTextLine& line : layout.Lines) {
      ASSERT_GE(line.Start, next) << round;
      ASSERT_GE(line.Count, 0);
      ASSERT_LE(line.Start - 1 + line.Count, static_cast<std::int32_t>(text.size()));
      next = line.Start + 1;
    }
    TTraceDc dc;
    SelectObject(dc.Dc, font.Font);
    // Any mix of the six low flag bits.
    const auto flags = static_cast<TTextDrawFlags>(random() % 64);
    const TRect rect = RandomRect(random);
    DrawTextRect(dc.Dc, rect, text, flags, horz, static_cast<TVertAlignment>(random() % 3));
    // The scales go from 0.0 to 2.9, zero included.
    DrawTextRectScaled(font.Dc, dc.Dc, rect, (random() % 30) / 10.0, (random() % 30) / 10.0, text, flags, horz,
                       static_cast<TVertAlignment>(random() % 3));
    // No call may draw more characters than the text holds.
    for (const auto& call : dc.Trace.TextOuts) ASSERT_LE(call.Text.size(), text.size());
  }
}

TEST(ArbitraryLayout, RichRunListsOfAnyShape) {
  // The cache is emptied first so that the final count covers only this test's fonts.
  FreeFontCache();
  std::mt19937 random(1312);
  const HDC measure = CreateCompatibleDC(HDC());
  for (int round = 0; round < 300; ++round) {
    const std::u16string text = RandomText(random);
    TRichInfoList runs;
    PRichInfo last = nullptr;
    const int count = static_cast<int>(random() % 6);
    for (int i = 0; i < count; ++i) {
      const auto token = static_cast<TRichToken>(random() % 4);
      std::uint32_t value = random() % 4;
      if (token == rtFont) {
        // One font run in three carries a large constant instead of a handle id.
        value = random() % 3 == 0 ? 0xFFFFFFu : GetLogFontHandle(MakeLogFont(u"Liberation Serif", -8 - value * 6)).Id;
      }
      // One run in five claims a count near the 32-bit limit, far past the text.
      const std::uint32_t runCount = random() % 5 == 0 ? 0xFFFFFFF0u : random() % 6;
      last = NewRichInfo(last, token, value, runCount);
      // NewRichInfo links each run after last; runs holds the first node.
      if (!runs) runs.reset(last);
    }
    TTraceDc dc;
    const auto flags = static_cast<TTextDrawFlags>(random() % 64);
    const auto horz = static_cast<THorzAlignment>(random() % 4);
    const auto vert = static_cast<TVertAlignment>(random() % 3);
    const TRect rect = RandomRect(random);
    DrawRichTextRect(dc.Dc, rect, text, flags, horz, vert, runs.get());
    DrawRichTextRectScaled(measure, dc.Dc, rect, (random() % 30) / 10.0, (random() % 30) / 10.0, text, flags, horz,
                           vert, runs.get());
    std::size_t drawn = 0;
    for (const auto& call : dc.Trace.TextOuts) {
      // Each character drawn gets exactly one advance.
      ASSERT_EQ(call.Dx.size(), call.Text.size());
      drawn += call.Text.size();
    }
    // Two draws go into the same trace, so at most twice the text's characters.
    ASSERT_LE(drawn, 2 * text.size()) << round;

    UnicodeString filled = text;
    TStringList fields;
    for (int i = static_cast<int>(random() % 3); i > 0; --i) fields.Add(u"field");
    FillInplaceFields(runs.get(), filled, &fields);
    // Each field is five characters, so filling can grow the text by at most five per field.
    ASSERT_LE(filled.size(), text.size() + 5 * fields.Count());
  }
  DeleteDC(measure);
  // Once the runs are freed, the test expects no font left in the cache.
  EXPECT_EQ(FontCacheEntryCount(), 0u);
}

}  // namespace
}  // namespace tabrix
