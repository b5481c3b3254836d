// Stored cell documents converted as the converter converts them: loaded
// into an invisible control with the run's memory device context, laid out
// into page metafiles on the virtual A4 sheet and written as a PDF 1.5 file
// in memory, through the same routine the converter's document run uses.
//
// Every input is converted to vector pages. Raster pages cost a full-page
// bitmap per page, painted and compressed, ten to fifty times a vector
// page; so a document is converted to raster pages as well only when the
// bytes after it (which the reader leaves unread) are "bmp", the word that
// asks the converter for raster pages. Most damaged documents stop the
// reader early and stay on the fast path.
//
// A document of more than a few pages is counted only up to that bound
// (without drawing) and not converted: its further pages repeat what the
// first ones exercise, and thousands of them would make one input cost
// seconds. Likewise a document whose raster pages would be larger than one
// A4 page (2^20 pixels; a portrait A4 raster page has 0.92 million) is
// converted to vector pages only: a page bitmap costs time in
// proportion to its area (a document as wide as the page limit, or one
// whose drawing reaches far beyond its print area and so enlarges the page,
// makes a page of up to 200 million pixels, seconds under the sanitizers),
// while a small page runs the same drawing, image and compression code. The
// bound is the converter's own raster page size, drawing included; the
// regression inputs convert such documents whole.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>

#include "FuzzGuard.h"
#include "document/CustomCellControl.h"
#include "foundation/ProcessServices.h"
#include "foundation/TextSettings.h"
#include "frontend/Conversions.h"
#include "pdf/PdfStreams.h"
#include "platform/vcl/graphics/Canvas.h"
#include "platform/vcl/system/Streams.h"
#include "platform/win/gdi/Gdi.h"
#include "render/CellReport.h"

using namespace tabrix;

namespace {

constexpr std::string_view kRasterWord = "bmp";
constexpr std::int32_t kMaxPages = 3;
constexpr std::int64_t kMaxRasterPixels = std::int64_t{1} << 20;

// Raised from the page count to stop it at the bound.
class ETooManyPages final : public Exception {
 public:
  ETooManyPages() : Exception(u"too many pages") {}
};

// Counts the pages of `control` as the report lays them out, up to
// kMaxPages; true when the document fits. The count leaves the control as
// the conversion expects it (no page count set).
bool FewPages(TCustomCellControl* control) {
  TCellReport report;
  report.SetVirtualPrinter(true);
  report.SetBackGround(control);
  report.OnNextPage = [](TObject*, TPrintState, std::int32_t page, std::int32_t) {
    if (page > kMaxPages) throw ETooManyPages();
  };
  try {
    report.Preliminary();
  } catch (const ETooManyPages&) {
    return false;
  }
  control->SetPrintPageCount(0);
  return true;
}

// The document that starts `bytes`, loaded into an invisible control whose
// canvas is `dc`; `end` receives where the reader stopped.
std::unique_ptr<TCustomCellControl> Load(std::string_view bytes, HDC dc, std::size_t& end) {
  std::unique_ptr<TCustomCellControl> control = TCustomCellControl::CreateInvisible();
  TStringStream in{AnsiString(bytes)};
  control->LoadFromStream(&in);
  end = static_cast<std::size_t>(in.Position());
  control->Canvas()->SetHandle(dc);
  return control;
}

// Converts the document that starts `data`; answers whether exactly the
// raster word follows it.
bool Convert(const std::uint8_t* data, std::size_t size, bool raster) {
  bool rasterWordFollows = false;
  fuzz::ExpectOnlyProductErrors([&] {
    const TConverterDC dc;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::size_t end = 0;
    std::unique_ptr<TCustomCellControl> control = Load(bytes, dc.Handle(), end);
    rasterWordFollows = end <= size && bytes.substr(end) == kRasterWord;
    if (!FewPages(control.get())) return;
    if (raster) {
      const TPageSize page = ConversionRasterPageSize(control.get());
      if (std::int64_t{page.Width} * page.Height > kMaxRasterPixels) return;
      // Converted as a run converts: a control no layout has touched.
      control = Load(bytes, dc.Handle(), end);
    }
    TPdfMemoryStream out;
    ConvertDocumentToStream(control.get(), out, u"fuzz.pdf", raster);
  });
  return rasterWordFollows;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The converter's module start-up; its module exit runs when the fuzzer
  // ends the process.
  ModulePath();
  InstanceCounters();
  InitializeTextLayer();
  std::atexit(FinalizeTextLayer);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (Convert(data, size, /*raster=*/false)) Convert(data, size, /*raster=*/true);
  return 0;
}
