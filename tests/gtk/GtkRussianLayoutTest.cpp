// The cell editor host on a real X display whose keyboard has the Russian
// layout first and active (setxkbmap -layout ru,us), as on the desktops of
// the program's users: every letter key types its Cyrillic letter, and the
// shortcuts still go by the key (Ctrl with the key of S saves, Ctrl with
// the keys of A, C and V select, copy and paste a cell's text), as Windows
// gives a letter key the same virtual key in every layout; Alt with the
// key of a menu's Cyrillic mnemonic opens the menu.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "document/Root.h"
#include "gtk/GtkCellEditorSupport.h"
#include "platform/win/strings/CodePages.h"

// After our headers: GLib defines TRUE and FALSE as macros.
#include <gdk/gdk.h>

namespace tabrix {
namespace {

using test::FindCell;
using test::SettleUntil;
using test::Shell;
using test::TSteps;

class GtkRussianLayout : public test::TEditorTest {
 protected:
  void SetUp() override {
    TEditorTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    ASSERT_TRUE(test::SetKeyboardLayouts(FDisplay.Display(), "ru,us"));
    // The program reads the new map once the server has announced it.
    ASSERT_TRUE(SettleUntil(20000, [] {
      return test::KeyboardGroupOf(GDK_KEY_Cyrillic_yeru) == 0 && test::KeyboardGroupOf(GDK_KEY_s) == 1;
    }));
  }

  // The sample open in the editor, `cell` of it selected.
  TCellEditorForm& OpenAt(const UnicodeString& text, TCell*& cell) {
    TCellEditorForm& form = OpenEditor(Folder / "sample.zvk");
    cell = FindCell(form.Control()->Root(), text);
    SelectCell(form.Control(), cell);
    return form;
  }
};

TEST_F(GtkRussianLayout, TypedTextIsCyrillicAndCtrlWithTheKeyOfSSavesIt) {
  TCell* cell = nullptr;
  TCellEditorForm& form = OpenAt(u"от 13.12.2026", cell);
  ASSERT_FALSE(HasFatalFailure());
  const UnicodeString typed = u"Счёт оплачен";
  ASSERT_EQ(Shell("xdotool type --delay 60 '" + Utf16ToUtf8(typed) + "' && xdotool key Return"), 0);
  SettleUntil(30000, [&] { return !form.Control()->EditorMode() && cell->GetText() == typed; });
  ASSERT_EQ(Utf16ToUtf8(cell->GetText()), Utf16ToUtf8(typed));
  ASSERT_TRUE(form.Control()->Modified());

  ASSERT_EQ(Shell("xdotool key ctrl+Cyrillic_yeru"), 0);
  EXPECT_TRUE(SettleUntil(20000, [&] { return !form.Control()->Modified(); })) << "Ctrl+Ы saved nothing";
  // What was saved is what was typed.
  form.OpenFile(Utf8ToUtf16((Folder / "sample.zvk").string()));
  EXPECT_NE(FindCell(form.Control()->Root(), typed), nullptr);
}

TEST_F(GtkRussianLayout, CtrlCAndCtrlVCopyACellsText) {
  TCell* source = nullptr;
  TCellEditorForm& form = OpenAt(u"Документ / Document", source);
  ASSERT_FALSE(HasFatalFailure());
  TCellControl* control = form.Control();
  TCell* target = FindCell(control->Root(), u"Контрагент / Counterparty");
  ASSERT_NE(target, nullptr);
  target->IncludeOutLines(TCellOutLines{olSingleLine});
  // Each key waits for what the one before opened or closed: the keys go
  // to whichever window has the focus when they come.
  TSteps user;
  user.Then("F2 on the source", [] { Shell("xdotool key F2"); })
      .Then(
          "Ctrl+Ф Ctrl+С Escape in its editor", [&] { return control->EditorMode(); },
          [] { Shell("xdotool key ctrl+Cyrillic_ef ctrl+Cyrillic_es Escape"); })
      .Then(
          "a click on the target", [&] { return !control->EditorMode(); },
          [&] { test::Click(control->ClientToScreen(test::Middle(target))); })
      .Then(
          "F2 on the target", [&] { return control->StoredSelectedCell() == target; }, [] { Shell("xdotool key F2"); })
      .Then(
          "Ctrl+Ф Ctrl+М Return in its editor", [&] { return control->EditorMode(); },
          [] { Shell("xdotool key ctrl+Cyrillic_ef ctrl+Cyrillic_em Return"); })
      .Then(
          "the editor closed", [&] { return !control->EditorMode(); }, [] {});
  SettleUntil(120000, [&] { return user.Over(); });
  EXPECT_EQ(user.Failure(), "");
  EXPECT_EQ(Utf16ToUtf8(target->GetText()), "Документ / Document");
  EXPECT_EQ(Utf16ToUtf8(source->GetText()), "Документ / Document");
}

// Alt with the key of A, which gives Ф here, opens "&Файл" (under a window
// manager, as a desktop has one).
TEST_F(GtkRussianLayout, AltWithTheMnemonicOpensTheFileMenu) {
  if (!StartWindowManager()) GTEST_SKIP() << "openbox could not start here";
  AltWithTheMnemonicOpensTheFileMenu(OpenEditor(Folder / "sample.zvk"));
}

}  // namespace
}  // namespace tabrix
