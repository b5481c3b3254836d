#pragma once
// TPrinter: the platform printer, with the class library's names. Its
// printers are the destinations of the installed back end (PrinterBackend.h;
// none installed: no printers). A printer's device context answers the page
// metrics of the selected destination at its resolution, turned by
// Orientation; BeginDoc..EndDoc records every page as a metafile in printer
// pixels (origin the top-left corner of the printable area, as on a printer
// device context), and EndDoc hands the pages to the print-document writer
// (a PDF maker that a higher layer installs at start-up, see
// SetPrintDocumentWriter) and submits the result to the destination.
//
// Order: BeginDoc starts the document and its first page; NewPage ends a page
// and starts the next; EndDoc ends the last page and submits; Abort drops
// the document unsent. Canvas and Handle are the current page's while
// printing, and an information context with the printer's metrics
// otherwise (for measuring); both stay owned by the printer and change at
// every page, so callers must not keep the handle across NewPage.
//
// Errors are EPrinter: any use that needs a printer when there is none, a
// call out of order, a missing document writer, or a failed submission
// (with the printing system's message). Main thread only.

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/base/Set.h"
#include "platform/base/SysTypes.h"
#include "platform/vcl/graphics/Canvas.h"
#include "platform/vcl/graphics/Metafile.h"
#include "platform/vcl/printers/PrinterBackend.h"
#include "platform/vcl/printers/PrinterTypes.h"
#include "platform/win/WinTypes.h"
#include "platform/win/gdi/DeviceContext.h"

namespace tabrix {

// The resolution taken for a destination that states none.
constexpr int kDefaultPrinterDpi = 600;
// ISO A4 in hundredths of a millimetre: the media of a destination that
// names none.
constexpr int kA4WidthHundredthsMM = 21000;
constexpr int kA4LengthHundredthsMM = 29700;

enum TPrinterCapability : std::uint8_t { pcCopies, pcOrientation, pcCollation };
using TPrinterCapabilities = TSet<TPrinterCapability, 3>;

// A finished document as the printer recorded it, for the document writer.
struct TPrintDocument {
  UnicodeString Title;
  // One metafile per page in page order, owned by the printer. Device units
  // are printer pixels, (0, 0) the printable area's top-left corner.
  std::vector<HENHMETAFILE> Pages;
  // The printer's metrics the pages were recorded with (the sheet, the
  // printable area's offset on it and the resolution).
  TDeviceCaps Caps;
};

// Makes the bytes a destination prints (a PDF file) from the recorded pages;
// raises an Exception when it cannot.
using TPrintDocumentWriter = std::function<std::vector<Byte>(const TPrintDocument&)>;
// Puts the writer every printer's EndDoc uses in place; answers the previous
// one. The start-up scope (TInstall) does this for a program.
TPrintDocumentWriter SetPrintDocumentWriter(TPrintDocumentWriter writer);

// The device capabilities of a destination's printer in an orientation, as
// GetDeviceCaps answers them: the sheet (PHYSICALWIDTH/HEIGHT), the
// printable area's offset and size (PHYSICALOFFSETX/Y, HORZRES/VERTRES, and
// HORZSIZE/VERTSIZE in mm) and the resolution.
TDeviceCaps PrinterCaps(const TPrinterDestination& destination, TPrinterOrientation orientation);

class TPrinter {
 public:
  // `backend` may be null: a printer without printers.
  explicit TPrinter(std::shared_ptr<TPrinterBackend> backend);
  ~TPrinter();
  TPrinter(const TPrinter&) = delete;
  TPrinter& operator=(const TPrinter&) = delete;

  // The destinations' names (read from the back end on first use).
  const std::vector<UnicodeString>& Printers();
  // Reads the destinations again; the selection goes back to the default.
  // Raises while printing.
  void Refresh();
  // The selected printer's index: the default destination (else the first)
  // until one is chosen; -1 when there are none. Setting -1 selects the
  // default; an index out of range raises "Printer index out of range";
  // changing it while printing raises "Printing in progress". Choosing
  // another printer forgets a chosen paper (SetMedia).
  int PrinterIndex();
  void SetPrinterIndex(int value);
  // The selected destination as the printing system describes it; raises
  // "There is no default printer currently selected" when there are no
  // printers.
  const TPrinterDestination& Destination();
  // The paper chosen for the selected printer (unset: its default media).
  // The device metrics (Caps, Handle) follow it, and a job submitted from
  // now on asks the destination for it. Raises while printing.
  const std::optional<TPrinterMedia>& Media() const { return FMedia; }
  void SetMedia(std::optional<TPrinterMedia> media);

  TPrinterOrientation Orientation();
  void SetOrientation(TPrinterOrientation value);
  int Copies() const { return FCopies; }
  // At least 1.
  void SetCopies(int value);
  const UnicodeString& Title() const { return FTitle; }
  void SetTitle(const UnicodeString& value) { FTitle = value; }
  TPrinterCapabilities Capabilities();
  // The selected destination's capabilities in the current orientation.
  TDeviceCaps Caps();
  int PageWidth() { return Caps().HorzRes; }
  int PageHeight() { return Caps().VertRes; }

  void BeginDoc();
  void NewPage();
  void EndDoc();
  void Abort();
  bool Printing() const { return FPrinting; }
  bool Aborted() const { return FAborted; }
  // 1-based number of the page being drawn (0 outside a document).
  int PageNumber() const { return FPrinting ? static_cast<int>(FPages.size()) + 1 : 0; }

  TCanvas* Canvas();
  HDC Handle();

 private:
  void Load();
  int DefaultIndex() const;
  // Destination() with the chosen paper in place of its media.
  TPrinterDestination EffectiveDestination();
  void RequirePrinter();
  void DropInfoContext();
  void StartPage();
  void FinishPage();
  void DropDocument();

  std::shared_ptr<TPrinterBackend> FBackend;
  bool FLoaded = false;
  std::vector<TPrinterDestination> FDestinations;
  std::vector<UnicodeString> FNames;
  int FPrinterIndex = -1;
  TPrinterOrientation FOrientation = poPortrait;
  std::optional<TPrinterMedia> FMedia;
  int FCopies = 1;
  UnicodeString FTitle;
  bool FPrinting = false;
  bool FAborted = false;
  // The information context (not printing) or the page's recording DC.
  HDC FInfoDC;
  HDC FPageDC;
  std::unique_ptr<TCanvas> FCanvas;
  std::vector<std::unique_ptr<TMetafile>> FPages;
  TDeviceCaps FDocCaps;
};

// The process's printer, made on first use over the installed back end.
TPrinter* Printer();
// Replaces the process's printer (tests swap in their own); answers the
// previous one.
std::unique_ptr<TPrinter> SetPrinter(std::unique_ptr<TPrinter> printer);
// Puts the back end of printers made from now on in place, replaces the
// process's printer with a new one over it, and answers the back end it
// replaces. The start-up scope (TInstall) does this for a program.
std::shared_ptr<TPrinterBackend> SetPrinterBackend(std::shared_ptr<TPrinterBackend> backend);

}  // namespace tabrix
