// In-place editing on a real X display: the host switches spell checking on
// (message 7783 to the text editor), xdotool types a misspelled Russian word
// on a cell of the bundled sample, the screen shows the red underline under
// it; the mistake is corrected by typing, the underline goes, Enter commits
// and the cell shows the corrected text. The keys GTK's simple input method
// uses up for its Unicode entry never reach the editor as themselves.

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

// After our headers: GLib defines TRUE and FALSE as macros.
#include <gtk/gtk.h>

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

std::filesystem::path Sample() { return std::filesystem::path(TABRIX_SOURCE_DIR) / "examples" / "sample.zvk"; }

// The bundled sample in an editing cell control on `form`, on the screen
// with the keyboard; its column title "Контрагент / Counter", in the text
// editor and made single-line so that Enter ends its edit, selected by a
// click.
void SelectTitleOfSample(TForm& form, TCellControl*& control, TCell*& cell) {
  test::SetUpForm(form, u"Правка", 100, 100, 740, 260);
  control = test::PlaceControl<TCellControl>(form, 10, 10, 720, 200);
  control->LoadFromFile(Utf8ToUtf16(Sample().string()));
  TCellControlOptions options = control->Options();
  options.Include(rpEditing);
  control->SetOptions(options);
  ASSERT_TRUE(test::ShowOnScreen(form));
  control->SetFocus();
  control->UpdateScrollBars();

  cell = control->Root()->GetPointCell(320, 85);
  ASSERT_NE(cell, nullptr);
  ASSERT_FALSE(cell->HasOutLine(olRichText));
  cell->IncludeOutLines(TCellOutLines{olSingleLine});
  ASSERT_EQ(Click(control->ClientToScreen(TPoint(320, 85))), 0);
  SettleUntil(3000, [&] { return control->StoredSelectedCell() == cell; });
  ASSERT_EQ(control->StoredSelectedCell(), cell);
}

using GtkInplaceEdit = test::TDisplayTest;

TEST_F(GtkInplaceEdit, SpellingUnderlineInTheTextEditorOnTheSample) {
  if (!std::filesystem::exists(Sample())) GTEST_SKIP() << "no " << Sample();
  if (!std::filesystem::exists(std::string(kSystemDictionaryFolder) + "/ru_RU.dic"))
    GTEST_SKIP() << "no Russian dictionary in " << kSystemDictionaryFolder;
  const TSession session;

  {
    TForm form(nullptr);
    TCellControl* control = nullptr;
    TCell* cell = nullptr;
    SelectTitleOfSample(form, control, cell);
    ASSERT_FALSE(HasFatalFailure());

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

// Ctrl+Shift+U with hex digits is the simple input method's Unicode entry:
// Return ends the entry and types its character, Escape drops the entry.
// Either key is the input method's alone: it neither ends nor cancels the
// cell's edit, nor types a line break. "в" typed after it shows where the
// edit stands.
TEST(GtkInplaceEditInputMethod, KeysThatEndTheUnicodeEntryStayWithTheInputMethod) {
  if (!std::filesystem::exists(Sample())) GTEST_SKIP() << "no " << Sample();
  test::TGtkDisplay display("1920x1440x24", gtk_im_context_simple_new());
  if (!display.Started()) GTEST_SKIP() << "Xvfb could not start here";
  ASSERT_EQ(display.Failure(), "");
  const TSession session;
  {
    TForm form(nullptr);
    TCellControl* control = nullptr;
    TCell* cell = nullptr;
    SelectTitleOfSample(form, control, cell);
    ASSERT_FALSE(HasFatalFailure());
    TTextInplaceEdit* editor = control->TextEditor();

    const struct {
      const char* endKey;
      const char16_t* text;
    } cases[] = {{"Return", u"абжв"}, {"Escape", u"абв"}};
    for (const auto& c : cases) {
      SCOPED_TRACE(c.endKey);
      // The first letter typed on the selected cell opens the editor.
      ASSERT_EQ(Shell("xdotool type --delay 60 'аб'"), 0);
      SettleUntil(20000, [&] { return control->EditorMode() && editor->Text() == u"аб"; });
      ASSERT_EQ(Utf16ToUtf8(editor->Text()), "аб");
      ASSERT_EQ(Shell(std::string("xdotool key ctrl+shift+u 0 4 3 6 ") + c.endKey + " && xdotool type 'в'"), 0);
      SettleUntil(20000, [&] { return !editor->Text().empty() && editor->Text().back() == u'в'; });
      EXPECT_TRUE(control->EditorMode());
      EXPECT_EQ(Utf16ToUtf8(editor->Text()), Utf16ToUtf8(c.text));
      TXwd xwd;
      std::string first;
      EXPECT_TRUE(test::WaitScreenShows(form.Handle(), xwd, first)) << first;
      EXPECT_FALSE(WriteWindowShot(xwd, form.Handle(), std::string("gtk-inplace-unicode-entry-") + c.endKey).empty());
      // Escape cancels this edit: the next case starts on the old text.
      ASSERT_EQ(Shell("xdotool key Escape"), 0);
      SettleUntil(5000, [&] { return !control->EditorMode(); });
      ASSERT_FALSE(control->EditorMode());
    }
  }
}

}  // namespace
}  // namespace tabrix
