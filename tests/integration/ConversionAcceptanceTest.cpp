// Documents and envelopes converted by the real binary, judged by qpdf and
// poppler.
#include <gtest/gtest.h>

#include <cmath>
#include <ctime>
#include <filesystem>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "integration/ConverterCopy.h"
#include "integration/Fixtures.h"
#include "support/PdfTools.h"
#include "support/RegressionInputs.h"
#include "support/TempFolder.h"
#include "support/ZvkBuilder.h"

namespace tabrix {
namespace {

using testing::BuildEnvelope;
using testing::BuildRowsDocument;
using testing::PdfInfoResult;
using testing::ProcessOutcome;
using testing::ReadFileBytes;
using testing::RgbPicture;
using testing::RowsDocument;
using testing::TempFolder;
using testing::WriteFileBytes;

// Converts documents with one copy of the built converter.
class ConverterRun {
 public:
  std::filesystem::path operator/(const std::string& name) const { return FConverter / name; }

  // Writes `bytes` as `name` and converts it; answers the PDF's path.
  std::filesystem::path Convert(const std::string& name, const std::string& bytes,
                                const std::vector<std::string>& words = {}) {
    WriteFileBytes(FConverter / name, bytes);
    std::vector<std::string> args = {(FConverter / name).string()};
    args.insert(args.end(), words.begin(), words.end());
    const ProcessOutcome o = FConverter.Run(args);
    EXPECT_EQ(o.ExitCode, 0);
    EXPECT_EQ(o.Out + o.Err, "");
    EXPECT_FALSE(std::filesystem::exists(FConverter.Log())) << ReadFileBytes(FConverter.Log());
    return (FConverter / name).replace_extension(".pdf");
  }

 private:
  testing::Converter FConverter;
};

std::string LocalTimeText(std::time_t t) {
  std::tm tm{};
  localtime_r(&t, &tm);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &tm);
  return text;
}

std::vector<std::string> Rows(int count) {
  std::vector<std::string> rows;
  for (int i = 1; i <= count; ++i) rows.push_back("Строка " + std::to_string(i) + " row");
  return rows;
}

// Every reader accepts the file and sees the conversion's settings.
PdfInfoResult CheckedInfo(const std::filesystem::path& pdf) {
  std::string report;
  EXPECT_TRUE(testing::QpdfCheck(pdf, &report)) << report;
  const std::string bytes = ReadFileBytes(pdf);
  EXPECT_EQ(bytes.rfind("%PDF-1.5", 0), 0u);
  EXPECT_NE(bytes.find("/XRef"), std::string::npos);
  EXPECT_NE(bytes.find("/ObjStm"), std::string::npos);
  PdfInfoResult info = testing::PdfInfo(pdf);
  EXPECT_TRUE(info.Ok);
  EXPECT_EQ(info.Version, "1.5");
  EXPECT_EQ(info.Author, "Quorvel");
  EXPECT_EQ(static_cast<int>(info.PageSizes.size()), info.Pages);
  return info;
}

// Blue stamp pixels in the strip right of the 600-pixel table.
int StampPixels(const RgbPicture& page) {
  int count = 0;
  for (int y = 0; y < std::min(page.Height, 120); ++y)
    for (int x = 605; x < page.Width; ++x) {
      const auto p = page.At(x, y);
      if (p.B > 150 && p.R < 140 && p.B - p.R > 60) ++count;
    }
  return count;
}

const std::vector<std::string> kStamp = {"HeaderText=Принято", "FooterText=Signed", "X=610", "Y=8",
                                         "Width=150",          "Opacity=255"};

class ConversionAcceptance : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!testing::HavePdfTools()) GTEST_SKIP() << "qpdf and poppler-utils are not installed (scripts/setup)";
  }
};

TEST_F(ConversionAcceptance, VectorPagesCarryTheTextsInReadingOrder) {
  ConverterRun run;
  RowsDocument doc;
  doc.Texts = {"Счёт на оплату № 17", "Invoice number 17", "Итого: 1 234,56", "Одна тысяча двести тридцать четыре"};
  const std::string before = LocalTimeText(std::time(nullptr));
  const auto pdf = run.Convert("invoice.zvk", BuildRowsDocument(doc));
  // A second more: the date may be rounded to the nearest second.
  const std::string after = LocalTimeText(std::time(nullptr) + 1);
  const PdfInfoResult info = CheckedInfo(pdf);
  EXPECT_EQ(info.Pages, 1);
  const std::string created = info.CreationDate.substr(0, 19);
  EXPECT_TRUE(created >= before && created <= after) << created << " not in " << before << " .. " << after;
  EXPECT_TRUE(testing::PdfImages(pdf).empty());

  const std::string text = testing::PdfText(pdf);
  std::size_t at = 0;
  for (const std::string& expected : doc.Texts) {
    const std::size_t found = text.find(expected, at);
    ASSERT_NE(found, std::string::npos) << expected << " after " << at << " in:\n" << text;
    at = found + expected.size();
  }
  EXPECT_GT(testing::RenderPage(pdf, 1).CountDark(), 200);
}

// One print area gives both page sizes: the vector and raster sizes must
// come from the same whole-pixel width and height by their factors.
TEST_F(ConversionAcceptance, VectorAndRasterSizesFollowOnePrintArea) {
  ConverterRun run;
  RowsDocument doc;
  doc.Texts = Rows(3);
  const std::string bytes = BuildRowsDocument(doc);
  const PdfInfoResult vector = CheckedInfo(run.Convert("v.zvk", bytes));
  const PdfInfoResult raster = CheckedInfo(run.Convert("r.zvk", bytes, {"bmp"}));
  ASSERT_EQ(vector.PageSizes.size(), 1u);
  ASSERT_EQ(raster.PageSizes.size(), 1u);
  const auto fromOneSide = [](double vectorSide, double rasterSide, double vf, double rf) {
    for (int pixels = 1; pixels < 4000; ++pixels)
      if (std::nearbyint(pixels * vf) == vectorSide && std::nearbyint(pixels * rf) == rasterSide) return true;
    return false;
  };
  EXPECT_TRUE(fromOneSide(vector.PageSizes[0].Width, raster.PageSizes[0].Width, 0.78, 1.036))
      << vector.PageSizes[0].Width << " / " << raster.PageSizes[0].Width;
  EXPECT_TRUE(fromOneSide(vector.PageSizes[0].Height, raster.PageSizes[0].Height, 0.79, 1.076))
      << vector.PageSizes[0].Height << " / " << raster.PageSizes[0].Height;
}

TEST_F(ConversionAcceptance, RasterPagesAreOneNamedImageEach) {
  ConverterRun run;
  RowsDocument doc;
  doc.Texts = Rows(60);
  doc.Header = "Реестр документов";
  doc.Footer = "Подвал страницы";
  const auto pdf = run.Convert("register.zvk", BuildRowsDocument(doc), {"BMP"});
  const PdfInfoResult info = CheckedInfo(pdf);
  ASSERT_GE(info.Pages, 2);
  const auto images = testing::PdfImages(pdf);
  ASSERT_EQ(static_cast<int>(images.size()), info.Pages);
  const std::string objects = testing::QpdfUncompressed(pdf);
  for (int i = 0; i < info.Pages; ++i) {
    SCOPED_TRACE("page " + std::to_string(i + 1));
    EXPECT_EQ(images[i].Page, i + 1);
    EXPECT_EQ(images[i].Width, static_cast<int>(info.PageSizes[i].Width));
    EXPECT_EQ(images[i].Height, static_cast<int>(info.PageSizes[i].Height));
    EXPECT_TRUE(std::regex_search(objects, std::regex("/XObject\\s*<<\\s*/" + std::to_string(i) + "\\s")));
    const RgbPicture page = testing::RenderPage(pdf, i + 1);
    EXPECT_EQ(page.Width, images[i].Width);
    EXPECT_GT(page.CountDark(), 500) << "the page shows its table";
  }
  EXPECT_TRUE(testing::PdfText(pdf).find_first_not_of(" \n\f") == std::string::npos) << "raster pages hold no text";
}

TEST_F(ConversionAcceptance, EnvelopeStampsGoOnEveryPageOrTheLast) {
  RowsDocument doc;
  doc.Texts = Rows(60);
  const std::string envelope = BuildEnvelope(BuildRowsDocument(doc), {kStamp});
  struct Case {
    std::vector<std::string> words;
    bool onlyLast;
  };
  for (const Case& c : {Case{{"xml"}, false}, Case{{"XML", "LAST"}, true}}) {
    ConverterRun run;
    const auto pdf = run.Convert("envelope.env", envelope, c.words);
    const PdfInfoResult info = CheckedInfo(pdf);
    ASSERT_GE(info.Pages, 2);
    EXPECT_EQ(static_cast<int>(testing::PdfImages(pdf).size()), info.Pages);
    for (int i = 1; i <= info.Pages; ++i) {
      const bool stamped = !c.onlyLast || i == info.Pages;
      EXPECT_EQ(StampPixels(testing::RenderPage(pdf, i)) > 100, stamped)
          << "page " << i << (c.onlyLast ? " with last" : " on every page");
    }
  }
}

TEST_F(ConversionAcceptance, EnvelopesWithoutStampsOrWithoutData) {
  RowsDocument doc;
  doc.Texts = Rows(3);
  struct Case {
    const char* what;
    std::string bytes;
    bool inked;  // the page shows the 600-pixel table (an empty document is 300 wide)
  };
  const std::vector<Case> cases = {
      {"no stamps: a raster document", BuildEnvelope(BuildRowsDocument(doc), {}), true},
      {"no data: an empty document with its stamp", BuildEnvelope("", {kStamp}), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ConverterRun run;
    const auto pdf = run.Convert("e.env", c.bytes, {"xml"});
    const PdfInfoResult info = CheckedInfo(pdf);
    EXPECT_EQ(info.Pages, 1);
    EXPECT_EQ(testing::PdfImages(pdf).size(), 1u);
    const RgbPicture page = testing::RenderPage(pdf, 1);
    EXPECT_EQ(StampPixels(page) > 100, c.bytes.find("Width=150") != std::string::npos);
    EXPECT_EQ(page.CountInked(320, 30, 600, 130) > 100, c.inked);
  }
}

TEST_F(ConversionAcceptance, ADamagedDocumentConvertsAsEmpty) {
  RowsDocument doc;
  doc.Texts = Rows(3);
  std::string damaged = BuildRowsDocument(doc);
  damaged.resize(damaged.size() / 2);
  for (const char* mode : {"", "bmp"}) {
    SCOPED_TRACE(mode);
    ConverterRun run;
    const auto pdf =
        run.Convert("damaged.zvk", damaged, *mode ? std::vector<std::string>{mode} : std::vector<std::string>{});
    const PdfInfoResult info = CheckedInfo(pdf);
    EXPECT_EQ(info.Pages, 1);
    EXPECT_EQ(testing::PdfText(pdf).find("Строка"), std::string::npos);
  }
}

}  // namespace
}  // namespace tabrix

namespace tabrix {
namespace {

// Pages are recorded from the sheet's corner, margins, header and footer
// included: whatever a page draws must lie on the page, with white space
// below and right of it, in vector and raster pages alike.
TEST_F(ConversionAcceptance, EverythingAPageDrawsLiesOnThePage) {
  struct Case {
    const char* what;
    RowsDocument doc;
  };
  std::vector<Case> cases(2);
  cases[0].what = "tall header and footer";
  cases[0].doc.Texts = {"Тело 1", "Тело 2", "Тело 3"};
  cases[0].doc.Header = "Шапка";
  cases[0].doc.Footer = "Подвал";
  cases[0].doc.RowHeight = 250;
  cases[1].what = "wide left and top margins";
  cases[1].doc.Texts = Rows(30);
  cases[1].doc.LeftMarginMM = 40;
  cases[1].doc.TopMarginMM = 40;
  for (const Case& c : cases) {
    for (const char* mode : {"", "bmp"}) {
      SCOPED_TRACE(std::string(c.what) + (*mode ? " raster" : " vector"));
      ConverterRun run;
      const auto pdf = run.Convert("page.zvk", BuildRowsDocument(c.doc),
                                   *mode ? std::vector<std::string>{mode} : std::vector<std::string>{});
      const PdfInfoResult info = CheckedInfo(pdf);
      int inkedPages = 0;
      for (int i = 1; i <= info.Pages; ++i) {
        const RgbPicture page = testing::RenderPage(pdf, i);
        ASSERT_GT(page.Width, 0);
        if (page.CountInked(0, 0, page.Width, page.Height) > 0) ++inkedPages;
        EXPECT_EQ(page.CountInked(0, page.Height - 2, page.Width, page.Height), 0)
            << "page " << i << " cut at the bottom";
        EXPECT_EQ(page.CountInked(page.Width - 2, 0, page.Width, page.Height), 0)
            << "page " << i << " cut at the right";
      }
      EXPECT_EQ(inkedPages, info.Pages);
      const std::string text = *mode ? std::string() : testing::PdfText(pdf);
      for (const std::string& t : c.doc.Texts)
        if (!*mode) {
          EXPECT_NE(text.find(t), std::string::npos) << t;
        }
      if (!*mode && !c.doc.Footer.empty()) {
        EXPECT_NE(text.find(c.doc.Footer), std::string::npos);
      }
    }
  }
}

// A page-count cell shows the number of pages, wherever the footer is
// printed (every page but the last, with these page options).
TEST_F(ConversionAcceptance, PageCountCellsShowTheNumberOfPages) {
  RowsDocument doc;
  doc.Texts = Rows(60);
  doc.Footer = "0";
  doc.FooterOutType = 10;
  doc.FooterMask = "\"Страниц: \"0";
  ConverterRun run;
  const auto pdf = run.Convert("count.zvk", BuildRowsDocument(doc));
  const PdfInfoResult info = CheckedInfo(pdf);
  ASSERT_GE(info.Pages, 3);
  const std::regex shown("Страниц: ([0-9]+)");
  for (int page = 1; page <= info.Pages; ++page) {
    const std::string text = testing::PdfText(pdf, page, page);
    std::smatch m;
    if (page < info.Pages) {
      ASSERT_TRUE(std::regex_search(text, m, shown)) << "page " << page << ":\n" << text;
    } else if (!std::regex_search(text, m, shown)) {
      continue;
    }
    EXPECT_EQ(m[1].str(), std::to_string(info.Pages)) << "page " << page;
  }
}

// The ink of a rendered page: its first and last inked row and column.
struct InkBox {
  int Left = -1, Top = -1, Right = -1, Bottom = -1;
};
InkBox Ink(const RgbPicture& page) {
  InkBox box;
  for (int y = 0; y < page.Height; ++y)
    for (int x = 0; x < page.Width; ++x) {
      if (page.CountInked(x, y, x + 1, y + 1) == 0) continue;
      if (box.Top < 0) box.Top = y;
      box.Bottom = y;
      if (box.Left < 0 || x < box.Left) box.Left = x;
      box.Right = std::max(box.Right, x);
    }
  return box;
}

// Vector and raster pages of one document place every cell alike (the
// raster page has 1 pixel per recorded pixel, the vector page 0.75 points),
// margins included, and a picture that draws above its frame moves no cell:
// the page ends where it ends without the picture.
TEST_F(ConversionAcceptance, VectorAndRasterPagesPlaceEveryCellAlike) {
  RowsDocument plain;
  plain.Texts = Rows(12);
  plain.LeftMarginMM = 25;
  plain.TopMarginMM = 30;
  RowsDocument pictured = plain;
  pictured.Picture = testing::OverhangingPictureBlob();
  InkBox plainRaster;
  for (const RowsDocument* doc : {&plain, &pictured}) {
    SCOPED_TRACE(doc->Picture.empty() ? "plain" : "with a picture");
    ConverterRun run;
    const InkBox vector = Ink(testing::RenderPage(run.Convert("v.zvk", BuildRowsDocument(*doc)), 1));
    const InkBox raster = Ink(testing::RenderPage(run.Convert("r.zvk", BuildRowsDocument(*doc), {"bmp"}), 1));
    ASSERT_GE(vector.Top, 0);
    ASSERT_GE(raster.Top, 0);
    EXPECT_NEAR(raster.Left * 0.75, vector.Left, 2);
    EXPECT_NEAR(raster.Top * 0.75, vector.Top, 2);
    EXPECT_NEAR(raster.Right * 0.75, vector.Right, 2);
    EXPECT_NEAR(raster.Bottom * 0.75, vector.Bottom, 2);
    if (doc == &plain) {
      plainRaster = raster;
    } else {
      EXPECT_EQ(raster.Bottom, plainRaster.Bottom);
      EXPECT_LT(raster.Top, plainRaster.Top);  // the overhang shows above the picture's cell
    }
  }
}

// The fuzzer's JPEG picture, a frame of 65,289 x 245 pixels in 416 bytes, in
// a document: the converter draws the picture at its frame's size but takes
// no more of it than the first unit row its bytes can fill, as the image
// written shows.
TEST_F(ConversionAcceptance, APictureCutShortIsWrittenWithTheRowsItsDataHolds) {
  std::string jpeg;
  for (const auto& input : test::RegressionInputs("Picture"))
    if (input.path.extension() == ".jpg") jpeg.assign(input.bytes.begin(), input.bytes.end());
  if (jpeg.empty()) GTEST_SKIP() << "no JPEG regression input";
  RowsDocument doc;
  doc.Texts = Rows(3);
  doc.Picture = "!!!";
  test::PutRaw32(doc.Picture, 3);
  doc.Picture += "jpg" + jpeg;
  ConverterRun run;
  const auto pdf = run.Convert("cut.zvk", BuildRowsDocument(doc));
  CheckedInfo(pdf);
  const std::vector<testing::PdfImageEntry> images = testing::PdfImages(pdf);
  ASSERT_EQ(images.size(), 1u);
  EXPECT_EQ(images[0].Width, 65289);
  EXPECT_LE(images[0].Height, 16);
  EXPECT_NE(testing::PdfText(pdf).find("Строка 3 row"), std::string::npos);
}

// A table far wider than the sheet is cut into column pages of the print
// area's width. A title over all columns is drawn on each column page and
// goes on on the next: it must not widen the pages, and every cell's text is
// on some page.
TEST_F(ConversionAcceptance, ColumnPagesKeepThePrintAreasWidth) {
  constexpr int kColumns = 30;
  const std::string table = testing::BuildWideTable(kColumns, 120, "Wide table title");
  struct Case {
    const char* mode;
    double factor;  // page units per print-area pixel
  } cases[] = {{"", 0.78}, {"bmp", 1.036}};
  for (const Case& c : cases) {
    SCOPED_TRACE(*c.mode ? c.mode : "vector");
    ConverterRun run;
    const auto pdf =
        run.Convert("wide.zvk", table, *c.mode ? std::vector<std::string>{c.mode} : std::vector<std::string>{});
    const PdfInfoResult info = CheckedInfo(pdf);
    EXPECT_GE(info.Pages, 5);
    // A4 portrait less 10 mm margins is about 718 pixels wide; a page may
    // add its left margin once more on the right.
    for (const auto& size : info.PageSizes) EXPECT_LE(size.Width, (718 + 2 * 38) * c.factor + 2);
    if (*c.mode) continue;
    const std::string text = testing::PdfText(pdf);
    for (int i = 1; i <= kColumns; ++i) {
      const std::regex cell("(^|\\s)Col " + std::to_string(i) + "(\\s|$)");
      EXPECT_TRUE(std::regex_search(text, cell)) << "Col " << i;
    }
    EXPECT_NE(text.find("Wide table title"), std::string::npos);
  }
}

// The bundled sample that scripts/demo converts.
TEST_F(ConversionAcceptance, TheBundledSampleConverts) {
  const std::string sample = ReadFileBytes(std::filesystem::path(TABRIX_SOURCE_DIR) / "examples" / "sample.zvk");
  ASSERT_FALSE(sample.empty()) << "examples/sample.zvk is missing (make-sample writes it)";
  ConverterRun run;
  const auto pdf = run.Convert("sample.zvk", sample);
  const PdfInfoResult info = CheckedInfo(pdf);
  EXPECT_GE(info.Pages, 2);
  const std::string text = testing::PdfText(pdf);
  for (const char* expected : {"Реестр платёжных документов", "Payment register No. 17", "Baltic Trade Ltd.",
                               "Итого / Total:", "рубля", "Chief accountant"})
    EXPECT_NE(text.find(expected), std::string::npos) << expected;
  // The header repeats and every page carries its number.
  for (int page = 1; page <= info.Pages; ++page) {
    const std::string pageText = testing::PdfText(pdf, page, page);
    EXPECT_NE(pageText.find("Реестр платёжных документов"), std::string::npos) << page;
    EXPECT_NE(pageText.find("Tabrix sample"), std::string::npos) << page;
  }
  const auto raster = run.Convert("sample-raster.zvk", sample, {"bmp"});
  EXPECT_EQ(CheckedInfo(raster).Pages, info.Pages);
}

}  // namespace
}  // namespace tabrix

namespace tabrix {
namespace {

// Printing a converted file on Linux goes through Ghostscript: it must draw
// every text poppler draws, Cyrillic included. Each tile of the page where
// poppler puts ink gets a fair share of it from Ghostscript too (the faces
// of unembedded Latin text differ between the two, so the amounts do not
// match exactly). Every Unicode twin is an embedded subset, and poppler has
// no font to warn about.
TEST_F(ConversionAcceptance, GhostscriptAndPopplerDrawTheSampleAlike) {
  if (!testing::HaveTool("gs")) GTEST_SKIP() << "Ghostscript is not installed (scripts/setup)";
  const std::string sample = ReadFileBytes(std::filesystem::path(TABRIX_SOURCE_DIR) / "examples" / "sample.zvk");
  ASSERT_FALSE(sample.empty()) << "examples/sample.zvk is missing (make-sample writes it)";
  ConverterRun run;
  const auto pdf = run.Convert("sample.zvk", sample);
  const PdfInfoResult info = CheckedInfo(pdf);

  const ProcessOutcome fonts = testing::RunProcess({"pdffonts", pdf.string()});
  int twins = 0;
  std::istringstream rows(fonts.Out);
  for (std::string row; std::getline(rows, row);) {
    if (row.find("Identity-H") == std::string::npos) continue;
    ++twins;
    EXPECT_TRUE(std::regex_search(row, std::regex("^[A-Z]{6}\\+\\S+ +CID TrueType +Identity-H +yes +yes +yes"))) << row;
  }
  EXPECT_GT(twins, 0) << fonts.Out;
  const ProcessOutcome poppler = testing::RunProcess({"pdftoppm", "-r", "20", pdf.string(), (run / "warn").string()});
  EXPECT_EQ(poppler.Err, "");

  constexpr int kTileWidth = 48, kTileHeight = 12, kInked = 20;
  for (int page = 1; page <= info.Pages; ++page) {
    SCOPED_TRACE("page " + std::to_string(page));
    const RgbPicture seen = testing::RenderPage(pdf, page);
    const RgbPicture printed = testing::RenderPageWithGhostscript(pdf, page);
    ASSERT_GT(seen.Width, 0);
    ASSERT_EQ(printed.Width, seen.Width);
    ASSERT_EQ(printed.Height, seen.Height);
    int tiles = 0;
    for (int y = 0; y < seen.Height; y += kTileHeight)
      for (int x = 0; x < seen.Width; x += kTileWidth) {
        const int a = seen.CountInked(x, y, x + kTileWidth, y + kTileHeight);
        if (a < kInked) continue;
        ++tiles;
        EXPECT_GE(printed.CountInked(x, y, x + kTileWidth, y + kTileHeight) * 10, a * 4)
            << "tile at " << x << ", " << y;
      }
    EXPECT_GT(tiles, 100);
  }
}

}  // namespace
}  // namespace tabrix
