#include "render/CellReport.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "document/Cell.h"
#include "document/Root.h"
#include "foundation/FontCache.h"
#include "platform/vcl/format/Rounding.h"
#include "platform/vcl/system/Exceptions.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/strings/CodePages.h"
#include "render/Limits.h"

namespace tabrix {

namespace {

constexpr double kMMPerInch = 25.4;
constexpr std::int32_t kDefaultBorderMM = 10;

// Runs `fn` when the scope is left, also by an exception.
template <class F>
class TOnExit {
 public:
  explicit TOnExit(F fn) : FFn(std::move(fn)) {}
  ~TOnExit() { FFn(); }
  TOnExit(const TOnExit&) = delete;
  TOnExit& operator=(const TOnExit&) = delete;

 private:
  F FFn;
};

// mm times a resolution in pixels, computed in 64 bits from a clamped
// margin so that a damaged document cannot overflow it.
double Px(std::int64_t mm, std::int32_t dpi) {
  mm = std::clamp<std::int64_t>(mm, -kMaxMarginMM, kMaxMarginMM);
  return static_cast<double>(mm * dpi) / kMMPerInch;
}

std::int64_t MarginBeyondSheet(std::int32_t borderMM) {
  return std::max<std::int64_t>(static_cast<std::int64_t>(borderMM) - kVirtualSheetMarginMM, 0);
}

// The cell's height in document units (the control's zoom left out).
std::int32_t DocHeight(TCustomCellControl* control, TCell* cell) {
  const std::uint16_t mul = control->ScaleMul(), div = control->ScaleDiv();
  control->SetScale(div, div);
  const std::int32_t h = cell->Height();
  control->SetScale(mul, div);
  return h;
}

}  // namespace

TCellReport::TCellReport(TObject* owner) : FOwner(owner) {}

TCellReport::~TCellReport() { ClearMetafileList(); }

void TCellReport::SetBackGround(TCustomCellControl* value) {
  FBackGround = value;
  if (value) {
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
  const std::uint16_t scale = FBackGround ? FBackGround->PrintScale() : 0;
  return scale != 0 ? s / 100.0 * scale : s;
}

// ---- Geometry

void TCellReport::ComputeBounds() {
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
  const bool landscape = Orientation() == poLandscape;
  const std::int32_t sheetW = landscape ? kA4LongMM : kA4ShortMM;
  const std::int32_t sheetH = landscape ? kA4ShortMM : kA4LongMM;
  FASPX = dpiX / 96.0;
  FASPY = dpiY / 96.0;

  const double right = Px(MarginBeyondSheet(RightBorderMM()), dpiX);
  FBounds.Left = RoundHalfEvenToInt32(Px(MarginBeyondSheet(LeftBorderMM()), dpiX));
  FBounds.Top = RoundHalfEvenToInt32(Px(MarginBeyondSheet(TopBorderMM()), dpiY));
  FBounds.Right = RoundHalfEvenToInt32(Px(sheetW, dpiX) - right);
  FBounds.Bottom = RoundHalfEvenToInt32(Px(sheetH, dpiY) - Px(MarginBeyondSheet(BottomBorderMM()), dpiY));

  if (FBackGround) {
    const std::int32_t w = FBackGround->Root()->DocWidth();
    const std::int64_t wmm = Round(static_cast<double>(w) / dpiX * kMMPerInch);
    const std::int32_t probeRight = RoundHalfEvenToInt32(Px(std::max<std::int64_t>(wmm, sheetW), dpiX) - right);
    const double probeWidth = static_cast<double>(probeRight) - FBounds.Left;
    const double probeHeight = static_cast<double>(FBounds.Bottom) - FBounds.Top;
    if (probeHeight > 0 && Round(probeWidth / probeHeight) >= 3)
      FRun.PrintMovePageHorizontal = true;
    else if (w > probeWidth)
      FBounds.Right = ClampInt64ToInt32(static_cast<std::int64_t>(FBounds.Left) + w);
  }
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
  if (FBounds.Top >= FBounds.Bottom) throw Exception(U("Область печати не определена."));
}

// ---- Layout runs

void TCellReport::MetafilePreview() {
  if (!FBackGround) return;
  TCustomCellControl* control = FBackGround;
  if (BeforeOutPut) BeforeOutPut(this, FState);
  BeginPrint(FRun, control);
  TOnExit endPrint([this, control] {
    if (AfterOutPut) AfterOutPut(this, FState);
    EndPrint(FRun, control);
  });
  // The screen cursor would show WaitingCursor here; no screen is shown.
  FRun.PrintMovePageHorizontal = control->MovePageHorizontal();
  LockFontCache();
  TOnExit unlock([this] {
    UnlockFontCache();
    FRun.PrintMovePageHorizontal = false;
  });
  if (FOptions.Contains(roPreliminary)) Preliminary();
  FState = psPreview;
  FPagedHorizontally = false;
  BuildMetafiles();
  FPagedHorizontally = FRun.PrintMovePageHorizontal;
}

void TCellReport::Preview(const UnicodeString&) {
  // The platform has no printers.
  throw Exception(U("Нет доступных принтеров"));
}

void TCellReport::NewRecording() {
  FPrintCanvas.reset();
  FMetaFile = std::make_unique<TMetafile>();
  FPrintCanvas = std::make_unique<TMetafileCanvas>(FMetaFile.get(), nullptr);
  FPageCanvas = FPrintCanvas.get();
}

void TCellReport::FinishPage() {
  FPageCanvas = nullptr;
  FPrintCanvas.reset();  // closes the page's recording
  FMetaFileList.push_back(std::move(FMetaFile));
}

void TCellReport::BuildMetafiles() {
  TCustomCellControl* control = FBackGround;
  ClearMetafileList();
  TOnExit resetCounters([control] {
    control->SetPrintPageIndex(0);
    control->SetPrintPageCount(0);
  });
  NewRecording();
  SetPrinterOrientation(Orientation());
  try {
    ComputeBounds();
    control->SetPrintPageIndex(0);
    const TPrintOptions options = PrintOptions();
    if (options.Contains(poFirstPageHeader)) PrintPart(rpHeader, FHeaderBounds, 0);
    const std::int32_t r = PrintPart(rpBody, FBounds, 0);
    if (options.Contains(poLastPageFooter) &&
        !(options.Contains(poNotFirstPageFooter) && control->PrintPageIndex() == 0))
      PrintPart(rpFooter, FFooterBounds, r);
    FinishPage();
  } catch (...) {
    // The page being recorded is not a page of the report.
    FPageCanvas = nullptr;
    FPrintCanvas.reset();
    FMetaFile.reset();
    throw;
  }
}

void TCellReport::Preliminary() {
  if (!FBackGround) return;
  TCustomCellControl* control = FBackGround;
  FState = psPreliminary;
  SetPrinterOrientation(Orientation());
  if (BeforeOutPut) BeforeOutPut(this, FState);
  BeginPrint(FRun, control);
  TOnExit cleanup([this, control] {
    FPageCanvas = nullptr;
    FPrintCanvas.reset();
    FMetaFile.reset();
    if (AfterOutPut) AfterOutPut(this, FState);
    EndPrint(FRun, control);
  });
  NewRecording();
  // The count comes from the only page geometry there is: the virtual sheet.
  ComputeBounds();
  TOnExit resetIndex([control] { control->SetPrintPageIndex(0); });
  control->SetPrintPageIndex(0);
  PrintPart(rpBody, FBounds, 0);
  control->SetPrintPageCount(control->PrintPageIndex() + 1);
}

std::int32_t TCellReport::PrintPart(TReportPart kind, const TRect& target, std::int32_t resultHeight) {
  if (!FBackGround) return 0;
  FPageCanvas = FPrintCanvas.get();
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
        if (options.Contains(poJoinFooter) && resultHeight != 0 && resultHeight < t.Top) t.Top = resultHeight;
        PrintHeaderToCanvas(FRun, FBackGround, FPageCanvas, resultHeight, t, ApplyPrintScale(FASPX),
                            ApplyPrintScale(FASPY), false, FState);
      }
      break;
    case rpBody: PrintPartPages(t, resultHeight); break;
  }
  return resultHeight;
}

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
  double w = InitializePrint(FRun, FBackGround, FOptions.Contains(roAjustSize)) * scaleX;
  const std::int32_t colW = ClampInt64ToInt32(static_cast<std::int64_t>(t.Right) - t.Left);
  std::int32_t columns = 1;
  // A body area of no width cannot be cut into columns.
  if (FRun.PrintMovePageHorizontal && colW > 0) {
    const double extra = std::ceil((w - colW) / colW);
    if (extra > 0) columns = static_cast<std::int32_t>(std::min<double>(extra, kMaxReportPages)) + 1;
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
      done = PrintControlToCanvas(FRun, FBackGround, FPageCanvas, t, resultHeight, scaleX, scaleY, FState);
      anyPrinted = anyPrinted || FRun.PrintedCount > 0;
      FRun.PrintOffsetX = ClampInt64ToInt32(static_cast<std::int64_t>(FRun.PrintOffsetX) + colW);
      if (col < columns) {
        done = BodyPrinted(FBackGround);
        if (!done) {
          MarkSomePrinted();
          NewPage(resultHeight);
        }
      }
    }
    if (columns > 1) done = BodyPrinted(FBackGround) || !anyPrinted;
    FRun.PrintOffsetX = 0;
    MarkSomePrinted();
    if (FBackGround->PrintPageIndex() >= kMaxReportPages) done = true;
    if (!done) NewPage(resultHeight);
    t = original;
    ReclaimHeaderFooter(t);
  }
}

void TCellReport::NewPage(std::int32_t resultHeight) {
  TCustomCellControl* control = FBackGround;
  const TPrintOptions o = PrintOptions();
  if (FState == psPreliminary) {
    control->SetPrintPageIndex(control->PrintPageIndex() + 1);
  } else {
    // Printing on a device has no device here: pages are recorded either way.
    if (!(control->PrintPageIndex() == 0 && o.Contains(poNotFirstPageFooter)))
      PrintPart(rpFooter, FFooterBounds, resultHeight);
    control->SetPrintPageIndex(control->PrintPageIndex() + 1);
    FinishPage();
    NewRecording();
    if (!(control->PrintPageIndex() >= control->PrintPageCount() - 1 && o.Contains(poNotLastPageHeader)))
      PrintPart(rpHeader, FHeaderBounds, 0);
  }
  PageStarted();
}

void TCellReport::PageStarted() {
  FPageCanvas = FPrintCanvas.get();
  if (OnNextPage && FPageCanvas) {
    OnNextPage(this, FState, FBackGround->PrintPageIndex() + 1, FBackGround->PrintPageCount());
    if (FState == psPrint) ++FPrintedPages;
  }
}

void TCellReport::MarkSomePrinted() {
  FSomePrinted = FSomePrinted || (FState == psPrint && FPageCanvas == FPrintCanvas.get());
}

}  // namespace tabrix
