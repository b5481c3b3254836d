// The cell editor host's keys on a real X display with a window manager
// (openbox): Alt with a menu's mnemonic opens the menu, and Alt+F4 taken by
// the window manager leaves no Alt held behind.

#include <gtest/gtest.h>

#include "document/Root.h"
#include "gtk/GtkCellEditorSupport.h"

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

}  // namespace
}  // namespace tabrix
