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

#include <cstddef>
#include <cstdint>
#include <cstdlib>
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

using namespace tabrix;

namespace {

constexpr std::string_view kRasterWord = "bmp";

// Converts the document that starts `data`; answers whether exactly the
// raster word follows it.
bool Convert(const std::uint8_t* data, std::size_t size, bool raster) {
  bool rasterWordFollows = false;
  fuzz::ExpectOnlyProductErrors([&] {
    const TConverterDC dc;
    const std::unique_ptr<TCustomCellControl> control = TCustomCellControl::CreateInvisible();
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    TStringStream in{AnsiString(bytes)};
    control->LoadFromStream(&in);
    const auto end = static_cast<std::size_t>(in.Position());
    rasterWordFollows = end <= size && bytes.substr(end) == kRasterWord;
    control->Canvas()->SetHandle(dc.Handle());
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
