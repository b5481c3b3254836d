/*
 * Implements the process printer. Destinations are read lazily from the back end. The selection,
 * chosen paper and orientation become device metrics through PrinterCaps. A document is recorded
 * page by page into enhanced metafiles referenced to the information context; the installed writer
 * then turns them into PDF bytes, which the back end submits. Any change of printer, paper or
 * orientation drops the information context, so the next Handle is built with the new metrics. The
 * writer, back end and process printer live in heap objects that are never deleted.
 */
#include "platform/vcl/printers/Printers.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/vcl/system/Exceptions.h"
#include "platform/win/gdi/Gdi.h"
#include "platform/win/metafile/EmfMetafile.h"
#include "platform/win/strings/CodePages.h"

namespace tabrix {

namespace {

// Hundredths of a millimetre per inch: the factor between media sizes and pixels.
constexpr double kHundredthsMMPerInch = 2540.0;
// Resolutions outside this range are not believed: a damaged answer must
// not make page sizes overflow.
constexpr int kMinPrinterDpi = 36;
constexpr int kMaxPrinterDpi = 9600;
// The longest media side believed, in hundredths of a millimetre (10 m).
constexpr std::int32_t kMaxMediaHundredthsMM = 1000000;

TPrintDocumentWriter& Writer() {
  static TPrintDocumentWriter* writer = new TPrintDocumentWriter;
  return *writer;
}

std::shared_ptr<TPrinterBackend>& Backend() {
  static auto* backend = new std::shared_ptr<TPrinterBackend>;
  return *backend;
}

// Kept for the whole process: printers hold device contexts, which must not
// be freed while the process's handle table is being torn down.
std::unique_ptr<TPrinter>& ProcessPrinter() {
  static auto* printer = new std::unique_ptr<TPrinter>;
  return *printer;
}

[[noreturn]] void Fail(std::string_view message) { throw EPrinter(U(message)); }

// A stated resolution of 0 or less takes the default 600; any other is clamped, so 20000 becomes
// 9600 and 10 becomes 36.
int Dpi(std::int32_t stated) {
  return stated > 0 ? std::clamp(stated, kMinPrinterDpi, kMaxPrinterDpi) : kDefaultPrinterDpi;
}

// Rounds to the nearest pixel: A4's 21000 at 600 dpi is 12600000 / 2540 ≈ 4960.6, so 4961.
int Pixels(std::int32_t hundredthsMM, int dpi) {
  return static_cast<int>(std::lround(static_cast<double>(hundredthsMM) * dpi / kHundredthsMMPerInch));
}

}  // namespace

TPrintDocumentWriter SetPrintDocumentWriter(TPrintDocumentWriter writer) {
  return std::exchange(Writer(), std::move(writer));
}

TDeviceCaps PrinterCaps(const TPrinterDestination& d, TPrinterOrientation orientation) {
  std::int32_t w = d.Media.Width, h = d.Media.Length;
  // Missing, negative or over-long media falls back to A4 on both sides, so a half-stated size is
  // never mixed with A4.
  if (w <= 0 || h <= 0 || w > kMaxMediaHundredthsMM || h > kMaxMediaHundredthsMM) {
    w = kA4WidthHundredthsMM;
    h = kA4LengthHundredthsMM;
  }
  // Each margin is kept between 0 and half its side, so the printable area never goes negative: a
  // left margin of 15000 on a width of 21000 becomes 10500.
  const auto margin = [](std::int32_t m, std::int32_t side) { return std::clamp<std::int32_t>(m, 0, side / 2); };
  std::int32_t left = margin(d.Media.MarginLeft, w), right = margin(d.Media.MarginRight, w);
  std::int32_t top = margin(d.Media.MarginTop, h), bottom = margin(d.Media.MarginBottom, h);
  int dpiX = Dpi(d.ResolutionX), dpiY = Dpi(d.ResolutionY);
  if (orientation == poLandscape) {
    // The sheet turns a quarter anticlockwise: its top edge comes to the left.
    std::swap(w, h);
    const std::int32_t l = left;
    left = top;
    top = right;
    right = bottom;
    bottom = l;
    std::swap(dpiX, dpiY);
  }
  TDeviceCaps c;
  c.Technology = DT_RASPRINTER;
  c.LogPixelsX = dpiX;
  c.LogPixelsY = dpiY;
  // Portrait A4 at 600 dpi gives a 4961 by 7016 sheet; landscape gives 7016 by 4961.
  c.PhysicalWidth = Pixels(w, dpiX);
  c.PhysicalHeight = Pixels(h, dpiY);
  c.PhysicalOffsetX = Pixels(left, dpiX);
  c.PhysicalOffsetY = Pixels(top, dpiY);
  // The sheet less both margins, each rounded separately: A4 at 600 dpi with 500 left and right
  // gives 4961 - 118 - 118 = 4725.
  c.HorzRes = c.PhysicalWidth - c.PhysicalOffsetX - Pixels(right, dpiX);
  c.VertRes = c.PhysicalHeight - c.PhysicalOffsetY - Pixels(bottom, dpiY);
  c.HorzSizeMm = static_cast<int>(std::lround(c.HorzRes * 25.4 / dpiX));
  c.VertSizeMm = static_cast<int>(std::lround(c.VertRes * 25.4 / dpiY));
  return c;
}

TPrinter::TPrinter(std::shared_ptr<TPrinterBackend> backend) : FBackend(std::move(backend)) {}

// The document is dropped first, releasing the page DC and detaching the canvas before the
// information context goes.
TPrinter::~TPrinter() {
  DropDocument();
  DropInfoContext();
}

// Loads once; the cached list is kept until Refresh clears FLoaded. Without a back end the list is
// empty and the index is -1.
void TPrinter::Load() {
  if (FLoaded) return;
  FDestinations = FBackend ? FBackend->Destinations() : std::vector<TPrinterDestination>();
  FNames.clear();
  for (const TPrinterDestination& d : FDestinations) FNames.push_back(d.Name);
  FPrinterIndex = DefaultIndex();
  FLoaded = true;
}

// The first destination marked as default wins; with none marked, 0; with no destinations, -1.
int TPrinter::DefaultIndex() const {
  for (std::size_t i = 0; i < FDestinations.size(); ++i)
    if (FDestinations[i].IsDefault) return static_cast<int>(i);
  return FDestinations.empty() ? -1 : 0;
}

const std::vector<UnicodeString>& TPrinter::Printers() {
  Load();
  return FNames;
}

// Clearing the paper and reloading returns the selection to the default printer with its own
// media, while orientation and copies are kept.
void TPrinter::Refresh() {
  if (FPrinting) Fail("Printing in progress");
  DropInfoContext();
  FLoaded = false;
  FMedia.reset();
  Load();
}

int TPrinter::PrinterIndex() {
  Load();
  return FPrinterIndex;
}

// Load comes first so that the range check sees the real list; -1 maps to DefaultIndex, which is
// itself -1 when there are no destinations.
void TPrinter::SetPrinterIndex(int value) {
  Load();
  if (FPrinting) Fail("Printing in progress");
  if (value != -1 && (value < 0 || value >= static_cast<int>(FDestinations.size()))) Fail("Printer index out of range");
  const int index = value == -1 ? DefaultIndex() : value;
  // A chosen paper belongs to one printer, so it is forgotten only when the index actually
  // changes.
  if (index != FPrinterIndex) FMedia.reset();
  FPrinterIndex = index;
  DropInfoContext();
}

void TPrinter::RequirePrinter() {
  Load();
  if (FPrinterIndex < 0) Fail("There is no default printer currently selected");
}

const TPrinterDestination& TPrinter::Destination() {
  RequirePrinter();
  return FDestinations[static_cast<std::size_t>(FPrinterIndex)];
}

void TPrinter::SetMedia(std::optional<TPrinterMedia> media) {
  RequirePrinter();
  if (FPrinting) Fail("Printing in progress");
  // Setting the same paper keeps the information context and the canvas attached to it.
  if (media == FMedia) return;
  FMedia = media;
  DropInfoContext();
}

TPrinterDestination TPrinter::EffectiveDestination() {
  TPrinterDestination d = Destination();
  if (FMedia) d.Media = *FMedia;
  return d;
}

TPrinterOrientation TPrinter::Orientation() {
  RequirePrinter();
  return FOrientation;
}

void TPrinter::SetOrientation(TPrinterOrientation value) {
  RequirePrinter();
  if (FPrinting) Fail("Printing in progress");
  if (value == FOrientation) return;
  FOrientation = value;
  DropInfoContext();
}

// Zero or negative counts become 1.
void TPrinter::SetCopies(int value) { FCopies = std::max(value, 1); }

TPrinterCapabilities TPrinter::Capabilities() {
  // Orientation is always offered; copies only when the destination makes copies itself.
  TPrinterCapabilities caps{pcOrientation};
  if (Destination().CopiesSupported) caps.Include(pcCopies);
  return caps;
}

TDeviceCaps TPrinter::Caps() {
  // While printing, the metrics frozen at BeginDoc are answered, so drawing code sees one page
  // size for the whole document.
  if (FPrinting) return FDocCaps;
  return PrinterCaps(EffectiveDestination(), FOrientation);
}

HDC TPrinter::Handle() {
  if (FPrinting) return FPageDC;
  RequirePrinter();
  // Made lazily with the current Caps and kept until a setting change drops it.
  if (!FInfoDC) {
    FInfoDC = CreateDeviceContext(std::make_unique<TDcBackend>(), HDC(), OBJ_DC);
    if (TDeviceContext* dc = DeviceContextFromHandle(FInfoDC)) dc->SetCaps(Caps());
  }
  return FInfoDC;
}

TCanvas* TPrinter::Canvas() {
  HDC dc = Handle();
  if (!FCanvas) FCanvas = std::make_unique<TCanvas>();
  // The canvas is reattached whenever the handle changes, for example from the information context
  // to a page DC.
  if (!FCanvas->HandleAllocated() || FCanvas->Handle() != dc) FCanvas->SetHandle(dc);
  return FCanvas.get();
}

void TPrinter::DropInfoContext() {
  if (FCanvas && !FPrinting) FCanvas->SetHandle(HDC());
  if (FInfoDC) DeleteDC(FInfoDC);
  FInfoDC = HDC();
}

void TPrinter::BeginDoc() {
  if (FPrinting) Fail("Printing in progress");
  RequirePrinter();
  Handle();  // the reference device of every page
  // Taken before FPrinting is set, so it reads the live destination; later Caps calls answer this
  // copy.
  FDocCaps = Caps();
  FPages.clear();
  FAborted = false;
  FPrinting = true;
  // If the first page cannot start, the document is dropped so the printer is not left in the
  // printing state.
  try {
    StartPage();
  } catch (...) {
    DropDocument();
    throw;
  }
}

void TPrinter::StartPage() {
  const TDeviceCaps& c = FDocCaps;
  // The printable area, in hundredths of a millimetre, inclusive.
  const RECT frame{0, 0, static_cast<LONG>(std::lround(c.HorzRes * kHundredthsMMPerInch / c.LogPixelsX)) - 1,
                   static_cast<LONG>(std::lround(c.VertRes * kHundredthsMMPerInch / c.LogPixelsY)) - 1};
  // The frame is the printable area in hundredths of a millimetre: 4725 pixels at 600 dpi is
  // 20003, so the right edge is 20002.
  FPageDC = CreateEnhMetaFileW(FInfoDC, nullptr, &frame, nullptr);
  if (!FPageDC) Fail("Cannot start a printer page");
  if (!FCanvas) FCanvas = std::make_unique<TCanvas>();
  FCanvas->SetHandle(FPageDC);
}

void TPrinter::FinishPage() {
  // The canvas lets go of the page DC before that DC is closed.
  if (FCanvas) FCanvas->SetHandle(HDC());
  const HENHMETAFILE page = CloseEnhMetaFile(FPageDC);
  FPageDC = HDC();
  auto metafile = std::make_unique<TMetafile>();
  metafile->SetHandle(page);
  FPages.push_back(std::move(metafile));
}

void TPrinter::NewPage() {
  if (!FPrinting) Fail("Printer is not currently printing");
  FinishPage();
  StartPage();
}

void TPrinter::EndDoc() {
  if (!FPrinting) Fail("Printer is not currently printing");
  // The guard drops the document on every exit, so a failing writer or submission still ends
  // printing and frees the pages.
  struct TEnd {
    TPrinter* P;
    ~TEnd() { P->DropDocument(); }
  } end{this};
  FinishPage();
  if (!Writer()) Fail("No print document writer is installed");
  TPrintDocument doc;
  doc.Title = FTitle;
  // These handles stay owned by FPages, which the guard keeps alive until Submit returns.
  for (const auto& page : FPages) doc.Pages.push_back(page->Handle());
  doc.Caps = FDocCaps;
  const std::vector<Byte> bytes = Writer()(doc);
  // Copies are asked of the destination only when it makes them itself; otherwise one copy is
  // sent.
  const int copies = Capabilities().Contains(pcCopies) ? FCopies : 1;
  FBackend->Submit(EffectiveDestination(), FTitle, copies, FOrientation, bytes);
}

void TPrinter::Abort() {
  if (!FPrinting) Fail("Printer is not currently printing");
  DropDocument();
  // Set after the drop, and cleared only by the next BeginDoc.
  FAborted = true;
}

void TPrinter::DropDocument() {
  if (FCanvas) FCanvas->SetHandle(HDC());
  // An unfinished page is closed and then deleted, because its metafile exists only once recording
  // is closed.
  if (FPageDC) DeleteEnhMetaFile(CloseEnhMetaFile(FPageDC));
  FPageDC = HDC();
  FPages.clear();
  FPrinting = false;
}

TPrinter* Printer() {
  std::unique_ptr<TPrinter>& printer = ProcessPrinter();
  // Made on first use over the back end installed at that moment.
  if (!printer) printer = std::make_unique<TPrinter>(Backend());
  return printer.get();
}

std::unique_ptr<TPrinter> SetPrinter(std::unique_ptr<TPrinter> printer) {
  return std::exchange(ProcessPrinter(), std::move(printer));
}

std::shared_ptr<TPrinterBackend> SetPrinterBackend(std::shared_ptr<TPrinterBackend> backend) {
  std::shared_ptr<TPrinterBackend> previous = std::exchange(Backend(), std::move(backend));
  // The process printer is always replaced, so the previous printer's selection and settings are
  // discarded with it.
  ProcessPrinter() = std::make_unique<TPrinter>(Backend());
  return previous;
}

}  // namespace tabrix
