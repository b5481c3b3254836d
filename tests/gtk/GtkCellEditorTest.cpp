// The cell editor host (examples/cell-editor) on a real X display, walked
// the way a person walks it, with xdotool, one test a stage: the sample
// opens and its first page shows as the window system composed it; a typed
// Russian sentence lands in a cell; spell checking, switched on through the
// host, underlines a misspelled word in red until it is corrected; a pick
// list is opened and an item chosen with the keyboard; a column is widened
// by dragging its edge; two cells marked with Shift are made bold through
// the cell menu; the preview shows page 2 and prints it to a queue of a
// private CUPS server; the unsaved-changes question keeps the form open
// when cancelled; the document is saved under a new name through the file
// chooser, the form closed from its menu, the saved file converted with
// zvk2pdf (the PDF holds the edited texts) and opened again.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "control/InplaceEdit.h"
#include "control/editors/EditorResources.h"
#include "control/spell/HunSpell.h"
#include "document/Root.h"
#include "foundation/ControlLook.h"
#include "gtk/GtkCellEditorSupport.h"
#include "support/PdfTools.h"

namespace tabrix {
namespace {

namespace fs = std::filesystem;
using test::At;
using test::Click;
using test::FindCell;
using test::Middle;
using test::RedPixels;
using test::SettleUntil;
using test::Shell;
using test::TSteps;
using test::TXwd;

const UnicodeString kSentence = u"Оплата получена полностью";
const UnicodeString kChosen = u"Плательщик / Payer";

class GtkCellEditor : public test::TEditorTest {
 protected:
  // The sample open in the editor, its control focused.
  TCellEditorForm& OpenSample() {
    TCellEditorForm& form = OpenEditor(Folder / "sample.zvk");
    Control = form.Control();
    return form;
  }
  // `cell` made one-line (Return ends its edit) and clicked.
  void Select(TCell* cell) { SelectCell(Control, cell); }

  TCellControl* Control = nullptr;
};

TEST_F(GtkCellEditor, TheFirstPageShowsAsComposed) {
  TCellEditorForm& form = OpenSample();
  Shot(form, "opened");
  EXPECT_NE(FindCell(Control->Root(), u"№"), nullptr);
  EXPECT_FALSE(Control->Modified());
}

TEST_F(GtkCellEditor, ATypedRussianSentenceLandsInTheClickedCell) {
  TCellEditorForm& form = OpenSample();
  TCell* typed = FindCell(Control->Root(), u"от 13.12.2026");
  Select(typed);
  ASSERT_EQ(Shell("xdotool type --delay 60 '" + Utf16ToUtf8(kSentence) + "' && xdotool key Return"), 0);
  SettleUntil(30000, [&] { return !Control->EditorMode() && typed->GetText() == kSentence; });
  EXPECT_EQ(typed->GetText(), kSentence);
  EXPECT_TRUE(Control->Modified());
  Shot(form, "typed");
}

TEST_F(GtkCellEditor, SpellCheckingUnderlinesAMisspelledWordUntilItIsCorrected) {
  if (!fs::exists(std::string(kSystemDictionaryFolder) + "/ru_RU.dic"))
    GTEST_SKIP() << "no Russian dictionary in " << kSystemDictionaryFolder;
  TCellEditorForm& form = OpenSample();
  TCell* cell = FindCell(Control->Root(), u"Сумма, руб.");
  form.SetSpellChecking(true);
  ASSERT_TRUE(form.SpellChecking());
  Select(cell);
  TTextInplaceEdit* editor = Control->TextEditor();
  // The underline is on the screen once it shows the editor's surface.
  TXwd xwd;
  const auto redOnScreen = [&] {
    std::string first;
    return test::WaitScreenShows(form.Handle(), xwd, first) ? RedPixels(xwd, editor, editor->ClientRect()) : -1;
  };
  ASSERT_EQ(Shell("xdotool type --delay 60 'превет'"), 0);
  ASSERT_TRUE(SettleUntil(20000, [&] { return editor->Text() == u"превет"; })) << Utf16ToUtf8(editor->Text());
  SettleUntil(20000, [&] { return redOnScreen() > 10; });
  EXPECT_GT(RedPixels(xwd, editor, editor->ClientRect()), 10) << "no red underline under the word";
  // The caret blinks in the editor: the picture is only for a person.
  Picture(form, "misspelled");
  ASSERT_EQ(Shell("xdotool key Home Right Right Delete && xdotool type 'и'"), 0);
  ASSERT_TRUE(SettleUntil(20000, [&] { return editor->Text() == u"привет"; })) << Utf16ToUtf8(editor->Text());
  SettleUntil(20000, [&] { return redOnScreen() == 0; });
  EXPECT_EQ(RedPixels(xwd, editor, editor->ClientRect()), 0);
  Picture(form, "corrected");
  ASSERT_EQ(Shell("xdotool key Return"), 0);
  SettleUntil(20000, [&] { return !Control->EditorMode(); });
  EXPECT_EQ(cell->GetText(), u"привет");
  form.SetSpellChecking(false);
}

TEST_F(GtkCellEditor, APickListItemIsChosenWithTheKeyboard) {
  TCellEditorForm& form = OpenSample();
  TCell* picked = FindCell(Control->Root(), u"Контрагент / Counterparty");
  ASSERT_NE(picked, nullptr);
  picked->IncludeOutLines(TCellOutLines{olSingleLine, olPickList});
  picked->PickList()->Add(u"Контрагент / Counterparty");
  picked->PickList()->Add(u"Получатель / Payee");
  picked->PickList()->Add(kChosen);
  Select(picked);
  ASSERT_EQ(Shell("xdotool key F2"), 0);
  ASSERT_TRUE(SettleUntil(20000, [&] { return Control->EditorMode(); }));
  ASSERT_EQ(Shell("xdotool key F4"), 0);
  ASSERT_TRUE(SettleUntil(20000, [&] { return Control->TextEditor()->ListVisible(); }));
  Picture(form, "list");
  ASSERT_EQ(Shell("xdotool key Down Down Return"), 0);
  SettleUntil(20000, [&] { return Control->TextEditor()->Text() == kChosen; });
  EXPECT_EQ(Control->TextEditor()->Text(), kChosen);
  ASSERT_EQ(Shell("xdotool key Return"), 0);
  SettleUntil(20000, [&] { return !Control->EditorMode(); });
  EXPECT_EQ(picked->GetText(), kChosen);
}

TEST_F(GtkCellEditor, AColumnIsWidenedByDraggingItsEdge) {
  TCellEditorForm& form = OpenSample();
  TCell* column = FindCell(Control->Root(), u"Документ / Document");
  ASSERT_NE(column, nullptr);
  const TRect before = column->Bounds();
  const TPoint edge = Control->ClientToScreen(TPoint(before.Right, (before.Top + before.Bottom) / 2));
  // The pointer rests on the edge until the control takes it for a sizing
  // one; then each move once the control has followed the one before.
  TSteps user;
  user.Then("the pointer on the edge", [&] { Shell("xdotool mousemove " + At(edge)); })
      .Then(
          "the edge taken for sizing", [&] { return Control->SizingCell() != nullptr; },
          [&] { Shell("xdotool mousedown 1 mousemove " + At(TPoint(edge.X + 20, edge.Y))); })
      .Then(
          "the first move", [&] { return column->Bounds().Right != before.Right; },
          [&] { Shell("xdotool mousemove " + At(TPoint(edge.X + 40, edge.Y))); })
      .Then(
          "the second move", [&] { return column->Bounds().Right >= before.Right + 30; },
          [] { Shell("xdotool mouseup 1"); });
  SettleUntil(120000, [&] { return user.Over(); });
  test::SyncDisplay();
  EXPECT_EQ(user.Failure(), "");
  EXPECT_GE(column->Bounds().Right - column->Bounds().Left, before.Right - before.Left + 30);
  Shot(form, "widened");
}

TEST_F(GtkCellEditor, TwoMarkedCellsAreMadeBoldThroughTheCellMenu) {
  TCellEditorForm& form = OpenSample();
  // The first record's first two texts, regular.
  TCell* first = FindCell(Control->Root(), u"Счёт № 1000 / 2026");
  TCell* second = FindCell(Control->Root(), u"ООО «Северный ветер»");
  TCell* other = FindCell(Control->Root(), u"от 13.12.2026");
  ASSERT_NE(second, nullptr);
  ASSERT_NE(other, nullptr);
  ASSERT_FALSE(first->FontValue().Style().Contains(fsBold));
  ASSERT_FALSE(second->FontValue().Style().Contains(fsBold));
  Select(first);
  ASSERT_EQ(Shell("xdotool keydown shift key Right keyup shift"), 0);
  ASSERT_TRUE(SettleUntil(20000, [&] { return Control->IsMarked(); }));
  // The cell menu's loop runs inside the test's: the keys that choose
  // "Полужирный" come once the menu is on the screen.
  const TPoint at = Control->ClientToScreen(Middle(second));
  TSteps user;
  user.Then("a right click on the second cell", [&] { Shell("xdotool mousemove " + At(at) + " click 3"); })
      .Then(
          "the cell menu on the screen",
          [&] {
            const HWND menu = GetAncestor(WindowFromPoint(POINT{at.X + 10, at.Y + 10}), GA_ROOT);
            return ControlLook().PopupActive && menu && menu != form.Handle() && test::IsOnScreen(menu);
          },
          [] { Shell("xdotool key Down Return"); });
  SettleUntil(60000, [&] { return user.Over() && second->FontValue().Style().Contains(fsBold); });
  EXPECT_EQ(user.Failure(), "");
  EXPECT_TRUE(first->FontValue().Style().Contains(fsBold));
  EXPECT_TRUE(second->FontValue().Style().Contains(fsBold));
  EXPECT_FALSE(other->FontValue().Style().Contains(fsBold));
  Shot(form, "bold");
}

// The preview from the menu, page 2 with the keyboard, printed with the
// current-page button to the private queue: the job's PDF holds page 2's
// text.
TEST_F(GtkCellEditor, ThePreviewShowsPage2AndPrintsIt) {
  if (!testing::HaveTool("pdftotext")) GTEST_SKIP() << "no pdftotext";
  const fs::path printed = Folder / "out/printed.pdf";
  if (const std::string failed = StartPrinting("TabrixDesk", printed); !failed.empty()) GTEST_SKIP() << failed;
  TCellEditorForm& form = OpenSample();
  int viewSeen = -1;
  PreviewFromTheMenu(form, [&](TSteps& user, TfmReportPreview*& preview) {
    user.Then("page 2", [] { Shell("xdotool key Next"); })
        .Then(
            "page 2 shown", [&] { return preview->CurrentView() == 1; },
            [&] { Click(preview->sbPrintCurrent->ClientToScreen(TPoint(8, 8))); })
        .Then(
            "the job printed", [&] { return test::PrintJobDone(printed); },
            [&] {
              viewSeen = preview->CurrentView();
              Shot(*preview, "preview");
              Shell("xdotool key Escape");
            });
  });
  EXPECT_EQ(viewSeen, 1);
  ASSERT_TRUE(test::PrintJobDone(printed)) << CupsLog();
  fs::copy_file(printed, Artifacts() / "printed.pdf", fs::copy_options::overwrite_existing);
  EXPECT_EQ(testing::PdfInfo(printed).Pages, 1);
  // The signature line closes the sample, on page 2.
  const std::string text = testing::PdfText(printed);
  EXPECT_NE(text.find("Главный бухгалтер"), std::string::npos) << text;
  EXPECT_EQ(text.find("1000 / 2026"), std::string::npos) << "page 1 printed";
}

TEST_F(GtkCellEditor, ClosingWithUnsavedChangesAsksAndEscapeKeepsTheForm) {
  TCellEditorForm& form = OpenSample();
  Control->SetModified(true);
  TSteps user;
  user.Then(
      "the question with the keyboard",
      [&] {
        TCustomForm* active = Screen().ActiveForm();
        return active && active != &form && test::HasKeyboard(active->Handle());
      },
      [] { Shell("xdotool key Escape"); });
  form.Close();
  EXPECT_EQ(user.Failure(), "");
  EXPECT_TRUE(user.Finished()) << "nothing was asked";
  EXPECT_TRUE(form.Visible());
  Control->SetModified(false);
}

// Saved under a new name through the menu and the file chooser, then
// closed from the menu; the saved file converted, and opened again.
TEST_F(GtkCellEditor, SavedUnderANewNameItConvertsAndOpensAgain) {
  const fs::path zvk2pdf = fs::path(TABRIX_BINARY_DIR) / "zvk2pdf";
  ASSERT_TRUE(fs::exists(zvk2pdf));
  if (!testing::HaveTool("pdftotext")) GTEST_SKIP() << "no pdftotext";
  const fs::path saved = Folder / "saved.zvk";
  {
    TCellEditorForm& form = OpenSample();
    TCell* typed = FindCell(Control->Root(), u"от 13.12.2026");
    TCell* picked = FindCell(Control->Root(), u"Контрагент / Counterparty");
    ASSERT_NE(typed, nullptr);
    ASSERT_NE(picked, nullptr);
    typed->SetText(kSentence);
    picked->SetText(kChosen);
    Control->SetModified(true);
    // Without a window manager the chooser gets the keyboard by name.
    TSteps user;
    user.Then("the File menu's Save as", [] { Shell(test::FileMenuKeys(test::kFileSaveAs)); })
        .Then(
            "the chooser on the screen", [] { return test::ToolkitWindowShown("Сохранить как"); },
            [] { Shell("xdotool search --name '^Сохранить как$' windowfocus --sync"); })
        .Then(
            "the chooser with the keyboard", [] { return test::ToolkitWindowHasKeyboard("Сохранить как"); },
            [&] { Shell("xdotool key ctrl+a && xdotool type '" + saved.string() + "' && xdotool key Return"); });
    SettleUntil(120000, [&] { return user.Over() && fs::exists(saved) && Screen().ActiveForm() == &form; });
    EXPECT_EQ(user.Failure(), "");
    ASSERT_TRUE(fs::exists(saved));
    EXPECT_EQ(form.FileName(), Utf8ToUtf16(saved.string()));
    EXPECT_FALSE(Control->Modified());
    // Without a window manager the keyboard comes back to the form with a
    // click after a modal window closed.
    ASSERT_EQ(Click(TPoint(form.Left() + 100, form.Top() + 10)), 0);
    ASSERT_TRUE(test::WaitKeyboard(form.Handle()));
    ASSERT_EQ(Shell(test::FileMenuLastKeys()), 0);
    SettleUntil(20000, [&] { return !form.Visible(); });
    EXPECT_FALSE(form.Visible());
  }
  const fs::path pdf = Folder / "saved.pdf";
  const testing::ProcessOutcome run = testing::RunProcess({zvk2pdf.string(), saved.string()});
  ASSERT_TRUE(fs::exists(pdf)) << run.Err;
  const std::string text = testing::PdfText(pdf);
  EXPECT_NE(text.find(Utf16ToUtf8(kSentence)), std::string::npos) << text;
  EXPECT_NE(text.find(Utf16ToUtf8(kChosen)), std::string::npos);

  TCellEditorForm& again = OpenEditor(saved);
  EXPECT_NE(FindCell(again.Control()->Root(), kSentence), nullptr);
  Shot(again, "reopened");
}

}  // namespace
}  // namespace tabrix
