// Small text on raster pages and stamps: every glyph's ink must sit where its
// whole-pixel advance and its outline put it. Glyphs hinted differently from
// the advances (sideways stems, widened or narrowed shapes) show as gaps
// inside words, "И ванов".

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "GdiTestDc.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/text/FontEngineInternal.h"

namespace tabrix {
namespace {

struct TSpacingCase {
  BYTE Quality;
  // The page's scale across and down: 1 for stamps and the screen, the raster
  // page's factors for a page metafile drawn into its bitmap.
  double ScaleX, ScaleY;
};

std::ostream& operator<<(std::ostream& os, const TSpacingCase& c) {
  return os << (c.Quality == NONANTIALIASED_QUALITY ? "aliased " : "antialiased ") << c.ScaleX << "x" << c.ScaleY;
}

class RasterTextSpacing : public testing::TestWithParam<TSpacingCase> {};

// How far an ink edge may lie from its outline's place, in pixels: half a
// pixel for the glyph's origin rounded to a whole pixel, half a pixel for
// the edge pixel's coverage, and a little for the rounding of the em to a
// whole pixel. Glyphs hinted across their advances miss by more.
constexpr double kTolerance = 1.25;

// The columns holding dark pixels (at least half covered), [left, right).
void InkColumns(const TTestDc& t, int& left, int& right) {
  left = t.Width, right = 0;
  for (int y = 0; y < t.Height; ++y) {
    for (int x = 0; x < t.Width; ++x) {
      if (GetRValue(t.Px(x, y)) >= 128) continue;
      left = std::min(left, x);
      right = std::max(right, x + 1);
    }
  }
}

TEST_P(RasterTextSpacing, EveryGlyphInkSitsAtItsAdvance) {
  const TSpacingCase& c = GetParam();
  const std::u16string word = u"ИвановСертификат";
  const std::u16string face = u"Arial";
  const TFontFile* file = MatchFont(face, FW_NORMAL, false).File.get();
  ASSERT_NE(file, nullptr);
  for (int points = 6; points <= 12; ++points) {
    LOGFONTW lf;
    lf.lfHeight = -(points * 96 + 36) / 72;
    lf.lfQuality = c.Quality;
    std::copy(face.begin(), face.end(), lf.lfFaceName);
    const HFONT font = CreateFontIndirectW(&lf);
    // The advances as a page records them: measured at 96 dpi.
    TTestDc measure(1, 1);
    SelectObject(measure.Dc, font);
    std::vector<INT> dx(word.size());
    for (std::size_t i = 0; i < word.size(); ++i) {
      SIZE size{};
      GetTextExtentPoint32W(measure.Dc, &word[i], 1, &size);
      dx[i] = size.cx;
    }
    // Each glyph drawn alone where the word puts it, so that its ink is its
    // own; the outline box in font units says where the ink belongs. Arial,
    // the face of stamps and of most documents, has even strokes: its ink
    // edges are its outline's to within a pixel (the hairlines of a serif
    // face fade below half coverage at these sizes).
    const double unitsToPixels = -lf.lfHeight * c.ScaleX / file->UnitsPerEm;
    int pen = 4;
    for (std::size_t i = 0; i < word.size(); ++i) {
      TTestDc t(300, 30);
      SelectObject(t.Dc, font);
      SetBkMode(t.Dc, TRANSPARENT);
      SetMapMode(t.Dc, MM_ANISOTROPIC);
      SetWindowExtEx(t.Dc, 1000, 1000, nullptr);
      SetViewportExtEx(t.Dc, static_cast<int>(std::lround(1000 * c.ScaleX)),
                       static_cast<int>(std::lround(1000 * c.ScaleY)), nullptr);
      ASSERT_TRUE(ExtTextOutW(t.Dc, pen, 4, 0, nullptr, &word[i], 1, &dx[i]));
      int inkLeft = 0, inkRight = 0;
      InkColumns(t, inkLeft, inkRight);
      int x0 = 0, x1 = 0;
      ASSERT_TRUE(file->GlyphBox(file->GlyphIndex(word[i]), x0, x1));
      const double origin = pen * c.ScaleX;
      EXPECT_LE(std::abs(inkLeft - (origin + x0 * unitsToPixels)), kTolerance)
          << points << " pt, glyph " << i << " starts off its place\n"
          << t.Picture();
      EXPECT_LE(std::abs(inkRight - (origin + x1 * unitsToPixels)), kTolerance)
          << points << " pt, glyph " << i << " ends off its place\n"
          << t.Picture();
      SelectObject(t.Dc, GetStockObject(SYSTEM_FONT));
      pen += dx[i];
    }
    SelectObject(measure.Dc, GetStockObject(SYSTEM_FONT));
    DeleteObject(font);
  }
}

// On a page stretched more down than across, a glyph is as wide as the
// advances it is set at say, not as wide as its height would make it: at a
// large size a glyph of the height's em would be pixels too wide.
TEST(RasterTextSpacing, GlyphWidthFollowsTheScaleAcross) {
  const std::u16string face = u"Arial";
  const TFontFile* file = MatchFont(face, FW_NORMAL, false).File.get();
  ASSERT_NE(file, nullptr);
  LOGFONTW lf;
  lf.lfHeight = -48;
  lf.lfQuality = ANTIALIASED_QUALITY;
  std::copy(face.begin(), face.end(), lf.lfFaceName);
  const HFONT font = CreateFontIndirectW(&lf);
  TTestDc t(120, 90);
  SelectObject(t.Dc, font);
  SetBkMode(t.Dc, TRANSPARENT);
  SetMapMode(t.Dc, MM_ANISOTROPIC);
  SetWindowExtEx(t.Dc, 1000, 1000, nullptr);
  SetViewportExtEx(t.Dc, 1036, 1076, nullptr);
  ASSERT_TRUE(TextOutW(t.Dc, 10, 10, u"Ф", 1));
  int inkLeft = 0, inkRight = 0;
  InkColumns(t, inkLeft, inkRight);
  int x0 = 0, x1 = 0;
  ASSERT_TRUE(file->GlyphBox(file->GlyphIndex(u'Ф'), x0, x1));
  EXPECT_NEAR(inkRight - inkLeft, (x1 - x0) * 48 * 1.036 / file->UnitsPerEm, kTolerance) << t.Picture();
  SelectObject(t.Dc, GetStockObject(SYSTEM_FONT));
  DeleteObject(font);
}

// 1.036 x 1.076: the raster page's factors from print-area pixels to bitmap
// pixels.
INSTANTIATE_TEST_SUITE_P(SmallSizes, RasterTextSpacing,
                         testing::Values(TSpacingCase{NONANTIALIASED_QUALITY, 1, 1},
                                         TSpacingCase{ANTIALIASED_QUALITY, 1, 1},
                                         TSpacingCase{NONANTIALIASED_QUALITY, 1.036, 1.076},
                                         TSpacingCase{ANTIALIASED_QUALITY, 1.036, 1.076}));

}  // namespace
}  // namespace tabrix
