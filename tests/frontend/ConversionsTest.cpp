#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "document/CellRecordFlags.h"
#include "document/CustomCellControl.h"
#include "foundation/XMLNodes.h"
#include "frontend/Conversions.h"
#include "pdf/PdfObjects.h"
#include "pdf/PdfStreams.h"
#include "platform/vcl/format/DateTime.h"
#include "platform/vcl/graphics/Bitmap.h"
#include "platform/vcl/graphics/Canvas.h"
#include "platform/vcl/system/Clock.h"
#include "platform/vcl/system/Exceptions.h"
#include "platform/vcl/system/Streams.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/strings/CodePages.h"
#include "support/PdfTools.h"
#include "support/RegressionInputs.h"
#include "support/TempFolder.h"
#include "support/ZvkBuilder.h"

namespace tabrix {
namespace {

using testing::ReadFileBytes;
using testing::TempFolder;

// `count` bordered rows of 40 units, with the texts "Row 0", "Row 1", ...
test::ZvkDocument BorderedRows(int count) {
  test::ZvkDocument d;
  d.Width = 500;
  d.Root.Vertical = true;
  for (int i = 0; i < count; ++i) {
    test::ZvkCell row;
    row.Offset = i * 40;
    row.Text = "Row " + std::to_string(i);
    row.Borders = std::array<test::ZvkBorder, 4>{};
    d.Root.Children.push_back(row);
  }
  d.Height = count * 40;
  return d;
}

// Rows enough for two pages of the virtual sheet, with borders and texts.
std::string TwoPageDocument() { return test::BuildZvk(BorderedRows(40)); }

// A loaded document with the converter's device context, as a run has it.
class TLoadedDocument {
 public:
  explicit TLoadedDocument(const std::string& bytes) : FDc(CreateCompatibleDC(HDC())) {
    TStringStream in(bytes);
    Control->LoadFromStream(&in);
    End = static_cast<std::size_t>(in.Position());
    Control->Canvas()->SetHandle(FDc);
  }
  ~TLoadedDocument() {
    Control.reset();
    DeleteDC(FDc);
  }
  TLoadedDocument(const TLoadedDocument&) = delete;
  TLoadedDocument& operator=(const TLoadedDocument&) = delete;

  std::unique_ptr<TCustomCellControl> Control = TCustomCellControl::CreateInvisible();
  std::size_t End = 0;  // where the reader stopped

 private:
  HDC FDc;
};

TEST(Conversions, InMemoryConversionWritesWhatTheFileConversionWrites) {
  const TClockOverride clock(EncodeDate(2026, 12, 13) + EncodeTime(15, 4, 5, 0));
  const std::string document = TwoPageDocument();
  for (bool raster : {false, true}) {
    SCOPED_TRACE(raster ? "raster" : "vector");
    TempFolder dir;
    const auto file = dir / "out.pdf";
    {
      TLoadedDocument loaded(document);
      ConvertDocument(loaded.Control.get(), Utf8ToUtf16(file.string()), raster);
    }
    TPdfMemoryStream memory;
    {
      TLoadedDocument loaded(document);
      ConvertDocumentToStream(loaded.Control.get(), memory, u"out.pdf", raster);
    }
    const std::string written = ReadFileBytes(file);
    ASSERT_FALSE(written.empty());
    EXPECT_EQ(memory.Data().rfind("%PDF-1.5", 0), 0u);
    EXPECT_EQ(memory.Data(), written);
  }
}

// The first row of a picture with ink in it (near black, as borders and
// texts are); -1 when none.
int FirstInkedRow(const testing::RgbPicture& page) {
  for (int y = 0; y < page.Height; ++y)
    if (page.CountInked(0, y, page.Width, y + 1) > 0) return y;
  return -1;
}

// Every page of a file has one size, which holds what all pages draw and is
// known only after the last one; pages are written as they are laid out
// all the same. A short first page (its only row ends the page) is written
// before the full pages make the size larger: it must show its row where
// the next page shows its first row, at the top of the body, not where a
// page of its own smaller size would have it.
TEST(Conversions, EveryPageShowsItsDrawingAtTheFileSize) {
  if (!testing::HavePdfTools()) GTEST_SKIP() << "qpdf or poppler missing";
  test::ZvkDocument d = BorderedRows(60);
  d.Root.Children[0].OptionBits |= OutLinesToRecordFlags(TCellOutLines{olPageBreaker});
  // Wide margins: the page that holds a full page's drawing is taller than
  // the print area (the drawing's top margin is kept below it too); the page
  // that holds one row is not.
  d.Margins = {40, 40, 40, 40};
  TempFolder dir;
  const auto file = dir / "out.pdf";
  {
    TLoadedDocument loaded(test::BuildZvk(d));
    ConvertDocument(loaded.Control.get(), Utf8ToUtf16(file.string()), false);
  }
  const testing::PdfInfoResult info = testing::PdfInfo(file);
  ASSERT_TRUE(info.Ok);
  ASSERT_GE(info.Pages, 3);
  for (const testing::PdfPageSize& size : info.PageSizes) {
    EXPECT_EQ(size.Width, info.PageSizes[0].Width);
    EXPECT_EQ(size.Height, info.PageSizes[0].Height);
  }
  const testing::RgbPicture first = testing::RenderPage(file, 1), second = testing::RenderPage(file, 2);
  EXPECT_EQ(first.Height, second.Height);
  const int top = FirstInkedRow(second);
  ASSERT_GE(top, 0);
  EXPECT_EQ(FirstInkedRow(first), top);
  EXPECT_EQ(testing::PdfText(file, 1, 1).find("Row 0"), 0u);
}

// Raster pages are made as the layout finishes them, on the size that holds
// the pages so far; a page made before a later one enlarged the size is
// given the final size at the end. An envelope's document is laid out
// whole before its first page is drawn, at the final size from the start:
// without stamps it must come out byte for byte as the document does.
TEST(Conversions, RasterPagesMadeAsLaidOutAreThePagesMadeAtTheFinalSize) {
  const TClockOverride clock(EncodeDate(2026, 12, 13) + EncodeTime(15, 4, 5, 0));
  struct Case {
    const char* name;
    test::ZvkDocument document;
  };
  std::vector<Case> cases;
  cases.push_back({"two pages of one size", BorderedRows(40)});
  {
    // A short first page (its only row ends it) before the full pages,
    // whose drawing with wide margins makes the page taller.
    test::ZvkDocument d = BorderedRows(60);
    d.Root.Children[0].OptionBits |= OutLinesToRecordFlags(TCellOutLines{olPageBreaker});
    d.Margins = {40, 40, 40, 40};
    cases.push_back({"a short first page", d});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string bytes = test::BuildZvk(c.document);
    TempFolder dir;
    const auto asDocument = dir / "document.pdf", asEnvelope = dir / "envelope.pdf";
    {
      TLoadedDocument loaded(bytes);
      ConvertDocument(loaded.Control.get(), Utf8ToUtf16(asDocument.string()), /*asBitmap=*/true);
    }
    {
      TXMLNodes root;
      TStringStream data(bytes);
      root.SetData(&data);
      const TConverterDC dc;
      ConvertEnvelope(&root, Utf8ToUtf16(asEnvelope.string()), /*onlyLast=*/false, dc.Handle());
    }
    const std::string expected = ReadFileBytes(asEnvelope);
    ASSERT_FALSE(expected.empty());
    EXPECT_TRUE(ReadFileBytes(asDocument) == expected);
  }
}

TEST(Conversions, FuzzRegressionInputsConvert) {
  // Replayed as the fuzz target converts them: vector pages, and raster
  // pages too when "bmp" follows the document. A damaged document may be
  // refused with the product's own exceptions; anything else fails.
  const auto inputs = test::RegressionInputs("Convert");
  if (inputs.empty()) GTEST_SKIP() << "no regression inputs for Convert";
  for (const auto& input : inputs) {
    SCOPED_TRACE(input.path.filename().string());
    const std::string bytes(input.bytes.begin(), input.bytes.end());
    bool raster = false;
    for (bool asBitmap : {false, true}) {
      if (asBitmap && !raster) break;
      TLoadedDocument loaded(bytes);
      raster = loaded.End <= bytes.size() && std::string_view(bytes).substr(loaded.End) == "bmp";
      TPdfMemoryStream out;
      try {
        ConvertDocumentToStream(loaded.Control.get(), out, u"out.pdf", asBitmap);
        EXPECT_EQ(out.Data().rfind("%PDF-1.5", 0), 0u);
      } catch (const Exception&) {
      }
    }
  }
}

TEST(Conversions, RasterPageSizeIsTheSizeOfTheRasterPagesWritten) {
  // What a caller is told before a raster conversion is what the conversion
  // then makes: the print area's size for an ordinary document, and the
  // page limit's width for a document on an A4 sheet whose drawing reaches
  // far beyond it and enlarges the page.
  if (!testing::HaveTool("pdfinfo")) GTEST_SKIP() << "pdfinfo is not installed";
  const std::filesystem::path widened = std::filesystem::path(TABRIX_SOURCE_DIR) / "tests" / "regressions" / "Convert" /
                                        "raster-page-widened-by-its-drawing-to-the-page-limit.zvk";
  std::ifstream file(widened, std::ios::binary);
  ASSERT_TRUE(file) << widened;
  struct Case {
    const char* name;
    std::string document;
    bool widenedToTheLimit;
  };
  const Case cases[] = {
      {"two pages", TwoPageDocument(), false},
      {"widened by its drawing", std::string(std::istreambuf_iterator<char>(file), {}), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TPageSize size;
    {
      TLoadedDocument loaded(c.document);
      size = ConversionRasterPageSize(loaded.Control.get());
    }
    EXPECT_EQ(size.Width == kMaxPageSide, c.widenedToTheLimit) << size.Width;
    TempFolder dir;
    const auto pdf = dir / "out.pdf";
    {
      TLoadedDocument loaded(c.document);
      ConvertDocument(loaded.Control.get(), Utf8ToUtf16(pdf.string()), /*asBitmap=*/true);
    }
    const testing::PdfInfoResult info = testing::PdfInfo(pdf);
    ASSERT_TRUE(info.Ok);
    ASSERT_FALSE(info.PageSizes.empty());
    for (const testing::PdfPageSize& page : info.PageSizes) {
      EXPECT_EQ(page.Width, size.Width);
      EXPECT_EQ(page.Height, size.Height);
    }
  }
}

// A bounded conversion converts a document within its bounds as an
// unbounded one does, and raises, writing nothing, for one past them.
TEST(Conversions, BoundsStopAConversionThatPassesThem) {
  const TClockOverride clock(EncodeDate(2026, 12, 13) + EncodeTime(15, 4, 5, 0));
  const std::string document = TwoPageDocument();  // two pages
  TPageSize page;
  {
    TLoadedDocument loaded(document);
    page = ConversionRasterPageSize(loaded.Control.get());
  }
  const std::int64_t pixels = std::int64_t{page.Width} * page.Height;
  struct Case {
    const char* name;
    bool raster;
    TConversionBounds bounds;
    bool converts;
  };
  const Case cases[] = {
      {"vector, pages at the bound", false, {2, 0}, true},
      {"vector, a page past it", false, {1, 0}, false},
      {"vector, the raster bound does not apply", false, {0, 1}, true},
      {"raster, pages at the bound", true, {2, 0}, true},
      {"raster, a page past it", true, {1, 0}, false},
      {"raster, page pixels at the bound", true, {0, pixels}, true},
      {"raster, a pixel past it", true, {0, pixels - 1}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TPdfMemoryStream unbounded, bounded;
    {
      TLoadedDocument loaded(document);
      ConvertDocumentToStream(loaded.Control.get(), unbounded, u"out.pdf", c.raster);
    }
    TLoadedDocument loaded(document);
    if (c.converts) {
      ConvertDocumentToStream(loaded.Control.get(), bounded, u"out.pdf", c.raster, PdfPageImages(), c.bounds);
      EXPECT_EQ(bounded.Data(), unbounded.Data());
    } else {
      EXPECT_THROW(
          ConvertDocumentToStream(loaded.Control.get(), bounded, u"out.pdf", c.raster, PdfPageImages(), c.bounds),
          EConvertError);
      EXPECT_TRUE(bounded.Data().empty());
    }
  }
}

// The rows of `page` from `top` on that hold a pixel other than white.
int InkedRowsFrom(TBitmap& page, int top) {
  int inked = 0;
  for (int y = top; y < page.Height(); ++y) {
    const Byte* row = page.ScanLine(y);
    for (int x = 0; x < page.Width(); ++x) {
      const Byte* p = row + 4 * static_cast<std::size_t>(x);
      if (p[0] != 0xFF || p[1] != 0xFF || p[2] != 0xFF) {
        ++inked;
        break;
      }
    }
  }
  return inked;
}

// Raster pages are drawn one after another on one bitmap: each starts
// white, whatever the page before drew. The last page of the rows holds
// a few rows at its top; below them it shows nothing, where the full page
// before it had rows down to its bottom.
TEST(Conversions, EveryRasterPageStartsWhite) {
  std::vector<int> inkedBelowTop, inked;
  const TPageImageFactory images = [&](TPdfDocument* pdf, TBitmap* page) -> std::unique_ptr<TPdfXObject> {
    inkedBelowTop.push_back(InkedRowsFrom(*page, page->Height() / 2));
    inked.push_back(InkedRowsFrom(*page, 0));
    return PdfPageImages()(pdf, page);
  };
  TPdfMemoryStream out;
  {
    TLoadedDocument loaded(test::BuildZvk(BorderedRows(30)));
    ConvertDocumentToStream(loaded.Control.get(), out, u"out.pdf", /*asBitmap=*/true, images);
  }
  ASSERT_EQ(inked.size(), 2u);
  EXPECT_GT(inkedBelowTop[0], 0) << "the first page has rows down to its bottom";
  EXPECT_GT(inked[1], 0) << "the last page has rows";
  EXPECT_EQ(inkedBelowTop[1], 0) << "the last page shows rows of the page before";
}

}  // namespace
}  // namespace tabrix
