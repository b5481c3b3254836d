/*
 * Shows a report's page metafiles one at a time in a modal window whose controls are all built in
 * code. ShowReportPreview creates the form and calls SetReport, UpdatePreviewView and
 * SetPreviewTitle in that order. SetReport reads the report's options and resets the page and
 * zoom. UpdatePreviewView refreshes the status bar and buttons, then LayoutPreviewPage turns the
 * printer's and screen's metrics into FRects and sizes the paint box. pboxPreviewPaint draws from
 * FRects, FCurrentView and FScaleKoefficient, the state all handlers share. Printing, copy count
 * and saving are passed on to the report or its background document.
 */
#include "control/forms/fmReportPreview.h"

#include <algorithm>

#include "control/forms/FormBuilding.h"
#include "control/forms/PreviewGlyphs.h"
#include "document/CustomCellControl.h"
#include "document/Root.h"
#include "platform/vcl/controls/FormState.h"
#include "platform/vcl/format/Format.h"
#include "platform/vcl/format/Rounding.h"
#include "platform/vcl/printers/Printers.h"
#include "platform/vcl/system/SysUtils.h"
#include "platform/win/metafile/EmfMetafile.h"
#include "render/CellResource.h"
#include "render/ExternalFormats.h"
#include "render/PreviewForm.h"
#include "render/PrintRange.h"

namespace tabrix {

namespace {

// Millimetres per inch, used to turn margins and sheet sizes in mm into pixels.
constexpr double kMMPerInch = 25.4;
constexpr int kToolButtonSize = 25;
// The status bar's panels: captions at even indexes, values after them.
enum TStatusPanelIndex { spPageCount = 1, spCurrentPage = 3, spCopies = 5, spPrinter = 7 };

// The printer's metrics; without printers an A4 sheet at the screen's
// resolution with no unprintable edge, so the form still shows its pages.
TDeviceCaps PreviewPrinterCaps() {
  TPrinter* printer = Printer();
  if (!printer->Printers().empty()) return printer->Caps();
  TDeviceCaps caps = TDeviceCaps::Screen();
  // With no printer, HorzRes equals PhysicalWidth, so the sheet has no unprintable edge. At 96
  // dpi, A4 is 210 / 25.4 * 96 = 793.7, giving 794 pixels wide, and 297 / 25.4 * 96 = 1122.5,
  // giving 1123 pixels high.
  caps.HorzRes = caps.PhysicalWidth = RoundHalfEvenToInt32(210 / kMMPerInch * caps.LogPixelsX);
  caps.VertRes = caps.PhysicalHeight = RoundHalfEvenToInt32(297 / kMMPerInch * caps.LogPixelsY);
  return caps;
}

// Empty when no printer is selected, that is when the index is negative.
UnicodeString SelectedPrinterName() {
  TPrinter* printer = Printer();
  const int index = printer->PrinterIndex();
  return index >= 0 ? printer->Printers()[static_cast<std::size_t>(index)] : UnicodeString();
}

}  // namespace

// kx and ky are printer dots per screen pixel, and max(…, 1) avoids dividing by a zero resolution.
// The page is the printable area in screen pixels divided by the zoom, plus 2 for a one-pixel
// frame on each side. For example, a 600 dpi printer with HorzRes 4960 on a 96 dpi screen gives kx
// 6.25: 4960 / 6.25 = 793.6, so 794 + 2 = 796 wide at zoom 1, and 397 + 2 = 399 at zoom 2.
TPreviewRects PreviewPageRects(const TDeviceCaps& printer, const TDeviceCaps& screen, const TRect& borderMM,
                               double zoom) {
  const double kx = static_cast<double>(printer.LogPixelsX) / std::max(screen.LogPixelsX, 1);
  const double ky = static_cast<double>(printer.LogPixelsY) / std::max(screen.LogPixelsY, 1);
  TPreviewRects r;
  r.Page = TRect(0, 0, RoundHalfEvenToInt32(printer.HorzRes / kx / zoom) + 2,
                 RoundHalfEvenToInt32(printer.VertRes / ky / zoom) + 2);
  // The page already starts at the printable edge, so each margin is inset only by its excess over
  // the unprintable edge, never by less than 0. For example, a 10 mm margin with a 5 mm edge at 96
  // dpi is 5 * 3.78, which rounds to 19 pixels at zoom 1.
  const TRect unprintable = PrinterMarginsMM(printer);
  const double pxX = screen.LogPixelsX / kMMPerInch, pxY = screen.LogPixelsY / kMMPerInch;
  auto inset = [zoom](std::int32_t border, std::int32_t edge, double px) {
    return RoundHalfEvenToInt32(std::max<double>(static_cast<double>(border) - edge, 0) * px / zoom);
  };
  r.Margin = TRect(r.Page.Left + inset(borderMM.Left, unprintable.Left, pxX),
                   r.Page.Top + inset(borderMM.Top, unprintable.Top, pxY),
                   r.Page.Right - inset(borderMM.Right, unprintable.Right, pxX),
                   r.Page.Bottom - inset(borderMM.Bottom, unprintable.Bottom, pxY));
  // The metafile's area is the page inside its one-pixel frame.
  r.Image = TRect(r.Page.Left + 1, r.Page.Top + 1, r.Page.Right - 1, r.Page.Bottom - 1);
  return r;
}

// The button is parented to panMain, so panMain must exist before any call. The glyph index is
// cast to TPreviewGlyph as given.
TSpeedButton* TfmReportPreview::MakeToolButton(const char16_t* name, int left, int glyph, const char16_t* hint) {
  auto* button = MakeControl<TSpeedButton>(this, panMain, name, left, 2, kToolButtonSize, kToolButtonSize);
  button->Flat = true;
  button->Hint = hint;
  button->ShowHint = true;
  const std::unique_ptr<TBitmap> picture = MakePreviewGlyph(static_cast<TPreviewGlyph>(glyph));
  button->SetGlyph(picture.get());
  return button;
}

TfmReportPreview::TfmReportPreview(TComponent* owner) : TForm(owner) {
  SetName(u"fmReportPreview");
  SetCaption(u"Предварительный просмотр...");
  KeyPreview = true;
  UseReportFormFont(this);
  SetBounds(120, 80, 720, 560);

  MainMenu1 = new TMainMenu(this);
  MainMenu1->SetName(u"MainMenu1");
  // Each item is owned by the form and appended to `parent`, so items appear in call order.
  auto item = [this](TMenuItem* parent, const char16_t* name, const char16_t* caption, TShortCut shortCut) {
    auto* mi = new TMenuItem(this);
    mi->SetName(name);
    mi->SetCaption(caption);
    mi->SetShortCut(shortCut);
    parent->Add(mi);
    return mi;
  };
  miReport = item(MainMenu1->Items(), u"miReport", u"&Отчет", scNone);
  miPrint = item(miReport, u"miPrint", u"&Печать ...", ShortCut('P', ssCtrl));
  miSaveDoc = item(miReport, u"miSaveDoc", u"&Сохранить документ ...", ShortCut('S', ssCtrl));
  miOleEdit = item(miReport, u"miOleEdit", u"Редактировать", ShortCut('E', ssCtrl));
  miOleEdit->SetEnabled(false);
  // Editing hands the document to the suite's COM server, which does not
  // exist on this system: the item never shows.
  miOleEdit->SetVisible(false);
  // A caption of "-" makes the item a separator line.
  miBreak = item(miReport, u"miBreak", u"-", scNone);
  miClose = item(miReport, u"miClose", u"&Закрыть", ShortCut('X', ssAlt));
  miPrint->OnClick = [this](TObject* sender) { miPrintClick(sender); };
  miSaveDoc->OnClick = [this](TObject* sender) { SavePageClick(sender); };
  miClose->OnClick = [this](TObject* sender) { miCloseClick(sender); };
  SetMenu(MainMenu1);

  // Created before the tool buttons, which MakeToolButton places inside it.
  panMain = MakeControl<TPanel>(this, this, u"panMain", 0, 0, 720, 30);
  panMain->SetAlign(TAlign::alTop);
  tbFirstPage = MakeToolButton(u"tbFirstPage", 4, 0, u"Первая страница");
  tbPriorPage = MakeToolButton(u"tbPriorPage", 29, 1, u"Предыдущая страница");
  tbNextPage = MakeToolButton(u"tbNextPage", 54, 2, u"Следующая страница");
  tbLastPage = MakeToolButton(u"tbLastPage", 79, 3, u"Последняя страница");
  tbZoomIn = MakeToolButton(u"tbZoomIn", 112, 4, u"Увеличить изображение");
  tbZoomOut = MakeToolButton(u"tbZoomOut", 137, 5, u"Уменьшить изображение");
  tbPrint = MakeToolButton(u"tbPrint", 170, 6, u"Печать документа");
  sbPrintCurrent = MakeToolButton(u"sbPrintCurrent", 195, 7, u"Печать текущей страницы");
  tbFirstPage->OnClick = [this](TObject* sender) { tbFirstPageClick(sender); };
  tbPriorPage->OnClick = [this](TObject* sender) { tbPriorPageClick(sender); };
  tbNextPage->OnClick = [this](TObject* sender) { tbNextPageClick(sender); };
  tbLastPage->OnClick = [this](TObject* sender) { tbLastPageClick(sender); };
  tbZoomIn->OnClick = [this](TObject* sender) { tbZoomInClick(sender); };
  tbZoomOut->OnClick = [this](TObject* sender) { tbZoomOutClick(sender); };
  tbPrint->OnClick = [this](TObject* sender) { tbPrintClick(sender); };
  sbPrintCurrent->OnClick = [this](TObject* sender) { sbPrintCurrentClick(sender); };

  // Holds the copy-count edit. SetReport shows the panel only when the report has roCopyCount.
  panCopyCount = MakeControl<TPanel>(this, panMain, u"panCopyCount", 228, 2, 160, 25);
  panCopyCount->BevelOuter = TBevelCut::bvNone;
  panCopyCount->Alignment = TAlignment::taLeftJustify;
  panCopyCount->SetCaption(u" Число копий:");
  edtCopyCount = MakeControl<TButtonEdit>(this, panCopyCount, u"edtCopyCount", 84, 2, 64, 21);
  edtCopyCount->SetEditStyle({ebsUpDown});
  edtCopyCount->TabStop = true;
  edtCopyCount->Hint = u"Число копий";
  edtCopyCount->ShowHint = true;

  sbarStatus = MakeControl<TStatusBar>(this, this, u"sbarStatus", 0, 500, 720, 19);
  sbarStatus->SetAlign(TAlign::alBottom);
  // Added in this order, captions land at even indexes and values at odd ones, which is what
  // TStatusPanelIndex counts on.
  const struct {
    const char16_t* Text;
    int Width;
  } panels[] = {{u"Всего страниц:", 100}, {u"", 40}, {u"Текущая страница:", 124}, {u"", 40},
                {u"Копий:", 50},          {u"", 40}, {u"Принтер:", 64},           {u"", 50}};
  for (const auto& p : panels) {
    TStatusPanel* panel = sbarStatus->Panels()->Add();
    panel->SetText(p.Text);
    panel->SetWidth(p.Width);
  }

  sboxPreview = MakeControl<TScrollBox>(this, this, u"sboxPreview", 0, 30, 720, 470);
  sboxPreview->SetAlign(TAlign::alClient);
  sboxPreview->SetColor(clAppWorkSpace);
  // Starts with zero size; LayoutPreviewPage gives it the sheet's size once a page exists.
  pboxPreview =
      MakeControl<TPaintBox>(this, sboxPreview, u"pboxPreview", kPreviewSheetOffset, kPreviewSheetOffset, 0, 0);
  pboxPreview->OnPaint = [this](TObject* sender) { pboxPreviewPaint(sender); };
  pboxPreview->OnMouseDown = [this](TObject* sender, TMouseButton button, TShiftState shift, int x, int y) {
    pboxPreviewMouseDown(sender, button, shift, x, y);
  };
  pboxPreview->OnMouseMove = [this](TObject* sender, TShiftState shift, int x, int y) {
    pboxPreviewMouseMove(sender, shift, x, y);
  };

  SaveDialog1 = new TSaveDialog(this);
  SaveDialog1->SetName(u"SaveDialog1");
  SaveDialog1->DefaultExt = u"zvk";
  SaveDialog1->Filter = u"Файл документа (*.zvk)|*.zvk";
  SaveDialog1->OnTypeChange = [this](TObject* sender) { SaveDialog1TypeChange(sender); };

  edtCopyCount->OnChange = [this](TObject* sender) { edtCopyCountChange(sender); };
  OnKeyPress = [this](TObject* sender, char16_t& key) { FormKeyPress(sender, key); };
  OnKeyDown = [this](TObject* sender, WORD& key, TShiftState shift) { FormKeyDown(sender, key, shift); };
  OnShow = [this](TObject* sender) { FormShow(sender); };
  OnClose = [this](TObject* sender, TCloseAction& action) { FormClose(sender, action); };
  // FormCreate: the save dialog offers every format that can save.
  SaveDialog1->Filter = BuildFormatFilters().Save;
}

TfmReportPreview::~TfmReportPreview() = default;

// A null report gives default options, which hide the copy panel and the save item. The page and
// zoom are reset but nothing is laid out, so UpdatePreviewView must follow. poDesigned lets a
// loaded placement stand; otherwise the window is centred.
void TfmReportPreview::SetReport(TCellReport* report) {
  FCellReport = report;
  const TReportOptions options = report ? report->Options() : TReportOptions();
  panCopyCount->SetVisible(options.Contains(roCopyCount));
  // Saving goes with the editing item, which stays hidden here: the
  // report's option alone shows it.
  miSaveDoc->SetVisible(options.Contains(roOleEdit));
  FSavePlacement = options.Contains(roSavePlacement);
  Position = FSavePlacement ? TPosition::poDesigned : TPosition::poScreenCenter;
  FCurrentView = 0;
  FScaleKoefficient = 1.0;
  ShowPrintHint();
}

// Page count is the report's metafile count, or 0 with no report.
int TfmReportPreview::PageCount() const { return FCellReport ? FCellReport->MetafileCount() : 0; }

// FTitle also names the print job and the default save file. For example, "Отчет" gives the
// caption "[Отчет] - Предварительный просмотр ...".
void TfmReportPreview::SetPreviewTitle(const UnicodeString& title) {
  FTitle = title;
  SetCaption(title.empty() ? UnicodeString(u"Предварительный просмотр ...")
                           : Format(u"[%s] - %s", {title, UnicodeString(u"Предварительный просмотр ...")}));
}

// Clears any drag in progress, then enables navigation from the page count. For example, with 3
// pages on view 2, Next and Last are disabled because 2 < 2 is false. With 0 pages, Next is
// disabled (0 < -1) and the current page shows "0". Printing the current page is offered only with
// 2 or more pages.
void TfmReportPreview::UpdatePreviewView() {
  FToggle = TPoint();
  FScrollPos = TPoint();
  const int count = PageCount();
  sbarStatus->Panels()->Items(spPageCount)->SetText(IntToStr(count));
  sbPrintCurrent->SetVisible(count >= 2);
  tbFirstPage->SetEnabled(FCurrentView >= 1);
  tbPriorPage->SetEnabled(FCurrentView >= 1);
  tbNextPage->SetEnabled(FCurrentView < count - 1);
  tbLastPage->SetEnabled(FCurrentView < count - 1);
  if (FCurrentView >= 0 && FCurrentView < count) {
    LayoutPreviewPage();
    sbarStatus->Panels()->Items(spCurrentPage)->SetText(IntToStr(FCurrentView + 1));
  } else {
    sbarStatus->Panels()->Items(spCurrentPage)->SetText(u"0");
  }
}

// Without a background document the margins default to 10 mm on each side. Scroll positions go to
// 0 before the box is resized. Each range adds the sheet offset on both sides so room shows around
// the sheet.
void TfmReportPreview::LayoutPreviewPage() {
  if (PageCount() == 0) return;
  TRect border(10, 10, 10, 10);
  if (FCellReport->BackGround())
    border = TRect(FCellReport->LeftBorderMM(), FCellReport->TopBorderMM(), FCellReport->RightBorderMM(),
                   FCellReport->BottomBorderMM());
  FRects = PreviewPageRects(PreviewPrinterCaps(), TDeviceCaps::Screen(), border, FScaleKoefficient);
  sboxPreview->HorzScrollBar()->SetPosition(0);
  sboxPreview->VertScrollBar()->SetPosition(0);
  pboxPreview->SetBounds(kPreviewSheetOffset, kPreviewSheetOffset, FRects.Page.Width(), FRects.Page.Height());
  sboxPreview->VertScrollBar()->SetRange(pboxPreview->Height() + 2 * kPreviewSheetOffset);
  sboxPreview->HorzScrollBar()->SetRange(pboxPreview->Width() + 2 * kPreviewSheetOffset);
  pboxPreview->Invalidate();
}

// Draws the white sheet with a 2-pixel frame, then the metafile, then the frame again so the
// picture cannot cover it, then dashed margin lines across the whole box.
void TfmReportPreview::pboxPreviewPaint(TObject*) {
  TMetafile* page = FCellReport ? FCellReport->Metafile(FCurrentView) : nullptr;
  if (!page) return;
  TCanvas* c = pboxPreview->Canvas();
  c->Brush()->SetColor(clWhite);
  c->Brush()->SetStyle(bsSolid);
  c->Pen()->SetColor(clBlack);
  c->Pen()->SetStyle(psSolid);
  c->Pen()->SetWidth(2);
  c->Rectangle(FRects.Page);
  c->Brush()->SetStyle(bsClear);
  // A page's frame is what its drawing covers, not the whole sheet: it is
  // drawn where that part lies on the sheet, so that page pixel p shows at
  // 1 + p / zoom.
  ENHMETAHEADER header;
  // rclFrame is in hundredths of a millimetre and is turned into screen pixels here. If the header
  // cannot be read, the offset is 0.
  const bool known = GetEnhMetaFileHeader(page->Handle(), sizeof header, &header) != 0;
  const double frameX =
      known ? static_cast<double>(header.rclFrame.left) * kScreenPixelsPerInchForMetafiles / kHundredthMMPerInch : 0;
  const double frameY =
      known ? static_cast<double>(header.rclFrame.top) * kScreenPixelsPerInchForMetafiles / kHundredthMMPerInch : 0;
  TRect image = FRects.Image;
  // Left and Top move by the frame origin divided by the zoom. Right and Bottom come from that
  // origin plus the metafile's size, divided by the zoom.
  image.Left += RoundHalfEvenToInt32(frameX / FScaleKoefficient);
  image.Top += RoundHalfEvenToInt32(frameY / FScaleKoefficient);
  image.Right = RoundHalfEvenToInt32((frameX + page->Width()) / FScaleKoefficient);
  image.Bottom = RoundHalfEvenToInt32((frameY + page->Height()) / FScaleKoefficient);
  c->StretchDraw(image, page);
  c->Pen()->SetColor(clBlack);
  c->Rectangle(FRects.Page);
  // A second pass with the right and bottom edges one pixel in.
  c->Rectangle(FRects.Page.Left, FRects.Page.Top, FRects.Page.Right - 1, FRects.Page.Bottom - 1);
  c->Pen()->SetWidth(1);
  c->Pen()->SetStyle(psDash);
  const int w = pboxPreview->Width(), h = pboxPreview->Height();
  // The margin lines run the full width and height of the paint box, past the sheet's frame.
  for (const int x : {FRects.Margin.Left, FRects.Margin.Right}) {
    c->MoveTo(x, 0);
    c->LineTo(x, h);
  }
  for (const int y : {FRects.Margin.Top, FRects.Margin.Bottom}) {
    c->MoveTo(0, y);
    c->LineTo(w, y);
  }
}

void TfmReportPreview::tbFirstPageClick(TObject*) {
  FCurrentView = 0;
  UpdatePreviewView();
}

void TfmReportPreview::tbPriorPageClick(TObject*) {
  // Clamped at the first page.
  FCurrentView = std::max(FCurrentView - 1, 0);
  UpdatePreviewView();
}

void TfmReportPreview::tbNextPageClick(TObject*) {
  // The outer max keeps 0 when there are no pages: min(1, -1) = -1, then max gives 0.
  FCurrentView = std::max(std::min(FCurrentView + 1, PageCount() - 1), 0);
  UpdatePreviewView();
}

void TfmReportPreview::tbLastPageClick(TObject*) {
  // 0 when there are no pages.
  FCurrentView = std::max(PageCount() - 1, 0);
  UpdatePreviewView();
}

// Zooming in divides the divisor, so the sheet grows. Steps from 1.0 go 0.769, 0.592, 0.455; the
// last starts above 0.5, so the minimum can be passed by one step.
void TfmReportPreview::tbZoomInClick(TObject*) {
  if (FScaleKoefficient > kPreviewZoomMin) FScaleKoefficient /= kPreviewZoomStep;
  ZoomChanged();
}

// Steps from 1.0 go 1.3, 1.69, 2.197, 2.856, 3.713, 4.827; the last starts below 4.0.
void TfmReportPreview::tbZoomOutClick(TObject*) {
  if (FScaleKoefficient < kPreviewZoomMax) FScaleKoefficient *= kPreviewZoomStep;
  ZoomChanged();
}

// Each button is disabled once its bound is reached. UpdatePreviewView relays out the sheet at the
// new size and scrolls back to the top left.
void TfmReportPreview::ZoomChanged() {
  tbZoomIn->SetEnabled(FScaleKoefficient > kPreviewZoomMin);
  tbZoomOut->SetEnabled(FScaleKoefficient < kPreviewZoomMax);
  UpdatePreviewView();
}

// A document with a printing string that yields pages goes through the setup dialog so the range
// can be seen and changed. Otherwise the whole report prints at once.
void TfmReportPreview::tbPrintClick(TObject* sender) {
  if (!FCellReport) return;
  TCustomCellControl* document = FCellReport->BackGround();
  if (document && !RangePageList(document->PrintingString()).empty())
    miPrintClick(sender);
  else
    FCellReport->Print(FTitle);
}

// The page is passed 1-based so the dialog can offer the current page. Afterwards the copy count
// and range hint are shown again, since the dialog may have changed them.
void TfmReportPreview::miPrintClick(TObject*) {
  if (!FCellReport) return;
  FCellReport->PrintWithPrintSetup(FTitle, FCurrentView + 1);
  ShowCopyCount();
  ShowPrintHint();
}

void TfmReportPreview::sbPrintCurrentClick(TObject*) {
  // The current page, 1-based.
  if (FCellReport) FCellReport->PrintPage(FTitle, FCurrentView + 1);
}

void TfmReportPreview::miCloseClick(TObject*) { Close(); }

// Shows 1 with no report. The edit is rewritten only when its text differs, which stops a loop
// with edtCopyCountChange when the text is already right.
void TfmReportPreview::ShowCopyCount() {
  const UnicodeString copies = IntToStr(FCellReport ? FCellReport->CopyCount() : 1);
  sbarStatus->Panels()->Items(spCopies)->SetText(copies);
  if (edtCopyCount->Text() != copies) edtCopyCount->SetText(copies);
}

// For example, typing "abc" sets one copy, and ShowCopyCount then writes "1" back into the edit.
void TfmReportPreview::edtCopyCountChange(TObject*) {
  if (!FCellReport) return;
  // Anything but a number is one copy.
  FCellReport->SetCopyCount(StrToIntDef(std::u16string_view(edtCopyCount->Text()), 1));
  ShowCopyCount();
}

// Without a background document the hint is left as it is.
void TfmReportPreview::ShowPrintHint() {
  if (FCellReport && FCellReport->BackGround())
    tbPrint->Hint = DescribeRange(FCellReport->BackGround()->PrintingString());
}

// With no title the suggested name is "Документ.zvk". FilterIndex is 1-based: 1 saves the document
// itself, 2 saves a package, and any other index goes to SaveExternalFormat with that index.
void TfmReportPreview::SavePageClick(TObject*) {
  if (!FCellReport || !FCellReport->BackGround()) return;
  SaveDialog1->FileName = (FTitle.empty() ? UnicodeString(u"Документ") : FTitle) + u".zvk";
  if (!SaveDialog1->Execute()) return;
  switch (SaveDialog1->FilterIndex) {
    case 1: FCellReport->BackGround()->SaveToFile(SaveDialog1->FileName); break;
    case 2: SaveSinglePackage(SaveDialog1->FileName); break;
    default: SaveExternalFormat(); break;
  }
}

void TfmReportPreview::SaveSinglePackage(const UnicodeString& fileName) {
  // The namespace qualification reaches the free function of the same name; without it the call
  // would be this member again.
  tabrix::SaveSinglePackage(fileName, FCellReport->BackGround());
}

// If the root offers no cell interface, nothing is saved and no message is shown.
void TfmReportPreview::SaveExternalFormat() {
  TRoot* root = FCellReport->BackGround()->Root();
  const TInterfacePtr<IUnknown> cell = CellInterfaceOf(root);
  if (cell) SaveWithFormat(cell.Get(), SaveDialog1->FileName, SaveDialog1->FilterIndex);
}

void TfmReportPreview::SaveDialog1TypeChange(TObject*) { UpdateSaveExtension(SaveDialog1); }

// Enter or Esc closes the window. KeyPreview lets the form see these keys before the focused
// control, and setting the key to 0 consumes it.
void TfmReportPreview::FormKeyPress(TObject*, char16_t& key) {
  if (key == u'\r' || key == 0x1B) {
    key = 0;
    Close();
  }
}

// The key is consumed only when one of these four keys was handled; any other key passes on
// unchanged.
void TfmReportPreview::FormKeyDown(TObject*, WORD& key, TShiftState shift) {
  // Paging from the keyboard: Page Up and Page Down, Ctrl+Home and Ctrl+End.
  const bool ctrl = (shift & ssCtrl) != 0;
  if (key == VK_PRIOR) {
    tbPriorPageClick(this);
  } else if (key == VK_NEXT) {
    tbNextPageClick(this);
  } else if (ctrl && key == VK_HOME) {
    tbFirstPageClick(this);
  } else if (ctrl && key == VK_END) {
    tbLastPageClick(this);
  } else {
    return;
  }
  key = 0;
}

// The placement is read before the window first appears. The printer panel shows the selected
// printer's name, empty when none.
void TfmReportPreview::FormShow(TObject*) {
  if (FSavePlacement) LoadFormPlacement(this);
  sbarStatus->Panels()->Items(spPrinter)->SetText(SelectedPrinterName());
  ShowCopyCount();
}

void TfmReportPreview::FormClose(TObject*, TCloseAction&) {
  // Kept while the window still shows: a hidden window's placement would
  // bring it back hidden.
  if (FSavePlacement) SaveFormPlacement(this);
}

// The press is recorded in screen coordinates together with the scroll positions at that moment.
void TfmReportPreview::pboxPreviewMouseDown(TObject*, TMouseButton, TShiftState, int x, int y) {
  FToggle = pboxPreview->ClientToScreen(TPoint(x, y));
  FScrollPos = TPoint(sboxPreview->HorzScrollBar()->Position(), sboxPreview->VertScrollBar()->Position());
}

// For example, a press at screen x 500 with the scroll at 100, dragged to x 450, gives 100 - (450
// - 500) = 150, so the sheet follows the cursor.
void TfmReportPreview::pboxPreviewMouseMove(TObject*, TShiftState shift, int x, int y) {
  if (!(shift & ssLeft)) return;
  // Screen coordinates: the box moves under the cursor as it scrolls.
  const TPoint p = pboxPreview->ClientToScreen(TPoint(x, y));
  sboxPreview->HorzScrollBar()->SetPosition(FScrollPos.X - (p.X - FToggle.X));
  sboxPreview->VertScrollBar()->SetPosition(FScrollPos.Y - (p.Y - FToggle.Y));
}

// The form's owner is the application, but the unique_ptr deletes it when ShowModal returns.
// SetReport resets the view before UpdatePreviewView lays it out.
void ShowReportPreview(TCellReport* report, const UnicodeString& title) {
  std::unique_ptr<TfmReportPreview> form(new TfmReportPreview(&Application()));
  form->SetReport(report);
  form->UpdatePreviewView();
  form->SetPreviewTitle(title);
  form->ShowModal();
}

// The lambda passes the report by address; the previous form is returned so it can be put back.
TPreviewForm InstallReportPreviewForm() {
  return SetPreviewForm([](TCellReport& report, const UnicodeString& title) { ShowReportPreview(&report, title); });
}

}  // namespace tabrix
