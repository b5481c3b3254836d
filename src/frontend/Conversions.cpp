#include "frontend/Conversions.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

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

// Raster pages written one at a time as they come, each made into its
// image and deflated at once, its records let go. Every page of a file gets
// the one size that holds what all pages draw (RasterPageSize), which a
// document's conversion knows only once its last page is laid out; so each
// page is drawn on a bitmap of the size that holds the pages so far. Every
// page is drawn at its own device pixels from the top-left corner, so at a
// larger size a page shows the same pixels with white columns and rows
// added: at the end, the image of a page made before a later page enlarged
// the size gets them added. A page whose drawing comes near the right or
// bottom edge of its bitmap (a cell that column pages carry on beyond the
// print area, text whose ink passes its box) might have been cut there, and
// a larger page would show more of it: such a page keeps its records until
// the end, and is drawn again at the final size when that differs.
class TRasterPages {
 public:
  // `maxPagePixels` (0: no bound) bounds the pixels of the page size.
  TRasterPages(TPdfDocument& pdf, const TPageImageFactory& pageImage, std::int64_t maxPagePixels)
      : FPdf(pdf), FPageImage(pageImage), FMaxPagePixels(maxPagePixels) {}

  // Pages from now on get at least `size` (the size only grows). Raises
  // EConvertError once it passes the bound on pixels.
  void Hold(TPageSize size) {
    size.Width = std::max(size.Width, FSize.Width);
    size.Height = std::max(size.Height, FSize.Height);
    if (size == FSize) return;
    if (FMaxPagePixels > 0 && std::int64_t{size.Width} * size.Height > FMaxPagePixels)
      throw EConvertError(u"The raster pages of the document are larger than the conversion may make");
    FSize = size;
    // A page-sized picture is made only when the size grows, not per page.
    FBitmap = std::make_unique<TBitmap>(FSize.Width, FSize.Height);
    FBitmapUsed = false;
  }

  // Draws `page` (may be null: a blank page) on a page of the size held,
  // `stamps` (may be null) over it, and writes its image as the next page.
  // A page whose image cannot be made is left out; the next page keeps its
  // own name. Answers whether the page's records are needed again: only
  // when `sizeFinal` is false and the page comes near the edge of its
  // bitmap; the caller then keeps them, unchanged, until Finish.
  bool Add(TMetafile* page, const TStampList* stamps, bool sizeFinal) {
    DrawPage(page, stamps);
    bool keep = false;
    if (!sizeFinal && page && !page->Empty()) {
      const TRect drawn = MetafileDrawnArea(page->Handle());
      keep = !drawn.IsEmpty() && (std::int64_t{drawn.Right} + kInkBeyondBounds > FSize.Width ||
                                  std::int64_t{drawn.Bottom} + kInkBeyondBounds > FSize.Height);
    }
    const std::string name = std::to_string(FCount++);
    try {
      std::unique_ptr<TPdfXObject> image = FPageImage(&FPdf, FBitmap.get());
      TPdfXObject* stored = image.get();
      FPdf.AddXObject(name, std::move(image));
      // Deflated now, on a worker: kept raw until the save, every page's
      // pixels would stay in memory at once.
      FPdf.SealStreamLater(stored);
      FWritten.push_back({FPdf.AddPage(), stored, name, FSize, keep ? page : nullptr});
    } catch (const Exception&) {
      keep = false;
    }
    return keep;
  }

  // Gives every page the final size and draws its image over it. Raises
  // EConvertError when no page could be made into an image.
  void Finish(const UnicodeString& fileName) {
    if (FWritten.empty()) {
      UnicodeString message = u"Cannot convert to \"";
      message += ExtractFileName(fileName);
      message += u"\": no page could be made into an image";
      throw EConvertError(message);
    }
    SetDefaultPageSize(FPdf, FSize);
    bool waited = false;
    for (const TWritten& w : FWritten) {
      if (w.Size == FSize) continue;
      // The page's image is changed in place: its deflating must be done.
      if (!waited) FPdf.WaitForSealedStreams();
      waited = true;
      auto* image = dynamic_cast<TPdfImage*>(w.Image);
      if (!image) throw std::logic_error("a raster page image that is not a TPdfImage cannot take a larger size");
      if (w.Records) {
        DrawPage(w.Records, nullptr);
        image->Refill(FBitmap.get());
      } else {
        image->Reframe(FSize.Width, FSize.Height);
      }
      FPdf.SealStreamLater(image);
    }
    TPdfCanvas& canvas = FPdf.Canvas();
    for (const TWritten& w : FWritten) {
      w.Page->SetPageWidth(FSize.Width);
      w.Page->SetPageHeight(FSize.Height);
      canvas.SetPage(w.Page);
      canvas.DrawXObject(0, 0, static_cast<float>(FSize.Width), static_cast<float>(FSize.Height), w.Name);
    }
  }

 private:
  // How far the ink of a page may pass the bounds its metafile records
  // (text is bounded by its advances and cell, not by its glyphs), in pixels.
  static constexpr int kInkBeyondBounds = 32;

  struct TWritten {
    TPdfPage* Page;
    TPdfXObject* Image;
    std::string Name;
    TPageSize Size;      // the size it was drawn at
    TMetafile* Records;  // kept to draw it again, or null
  };

  void DrawPage(TMetafile* page, const TStampList* stamps) {
    // The bitmap starts white; after a page it is made white again.
    if (FBitmapUsed) {
      const TRect whole(0, 0, FBitmap->Width(), FBitmap->Height());
      FBitmap->Canvas()->Brush()->SetColor(clWhite);
      FBitmap->Canvas()->Brush()->SetStyle(bsSolid);
      FBitmap->Canvas()->FillRect(whole);
    }
    FBitmapUsed = true;
    // A failure while the page is painted ends the conversion.
    if (page && !page->Empty()) {
      const TRect frame = MetafileFrameArea(page->Handle());
      if (frame.IsEmpty())
        FBitmap->Canvas()->Draw(0, 0, page);
      else
        FBitmap->Canvas()->StretchDraw(frame, page);
    }
    if (stamps) DrawStamps(*stamps, FBitmap->Canvas());
  }

  TPdfDocument& FPdf;
  const TPageImageFactory& FPageImage;
  const std::int64_t FMaxPagePixels;
  TPageSize FSize;
  std::unique_ptr<TBitmap> FBitmap;
  bool FBitmapUsed = false;
  int FCount = 0;
  std::vector<TWritten> FWritten;
};

// The raster pages of the laid-out `report`, whose size is known before the
// first is drawn; `stamps` (may be null) are drawn on every page or on the
// last one only.
void WriteLaidOutRasterPages(TPdfDocument& pdf, const TCellReport& report, const UnicodeString& fileName,
                             const TStampList* stamps, bool onlyLast, const TPageImageFactory& pageImage) {
  TRasterPages pages(pdf, pageImage, 0);
  pages.Hold(RasterPageSize(report));
  const int count = report.MetafileCount();
  for (int i = 0; i < count; ++i) {
    TMetafile* page = PrepareMetafile(report.Metafile(i));
    pages.Add(page, stamps && (!onlyLast || i == count - 1) ? stamps : nullptr, /*sizeFinal=*/true);
    // Its records are not needed again.
    if (page) page->Clear();
  }
  pages.Finish(fileName);
}

// The raster pages of `control` laid out into `pdf`, each drawn as soon as
// the layout finishes it (TRasterPages). Returns the layout's report.
std::unique_ptr<TCellReport> WriteRasterPages(TPdfDocument& pdf, TCustomCellControl* control,
                                              const UnicodeString& fileName, const TPageImageFactory& pageImage,
                                              const TConversionBounds& bounds) {
  TRasterPages pages(pdf, pageImage, bounds.MaxRasterPagePixels);
  TRect all;
  TCellReport* laidOut = nullptr;
  const auto writePage = [&](TMetafile& page) {
    const TRect& area = laidOut->Bounds();
    Unite(all, PageDrawnArea(page, area, laidOut->PrintRun().PrintMovePageHorizontal, /*inPoints=*/false));
    pages.Hold(PageSizeHolding(PrintAreaPageSize(area, kRasterPageFactors), all));
    // Its records are let go unless the page may have to be drawn again.
    if (!pages.Add(PrepareMetafile(&page), nullptr, /*sizeFinal=*/false)) page.Clear();
  };
  std::unique_ptr<TCellReport> report = LayOut(control, [&](TCellReport& r) {
    laidOut = &r;
    r.OnPageRecorded = writePage;
    BoundPages(r, bounds);
  });
  report->OnPageRecorded = nullptr;
  pages.Finish(fileName);
  return report;
}

// One document converted and handed to `save`, while the report whose page
// metafiles it was drawn from still exists.
void ConvertDocumentThen(TCustomCellControl* control, const UnicodeString& fileName, bool asBitmap,
                         const TPageImageFactory& pageImage, const TConversionBounds& bounds,
                         const std::function<void(TPdfDocument&)>& save) {
  const std::unique_ptr<TPdfDocument> pdf = CreateConversionPdf();
  std::unique_ptr<TCellReport> report;
  if (asBitmap) {
    report = WriteRasterPages(*pdf, control, fileName, pageImage, bounds);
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
  WriteLaidOutRasterPages(*pdf, *report, fileName, &stamps, onlyLast, pageImage);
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
