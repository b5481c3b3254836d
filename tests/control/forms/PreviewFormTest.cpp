// The report's preview form headless, as a person uses it: it opens from
// TCellReport::Preview on a three-page report, pages with the tool buttons
// and the keys, zooms, scrolls by dragging the sheet, prints, saves through
// the save dialog and keeps its window placement between runs.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>

#include "ReportFormsFixture.h"
#include "control/editors/ButtonEdit.h"
#include "control/forms/fmPrintSetup.h"
#include "control/forms/fmReportPreview.h"
#include "document/Cell.h"
#include "document/FileFormats.h"
#include "document/Root.h"
#include "platform/vcl/controls/Dialogs.h"
#include "platform/vcl/controls/FormState.h"
#include "platform/vcl/system/FileNames.h"
#include "platform/win/strings/CodePages.h"
#include "platform/win/window/HeadlessBackend.h"
#include "render/CellResource.h"
#include "render/ExternalFormats.h"
#include "support/SeamScope.h"

namespace tabrix::test {
namespace {

using Preview = ReportForms;

std::u16string Panel(TfmReportPreview* f, int index) { return f->sbarStatus->Panels()->Items(index)->Text(); }

// Which of first, prior, next and last are enabled, as "FPNL" with "-" for
// a disabled one.
std::string Navigation(TfmReportPreview* f) {
  std::string s;
  s += f->tbFirstPage->Enabled() ? 'F' : '-';
  s += f->tbPriorPage->Enabled() ? 'P' : '-';
  s += f->tbNextPage->Enabled() ? 'N' : '-';
  s += f->tbLastPage->Enabled() ? 'L' : '-';
  return s;
}

TEST_F(Preview, OpensOnTheFirstPageWithTheReportsStatus) {
  bool shown = false;
  OnForm<TfmReportPreview>([&](TfmReportPreview* f) {
    shown = true;
    EXPECT_EQ(f->Caption(), u"[Отчет] - Предварительный просмотр ...");
    EXPECT_EQ(Panel(f, 0), u"Всего страниц:");
    EXPECT_EQ(Panel(f, 1), u"3");
    EXPECT_EQ(Panel(f, 2), u"Текущая страница:");
    EXPECT_EQ(Panel(f, 3), u"1");
    EXPECT_EQ(Panel(f, 4), u"Копий:");
    EXPECT_EQ(Panel(f, 5), u"1");
    EXPECT_EQ(Panel(f, 6), u"Принтер:");
    EXPECT_EQ(Panel(f, 7), u"Office");
    EXPECT_EQ(Navigation(f), "--NL");
    EXPECT_TRUE(f->sbPrintCurrent->Visible());
    EXPECT_TRUE(f->panCopyCount->Visible());
    EXPECT_EQ(f->tbPrint->Hint, u"Печать документа");
    // Editing through the suite's server does not exist here.
    EXPECT_FALSE(f->miOleEdit->Visible());
    EXPECT_TRUE(f->miSaveDoc->Visible());
    EXPECT_EQ(report.MetafileCount(), 3);
    user.Key(VK_ESCAPE, u"\x1b");
    EXPECT_EQ(f->ModalResult, mrCancel);
  });
  report.Preview(u"Отчет");
  EXPECT_TRUE(shown);
  // The pages live for the form only.
  EXPECT_EQ(report.MetafileCount(), 0);
}

TEST_F(Preview, TheCaptionWithoutATitle) {
  OnForm<TfmReportPreview>([&](TfmReportPreview* f) { EXPECT_EQ(f->Caption(), u"Предварительный просмотр ..."); });
  report.Preview(u"");
}

TEST_F(Preview, ButtonsAndKeysMoveThroughThePages) {
  OnForm<TfmReportPreview>([&](TfmReportPreview* f) {
    struct TStep {
      std::function<void()> Act;
      int View;
      std::string Buttons;
    };
    const std::vector<TStep> steps = {
        {[&] { Click(f->tbNextPage); }, 1, "FPNL"},
        {[&] { user.Key(VK_NEXT); }, 2, "FP--"},
        // A disabled button and a key at the end do nothing.
        {[&] { Click(f->tbNextPage); }, 2, "FP--"},
        {[&] { user.Key(VK_NEXT); }, 2, "FP--"},
        {[&] { Click(f->tbFirstPage); }, 0, "--NL"},
        {[&] { Click(f->tbLastPage); }, 2, "FP--"},
        {[&] { Click(f->tbPriorPage); }, 1, "FPNL"},
        {[&] { user.Key(VK_PRIOR); }, 0, "--NL"},
        {[&] {
           user.KeyDown(VK_CONTROL);
           user.Key(VK_END);
           user.KeyUp(VK_CONTROL);
         },
         2, "FP--"},
        {[&] {
           user.KeyDown(VK_CONTROL);
           user.Key(VK_HOME);
           user.KeyUp(VK_CONTROL);
         },
         0, "--NL"},
    };
    for (std::size_t i = 0; i < steps.size(); ++i) {
      steps[i].Act();
      EXPECT_EQ(f->CurrentView(), steps[i].View) << "step " << i;
      EXPECT_EQ(Panel(f, 3), std::u16string(1, static_cast<char16_t>(u'1' + steps[i].View))) << "step " << i;
      EXPECT_EQ(Navigation(f), steps[i].Buttons) << "step " << i;
    }
    user.Key(VK_RETURN, u"\r");
    EXPECT_EQ(f->ModalResult, mrCancel);
  });
  report.Preview(u"Отчет");
}

TEST_F(Preview, OnePageHidesPrintCurrentAndDisablesPaging) {
  MakeDocument({u"only"}, 200);
  OnForm<TfmReportPreview>([&](TfmReportPreview* f) {
    EXPECT_EQ(Panel(f, 1), u"1");
    EXPECT_EQ(Navigation(f), "----");
    EXPECT_FALSE(f->sbPrintCurrent->Visible());
  });
  report.Preview(u"Отчет");
}

TEST_F(Preview, AReportWithoutPagesShowsPageZeroAndPaintsNothing) {
  TCellReport empty;
  OnForm<TfmReportPreview>([&](TfmReportPreview* f) {
    EXPECT_EQ(Panel(f, 1), u"0");
    EXPECT_EQ(Panel(f, 3), u"0");
    EXPECT_EQ(Navigation(f), "----");
    // The sheet is never laid out: the paint box has no size.
    EXPECT_EQ(f->pboxPreview->Width(), 0);
  });
  ShowReportPreview(&empty, u"");
}

// One click is one step of 1.3; no step starts beyond 0.5 or 4.0.
TEST_F(Preview, ZoomStepsByOnePointThreeWithinItsBounds) {
  OnForm<TfmReportPreview>([&](TfmReportPreview* f) {
    const int width = f->Rects().Page.Width();
    const std::vector<double> in = {1 / 1.3, 1 / 1.69, 1 / 2.197, 1 / 2.197};
    for (std::size_t i = 0; i < in.size(); ++i) {
      Click(f->tbZoomIn);
      EXPECT_NEAR(f->ScaleKoefficient(), in[i], 1e-9) << i;
      EXPECT_EQ(f->tbZoomIn->Enabled(), i < 2) << i;
      EXPECT_TRUE(f->tbZoomOut->Enabled());
    }
    EXPECT_GT(f->Rects().Page.Width(), 2 * width);
    Click(f->tbFirstPage);  // a disabled button: nothing
    for (int i = 0; i < 3; ++i) Click(f->tbZoomOut);
    EXPECT_NEAR(f->ScaleKoefficient(), 1.0, 1e-9);
    const std::vector<double> out = {1.3, 1.69, 2.197, 2.8561, 3.71293, 4.826809, 4.826809};
    for (std::size_t i = 0; i < out.size(); ++i) {
      Click(f->tbZoomOut);
      EXPECT_NEAR(f->ScaleKoefficient(), out[i], 1e-9) << i;
      EXPECT_EQ(f->tbZoomOut->Enabled(), i < 5) << i;
    }
    EXPECT_LT(f->Rects().Page.Width(), width / 4);
  });
  report.Preview(u"Отчет");
}

struct TRectsCase {
  const char* Name;
  TRect BorderMM;
  double Zoom;
  TRect Page, Margin;
};

void PrintTo(const TRectsCase& c, std::ostream* os) { *os << c.Name; }

class PreviewRects : public ::testing::TestWithParam<TRectsCase> {};

// An A4 printer at 300 dpi with 5 mm unprintable edges (59 pixels).
TDeviceCaps A4At300() {
  TDeviceCaps c;
  c.LogPixelsX = c.LogPixelsY = 300;
  c.PhysicalWidth = 2480;
  c.PhysicalHeight = 3508;
  c.PhysicalOffsetX = c.PhysicalOffsetY = 59;
  c.HorzRes = 2480 - 2 * 59;
  c.VertRes = 3508 - 2 * 59;
  return c;
}

TEST_P(PreviewRects, SheetAndMarginsForThePrintersMetrics) {
  const TRectsCase& c = GetParam();
  const TPreviewRects r = PreviewPageRects(A4At300(), TDeviceCaps::Screen(), c.BorderMM, c.Zoom);
  EXPECT_EQ(r.Page, c.Page);
  EXPECT_EQ(r.Margin, c.Margin);
  EXPECT_EQ(r.Image, TRect(c.Page.Left + 1, c.Page.Top + 1, c.Page.Right - 1, c.Page.Bottom - 1));
}

// 2362 / 3.125 = 755.84 and 3390 / 3.125 = 1084.8 pixels; a 10 mm border is
// 5 mm beyond the edge, 18.9 pixels.
INSTANTIATE_TEST_SUITE_P(
    Cases, PreviewRects,
    ::testing::Values(TRectsCase{"TenMM", {10, 10, 10, 10}, 1.0, {0, 0, 758, 1087}, {19, 19, 739, 1068}},
                      TRectsCase{"HalfSize", {10, 10, 10, 10}, 2.0, {0, 0, 380, 544}, {9, 9, 371, 535}},
                      TRectsCase{"InsideTheEdge", {3, 5, 0, 25}, 1.0, {0, 0, 758, 1087}, {0, 0, 758, 1011}},
                      TRectsCase{"ZoomedIn", {10, 20, 30, 40}, 1 / 1.3, {0, 0, 985, 1412}, {25, 74, 862, 1240}}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(Preview, DraggingTheSheetScrollsIt) {
  OnForm<TfmReportPreview>([&](TfmReportPreview* f) {
    Click(f->tbZoomIn);
    Click(f->tbZoomIn);
    TScrollBox* box = f->sboxPreview;
    ASSERT_GT(box->HorzScrollBar()->MaxPosition(), 60);
    ASSERT_GT(box->VertScrollBar()->MaxPosition(), 60);
    const TPoint from = f->pboxPreview->ClientToScreen(TPoint(300, 300));
    user.Press(from.X, from.Y);
    user.MoveTo(from.X - 40, from.Y - 30);
    user.MoveTo(from.X - 60, from.Y - 50);
    user.Release(from.X - 60, from.Y - 50);
    EXPECT_EQ(box->HorzScrollBar()->Position(), 60);
    EXPECT_EQ(box->VertScrollBar()->Position(), 50);
    // Moving without the button scrolls nothing; a drag back returns.
    user.MoveTo(from.X, from.Y);
    EXPECT_EQ(box->HorzScrollBar()->Position(), 60);
    const TPoint at = f->pboxPreview->ClientToScreen(TPoint(400, 400));
    user.Press(at.X, at.Y);
    user.MoveTo(at.X + 100, at.Y + 100);
    user.Release(at.X + 100, at.Y + 100);
    EXPECT_EQ(box->HorzScrollBar()->Position(), 0);
    EXPECT_EQ(box->VertScrollBar()->Position(), 0);
    // Paging lays the sheet out again, scrolled to its top.
    user.Press(at.X, at.Y);
    user.MoveTo(at.X - 20, at.Y - 20);
    user.Release(at.X - 20, at.Y - 20);
    Click(f->tbNextPage);
    EXPECT_EQ(box->VertScrollBar()->Position(), 0);
  });
  report.Preview(u"Отчет");
}

TEST_F(Preview, TheSheetIsWhiteWithAFrameAndDashedMargins) {
  OnForm<TfmReportPreview>([&](TfmReportPreview* f) {
    Shoot(f, "report-preview");
    TPaintBox* box = f->pboxPreview;
    const TPreviewRects& r = f->Rects();
    // The sheet's own printer: A4 at 300 dpi with 5 mm edges, 10 mm borders.
    EXPECT_EQ(r.Page, TRect(0, 0, 758, 1087));
    EXPECT_EQ(r.Margin.Left, 19);
    // Below the rows' text, inside the margins: white.
    EXPECT_EQ(Pixel(box, 400, 150), RGB(255, 255, 255));
    // The frame.
    EXPECT_EQ(Pixel(box, 0, 200), RGB(0, 0, 0));
    EXPECT_EQ(Pixel(box, 200, 0), RGB(0, 0, 0));
    // Along the dashed margin line: black dashes with white gaps.
    int black = 0, white = 0;
    for (int y = 100; y < 200; ++y) {
      const COLORREF c = Pixel(box, r.Margin.Left, y);
      black += c == RGB(0, 0, 0);
      white += c == RGB(255, 255, 255);
    }
    EXPECT_GT(black, 20);
    EXPECT_GT(white, 10);
    // Around the sheet: the scroll box's ground.
    const TPoint p = f->sboxPreview->ScreenToClient(box->ClientToScreen(TPoint(-10, 10)));
    EXPECT_EQ(Pixel(f->sboxPreview, p.X, p.Y), ColorToRGB(clAppWorkSpace));
    // The page's text is drawn on it: something dark near the first row.
    bool ink = false;
    for (int y = 20; y < 60 && !ink; ++y)
      for (int x = 20; x < 80 && !ink; ++x) ink = Pixel(box, x, y) != RGB(255, 255, 255);
    EXPECT_TRUE(ink);
  });
  report.Preview(u"Отчет");
}

TEST_F(Preview, PrintsTheCurrentPageTheWholeReportAndThroughTheSetupForm) {
  OnForm<TfmReportPreview>([&](TfmReportPreview* f) {
    Click(f->tbNextPage);
    Click(f->sbPrintCurrent);
    ASSERT_EQ(printers->Jobs().size(), 1u);
    ASSERT_EQ(printers->Jobs()[0].Pages.size(), 1u);
    EXPECT_EQ(DrawnTexts(printers->Jobs()[0].Pages[0]->Handle()), std::vector<std::u16string>{u"R1"});
    EXPECT_EQ(printers->Jobs()[0].Title, u"Отчет");
    // The whole report at once: its range asks nothing.
    Click(f->tbPrint);
    ASSERT_EQ(printers->Jobs().size(), 2u);
    EXPECT_EQ(printers->Jobs()[1].Pages.size(), 3u);
    // Ctrl+P: the print-setup form, where the user types pages 2-3.
    OnForm<TfmPrintSetup>([&](TfmPrintSetup* setup) {
      setup->edPages->SetFocus();
      user.Type(u"2-3");
      EXPECT_TRUE(setup->rbPageNumbers->Checked());
      Click(setup->butOk);
    });
    user.KeyDown(VK_CONTROL);
    user.Key('P');
    user.KeyUp(VK_CONTROL);
    ASSERT_EQ(printers->Jobs().size(), 3u);
    ASSERT_EQ(printers->Jobs()[2].Pages.size(), 2u);
    EXPECT_EQ(DrawnTexts(printers->Jobs()[2].Pages[1]->Handle()), std::vector<std::u16string>{u"R2"});
    EXPECT_EQ(f->tbPrint->Hint, u"Печать документа (страницы: 2-3)");
    // The range has a list now: the print button asks the form, which the
    // user cancels.
    OnForm<TfmPrintSetup>([&](TfmPrintSetup* setup) {
      EXPECT_EQ(setup->edPages->Text(), u"2-3");
      Click(setup->btnCancel);
    });
    Click(f->tbPrint);
    EXPECT_EQ(printers->Jobs().size(), 3u);
  });
  report.Preview(u"Отчет");
  EXPECT_EQ(document->PrintingString(), u"numall2-3");
}

TEST_F(Preview, TheCopyCountStepsAndReachesThePrinter) {
  OnForm<TfmReportPreview>([&](TfmReportPreview* f) {
    TButtonEdit* copies = f->edtCopyCount;
    EXPECT_EQ(copies->Text(), u"1");
    EXPECT_EQ(copies->Hint, u"Число копий");
    // The upper half of the up/down button, twice.
    ClickAt(copies, copies->ClientWidth() - 6, 3);
    ClickAt(copies, copies->ClientWidth() - 6, 3);
    EXPECT_EQ(copies->Text(), u"3");
    EXPECT_EQ(Panel(f, 5), u"3");
    EXPECT_EQ(report.CopyCount(), 3);
    // The lower half steps down.
    ClickAt(copies, copies->ClientWidth() - 6, copies->ClientHeight() - 3);
    EXPECT_EQ(report.CopyCount(), 2);
    // Typed text that is no number counts as one copy.
    copies->SetFocus();
    user.KeyDown(VK_CONTROL);
    user.Key('A');
    user.KeyUp(VK_CONTROL);
    user.Type(u"x");
    EXPECT_EQ(report.CopyCount(), 1);
    EXPECT_EQ(copies->Text(), u"1");
    EXPECT_EQ(Panel(f, 5), u"1");
    ClickAt(copies, copies->ClientWidth() - 6, 3);
    EXPECT_EQ(Panel(f, 5), u"2");
    Click(f->sbPrintCurrent);
    ASSERT_EQ(printers->Jobs().size(), 1u);
    // The destination makes the copies itself: one job asking for two.
    EXPECT_EQ(printers->Jobs()[0].Copies, 2);
  });
  report.Preview(u"Отчет");
  EXPECT_EQ(document->CopyCount(), 2);
}

// Answers the save dialog as a user would, remembering what it proposed.
struct TSaveAnswer {
  std::u16string Proposed;
  std::u16string Filter;
  std::u16string AfterTypeChange;
  int FilterIndex = 1;
  std::u16string FileName;  // in the test's folder; empty: cancelled
};

void AnswerSaveDialog(TSaveAnswer* answer) {
  HeadlessBackend()->AnswerFileDialogs([answer](TFileDialogRequest& request) {
    answer->Proposed = request.FileName;
    answer->Filter = request.Filter;
    if (answer->FilterIndex != request.FilterIndex) {
      request.FilterIndex = answer->FilterIndex;
      if (request.TypeChanged) request.TypeChanged(answer->FilterIndex);
    }
    answer->AfterTypeChange = request.FileName;
    if (answer->FileName.empty()) return false;
    request.FileName = answer->FileName;
    return true;
  });
}

void PressCtrl(THeadlessUser& user, int key) {
  user.KeyDown(VK_CONTROL);
  user.Key(key);
  user.KeyUp(VK_CONTROL);
}

TEST_F(Preview, SavesTheDocumentAsZvkThroughTheSaveDialog) {
  TSaveAnswer answer;
  answer.FileName = Utf8ToUtf16((folder / "saved.zvk").string());
  AnswerSaveDialog(&answer);
  OnForm<TfmReportPreview>([&](TfmReportPreview* f) { PressCtrl(user, 'S'); });
  report.Preview(u"Отчет");
  EXPECT_EQ(answer.Proposed, u"Отчет.zvk");
  EXPECT_EQ(answer.Filter, kDocumentFilter);
  auto loaded = TCustomCellControl::CreateInvisible();
  loaded->LoadFromFile(answer.FileName);
  ASSERT_NE(loaded->Root()->FirstCell(), nullptr);
  EXPECT_EQ(loaded->Root()->FirstCell()->GetText(), u"R0");
  EXPECT_EQ(loaded->Root()->LastCell()->GetText(), u"R2");
}

TEST_F(Preview, SavesAOneDocumentPackageAndProposesDocumentWithoutATitle) {
  TSaveAnswer answer;
  answer.FilterIndex = 2;
  answer.FileName = Utf8ToUtf16((folder / "bundle.wpk").string());
  AnswerSaveDialog(&answer);
  OnForm<TfmReportPreview>([&](TfmReportPreview* f) { f->miSaveDoc->Click(); });
  report.Preview(u"");
  EXPECT_EQ(answer.Proposed, u"Документ.zvk");
  // Choosing the package filter gives the proposed name its extension.
  EXPECT_EQ(answer.AfterTypeChange, u"Документ.wpk");
  TCellResource resources;
  resources.AddPackRes(answer.FileName);
  ASSERT_EQ(resources.Count(), 1);
  EXPECT_EQ(resources.Get(0), u"bundle");
  EXPECT_EQ(resources.GetCellControl(0)->Root()->FirstCell()->GetText(), u"R0");
}

TEST_F(Preview, ACancelledSaveWritesNothing) {
  TSaveAnswer answer;
  AnswerSaveDialog(&answer);
  OnForm<TfmReportPreview>([&](TfmReportPreview* f) { PressCtrl(user, 'S'); });
  report.Preview(u"Отчет");
  EXPECT_EQ(answer.Proposed, u"Отчет.zvk");
  for (const auto& entry : std::filesystem::directory_iterator(folder.Path()))
    EXPECT_TRUE(entry.is_directory()) << entry.path();  // the form-state folder only
}

// Registered formats: only those with a library and a save procedure are
// offered for saving, after the two built-in ones; a library that is not
// there gives a clear message.
TEST_F(Preview, TheSaveFilterListsTheRegisteredFormatsThatSave) {
  std::ofstream(folder / "Registry.inf") << "[CellFormats]\n"
                                            "First=fst,libfirst.so,OpenFirst,\n"
                                            "Second=sec,libsecond.so,,SaveSecond\n"
                                            "NoLib=nol,,OpenNo,SaveNo\n";
  const testing::TStateScope formats([&] { LoadFileFormats(Utf8ToUtf16(folder.Path().string()) + u"/"); },
                                     FreeFileFormats);
  ASSERT_EQ(FileFormatList().size(), 3u);
  {
    TfmReportPreview form(nullptr);
    EXPECT_EQ(form.SaveDialog1->Filter, UnicodeString(kDocumentFilter) + u"|Second (*.sec)|*.sec");
    EXPECT_EQ(FileFormatList()[1].SaveIndex, 3);
    EXPECT_EQ(FileFormatList()[0].SaveIndex, -1);
    EXPECT_EQ(FileFormatList()[0].OpenIndex, 3);
    EXPECT_EQ(FindFileFormat(3, true), &FileFormatList()[1]);
    EXPECT_EQ(FindFileFormat(4, true), nullptr);
  }
  // The library is looked for in the program's folder only.
  try {
    SaveWithFormat(nullptr, Utf8ToUtf16((folder / "x.sec").string()), 3);
    ADD_FAILURE() << "no exception";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), u"Библиотека \"libsecond.so\" не найдена");
  }
}

// A registered library chosen in the save dialog receives the document's
// root cell and the file name, and writes the file itself.
TEST_F(Preview, SavesThroughARegisteredLibraryThatReceivesTheDocumentsRoot) {
  std::ofstream(folder / "Registry.inf") << "[CellFormats]\n"
                                            "Texts=txt,\"" TABRIX_SAVE_TEXTS_LIBRARY "\",,SaveTexts\n";
  TSaveAnswer answer;
  answer.FilterIndex = 3;
  answer.FileName = Utf8ToUtf16((folder / "texts.txt").string());
  {
    const testing::TStateScope formats([&] { LoadFileFormats(Utf8ToUtf16(folder.Path().string()) + u"/"); },
                                       FreeFileFormats);
    AnswerSaveDialog(&answer);
    OnForm<TfmReportPreview>([&](TfmReportPreview* f) { PressCtrl(user, 'S'); });
    report.Preview(u"Отчет");
  }
  EXPECT_EQ(answer.AfterTypeChange, u"Отчет.txt");
  std::ifstream in(folder / "texts.txt", std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::u16string text(bytes.size() / 2, u'\0');
  std::memcpy(text.data(), bytes.data(), text.size() * 2);
  EXPECT_EQ(text, u"R0\nR1\nR2\n");
}

TEST_F(Preview, WindowPlacementIsKeptBetweenRunsAndAMissingOrDamagedFileGivesTheDefault) {
  report.SetOptions(kAllReportOptions);
  TRect first, second;
  OnForm<TfmReportPreview>([&](TfmReportPreview* f) {
    first = f->BoundsRect();
    f->SetBounds(200, 150, 640, 480);
  });
  report.Preview(u"Отчет");
  OnForm<TfmReportPreview>([&](TfmReportPreview* f) { second = f->BoundsRect(); });
  report.Preview(u"Отчет");
  EXPECT_EQ(first, Bounds(120, 80, 720, 560));  // the designed place: no file yet
  EXPECT_EQ(second, Bounds(200, 150, 640, 480));

  // A damaged file is ignored: the designed place again.
  std::ofstream(folder / "tabrix/forms.state", std::ios::trunc) << "not a state file\n\x01\x02";
  OnForm<TfmReportPreview>([&](TfmReportPreview* f) { EXPECT_EQ(f->BoundsRect(), Bounds(120, 80, 720, 560)); });
  report.Preview(u"Отчет");
  // A value of the wrong size is ignored too.
  ASSERT_TRUE(WriteFormState(u"fmReportPreview", u"Location", "short"));
  OnForm<TfmReportPreview>([&](TfmReportPreview* f) { EXPECT_EQ(f->BoundsRect(), Bounds(120, 80, 720, 560)); });
  report.Preview(u"Отчет");

  // Without the option the form is centred and nothing is kept.
  std::filesystem::remove(folder / "tabrix/forms.state");
  report.SetOptions(kAllReportOptions - TReportOptions{roSavePlacement});
  OnForm<TfmReportPreview>(
      [&](TfmReportPreview* f) { EXPECT_EQ(f->BoundsRect(), Bounds((1920 - 720) / 2, (1440 - 560) / 2, 720, 560)); });
  report.Preview(u"Отчет");
  EXPECT_FALSE(std::filesystem::exists(folder / "tabrix/forms.state"));
}

// A stored placement as the form-state file holds it: 44 bytes, the
// normal rectangle last.
std::string PlacementBytes(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom) {
  std::string bytes;
  for (const std::int32_t v : {44, 0, 1, -1, -1, -1, -1, left, top, right, bottom})
    for (int i = 0; i < 4; ++i) bytes += static_cast<char>((static_cast<std::uint32_t>(v) >> (8 * i)) & 0xFF);
  return bytes;
}

struct THostilePlacement {
  const char* Name;
  std::int32_t Left, Top, Right, Bottom;
};

// Whatever rectangle the file holds, the form opens whole on the screen at
// a usable size, and aligning its panels ends.
TEST_F(Preview, AHostileStoredPlacementOpensOnTheScreenAtAUsableSize) {
  report.SetOptions(kAllReportOptions);
  const THostilePlacement cases[] = {
      {"1x1", 300, 200, 301, 201},
      {"1x1 in the corner", 1919, 1439, 1920, 1440},
      {"0x0", 300, 200, 300, 200},
      {"inverted", 700, 500, 300, 200},
      {"huge", -50000, -50000, 2000000000, 2000000000},
      {"far away", 100000, 100000, 100640, 100480},
      {"extremes", INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX},
  };
  for (const THostilePlacement& c : cases) {
    SCOPED_TRACE(c.Name);
    ASSERT_TRUE(WriteFormState(u"fmReportPreview", u"Location", PlacementBytes(c.Left, c.Top, c.Right, c.Bottom)));
    TRect seen;
    OnForm<TfmReportPreview>([&](TfmReportPreview* f) {
      seen = f->BoundsRect();
      // The pages still show and page.
      user.Key(VK_NEXT);
      EXPECT_EQ(f->CurrentView(), 1);
    });
    report.Preview(u"Отчет");
    EXPECT_GE(seen.Width(), GetSystemMetrics(SM_CXMINTRACK));
    EXPECT_GE(seen.Height(), GetSystemMetrics(SM_CYMINTRACK));
    EXPECT_GE(seen.Left, 0);
    EXPECT_GE(seen.Top, 0);
    EXPECT_LE(seen.Right, GetSystemMetrics(SM_CXSCREEN));
    EXPECT_LE(seen.Bottom, GetSystemMetrics(SM_CYSCREEN));
    // What is saved back is that sane place, not the stored one.
    std::string bytes;
    ASSERT_TRUE(ReadFormState(u"fmReportPreview", u"Location", bytes));
    EXPECT_EQ(bytes, PlacementBytes(seen.Left, seen.Top, seen.Right, seen.Bottom));
  }
}

// Made small by the program or by the desktop, the form keeps its panels
// aligned and goes on working.
TEST_F(Preview, ASmallWindowKeepsWorking) {
  OnForm<TfmReportPreview>([&](TfmReportPreview* f) {
    for (const TRect& r : {Bounds(100, 100, 120, 90), Bounds(100, 100, 1, 1), Bounds(100, 100, 0, 0),
                           Bounds(100, 100, 60, 400), Bounds(100, 100, 400, 40)}) {
      f->SetBounds(r.Left, r.Top, r.Width(), r.Height());
      SetWindowPos(f->Handle(), HWND(), r.Left, r.Top, r.Width(), r.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
      PumpMessages();
    }
    user.Key(VK_NEXT);
    EXPECT_EQ(f->CurrentView(), 1);
    user.Key(VK_ESCAPE, u"\x1b");
  });
  report.Preview(u"Отчет");
}

TEST_F(Preview, OptionsHideTheCopyCountAndSaving) {
  report.SetOptions(TReportOptions{});
  OnForm<TfmReportPreview>([&](TfmReportPreview* f) {
    EXPECT_FALSE(f->panCopyCount->Visible());
    EXPECT_FALSE(f->miSaveDoc->Visible());
    EXPECT_FALSE(f->miOleEdit->Visible());
  });
  report.Preview(u"Отчет");
}

TEST_F(Preview, WithoutPrintersThePreviewDoesNotOpen) {
  printers->Backend->List.clear();
  Printer()->Refresh();
  try {
    report.Preview(u"Отчет");
    ADD_FAILURE() << "no exception";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), u"Нет доступных принтеров");
  }
  EXPECT_EQ(Screen().ActiveForm(), nullptr);
  EXPECT_EQ(report.MetafileCount(), 0);
}

}  // namespace
}  // namespace tabrix::test
