// The printer-setup dialog on a real display: a private CUPS server with two
// queues, a private Xvfb, a form of ours in front, and the toolkit's print
// dialog opened over it and answered with keys as a person would.

#include <cups/cups.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "gtk/GtkTestSupport.h"
#include "platform/gtk/GtkBackend.h"
#include "platform/vcl/controls/Forms.h"
#include "platform/vcl/printers/PrinterSetupDialog.h"
#include "platform/vcl/printers/Printers.h"
#include "platform/vcl/printers/cups/CupsPrinters.h"
#include "support/PrivateCupsd.h"
#include "support/TempFolder.h"

namespace tabrix {
namespace {

constexpr const char* kDialogTitle = "Настройка печати";

// What a person does in the dialog once it is on the screen and its printer
// list has been read from the server: `actions` are xdotool commands, run
// beside the dialog's own loop.
void ActInDialogSoon(const std::string& actions) {
  const std::string script = std::string("(xdotool search --sync --onlyvisible --name '") + kDialogTitle +
                             "'; sleep 2; " + actions + ") >/dev/null 2>&1 &";
  ASSERT_EQ(std::system(script.c_str()), 0);
}

// A click on the second queue's row (the list shows "Print to File" and the
// two queues; without a window manager the dialog opens at the screen's
// top-left corner), then three copies: the field's mnemonic, its text
// replaced.
constexpr const char* kChooseSecondQueueAndThreeCopies =
    "xdotool mousemove 66 132 click 1; sleep 0.3; xdotool key --delay 150 alt+s ctrl+a 3 Tab";

TEST(GtkPrintDialog, ChoosesTheQueueAndTheCopiesOrLeavesAllAsItWas) {
  testing::TempFolder folder;
  testing::TPrivateCupsd cupsd(folder.Path());
  if (!cupsd.Running()) GTEST_SKIP() << "no private CUPS server: " << cupsd.Failure();
  ASSERT_EQ(cupsd.AddPdfQueue("TabrixFirst", folder / "out/first.pdf", true), "");
  ASSERT_EQ(cupsd.AddPdfQueue("TabrixSecond", folder / "out/second.pdf", false), "");
  // Both our printers and the toolkit's list come from the private server.
  setenv("CUPS_SERVER", cupsd.Socket().c_str(), 1);
  cupsSetServer(cupsd.Socket().c_str());
  UseCupsPrinters();
  test::TGtkDisplay display;
  if (!display.Started()) GTEST_SKIP() << "Xvfb could not start here";
  ASSERT_EQ(display.Failure(), "");

  TPrinter* printer = Printer();
  ASSERT_EQ(printer->Printers(), (std::vector<UnicodeString>{u"TabrixFirst", u"TabrixSecond"}));
  ASSERT_EQ(printer->PrinterIndex(), 0);
  {
    TForm form(nullptr);
    form.SetCaption(u"Отчёт");
    form.SetBounds(100, 100, 300, 200);
    form.Show();
    test::Settle(500);
    TPrinterSetupDialog dialog;

    // Another queue and two more copies, then Escape: nothing changes.
    ActInDialogSoon(std::string(kChooseSecondQueueAndThreeCopies) + "; xdotool key Escape");
    EXPECT_FALSE(dialog.Execute());
    EXPECT_EQ(printer->PrinterIndex(), 0);
    EXPECT_EQ(printer->Copies(), 1);
    EXPECT_FALSE(printer->Media());
    EXPECT_TRUE(IsWindowEnabled(form.Handle()));

    // The closed dialog's window must be gone before the next one is looked for.
    test::Settle(300);

    // The same, confirmed with Enter.
    ActInDialogSoon(std::string(kChooseSecondQueueAndThreeCopies) + "; xdotool key Return");
    EXPECT_TRUE(dialog.Execute());
    EXPECT_EQ(printer->PrinterIndex(), 1);
    EXPECT_EQ(printer->Copies(), 3);
    // The paper shown was the queue's own, and stays so.
    ASSERT_TRUE(printer->Media());
    EXPECT_EQ(printer->Media()->Width, printer->Destination().Media.Width);
    EXPECT_EQ(printer->Media()->Length, printer->Destination().Media.Length);
    EXPECT_EQ(printer->Orientation(), poPortrait);
    EXPECT_TRUE(IsWindowEnabled(form.Handle()));
  }
  SetPrinterBackend(nullptr);
  cupsSetServer(nullptr);
  unsetenv("CUPS_SERVER");
}

}  // namespace
}  // namespace tabrix
