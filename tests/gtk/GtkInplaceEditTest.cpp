// In-place editing on a real X display: the host switches spell checking on
// (message 7783 to the text editor), xdotool types a misspelled Russian word
// on a cell of the bundled sample, the screen shows the red underline under
// it; the mistake is corrected by typing, the underline goes, Enter commits
// and the cell shows the corrected text.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "control/CellControl.h"
#include "control/ImageMenus.h"
#include "control/InplaceEdit.h"
#include "control/editors/EditorResources.h"
#include "control/spell/HunSpell.h"
#include "document/Root.h"
#include "gtk/GtkTestSupport.h"
#include "platform/win/strings/CodePages.h"

namespace tabrix {
namespace {

using test::Click;
using test::RedPixels;
using test::SettleUntil;
using test::Shell;
using test::TXwd;
using test::WriteWindowShot;

// The editor resources for the test's length, released before the display
// closes, also when an assertion ends the test early.
struct TSession {
  TSession() {
    InitImageMenus();
    InitEditorResources();
  }
  ~TSession() {
    DoneEditorResources();
    DoneImageMenus();
  }
};

using GtkInplaceEdit = test::TDisplayTest;

TEST_F(GtkInplaceEdit, SpellingUnderlineInTheTextEditorOnTheSample) {
  const std::filesystem::path sample = std::filesystem::path(TABRIX_SOURCE_DIR) / "examples" / "sample.zvk";
  if (!std::filesystem::exists(sample)) GTEST_SKIP() << "no " << sample;
  if (!std::filesystem::exists(std::string(kSystemDictionaryFolder) + "/ru_RU.dic"))
    GTEST_SKIP() << "no Russian dictionary in " << kSystemDictionaryFolder;
  const TSession session;

  {
    TForm form(nullptr);
    test::SetUpForm(form, u"Правка", 100, 100, 740, 260);
    auto* control = test::PlaceControl<TCellControl>(form, 10, 10, 720, 200);
    control->LoadFromFile(Utf8ToUtf16(sample.string()));
    TCellControlOptions options = control->Options();
    options.Include(rpEditing);
    control->SetOptions(options);
    ASSERT_TRUE(test::ShowOnScreen(form));
    control->SetFocus();
    control->UpdateScrollBars();

    // The column title "Контрагент / Counter", made single-line so that
    // Enter commits.
    TCell* cell = control->Root()->GetPointCell(320, 85);
    ASSERT_NE(cell, nullptr);
    ASSERT_FALSE(cell->HasOutLine(olRichText));
    cell->IncludeOutLines(TCellOutLines{olSingleLine});
    ASSERT_EQ(Click(control->ClientToScreen(TPoint(320, 85))), 0);
    SettleUntil(3000, [&] { return control->StoredSelectedCell() == cell; });
    ASSERT_EQ(control->StoredSelectedCell(), cell);

    // The host switches spell checking on through the text editor.
    TTextInplaceEdit* editor = control->TextEditor();
    SendMessageW(editor->Handle(), BEM_SPELLCHECK, 0, 1);
    ASSERT_TRUE(SpellCheckActive());
    // The dictionaries load before the typing starts, so that no key waits
    // for them.
    SpellChecker()->LoadAllDictionaries();

    // The first letter typed on the selected cell opens the editor.
    ASSERT_EQ(Shell("xdotool type --delay 60 'превет'"), 0);
    SettleUntil(20000, [&] { return editor->Text() == u"превет"; });
    ASSERT_TRUE(control->EditorMode());
    ASSERT_EQ(editor->Text(), u"превет");
    // The underline is on the screen once it shows the form's surface.
    TXwd xwd;
    const auto redOnScreen = [&] {
      std::string first;
      return test::WaitScreenShows(form.Handle(), xwd, first) ? RedPixels(xwd, editor, editor->ClientRect()) : -1;
    };
    SettleUntil(20000, [&] { return MisspelledWords()->Count() == 1 && redOnScreen() > 10; });
    ASSERT_EQ(MisspelledWords()->Count(), 1);
    EXPECT_EQ(MisspelledWords()->Strings(0), u"превет");
    EXPECT_FALSE(WriteWindowShot(xwd, form.Handle(), "gtk-inplace-misspelled").empty());
    EXPECT_GT(RedPixels(xwd, editor, editor->ClientRect()), 10) << "no red underline under the word";

    // Corrected by typing: the second letter becomes "и".
    ASSERT_EQ(Shell("xdotool key Home Right Right Delete && xdotool type 'и'"), 0);
    SettleUntil(10000, [&] { return editor->Text() == u"привет"; });
    ASSERT_EQ(editor->Text(), u"привет");
    SettleUntil(20000, [&] { return MisspelledWords()->Count() == 0 && redOnScreen() == 0; });
    EXPECT_EQ(MisspelledWords()->Count(), 0);
    EXPECT_FALSE(WriteWindowShot(xwd, form.Handle(), "gtk-inplace-corrected").empty());
    EXPECT_EQ(RedPixels(xwd, editor, editor->ClientRect()), 0);

    // Enter commits; the cell shows the text.
    ASSERT_EQ(Shell("xdotool key Return"), 0);
    SettleUntil(5000, [&] { return !control->EditorMode(); });
    EXPECT_FALSE(control->EditorMode());
    EXPECT_EQ(cell->GetText(), u"привет");
    std::string first;
    EXPECT_TRUE(test::WaitScreenShows(form.Handle(), xwd, first)) << first;
    EXPECT_FALSE(WriteWindowShot(xwd, form.Handle(), "gtk-inplace-committed").empty());

    SendMessageW(editor->Handle(), BEM_SPELLCHECK, 0, 0);
  }
}

}  // namespace
}  // namespace tabrix
