#pragma once
// TCellReport: the report over one document control (its BackGround). It
// computes the page geometry on the virtual A4 sheet, cuts the document into
// pages by letting the control print its header, body and footer cells part
// by part (CellPrint.h), and records each page in an enhanced metafile.
//
// Ownership: the report owns its page metafiles (MetafileList, in page
// order), its parameter list and the print state of its layout runs
// (PrintRun, handed to every print call of a run); it does not own
// BackGround, which must outlive every layout call. Reports share no state,
// so a report may lay out its document while another one's layout is under
// way (say from that one's OnNextPage), as long as the two documents differ.
//
// The platform has no printer: the virtual sheet is the only page geometry,
// also for the preliminary page count, and the printer orientation setter
// does nothing. Every layout run is bracketed the same way: BeforeOutPut,
// BeginPrint, the font-cache lock; and on every exit the reverse in reverse
// order. The page counters of BackGround (PrintPageIndex, PrintPageCount)
// run during a layout and are 0 again afterwards.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "document/CustomCellControl.h"
#include "document/PageParameters.h"
#include "platform/base/Set.h"
#include "platform/vcl/graphics/Metafile.h"
#include "platform/vcl/system/Persistent.h"
#include "platform/vcl/system/StringList.h"
#include "platform/vcl/system/Types.h"
#include "render/CellPrint.h"

namespace tabrix {

enum TReportOption : std::uint8_t { roAjustSize, roPreliminary, roCopyCount, roOleEdit, roSavePlacement };

using TReportOptions = TSet<TReportOption, 5>;

constexpr TReportOptions kAllReportOptions{roAjustSize, roPreliminary, roCopyCount, roOleEdit, roSavePlacement};

using TCursor = std::int16_t;
constexpr TCursor crDefault = 0;
constexpr TCursor crHourGlass = -11;

using TNextPageEvent = std::function<void(TObject* sender, TPrintState state, std::int32_t page, std::int32_t count)>;
using TOutPutEvent = std::function<void(TObject* sender, TPrintState state)>;

// The unprintable edge of the virtual sheet, in mm; document margins count
// from the sheet's edge but never place anything inside it.
constexpr std::int32_t kVirtualSheetMarginMM = 4;
constexpr std::int32_t kA4ShortMM = 210;
constexpr std::int32_t kA4LongMM = 297;
// What the body parts are called by PrintPart.
enum TReportPart : std::uint8_t { rpBody = 0, rpHeader = 1, rpFooter = 2 };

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
  void MetafilePreview();
  // Counts the pages into PrintPageCount without drawing.
  void Preliminary();
  // As MetafilePreview, then shows the preview form: there is no printer on
  // this platform, so it raises "Нет доступных принтеров" before anything.
  void Preview(const UnicodeString& title);
  void ClearMetafileList();

  // The finished pages in page order, owned by the report.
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

  TNextPageEvent OnNextPage;
  TOutPutEvent BeforeOutPut;
  TOutPutEvent AfterOutPut;

 private:
  void ComputeBounds();
  // The printer's orientation: there is no printer, so nothing to set.
  void SetPrinterOrientation(TPrinterOrientation) {}
  void BuildMetafiles();
  void NewRecording();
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
  std::unique_ptr<TCanvas> FPrintCanvas;
  // The canvas the current part draws on (FPrintCanvas; never a scratch
  // canvas here, as no page is outside a printing range).
  TCanvas* FPageCanvas = nullptr;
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
};

}  // namespace tabrix
