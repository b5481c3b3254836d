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

// What a person does in the dialog once it is on the screen and has
// chosen the printer it shows first from the list read from the server:
// `actions`, run inside the dialog's loop.
void ActInDialog(test::TSteps& user, const std::string& actions) {
  user.Then("the dialog with its printer", [] { return test::ToolkitPrintDialogReady(kDialogTitle); },
            [=] { test::Shell(actions); });
}

// A click on the second queue's row (the list shows "Print to File" and the
// two queues; without a window manager the dialog opens at the screen's
// top-left corner), then three copies: the field's mnemonic, its text
// replaced.
constexpr const char* kChooseSecondQueueAndThreeCopies =
    "xdotool mousemove 66 132 click 1 && xdotool key alt+s ctrl+a 3 Tab";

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
    ASSERT_TRUE(test::ShowOnScreen(form));
    TPrinterSetupDialog dialog;

    // Another queue and two more copies, then Escape: nothing changes.
    {
      test::TSteps user;
      ActInDialog(user, std::string(kChooseSecondQueueAndThreeCopies) + " && xdotool key Escape");
      EXPECT_FALSE(dialog.Execute());
      EXPECT_EQ(user.Failure(), "");
    }
    EXPECT_EQ(printer->PrinterIndex(), 0);
    EXPECT_EQ(printer->Copies(), 1);
    EXPECT_FALSE(printer->Media());
    EXPECT_TRUE(IsWindowEnabled(form.Handle()));

    // The closed dialog's window is gone before the next one is looked for.
    ASSERT_TRUE(test::SettleUntil(20000, [] { return !test::ToolkitWindowShown(kDialogTitle); }));

    // The same, confirmed with Enter.
    {
      test::TSteps user;
      ActInDialog(user, std::string(kChooseSecondQueueAndThreeCopies) + " && xdotool key Return");
      EXPECT_TRUE(dialog.Execute());
      EXPECT_EQ(user.Failure(), "");
    }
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
