// Text of page metafiles as three PDF readers (poppler, Ghostscript, MuPDF)
// draw and copy it: lines with combining marks, and shaped lines placed in
// their cells and copied in their stored order. The pages are recorded with
// the platform's GDI the way the text layout records a cell's line: each
// character measured alone, the line placed in its rectangle by the sum.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "PdfTestFonts.h"
#include "PdfTestSupport.h"
#include "pdf/PdfDocument.h"
#include "pdf/PdfTrueType.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/gdi/GdiObjects.h"
#include "platform/win/metafile/EmfMetafile.h"
#include "platform/win/strings/CodePages.h"
#include "platform/win/text/GdiFonts.h"
#include "support/PdfTools.h"

namespace tabrix {
namespace {

using testing::RgbPicture;

constexpr int kPageWidth = 700, kPageHeight = 400;
// Vector pages give a recorded pixel 0.75 points: at 96 dpi a reader draws
// one pixel per recorded pixel.
constexpr int kDpi = 96;

enum class Align { Left, Right, Centre };

struct Line {
  std::u16string Text;
  RECT Cell;
  Align Alignment = Align::Left;
};

// What the recording gives back: each line's characters' advances and the
// point it was drawn from.
struct Placed {
  std::vector<INT> Advances;
  int X = 0, Y = 0;
  int Width() const {
    int w = 0;
    for (INT a : Advances) w += a;
    return w;
  }
};

// Records `lines` in `face` at `pixels` high, each as the text layout draws
// a one-line cell: left, flush right with one pixel to spare, or centred.
// `adjust`, when given, changes each line's measured advances before the
// line is placed and drawn with them.
HENHMETAFILE Record(const char16_t* face, int pixels, const std::vector<Line>& lines, std::vector<Placed>& placed,
                    const std::function<void(std::u16string_view, std::vector<INT>&)>& adjust = {}) {
  const RECT frame{0, 0, kPageWidth * 2540 / 96, kPageHeight * 2540 / 96};
  HDC dc = CreateEnhMetaFileW(HDC(), nullptr, &frame, nullptr);
  LOGFONTW lf{};
  lf.lfHeight = -pixels;
  lf.lfWeight = 400;
  lf.lfCharSet = 204;
  std::memcpy(lf.lfFaceName, face, std::char_traits<char16_t>::length(face) * sizeof(char16_t));
  HFONT font = CreateFontIndirectW(&lf);
  HGDIOBJ old = SelectObject(dc, font);
  SetBkMode(dc, TRANSPARENT);
  placed.clear();
  for (const Line& line : lines) {
    Placed p;
    for (char16_t c : line.Text) {
      SIZE size{};
      GetTextExtentPoint32W(dc, reinterpret_cast<const WCHAR*>(&c), 1, &size);
      p.Advances.push_back(size.cx);
    }
    if (adjust) adjust(line.Text, p.Advances);
    const int room = line.Cell.right - line.Cell.left;
    p.X = line.Cell.left;
    if (line.Alignment == Align::Right) p.X += room - p.Width() - 1;
    if (line.Alignment == Align::Centre) p.X += (room - p.Width()) / 2;
    p.Y = line.Cell.top;
    ExtTextOutW(dc, p.X, p.Y, ETO_CLIPPED, &line.Cell, reinterpret_cast<const WCHAR*>(line.Text.c_str()),
                static_cast<UINT>(line.Text.size()), p.Advances.data());
    placed.push_back(std::move(p));
  }
  SelectObject(dc, old);
  DeleteObject(font);
  return CloseEnhMetaFile(dc);
}

// The metafile replayed as the converter replays its pages; answers the
// page's content stream.
std::string Replay(HENHMETAFILE mf, const std::string& path, bool shaping) {
  TPdfDocument doc;
  doc.SetUseUniscribe(shaping);
  doc.SetEmbeddedTTF(true);
  doc.AddPage();
  doc.Canvas().RenderMetaFile(mf, 1.0f, 0, 0, tpSetTextJustification, 99, 101, true);
  const std::string content = doc.Canvas().Contents()->Writer().ToPDFString();
  EXPECT_TRUE(doc.SaveToFile(path));
  return content;
}

// The first and last inked column of rows [y0, y1) within columns [x0, x1);
// {-1, -1} without ink.
std::pair<int, int> InkColumns(const RgbPicture& page, int x0, int x1, int y0, int y1) {
  int first = -1, last = -1;
  for (int x = x0; x < x1; ++x)
    if (page.CountInked(x, y0, x + 1, y1) > 0) {
      if (first < 0) first = x;
      last = x;
    }
  return {first, last};
}

// Where each word of rows [y0, y1) starts: the first inked column after at
// least `gap` blank ones.
std::vector<int> WordStarts(const RgbPicture& page, int y0, int y1, int gap) {
  std::vector<int> starts;
  int blank = gap;
  for (int x = 0; x < page.Width; ++x) {
    if (page.CountInked(x, y0, x + 1, y1) == 0) {
      ++blank;
      continue;
    }
    if (blank >= gap) starts.push_back(x);
    blank = 0;
  }
  return starts;
}

bool ReadersInstalled() { return testing::HaveTool("pdftoppm") && pdftest::SystemTestFonts(); }

// A combining mark advances nothing in the record; the replay measures
// the line the same way, so the line is not squeezed to make room for the
// marks: it is as long as the same words without them, and each mark
// stands over its letter, in every reader.
TEST(ReplayedTextReaders, CombiningMarksKeepTheLineAndSitOnTheirLetters) {
  if (!ReadersInstalled()) GTEST_SKIP() << "poppler-utils and the test fonts are needed";
  // Each pair: a line with marks, and the same letters without them. Only
  // the marks (and the dot of i) reach above the small letters here.
  const std::vector<std::pair<std::u16string, std::u16string>> pairs = {
      {u"пе\u0301ние и\u0306ена пе\u0301на", u"пение иена пена"},
      {u"ne\u0301e nai\u0308ve ane\u0301e", u"nee naive anee"},
  };
  std::vector<Line> lines;
  int top = 20;
  for (const auto& [marked, plain] : pairs) {
    lines.push_back({marked, RECT{20, top, 620, top + 30}});
    lines.push_back({plain, RECT{20, top + 40, 620, top + 70}});
    top += 90;
  }
  std::vector<Placed> placed;
  HENHMETAFILE mf = Record(u"Arial", 16, lines, placed);
  ASSERT_TRUE(mf);
  pdftest::TempDir dir;
  const std::string pdf = dir.File("marks.pdf");
  const std::string content = Replay(mf, pdf, false);
  DeleteEnhMetaFile(mf);
  // Nothing is squeezed or stretched.
  EXPECT_EQ(content.find(" Tz"), std::string::npos) << content;

  for (const testing::PdfRenderer& r : testing::InstalledRenderers()) {
    SCOPED_TRACE(r.Name);
    const RgbPicture page = r.Render(pdf, 1, kDpi);
    ASSERT_GT(page.Width, 0);
    for (std::size_t i = 0; i < lines.size(); i += 2) {
      SCOPED_TRACE(Utf16ToUtf8(lines[i].Text));
      const Placed& p = placed[i];
      const auto marked = InkColumns(page, 0, kPageWidth, p.Y, p.Y + 20);
      const auto plain = InkColumns(page, 0, kPageWidth, placed[i + 1].Y, placed[i + 1].Y + 20);
      ASSERT_GE(marked.first, 0);
      EXPECT_NEAR(marked.first, plain.first, 1);
      EXPECT_NEAR(marked.second, plain.second, 2);
      // In the line's top four rows, above the small letters (whose tops
      // lie 8 to 9 pixels over the baseline, 15 pixels under the line's
      // top), only the marks and the dot of i have ink: each such column lies over a letter that carries
      // one, give or take the mark's overhang.
      std::vector<std::pair<int, int>> carriers;
      int x = p.X;
      for (std::size_t k = 0; k < lines[i].Text.size(); ++k) {
        const char16_t c = lines[i].Text[k];
        const bool marked =
            k + 1 < lines[i].Text.size() && lines[i].Text[k + 1] >= 0x300 && lines[i].Text[k + 1] < 0x370;
        if (marked || c == u'i') carriers.push_back({x, x + p.Advances[k]});
        x += p.Advances[k];
      }
      int inked = 0;
      for (int col = p.X; col < p.X + p.Width(); ++col) {
        if (page.CountInked(col, p.Y, col + 1, p.Y + 4) == 0) continue;
        ++inked;
        const bool over = std::any_of(carriers.begin(), carriers.end(),
                                      [&](const auto& c) { return col >= c.first - 2 && col < c.second + 2; });
        EXPECT_TRUE(over) << "ink above the letters at column " << col;
      }
      EXPECT_GT(inked, 0);
    }
  }
}

// A line with combining marks goes out as shaped glyphs, and is fitted by
// the width they are shown with. With shaping off its letters keep their
// own advances, as those of a line without marks, the raster page and the
// screen: each word starts where it starts in the same letters without
// marks, and the line ends where they end. Letters the face's tables would
// kern (T and e, A and V), and a line widened at its blanks (a justified
// line, or advances of a device wider than the PDF face's: fitted by word
// spacing, which readers give the one-byte blank only). The same with
// shaping on: a line of simple scripts has only its marks placed.
TEST(ReplayedTextReaders, ALineWithMarksEndsWhereTheSameLettersWithoutThemEnd) {
  if (!ReadersInstalled()) GTEST_SKIP() << "poppler-utils and the test fonts are needed";
  struct Case {
    const char* what;
    std::u16string marked, plain;
    int pixels;
    int widen;  // pixels added to each blank's advance
  };
  const Case cases[] = {
      {"kerned", u"Te\u0301 AVATAR Te Te To AVA Te\u0301 AVATAR To", u"Te AVATAR Te Te To AVA Te AVATAR To", 32, 0},
      {"widened", u"пе\u0301ние и\u0306ена пе\u0301на", u"пение иена пена", 16, 40},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<Line> lines = {{c.marked, RECT{20, 20, 680, 70}}, {c.plain, RECT{20, 100, 680, 150}}};
    std::vector<Placed> placed;
    HENHMETAFILE mf =
        Record(u"Arial", c.pixels, lines, placed, [&](std::u16string_view text, std::vector<INT>& advances) {
          for (std::size_t k = 0; k < text.size(); ++k)
            if (text[k] == u' ') advances[k] += c.widen;
        });
    ASSERT_TRUE(mf);
    pdftest::TempDir dir;
    for (const bool shaping : {false, true}) {
      SCOPED_TRACE(shaping ? "shaping" : "not shaping");
      const std::string pdf = dir.File(shaping ? "marks-shaped.pdf" : "marks.pdf");
      const std::string content = Replay(mf, pdf, shaping);
      if (c.widen) {
        EXPECT_NE(content.find(" Tw"), std::string::npos) << content;
      }
      for (const testing::PdfRenderer& r : testing::InstalledRenderers()) {
        SCOPED_TRACE(r.Name);
        const RgbPicture page = r.Render(pdf, 1, kDpi);
        ASSERT_GT(page.Width, 0);
        const auto marked = InkColumns(page, 0, kPageWidth, placed[0].Y, placed[0].Y + 40);
        const auto plain = InkColumns(page, 0, kPageWidth, placed[1].Y, placed[1].Y + 40);
        ASSERT_GE(marked.first, 0);
        ASSERT_GE(plain.first, 0);
        EXPECT_NEAR(marked.first, plain.first, 1);
        EXPECT_NEAR(marked.second, plain.second, 2);
        const std::vector<int> markedWords = WordStarts(page, placed[0].Y, placed[0].Y + 40, 6);
        const std::vector<int> plainWords = WordStarts(page, placed[1].Y, placed[1].Y + 40, 6);
        ASSERT_EQ(markedWords.size(), plainWords.size());
        for (std::size_t w = 0; w < plainWords.size(); ++w)
          EXPECT_NEAR(markedWords[w], plainWords[w], 1) << "word " << w;
      }
    }
    DeleteEnhMetaFile(mf);
  }
}

// Arabic in three cells of one width, flush left, centred and flush right.
// The layout placed each line by its characters' own widths; the shaped
// line, narrower, keeps its place: against the left edge, in the middle,
// against the right edge.
TEST(ReplayedTextReaders, AShapedLineKeepsItsPlaceInItsCell) {
  if (!ReadersInstalled()) GTEST_SKIP() << "poppler-utils and the test fonts are needed";
  const std::u16string text = u"بسم الله الرحمن الرحيم";
  const std::vector<Line> lines = {
      {text, RECT{40, 20, 640, 60}, Align::Left},
      {text, RECT{40, 100, 640, 140}, Align::Centre},
      {text, RECT{40, 180, 640, 220}, Align::Right},
  };
  std::vector<Placed> placed;
  HENHMETAFILE mf = Record(u"DejaVu Sans", 21, lines, placed);
  ASSERT_TRUE(mf);
  pdftest::TempDir dir;
  const std::string pdf = dir.File("placed.pdf");
  Replay(mf, pdf, true);
  DeleteEnhMetaFile(mf);
  for (const testing::PdfRenderer& r : testing::InstalledRenderers()) {
    SCOPED_TRACE(r.Name);
    const RgbPicture page = r.Render(pdf, 1, kDpi);
    ASSERT_GT(page.Width, 0);
    const auto left = InkColumns(page, 0, kPageWidth, 20, 60);
    const auto centre = InkColumns(page, 0, kPageWidth, 100, 140);
    const auto right = InkColumns(page, 0, kPageWidth, 180, 220);
    ASSERT_GE(left.first, 0);
    ASSERT_GE(centre.first, 0);
    ASSERT_GE(right.first, 0);
    // The shaped line is narrower than its characters one by one.
    EXPECT_LT(right.second - right.first + 10, placed[2].Width());
    // Within a side bearing of where the layout puts a line's ends.
    EXPECT_NEAR(left.first, 40, 3);
    EXPECT_NEAR((centre.first + centre.second) / 2.0, 340, 3);
    EXPECT_NEAR(right.second, 638, 3);
  }
}

// Arabic in a face that has none is shaped whole in the face that stands
// in for it: its letters join as they do in that face itself. The same line
// recorded in Arial and in DejaVu Sans, each flush left in its cell, draws
// the same pixels in every reader.
TEST(ReplayedTextReaders, ArabicFromAFallbackFaceJoinsAsInThatFace) {
  if (!ReadersInstalled()) GTEST_SKIP() << "poppler-utils and the test fonts are needed";
  const std::vector<Line> lines = {{u"بسم الله الرحمن الرحيم", RECT{40, 20, 640, 60}}};
  pdftest::TempDir dir;
  std::vector<std::string> pdfs;
  for (const char16_t* face : {u"Arial", u"DejaVu Sans"}) {
    std::vector<Placed> placed;
    HENHMETAFILE mf = Record(face, 21, lines, placed);
    ASSERT_TRUE(mf);
    pdfs.push_back(dir.File(Utf16ToUtf8(face) + ".pdf"));
    Replay(mf, pdfs.back(), true);
    DeleteEnhMetaFile(mf);
  }
  for (const testing::PdfRenderer& r : testing::InstalledRenderers()) {
    SCOPED_TRACE(r.Name);
    const RgbPicture fallBack = r.Render(pdfs[0], 1, kDpi), own = r.Render(pdfs[1], 1, kDpi);
    ASSERT_GT(fallBack.Width, 0);
    ASSERT_EQ(fallBack.Width, own.Width);
    const int inked = own.CountInked(0, 0, kPageWidth, 70);
    ASSERT_GT(inked, 200);
    int differ = 0;
    for (int y = 0; y < 70; ++y)
      for (int x = 0; x < kPageWidth; ++x) {
        const RgbPicture::Rgb a = fallBack.At(x, y), b = own.At(x, y);
        differ += std::abs(a.R - b.R) + std::abs(a.G - b.G) + std::abs(a.B - b.B) > 96;
      }
    EXPECT_LT(differ, inked / 50) << "of " << inked << " inked pixels";
  }
}

}  // namespace
}  // namespace tabrix
