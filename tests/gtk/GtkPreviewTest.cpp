// The report preview on a real X display with a private CUPS server: the
// preview of the bundled sample opens, goes to page 2 from the keyboard,
// zooms in twice with the mouse, and prints pages 2-2 through the
// print-setup form, whose up/down button makes two copies; the queue's file
// holds page 2 twice.

#include <cups/cups.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "control/ControlModule.h"
#include "control/forms/fmPrintSetup.h"
#include "control/forms/fmReportPreview.h"
#include "document/CustomCellControl.h"
#include "gtk/GtkTestSupport.h"
#include "pdf/PdfPrintDocument.h"
#include "platform/gtk/GtkBackend.h"
#include "platform/vcl/controls/StartUp.h"
#include "platform/vcl/printers/Printers.h"
#include "platform/vcl/printers/cups/CupsPrinters.h"
#include "platform/win/strings/CodePages.h"
#include "render/CellReport.h"
#include "support/PdfTools.h"
#include "support/PngShot.h"
#include "support/PrivateCupsd.h"
#include "support/TempFolder.h"

namespace tabrix {
namespace {

// The mouse moved to (x, y) of `c`'s client area.
std::string At(TControl* c, int x, int y) { return test::Move(c->ClientToScreen(TPoint(x, y))); }

// Writes what the screen shows of a top-level window as a PNG.
void ShootScreen(HWND window, const std::string& name) {
  test::TXwd xwd;
  if (test::GrabScreen(xwd)) test::WriteWindowShot(xwd, window, name);
}

// The queue's file once it is whole.
bool WaitForFile(const std::filesystem::path& file) {
  return test::SettleUntil(120000, [&] { return test::PrintJobDone(file); });
}

TEST(GtkPreview, TheSecondPageZoomedAndPrintedTwiceOnAPrivateQueue) {
  testing::TempFolder folder;
  testing::TPrivateCupsd cupsd(folder.Path());
  if (!cupsd.Running()) GTEST_SKIP() << "no private CUPS server: " << cupsd.Failure();
  const std::filesystem::path device = folder / "out/job.pdf";
  ASSERT_EQ(cupsd.AddPdfQueue("TabrixPreview", device, true), "");
  setenv("XDG_CONFIG_HOME", folder.Path().c_str(), 1);
  test::TGtkDisplay display;
  if (!display.Started()) GTEST_SKIP() << "Xvfb could not start here";
  ASSERT_EQ(display.Failure(), "");
  cupsSetServer(cupsd.Socket().c_str());
  std::optional<TInstall> printing;
  printing.emplace(TProcessParts{nullptr, std::make_shared<TCupsPrinterBackend>(), MakePrintPdf});
  {
    const TControlModule controlModule;
    auto control = TCustomCellControl::CreateInvisible();
    control->LoadFromFile(Utf8ToUtf16(TABRIX_SOURCE_DIR "/examples/sample.zvk"));
    TCellReport report;
    report.SetBackGround(control.get());

    // The user acts as each form shows: the preview first, then the
    // print-setup form over it, then the preview again to close it; each
    // step once the form has followed the one before.
    int viewSeen = -1;
    double zoomSeen = 0, zoomStart = 0;
    TfmReportPreview* preview = nullptr;
    TfmPrintSetup* setup = nullptr;
    test::TSteps user(60000);
    user.Then(
            "the preview with the keyboard",
            [&] { return (preview = test::ActiveWithKeyboard<TfmReportPreview>()) != nullptr; },
            [&] {
              zoomStart = preview->ScaleKoefficient();
              test::Shell("xdotool key Next");
            })
        .Then(
            "page 2", [&] { return preview->CurrentView() == 1; },
            [&] { test::Shell("xdotool " + At(preview->tbZoomIn, 12, 12) + " click 1"); })
        .Then(
            "the first zoom", [&] { return preview->ScaleKoefficient() != zoomStart; },
            [] { test::Shell("xdotool click 1"); })
        .Then(
            "the second zoom", [&] { return std::abs(preview->ScaleKoefficient() - 1 / 1.69) < 1e-9; },
            [] { test::Shell("xdotool key ctrl+p"); })
        .Then(
            "the print setup with the keyboard",
            [&] { return (setup = test::ActiveWithKeyboard<TfmPrintSetup>()) != nullptr; },
            [&] { test::Shell("xdotool " + At(setup->edPages, 20, 10) + " click 1"); })
        .Then(
            "the pages field focused", [&] { return setup->edPages->Focused(); },
            [] { test::Shell("xdotool type 2-2"); })
        .Then(
            "the pages typed", [&] { return setup->edPages->Text() == u"2-2"; },
            [&] {
              TButtonEdit* copies = setup->edCopies;
              test::Shell("xdotool " + At(copies, copies->ClientWidth() - 6, 3) + " click 1");
            })
        .Then(
            "two copies", [&] { return setup->edCopies->Text() == u"2"; }, [] { test::Shell("xdotool key Return"); })
        .Then(
            "the preview again", [&] { return test::ActiveWithKeyboard<TfmReportPreview>() != nullptr; },
            [&] {
              viewSeen = preview->CurrentView();
              zoomSeen = preview->ScaleKoefficient();
              ShootScreen(preview->Handle(), "gtk-report-preview");
              test::Shell("xdotool key Escape");
            });
    report.Preview(u"Sample");
    EXPECT_EQ(user.Failure(), "");
    EXPECT_EQ(viewSeen, 1);
    EXPECT_NEAR(zoomSeen, 1 / 1.69, 1e-9);
    EXPECT_EQ(control->PrintingString(), u"numall2-2");
    EXPECT_EQ(control->CopyCount(), 2);
  }
  printing.reset();
  cupsSetServer(nullptr);

  ASSERT_TRUE(WaitForFile(device)) << cupsd.ErrorLog();
  const testing::PdfInfoResult info = testing::PdfInfo(device);
  ASSERT_TRUE(info.Ok);
  EXPECT_EQ(info.Pages, 2);
  for (int page = 1; page <= 2; ++page) {
    const std::string text = testing::PdfText(device, page, page);
    // The signature line closes the sample: page 2 only.
    EXPECT_NE(text.find("Chief accountant"), std::string::npos) << page << ": " << text;
  }
}

}  // namespace
}  // namespace tabrix
