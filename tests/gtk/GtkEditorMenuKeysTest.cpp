// The cell editor host's menu bar from the keyboard on a real X display
// with a window manager (openbox): Alt with a menu's mnemonic opens it.

#include <gtest/gtest.h>

#include "gtk/GtkCellEditorSupport.h"

namespace tabrix {
namespace {

using GtkEditorMenuKeys = test::TEditorTest;

// "&Файл" opens with Alt and the key of Ф, chosen in the Russian layout:
// the window manager takes neither Alt nor the key, and the menu bar finds
// the mnemonic in the WM_SYSCHAR that follows WM_SYSKEYDOWN.
TEST_F(GtkEditorMenuKeys, AltWithTheMnemonicOpensTheFileMenu) {
  if (!StartWindowManager()) GTEST_SKIP() << "openbox could not start here";
  AltWithTheMnemonicOpensTheFileMenu(OpenEditor(Folder / "sample.zvk"));
}

}  // namespace
}  // namespace tabrix
