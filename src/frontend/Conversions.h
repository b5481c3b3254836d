#pragma once
// The conversions of one run, and the seam through which the entry calls
// them.
//
// The entry decides what kind of input it has, reads an envelope's bytes,
// and catches and logs every failure; the routines below do the rest of one
// run. A routine reports failure by raising an Exception, which the entry
// logs; it releases everything it made before the exception leaves it.
//
// What a seam routine owns, in order:
//  - the run's memory device context, compatible with the screen, made first
//    and deleted last whatever happens;
//  - Document: an invisible cell control that loads the input file and gets
//    the device context as its canvas handle, then ConvertDocument;
//  - Envelope: an empty root node filled from the bytes by the raw
//    node-stream reader, then ConvertEnvelope (stamps, control, report, PDF).
//
// Both conversions lay the document out with a report on its virtual A4
// sheet (the report's virtual printer) and write a PDF 1.5
// file (ConversionPdf.h) whose pages are sized by ConversionPage.h. They
// differ from a plain replay of the pages in three ways, each a failure that
// would otherwise pass unnoticed: a page that draws beyond the print-area
// size is enlarged to hold it (drawing that column pages carry onto the next
// column page does not count), a PDF that cannot be written raises (no
// partial file stays), and raster output in which no page could be made
// into an image raises instead of writing a file without pages. Raster pages
// draw each page metafile at its own device pixels, as the vector replay
// maps it. The counting pass of the report runs only for documents with a
// page-count cell.

#include <cstdint>
#include <functional>
#include <memory>

#include "frontend/ConversionPage.h"
#include "platform/base/SysTypes.h"
#include "platform/win/WinTypes.h"
#include "platform/win/gdi/Gdi.h"

namespace tabrix {

class TBitmap;
class TCustomCellControl;
class TMemoryStream;
class TPdfDocument;
class TPdfOutStream;
class TPdfXObject;
class TXMLNodes;

// The run's memory device context, deleted whatever happens.
class TConverterDC {
 public:
  TConverterDC() : FDC(CreateCompatibleDC(nullptr)) {}
  ~TConverterDC() {
    if (FDC) DeleteDC(FDC);
  }
  TConverterDC(const TConverterDC&) = delete;
  TConverterDC& operator=(const TConverterDC&) = delete;
  HDC Handle() const { return FDC; }

 private:
  HDC FDC;
};

struct TConversionRoutines {
  // Converts the Zvk document file `input` to the PDF file `output`, with
  // raster pages when `raster` is set, else vector pages.
  std::function<void(const UnicodeString& input, const UnicodeString& output, bool raster)> Document;
  // Converts the envelope file `input`, whose whole content is in `envelope`
  // (positioned at its start), to the PDF file `output`; stamps go on the
  // last page only when `stampsOnLastPage` is set.
  std::function<void(const UnicodeString& input, TMemoryStream& envelope, const UnicodeString& output,
                     bool stampsOnLastPage)>
      Envelope;
};

// Makes the image XObject of one raster page from the page's bitmap, not
// yet registered in `pdf`; raises an Exception when it cannot. A page whose
// image fails is left out of the file. The bitmap is the page's only during
// the call, and is not to be changed: the next page is drawn on it. Pages
// are made as the layout finishes them, on a bitmap of the size that holds
// the pages so far: an image made before a later page enlarged the size is
// given the final size in place (TPdfImage::Reframe, Refill), so the image
// must be a TPdfImage of the bitmap's pixels as PdfPageImages makes it.
using TPageImageFactory = std::function<std::unique_ptr<TPdfXObject>(TPdfDocument* pdf, TBitmap* page)>;

// The converter's own: an image of the bitmap's pixels (TPdfImage).
TPageImageFactory PdfPageImages();

// Bounds on one conversion, for a caller that cannot afford a large one;
// 0 bounds nothing. A conversion that would pass a bound raises
// EConvertError as soon as it knows: the layout at the first page past
// MaxPages (the pages before it are written as usual), a raster conversion
// at the first page whose drawing, with the pages before it, makes the page
// size larger than MaxRasterPagePixels, before that page is painted.
struct TConversionBounds {
  std::int32_t MaxPages = 0;
  std::int64_t MaxRasterPagePixels = 0;
};

// The routines of this build, raster pages made into images by `pageImage`.
TConversionRoutines BuiltInConversions(TPageImageFactory pageImage = PdfPageImages());

// Converts the document of `control` (loaded, its canvas handle the run's
// device context) into `fileName`: vector pages (each page metafile replayed
// as PDF drawing) or, with `asBitmap`, raster pages (each page drawn into a
// bitmap that `pageImage` makes into the page's image, named by its 0-based
// index).
void ConvertDocument(TCustomCellControl* control, const UnicodeString& fileName, bool asBitmap,
                     const TPageImageFactory& pageImage = PdfPageImages());

// The size, in pixels, of the raster pages ConvertDocument would make of
// the document of `control` (loaded, its canvas handle the run's device
// context): its print area, enlarged to hold what its pages draw. The
// document is laid out as the conversion lays it out; nothing is painted.
// Convert a freshly loaded control afterwards, as a run converts one that
// no layout has touched.
TPageSize ConversionRasterPageSize(TCustomCellControl* control);

// ConvertDocument with the PDF written to `out` instead of a file; nothing
// is written when the conversion raises. `fileName` only names the output
// in messages.
void ConvertDocumentToStream(TCustomCellControl* control, TPdfOutStream& out, const UnicodeString& fileName,
                             bool asBitmap, const TPageImageFactory& pageImage = PdfPageImages(),
                             const TConversionBounds& bounds = {});

// Converts an envelope: one stamp per child of `root`, the document in the
// root's data (an empty document without data), always raster pages, the
// stamps drawn onto every page or, with `onlyLast`, onto the last one.
// `dc` becomes the canvas handle of the document's control.
void ConvertEnvelope(TXMLNodes* root, const UnicodeString& fileName, bool onlyLast, HDC dc,
                     const TPageImageFactory& pageImage = PdfPageImages());

}  // namespace tabrix
