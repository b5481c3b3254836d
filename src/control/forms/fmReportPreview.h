#pragma once
// TfmReportPreview: the modal page viewer a report opens after laying its
// document out into page metafiles (TCellReport::Preview). It shows one page
// at a time on a white sheet of the selected printer's paper with the
// document's margins as dashed lines, pages through the metafiles, zooms in
// steps of 1.3 between 0.5 and 4.0, scrolls by dragging the sheet, prints
// (all, through the print-setup form, or the current page), sets the copy
// count, and saves the document as a Zvk file, as a one-document package
// or through a registered external format.
//
// Its window placement is kept between runs in the per-user form-state
// file (platform/vcl/controls/FormState.h) when the report asks for it
// (roSavePlacement): read when the form shows, written when it closes.
//
// Ownership: the controls are components of the form; the report and its
// metafiles are not owned and must outlive the form (ShowReportPreview
// holds them for its call).

#include <memory>

#include "control/editors/ButtonEdit.h"
#include "platform/vcl/controls/Buttons.h"
#include "platform/vcl/controls/ComCtrls.h"
#include "platform/vcl/controls/Dialogs.h"
#include "platform/vcl/controls/ExtCtrls.h"
#include "platform/vcl/controls/Forms.h"
#include "platform/vcl/controls/Menus.h"
#include "platform/vcl/controls/ScrollControls.h"
#include "platform/win/gdi/DeviceContext.h"
#include "render/CellReport.h"
#include "render/PreviewForm.h"

namespace tabrix {

// The zoom divisor's bounds and step: zooming in divides it, zooming out
// multiplies it, one step per click, and no step starts beyond a bound.
constexpr double kPreviewZoomStep = 1.3;
constexpr double kPreviewZoomMin = 0.5;
constexpr double kPreviewZoomMax = 4.0;
// Where the sheet sits in the scroll box, and the room kept around it.
constexpr int kPreviewSheetOffset = 25;

// The sheet of the preview in screen pixels at a zoom divisor.
struct TPreviewRects {
  // The whole sheet (the printer's printable page), with a pixel of frame.
  TRect Page;
  // The document's margins inside it.
  TRect Margin;
  // Where the page's metafile is drawn.
  TRect Image;
};
// `printer` the printer's metrics, `screen` the screen's; `borderMM` the
// document's margins (left, top, right, bottom) in mm.
TPreviewRects PreviewPageRects(const TDeviceCaps& printer, const TDeviceCaps& screen, const TRect& borderMM,
                               double zoom);

class TfmReportPreview : public TForm {
 public:
  explicit TfmReportPreview(TComponent* owner);
  ~TfmReportPreview() override;
  UnicodeString ClassName() const override { return u"TfmReportPreview"; }

  // The report whose pages show (not owned); set before the form shows.
  void SetReport(TCellReport* report);
  TCellReport* Report() const { return FCellReport; }
  void SetPreviewTitle(const UnicodeString& title);
  const UnicodeString& Title() const { return FTitle; }
  // The page shown (0-based) and the zoom divisor (1.0 at start; larger
  // shows smaller).
  int CurrentView() const { return FCurrentView; }
  double ScaleKoefficient() const { return FScaleKoefficient; }
  const TPreviewRects& Rects() const { return FRects; }
  void UpdatePreviewView();

  TPanel* panMain;
  TSpeedButton* tbFirstPage;
  TSpeedButton* tbPriorPage;
  TSpeedButton* tbNextPage;
  TSpeedButton* tbLastPage;
  TSpeedButton* tbZoomIn;
  TSpeedButton* tbZoomOut;
  TSpeedButton* tbPrint;
  TSpeedButton* sbPrintCurrent;
  TPanel* panCopyCount;
  TButtonEdit* edtCopyCount;
  TScrollBox* sboxPreview;
  TPaintBox* pboxPreview;
  TStatusBar* sbarStatus;
  TMainMenu* MainMenu1;
  TMenuItem* miReport;
  TMenuItem* miPrint;
  TMenuItem* miSaveDoc;
  TMenuItem* miOleEdit;
  TMenuItem* miBreak;
  TMenuItem* miClose;
  TSaveDialog* SaveDialog1;

  void pboxPreviewPaint(TObject* sender);
  void tbFirstPageClick(TObject* sender);
  void tbPriorPageClick(TObject* sender);
  void tbNextPageClick(TObject* sender);
  void tbLastPageClick(TObject* sender);
  void tbZoomInClick(TObject* sender);
  void tbZoomOutClick(TObject* sender);
  void tbPrintClick(TObject* sender);
  void sbPrintCurrentClick(TObject* sender);
  void miPrintClick(TObject* sender);
  void miCloseClick(TObject* sender);
  void SavePageClick(TObject* sender);
  void edtCopyCountChange(TObject* sender);
  void FormKeyPress(TObject* sender, char16_t& key);
  void FormKeyDown(TObject* sender, WORD& key, TShiftState shift);
  void FormShow(TObject* sender);
  void FormClose(TObject* sender, TCloseAction& action);
  void SaveDialog1TypeChange(TObject* sender);
  void pboxPreviewMouseDown(TObject* sender, TMouseButton button, TShiftState shift, int x, int y);
  void pboxPreviewMouseMove(TObject* sender, TShiftState shift, int x, int y);

 private:
  int PageCount() const;
  void LayoutPreviewPage();
  void ZoomChanged();
  void ShowCopyCount();
  void ShowPrintHint();
  void SaveSinglePackage(const UnicodeString& fileName);
  void SaveExternalFormat();
  TSpeedButton* MakeToolButton(const char16_t* name, int left, int glyph, const char16_t* hint);

  UnicodeString FTitle;
  int FCurrentView = 0;
  double FScaleKoefficient = 1.0;
  TCellReport* FCellReport = nullptr;
  bool FSavePlacement = false;
  TPoint FToggle;
  TPoint FScrollPos;
  TPreviewRects FRects;
};

// Shows the report's pages modally under `title` and frees the form again.
void ShowReportPreview(TCellReport* report, const UnicodeString& title);
// Makes the report's preview seam show this form; answers the form the seam
// held before.
TPreviewForm InstallReportPreviewForm();

}  // namespace tabrix
