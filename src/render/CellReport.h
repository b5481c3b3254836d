#pragma once
// TCellReport: the report over one document control (its BackGround). It
// computes the page geometry (the virtual A4 sheet, or the printer's page),
// cuts the document into pages by letting the control print its header, body
// and footer cells part by part (CellPrint.h), and records each page in an
// enhanced metafile, or prints it on the platform printer (Printer()).
//
// Ownership: the report owns its page metafiles (MetafileList, in page
// order), its parameter list and the print state of its layout runs
// (PrintRun, handed to every print call of a run); it does not own
// BackGround, which must outlive every layout call. Reports share no state,
// so a report may lay out its document while another one's layout is under
// way (say from that one's OnNextPage), as long as the two documents differ.
// Printing uses the process's one printer and so is one run at a time.
//
// Every layout run is bracketed the same way: BeforeOutPut, BeginPrint, the
// font-cache lock; and on every exit the reverse in reverse order. The page
// counters of BackGround (PrintPageIndex, PrintPageCount) run during a
// layout and are 0 again afterwards. Without any printer the preliminary
// page count and the page geometry of VirtualPrinter False fall back to the
// virtual sheet, and the printer's orientation is left alone.
//
// Resources (CellReportResources.cpp): the report owns a list of named
// documents (ResourceList) and one temporary copy of a resource; either can
// be made BackGround. When the report frees such a control it forgets it as
// BackGround first, so BackGround never points at a freed resource.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "document/CustomCellControl.h"
#include "document/PageParameters.h"
#include "platform/base/Set.h"
#include "platform/vcl/controls/Controls.h"
#include "platform/vcl/graphics/Metafile.h"
#include "platform/vcl/system/Persistent.h"
#include "platform/vcl/system/StringList.h"
#include "platform/vcl/system/Types.h"
#include "platform/win/gdi/DeviceContext.h"
#include "render/CellPrint.h"
#include "render/CellResource.h"

namespace tabrix {

enum TReportOption : std::uint8_t { roAjustSize, roPreliminary, roCopyCount, roOleEdit, roSavePlacement };

using TReportOptions = TSet<TReportOption, 5>;

constexpr TReportOptions kAllReportOptions{roAjustSize, roPreliminary, roCopyCount, roOleEdit, roSavePlacement};

using TPrintQueryEvent = std::function<void(TObject* sender, const UnicodeString& title, bool& canPrint)>;
using TNextPageEvent = std::function<void(TObject* sender, TPrintState state, std::int32_t page, std::int32_t count)>;
using TOutPutEvent = std::function<void(TObject* sender, TPrintState state)>;

// The unprintable edge of the virtual sheet, in mm; document margins count
// from the sheet's edge but never place anything inside it.
constexpr std::int32_t kVirtualSheetMarginMM = 4;
constexpr std::int32_t kA4ShortMM = 210;
constexpr std::int32_t kA4LongMM = 297;
// The printer's unprintable margins in mm (left, top, right, bottom): the
// sheet around the printable area of `caps`.
TRect PrinterMarginsMM(const TDeviceCaps& caps);

// What the body parts are called by PrintPart.
enum TReportPart : std::uint8_t { rpBody = 0, rpHeader = 1, rpFooter = 2 };

class ICellReport;
class TCellReportInterface;

class TCellReport : public TPersistent {
 public:
  // `owner` is kept for the component tree only (may be null).
  explicit TCellReport(TObject* owner = nullptr);
  ~TCellReport() override;
  TCellReport(const TCellReport&) = delete;
  TCellReport& operator=(const TCellReport&) = delete;

  TCustomCellControl* BackGround() const { return FBackGround; }
  // Not owned. The root cell's text becomes the parameter list.
  void SetBackGround(TCustomCellControl* value);
  // The value of `name` in the parameter list; empty without one.
  UnicodeString GetParams(const UnicodeString& name) const;

  // Lays the document out into MetafileList (nothing without BackGround).
  // A failure raises with MetafileList empty; so does a document that needs
  // more than kMaxReportPages pages (render/Limits.h).
  void MetafilePreview();
  // Counts the pages into PrintPageCount without drawing, on the printer's
  // page when `onPrinter`, else on the page the preview lays out on; raises
  // as MetafilePreview does.
  void Preliminary(bool onPrinter = false);
  // Raises "Нет доступных принтеров" first when there are no printers;
  // then as MetafilePreview, shows the preview form (PreviewForm.h) and
  // clears MetafileList, also on failure.
  void Preview(const UnicodeString& title);
  void ClearMetafileList();

  // The finished pages in page order, owned by the report; each is kept
  // compacted (TMetafile::Compact) and made whole again on Handle().
  const std::vector<std::unique_ptr<TMetafile>>& MetafileList() const { return FMetaFileList; }
  std::int32_t MetafileCount() const { return static_cast<std::int32_t>(FMetaFileList.size()); }
  // The page's metafile (0-based); null outside the list. Owned by the report.
  TMetafile* Metafile(std::int32_t index) const;

  // The body area of a page in page pixels (after the header and footer
  // areas are taken from it and a wide document has widened it).
  TRect Bounds() const { return FBounds; }
  TRect HeaderBounds() const { return FHeaderBounds; }
  TRect FooterBounds() const { return FFooterBounds; }
  // Whether the last layout cut the document into column pages: drawing
  // right of Bounds() then goes on on the next column page.
  bool PagedHorizontally() const { return FPagedHorizontally; }
  double ASPX() const { return FASPX; }
  double ASPY() const { return FASPY; }

  TPrintState State() const { return FState; }
  void SetState(TPrintState value) { FState = value; }
  TReportOptions Options() const { return FOptions; }
  void SetOptions(TReportOptions value) { FOptions = value; }
  // Lay pages out on the printer-independent virtual A4 sheet (the
  // converter sets it); False after construction. With no printer on this
  // platform the sheet is used either way.
  bool VirtualPrinter() const { return FVirtualPrinter; }
  void SetVirtualPrinter(bool value) { FVirtualPrinter = value; }
  TCursor WaitingCursor() const { return FWaitingCursor; }
  void SetWaitingCursor(TCursor value) { FWaitingCursor = value; }
  std::int32_t PrintedPages() const { return FPrintedPages; }
  // The print state the report's layout runs carry from call to call.
  const TPrintRun& PrintRun() const { return FRun; }

  // ---- Printing on the platform printer (nothing without BackGround)
  // Prints at once when the document's printing range has mode and parity
  // "all"; otherwise asks the print-setup form first (PrintWithPrintSetup
  // with no current page).
  void Print(const UnicodeString& title);
  // Prints page `page` (1-based) alone; the printing range is restored
  // afterwards, also on failure.
  void PrintPage(const UnicodeString& title, std::int32_t page);
  // Shows the print-setup form (PrintSetupForm.h) over the document's range
  // and copies and, when it is confirmed, stores the choices in the
  // document and prints. `currentPage` (1-based) is the page the current-
  // page choice prints; below 1 it prints the first page. Raises
  // "Нет доступных принтеров" when there are no printers.
  void PrintWithPrintSetup(const UnicodeString& title, std::int32_t currentPage);
  // Shows the platform's printer-setup dialog over the document's
  // orientation; a confirmed dialog's orientation goes back into the
  // document. Answers whether it was confirmed.
  bool PrinterSetup();
  // The page passes the document's printing range; false without BackGround.
  bool IsPageInRange(std::int32_t page) const;
  // The document's copy count: at least 1 (1 without BackGround).
  int CopyCount() const;
  void SetCopyCount(int value);

  // Page settings of BackGround (portrait, 10 mm, no options without one);
  // the setters do nothing without BackGround.
  TPrinterOrientation Orientation() const;
  void SetOrientation(TPrinterOrientation value);
  // index 1 left, 2 top, 3 right, 4 bottom.
  std::int32_t BorderMM(int index) const;
  void SetBorderMM(int index, std::int32_t value);
  std::int32_t LeftBorderMM() const { return BorderMM(1); }
  std::int32_t TopBorderMM() const { return BorderMM(2); }
  std::int32_t RightBorderMM() const { return BorderMM(3); }
  std::int32_t BottomBorderMM() const { return BorderMM(4); }
  TPrintOptions PrintOptions() const;
  void SetPrintOptions(TPrintOptions value);

  // ---- Resources
  // The named documents, owned by the report.
  TCellResource* ResourceList() const { return FResourceList.get(); }
  void AddStreamRes(const UnicodeString& resName, TStream* stream);
  // An empty file name adds an empty document; a missing file raises
  // "Файл \"%s\" не найден".
  void AddFileRes(const UnicodeString& resName, const UnicodeString& fileName);
  // Replaces every resource with the documents of the package file. Nothing
  // for an empty name; a missing file raises "Файл \"%s\" не найден", a
  // file without the package signature raises EReadError "Файл \"%s\" не
  // является пакетом" and keeps the resources. A damaged package raises
  // EReadError after the entries before the damage were added.
  void AddPackRes(const UnicodeString& packName);
  // Writes every resource to the file (CellResource.h) through TReplacingFile:
  // an earlier file stays as it was until the whole package is written; a
  // link at that name is followed, as for a document.
  void SavePackage(const UnicodeString& fileName);
  // Makes the named resource BackGround (raises when there is none).
  void SelectRes(const UnicodeString& resName);
  // Makes a copy of the named resource (owned by the report, replacing the
  // previous copy) BackGround, so that filling it in leaves the resource
  // unchanged. A missing name raises and changes nothing.
  void SetTemporary(const UnicodeString& resName);
  TCustomCellControl* TempResource() const { return FTempResource.get(); }
  // The cell at `name` (a cell path) in BackGround; nullptr without
  // BackGround. When none is found and !allowedNil, raises "Ячейка с
  // именем \"%s\" не найдена".
  TCell* CellByName(const UnicodeString& name, bool allowedNil) const;
  // Frees every resource document.
  void Clear();
  // BackGround's root; raises "Документ не выбран" without BackGround.
  TCell* Root() const;
  // The stored property "ResData": the component value encoding of every
  // resource (width, height, the document's root items, header, body and
  // footer cell names, the 20-byte page parameters, the name) in a list.
  // Reading adds each control under its name; a name already present keeps
  // its first control and the one read is freed.
  void WriteResData(TStream* stream) const;
  void ReadResData(TStream* stream);
  // Stored only when there are resources.
  bool HasResData() const { return FResourceList->Count() > 0; }

  // The report's automation interface (owned by the report; references
  // taken on it do not count).
  ICellReport* CellReportInterface();

  TNextPageEvent OnNextPage;
  // Asked before printing; a false answer prints nothing.
  TPrintQueryEvent OnPrintQuery;
  // A print run begins.
  TNotifyEvent OnPrintDoc;
  TOutPutEvent BeforeOutPut;
  TOutPutEvent AfterOutPut;
  // Called by MetafilePreview with each page as soon as its recording is
  // closed, before the page is compacted and listed; it may use the page's
  // records and clear them. A converter that writes each page as it comes
  // then never holds more than one page's records.
  std::function<void(TMetafile& page)> OnPageRecorded;

 private:
  void ComputeBounds();
  // The page a body area is cut from: its resolution, its unprintable
  // margins in mm and its size. A sheet in mm (the virtual sheet, or a
  // printer's page shown on the screen) has its right and bottom edges
  // rounded once, after the borders are taken; a printer's own page is its
  // printable area in device pixels, from which the rounded borders are
  // taken (DevicePixels).
  struct TPageFrame {
    std::int32_t DpiX, DpiY;
    TRect MarginsMM;
    std::int32_t Width, Height;
    bool DevicePixels;
  };
  // The body area and the scales of `frame`; `fitDocument` lets a wide
  // document widen the sheet or page it horizontally (sheets in mm only).
  void ComputeSheetBounds(const TPageFrame& frame, bool fitDocument);
  void ComputePrinterBounds();
  void TakeHeaderFooter();
  // Sets the printer's orientation; failures (no printer) are ignored.
  void SetPrinterOrientation(TPrinterOrientation orientation);
  void PrintJob(const UnicodeString& title);
  void PrintOneCopy(const UnicodeString& title);
  void PrintDocument(const UnicodeString& title);
  // The canvas the next drawing of the current part goes to: the printer's
  // for a printed page (the printer's document begins with the first one),
  // the scratch canvas for a page outside the printing range.
  void SelectPageCanvas();
  // The scratch canvas of the page being laid out, made on first need and
  // anew for every page, so that skipped pages are never kept.
  TCanvas* ScratchCanvas();
  void DropScratch();
  void PrinterPageBreak(std::int32_t page);
  void BuildMetafiles();
  // A new page recording on FMetaFile (`reference`: the device it measures
  // like, the screen when null) made the print and page canvas.
  void NewRecording(HDC reference);
  void DropRecording();
  void FinishPage();
  std::int32_t PrintPart(TReportPart kind, const TRect& target, std::int32_t resultHeight);
  void PrintPartPages(TRect target, std::int32_t& resultHeight);
  void ReclaimHeaderFooter(TRect& target) const;
  void NewPage(std::int32_t resultHeight);
  void PageStarted();
  void MarkSomePrinted();
  double ApplyPrintScale(double s) const;
  bool HeaderInUse() const;
  bool FooterInUse() const;

  TObject* FOwner;
  TCustomCellControl* FBackGround = nullptr;
  double FASPX = 1.0, FASPY = 1.0;
  TRect FBounds, FHeaderBounds, FFooterBounds;
  std::unique_ptr<TMetafile> FMetaFile;
  // The recording canvas of FMetaFile (owned).
  std::unique_ptr<TCanvas> FMetafileCanvas;
  // The canvas pages are drawn on: FMetafileCanvas, or the printer's.
  TCanvas* FPrintCanvas = nullptr;
  // The canvas the current part draws on: FPrintCanvas, or while printing
  // the scratch canvas for a page outside the printing range.
  TCanvas* FPageCanvas = nullptr;
  // While printing, what pages outside the printing range are drawn on: a
  // recording thrown away, holding page FScratchPage only.
  std::unique_ptr<TMetafile> FScratch;
  std::unique_ptr<TCanvas> FScratchCanvas;
  std::int32_t FScratchPage = -1;
  // The printer's document of this copy has begun.
  bool FPrinterDocument = false;
  TPrintState FState = psPrint;
  std::vector<std::unique_ptr<TMetafile>> FMetaFileList;
  TCursor FWaitingCursor = crHourGlass;
  TReportOptions FOptions = kAllReportOptions;
  bool FVirtualPrinter = false;
  TPrintRun FRun;
  std::unique_ptr<TStringList> FParams;
  bool FSomePrinted = false;
  std::int32_t FPrintedPages = 0;
  bool FPagedHorizontally = false;
  // Declared last: freed first, while BackGround can still be forgotten.
  std::unique_ptr<TCellResource> FResourceList;
  std::unique_ptr<TCustomCellControl> FTempResource;
  std::unique_ptr<TCellReportInterface> FInterface;
};

}  // namespace tabrix
