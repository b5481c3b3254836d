#include "frontend/Conversions.h"

#include <gtest/gtest.h>

#include <string>

#include "document/CellControl.h"
#include "pdf/PdfStreams.h"
#include "platform/vcl/Canvas.h"
#include "platform/vcl/Clock.h"
#include "platform/vcl/DateTime.h"
#include "platform/vcl/Streams.h"
#include "platform/win/CodePages.h"
#include "platform/win/Gdi.h"
#include "render/CellReport.h"
#include "support/TempFolder.h"
#include "support/ZvkBuilder.h"

namespace tabrix {
namespace {

using testing::ReadFileBytes;
using testing::TempFolder;

// Rows enough for two pages of the virtual sheet, with borders and texts.
std::string TwoPageDocument() {
  test::ZvkDocument d;
  d.Width = 500;
  d.Root.Vertical = true;
  for (int i = 0; i < 40; ++i) {
    test::ZvkCell row;
    row.Offset = i * 40;
    row.Text = "Row " + std::to_string(i);
    row.Borders = std::array<test::ZvkBorder, 4>{};
    d.Root.Children.push_back(row);
  }
  d.Height = 40 * 40;
  return test::BuildZvk(d);
}

// A loaded document with the converter's device context, as a run has it.
class TLoadedDocument {
 public:
  explicit TLoadedDocument(const std::string& bytes) : FDc(CreateCompatibleDC(HDC())) {
    TStringStream in(bytes);
    Control->LoadFromStream(&in);
    Control->Canvas()->SetHandle(FDc);
  }
  ~TLoadedDocument() {
    Control.reset();
    DeleteDC(FDc);
  }
  TLoadedDocument(const TLoadedDocument&) = delete;
  TLoadedDocument& operator=(const TLoadedDocument&) = delete;

  std::unique_ptr<TCellControl> Control = TCellControl::CreateInvisible();

 private:
  HDC FDc;
};

TEST(Conversions, InMemoryConversionWritesWhatTheFileConversionWrites) {
  const bool wasVirtual = VirtualPrinter;
  VirtualPrinter = true;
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
  VirtualPrinter = wasVirtual;
}

}  // namespace
}  // namespace tabrix
