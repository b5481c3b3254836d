// The cell editor host's keys on a real X display with a window manager
// (openbox): Alt with a menu's mnemonic opens the menu, Alt+F4 taken by
// the window manager leaves no Alt held behind, and Enter and Escape typed
// in the print dialog's copies answer the dialog.

#include <gtest/gtest.h>

#include <filesystem>

#include "control/forms/fmPrintSetup.h"
#include "document/Root.h"
#include "gtk/GtkCellEditorSupport.h"
#include "support/PdfTools.h"

namespace tabrix {
namespace {

using GtkEditorMenuKeys = test::TEditorTest;
using test::FindCell;
using test::SettleUntil;
using test::Shell;
using test::TSteps;

// "&Файл" opens with Alt and the key of Ф, chosen in the Russian layout:
// the window manager takes neither Alt nor the key, and the menu bar finds
// the mnemonic in the WM_SYSCHAR that follows WM_SYSKEYDOWN.
TEST_F(GtkEditorMenuKeys, AltWithTheMnemonicOpensTheFileMenu) {
  if (!StartWindowManager()) GTEST_SKIP() << "openbox could not start here";
  AltWithTheMnemonicOpensTheFileMenu(OpenEditor(Folder / "sample.zvk"));
}

// The window manager closes the preview on Alt+F4: Alt went down in the
// preview, and its release came after the preview was gone. Text typed in
// the editor next is text, not Alt with letters (menu mnemonics).
TEST_F(GtkEditorMenuKeys, TextTypedAfterTheWindowManagerClosedThePreviewLandsInTheCell) {
  if (!StartWindowManager()) GTEST_SKIP() << "openbox could not start here";
  // The preview shows the pages of a printer.
  if (const std::string failed = StartPrinting("TabrixKeys", Folder / "out/printed.pdf"); !failed.empty())
    GTEST_SKIP() << failed;
  TCellEditorForm& form = OpenEditor(Folder / "sample.zvk");
  TCellControl* control = form.Control();
  ASSERT_TRUE(PreviewFromTheMenu(form, [](TSteps& user, TfmReportPreview*&) {
    user.Then("Alt+F4 to the window manager", [] { Shell("xdotool key alt+F4"); });
  }));
  TCell* cell = FindCell(control->Root(), u"от 13.12.2026");
  SelectCell(control, cell);
  ASSERT_TRUE(test::WaitKeyboard(form.Handle()));
  ASSERT_EQ(Shell("xdotool key F2 End && xdotool type ' typed' && xdotool key Return"), 0);
  const UnicodeString expected = u"от 13.12.2026 typed";
  SettleUntil(30000, [&] { return !control->EditorMode() && cell->GetText() == expected; });
  EXPECT_EQ(cell->GetText(), expected);
  Shot(form, "typed");
  control->SetModified(false);
}

// In the preview, Ctrl+P, a click in "Число копий", 2 typed over the 1:
// Escape closes the print dialog and prints nothing, Return prints two
// copies (collated: the pages of the document twice over). The field once
// kept both keys for itself.
TEST_F(GtkEditorMenuKeys, EnterAndEscapeTypedInThePrintDialogsCopiesAnswerTheDialog) {
  if (!testing::HaveTool("pdftotext")) GTEST_SKIP() << "no pdftotext";
  if (!StartWindowManager()) GTEST_SKIP() << "openbox could not start here";
  const std::filesystem::path printed = Folder / "out/printed.pdf";
  if (const std::string failed = StartPrinting("TabrixCopies", printed); !failed.empty()) GTEST_SKIP() << failed;
  TCellEditorForm& form = OpenEditor(Folder / "sample.zvk");
  TfmPrintSetup* dialog = nullptr;
  ASSERT_TRUE(PreviewFromTheMenu(
      form,
      [&](TSteps& user, TfmReportPreview*& preview) {
        for (const std::string key : {"Escape", "Return"}) {
          user.Then("Ctrl+P before " + key, [] { Shell("xdotool key ctrl+p"); })
              .Then(
                  "the print dialog with the keyboard before " + key,
                  [&] { return (dialog = test::ActiveWithKeyboard<TfmPrintSetup>()) != nullptr; },
                  [&] { test::Click(dialog->edCopies->ClientToScreen(TPoint(8, dialog->edCopies->Height() / 2))); })
              .Then(
                  "the copies field focused before " + key, [&] { return dialog->edCopies->Focused(); },
                  [] { Shell("xdotool key End BackSpace 2"); })
              .Then(
                  "2 copies typed before " + key, [&] { return dialog->edCopies->Text() == u"2"; },
                  [&, key] {
                    Picture(*dialog, "print-dialog-before-" + key);
                    Shell("xdotool key " + key);
                  })
              .Then(
                  "the dialog closed by " + key, [&] { return Screen().ActiveForm() == preview; }, [] {});
          // Escape printed nothing.
          if (key == "Escape") user.Then("nothing printed", [&] { EXPECT_FALSE(std::filesystem::exists(printed)); });
        }
        user.Then(
            "the job printed", [&] { return test::PrintJobDone(printed); }, [] { Shell("xdotool key Escape"); });
      },
      120000));
  ASSERT_TRUE(test::PrintJobDone(printed)) << CupsLog();
  const int pages = testing::PdfInfo(printed).Pages;
  ASSERT_EQ(pages % 2, 0) << pages;
  ASSERT_GE(pages, 2);
  EXPECT_EQ(testing::PdfText(printed, 1, 1), testing::PdfText(printed, pages / 2 + 1, pages / 2 + 1));
  form.Control()->SetModified(false);
}

}  // namespace
}  // namespace tabrix
