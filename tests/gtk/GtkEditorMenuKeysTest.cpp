// The cell editor host's menu bar from the keyboard on a real X display
// with a window manager (openbox): Alt with a menu's mnemonic opens it.

#include <gtest/gtest.h>

#include "gtk/GtkCellEditorSupport.h"
#include "platform/win/window/Menus.h"

namespace tabrix {
namespace {

using test::SettleUntil;
using test::Shell;
using test::TSteps;

using GtkEditorMenuKeys = test::TEditorTest;

// "&Файл" opens with Alt and the key of Ф, chosen in the Russian layout:
// the window manager takes neither Alt nor the key, and the menu bar finds
// the mnemonic in the WM_SYSCHAR that follows WM_SYSKEYDOWN.
TEST_F(GtkEditorMenuKeys, AltWithTheMnemonicOpensTheFileMenu) {
  if (!StartWindowManager()) GTEST_SKIP() << "openbox could not start here";
  TCellEditorForm& form = OpenEditor(Folder / "sample.zvk");
  TSteps user;
  user.Then("Alt+Ф", [] { Shell("xdotool key alt+Cyrillic_ef"); })
      .Then("the File menu open", [] { return TrackedMenuWindow() != HWND(); },
            [&] {
              Picture(form, "file-menu");
              Shell("xdotool key Escape Escape");
            })
      .Then("the menu closed", [] { return TrackedMenuWindow() == HWND(); }, [] {});
  SettleUntil(120000, [&] { return user.Over(); });
  EXPECT_EQ(user.Failure(), "");
}

}  // namespace
}  // namespace tabrix
