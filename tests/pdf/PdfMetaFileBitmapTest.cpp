// Bitmaps and brush copies of metafiles replayed into PDF, judged by what
// poppler draws and lists.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <regex>
#include <set>

#include "PdfTestSupport.h"
#include "pdf/PdfDocument.h"
#include "platform/win/metafile/EmfMetafile.h"
#include "platform/win/metafile/EmfReader.h"
#include "support/EmfTestBytes.h"

namespace tabrix {
namespace {

using pdftest::Rgb;
using test::TEmfBytes;

// Record types of the enhanced metafile format used by the builders below.
constexpr std::uint32_t kStretchDIBits = 81, kBitBlt = 76, kCreateBrush = 39, kSelectObject = 37,
                        kSetWorldTransform = 35;

struct Dib {
  std::int32_t width = 0, height = 0;  // height > 0: rows bottom-up
  std::uint16_t bitCount = 24;
  std::vector<std::uint32_t> palette;  // 0x00RRGGBB
  std::vector<std::uint8_t> bits;      // padded rows, in stored order
};

// Writes a 40-byte BITMAPINFOHEADER (size, width, height, one plane, bit count, no compression,
// image size, two zero resolutions, colours used set to the palette length, zero important
// colours) followed by the palette.
std::vector<std::uint8_t> BitmapInfo(const Dib& d) {
  TEmfBytes b;
  b.U32(40).I32(d.width).I32(d.height).U16(1).U16(d.bitCount).U32(0).U32(static_cast<std::uint32_t>(d.bits.size()));
  b.I32(0).I32(0).U32(static_cast<std::uint32_t>(d.palette.size())).U32(0);
  for (std::uint32_t c : d.palette) b.U32(c);
  return b.Bytes();
}

// STRETCHDIBITS of the whole bitmap into (x, y, cx, cy).
void StretchDIBits(TEmfBytes& e, const Dib& d, std::int32_t x, std::int32_t y, std::int32_t cx, std::int32_t cy) {
  const std::vector<std::uint8_t> bmi = BitmapInfo(d);
  e.Begin(kStretchDIBits).Ints({x, y, x + cx, y + cy});
  e.Ints({x, y, 0, 0, d.width, std::abs(d.height)});
  // The header lands at offset 80: record type and size 8, bounds 16, six ints 24, these four
  // fields 16, usage 4, raster operation 4 and destination size 8; the bits follow directly after
  // it.
  e.U32(80).U32(static_cast<std::uint32_t>(bmi.size()));
  e.U32(80 + static_cast<std::uint32_t>(bmi.size())).U32(static_cast<std::uint32_t>(d.bits.size()));
  // 0x00CC0020 is SRCCOPY, so the bitmap is copied unchanged.
  e.U32(0).U32(0x00CC0020).I32(cx).I32(cy);
  e.Raw(bmi.data(), bmi.size()).Raw(d.bits.data(), d.bits.size()).Pad4().End();
}

// BITBLT into (x, y, cx, cy) with `rop`, carrying `d` unless it is empty.
void BitBlt(TEmfBytes& e, const Dib* d, std::int32_t x, std::int32_t y, std::int32_t cx, std::int32_t cy,
            std::uint32_t rop) {
  // The source transform is the identity and the background is white; the bitmap header then
  // starts at offset 100 (8 + 16 + 16 + 4 + 8 + 24 + 4 + 4 + 16).
  e.Begin(kBitBlt).Ints({x, y, x + cx, y + cy}).Ints({x, y, cx, cy}).U32(rop).Ints({0, 0});
  e.F32(1).F32(0).F32(0).F32(1).F32(0).F32(0).U32(0xFFFFFF).U32(0);
  if (!d) {
    // Without a bitmap, the header and bits offsets and sizes are all zero, as a pattern-only
    // operation expects.
    e.U32(0).U32(0).U32(0).U32(0).End();
    return;
  }
  const std::vector<std::uint8_t> bmi = BitmapInfo(*d);
  e.U32(100).U32(static_cast<std::uint32_t>(bmi.size()));
  e.U32(100 + static_cast<std::uint32_t>(bmi.size())).U32(static_cast<std::uint32_t>(d->bits.size()));
  e.Raw(bmi.data(), bmi.size()).Raw(d->bits.data(), d->bits.size()).Pad4().End();
}

// Replays each metafile onto a page of its own and saves the document.
std::string Replay(const std::vector<std::vector<std::uint8_t>>& metafiles, const pdftest::TempDir& dir,
                   const std::string& name) {
  TPdfDocument doc;
  for (const auto& bytes : metafiles) {
    doc.AddPage();
    HENHMETAFILE mf = SetEnhMetaFileBits(static_cast<UINT>(bytes.size()), bytes.data());
    EXPECT_TRUE(mf);
    // A page whose bytes were refused stays blank, and the document is still saved.
    if (!mf) continue;
    doc.Canvas().RenderMetaFile(mf, 1.0f, 0, 0, tpSetTextJustification, 99, 101, true);
    DeleteEnhMetaFile(mf);
  }
  const std::string path = dir.File(name);
  EXPECT_TRUE(doc.SaveToFile(path));
  return path;
}

bool Near(const Rgb& a, const Rgb& b) {
  // A negative red channel means nothing was rendered, which never counts as near; the tolerance
  // is 30 per channel.
  return a.R >= 0 && std::abs(a.R - b.R) <= 30 && std::abs(a.G - b.G) <= 30 && std::abs(a.B - b.B) <= 30;
}
std::string Show(const Rgb& c) {
  return "(" + std::to_string(c.R) + "," + std::to_string(c.G) + "," + std::to_string(c.B) + ")";
}

// Palette red then blue; 0x40 gives the left pixel index 0 and the right index 1, and the row is
// padded to four bytes.
const Dib kRedBlue1Bit{2, 1, 1, {0xFF0000, 0x0000FF}, {0x40, 0, 0, 0}};
// Bottom-up rows: blue, white below; red, green above.
const Dib kFourColours{2, 2, 24, {}, {0xFF, 0, 0, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0xFF, 0, 0xFF, 0, 0, 0}};

class MetaFileBitmaps : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!pdftest::HaveTool("pdftoppm") || !pdftest::HaveTool("pdfimages")) GTEST_SKIP() << "poppler-utils missing";
  }
  // Page points at 72 dpi: one logical unit (a 96-dpi pixel) is 0.75 points.
  Rgb At(const std::string& path, int x, int y) { return pdftest::RenderedPixel(path, 72, x, y); }
  // One directory serves every case of a test; each case passes its own file name.
  pdftest::TempDir FDir;
};

TEST_F(MetaFileBitmaps, PicturesLandInTheirBoxesWithTheirColours) {
  struct Probe {
    int x, y;
    Rgb color;
  };
  struct Case {
    const char* label;
    std::function<void(TEmfBytes&)> records;
    std::vector<Probe> probes;
    const char* list;  // pdfimages -list row start: width, height, color
  };
  // At 72 dpi a probe's pixel is one point, and a logical unit is 0.75 points: 200 x 100 units
  // cover 150 x 75 points, so x 37 falls on the left pixel, x 112 on the right, and x 200 lies
  // outside the picture and stays white.
  const Case cases[] = {
      {"1-bit bitmap in its own colours",
       [](TEmfBytes& e) { StretchDIBits(e, kRedBlue1Bit, 0, 0, 200, 100); },
       {{37, 37, {255, 0, 0}}, {112, 37, {0, 0, 255}}, {200, 37, {255, 255, 255}}},
       "image +2 +1 +index +1 +1 "},
      {"bottom-up rows, top row first",
       [](TEmfBytes& e) { StretchDIBits(e, kFourColours, 0, 0, 200, 200); },
       {{37, 37, {255, 0, 0}}, {112, 37, {0, 255, 0}}, {37, 112, {0, 0, 255}}, {112, 112, {255, 255, 255}}},
       "image +2 +2 +rgb +3 +8 "},
      {"upside down under a mirroring world transform",
       [](TEmfBytes& e) {
         // The transform maps y to 400 - y, so the box at logical 0..200 lands at 200..400, that
         // is 150..300 points; the probe at 187 points is logical 249, in the upper half, which
         // shows the bitmap's bottom row.
         e.Begin(kSetWorldTransform).F32(1).F32(0).F32(0).F32(-1).F32(0).F32(400).End();
         StretchDIBits(e, kFourColours, 0, 0, 200, 200);
       },
       // Logical rows 200..400 hold the picture, its top row at the bottom.
       {{37, 187, {0, 0, 255}}, {112, 262, {0, 255, 0}}},
       "image +2 +2 +rgb +3 +8 "},
      {"a blit far larger than its bitmap stores the bitmap's pixels only",
       [](TEmfBytes& e) { BitBlt(e, &kFourColours, 0, 0, 1 << 28, 1 << 28, 0x00CC0020); },
       {{37, 37, {255, 0, 0}}},
       "image +2 +2 +rgb +3 +8 "},
  };
  // Numbers the output files so each case keeps its own PDF.
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    TEmfBytes e;
    e.Header(1000, 1000);
    c.records(e);
    // The end-of-file record must come before Finish.
    e.Eof();
    const std::string path = Replay({e.Finish()}, FDir, "case" + std::to_string(n++) + ".pdf");
    EXPECT_EQ(pdftest::Run("qpdf --check '" + path + "'").ExitCode, 0);
    const auto list = pdftest::Run("pdfimages -list '" + path + "'");
    EXPECT_TRUE(std::regex_search(list.Output, std::regex(c.list))) << list.Output;
    for (const Probe& p : c.probes) {
      const Rgb got = At(path, p.x, p.y);
      EXPECT_TRUE(Near(got, p.color)) << p.x << "," << p.y << ": " << Show(got);
    }
  }
}

TEST_F(MetaFileBitmaps, BrushCopiesFillAndDamagedBitmapsDrawNothing) {
  TEmfBytes e;
  e.Header(1000, 1000);
  // A solid brush (style 0) in slot 1; the colour is stored red-first from the low byte, so
  // 0x0000FF00 is pure green.
  e.Begin(kCreateBrush).U32(1).U32(0).U32(0x0000FF00).U32(0).End();  // solid green
  e.Begin(kSelectObject).U32(1).End();
  // 0x00F00021 is PATCOPY: it fills the box with the selected brush and needs no bitmap.
  BitBlt(e, nullptr, 0, 0, 100, 100, 0x00F00021);    // PATCOPY: a green square
  BitBlt(e, nullptr, 200, 0, 100, 100, 0x00CC0020);  // SRCCOPY without a bitmap: nothing
  // A header that claims far more pixels than the record carries.
  Dib huge{30000, 30000, 24, {}, std::vector<std::uint8_t>(16, 0)};
  // The header claims 30000 x 30000 pixels at 24 bits, about 2.7 billion bytes, while the record
  // carries 16.
  StretchDIBits(e, huge, 0, 200, 100, 100);
  // A header that claims a colour table longer than the record.
  Dib lying{2, 1, 8, {0xFF0000}, {0, 0, 0, 0}};
  {
    TEmfBytes whole;
    StretchDIBits(whole, lying, 200, 200, 100, 100);
    auto& b = whole.Bytes();
    const std::uint32_t colours = 100000;
    // The header starts 80 bytes into the record, and colours used lies 32 bytes into the header;
    // overwriting it claims 100000 palette entries the record does not carry.
    std::memcpy(b.data() + 80 + 32, &colours, 4);
    e.Raw(b.data(), b.size());
  }
  e.Eof();
  std::vector<std::uint8_t> bytes = e.Finish();
  const std::string path = Replay({bytes}, FDir, "fills.pdf");
  EXPECT_EQ(pdftest::Run("qpdf --check '" + path + "'").ExitCode, 0);
  // Logical 100 units are 75 points, so (37, 37) lies in the green square; the other three probes
  // lie in the boxes at 200..300 units, which must stay white.
  EXPECT_TRUE(Near(At(path, 37, 37), {0, 255, 0})) << Show(At(path, 37, 37));
  EXPECT_TRUE(Near(At(path, 187, 37), {255, 255, 255}));
  EXPECT_TRUE(Near(At(path, 37, 187), {255, 255, 255}));
  EXPECT_TRUE(Near(At(path, 187, 187), {255, 255, 255}));
  const auto list = pdftest::Run("pdfimages -list '" + path + "'");
  // Neither damaged bitmap may leave an image object behind.
  EXPECT_EQ(list.Output.find(" image "), std::string::npos) << list.Output;
}

TEST_F(MetaFileBitmaps, TheSamePictureOnTwoPagesIsStoredOnce) {
  TEmfBytes e;
  e.Header(1000, 1000);
  StretchDIBits(e, kFourColours, 0, 0, 200, 200);
  StretchDIBits(e, kRedBlue1Bit, 300, 0, 200, 100);
  e.Eof();
  const std::vector<std::uint8_t> page = e.Finish();
  // The same metafile on two pages draws four images, but the listing must show only two distinct
  // object numbers.
  const std::string path = Replay({page, page}, FDir, "twice.pdf");
  const auto list = pdftest::Run("pdfimages -list '" + path + "'");
  std::set<std::string> objects;
  std::size_t rows = 0;
  // Captures the object number from each image row of pdfimages -list, as in the listing checks
  // above.
  const std::regex row("\\n +\\d +\\d+ +image .*? no +(\\d+) +0 ");
  for (auto it = std::sregex_iterator(list.Output.begin(), list.Output.end(), row); it != std::sregex_iterator();
       ++it) {
    ++rows;
    objects.insert((*it)[1]);
  }
  EXPECT_EQ(rows, 4u) << list.Output;
  EXPECT_EQ(objects.size(), 2u) << list.Output;
}

TEST_F(MetaFileBitmaps, RealMetafilesWithBitmapsShowTheirImages) {
  const std::filesystem::path root = test::EmfTestDataDir();
  // Without the corpus there is nothing to replay, so the test skips.
  if (root.empty()) GTEST_SKIP() << "no metafile corpus under " << TABRIX_TESTDATA_DIR << "/emf";
  std::size_t withBitmaps = 0;
  for (const auto& entry : std::filesystem::directory_iterator(root / "real")) {
    const std::string bytes = pdftest::ReadFile(entry.path().string());
    TEmfReader reader(bytes.data(), bytes.size());
    // Files the reader cannot open are not metafiles to test and are passed over.
    if (!reader.Open()) continue;
    bool bitmap = false;
    TEmfRecord r;
    while (reader.Next(r)) {
      const auto* d = std::get_if<TEmfBltData>(&r.data);
      // Counts only records the reader accepted that carry a bitmap with some bits, in a stretch
      // or a blit.
      if (r.valid && d && d->dib.Present() && d->dib.bitsSize && (r.type == kStretchDIBits || r.type == kBitBlt))
        bitmap = true;
    }
    if (!bitmap) continue;
    ++withBitmaps;
    SCOPED_TRACE(entry.path().filename().string());
    // Each file overwrites the same output, which is checked before the next file is read.
    const std::string path = Replay({std::vector<std::uint8_t>(bytes.begin(), bytes.end())}, FDir, "real.pdf");
    EXPECT_EQ(pdftest::Run("qpdf --check '" + path + "'").ExitCode, 0);
    const auto list = pdftest::Run("pdfimages -list '" + path + "'");
    EXPECT_NE(list.Output.find(" image "), std::string::npos) << list.Output;
  }
  // At least one file must have held a bitmap, or the loop would have checked nothing.
  EXPECT_GT(withBitmaps, 0u);
}

}  // namespace
}  // namespace tabrix
