// Raster conversions whose page images fail: the converter's own routines
// run in this process with a page-image factory that refuses chosen pages.
#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <optional>
#include <set>
#include <sstream>
#include <stdexcept>

#include "foundation/TextSettings.h"
#include "frontend/Entry.h"
#include "integration/Fixtures.h"
#include "pdf/PdfImage.h"
#include "platform/vcl/graphics/Bitmap.h"
#include "platform/vcl/system/Exceptions.h"
#include "platform/win/strings/CodePages.h"
#include "support/PdfTools.h"
#include "support/TempFolder.h"

namespace tabrix {
namespace {

using testing::ReadFileBytes;
using testing::TempFolder;

class RasterPageImages : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!testing::HavePdfTools()) GTEST_SKIP() << "qpdf and poppler-utils are not installed (scripts/setup)";
    FTextLayer.emplace();
    testing::RowsDocument doc;
    for (int i = 1; i <= 90; ++i) doc.Texts.push_back("Row " + std::to_string(i));
    testing::WriteFileBytes(Input(), testing::BuildRowsDocument(doc));
  }
  void TearDown() override { FTextLayer.reset(); }

  std::filesystem::path Input() const { return FDir / "rows.zvk"; }
  std::filesystem::path Output() const { return FDir / "rows.pdf"; }
  std::filesystem::path Log() const { return FDir / "run.log"; }

  // Converts the rows document to raster pages; the images of the pages in
  // `failing` (0-based, in the order they are made) raise, by default the
  // platform's EOutOfResources. Answers the number of page images asked for.
  int Convert(
      const std::set<int>& failing,
      const std::function<void()>& fail = [] { throw EOutOfResources("Not enough storage for the page image"); }) {
    int asked = 0;
    const TPageImageFactory images = [&](TPdfDocument* pdf, TBitmap* page) -> std::unique_ptr<TPdfXObject> {
      if (failing.count(asked++)) fail();
      return TPdfImage::CreateDirect(pdf, page);
    };
    std::ostringstream err;
    EXPECT_EQ(RunConverter({Utf8ToUtf16(Input().string()), u"bmp"}, BuiltInConversions(images),
                           Utf8ToUtf16(Log().string()), err),
              0);
    EXPECT_EQ(err.str(), "");
    return asked;
  }

 private:
  TempFolder FDir;
  std::optional<TTextLayer> FTextLayer;
};

TEST_F(RasterPageImages, WhenEveryPageFailsThereIsOneLogEntryAndNoFile) {
  const int pages = Convert({0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
  ASSERT_GE(pages, 2) << "the document must span several pages";
  ASSERT_LE(pages, 10);
  EXPECT_FALSE(std::filesystem::exists(Output()));
  const std::string log = ReadFileBytes(Log());
  // One entry: a time line, the failure, a blank line; the page failures
  // themselves are not logged.
  EXPECT_NE(log.find("\r\nEConvertError: Cannot convert to \"rows.pdf\": no page could be made into an image\r\n\r\n"),
            std::string::npos)
      << log;
  std::size_t entries = 0;
  for (std::size_t at = log.find("\r\n\r\n"); at != std::string::npos; at = log.find("\r\n\r\n", at + 4)) ++entries;
  EXPECT_EQ(entries, 1u) << log;
  EXPECT_EQ(log.find("EOutOfResources"), std::string::npos) << log;
}

// A page image that fails for want of memory, or by a fault of the
// program, is no page left out: the conversion fails, one entry is logged
// and no file is written.
TEST_F(RasterPageImages, OtherFailuresOfAPageImageEndTheConversion) {
  struct Case {
    const char* Name;
    std::function<void()> Fail;
    const char* Logged;
  };
  const Case cases[] = {
      {"no memory", [] { throw std::bad_alloc(); }, "\r\nEOutOfMemory: Out of memory\r\n\r\n"},
      {"fault", [] { throw std::logic_error("broken page"); }, "\r\nException: broken page\r\n\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    std::filesystem::remove(Log());
    EXPECT_EQ(Convert({1}, c.Fail), 2);
    EXPECT_FALSE(std::filesystem::exists(Output()));
    const std::string log = ReadFileBytes(Log());
    EXPECT_NE(log.find(c.Logged), std::string::npos) << log;
    EXPECT_EQ(log.find("\r\n\r\n") + 4, log.size()) << "one entry only: " << log;
  }
}

TEST_F(RasterPageImages, PagesWhoseImagesFailAreLeftOutAndTheOthersWritten) {
  const int pages = Convert({0});
  ASSERT_GE(pages, 3) << "the document must span several pages";
  EXPECT_FALSE(std::filesystem::exists(Log())) << ReadFileBytes(Log());
  std::string report;
  ASSERT_TRUE(testing::QpdfCheck(Output(), &report)) << report;
  EXPECT_EQ(testing::PdfInfo(Output()).Pages, pages - 1);
  // The pages that remain keep the names of their own page images.
  const std::string objects = testing::QpdfUncompressed(Output());
  EXPECT_EQ(objects.find("/Name /0\n"), std::string::npos);
  for (int i = 1; i < pages; ++i)
    EXPECT_NE(objects.find("/Name /" + std::to_string(i) + "\n"), std::string::npos) << "image " << i;
}

}  // namespace
}  // namespace tabrix
