/*
 * Tests the conversion page helpers: PrintAreaPageSize scales a rectangle's size by page factors,
 * PageSizeHolding enlarges a page so a drawing fits, PrepareMetafile switches recorded fonts to
 * antialiased quality, and MetafileDrawnArea reads a metafile's bounds. RecordText builds a
 * one-line text metafile with a chosen font quality. FontQualities reads the quality byte back out
 * of each font record, and GreyLevels renders the metafile to count distinct shades, so a test can
 * check both the recorded setting and its visible effect.
 */
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "frontend/ConversionPage.h"
#include "platform/vcl/graphics/Bitmap.h"
#include "platform/vcl/graphics/Canvas.h"
#include "platform/vcl/graphics/Metafile.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/metafile/EmfMetafile.h"
#include "platform/win/metafile/EmfRecords.h"
#include "platform/win/text/GdiFonts.h"

namespace tabrix {
namespace {

// Only width and height matter, each times its factor, rounded half to even, then kept between 1
// and kMaxPageSide: 50 × 0.25 = 12.5 gives 12, and 2 × 0.25 = 0.5 gives 0, raised to 1; an
// inverted rectangle also gives 1 × 1.
TEST(ConversionPage, PrintAreaSizeRoundsEachSideHalvesToEven) {
  struct Case {
    TRect bounds;
    TPageFactors factors;
    TPageSize expected;
  };
  const std::vector<Case> cases = {
      {TRect(0, 0, 760, 1090), kVectorPageFactors, {593, 861}},    // 592.8, 861.1
      {TRect(0, 0, 760, 1090), kRasterPageFactors, {787, 1173}},   // 787.36, 1172.84
      {TRect(40, 30, 800, 1120), kVectorPageFactors, {593, 861}},  // only the size counts
      {TRect(0, 0, 50, 2), TPageFactors{0.25, 0.25}, {12, 1}},     // 12.5 -> 12, 0.5 -> 0 -> at least 1
      {TRect(0, 0, 0, 0), kVectorPageFactors, {1, 1}},
      {TRect(0, 0, 2000000000, 2000000000), kRasterPageFactors, {kMaxPageSide, kMaxPageSide}},
      {TRect(100, 100, 0, 0), kRasterPageFactors, {1, 1}},
  };
  for (const Case& c : cases) {
    const TPageSize size = PrintAreaPageSize(c.bounds, c.factors);
    EXPECT_EQ(size.Width, c.expected.Width) << c.bounds.Right;
    EXPECT_EQ(size.Height, c.expected.Height) << c.bounds.Bottom;
  }
}

// Each expected side is the drawing's far edge plus its near offset, with a negative offset
// counted as 0. The given size is kept when that sum is smaller, and kMaxPageSide caps it. For
// example, 636 + 76 = 712 is wider than 593.
TEST(ConversionPage, PageGrowsOnlyToHoldWhatItDraws) {
  struct Case {
    const char* what;
    TPageSize size;
    TRect drawn;
    TPageSize expected;
  };
  const std::vector<Case> cases = {
      {"fits", {593, 861}, TRect(45, 45, 500, 800), {593, 861}},
      {"nothing drawn", {593, 861}, TRect(), {593, 861}},
      // A left margin of 76 pixels (about 20 mm) and a body of 560: the
      // right edge at 636 needs 76 more on the right.
      {"wide left margin", {593, 861}, TRect(76, 45, 636, 800), {712, 861}},
      // A footer drawn below the body area.
      {"footer below the body", {593, 861}, TRect(45, 45, 500, 900), {593, 945}},
      {"both sides", {100, 100}, TRect(10, 20, 150, 130), {160, 150}},
      {"drawn left of the origin", {100, 100}, TRect(-30, -30, 120, 90), {120, 100}},
      {"beyond every bound", {100, 100}, TRect(0, 0, 2000000000, 50), {kMaxPageSide, 100}},
  };
  for (const Case& c : cases) {
    const TPageSize size = PageSizeHolding(c.size, c.drawn);
    EXPECT_EQ(size, c.expected) << c.what << ": " << size.Width << " x " << size.Height;
  }
}

// A metafile with one text line in a font recorded with `quality`.
HENHMETAFILE RecordText(BYTE quality) {
  // Null arguments record into a memory metafile with the screen as reference, so no file or
  // printer is involved.
  HDC dc = CreateEnhMetaFileW(nullptr, nullptr, nullptr, nullptr);
  Rectangle(dc, 0, 0, 400, 80);
  LOGFONTW lf;
  lf.lfHeight = -32;
  lf.lfWeight = 700;
  lf.lfQuality = quality;
  const std::u16string face = u"Arial";
  face.copy(lf.lfFaceName, face.size());
  HFONT font = CreateFontIndirectW(&lf);
  HGDIOBJ old = SelectObject(dc, font);
  const std::u16string text = u"Ширина Width";
  TextOutW(dc, 20, 20, text.c_str(), static_cast<int>(text.size()));
  SelectObject(dc, old);
  DeleteObject(font);
  return CloseEnhMetaFile(dc);
}

std::vector<BYTE> FontQualities(HENHMETAFILE metafile) {
  std::vector<BYTE> qualities;
  const std::vector<BYTE> bytes = EnhMetaFileBytes(metafile);
  EnumEnhMetaFile(
      nullptr, metafile,
      [&](HDC, HANDLETABLE*, const ENHMETARECORD* record, int) {
        // An EMR_EXTCREATEFONTINDIRECTW record has an 8-byte header and a 4-byte handle index
        // before its LOGFONTW, whose lfQuality is at offset 26, so the byte sits at 38. The size
        // check keeps the read inside the record.
        if (record->iType == EMR_EXTCREATEFONTINDIRECTW && record->nSize > 38)
          qualities.push_back(reinterpret_cast<const BYTE*>(record)[38]);
        // A nonzero return lets enumeration go on to the next record.
        return 1;
      },
      nullptr);
  return qualities;
}

// The grey levels of the bitmap's blue bytes after drawing `metafile` on it.
std::set<int> GreyLevels(TMetafile& metafile) {
  TBitmap bitmap(metafile.Width(), metafile.Height());
  bitmap.SetPixelFormat(pf32bit);
  bitmap.Canvas()->Draw(0, 0, &metafile);
  std::set<int> levels;
  for (int y = 0; y < bitmap.Height(); ++y) {
    const Byte* row = bitmap.ScanLine(y);
    // In a 32-bit bitmap each pixel is four bytes with blue first, so row[x * 4] reads the blue
    // byte; black text on white gives at most two values.
    for (int x = 0; x < bitmap.Width(); ++x) levels.insert(row[x * 4]);
  }
  return levels;
}

TEST(ConversionPage, RasterPagesDrawTextAntialiased) {
  TMetafile page;
  page.SetHandle(RecordText(NONANTIALIASED_QUALITY));
  ASSERT_EQ(FontQualities(page.Handle()), std::vector<BYTE>{NONANTIALIASED_QUALITY});
  const int width = page.Width(), height = page.Height();
  const std::set<int> before = GreyLevels(page);
  EXPECT_LE(before.size(), 2u) << "recorded without antialiasing: only black and white";

  // The call must return the same object and keep its size while the font records change from
  // non-antialiased to antialiased quality.
  EXPECT_EQ(PrepareMetafile(&page), &page);
  EXPECT_EQ(FontQualities(page.Handle()), std::vector<BYTE>{ANTIALIASED_QUALITY});
  EXPECT_EQ(page.Width(), width);
  EXPECT_EQ(page.Height(), height);
  EXPECT_GT(GreyLevels(page).size(), 4u) << "antialiased text has grey edges";
}

TEST(ConversionPage, PreparingLeavesOtherMetafilesAsTheyAre) {
  TMetafile smooth;
  smooth.SetHandle(RecordText(ANTIALIASED_QUALITY));
  const std::vector<BYTE> bytes = EnhMetaFileBytes(smooth.Handle());
  const HENHMETAFILE handle = smooth.Handle();
  // A metafile already recorded antialiased keeps its handle and its exact bytes, so nothing is
  // re-recorded.
  EXPECT_EQ(PrepareMetafile(&smooth), &smooth);
  EXPECT_EQ(smooth.Handle(), handle);
  EXPECT_EQ(EnhMetaFileBytes(smooth.Handle()), bytes);

  TMetafile empty;
  EXPECT_EQ(PrepareMetafile(&empty), &empty);
  EXPECT_TRUE(empty.Empty());
  // An empty metafile stays empty, and a null pointer comes back as null.
  EXPECT_EQ(PrepareMetafile(nullptr), nullptr);
}

TEST(ConversionPage, DrawnAreaComesFromTheMetafileBounds) {
  HDC dc = CreateEnhMetaFileW(nullptr, nullptr, nullptr, nullptr);
  Rectangle(dc, 30, 40, 130, 90);
  HENHMETAFILE drawn = CloseEnhMetaFile(dc);
  // The area matches the rectangle's corners in logical units.
  const TRect area = MetafileDrawnArea(drawn);
  EXPECT_EQ(area.Left, 30);
  EXPECT_EQ(area.Top, 40);
  EXPECT_EQ(area.Right, 130);
  EXPECT_EQ(area.Bottom, 90);
  DeleteEnhMetaFile(drawn);

  HENHMETAFILE blank = CloseEnhMetaFile(CreateEnhMetaFileW(nullptr, nullptr, nullptr, nullptr));
  // Both a metafile with nothing drawn and a null handle give an empty rectangle.
  EXPECT_TRUE(MetafileDrawnArea(blank).IsEmpty());
  DeleteEnhMetaFile(blank);
  EXPECT_TRUE(MetafileDrawnArea(nullptr).IsEmpty());
}

}  // namespace
}  // namespace tabrix
