/*
 * Runs a report over one background control: it works out the page's body rectangle and its header
 * and footer bands, then drives the body's print calls page by page and, for wide content, column
 * by column. A preview records each page into a metafile kept in FMetaFileList, while printing
 * draws onto the printer's canvas and sends pages outside the chosen range to a per-page scratch
 * metafile, so layout still moves on. FRun carries the position between page calls, and FState
 * picks counting (psPreliminary), recording (psPreview) or printing (psPrint). Each run opens with
 * BeginPrint and the output callbacks, and TOnExit guards close them even when layout throws.
 */
#include "render/CellReport.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "document/Cell.h"
#include "document/EvaluationGuard.h"
#include "document/EvaluationWork.h"
#include "document/Root.h"
#include "foundation/FontCache.h"
#include "platform/base/OnExit.h"
#include "platform/vcl/format/Rounding.h"
#include "platform/vcl/printers/PrinterSetupDialog.h"
#include "platform/vcl/printers/Printers.h"
#include "platform/vcl/system/Exceptions.h"
#include "platform/vcl/system/SysUtils.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/strings/CodePages.h"
#include "render/CellReportInterface.h"
#include "render/Limits.h"
#include "render/PreviewForm.h"
#include "render/PrintRange.h"
#include "render/PrintSetupForm.h"

namespace tabrix {

namespace {

constexpr double kMMPerInch = 25.4;
// The margin answered when there is no background control or the side index lies outside 1..4.
constexpr std::int32_t kDefaultBorderMM = 10;

// mm times a resolution in pixels, computed in 64 bits from a clamped
// margin so that a damaged document cannot overflow it.
double Px(std::int64_t mm, std::int32_t dpi) {
  // Example: 10 mm at 96 dpi gives 960 / 25.4, about 37.8 pixels; the product is taken in 64 bits
  // after clamping, so it cannot wrap.
  mm = std::clamp<std::int64_t>(mm, -kMaxMarginMM, kMaxMarginMM);
  return static_cast<double>(mm * dpi) / kMMPerInch;
}

// Raised both when the column count and when the page index would pass kMaxReportPages, so a
// runaway layout stops instead of recording pages without end.
[[noreturn]] void RaiseTooManyPages() {
  throw Exception(U("Документ не умещается в " + std::to_string(kMaxReportPages) + " страниц."));
}

// The part of a document margin beyond the device's unprintable margin.
std::int64_t MarginBeyond(std::int32_t borderMM, std::int32_t unprintableMM) {
  // Example: a 10 mm border on a device that cannot print its outer 4 mm adds 6 mm; with 12 mm
  // unprintable the result is 0, never a negative margin.
  return std::max<std::int64_t>(static_cast<std::int64_t>(borderMM) - unprintableMM, 0);
}

bool PrinterInstalled() { return !Printer()->Printers().empty(); }

[[noreturn]] void NoPrinters() { throw Exception(U("Нет доступных принтеров")); }

}  // namespace

// Left and top come from the physical offset, right and bottom from what the physical size leaves
// past the printable area and that offset; each is pixels over dpi times 25.4. Example: a
// 100-pixel offset at 600 dpi is 4.23 mm, rounded to 4. The rectangle's four fields are margins in
// mm, not coordinates. A dpi below 1 is read as 1 to avoid dividing by zero.
TRect PrinterMarginsMM(const TDeviceCaps& c) {
  const double dpiX = std::max(c.LogPixelsX, 1), dpiY = std::max(c.LogPixelsY, 1);
  const double offsetX = c.PhysicalOffsetX, offsetY = c.PhysicalOffsetY;
  const double restX = static_cast<double>(c.PhysicalWidth) - c.HorzRes - offsetX;
  const double restY = static_cast<double>(c.PhysicalHeight) - c.VertRes - offsetY;
  return TRect(RoundHalfEvenToInt32(offsetX / dpiX * kMMPerInch), RoundHalfEvenToInt32(offsetY / dpiY * kMMPerInch),
               RoundHalfEvenToInt32(restX / dpiX * kMMPerInch), RoundHalfEvenToInt32(restY / dpiY * kMMPerInch));
}

namespace {

// The cell's height in document units (the control's zoom left out).
std::int32_t DocHeight(TCustomCellControl* control, TCell* cell) {
  const std::uint16_t mul = control->ScaleMul(), div = control->ScaleDiv();
  // Setting the pair to div/div makes the ratio 1, so Height answers document units; the original
  // multiplier is put back right after.
  control->SetScale(div, div);
  const std::int32_t h = cell->Height();
  control->SetScale(mul, div);
  return h;
}

}  // namespace

TCellReport::TCellReport(TObject* owner) : FOwner(owner), FResourceList(std::make_unique<TCellResource>()) {
  // When the control being reported on is freed, the report lets go of it and its parameters
  // rather than keep a pointer to a freed control.
  FResourceList->OnFreeControl = [this](TCustomCellControl* control) {
    if (FBackGround == control) SetBackGround(nullptr);
  };
}

TCellReport::~TCellReport() { ClearMetafileList(); }

void TCellReport::SetBackGround(TCustomCellControl* value) {
  FBackGround = value;
  if (value) {
    // The parameters are the root cell's text read as a string list, so GetParams looks up
    // name=value lines; with no background there are none and any name answers empty.
    if (!FParams) FParams = std::make_unique<TStringList>();
    FParams->SetText(value->Root()->SelfText());
  } else {
    FParams.reset();
  }
}

UnicodeString TCellReport::GetParams(const UnicodeString& name) const {
  return FParams ? FParams->Values(name) : UnicodeString();
}

TMetafile* TCellReport::Metafile(std::int32_t index) const {
  // An index outside the list answers null instead of raising.
  if (index < 0 || index >= MetafileCount()) return nullptr;
  return FMetaFileList[static_cast<std::size_t>(index)].get();
}

void TCellReport::ClearMetafileList() {
  while (!FMetaFileList.empty()) FMetaFileList.pop_back();
}

// ---- Page settings

TPrinterOrientation TCellReport::Orientation() const {
  return FBackGround ? FBackGround->PageParameters()->Orientation() : poPortrait;
}

void TCellReport::SetOrientation(TPrinterOrientation value) {
  if (FBackGround) FBackGround->PageParameters()->SetOrientation(value);
}

// Indices run left 1, top 2, right 3, bottom 4, which is not the order of a TRect's fields.
std::int32_t TCellReport::BorderMM(int index) const {
  if (!FBackGround) return kDefaultBorderMM;
  const TPageParameters* p = FBackGround->PageParameters();
  switch (index) {
    case 1: return p->LeftBorder();
    case 2: return p->TopBorder();
    case 3: return p->RightBorder();
    case 4: return p->BottomBorder();
    default: return kDefaultBorderMM;
  }
}

void TCellReport::SetBorderMM(int index, std::int32_t value) {
  if (!FBackGround) return;
  TPageParameters* p = FBackGround->PageParameters();
  switch (index) {
    case 1: p->SetLeftBorder(value); break;
    case 2: p->SetTopBorder(value); break;
    case 3: p->SetRightBorder(value); break;
    case 4: p->SetBottomBorder(value); break;
    default: break;
  }
}

TPrintOptions TCellReport::PrintOptions() const {
  return FBackGround ? FBackGround->PageParameters()->PrintOptions() : TPrintOptions();
}

void TCellReport::SetPrintOptions(TPrintOptions value) {
  if (FBackGround) FBackGround->PageParameters()->SetPrintOptions(value);
}

// A header or footer option without a cell name means no header or footer:
// the part then neither takes room nor gives any back.
bool TCellReport::HeaderInUse() const {
  return FBackGround && PrintOptions().Contains(poHeader) && !FBackGround->HeaderCell().empty();
}

bool TCellReport::FooterInUse() const {
  return FBackGround && PrintOptions().Contains(poFooter) && !FBackGround->FooterCell().empty();
}

double TCellReport::ApplyPrintScale(double s) const {
  // PrintScale is a percentage and 0 means unscaled. Example: an aspect of 1.0 with PrintScale 80
  // gives 0.8.
  const std::uint16_t scale = FBackGround ? FBackGround->PrintScale() : 0;
  return scale != 0 ? s / 100.0 * scale : s;
}

// ---- Geometry

void TCellReport::ComputeBounds() {
  // The resolution comes from a memory DC compatible with the screen; 96 is kept when no DC can be
  // made or it answers a non-positive value.
  std::int32_t dpiX = 96, dpiY = 96;
  {
    HDC dc = CreateCompatibleDC(nullptr);
    TOnExit release([dc] {
      if (dc) DeleteDC(dc);
    });
    if (dc) {
      dpiX = GetDeviceCaps(dc, LOGPIXELSX);
      dpiY = GetDeviceCaps(dc, LOGPIXELSY);
    }
    if (dpiX <= 0) dpiX = 96;
    if (dpiY <= 0) dpiY = 96;
  }
  // With a real printer and no virtual one, the pages are the printer's page in mm at the screen's
  // resolution; otherwise a virtual A4 sheet, whose sides swap for landscape and which may be
  // widened to fit the document.
  if (!FVirtualPrinter && PrinterInstalled()) {
    // Metafile pages of the printer's page, at the screen's resolution.
    const TDeviceCaps c = Printer()->Caps();
    ComputeSheetBounds({dpiX, dpiY, PrinterMarginsMM(c), c.HorzSizeMm, c.VertSizeMm, false}, false);
  } else {
    const bool landscape = Orientation() == poLandscape;
    const TRect margins(kVirtualSheetMarginMM, kVirtualSheetMarginMM, kVirtualSheetMarginMM, kVirtualSheetMarginMM);
    ComputeSheetBounds(
        {dpiX, dpiY, margins, landscape ? kA4LongMM : kA4ShortMM, landscape ? kA4ShortMM : kA4LongMM, false}, true);
  }
  TakeHeaderFooter();
}

void TCellReport::ComputeSheetBounds(const TPageFrame& f, bool fitDocument) {
  const std::int32_t dpiX = f.DpiX, dpiY = f.DpiY;
  const TRect& m = f.MarginsMM;
  // The aspect is the resolution against 96; example: 600 dpi gives 6.25.
  FASPX = dpiX / 96.0;
  FASPY = dpiY / 96.0;

  const double right = Px(MarginBeyond(RightBorderMM(), m.Right), dpiX);
  const double bottom = Px(MarginBeyond(BottomBorderMM(), m.Bottom), dpiY);
  FBounds.Left = RoundHalfEvenToInt32(Px(MarginBeyond(LeftBorderMM(), m.Left), dpiX));
  FBounds.Top = RoundHalfEvenToInt32(Px(MarginBeyond(TopBorderMM(), m.Top), dpiY));
  // Device pixels (the printer's own page) have the right and bottom margins subtracted from the
  // pixel size as it is; a size in mm is first turned into pixels. Example: a 200 mm width at 96
  // dpi is 755.9 pixels, less a 37.8-pixel right margin, giving a right edge of 718.
  if (f.DevicePixels) {
    FBounds.Right = ClampInt64ToInt32(static_cast<std::int64_t>(f.Width) - RoundHalfEvenToInt32(right));
    FBounds.Bottom = ClampInt64ToInt32(static_cast<std::int64_t>(f.Height) - RoundHalfEvenToInt32(bottom));
  } else {
    FBounds.Right = RoundHalfEvenToInt32(Px(f.Width, dpiX) - right);
    FBounds.Bottom = RoundHalfEvenToInt32(Px(f.Height, dpiY) - bottom);
  }

  // The document width is measured in mm at the sheet's resolution, and the probe width is the
  // wider of document and sheet less the margins. Example: a probe 2400 wide over a 700-high body
  // rounds 3.43 to 3, so the report pages horizontally; a narrower overflow instead widens the
  // body to hold the whole document width.
  if (fitDocument && FBackGround) {
    const std::int32_t w = FBackGround->Root()->DocWidth();
    const std::int64_t wmm = Round(static_cast<double>(w) / dpiX * kMMPerInch);
    const std::int32_t probeRight = RoundHalfEvenToInt32(Px(std::max<std::int64_t>(wmm, f.Width), dpiX) - right);
    const double probeWidth = static_cast<double>(probeRight) - FBounds.Left;
    const double probeHeight = static_cast<double>(FBounds.Bottom) - FBounds.Top;
    if (probeHeight > 0 && Round(probeWidth / probeHeight) >= 3)
      FRun.PrintMovePageHorizontal = true;
    else if (w > probeWidth)
      FBounds.Right = ClampInt64ToInt32(static_cast<std::int64_t>(FBounds.Left) + w);
  }
}

void TCellReport::ComputePrinterBounds() {
  const TDeviceCaps c = Printer()->Caps();
  // The printer's resolution and printable size in pixels are used as they are, with a floor of 1
  // on the resolution. The header and footer bands start as the whole body, so a part not in use
  // keeps that band.
  ComputeSheetBounds(
      {std::max(c.LogPixelsX, 1), std::max(c.LogPixelsY, 1), PrinterMarginsMM(c), c.HorzRes, c.VertRes, true}, false);
  FHeaderBounds = FBounds;
  FFooterBounds = FBounds;
  TakeHeaderFooter();
}

void TCellReport::TakeHeaderFooter() {
  // A band's height is the part cell's document height times the aspect, without the print scale.
  // Example: a top of 38, a 50-unit header and an aspect of 6.25 give 312.5, rounded half-even to
  // 312, so the header spans 38..350 and the body starts at 350.
  if (HeaderInUse()) {
    TCell* cell = FBackGround->CellByName(FBackGround->HeaderCell());
    FHeaderBounds = FBounds;
    FHeaderBounds.Bottom = ClampInt64ToInt32(static_cast<std::int64_t>(FHeaderBounds.Top) +
                                             RoundHalfEvenToInt32(DocHeight(FBackGround, cell) * FASPY));
    FBounds.Top = FHeaderBounds.Bottom;
  }
  if (FooterInUse()) {
    TCell* cell = FBackGround->CellByName(FBackGround->FooterCell());
    FFooterBounds = FBounds;
    FFooterBounds.Top = ClampInt64ToInt32(static_cast<std::int64_t>(FFooterBounds.Bottom) -
                                          RoundHalfEvenToInt32(DocHeight(FBackGround, cell) * FASPY));
    FBounds.Bottom = FFooterBounds.Top;
  }
  // Raised when the header and footer leave the body no height.
  if (FBounds.Top >= FBounds.Bottom) throw Exception(U("Область печати не определена."));
}

void TCellReport::SetPrinterOrientation(TPrinterOrientation orientation) {
  // A printer that refuses the orientation, or a missing printer, leaves layout to go on with its
  // current one.
  try {
    TPrinter* printer = Printer();
    if (printer->Orientation() != orientation) printer->SetOrientation(orientation);
  } catch (const Exception&) {
  }
}

// ---- Layout runs

void TCellReport::MetafilePreview() {
  if (!FBackGround) return;
  TCustomCellControl* control = FBackGround;
  // Every page, the count of pages included, is one pass over the document.
  TEvaluationPass pass(EvaluationWorkUnits(control->Root()));
  if (BeforeOutPut) BeforeOutPut(this, FState);
  BeginPrint(FRun, control);
  // TOnExit guards run in reverse order, so on any exit the font cache is unlocked before
  // AfterOutPut and EndPrint close the run.
  TOnExit endPrint([this, control] {
    if (AfterOutPut) AfterOutPut(this, FState);
    EndPrint(FRun, control);
  });
  // The screen cursor would show WaitingCursor here; no screen is shown.
  FRun.PrintMovePageHorizontal = control->MovePageHorizontal();
  // The font cache stays locked for the whole layout, and horizontal paging is turned off again on
  // exit so that it does not carry over into a later run.
  LockFontCache();
  TOnExit unlock([this] {
    UnlockFontCache();
    FRun.PrintMovePageHorizontal = false;
  });
  // The preliminary pass opens its own nested print level and counts pages on the same virtual
  // page first, so the page count is known to header, footer and reclaim decisions.
  if (FOptions.Contains(roPreliminary)) Preliminary(/*onPrinter=*/false);
  FState = psPreview;
  // FPagedHorizontally reads false while the pages build and then takes the flag
  // ComputeSheetBounds may have set.
  FPagedHorizontally = false;
  BuildMetafiles();
  FPagedHorizontally = FRun.PrintMovePageHorizontal;
}

void TCellReport::Preview(const UnicodeString& title) {
  if (!PrinterInstalled()) NoPrinters();
  // The recorded pages live only while the preview form is shown; they are cleared when it closes
  // or when building fails.
  TOnExit clear([this] { ClearMetafileList(); });
  MetafilePreview();
  ExecutePreviewForm(*this, title);
}

void TCellReport::NewRecording(HDC reference) {
  // The old canvas is destroyed first so that its recording is closed before a new metafile takes
  // its place.
  FMetafileCanvas.reset();
  FMetaFile = std::make_unique<TMetafile>();
  FMetafileCanvas = std::make_unique<TMetafileCanvas>(FMetaFile.get(), reference);
  FPrintCanvas = FMetafileCanvas.get();
  FPageCanvas = FPrintCanvas;
}

void TCellReport::DropRecording() {
  FPageCanvas = nullptr;
  FPrintCanvas = nullptr;
  FMetafileCanvas.reset();
  FMetaFile.reset();
}

void TCellReport::FinishPage() {
  FPageCanvas = nullptr;
  FPrintCanvas = nullptr;
  // OnPageRecorded sees the page at full size, before it is compacted and moved into the list.
  FMetafileCanvas.reset();  // closes the page's recording
  if (OnPageRecorded) OnPageRecorded(*FMetaFile);
  // Deflated, a finished page takes a tenth of its memory: a long report
  // would otherwise hold every page's records until its last page is done.
  FMetaFile->Compact();
  FMetaFileList.push_back(std::move(FMetaFile));
}

void TCellReport::BuildMetafiles() {
  TCustomCellControl* control = FBackGround;
  ClearMetafileList();
  // The page index and count are zeroed on every exit, so the control does not keep the numbers of
  // this preview.
  TOnExit resetCounters([control] {
    control->SetPrintPageIndex(0);
    control->SetPrintPageCount(0);
  });
  NewRecording(nullptr);
  SetPrinterOrientation(Orientation());
  try {
    ComputeBounds();
    control->SetPrintPageIndex(0);
    const TPrintOptions options = PrintOptions();
    if (options.Contains(poFirstPageHeader)) PrintPart(rpHeader, FHeaderBounds, 0);
    const std::int32_t r = PrintPart(rpBody, FBounds, 0);
    // The footer goes on the last page unless poNotFirstPageFooter is set and that page is also
    // the first, meaning the document is one page long.
    if (options.Contains(poLastPageFooter) &&
        !(options.Contains(poNotFirstPageFooter) && control->PrintPageIndex() == 0))
      PrintPart(rpFooter, FFooterBounds, r);
    FinishPage();
  } catch (...) {
    // Neither the page being recorded nor those before it are a report.
    DropRecording();
    ClearMetafileList();
    throw;
  }
}

// Lays out the body without drawing to count pages: the last index plus 1 becomes PrintPageCount,
// for example 5 when the body ends on index 4. Only the body is laid out, since header and footer
// bands are already taken out of FBounds.
void TCellReport::Preliminary(bool onPrinter) {
  if (!FBackGround) return;
  TCustomCellControl* control = FBackGround;
  TEvaluationPass pass(EvaluationWorkUnits(control->Root()));
  FState = psPreliminary;
  SetPrinterOrientation(Orientation());
  if (BeforeOutPut) BeforeOutPut(this, FState);
  BeginPrint(FRun, control);
  // The recording exists only so the print calls have a canvas; it is dropped on exit and never
  // kept as a page.
  TOnExit cleanup([this, control] {
    DropRecording();
    if (AfterOutPut) AfterOutPut(this, FState);
    EndPrint(FRun, control);
  });
  // The count comes from the page the layout it serves uses: the printer's
  // page when printing, the preview's page (ComputeBounds) otherwise.
  if (onPrinter) {
    NewRecording(Printer()->Handle());
    ComputePrinterBounds();
  } else {
    NewRecording(nullptr);
    ComputeBounds();
  }
  TOnExit resetIndex([control] { control->SetPrintPageIndex(0); });
  control->SetPrintPageIndex(0);
  PrintPart(rpBody, FBounds, 0);
  control->SetPrintPageCount(control->PrintPageIndex() + 1);
}

// The canvas is chosen first, so an out-of-range page draws to scratch. The answer is the lowest
// page y reached, which the caller passes on to the footer.
std::int32_t TCellReport::PrintPart(TReportPart kind, const TRect& target, std::int32_t resultHeight) {
  if (!FBackGround) return 0;
  SelectPageCanvas();
  TRect t = target;
  const TPrintOptions options = PrintOptions();
  switch (kind) {
    case rpHeader:
      if (HeaderInUse())
        PrintHeaderToCanvas(FRun, FBackGround, FPageCanvas, resultHeight, t, ApplyPrintScale(FASPX),
                            ApplyPrintScale(FASPY), true, FState);
      break;
    case rpFooter:
      if (FooterInUse()) {
        // With a joined footer the band moves up to where the body stopped; example: a body ending
        // at 900 over a footer band whose top is 1000 draws the footer from 900.
        if (options.Contains(poJoinFooter) && resultHeight != 0 && resultHeight < t.Top) t.Top = resultHeight;
        PrintHeaderToCanvas(FRun, FBackGround, FPageCanvas, resultHeight, t, ApplyPrintScale(FASPX),
                            ApplyPrintScale(FASPY), false, FState);
      }
      break;
    case rpBody: PrintPartPages(t, resultHeight); break;
  }
  return resultHeight;
}

// A page that shows no header gets the header band back for the body, and a page without a footer
// likewise gets the footer band. The last page is known only from a counted PrintPageCount; with a
// count of 0, last is -1 and matches no page.
void TCellReport::ReclaimHeaderFooter(TRect& target) const {
  const TPrintOptions o = PrintOptions();
  const std::int32_t index = FBackGround->PrintPageIndex();
  const std::int32_t last = FBackGround->PrintPageCount() - 1;
  if (HeaderInUse() &&
      ((!o.Contains(poFirstPageHeader) && index == 0) || (o.Contains(poNotLastPageHeader) && index == last)))
    target.Top = FHeaderBounds.Top;
  if (FooterInUse() &&
      ((o.Contains(poNotFirstPageFooter) && index == 0) || (!o.Contains(poLastPageFooter) && index == last)))
    target.Bottom = FFooterBounds.Bottom;
}

void TCellReport::PrintPartPages(TRect target, std::int32_t& resultHeight) {
  const TRect original = target;
  TRect t = target;
  ReclaimHeaderFooter(t);
  const double scaleX = ApplyPrintScale(FASPX), scaleY = ApplyPrintScale(FASPY);
  // InitializePrint answers document units; multiplied by the scale it becomes the body's width in
  // page pixels.
  double w = InitializePrint(FRun, FBackGround, FOptions.Contains(roAjustSize)) * scaleX;
  const std::int32_t colW = ClampInt64ToInt32(static_cast<std::int64_t>(t.Right) - t.Left);
  std::int32_t columns = 1;
  // A body area of no width cannot be cut into columns.
  if (FRun.PrintMovePageHorizontal && colW > 0) {
    // Example: a body 2500 wide over columns 1000 wide needs ceil(1.5) = 2 extra columns, 3 in
    // all; a body no wider than a column needs none.
    const double extra = std::ceil((w - colW) / colW);
    if (extra >= kMaxReportPages) RaiseTooManyPages();
    if (extra > 0) columns = static_cast<std::int32_t>(extra) + 1;
  }
  PageStarted();
  FRun.PrintOffsetX = 0;
  // A page row is done when the body is, or when none of its columns could
  // print anything. A single column that prints nothing ends the run; with
  // several, an empty column (say the last one, after a wide cell has
  // finished) must not end it while other columns still have rows left.
  bool done = false;
  while (!done) {
    bool anyPrinted = false;
    for (std::int32_t col = 1; col <= columns; ++col) {
      // Each column is printed onto a page of its own, and PrintOffsetX shifts the mapping by one
      // column width for the next.
      done = PrintControlToCanvas(FRun, FBackGround, FPageCanvas, t, resultHeight, scaleX, scaleY, FState);
      anyPrinted = anyPrinted || FRun.PrintedCount > 0;
      FRun.PrintOffsetX = ClampInt64ToInt32(static_cast<std::int64_t>(FRun.PrintOffsetX) + colW);
      if (col < columns) {
        // Between columns a new page starts only while some cell is left; once the body is done,
        // the remaining columns are called without a new page.
        done = BodyPrinted(FBackGround);
        if (!done) {
          MarkSomePrinted();
          NewPage(resultHeight);
        }
      }
    }
    // With several columns a row that printed nothing at all ends the run, so cells that can never
    // fit cannot loop forever.
    if (columns > 1) done = BodyPrinted(FBackGround) || !anyPrinted;
    FRun.PrintOffsetX = 0;
    MarkSomePrinted();
    if (!done) NewPage(resultHeight);
    // The target is rebuilt from the original for each page row, because reclaiming only grows it
    // and the next page index may need its header or footer room back.
    t = original;
    ReclaimHeaderFooter(t);
  }
}

void TCellReport::NewPage(std::int32_t resultHeight) {
  TCustomCellControl* control = FBackGround;
  // Checked before the index grows, so the page count stays below kMaxReportPages.
  if (control->PrintPageIndex() >= kMaxReportPages - 1) RaiseTooManyPages();
  const TPrintOptions o = PrintOptions();
  // Counting only advances the index; headers, footers and canvases are left alone.
  if (FState == psPreliminary) {
    control->SetPrintPageIndex(control->PrintPageIndex() + 1);
  } else {
    // The footer of the page now ending is drawn unless it is the first page and
    // poNotFirstPageFooter is set.
    if (!(control->PrintPageIndex() == 0 && o.Contains(poNotFirstPageFooter)))
      PrintPart(rpFooter, FFooterBounds, resultHeight);
    control->SetPrintPageIndex(control->PrintPageIndex() + 1);
    if (FState == psPrint) {
      // Page numbers passed on are 1-based: the index after increment, plus one.
      PrinterPageBreak(control->PrintPageIndex() + 1);
    } else {
      FinishPage();
      NewRecording(nullptr);
    }
    // The new page gets a header unless it is the last counted page and poNotLastPageHeader is
    // set.
    if (!(control->PrintPageIndex() >= control->PrintPageCount() - 1 && o.Contains(poNotLastPageHeader)))
      PrintPart(rpHeader, FHeaderBounds, 0);
  }
  PageStarted();
}

void TCellReport::PageStarted() {
  SelectPageCanvas();
  // OnNextPage is raised only when the page goes to the print canvas, not to the scratch one;
  // while printing, those pages are counted in FPrintedPages.
  if (OnNextPage && FPageCanvas && FPageCanvas == FPrintCanvas) {
    OnNextPage(this, FState, FBackGround->PrintPageIndex() + 1, FBackGround->PrintPageCount());
    if (FState == psPrint) ++FPrintedPages;
  }
}

void TCellReport::MarkSomePrinted() {
  // Once a page has gone to the printer the flag stays set, so later page breaks know a page is
  // open.
  FSomePrinted = FSomePrinted || (FState == psPrint && FPageCanvas == FPrintCanvas);
}

void TCellReport::SelectPageCanvas() {
  if (FState != psPrint) {
    FPageCanvas = FPrintCanvas;
  } else if (!IsPageInRange(FBackGround->PrintPageIndex() + 1)) {
    FPageCanvas = ScratchCanvas();
  } else {
    // The printer's document begins with its first printed page, so that a
    // range that selects no page sends nothing to the printer at all.
    if (!FPrinterDocument) {
      Printer()->BeginDoc();
      FPrinterDocument = true;
    }
    FPageCanvas = FPrintCanvas;
  }
}

TCanvas* TCellReport::ScratchCanvas() {
  const std::int32_t page = FBackGround->PrintPageIndex();
  // One scratch recording is kept per page index; moving to another page throws the old one away.
  // It takes the printer's handle as reference, as the printer canvas does.
  if (!FScratchCanvas || FScratchPage != page) {
    DropScratch();
    FScratch = std::make_unique<TMetafile>();
    FScratchCanvas = std::make_unique<TMetafileCanvas>(FScratch.get(), Printer()->Handle());
    FScratchPage = page;
  }
  return FScratchCanvas.get();
}

void TCellReport::DropScratch() {
  FScratchCanvas.reset();
  FScratch.reset();
  FScratchPage = -1;
}

void TCellReport::PrinterPageBreak(std::int32_t page) {
  // The first printed page needs no break: beginning the document started it.
  if (IsPageInRange(page) && FSomePrinted) Printer()->NewPage();
}

// ---- Printing

bool TCellReport::IsPageInRange(std::int32_t page) const {
  return FBackGround && PageInRange(FBackGround->PrintingString(), page);
}

// Fewer than 1 copy is read as 1.
int TCellReport::CopyCount() const { return FBackGround ? std::max<int>(FBackGround->CopyCount(), 1) : 1; }

void TCellReport::SetCopyCount(int value) {
  // The count is held in 16 bits; example: 0 becomes 1 and 70000 becomes 65535.
  if (FBackGround) FBackGround->SetCopyCount(static_cast<std::uint16_t>(std::clamp(value, 1, 0xFFFF)));
}

void TCellReport::Print(const UnicodeString& title) {
  const UnicodeString range = FBackGround ? FBackGround->PrintingString() : UnicodeString();
  // A page range or an odd/even choice is first shown in the print setup form; only a plain
  // all-pages job prints at once.
  if (RangeMode(range) != rkAll || RangeParity(range) != rkAll)
    PrintWithPrintSetup(title, 0);
  else
    PrintJob(title);
}

void TCellReport::PrintPage(const UnicodeString& title, std::int32_t page) {
  if (!FBackGround) return;
  TCustomCellControl* control = FBackGround;
  const UnicodeString saved = control->PrintingString();
  // The range is narrowed to the one page for this job and put back on every exit, the failing one
  // included.
  control->SetPrintingString(MakeRangeString(rkCurrent, rkAll, IntToStr(page)));
  TOnExit restore([control, &saved] { control->SetPrintingString(saved); });
  PrintJob(title);
}

void TCellReport::PrintWithPrintSetup(const UnicodeString& title, std::int32_t currentPage) {
  if (!PrinterInstalled()) NoPrinters();
  TPrintSetupFields fields;
  fields.Copies = CopyCount();
  if (FBackGround) {
    const UnicodeString& range = FBackGround->PrintingString();
    fields.Pages = RangeMode(range);
    const TRangeKind parity = RangeParity(range);
    // The form's range item is 0 for all pages, 1 for odd and 2 for even, and the same mapping is
    // read back below.
    fields.RangeItem = parity == rkOdd ? 1 : parity == rkEven ? 2 : 0;
    if (fields.Pages == rkNumbers) fields.PageNumbers = RangePageList(range);
  }
  if (!ExecutePrintSetupForm(fields, currentPage >= 1)) return;
  SetCopyCount(fields.Copies);
  if (FBackGround) {
    const int mode = fields.Pages == rkCurrent ? rkCurrent : fields.Pages == rkNumbers ? rkNumbers : rkAll;
    const int parity = fields.RangeItem == 1 ? rkOdd : fields.RangeItem == 2 ? rkEven : rkAll;
    // Without a current page (printing from outside a preview) the current
    // page is the first one, rather than a page 0 that matches nothing.
    const UnicodeString list = mode == rkCurrent ? IntToStr(std::max(currentPage, 1)) : fields.PageNumbers;
    FBackGround->SetPrintingString(MakeRangeString(mode, parity, list));
  }
  PrintJob(title);
}

bool TCellReport::PrinterSetup() {
  SetPrinterOrientation(Orientation());
  TPrinterSetupDialog dialog;
  if (!dialog.Execute()) return false;
  if (FBackGround) SetOrientation(Printer()->Orientation());
  return true;
}

// The order is: the query, the printer check, OnPrintDoc, then the run bracket. A printer already
// busy with a job ends the call early, with the guards still closing the run.
void TCellReport::PrintJob(const UnicodeString& title) {
  if (!FBackGround) return;
  bool canPrint = true;
  if (OnPrintQuery) OnPrintQuery(this, title, canPrint);
  if (!canPrint) return;
  if (!PrinterInstalled()) NoPrinters();
  TCustomCellControl* control = FBackGround;
  if (OnPrintDoc) OnPrintDoc(this);
  FPrintedPages = 0;
  TEvaluationPass pass(EvaluationWorkUnits(control->Root()));
  if (BeforeOutPut) BeforeOutPut(this, FState);
  BeginPrint(FRun, control);
  // The screen cursor would show WaitingCursor here; no screen is shown.
  TOnExit endPrint([this, control] {
    if (AfterOutPut) AfterOutPut(this, FState);
    EndPrint(FRun, control);
    FPrintedPages = 0;
  });
  TPrinter* printer = Printer();
  if (printer->Printing()) return;
  FRun.PrintMovePageHorizontal = control->MovePageHorizontal();
  LockFontCache();
  TOnExit unlock([this] {
    UnlockFontCache();
    FRun.PrintMovePageHorizontal = false;
  });
  // A printer that makes its own copies gets one job with the copy count; otherwise the copies are
  // laid out and sent one at a time.
  if (printer->Capabilities().Contains(pcCopies)) {
    printer->SetCopies(CopyCount());
    PrintOneCopy(title);
  } else {
    printer->SetCopies(1);
    for (int copy = 0; copy < CopyCount(); ++copy) PrintOneCopy(title);
  }
}

void TCellReport::PrintOneCopy(const UnicodeString& title) {
  // Pages are counted on the printer's page before each copy, because the body is laid out afresh.
  if (FOptions.Contains(roPreliminary)) Preliminary(/*onPrinter=*/true);
  FState = psPrint;
  try {
    PrintDocument(title);
  } catch (...) {
    // A copy whose layout failed is not sent half made.
    FBackGround->SetPrintPageIndex(0);
    // Clearing the flag with exchange keeps EndDoc or Abort from running twice, and Abort is
    // called only when a document was begun and is still printing.
    if (std::exchange(FPrinterDocument, false) && Printer()->Printing()) Printer()->Abort();
    throw;
  }
  FBackGround->SetPrintPageIndex(0);
  if (std::exchange(FPrinterDocument, false)) Printer()->EndDoc();
}

void TCellReport::PrintDocument(const UnicodeString& title) {
  TCustomCellControl* control = FBackGround;
  SetPrinterOrientation(Orientation());
  TPrinter* printer = Printer();
  printer->SetTitle(title);
  // Both flags start clear, so the first in-range page opens the printer document and needs no
  // page break.
  FSomePrinted = false;
  FPrinterDocument = false;
  FPrintCanvas = printer->Canvas();
  TOnExit release([this] {
    FPrintCanvas = nullptr;
    FPageCanvas = nullptr;
    DropScratch();
  });
  // The bounds are taken from the printer's page only after the canvas is set, so every part of
  // this copy uses the printer's resolution.
  ComputePrinterBounds();
  control->SetPrintPageIndex(0);
  const TPrintOptions options = PrintOptions();
  if (options.Contains(poFirstPageHeader)) PrintPart(rpHeader, FHeaderBounds, 0);
  const std::int32_t r = PrintPart(rpBody, FBounds, 0);
  if (options.Contains(poLastPageFooter) && !(options.Contains(poNotFirstPageFooter) && control->PrintPageIndex() == 0))
    PrintPart(rpFooter, FFooterBounds, r);
  // The page count is zeroed after the copy, so a count left by this copy's preliminary pass does
  // not remain on the control.
  control->SetPrintPageCount(0);
}

}  // namespace tabrix
