// The cell editor host (examples/cell-editor) on a real X display, walked
// the way a person walks it, with xdotool: the sample opens and its first
// page shows as the window system composed it; a typed Russian sentence
// lands in a cell; spell checking, switched on through the host, underlines
// a misspelled word in red until it is corrected; a pick list is opened and
// an item chosen with the keyboard; a column is widened by dragging its
// edge; two cells marked with Shift are made bold through the cell menu;
// the preview shows page 2 and prints it to a queue of a private CUPS
// server; the
// unsaved-changes question keeps the form open when cancelled; the
// document is saved under a new name through the file chooser, the form
// closed from its menu, the saved file converted with zvk2pdf (the PDF
// holds the typed sentence and the chosen item) and opened again.
//
// Screenshots go to gtk-artifacts under the build folder and are kept when
// the test fails, or when TABRIX_KEEP_ARTIFACTS is set.

#include <cups/cups.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "CellEditorForm.h"
#include "control/ControlModule.h"
#include "control/InplaceEdit.h"
#include "control/editors/EditorResources.h"
#include "control/forms/fmReportPreview.h"
#include "control/spell/HunSpell.h"
#include "document/Cell.h"
#include "document/Root.h"
#include "gtk/GtkTestSupport.h"
#include "pdf/PdfPrintDocument.h"
#include "platform/gtk/GtkBackend.h"
#include "platform/vcl/controls/StartUp.h"
#include "platform/vcl/printers/Printers.h"
#include "platform/vcl/printers/cups/CupsPrinters.h"
#include "platform/win/strings/CodePages.h"
#include "support/PdfTools.h"
#include "support/PngShot.h"
#include "support/PrivateCupsd.h"
#include "support/TempFolder.h"

namespace tabrix {
namespace {

namespace fs = std::filesystem;
using test::At;
using test::Click;
using test::RedPixels;
using test::Settle;
using test::SettleUntil;
using test::Shell;
using test::TXwd;

const fs::path kArtifacts = fs::path(TABRIX_BINARY_DIR) / "gtk-artifacts" / "cell-editor";

// Grabs the screen and keeps the form's part of it as a numbered PNG.
bool Shot(TXwd& xwd, TCustomForm& form, const std::string& name) {
  if (!test::GrabScreen(xwd)) return false;
  setenv("TABRIX_SCREENSHOTS", kArtifacts.c_str(), 1);
  return !test::WriteWindowShot(xwd, form.Handle(), name).empty();
}

// The first cell whose text is `text`, in pre-order.
TCell* FindCell(TCell* cell, const UnicodeString& text) {
  if (cell->GetText() == text) return cell;
  for (TCell* child = cell->FirstCell(); child; child = child->NextCell())
    if (TCell* found = FindCell(child, text)) return found;
  return nullptr;
}

// The client point at the middle of a cell.
TPoint Middle(TCell* cell) {
  const TRect b = cell->Bounds();
  return TPoint((b.Left + b.Right) / 2, (b.Top + b.Bottom) / 2);
}

// The printers, the PDF writer and the control's shared resources for the
// test's length, taken down in reverse (also when an assertion ends the test
// early) before the display closes and the servers stop.
struct TSession {
  explicit TSession(const std::string& cupsSocket) {
    setenv("CUPS_SERVER", cupsSocket.c_str(), 1);
    cupsSetServer(cupsSocket.c_str());
    FParts.emplace(TProcessParts{nullptr, std::make_shared<TCupsPrinterBackend>(), MakePrintPdf});
    InitializeControlModule();
  }
  ~TSession() {
    FinalizeControlModule();
    FParts.reset();
    cupsSetServer(nullptr);
    unsetenv("CUPS_SERVER");
  }
  std::optional<TInstall> FParts;
};

TEST(GtkCellEditor, EndToEndOnTheSample) {
  const fs::path sample = fs::path(TABRIX_SOURCE_DIR) / "examples" / "sample.zvk";
  if (!fs::exists(sample)) GTEST_SKIP() << "no " << sample;
  if (!fs::exists(std::string(kSystemDictionaryFolder) + "/ru_RU.dic"))
    GTEST_SKIP() << "no Russian dictionary in " << kSystemDictionaryFolder;
  const fs::path zvk2pdf = fs::path(TABRIX_BINARY_DIR) / "zvk2pdf";
  ASSERT_TRUE(fs::exists(zvk2pdf));
  if (!testing::HaveTool("pdftotext")) GTEST_SKIP() << "no pdftotext";
  testing::TempFolder folder;
  testing::TPrivateCupsd cupsd(folder.Path());
  if (!cupsd.Running()) GTEST_SKIP() << "no private CUPS server: " << cupsd.Failure();
  const fs::path printed = folder / "out/printed.pdf";
  ASSERT_EQ(cupsd.AddPdfQueue("TabrixDesk", printed, true), "");
  test::TGtkDisplay display;
  if (!display.Started()) GTEST_SKIP() << "Xvfb could not start here";
  ASSERT_EQ(display.Failure(), "");
  fs::remove_all(kArtifacts);
  const TSession session(cupsd.Socket());

  const fs::path opened = folder / "sample.zvk", saved = folder / "saved.zvk";
  fs::copy_file(sample, opened);
  const UnicodeString sentence = u"Оплата получена полностью";
  const UnicodeString chosen = u"Плательщик / Payer";
  TXwd xwd;
  {
    TCellEditorForm form(nullptr);
    form.OpenFile(Utf8ToUtf16(opened.string()));
    form.Show();
    TCellControl* control = form.Control();
    control->SetFocus();
    Settle(1000);

    // 1. The first page of cells: what X shows is what the window system
    // composed, the document's title among it.
    {
      SCOPED_TRACE("first page");
      ASSERT_TRUE(Shot(xwd, form, "1-opened"));
      std::string first;
      EXPECT_EQ(test::ScreenMismatches(xwd, form.Handle(), first), 0) << first;
      EXPECT_NE(FindCell(control->Root(), u"№"), nullptr);
      EXPECT_FALSE(control->Modified());
    }

    // 2. A click on a text cell, a Russian sentence typed, Enter.
    TCell* typed = FindCell(control->Root(), u"от 13.12.2026");
    ASSERT_NE(typed, nullptr);
    {
      SCOPED_TRACE("typed sentence");
      typed->IncludeOutLines(TCellOutLines{olSingleLine});
      ASSERT_EQ(Click(control->ClientToScreen(Middle(typed))), 0);
      SettleUntil(3000, [&] { return control->StoredSelectedCell() == typed; });
      ASSERT_EQ(control->StoredSelectedCell(), typed);
      ASSERT_EQ(Shell("xdotool type --delay 120 '" + Utf16ToUtf8(sentence) + "' && xdotool key Return &"), 0);
      SettleUntil(30000, [&] { return !control->EditorMode() && typed->GetText() == sentence; });
      EXPECT_EQ(typed->GetText(), sentence);
      EXPECT_TRUE(control->Modified());
      Settle(300);
      ASSERT_TRUE(Shot(xwd, form, "2-typed"));
      std::string first;
      EXPECT_EQ(test::ScreenMismatches(xwd, form.Handle(), first), 0) << first;
    }

    // 3. Spell checking through the host: a misspelled word underlined in
    // red, corrected by typing.
    {
      SCOPED_TRACE("spelling");
      TCell* cell = FindCell(control->Root(), u"Сумма, руб.");
      ASSERT_NE(cell, nullptr);
      cell->IncludeOutLines(TCellOutLines{olSingleLine});
      form.SetSpellChecking(true);
      ASSERT_TRUE(form.SpellChecking());
      // The dictionaries load before the typing starts, so that no key
      // waits for them.
      SpellChecker()->LoadAllDictionaries();
      ASSERT_EQ(Click(control->ClientToScreen(Middle(cell))), 0);
      SettleUntil(3000, [&] { return control->StoredSelectedCell() == cell; });
      ASSERT_EQ(control->StoredSelectedCell(), cell);
      TTextInplaceEdit* editor = control->TextEditor();
      ASSERT_EQ(Shell("xdotool type --delay 150 'превет' &"), 0);
      SettleUntil(20000, [&] { return editor->Text() == u"превет"; });
      ASSERT_EQ(editor->Text(), u"превет");
      Settle(600);
      ASSERT_TRUE(Shot(xwd, form, "3-misspelled"));
      EXPECT_GT(RedPixels(xwd, editor, editor->ClientRect()), 10) << "no red underline under the word";
      ASSERT_EQ(Shell("xdotool key --delay 150 Home Right Right Delete && xdotool type --delay 150 'и' &"), 0);
      SettleUntil(10000, [&] { return editor->Text() == u"привет"; });
      ASSERT_EQ(editor->Text(), u"привет");
      Settle(600);
      ASSERT_TRUE(Shot(xwd, form, "3-corrected"));
      EXPECT_EQ(RedPixels(xwd, editor, editor->ClientRect()), 0);
      ASSERT_EQ(Shell("xdotool key Return"), 0);
      SettleUntil(5000, [&] { return !control->EditorMode(); });
      EXPECT_EQ(cell->GetText(), u"привет");
      form.SetSpellChecking(false);
    }

    // 4. A pick list opened with F4 on its cell; an item chosen with the
    // arrows and Enter.
    TCell* picked = FindCell(control->Root(), u"Контрагент / Counterparty");
    ASSERT_NE(picked, nullptr);
    {
      SCOPED_TRACE("pick list");
      picked->IncludeOutLines(TCellOutLines{olSingleLine, olPickList});
      picked->PickList()->Add(u"Контрагент / Counterparty");
      picked->PickList()->Add(u"Получатель / Payee");
      picked->PickList()->Add(chosen);
      ASSERT_EQ(Click(control->ClientToScreen(Middle(picked))), 0);
      SettleUntil(3000, [&] { return control->StoredSelectedCell() == picked; });
      ASSERT_EQ(control->StoredSelectedCell(), picked);
      ASSERT_EQ(Shell("xdotool key F2"), 0);
      SettleUntil(3000, [&] { return control->EditorMode(); });
      ASSERT_TRUE(control->EditorMode());
      ASSERT_EQ(Shell("xdotool key F4"), 0);
      Settle(800);
      ASSERT_TRUE(Shot(xwd, form, "4-list"));
      ASSERT_EQ(Shell("xdotool key --delay 200 Down Down Return"), 0);
      SettleUntil(3000, [&] { return control->TextEditor()->Text() == chosen; });
      EXPECT_EQ(control->TextEditor()->Text(), chosen);
      ASSERT_EQ(Shell("xdotool key Return"), 0);
      SettleUntil(3000, [&] { return !control->EditorMode(); });
      EXPECT_EQ(picked->GetText(), chosen);
    }

    // 5. The column of the typed cell widened by dragging its right edge;
    // two cells marked with Shift and made bold through the cell menu.
    {
      SCOPED_TRACE("column and bold");
      TCell* column = FindCell(control->Root(), u"Документ / Document");
      ASSERT_NE(column, nullptr);
      const TRect before = column->Bounds();
      const TPoint edge = control->ClientToScreen(TPoint(before.Right, (before.Top + before.Bottom) / 2));
      ASSERT_EQ(Shell("xdotool mousemove " + At(edge) + " sleep 0.3 mousedown 1 sleep 0.3 mousemove " +
                      At(TPoint(edge.X + 20, edge.Y)) + " sleep 0.2 mousemove " + At(TPoint(edge.X + 40, edge.Y)) +
                      " sleep 0.3 mouseup 1 &"),
                0);
      SettleUntil(5000, [&] { return column->Bounds().Right != before.Right && !control->SizingCell(); });
      Settle(300);
      EXPECT_GE(column->Bounds().Right - column->Bounds().Left, before.Right - before.Left + 30);
      ASSERT_TRUE(Shot(xwd, form, "5-widened"));

      TCell* first = FindCell(control->Root(), u"№");
      ASSERT_NE(first, nullptr);
      TCell* second = column;
      // The cell menu's loop runs inside the test's: the right click and the
      // keys that choose "Полужирный" come from the background.
      ASSERT_EQ(Shell("xdotool mousemove " + At(control->ClientToScreen(Middle(first))) +
                      " click 1 sleep 0.5 keydown shift sleep 0.2 key Right sleep 0.2 keyup shift sleep 0.3"),
                0);
      Settle(500);
      ASSERT_TRUE(control->IsMarked());
      ASSERT_EQ(Shell("(xdotool mousemove " + At(control->ClientToScreen(Middle(second))) +
                      " click 3; sleep 0.8; xdotool key Down; sleep 0.3; xdotool key Return) &"),
                0);
      SettleUntil(3000, [&] { return second->FontValue().Style().Contains(fsBold); });
      EXPECT_TRUE(first->FontValue().Style().Contains(fsBold));
      EXPECT_TRUE(second->FontValue().Style().Contains(fsBold));
      EXPECT_FALSE(typed->FontValue().Style().Contains(fsBold));
      Settle(300);
      ASSERT_TRUE(Shot(xwd, form, "5-bold"));
      ASSERT_EQ(Shell("xdotool key Escape"), 0);
      Settle(200);
    }

    // 6. The preview from the menu (its fourth item), page 2 with the
    // keyboard, printed with the current-page button to the private
    // queue: the job's PDF holds page 2's text.
    {
      SCOPED_TRACE("preview and print");
      const fs::path menuShot = folder / "menu.xwd";
      int phase = 0, viewSeen = -1, previewInk = 0;
      auto jobDone = [&] {
        std::error_code e;
        return fs::exists(printed) && fs::file_size(printed, e) > 1000;
      };
      // The preview runs modally inside the test's loop: the user acts as
      // it shows, from the background.
      Application().OnIdle = [&](TObject*) {
        auto* preview = dynamic_cast<TfmReportPreview*>(Screen().ActiveForm());
        if (!preview) return;
        if (phase == 0) {
          phase = 1;
          const TPoint button = preview->sbPrintCurrent->ClientToScreen(TPoint(8, 8));
          Shell("(sleep 0.8; xdotool key Next; sleep 0.5; xdotool mousemove " + At(button) + " click 1) &");
        } else if (phase == 1 && jobDone()) {
          phase = 2;
          viewSeen = preview->CurrentView();
          Settle(300);
          TXwd shot;
          if (Shot(shot, *preview, "6-preview")) {
            test::WriteScreenShot(shot, "6-preview-screen");
            RECT wr;
            GetWindowRect(preview->Handle(), &wr);
            for (int y = std::max<int>(wr.top, 0); y < std::min<int>(wr.bottom, shot.Height); ++y)
              for (int x = std::max<int>(wr.left, 0); x < std::min<int>(wr.right, shot.Width); ++x)
                previewInk += shot.At(x, y) != 0;
          }
          Shell("(sleep 0.3; xdotool key Escape) &");
        }
      };
      ASSERT_EQ(Shell("(xdotool key F10 sleep 0.4 key Down sleep 0.4 key --delay 200 Down Down Down; sleep 0.8; "
                      "xwd -root -silent -out " +
                      menuShot.string() + "; xdotool key Return) &"),
                0);
      SettleUntil(60000, [&] { return phase == 2 && Screen().ActiveForm() == &form; });
      Application().OnIdle = nullptr;
      EXPECT_EQ(phase, 2);
      EXPECT_EQ(viewSeen, 1);
      EXPECT_GT(previewInk, 1000) << "the preview form shows nothing on the screen";
      if (xwd.Read(menuShot.string())) test::WriteWindowShot(xwd, form.Handle(), "6-menu");
      ASSERT_TRUE(jobDone()) << cupsd.ErrorLog();
      fs::copy_file(printed, kArtifacts / "6-printed.pdf", fs::copy_options::overwrite_existing);
      const testing::PdfInfoResult info = testing::PdfInfo(printed);
      EXPECT_EQ(info.Pages, 1);
      // The signature line closes the sample, on page 2.
      const std::string text = testing::PdfText(printed);
      EXPECT_NE(text.find("Главный бухгалтер"), std::string::npos) << text;
      EXPECT_EQ(text.find("1000 / 2026"), std::string::npos) << "page 1 printed";
    }

    // 7. Closing with unsaved changes asks; Escape keeps the form open.
    {
      SCOPED_TRACE("unsaved changes");
      ASSERT_TRUE(control->Modified());
      ASSERT_EQ(Shell("(sleep 1.5; xdotool key Escape) &"), 0);
      form.Close();
      Settle(300);
      EXPECT_TRUE(form.Visible());
    }

    // 8. Saved under a new name through the menu and the file chooser,
    // then closed from the menu.
    {
      SCOPED_TRACE("save as");
      // Without a window manager the chooser gets the keyboard by name; its
      // picture is taken before the name is confirmed.
      const fs::path chooserShot = folder / "chooser.xwd";
      ASSERT_EQ(Shell("(xdotool key F10 sleep 0.4 key Down sleep 0.4 key --delay 200 Down Down Return; "
                      "xdotool search --sync --name 'Сохранить как' windowfocus --sync; sleep 1; "
                      "xdotool key ctrl+a; xdotool type --delay 30 '" +
                      saved.string() + "'; sleep 0.5; xwd -root -silent -out " + chooserShot.string() +
                      "; xdotool key Return) &"),
                0);
      SettleUntil(30000, [&] { return fs::exists(saved); });
      if (xwd.Read(chooserShot.string()))
        test::WriteScreenshot("8-chooser", xwd.Width / 2, xwd.Height / 2, [&](int x, int y) { return xwd.At(x, y); });
      ASSERT_TRUE(fs::exists(saved));
      EXPECT_EQ(form.FileName(), Utf8ToUtf16(saved.string()));
      EXPECT_FALSE(control->Modified());
      ASSERT_EQ(Shell("(xdotool key F10 sleep 0.4 key Down sleep 0.4 key Up sleep 0.4 key Return) &"), 0);
      SettleUntil(5000, [&] { return !form.Visible(); });
      EXPECT_FALSE(form.Visible());
    }
  }

  // 9. The saved file converted: the PDF holds the sentence and the chosen
  // item; opened again, the edits are there.
  {
    SCOPED_TRACE("convert and reopen");
    const fs::path pdf = folder / "saved.pdf";
    const testing::ProcessOutcome run = testing::RunProcess({zvk2pdf.string(), saved.string()});
    ASSERT_TRUE(fs::exists(pdf)) << run.Err;
    const std::string text = testing::PdfText(pdf);
    EXPECT_NE(text.find(Utf16ToUtf8(sentence)), std::string::npos) << text;
    EXPECT_NE(text.find(Utf16ToUtf8(chosen)), std::string::npos);

    TCellEditorForm again(nullptr);
    again.OpenFile(Utf8ToUtf16(saved.string()));
    again.Show();
    Settle(800);
    EXPECT_NE(FindCell(again.Control()->Root(), sentence), nullptr);
    EXPECT_NE(FindCell(again.Control()->Root(), u"привет"), nullptr);
    ASSERT_TRUE(Shot(xwd, again, "9-reopened"));
  }
  if (!::testing::Test::HasFailure() && !std::getenv("TABRIX_KEEP_ARTIFACTS")) fs::remove_all(kArtifacts);
}

}  // namespace
}  // namespace tabrix
