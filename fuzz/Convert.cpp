// Stored cell documents converted as the converter converts them: loaded
// into an invisible control with the run's memory device context, laid out
// once into page metafiles on the virtual A4 sheet and written as a PDF 1.5
// file in memory, through the same routine the converter's document run
// uses.
//
// Every input is converted to vector pages. Raster pages cost a full-page
// bitmap per page, painted and compressed, ten to fifty times a vector
// page; so a document is converted to raster pages as well only when the
// bytes after it (which the reader leaves unread) are "bmp", the word that
// asks the converter for raster pages. Most damaged documents stop the
// reader early and stay on the fast path.
//
// The conversion is bounded (TConversionBounds), so that no input costs
// seconds: its layout stops at the first page past a few, the pages before
// it written as usual (further pages repeat what the first ones exercise,
// and thousands of them would be laid out and replayed); and a raster
// conversion whose pages would be larger than an eighth of an A4 page (2^17
// pixels, 362 pixels square; a portrait A4 raster page has 0.92 million)
// stops before painting. A page bitmap costs time in proportion to its area
// (its allocation, its white fill, its painting and the image written from
// it; a document as wide as the page limit, or one whose drawing reaches far
// beyond its print area and so enlarges the page, makes a page of up to 200
// million pixels, seconds under the sanitizers), while a small page runs the
// same drawing, image and compression code: documents whose margins leave a
// small print area (the seed corpus has one) are converted to raster pages
// whole. The bound is the converter's own raster page size, drawing
// included; the regression inputs convert larger documents whole.
//
// The process-wide caches (fonts opened, pens, brushes, glyphs) are filled
// once before the first input by converting the demo document both ways:
// an input that finds them filled frees all it allocates, and libFuzzer
// then has no reason to run it once more for leaks.

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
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
constexpr TConversionBounds kVectorBounds{/*MaxPages=*/3, /*MaxRasterPagePixels=*/0};
constexpr TConversionBounds kRasterBounds{/*MaxPages=*/3, /*MaxRasterPagePixels=*/std::int64_t{1} << 17};

// Converts the document that starts `data` within `bounds`; answers whether
// exactly the raster word follows it.
bool Convert(const std::uint8_t* data, std::size_t size, bool raster, const TConversionBounds& bounds) {
  bool rasterWordFollows = false;
  fuzz::ExpectOnlyProductErrors([&] {
    const TConverterDC dc;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::unique_ptr<TCustomCellControl> control = TCustomCellControl::CreateInvisible();
    TStringStream in{AnsiString(bytes)};
    control->LoadFromStream(&in);
    const auto end = static_cast<std::size_t>(in.Position());
    rasterWordFollows = end <= size && bytes.substr(end) == kRasterWord;
    control->Canvas()->SetHandle(dc.Handle());
    TPdfMemoryStream out;
    ConvertDocumentToStream(control.get(), out, u"fuzz.pdf", raster, PdfPageImages(), bounds);
  });
  return rasterWordFollows;
}

// The demo document converted to vector and to raster pages, unbounded.
void FillProcessCaches() {
  std::ifstream in(TABRIX_FUZZ_DEMO_DOCUMENT, std::ios::binary);
  const std::string document{std::istreambuf_iterator<char>(in), {}};
  const auto* data = reinterpret_cast<const std::uint8_t*>(document.data());
  for (const bool raster : {false, true}) Convert(data, document.size(), raster, TConversionBounds{});
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The converter's module start-up; its module exit runs when the fuzzer
  // ends the process.
  ModulePath();
  InstanceCounters();
  static const TTextLayer textLayer;
  FillProcessCaches();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (Convert(data, size, /*raster=*/false, kVectorBounds)) Convert(data, size, /*raster=*/true, kRasterBounds);
  return 0;
}
