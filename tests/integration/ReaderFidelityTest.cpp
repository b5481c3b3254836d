// What three PDF readers (poppler, Ghostscript, MuPDF) draw of converted
// pages: one face per line, pictures' text at the width the raster page gives
// it, rotated labels without wide gaps, and raster pictures' small text set
// evenly.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <numeric>
#include <sstream>
#include <string>
#include <vector>

#include "integration/ConverterCopy.h"
#include "integration/Fixtures.h"
#include "support/EmfTestBytes.h"
#include "support/PdfTools.h"
#include "support/TempFolder.h"

namespace tabrix {
namespace {

using testing::RgbPicture;
using testing::RowsDocument;

// Converts `zvk` in the converter's folder; answers the PDF's path.
std::filesystem::path Convert(const testing::Converter& c, const std::string& name, const std::string& zvk,
                              const std::vector<std::string>& words = {}) {
  testing::WriteFileBytes(c / name, zvk);
  std::vector<std::string> args{name};
  args.insert(args.end(), words.begin(), words.end());
  const testing::ProcessOutcome o = c.Run(args);
  EXPECT_EQ(o.ExitCode, 0) << o.Out << o.Err;
  return (c / name).replace_extension(".pdf");
}

const testing::PdfWord* FindWord(const std::vector<testing::PdfWord>& words, const std::string& text) {
  for (const auto& w : words)
    if (w.Text == text) return &w;
  return nullptr;
}

// Ink of a picture rendered at `dpi` inside a box given in points.
int InkIn(const RgbPicture& page, const testing::PdfWord& box, int dpi) {
  const double k = dpi / 72.0;
  return page.CountInked(static_cast<int>(box.XMin * k), static_cast<int>(box.YMin * k),
                         static_cast<int>(box.XMax * k) + 1, static_cast<int>(box.YMax * k) + 1);
}

// Cyrillic letters are shown through a face's Unicode twin, Latin ones
// through its WinAnsi font. Unless both are the same embedded program, each
// reader draws the Latin half in a substitute of its own: look-alike letters
// of the two scripts then put different amounts of ink on the page.
TEST(ReaderFidelity, ALineOfTwoScriptsIsDrawnInOneFace) {
  RowsDocument doc;
  doc.Texts = {"АВСЕ ABCE"};
  doc.FontName = "Courier New";
  doc.FontSize = 14;
  testing::Converter c;
  const auto pdf = Convert(c, "scripts.zvk", testing::BuildRowsDocument(doc));

  const testing::ProcessOutcome fonts = testing::RunProcess({"pdffonts", pdf.string()});
  std::vector<std::string> names;
  std::istringstream rows(fonts.Out);
  for (std::string row; std::getline(rows, row);) {
    if (row.find("CourierNew") == std::string::npos) continue;
    std::istringstream fields(row);
    std::string name;
    fields >> name;
    names.push_back(name);
    EXPECT_NE(row.find(" yes yes "), std::string::npos) << row;
  }
  ASSERT_EQ(names.size(), 2u) << fonts.Out;
  EXPECT_EQ(names[0], names[1]);

  const auto words = testing::PdfWords(pdf, 1);
  const testing::PdfWord* cyrillic = FindWord(words, "АВСЕ");
  const testing::PdfWord* latin = FindWord(words, "ABCE");
  ASSERT_TRUE(cyrillic && latin);
  constexpr int kDpi = 144;
  for (const testing::PdfRenderer& r : testing::InstalledRenderers()) {
    SCOPED_TRACE(r.Name);
    const RgbPicture page = r.Render(pdf, 1, kDpi);
    ASSERT_GT(page.Width, 0);
    const int a = InkIn(page, *cyrillic, kDpi), b = InkIn(page, *latin, kDpi);
    ASSERT_GT(a, 0);
    EXPECT_NEAR(static_cast<double>(b) / a, 1.0, 0.1) << a << " against " << b;
  }
}

// Raster pages hold one pixel per recorded pixel at 72 dpi; vector pages
// give a recorded pixel 0.75 points, so 96 dpi draws them on the same grid.
constexpr int kVectorDpi = 96, kRasterDpi = 72;

// The text of a page: where it differs from the same page without text, in
// grey levels, cut to the box of those pixels.
struct TextInk {
  int Width = 0, Height = 0;
  std::vector<int> Grey;  // 255 where the pages agree
};
TextInk TextInkOf(const RgbPicture& page, const RgbPicture& withoutText) {
  TextInk ink;
  if (page.Width != withoutText.Width || page.Height != withoutText.Height) return ink;
  int x0 = page.Width, y0 = page.Height, x1 = 0, y1 = 0;
  auto differs = [&](int x, int y) {
    const RgbPicture::Rgb a = page.At(x, y), b = withoutText.At(x, y);
    return a.R != b.R || a.G != b.G || a.B != b.B;
  };
  for (int y = 0; y < page.Height; ++y)
    for (int x = 0; x < page.Width; ++x)
      if (differs(x, y)) {
        x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x + 1), y1 = std::max(y1, y + 1);
      }
  if (x1 <= x0) return ink;
  ink.Width = x1 - x0, ink.Height = y1 - y0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      const RgbPicture::Rgb a = page.At(x, y);
      ink.Grey.push_back(differs(x, y) ? (a.R + a.G + a.B) / 3 : 255);
    }
  return ink;
}

// Arabic, Armenian and a character beyond the 16-bit range (written as a
// surrogate pair) in an Arial cell: the stand-in has none of them, and the
// document's fallback face is not installed. The letters come from the
// installed face that has them (DejaVu Sans), measured and drawn as in a
// cell set in that face: the same ink on the raster page and in every
// reader of the vector page, whose text copies out.
TEST(ReaderFidelity, LettersTheCellsFaceLacksComeFromAFaceThatHasThem) {
  // Words without blanks: a blank is the cell face's own.
  const std::vector<std::string> texts = {"\u0633\u0644\u0627\u0645", "\u0639\u0644\u064A\u0643\u0645",
                                          "\u0532\u0561\u0580\u0565\u0582", "\U0001F600"};
  auto document = [&](const std::string& face, bool withText) {
    RowsDocument doc;
    doc.Texts = withText ? texts : std::vector<std::string>(texts.size());
    doc.Utf8Texts = true;
    doc.FontName = face;
    doc.FontSize = 16;
    return testing::BuildRowsDocument(doc);
  };
  testing::Converter c;
  for (const bool raster : {false, true}) {
    SCOPED_TRACE(raster ? "raster page" : "vector page");
    const std::vector<std::string> words = raster ? std::vector<std::string>{"bmp"} : std::vector<std::string>{};
    const std::string mode = raster ? "-bmp" : "";
    const auto arial = Convert(c, "arial" + mode + ".zvk", document("Arial", true), words);
    const auto dejavu = Convert(c, "dejavu" + mode + ".zvk", document("DejaVu Sans", true), words);
    const auto empty = Convert(c, "empty" + mode + ".zvk", document("Arial", false), words);
    if (!raster) {
      const std::string text = testing::PdfText(arial);
      for (const char* letter : {"\u0633", "\u0645", "\u0532", "\u0582", "\U0001F600"})
        EXPECT_NE(text.find(letter), std::string::npos) << text;
    }
    std::vector<testing::PdfRenderer> readers = testing::InstalledRenderers();
    if (raster) readers.resize(1);  // the page is one picture
    const int dpi = raster ? kRasterDpi : kVectorDpi;
    for (const testing::PdfRenderer& r : readers) {
      SCOPED_TRACE(r.Name);
      const RgbPicture bare = r.Render(empty, 1, dpi);
      const TextInk got = TextInkOf(r.Render(arial, 1, dpi), bare);
      const TextInk want = TextInkOf(r.Render(dejavu, 1, dpi), bare);
      ASSERT_GT(want.Width, 20);
      EXPECT_EQ(got.Width, want.Width);
      EXPECT_EQ(got.Height, want.Height);
      // The same glyphs at the same places; the cells' own faces place the
      // baseline differently in the row, and readers smooth edges a little
      // differently at another height.
      int differing = 0, inked = 0;
      for (std::size_t i = 0; i < std::min(got.Grey.size(), want.Grey.size()); ++i) {
        inked += want.Grey[i] < 128;
        differing += std::abs(got.Grey[i] - want.Grey[i]) > 64;
      }
      EXPECT_LE(differing, inked / 20) << "of " << inked;
    }
  }
}

// A picture of a real chart metafile stretched into a 600 x 400 cell.
std::string ChartDocument(const std::filesystem::path& emf) {
  RowsDocument doc;
  doc.Texts = {"chart"};
  doc.RowHeight = 400;
  doc.Picture = testing::MetafilePictureBlob(testing::ReadFileBytes(emf));
  return testing::BuildRowsDocument(doc);
}

std::filesystem::path ChartFile(const char* name) {
  return std::filesystem::path(TABRIX_TESTDATA_DIR) / "emf" / "real" / name;
}

// The box of a word (points) on a picture rendered at `dpi`, widened along
// the word's longer side by half its length each way, so that ink drawn
// wider than the word's box is still taken in.
struct Area {
  int X0, Y0, X1, Y1;
  bool Vertical;  // the word runs down or up the page
};
Area AreaOf(const testing::PdfWord& w, int dpi) {
  const double k = dpi / 72.0;
  const double width = w.XMax - w.XMin, height = w.YMax - w.YMin;
  const bool vertical = height > width * 1.5 && w.Text.size() > 1;
  const double gx = vertical ? 0.5 : width / 2, gy = vertical ? height / 2 : 0.5;
  return Area{static_cast<int>((w.XMin - gx) * k), static_cast<int>((w.YMin - gy) * k),
              static_cast<int>((w.XMax + gx) * k) + 1, static_cast<int>((w.YMax + gy) * k) + 1, vertical};
}

// Whether each column (or row, for a vertical area) along the area's length
// holds ink.
std::vector<bool> InkAlong(const RgbPicture& page, const Area& a) {
  std::vector<bool> ink;
  if (a.Vertical) {
    for (int y = a.Y0; y < a.Y1; ++y) ink.push_back(page.CountInked(a.X0, y, a.X1, y + 1) > 0);
  } else {
    for (int x = a.X0; x < a.X1; ++x) ink.push_back(page.CountInked(x, a.Y0, x + 1, a.Y1) > 0);
  }
  return ink;
}

// From the first to the last inked column, in pixels; 0 without ink.
int InkLength(const std::vector<bool>& ink) {
  int first = -1, last = -1;
  for (int i = 0; i < static_cast<int>(ink.size()); ++i)
    if (ink[static_cast<std::size_t>(i)]) {
      if (first < 0) first = i;
      last = i;
    }
  return first < 0 ? 0 : last - first + 1;
}

// The widest run of columns without ink between two inked ones.
int WidestGap(const std::vector<bool>& ink) {
  int widest = 0, run = 0;
  bool seen = false;
  for (bool inked : ink) {
    if (inked) {
      if (seen) widest = std::max(widest, run);
      seen = true;
      run = 0;
    } else {
      ++run;
    }
  }
  return widest;
}

// The labels of a chart stretched into its cell are as long on the vector
// page, in every reader, as on the raster page (which sets them at the
// metafile's advances): tick labels and the axis title.
TEST(ReaderFidelity, PicturesTextTakesTheWidthTheRasterPageGivesIt) {
  const auto emf = ChartFile("test-013.emf");
  std::error_code ec;
  if (!std::filesystem::exists(emf, ec)) GTEST_SKIP() << "no metafile " << emf;
  testing::Converter c;
  const auto vector = Convert(c, "chart.zvk", ChartDocument(emf));
  const auto raster = Convert(c, "chart-raster.zvk", ChartDocument(emf), {"bmp"});
  const RgbPicture rasterPage = testing::RenderPage(raster, 1, kRasterDpi);
  ASSERT_GT(rasterPage.Width, 0);
  const auto words = testing::PdfWords(vector, 1);
  for (const char* label : {"80", "100", "120", "140", "Mireault$PVTotal"}) {
    SCOPED_TRACE(label);
    const testing::PdfWord* w = FindWord(words, label);
    ASSERT_TRUE(w);
    const Area area = AreaOf(*w, kVectorDpi);
    const int expected = InkLength(InkAlong(rasterPage, area));
    ASSERT_GT(expected, 0);
    for (const testing::PdfRenderer& r : testing::InstalledRenderers()) {
      SCOPED_TRACE(r.Name);
      const int length = InkLength(InkAlong(r.Render(vector, 1, kVectorDpi), area));
      EXPECT_NEAR(length, expected, std::max(3.0, expected * 0.06));
    }
  }
}

// A label turned to 270 degrees, whose advances are a few percent wider than
// the face's: the difference is spread along the label, not put into its
// one blank, so the words stand as far apart as on the raster page.
TEST(ReaderFidelity, ATurnedLabelKeepsItsWordGap) {
  const auto emf = ChartFile("test-084.emf");
  std::error_code ec;
  if (!std::filesystem::exists(emf, ec)) GTEST_SKIP() << "no metafile " << emf;
  testing::Converter c;
  const auto vector = Convert(c, "chart.zvk", ChartDocument(emf));
  const auto raster = Convert(c, "chart-raster.zvk", ChartDocument(emf), {"bmp"});
  const auto words = testing::PdfWords(vector, 1);
  const testing::PdfWord* first = FindWord(words, "Valeur");
  const testing::PdfWord* second = FindWord(words, "propre");
  ASSERT_TRUE(first && second);
  testing::PdfWord label = *first;
  label.Text = "Valeur propre";
  label.YMin = std::min(first->YMin, second->YMin);
  label.YMax = std::max(first->YMax, second->YMax);
  const Area area = AreaOf(label, kVectorDpi);
  ASSERT_TRUE(area.Vertical);
  const int expected = WidestGap(InkAlong(testing::RenderPage(raster, 1, kRasterDpi), area));
  ASSERT_GT(expected, 0);
  for (const testing::PdfRenderer& r : testing::InstalledRenderers()) {
    SCOPED_TRACE(r.Name);
    EXPECT_LE(WidestGap(InkAlong(r.Render(vector, 1, kVectorDpi), area)), expected + 1);
  }
}

// A picture's small text on the raster page: its glyphs are not set at
// advances rounded for another device, so gaps of two pixels or more inside
// its words are as rare as on the vector page.
TEST(ReaderFidelity, RasterPicturesSetSmallTextEvenly) {
  for (const char* name : {"test-084.emf"}) {
    SCOPED_TRACE(name);
    const auto emf = ChartFile(name);
    std::error_code ec;
    if (!std::filesystem::exists(emf, ec)) GTEST_SKIP() << "no metafile " << emf;
    testing::Converter c;
    const auto vector = Convert(c, "chart.zvk", ChartDocument(emf));
    const auto raster = Convert(c, "chart-raster.zvk", ChartDocument(emf), {"bmp"});
    const RgbPicture vectorPage = testing::RenderPage(vector, 1, kVectorDpi);
    const RgbPicture rasterPage = testing::RenderPage(raster, 1, kRasterDpi);
    int words = 0, rasterWide = 0, vectorWide = 0;
    for (const testing::PdfWord& w : testing::PdfWords(vector, 1)) {
      if (w.Text.size() < 4 || w.YMax - w.YMin > w.XMax - w.XMin) continue;
      // The word's own box only: the gaps inside it.
      const double k = kVectorDpi / 72.0;
      const Area area{static_cast<int>(w.XMin * k) + 1, static_cast<int>(w.YMin * k), static_cast<int>(w.XMax * k) - 1,
                      static_cast<int>(w.YMax * k) + 1, false};
      ++words;
      rasterWide += WidestGap(InkAlong(rasterPage, area)) >= 2;
      vectorWide += WidestGap(InkAlong(vectorPage, area)) >= 2;
    }
    EXPECT_GT(words, 5);
    EXPECT_LE(rasterWide, vectorWide + words / 10);
  }
}

// The bottom row and the right column of the ink on a picture; -1 without ink.
struct InkEdges {
  int Right = -1, Bottom = -1;
};
InkEdges EdgesOf(const RgbPicture& page) {
  InkEdges e;
  for (int y = 0; y < page.Height; ++y)
    if (page.CountInked(0, y, page.Width, y + 1) > 0) e.Bottom = y;
  for (int x = 0; x < page.Width; ++x)
    if (page.CountInked(x, 0, x + 1, page.Height) > 0) e.Right = x;
  return e;
}

// Rows below `bottom` and columns right of `right` that hold ink.
struct InkPast {
  int Rows = 0, Columns = 0;
};
InkPast InkPastEdges(const RgbPicture& page, const InkEdges& edges) {
  InkPast p;
  for (int y = edges.Bottom + 1; y < page.Height; ++y) p.Rows += page.CountInked(0, y, page.Width, y + 1) > 0;
  for (int x = edges.Right + 1; x < page.Width; ++x) p.Columns += page.CountInked(x, 0, x + 1, page.Height) > 0;
  return p;
}

// A chart drawn at its own size in a cell smaller than the chart, in a
// table of that one cell: on the raster page and in every reader of the
// vector page, no ink lies below or right of the table the document draws
// without the picture (the chart's bars, axes and background are clipped to
// the cell as well as its text).
TEST(ReaderFidelity, APictureAtItsOwnSizeStaysInItsCell) {
  struct Case {
    const char* Chart;
    int Width, Height;  // the cell
  } cases[] = {{"test-013.emf", 600, 400}, {"test-022.emf", 300, 200}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.Chart);
    const auto emf = ChartFile(k.Chart);
    std::error_code ec;
    if (!std::filesystem::exists(emf, ec)) GTEST_SKIP() << "no metafile " << emf;
    RowsDocument doc;
    doc.Texts = {"chart"};
    doc.Width = k.Width;
    doc.RowHeight = k.Height;
    const std::string plain = testing::BuildRowsDocument(doc);
    doc.Picture = testing::MetafilePictureBlob(testing::ReadFileBytes(emf));
    doc.StretchPicture = false;
    const std::string pictured = testing::BuildRowsDocument(doc);
    testing::Converter c;
    const InkEdges table = EdgesOf(testing::RenderPage(Convert(c, "plain.zvk", plain), 1, kVectorDpi));
    const InkEdges rasterTable = EdgesOf(testing::RenderPage(Convert(c, "plain-r.zvk", plain, {"bmp"}), 1, kRasterDpi));
    ASSERT_GT(table.Bottom, 0);
    ASSERT_GT(rasterTable.Bottom, 0);
    const auto vector = Convert(c, "chart.zvk", pictured);
    const InkPast raster =
        InkPastEdges(testing::RenderPage(Convert(c, "chart-r.zvk", pictured, {"bmp"}), 1, kRasterDpi), rasterTable);
    EXPECT_EQ(raster.Rows, 0);
    EXPECT_EQ(raster.Columns, 0);
    for (const testing::PdfRenderer& r : testing::InstalledRenderers()) {
      SCOPED_TRACE(r.Name);
      const RgbPicture page = r.Render(vector, 1, kVectorDpi);
      ASSERT_GT(page.Width, 0);
      // A reader may set the table's own edge a pixel further out.
      const InkPast past = InkPastEdges(page, table);
      EXPECT_LE(past.Rows, 1);
      EXPECT_LE(past.Columns, 1);
    }
  }
}

// A word's width on a picture of either page: from its first to its last
// inked column in the word's box (points of the vector page), the box
// widened by two pixels at each end.
int WordWidth(const RgbPicture& page, const testing::PdfWord& w) {
  const double k = kVectorDpi / 72.0;
  const Area a{static_cast<int>(w.XMin * k) - 2, static_cast<int>(w.YMin * k), static_cast<int>(w.XMax * k) + 3,
               static_cast<int>(w.YMax * k) + 1, false};
  return InkLength(InkAlong(page, a));
}

// Charts whose fonts are made with a width (lfWidth) next to their height:
// their words are as wide in every reader of the vector page as on the
// raster page, within 3 %. Both take the width against the average width
// of the face the stand-in stands for, as the writer of the metafile did;
// against the stand-in's own declared average the glyphs came out thin and
// letter-spaced (words of 0.8 to 0.9 of the inked columns).
TEST(ReaderFidelity, PicturesTextWithAFontWidthIsAsWideOnBothPages) {
  const char* charts[] = {"test-001.emf", "test-002.emf", "test-011.emf", "test-022.emf",
                          "test-031.emf", "test-033.emf", "test-044.emf", "test-058.emf",
                          "test-060.emf", "test-066.emf", "test-071.emf", "test-081.emf",
                          "test-083.emf", "test-084.emf", "test-116.emf", "test-138.emf"};
  for (const char* chart : charts) {
    SCOPED_TRACE(chart);
    const auto emf = ChartFile(chart);
    std::error_code ec;
    if (!std::filesystem::exists(emf, ec)) GTEST_SKIP() << "no metafile " << emf;
    testing::Converter c;
    // Stretched to three times its own size, the same on both axes, so
    // that a glyph is some twenty pixels high and keeps its shape.
    const std::string bytes = testing::ReadFileBytes(emf);
    ASSERT_GE(bytes.size(), 40u);
    auto at = [&](std::size_t offset) {
      std::int32_t v = 0;
      std::memcpy(&v, bytes.data() + offset, sizeof v);
      return static_cast<double>(v);
    };
    // The frame, hundredths of a millimetre, in pixels at 96 per inch.
    const double frameWidth = (at(32) - at(24)) * 96 / 2540, frameHeight = (at(36) - at(28)) * 96 / 2540;
    RowsDocument doc;
    doc.Texts = {"chart"};
    doc.Width = static_cast<int>(std::lround(3 * frameWidth)) + 3;
    doc.RowHeight = static_cast<int>(std::lround(3 * frameHeight)) + 3;
    doc.Picture = testing::MetafilePictureBlob(bytes);
    const std::string zvk = testing::BuildRowsDocument(doc);
    const auto vector = Convert(c, "chart.zvk", zvk);
    const auto raster = Convert(c, "chart-r.zvk", zvk, {"bmp"});
    const RgbPicture rasterPage = testing::RenderPage(raster, 1, kRasterDpi);
    const std::vector<testing::PdfWord> words = testing::PdfWords(vector, 1);
    for (const testing::PdfRenderer& reader : testing::InstalledRenderers()) {
      SCOPED_TRACE(reader.Name);
      const RgbPicture vectorPage = reader.Render(vector, 1, kVectorDpi);
      std::vector<double> ratios;
      for (const testing::PdfWord& w : words) {
        // Horizontal words of three letters or more, clear of the cell's own text.
        if (w.Text.size() < 3 || w.Text == "chart" || w.YMax - w.YMin > w.XMax - w.XMin) continue;
        const int v = WordWidth(vectorPage, w), r = WordWidth(rasterPage, w);
        if (r > 0) ratios.push_back(static_cast<double>(v) / r);
      }
      ASSERT_GE(ratios.size(), 2u);
      std::sort(ratios.begin(), ratios.end());
      // Glyphs at their font's width and spread over their advances as on
      // the raster page: the same words ink the same columns.
      // Ghostscript draws without smoothing edges and leaves a word's
      // outermost columns blank more often: a column is 2 % of a short word.
      const double median = ratios[ratios.size() / 2];
      const double tolerance = std::string_view(reader.Name) == "ghostscript" ? 0.045 : 0.03;
      EXPECT_NEAR(median, 1.0, tolerance)
          << ratios.size() << " words, from " << ratios.front() << " to " << ratios.back();
    }
  }
}

// A character no installed face has is one missing-glyph box of the cell's
// face on either page and in every reader, whether it is written as a
// surrogate pair (U+10FFFD) or as one unit (U+0378).
TEST(ReaderFidelity, ACharacterNoFaceHasIsOneBox) {
  auto document = [](const std::string& text) {
    RowsDocument doc;
    doc.Texts = {text};
    doc.Utf8Texts = true;
    doc.FontSize = 16;
    return testing::BuildRowsDocument(doc);
  };
  testing::Converter c;
  for (const bool raster : {false, true}) {
    SCOPED_TRACE(raster ? "raster page" : "vector page");
    const std::vector<std::string> words = raster ? std::vector<std::string>{"bmp"} : std::vector<std::string>{};
    const std::string mode = raster ? "-bmp" : "";
    const auto pair = Convert(c, "pair" + mode + ".zvk", document("\U0010FFFD"), words);
    const auto single = Convert(c, "single" + mode + ".zvk", document("\u0378"), words);
    const auto empty = Convert(c, "none" + mode + ".zvk", document(""), words);
    std::vector<testing::PdfRenderer> readers = testing::InstalledRenderers();
    if (raster) readers.resize(1);
    const int dpi = raster ? kRasterDpi : kVectorDpi;
    for (const testing::PdfRenderer& r : readers) {
      SCOPED_TRACE(r.Name);
      const RgbPicture bare = r.Render(empty, 1, dpi);
      const TextInk got = TextInkOf(r.Render(pair, 1, dpi), bare);
      const TextInk want = TextInkOf(r.Render(single, 1, dpi), bare);
      ASSERT_GT(want.Width, 3);
      EXPECT_EQ(got.Width, want.Width);
      EXPECT_EQ(got.Height, want.Height);
      EXPECT_EQ(got.Grey, want.Grey);
    }
  }
}

// The columns of each run of inked columns, in order.
std::vector<int> InkRuns(const std::vector<bool>& ink) {
  std::vector<int> runs;
  int run = 0;
  for (bool inked : ink) {
    if (inked) {
      ++run;
    } else if (run > 0) {
      runs.push_back(run);
      run = 0;
    }
  }
  if (run > 0) runs.push_back(run);
  return runs;
}

// A picture at its own size: "HHHH" three times in Arial 100 pixels high,
// in fonts of widths 0, 30 and 60, each letter 130 pixels after the last.
std::string LetterSpacedPicture() {
  constexpr std::uint32_t kCreateFont = 82, kSelectObject = 37, kSetBkMode = 18, kSetTextAlign = 22, kTextOut = 84;
  test::TEmfBytes b;
  b.Header(600, 400);
  const std::int32_t widths[] = {0, 30, 60};
  for (std::uint32_t i = 0; i < 3; ++i) {
    b.Begin(kCreateFont).U32(i + 1).Ints({-100, widths[i], 0, 0, 400});
    for (int k = 0; k < 8; ++k) b.U8(0);
    std::u16string face = u"Arial";
    face.resize(32);
    b.Text16(face).End();
  }
  b.Begin(kSetBkMode).U32(1).End();      // transparent
  b.Begin(kSetTextAlign).U32(24).End();  // on the baseline
  auto text = [&](std::int32_t x, std::int32_t y, const std::u16string& chars, std::int32_t advance) {
    b.Begin(kTextOut).Ints({0, 0, -1, -1}).U32(1).F32(0).F32(0);
    const std::uint32_t offString = 76;  // the record's fields before the string
    b.Ints({x, y}).U32(static_cast<std::uint32_t>(chars.size())).U32(offString).U32(0);
    b.Ints({0, 0, 0, 0}).U32(static_cast<std::uint32_t>(offString + (chars.size() * 2 + 3) / 4 * 4));
    b.Text16(chars).Pad4();
    for (std::size_t k = 0; k < chars.size(); ++k) b.I32(advance);
    b.End();
  };
  for (std::int32_t i = 0; i < 3; ++i) {
    b.Begin(kSelectObject).U32(static_cast<std::uint32_t>(i + 1)).End();
    text(20, 110 + 110 * i, u"HHHH", 130);
  }
  // Letters a fifth of an em apart, in a font 40 pixels high.
  b.Begin(kCreateFont).U32(4).Ints({-40, 0, 0, 0, 400});
  for (int k = 0; k < 8; ++k) b.U8(0);
  std::u16string face = u"Arial";
  face.resize(32);
  b.Text16(face).End();
  b.Begin(kSelectObject).U32(4).End();
  text(20, 380, u"spaced", 30);
  b.Eof();
  const std::vector<std::uint8_t> emf = b.Finish(5);
  return testing::MetafilePictureBlob(std::string(emf.begin(), emf.end()));
}

// Letter-spaced text in fonts with a width of their own: on the vector page
// each glyph is as wide as its font makes it (within 5 % of the raster
// page's width, in every reader) and stands at its recorded advance, and
// the words copy out without blanks inside them.
TEST(ReaderFidelity, LetterSpacedGlyphsKeepTheirFontsWidth) {
  RowsDocument doc;
  doc.Texts = {"chart"};
  doc.RowHeight = 400;
  doc.StretchPicture = false;
  doc.Picture = LetterSpacedPicture();
  const std::string zvk = testing::BuildRowsDocument(doc);
  testing::Converter c;
  const auto vector = Convert(c, "letters.zvk", zvk);
  const auto raster = Convert(c, "letters-r.zvk", zvk, {"bmp"});
  // The lines of H's, far enough apart for readers to copy them with
  // blanks; a word of letters a fifth of an em apart copies whole.
  const std::vector<testing::PdfWord> words = testing::PdfWords(vector, 1);
  EXPECT_NE(FindWord(words, "spaced"), nullptr) << testing::PdfText(vector);
  std::vector<testing::PdfWord> lines;
  for (const testing::PdfWord& w : words) {
    if (w.Text.find_first_not_of('H') != std::string::npos) continue;
    auto same = std::find_if(lines.begin(), lines.end(),
                             [&](const testing::PdfWord& l) { return std::fabs(l.YMin - w.YMin) < 1; });
    if (same == lines.end()) {
      lines.push_back(w);
    } else {
      same->XMin = std::min(same->XMin, w.XMin);
      same->XMax = std::max(same->XMax, w.XMax);
    }
  }
  ASSERT_EQ(lines.size(), 3u) << testing::PdfText(vector);
  std::sort(lines.begin(), lines.end(),
            [](const testing::PdfWord& a, const testing::PdfWord& b) { return a.YMin < b.YMin; });
  // Each line's box, a few pixels wider each way: clear of the cell's borders.
  auto area = [](const testing::PdfWord& w) {
    const double k = kVectorDpi / 72.0;
    return Area{static_cast<int>(w.XMin * k) - 4, static_cast<int>(w.YMin * k), static_cast<int>(w.XMax * k) + 5,
                static_cast<int>(w.YMax * k) + 1, false};
  };
  const RgbPicture rasterPage = testing::RenderPage(raster, 1, kRasterDpi);
  std::vector<double> rasterWidths;
  for (const testing::PdfWord& line : lines) {
    const std::vector<int> runs = InkRuns(InkAlong(rasterPage, area(line)));
    ASSERT_EQ(runs.size(), 4u);
    rasterWidths.push_back(std::accumulate(runs.begin(), runs.end(), 0.0) / 4);
  }
  // The font's widths on the raster page: 56, 38 and 76 pixels.
  EXPECT_LT(rasterWidths[1], rasterWidths[0] * 0.8);
  EXPECT_GT(rasterWidths[2], rasterWidths[0] * 1.2);
  for (const testing::PdfRenderer& r : testing::InstalledRenderers()) {
    SCOPED_TRACE(r.Name);
    const RgbPicture page = r.Render(vector, 1, kVectorDpi);
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const std::vector<int> runs = InkRuns(InkAlong(page, area(lines[i])));
      ASSERT_EQ(runs.size(), 4u) << "line " << i;
      for (int run : runs) EXPECT_NEAR(run, rasterWidths[i], rasterWidths[i] * 0.05) << "line " << i;
    }
  }
}

}  // namespace
}  // namespace tabrix
