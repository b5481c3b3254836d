// The print-setup form headless, as a person uses it: the printer list and
// its state, the pages and the parity, and what reaches the printer when
// the report prints through it.

#include <gtest/gtest.h>

#include "ReportFormsFixture.h"
#include "control/forms/fmPrintSetup.h"
#include "platform/vcl/printers/Printers.h"

namespace tabrix::test {
namespace {

using PrintSetup = ReportForms;

TEST_F(PrintSetup, ShowsThePrintersAndTheirState) {
  // The backend change is refreshed into Printer() before the form is built, so Lab reads as busy
  // and Office, the default from SetUp, reads as free.
  printers->Backend->List[1].Processing = true;
  Printer()->Refresh();
  TfmPrintSetup form(nullptr);
  // OnForm only queues the script. It runs once form.Execute below enters its modal loop, so it
  // must be set before Execute.
  OnForm<TfmPrintSetup>([&](TfmPrintSetup* f) {
    // Writes a PNG for a person to look at; it checks nothing.
    Shoot(f, "print-setup");
    EXPECT_EQ(f->Caption(), u"Печать...");
    // Asserted first, so that a shorter list ends the script before Get reads past it.
    ASSERT_EQ(f->cboxPrinters->Items()->Count(), 2);
    EXPECT_EQ(f->cboxPrinters->Items()->Get(0), u"Office");
    EXPECT_EQ(f->cboxPrinters->Items()->Get(1), u"Lab");
    // Index 0 is Office, the default printer set in SetUp.
    EXPECT_EQ(f->cboxPrinters->ItemIndex(), 0);
    EXPECT_EQ(f->lbStatus->Caption(), u"свободен");
    EXPECT_TRUE(f->rbAllPages->Checked());
    EXPECT_EQ(f->rgRange->ItemIndex(), 0);
    // The busy printer, chosen from the keyboard, is selected at once.
    f->cboxPrinters->SetFocus();
    user.Key(VK_DOWN);
    EXPECT_EQ(f->cboxPrinters->ItemIndex(), 1);
    // The global printer index follows the combo box before OK, which is why a cancel has to
    // restore it.
    EXPECT_EQ(Printer()->PrinterIndex(), 1);
    EXPECT_EQ(f->lbStatus->Caption(), u"занят");
    user.Key(VK_ESCAPE, u"\x1b");
  });
  // The argument decides whether the current-page button can be used: with false, as in the test
  // further down, it is disabled.
  EXPECT_FALSE(form.Execute(true));
  // Cancelled: the printer chosen before is back.
  EXPECT_EQ(Printer()->PrinterIndex(), 0);
}

// OK confirms the keyboard choice, so index 1 survives Execute, unlike the cancel in the test
// above.
TEST_F(PrintSetup, PrintKeepsTheChosenPrinter) {
  TfmPrintSetup form(nullptr);
  OnForm<TfmPrintSetup>([&](TfmPrintSetup* f) {
    f->cboxPrinters->SetFocus();
    user.Key(VK_DOWN);
    Click(f->butOk);
  });
  EXPECT_TRUE(form.Execute(true));
  EXPECT_EQ(Printer()->PrinterIndex(), 1);
}

TEST_F(PrintSetup, TypingPagesChoosesNumbersAndClearingThemAll) {
  TfmPrintSetup form(nullptr);
  OnForm<TfmPrintSetup>([&](TfmPrintSetup* f) {
    // Current page is checked first so that the checks below show that typing takes it over and
    // that clearing falls back to All, not to it.
    Click(f->rbCurrentPage);
    EXPECT_TRUE(f->rbCurrentPage->Checked());
    f->edPages->SetFocus();
    user.Type(u"4");
    EXPECT_TRUE(f->rbPageNumbers->Checked());
    EXPECT_FALSE(f->rbCurrentPage->Checked());
    // The field held only "4", so one Backspace empties it.
    user.Key(VK_BACK, u"\b");
    EXPECT_EQ(f->edPages->Text(), u"");
    EXPECT_TRUE(f->rbAllPages->Checked());
    // Enter prints.
    user.Key(VK_RETURN, u"\r");
  });
  EXPECT_TRUE(form.Execute(true));
}

TEST_F(PrintSetup, WithoutACurrentPageItsButtonCannotBeChosen) {
  TfmPrintSetup form(nullptr);
  OnForm<TfmPrintSetup>([&](TfmPrintSetup* f) {
    EXPECT_FALSE(f->rbCurrentPage->Enabled());
    // The click lands on a disabled button and changes nothing, so All pages stays checked.
    Click(f->rbCurrentPage);
    EXPECT_FALSE(f->rbCurrentPage->Checked());
    EXPECT_TRUE(f->rbAllPages->Checked());
    Click(f->btnCancel);
  });
  EXPECT_FALSE(form.Execute(false));
}

TEST_F(PrintSetup, TheCopiesShowTheReportsCountAndGoBackToIt) {
  report.SetCopyCount(2);
  // No form object here: PrintWithPrintSetup shows the form itself, so the script is queued before
  // that call.
  OnForm<TfmPrintSetup>([&](TfmPrintSetup* f) {
    EXPECT_EQ(f->edCopies->Text(), u"2");
    // The point 6 pixels in from the right edge and 3 down lands where a click raises the count by
    // one: 2 becomes 3.
    ClickAt(f->edCopies, f->edCopies->ClientWidth() - 6, 3);
    EXPECT_EQ(f->edCopies->Text(), u"3");
    Click(f->butOk);
  });
  // OK writes the form's count back to the report and sends one job carrying that many copies.
  report.PrintWithPrintSetup(u"Отчет", 1);
  EXPECT_EQ(report.CopyCount(), 3);
  ASSERT_EQ(printers->Jobs().size(), 1u);
  EXPECT_EQ(printers->Jobs()[0].Copies, 3);
  // Cancelled, the count stays.
  OnForm<TfmPrintSetup>([&](TfmPrintSetup* f) {
    // SetText bypasses the keyboard; the Cancel below throws the value away anyway.
    f->edCopies->SetText(u"7");
    Click(f->btnCancel);
  });
  report.PrintWithPrintSetup(u"Отчет", 1);
  EXPECT_EQ(report.CopyCount(), 3);
  // Still the one job from before: cancelling prints nothing.
  EXPECT_EQ(printers->Jobs().size(), 1u);
}

// The copies typed into their field, then Enter prints them and Escape
// leaves the form with the count as it was: the field leaves both keys to
// the form's buttons.
TEST_F(PrintSetup, EnterInTheCopiesPrintsThemAndEscapeCancels) {
  struct Case {
    const char* what;
    int key;
    const char16_t* typed;
    int copies;
    std::size_t jobs;
  };
  const Case cases[] = {
      {"Enter", VK_RETURN, u"\r", 2, 1},
      {"Escape", VK_ESCAPE, u"\x1b", 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Count and jobs are reset for each case; otherwise the Escape case would still see the job
    // printed by Enter.
    report.SetCopyCount(1);
    printers->Jobs().clear();
    OnForm<TfmPrintSetup>([&](TfmPrintSetup* f) {
      // Entering the field selects its text: the 2 replaces the 1.
      f->edCopies->SetFocus();
      user.Type(u"2");
      EXPECT_EQ(f->edCopies->Text(), u"2");
      user.Key(c.key, c.typed);
      // If the key left the form open, Cancel closes it so that the modal loop ends and the case
      // fails instead of hanging.
      if (f->ModalResult == mrNone) {
        ADD_FAILURE() << "the key left the form open";
        Click(f->btnCancel);
      }
    });
    report.PrintWithPrintSetup(u"Отчет", 1);
    EXPECT_EQ(report.CopyCount(), c.copies);
    ASSERT_EQ(printers->Jobs().size(), c.jobs);
    // Only Enter prints, and its job carries the typed 2.
    if (c.jobs) {
      EXPECT_EQ(printers->Jobs()[0].Copies, 2);
    }
  }
}

// Printing from outside a preview has no current page: a stored "cur"
// range shows its button checked but disabled and prints the first page.
TEST_F(PrintSetup, AStoredCurrentPageWithoutOnePrintsTheFirst) {
  // The trailing 2 names a current page that report.Print does not have; the stored string comes
  // back as "curall1" and only the first row prints.
  document->SetPrintingString(u"curall2");
  OnForm<TfmPrintSetup>([&](TfmPrintSetup* f) {
    EXPECT_TRUE(f->rbCurrentPage->Checked());
    EXPECT_FALSE(f->rbCurrentPage->Enabled());
    Click(f->butOk);
  });
  report.Print(u"Отчет");
  EXPECT_EQ(document->PrintingString(), u"curall1");
  ASSERT_EQ(printers->Jobs().size(), 1u);
  ASSERT_EQ(printers->Jobs()[0].Pages.size(), 1u);
  EXPECT_EQ(DrawnTexts(printers->Jobs()[0].Pages[0]->Handle()), std::vector<std::u16string>{u"R0"});
}

// The report fills the form from its range and stores what the user left;
// only the pages of the range reach the printer.
struct TRangeCase {
  // Name labels the case in test output, both through PrintTo and through the name generator.
  const char* Name;
  const char16_t* Stored;
  // Runs inside the form's script before OK; it may click controls or only check what the form
  // shows.
  std::function<void(ReportForms&, TfmPrintSetup*)> Choose;
  const char16_t* Range;
  // Row texts in the order drawn, across every page of the job.
  std::vector<std::u16string> Printed;
};

// Lets gtest print a case by its name instead of dumping the struct's bytes, std::function
// included.
void PrintTo(const TRangeCase& c, std::ostream* os) { *os << c.Name; }

class PrintSetupRanges : public ReportForms, public ::testing::WithParamInterface<TRangeCase> {};

TEST_P(PrintSetupRanges, TheChoicesBecomeTheDocumentsRange) {
  const TRangeCase& c = GetParam();
  // Four one-page rows replace SetUp's three, so the odd pages (R0, R2) and the even pages (R1,
  // R3) differ.
  MakeDocument({u"R0", u"R1", u"R2", u"R3"});
  document->SetPrintingString(c.Stored);
  OnForm<TfmPrintSetup>([&](TfmPrintSetup* f) {
    c.Choose(*this, f);
    Click(f->butOk);
  });
  // The 2 is the current page: the CurrentPage case stores "curall2" and prints R1, the second
  // row.
  report.PrintWithPrintSetup(u"Отчет", 2);
  EXPECT_EQ(document->PrintingString(), c.Range);
  ASSERT_EQ(printers->Jobs().size(), 1u);
  std::vector<std::u16string> printed;
  for (const auto& page : printers->Jobs()[0].Pages)
    for (const std::u16string& text : DrawnTexts(page->Handle())) printed.push_back(text);
  EXPECT_EQ(printed, c.Printed);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PrintSetupRanges,
    ::testing::Values(
        TRangeCase{"AllAsItIs", u"", [](ReportForms&, TfmPrintSetup*) {}, u"allall", {u"R0", u"R1", u"R2", u"R3"}},
        TRangeCase{"CurrentPage",
                   u"",
                   [](ReportForms& t, TfmPrintSetup* f) { t.Click(f->rbCurrentPage); },
                   u"curall2",
                   {u"R1"}},
        TRangeCase{"OddOfAList",
                   u"",
                   [](ReportForms& t, TfmPrintSetup* f) {
                     // With pages 1-4 and the odd radio button (index 1), pages 1 and 3 print: R0
                     // and R2.
                     f->edPages->SetFocus();
                     t.user.Type(u"1-4");
                     t.Click(f->rgRange->Buttons(1));
                   },
                   u"numodd1-4",
                   {u"R0", u"R2"}},
        TRangeCase{"EvenOfAll",
                   u"",
                   [](ReportForms& t, TfmPrintSetup* f) { t.Click(f->rgRange->Buttons(2)); },
                   u"allevn",
                   {u"R1", u"R3"}},
        TRangeCase{"StoredListShown",
                   u"numevn1,3-4",
                   [](ReportForms&, TfmPrintSetup* f) {
                     // The stored list names pages 1, 3 and 4; of these only 4 is even, so only R3
                     // prints.
                     EXPECT_TRUE(f->rbPageNumbers->Checked());
                     EXPECT_EQ(f->edPages->Text(), u"1,3-4");
                     EXPECT_EQ(f->rgRange->ItemIndex(), 2);
                   },
                   u"numevn1,3-4",
                   {u"R3"}},
        TRangeCase{"StoredCurrentBackToAll",
                   u"curodd3",
                   [](ReportForms& t, TfmPrintSetup* f) {
                     // The stored "cur" and "odd" parts are shown; choosing All and parity index 0
                     // stores "allall".
                     EXPECT_TRUE(f->rbCurrentPage->Checked());
                     EXPECT_EQ(f->rgRange->ItemIndex(), 1);
                     t.Click(f->rbAllPages);
                     t.Click(f->rgRange->Buttons(0));
                   },
                   u"allall",
                   {u"R0", u"R1", u"R2", u"R3"}}),
    [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace tabrix::test
