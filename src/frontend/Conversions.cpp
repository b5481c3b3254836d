#include "frontend/Conversions.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "document/Cell.h"
#include "document/CustomCellControl.h"
#include "document/Root.h"
#include "foundation/XMLNodes.h"
#include "frontend/ConversionPage.h"
#include "frontend/ConversionPdf.h"
#include "frontend/EnvelopeStamps.h"
#include "pdf/PdfDocument.h"
#include "pdf/PdfImage.h"
#include "pdf/PdfMetaFilePoints.h"
#include "pdf/PdfStreams.h"
#include "platform/vcl/graphics/Bitmap.h"
#include "platform/vcl/graphics/Canvas.h"
#include "platform/vcl/graphics/Metafile.h"
#include "platform/vcl/system/Exceptions.h"
#include "platform/vcl/system/FileNames.h"
#include "platform/vcl/system/Streams.h"
#include "platform/win/gdi/Gdi.h"
#include "render/CellReport.h"

namespace tabrix {

namespace {

// Whether some cell of the document shows the page count.
bool HasPageCountCell(const TCustomCellControl* control) {
  TRoot* root = control->Root();
  return root && root->FindFirst([](TCell* c) { return c->OutType() == otPageCount; }) != nullptr;
}

// The report over `control` after its layout, on the printer-independent
// virtual A4 sheet. The preliminary pass lays the body out once more only to
// count the pages; a document without a page-count cell has no use for the
// count, and is laid out once.
std::unique_ptr<TCellReport> LayOut(TCustomCellControl* control,
                                    const std::function<void(TCellReport&)>& prepare = nullptr) {
  auto report = std::make_unique<TCellReport>(nullptr);
  if (prepare) prepare(*report);
  report->SetVirtualPrinter(true);
  TReportOptions options = report->Options();
  if (!HasPageCountCell(control)) options = options.Exclude(roPreliminary);
  report->SetOptions(options);
  report->SetBackGround(control);
  report->MetafilePreview();
  return report;
}

void SetDefaultPageSize(TPdfDocument& pdf, TPageSize size) {
  pdf.SetDefaultPageWidth(static_cast<unsigned>(size.Width));
  pdf.SetDefaultPageHeight(static_cast<unsigned>(size.Height));
}

// The area one finished page draws, in the units of the output page: points
// for vector pages, pixels for raster pages; empty when it draws nothing.
// On column pages, drawing right of the print area `bounds` (a cell cut at
// the column's edge, a title over all columns) goes on on the next column
// page: it is not lost, and does not count.
TRect PageDrawnArea(TMetafile& page, const TRect& bounds, bool pagedHorizontally, bool inPoints) {
  if (page.Empty()) return TRect();
  TRect drawn = MetafileDrawnArea(page.Handle());
  if (pagedHorizontally) drawn.Right = std::min(drawn.Right, bounds.Right);
  if (drawn.IsEmpty()) {
    drawn = TRect();
  } else if (inPoints) {
    drawn = PdfMetaFileAreaPoints(page.Handle(), drawn);
  }
  return drawn;
}

// `all` grown to hold `drawn` too.
void Unite(TRect& all, const TRect& drawn) {
  if (drawn.IsEmpty()) return;
  if (all.IsEmpty()) {
    all = drawn;
  } else {
    all = TRect(std::min(all.Left, drawn.Left), std::min(all.Top, drawn.Top), std::max(all.Right, drawn.Right),
                std::max(all.Bottom, drawn.Bottom));
  }
}

// The area every page draws together (PageDrawnArea). Every page of one
// file gets one size, as the print area gives one.
TRect DrawnArea(const TCellReport& report, bool inPoints) {
  TRect all;
  for (const auto& page : report.MetafileList()) {
    if (!page) continue;
    Unite(all, PageDrawnArea(*page, report.Bounds(), report.PagedHorizontally(), inPoints));
    // Back to its compact form: only one page at a time is whole.
    page->Compact();
  }
  return all;
}

// The size of every raster page of the laid-out `report`, in pixels.
TPageSize RasterPageSize(const TCellReport& report) {
  return PageSizeHolding(PrintAreaPageSize(report.Bounds(), kRasterPageFactors), DrawnArea(report, /*inPoints=*/false));
}

// Makes the layout of `report` raise at the first page past the bound.
void BoundPages(TCellReport& report, const TConversionBounds& bounds) {
  if (bounds.MaxPages <= 0) return;
  report.OnNextPage = [max = bounds.MaxPages](TObject*, TPrintState, std::int32_t page, std::int32_t) {
    if (page > max) throw EConvertError(u"The document has more pages than the conversion may make");
  };
}

// The vector pages of `control` laid out into `pdf`, each replayed as soon
// as the layout finishes it and then let go: a long report never holds
// every page's records. Every page of the file gets the one size that holds
// what all pages draw, which is known only once the last page is done; so
// each page is replayed on a page of the size that holds the pages so far,
// which places its drawing from that page's top edge. At the end every page
// takes the final size and keeps its top edge, its lower edge moved by the
// difference of the heights: it shows what a page of the final size would
// have shown, and a page made at the final height is exactly that page.
// Returns the layout's report.
std::unique_ptr<TCellReport> WriteVectorPages(TPdfDocument& pdf, TCustomCellControl* control,
                                              const TConversionBounds& bounds) {
  TRect all;
  TCellReport* laidOut = nullptr;
  const auto writePage = [&](TMetafile& page) {
    const TRect& bounds = laidOut->Bounds();
    Unite(all, PageDrawnArea(page, bounds, laidOut->PrintRun().PrintMovePageHorizontal, /*inPoints=*/true));
    SetDefaultPageSize(pdf, PageSizeHolding(PrintAreaPageSize(bounds, kVectorPageFactors), all));
    pdf.AddPage();
    if (!page.Empty())
      pdf.Canvas().RenderMetaFile(page.Handle(), 1.0f, 0, 0, tpSetTextJustification, kReplayKerningHScaleBottom,
                                  kReplayKerningHScaleTop, /*disableTextClipping=*/true);
    // The page is complete: its drawing is deflated while the next is replayed.
    pdf.SealStreamLater(pdf.Canvas().Contents());
    // Its records are not needed again.
    page.Clear();
  };
  std::unique_ptr<TCellReport> report = LayOut(control, [&](TCellReport& r) {
    laidOut = &r;
    r.OnPageRecorded = writePage;
    BoundPages(r, bounds);
  });
  report->OnPageRecorded = nullptr;
  const int width = static_cast<int>(pdf.DefaultPageWidth()), height = static_cast<int>(pdf.DefaultPageHeight());
  for (TPdfPage* page : pdf.RawPages()) {
    const int top = page->PageHeight();
    page->SetPageWidth(width);
    if (top != height) page->SetPageBottom(top - height);
  }
  return report;
}

// Raster pages, one bitmap at a time; `stamps` (may be null) are drawn on
// every page or on the last one only.
void WriteRasterPages(TPdfDocument& pdf, const TCellReport& report, const UnicodeString& fileName,
                      const TStampList* stamps, bool onlyLast, const TPageImageFactory& pageImage,
                      std::int64_t maxPagePixels = 0) {
  const TPageSize size = RasterPageSize(report);
  if (maxPagePixels > 0 && std::int64_t{size.Width} * size.Height > maxPagePixels)
    throw EConvertError(u"The raster pages of the document are larger than the conversion may make");
  SetDefaultPageSize(pdf, size);
  const int count = report.MetafileCount();
  int written = 0;
  // One bitmap serves every page, made white again before each page after
  // the first: a page-sized picture is not allocated and freed per page.
  TBitmap bitmap(size.Width, size.Height);
  const TRect whole(0, 0, bitmap.Width(), bitmap.Height());
  for (int i = 0; i < count; ++i) {
    if (i > 0) {
      bitmap.Canvas()->Brush()->SetColor(clWhite);
      bitmap.Canvas()->Brush()->SetStyle(bsSolid);
      bitmap.Canvas()->FillRect(whole);
    }
    // A failure while the page is painted ends the conversion.
    if (TMetafile* page = PrepareMetafile(report.Metafile(i)); page && !page->Empty()) {
      const TRect frame = MetafileFrameArea(page->Handle());
      if (frame.IsEmpty())
        bitmap.Canvas()->Draw(0, 0, page);
      else
        bitmap.Canvas()->StretchDraw(frame, page);
    }
    if (stamps && (!onlyLast || i == count - 1)) DrawStamps(*stamps, bitmap.Canvas());
    // Its records are not needed again.
    if (TMetafile* page = report.Metafile(i)) page->Clear();
    // A page whose image cannot be made is left out (or left blank once it
    // was added); the next page keeps its own name.
    const std::string name = std::to_string(i);
    try {
      std::unique_ptr<TPdfXObject> image = pageImage(&pdf, &bitmap);
      TPdfXObject* stored = image.get();
      pdf.AddXObject(name, std::move(image));
      // Deflated now, on a worker: kept raw until the save, every page's
      // pixels would stay in memory at once.
      pdf.SealStreamLater(stored);
      pdf.AddPage();
      ++written;
      pdf.Canvas().DrawXObject(0, 0, static_cast<float>(pdf.DefaultPageWidth()),
                               static_cast<float>(pdf.DefaultPageHeight()), name);
    } catch (const Exception&) {
    }
  }
  if (written == 0) {
    UnicodeString message = u"Cannot convert to \"";
    message += ExtractFileName(fileName);
    message += u"\": no page could be made into an image";
    throw EConvertError(message);
  }
}

// One document converted and handed to `save`, while the report whose page
// metafiles it was drawn from still exists.
void ConvertDocumentThen(TCustomCellControl* control, const UnicodeString& fileName, bool asBitmap,
                         const TPageImageFactory& pageImage, const TConversionBounds& bounds,
                         const std::function<void(TPdfDocument&)>& save) {
  const std::unique_ptr<TPdfDocument> pdf = CreateConversionPdf();
  std::unique_ptr<TCellReport> report;
  if (asBitmap) {
    report = LayOut(control, [&](TCellReport& r) { BoundPages(r, bounds); });
    WriteRasterPages(*pdf, *report, fileName, nullptr, false, pageImage, bounds.MaxRasterPagePixels);
  } else {
    report = WriteVectorPages(*pdf, control, bounds);
  }
  save(*pdf);
}

}  // namespace

TPageImageFactory PdfPageImages() {
  return [](TPdfDocument* pdf, TBitmap* page) -> std::unique_ptr<TPdfXObject> {
    return TPdfImage::CreateDirect(pdf, page);
  };
}

TPageSize ConversionRasterPageSize(TCustomCellControl* control) { return RasterPageSize(*LayOut(control)); }

void ConvertDocument(TCustomCellControl* control, const UnicodeString& fileName, bool asBitmap,
                     const TPageImageFactory& pageImage) {
  ConvertDocumentThen(control, fileName, asBitmap, pageImage, TConversionBounds{},
                      [&](TPdfDocument& pdf) { SaveConversionPdf(pdf, fileName); });
}

void ConvertDocumentToStream(TCustomCellControl* control, TPdfOutStream& out, const UnicodeString& fileName,
                             bool asBitmap, const TPageImageFactory& pageImage, const TConversionBounds& bounds) {
  ConvertDocumentThen(control, fileName, asBitmap, pageImage, bounds,
                      [&](TPdfDocument& pdf) { pdf.SaveToStream(out); });
}

void ConvertEnvelope(TXMLNodes* root, const UnicodeString& fileName, bool onlyLast, HDC dc,
                     const TPageImageFactory& pageImage) {
  const TStampList stamps = ReadStamps(*root);
  const std::unique_ptr<TCustomCellControl> control = TCustomCellControl::CreateInvisible();
  TStream* data = root->Data();
  data->SetPosition(0);
  control->LoadFromStream(data);
  control->Canvas()->SetHandle(dc);
  const std::unique_ptr<TCellReport> report = LayOut(control.get());
  const std::unique_ptr<TPdfDocument> pdf = CreateConversionPdf();
  WriteRasterPages(*pdf, *report, fileName, &stamps, onlyLast, pageImage);
  SaveConversionPdf(*pdf, fileName);
  // Freed in reverse: the PDF document, the report, the control, the stamps.
}

TConversionRoutines BuiltInConversions(TPageImageFactory pageImage) {
  TConversionRoutines routines;
  routines.Document = [pageImage](const UnicodeString& input, const UnicodeString& output, bool raster) {
    const TConverterDC dc;
    const std::unique_ptr<TCustomCellControl> control = TCustomCellControl::CreateInvisible();
    control->LoadFromFile(input);
    control->Canvas()->SetHandle(dc.Handle());
    ConvertDocument(control.get(), output, raster, pageImage);
  };
  routines.Envelope = [pageImage](const UnicodeString&, TMemoryStream& envelope, const UnicodeString& output,
                                  bool last) {
    const TConverterDC dc;
    TXMLNodes root;
    root.LoadRawStream(&envelope);
    ConvertEnvelope(&root, output, last, dc.Handle(), pageImage);
  };
  return routines;
}

}  // namespace tabrix
