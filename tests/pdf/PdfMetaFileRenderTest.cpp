// Pages recorded with the platform's GDI, replayed as PDF and rendered by
// poppler, look like the same metafile played on a bitmap: shapes match
// within a pixel, and words sit where they were recorded.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <sstream>

#include "PdfTestSupport.h"
#include "pdf/PdfDocument.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/gdi/GdiObjects.h"
#include "platform/win/metafile/EmfMetafile.h"
#include "platform/win/text/GdiFonts.h"
#include "support/PdfTools.h"
#include "support/PngShot.h"

namespace tabrix {
namespace {

constexpr int kWidth = 400, kHeight = 300;

struct Image {
  int Width = 0, Height = 0;
  std::vector<std::uint8_t> Rgb;
  bool Ok() const { return Width > 0 && Rgb.size() == static_cast<std::size_t>(Width) * Height * 3; }
  const std::uint8_t* At(int x, int y) const { return &Rgb[(static_cast<std::size_t>(y) * Width + x) * 3]; }
};

// The metafile played on a white 32-bit bitmap of the page's size.
Image PlayOnBitmap(HENHMETAFILE mf) {
  Image img;
  BITMAPINFO info{};
  info.bmiHeader.biWidth = kWidth;
  info.bmiHeader.biHeight = -kHeight;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(HDC(), &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HDC dc = CreateCompatibleDC(HDC());
  HGDIOBJ old = SelectObject(dc, bitmap);
  if (bits) {
    std::memset(bits, 0xFF, static_cast<std::size_t>(kWidth) * kHeight * 4);
    const RECT r{0, 0, kWidth, kHeight};
    PlayEnhMetaFile(dc, mf, &r);
    img.Width = kWidth;
    img.Height = kHeight;
    const auto* p = static_cast<const std::uint8_t*>(bits);
    for (int i = 0; i < kWidth * kHeight; ++i) {
      img.Rgb.push_back(p[i * 4 + 2]);
      img.Rgb.push_back(p[i * 4 + 1]);
      img.Rgb.push_back(p[i * 4]);
    }
  }
  SelectObject(dc, old);
  DeleteDC(dc);
  DeleteObject(bitmap);
  return img;
}

// Page 1 of the PDF at 96 dpi (one pixel per metafile pixel), the top left
// kWidth x kHeight pixels, without anti-aliasing.
Image RenderPdf(const std::string& pdf, const pdftest::TempDir& dir) {
  Image img;
  const std::string stem = dir.File("render");
  if (pdftest::Run("pdftoppm -r 96 -x 0 -y 0 -W " + std::to_string(kWidth) + " -H " + std::to_string(kHeight) +
                   " -aa no -aaVector no -singlefile '" + pdf + "' '" + stem + "'")
          .ExitCode != 0)
    return img;
  const std::string ppm = pdftest::ReadFile(stem + ".ppm");
  std::istringstream in(ppm);
  std::string magic;
  int maxval = 0;
  in >> magic >> img.Width >> img.Height >> maxval;
  in.get();
  if (magic != "P6") return Image{};
  const auto at = static_cast<std::size_t>(in.tellg());
  img.Rgb.assign(ppm.begin() + static_cast<std::ptrdiff_t>(at), ppm.end());
  if (!img.Ok()) return Image{};
  return img;
}

// A metafile played on a bitmap, and replayed on the first page of a PDF
// (kept in a folder) as the converter replays its pages and rendered.
struct TBothWays {
  Image Raster, Vector;
  std::string Pdf;  // empty when it could not be saved
};
// Deletes the metafile.
TBothWays PlayBothWays(HENHMETAFILE mf, const pdftest::TempDir& dir) {
  TBothWays out;
  out.Raster = PlayOnBitmap(mf);
  {
    const std::string pdf = dir.File("page.pdf");
    TPdfDocument doc;
    doc.AddPage();
    doc.Canvas().RenderMetaFile(mf, 1.0f, 0, 0, tpSetTextJustification, 99, 101, true);
    if (doc.SaveToFile(pdf)) out.Pdf = pdf;
  }
  DeleteEnhMetaFile(mf);
  if (!out.Pdf.empty()) out.Vector = RenderPdf(out.Pdf, dir);
  return out;
}

bool Close(const std::uint8_t* a, const std::uint8_t* b) {
  return std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]) <= 48;
}

// Pixels of `a` (outside `skip`) that have no close colour in the 3x3
// neighbourhood of the same place in `b`: rounding may move an edge by one
// pixel, a missing or misplaced shape moves many.
int Misses(const Image& a, const Image& b, const RECT& skip, int* inked) {
  int misses = 0;
  *inked = 0;
  for (int y = 0; y < a.Height; ++y)
    for (int x = 0; x < a.Width; ++x) {
      if (x >= skip.left && x < skip.right && y >= skip.top && y < skip.bottom) continue;
      const std::uint8_t* p = a.At(x, y);
      if (p[0] != 255 || p[1] != 255 || p[2] != 255) ++*inked;
      bool found = false;
      for (int dy = -1; dy <= 1 && !found; ++dy)
        for (int dx = -1; dx <= 1 && !found; ++dx) {
          const int u = x + dx, v = y + dy;
          if (u >= 0 && v >= 0 && u < b.Width && v < b.Height && Close(p, b.At(u, v))) found = true;
        }
      misses += !found;
    }
  return misses;
}

struct Word {
  std::string Text;
  int X, Y;  // recorded reference point (top left of the text)
};

// A report-like page: borders of several widths, filled and outlined
// shapes, a dashed line, and a text area (kept apart from the shapes).
HENHMETAFILE RecordPage(std::vector<Word>& words) {
  const RECT frame{0, 0, kWidth * 2540 / 96, kHeight * 2540 / 96};
  HDC dc = CreateEnhMetaFileW(HDC(), nullptr, &frame, nullptr);
  HPEN thin = CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
  HPEN thick = CreatePen(PS_SOLID, 3, RGB(0, 0, 160));
  HPEN dashed = CreatePen(PS_DASH, 1, RGB(200, 0, 0));
  HBRUSH yellow = CreateSolidBrush(RGB(250, 220, 40));
  HBRUSH green = CreateSolidBrush(RGB(20, 160, 60));
  HGDIOBJ oldPen = SelectObject(dc, thin);
  HGDIOBJ oldBrush = SelectObject(dc, yellow);
  // Cell borders.
  for (int x = 10; x <= 210; x += 50) {
    MoveToEx(dc, x, 10, nullptr);
    LineTo(dc, x, 110);
  }
  for (int y = 10; y <= 110; y += 25) {
    MoveToEx(dc, 10, y, nullptr);
    LineTo(dc, 210, y);
  }
  SelectObject(dc, thick);
  MoveToEx(dc, 230, 20, nullptr);
  LineTo(dc, 380, 20);
  Rectangle(dc, 230, 40, 300, 100);
  SelectObject(dc, green);
  Ellipse(dc, 310, 40, 390, 100);
  SelectObject(dc, thin);
  const POINT triangle[3] = {{20, 130}, {120, 130}, {70, 170}};
  Polygon(dc, triangle, 3);
  SelectObject(dc, dashed);
  MoveToEx(dc, 140, 150, nullptr);
  LineTo(dc, 390, 150);
  // Text, below y 180.
  LOGFONTW lf{};
  lf.lfHeight = -16;
  lf.lfWeight = 400;
  const char16_t face[] = u"Arial";
  std::memcpy(lf.lfFaceName, face, sizeof face);
  HFONT font = CreateFontIndirectW(&lf);
  HGDIOBJ oldFont = SelectObject(dc, font);
  SetBkMode(dc, TRANSPARENT);
  SetTextAlign(dc, TA_LEFT | TA_TOP);
  words = {{"Invoice", 20, 200}, {"Total", 150, 200}, {"12345.67", 260, 240}};
  for (const Word& w : words) {
    const std::u16string text(w.Text.begin(), w.Text.end());
    ExtTextOutW(dc, w.X, w.Y, 0, nullptr, reinterpret_cast<const WCHAR*>(text.c_str()), static_cast<UINT>(text.size()),
                nullptr);
  }
  SelectObject(dc, oldFont);
  SelectObject(dc, oldPen);
  SelectObject(dc, oldBrush);
  for (HGDIOBJ o : {static_cast<HGDIOBJ>(thin), static_cast<HGDIOBJ>(thick), static_cast<HGDIOBJ>(dashed),
                    static_cast<HGDIOBJ>(yellow), static_cast<HGDIOBJ>(green), static_cast<HGDIOBJ>(font)})
    DeleteObject(o);
  return CloseEnhMetaFile(dc);
}

TEST(PdfMetaFileRender, RecordedPageLooksLikeItsRasterTwin) {
  if (!pdftest::HaveTool("pdftoppm") || !pdftest::HaveTool("pdftotext"))
    GTEST_SKIP() << "poppler-utils are not installed";
  std::vector<Word> words;
  HENHMETAFILE mf = RecordPage(words);
  ASSERT_TRUE(mf);
  pdftest::TempDir dir;
  const TBothWays pages = PlayBothWays(mf, dir);
  const Image &raster = pages.Raster, &vector = pages.Vector;
  const std::string& pdf = pages.Pdf;
  ASSERT_TRUE(raster.Ok());
  ASSERT_TRUE(vector.Ok());

  // Shapes, both ways: nothing of either is missing from the other. Text
  // rasterises differently and is left out here.
  const RECT text{0, 180, kWidth, kHeight};
  int inkedRaster = 0, inkedVector = 0;
  const int missRaster = Misses(raster, vector, text, &inkedRaster);
  const int missVector = Misses(vector, raster, text, &inkedVector);
  ASSERT_GT(inkedRaster, 1000);
  EXPECT_LT(missRaster, inkedRaster / 50) << "raster pixels missing from the PDF";
  EXPECT_LT(missVector, inkedVector / 50) << "PDF pixels missing from the raster";

  // Words where they were recorded: left edge and top at the recorded
  // point times 0.75 (points per pixel), within the font's side bearing and
  // the difference of ascent between the recorded and the PDF font box.
  const std::string bbox = pdftest::Run("pdftotext -bbox '" + pdf + "' -").Output;
  for (const Word& w : words) {
    SCOPED_TRACE(w.Text);
    const std::size_t at = bbox.find(">" + w.Text + "</word>");
    ASSERT_NE(at, std::string::npos) << bbox;
    const std::size_t start = bbox.rfind("<word", at);
    double xMin = 0, yMin = 0;
    ASSERT_EQ(std::sscanf(bbox.c_str() + start, "<word xMin=\"%lf\" yMin=\"%lf\"", &xMin, &yMin), 2);
    EXPECT_NEAR(xMin, w.X * 0.75, 1.5);
    EXPECT_NEAR(yMin, w.Y * 0.75, 2.5);
  }
}

// A picture that draws far past the box it is played into: a filled
// rectangle, a line, a filled path, a brush copy and a bitmap, each running
// over every edge of the box.
HENHMETAFILE RecordOverflowingPicture() {
  const RECT frame{0, 0, 100 * 2540 / 96, 100 * 2540 / 96};
  HDC dc = CreateEnhMetaFileW(HDC(), nullptr, &frame, nullptr);
  HPEN pen = CreatePen(PS_SOLID, 3, RGB(0, 0, 160));
  HBRUSH brush = CreateSolidBrush(RGB(20, 160, 60));
  HGDIOBJ oldPen = SelectObject(dc, pen);
  HGDIOBJ oldBrush = SelectObject(dc, brush);
  Rectangle(dc, -40, -40, 60, 30);
  MoveToEx(dc, -50, 50, nullptr);
  LineTo(dc, 150, 50);
  BeginPath(dc);
  Rectangle(dc, 40, 70, 160, 140);
  EndPath(dc);
  StrokeAndFillPath(dc);
  PatBlt(dc, 80, -30, 60, 40, PATCOPY);
  BITMAPINFO info{};
  info.bmiHeader.biWidth = 2;
  info.bmiHeader.biHeight = 2;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  info.bmiHeader.biCompression = BI_RGB;
  const std::uint8_t bits[16] = {0, 0, 200, 0, 0, 200, 0, 0, 0, 0, 200, 0, 0, 200, 0, 0};
  StretchDIBits(dc, -30, 60, 60, 60, 0, 0, 2, 2, bits, &info, DIB_RGB_COLORS, SRCCOPY);
  SelectObject(dc, oldPen);
  SelectObject(dc, oldBrush);
  DeleteObject(pen);
  DeleteObject(brush);
  return CloseEnhMetaFile(dc);
}

// Pixels inked outside `box`, the box widened by one pixel on each side for
// the rounding of its edges.
int InkOutside(const Image& img, const RECT& box) {
  int ink = 0;
  for (int y = 0; y < img.Height; ++y)
    for (int x = 0; x < img.Width; ++x) {
      if (x >= box.left - 1 && x <= box.right && y >= box.top - 1 && y <= box.bottom) continue;
      const std::uint8_t* p = img.At(x, y);
      ink += p[0] != 255 || p[1] != 255 || p[2] != 255;
    }
  return ink;
}

// A clip region the page selects clips whatever is drawn under it, not
// only text: a picture played into a cell under the cell's clip region (as
// the print path draws a picture at its own size), and the same picture
// under a rectangle the page intersects the clip with in a saved state. On
// the vector page as on the bitmap, nothing of it lies outside the cell, and
// a box drawn once the clip is lifted is drawn whole.
TEST(PdfMetaFileRender, DrawingUnderAClipRegionStaysInsideIt) {
  if (!pdftest::HaveTool("pdftoppm")) GTEST_SKIP() << "poppler-utils are not installed";
  const RECT cell{100, 80, 180, 150};
  const RECT after{250, 200, 300, 250};
  HENHMETAFILE picture = RecordOverflowingPicture();
  ASSERT_TRUE(picture);
  struct Case {
    const char* name;
    std::function<void(HDC)> clip, unclip;
  };
  const Case cases[] = {
      {"clip region around a played picture",
       [&](HDC dc) {
         HRGN rgn = CreateRectRgn(cell.left, cell.top, cell.right, cell.bottom);
         SelectClipRgn(dc, rgn);
         DeleteObject(rgn);
       },
       [](HDC dc) { SelectClipRgn(dc, nullptr); }},
      {"clip rectangle in a saved state",
       [&](HDC dc) {
         SaveDC(dc);
         IntersectClipRect(dc, cell.left, cell.top, cell.right, cell.bottom);
       },
       [](HDC dc) { RestoreDC(dc, -1); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const RECT frame{0, 0, kWidth * 2540 / 96, kHeight * 2540 / 96};
    HDC dc = CreateEnhMetaFileW(HDC(), nullptr, &frame, nullptr);
    c.clip(dc);
    const RECT place{cell.left, cell.top, cell.left + 100, cell.top + 100};
    PlayEnhMetaFile(dc, picture, &place);
    c.unclip(dc);
    HBRUSH black = CreateSolidBrush(RGB(0, 0, 0));
    HGDIOBJ old = SelectObject(dc, black);
    Rectangle(dc, after.left, after.top, after.right, after.bottom);
    SelectObject(dc, old);
    DeleteObject(black);
    HENHMETAFILE mf = CloseEnhMetaFile(dc);
    ASSERT_TRUE(mf);
    pdftest::TempDir dir;
    const TBothWays pages = PlayBothWays(mf, dir);
    const Image &raster = pages.Raster, &vector = pages.Vector;
    ASSERT_TRUE(raster.Ok());
    ASSERT_TRUE(vector.Ok());
    for (const Image* img : {&raster, &vector}) {
      SCOPED_TRACE(img == &raster ? "bitmap" : "vector page");
      // The box after the clip, and nothing else, outside the cell.
      EXPECT_NEAR(InkOutside(*img, cell), (after.right - after.left) * (after.bottom - after.top), 60);
    }
    int inkedRaster = 0, inkedVector = 0;
    const int missRaster = Misses(raster, vector, RECT{}, &inkedRaster);
    const int missVector = Misses(vector, raster, RECT{}, &inkedVector);
    EXPECT_LT(missRaster, inkedRaster / 50) << "bitmap pixels missing from the PDF";
    EXPECT_LT(missVector, inkedVector / 50) << "PDF pixels missing from the bitmap";
  }
  DeleteEnhMetaFile(picture);
}

// A clip region of several rectangles clips to its rectangles, not to the
// box around them: a black fill across the whole band under the region
// leaves the gap between its parts white, on the bitmap and in every
// reader, and covers the parts themselves.
TEST(PdfMetaFileRender, ClipRegionsOfSeveralRectanglesLeaveTheirGapsBlank) {
  if (!pdftest::HaveTool("pdftoppm")) GTEST_SKIP() << "poppler-utils are not installed";
  // Device pixels. Every case leaves `left` and `right` in the clip and
  // takes `gap` out of it.
  const RECT left{40, 40, 120, 120}, gap{120, 40, 200, 120}, right{200, 40, 280, 120};
  auto select = [](HDC dc, const RECT& r, int mode) {
    HRGN rgn = CreateRectRgn(r.left, r.top, r.right, r.bottom);
    ExtSelectClipRgn(dc, rgn, mode);
    DeleteObject(rgn);
  };
  struct Case {
    const char* name;
    std::function<void(HDC)> clip;
  };
  const Case cases[] = {
      {"two rectangles",
       [&](HDC dc) {
         HRGN a = CreateRectRgn(left.left, left.top, left.right, left.bottom);
         HRGN b = CreateRectRgn(right.left, right.top, right.right, right.bottom);
         CombineRgn(a, a, b, RGN_OR);
         SelectClipRgn(dc, a);
         DeleteObject(a);
         DeleteObject(b);
       }},
      {"difference",
       [&](HDC dc) {
         select(dc, RECT{left.left, left.top, right.right, right.bottom}, RGN_COPY);
         select(dc, gap, RGN_DIFF);
       }},
      {"difference without a clip region",
       [&](HDC dc) {
         IntersectClipRect(dc, left.left, left.top, right.right, right.bottom);
         SetMetaRgn(dc);
         select(dc, gap, RGN_DIFF);
       }},
      {"exclusive or",
       [&](HDC dc) {
         select(dc, RECT{left.left, left.top, gap.right, gap.bottom}, RGN_COPY);
         select(dc, RECT{gap.left, gap.top, right.right, right.bottom}, RGN_XOR);
       }},
      {"intersection with two rectangles",
       [&](HDC dc) {
         select(dc, RECT{left.left, left.top, right.right, right.bottom}, RGN_COPY);
         HRGN a = CreateRectRgn(0, 0, left.right, 200);
         HRGN b = CreateRectRgn(right.left, 0, 400, 200);
         CombineRgn(a, a, b, RGN_OR);
         ExtSelectClipRgn(dc, a, RGN_AND);
         DeleteObject(a);
         DeleteObject(b);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const RECT frame{0, 0, kWidth * 2540 / 96, kHeight * 2540 / 96};
    HDC dc = CreateEnhMetaFileW(HDC(), nullptr, &frame, nullptr);
    c.clip(dc);
    HBRUSH black = CreateSolidBrush(RGB(0, 0, 0));
    HGDIOBJ oldBrush = SelectObject(dc, black);
    HGDIOBJ oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
    Rectangle(dc, 20, 20, 300, 140);
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    DeleteObject(black);
    HENHMETAFILE mf = CloseEnhMetaFile(dc);
    ASSERT_TRUE(mf);
    pdftest::TempDir dir;
    const TBothWays pages = PlayBothWays(mf, dir);
    ASSERT_TRUE(pages.Raster.Ok());
    ASSERT_FALSE(pages.Pdf.empty());
    std::vector<std::pair<std::string, testing::RgbPicture>> pictures;
    testing::RgbPicture raster;
    raster.Width = pages.Raster.Width;
    raster.Height = pages.Raster.Height;
    raster.Pixels = pages.Raster.Rgb;
    pictures.emplace_back("bitmap", raster);
    for (const testing::PdfRenderer& reader : testing::InstalledRenderers())
      pictures.emplace_back(reader.Name, reader.Render(pages.Pdf, 1, 96));
    for (const auto& [name, picture] : pictures) {
      SCOPED_TRACE(name);
      ASSERT_GE(picture.Width, kWidth);
      test::WriteScreenshot(std::string("clip-region-") + c.name + "-" + name, kWidth, kHeight, [&](int x, int y) {
        const testing::RgbPicture::Rgb p = picture.At(x, y);
        return static_cast<std::uint32_t>(p.R << 16 | p.G << 8 | p.B);
      });
      // One pixel in from every edge, for the rounding of edges.
      auto inked = [&](const RECT& r) { return picture.CountInked(r.left + 1, r.top + 1, r.right - 1, r.bottom - 1); };
      auto area = [](const RECT& r) { return (r.right - r.left - 2) * (r.bottom - r.top - 2); };
      EXPECT_EQ(inked(gap), 0);
      EXPECT_EQ(inked(left), area(left));
      EXPECT_EQ(inked(right), area(right));
      // Nothing outside the band either.
      EXPECT_EQ(
          picture.CountInked(0, 0, kWidth, left.top - 1) + picture.CountInked(0, left.bottom + 1, kWidth, kHeight), 0);
    }
  }
}

}  // namespace
}  // namespace tabrix
