// The cell editor host on a real X display, given files that are no
// readable document: a PDF chosen through Открыть, a damaged document and a
// missing one named as on the command line. Each time the person is told in
// a message box why the file could not be read, and Сохранить then asks for
// a name (the file chooser "Сохранить как" comes up; Escape cancels it)
// instead of writing over the file.
//
// The program itself, given a document whose name is not UTF-8 on its
// command line, opens it as it opens any other.
//
// Screenshots go to gtk-artifacts under the build folder and are kept when
// the test fails, or when TABRIX_KEEP_ARTIFACTS is set.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "document/Root.h"
#include "gtk/GtkCellEditorSupport.h"
#include "platform/vcl/controls/StdCtrls.h"
#include "platform/win/strings/CodePages.h"
#include "support/TempFolder.h"

namespace tabrix {
namespace {

namespace fs = std::filesystem;
using test::SettleUntil;
using test::Shell;
using test::TSteps;

// A message box of ours over `main` with the keyboard: its text.
std::string MessageShown(TCustomForm& main) {
  TCustomForm* active = Screen().ActiveForm();
  if (!active || active == &main || !test::HasKeyboard(active->Handle())) return "";
  auto* label = dynamic_cast<TLabel*>(active->FindComponent(u"Message"));
  return label ? Utf16ToUtf8(label->Caption()) : "";
}

// The toolkit's window `title` on the screen, given the keyboard by name
// (there is no window manager to give it), then `keys`.
void InToolkitWindow(TSteps& user, const std::string& title, const std::string& keys) {
  user.Then(
          title + " on the screen", [=] { return test::ToolkitWindowShown(title); },
          [=] { Shell("xdotool search --name '^" + title + "$' windowfocus --sync"); })
      .Then(
          title + " with the keyboard", [=] { return test::ToolkitWindowHasKeyboard(title); }, [=] { Shell(keys); });
}

using GtkCellEditorFiles = test::TEditorTest;

TEST_F(GtkCellEditorFiles, AFileThatCannotBeReadIsToldAndNotSavedOverUnasked) {
  const fs::path& folder = Folder.Path();
  // A PDF, a document cut in the middle of its cells, and no file at all.
  const fs::path pdf = folder / "report.pdf", damaged = folder / "damaged.zvk", missing = folder / "missing.zvk";
  std::string pdfBytes = "%PDF-1.5\n%\xE2\xE3\xCF\xD3\n1 0 obj\n<< /Type /Catalog >>\nendobj\n";
  pdfBytes.resize(300000, ' ');
  testing::WriteFileBytes(pdf, pdfBytes);
  const std::string whole = testing::ReadFileBytes(Sample());
  testing::WriteFileBytes(damaged, whole.substr(0, whole.size() / 3));

  struct Case {
    const char* what;
    fs::path file;
    bool throughTheChooser;  // else as the command line names it
    const char* reason;
  };
  const Case cases[] = {
      {"a PDF chosen through Открыть", pdf, true, "не является документом Zvk"},
      {"a damaged document", damaged, false, "повреждён"},
      {"a missing file", missing, false, "не найден"},
  };

  TCellEditorForm& form = OpenEditor(folder / "sample.zvk");
  int step = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ++step;
    const std::string before = fs::exists(c.file) ? testing::ReadFileBytes(c.file) : std::string();
    // Nothing to ask about before the file is opened.
    form.Control()->SetModified(false);
    // The message is read, pictured and confirmed with Return, as a person
    // reads and confirms it.
    std::string told;
    {
      TSteps user;
      if (c.throughTheChooser) {
        // File, Открыть; the chooser takes the path in its location field.
        user.Then("the File menu's Open", [] { Shell(test::FileMenuKeys(test::kFileOpen)); });
        InToolkitWindow(user, "Открыть",
                        "xdotool key ctrl+l && xdotool type '" + c.file.string() + "' && xdotool key Return");
      }
      user.Then(
          "the message", [&] { return !(told = MessageShown(form)).empty(); },
          [&] {
            Picture(*Screen().ActiveForm(), "message-" + std::to_string(step));
            Shell("xdotool key Return");
          });
      if (!c.throughTheChooser) form.OpenFile(Utf8ToUtf16(c.file.string()));
      SettleUntil(120000, [&] { return user.Over() && Screen().ActiveForm() == &form; });
      EXPECT_EQ(user.Failure(), "");
    }
    ASSERT_FALSE(told.empty()) << "the person was not told";
    EXPECT_NE(told.find(c.file.string()), std::string::npos) << told;
    EXPECT_NE(told.find(c.reason), std::string::npos) << told;
    EXPECT_EQ(form.FileName(), Utf8ToUtf16(c.file.string()));
    // What shows is an empty document, not the one shown before.
    EXPECT_EQ(form.Control()->Root()->Children(), nullptr);

    // Сохранить (File, second item) brings the chooser up; Escape cancels.
    // Without a window manager the keyboard comes back to the form with a
    // click after a modal window closed.
    ASSERT_EQ(test::Click(TPoint(form.Left() + 100, form.Top() + 10)), 0);
    ASSERT_TRUE(test::WaitKeyboard(form.Handle()));
    form.Control()->SetModified(true);
    {
      TSteps user;
      user.Then("the File menu's Save", [] { Shell(test::FileMenuKeys(test::kFileSave)); });
      InToolkitWindow(user, "Сохранить как", "xdotool key Escape");
      SettleUntil(120000, [&] { return user.Over() && Screen().ActiveForm() == &form; });
      EXPECT_EQ(user.Failure(), "") << "Сохранить asked for no name";
    }
    EXPECT_EQ(fs::exists(c.file), c.file != missing);
    if (fs::exists(c.file)) {
      EXPECT_TRUE(testing::ReadFileBytes(c.file) == before) << "the file was written over";
    }
    EXPECT_TRUE(form.Control()->Modified());
    ASSERT_EQ(test::Click(TPoint(form.Left() + 100, form.Top() + 10)), 0);
    ASSERT_TRUE(test::WaitKeyboard(form.Handle()));
  }
  form.Control()->SetModified(false);
}

// What the editor program opened on `file` shows on the screen below its
// caption (the caption shows the file's name), once two looks in a row see
// the same; empty when no window of it stayed. The screen goes to the
// artifact `name`.
std::vector<std::uint32_t> ProgramWindowBelowCaption(const fs::path& file, const std::string& name,
                                                     const fs::path& artifacts) {
  // The caption with the frame above it.
  constexpr int kCaption = 30;
  const fs::path program = fs::path(TABRIX_BINARY_DIR) / "examples" / "cell-editor";
  const test::TProgram editor(program.string(), file.string());
  if (!editor.Started()) return {};
  test::TXwd xwd;
  std::vector<std::uint32_t> seen, before;
  const bool settled = SettleUntil(60000, [&] {
    const RECT at = test::XGeometry(".*\\.zvk");
    if (!editor.Running() || at.right == 0 || !test::GrabScreen(xwd)) return false;
    seen.clear();
    for (int y = at.top + kCaption; y < at.bottom; ++y)
      for (int x = at.left; x < at.right; ++x) seen.push_back(xwd.At(x, y));
    const bool same = seen == before;
    before = seen;
    return same;
  });
  setenv("TABRIX_SCREENSHOTS", artifacts.c_str(), 1);
  test::WriteScreenShot(xwd, name);
  return settled && editor.Running() ? seen : std::vector<std::uint32_t>{};
}

TEST_F(GtkCellEditorFiles, TheProgramOpensANameThatIsNotUtf8) {
  const fs::path plain = Folder / "sample.zvk";
  // "отчёт.zvk" in cp1251, as an old archive has it.
  const fs::path foreign = Folder / "\xEE\xF2\xF7\xB8\xF2.zvk";
  fs::copy_file(plain, foreign);
  const std::vector<std::uint32_t> expected = ProgramWindowBelowCaption(plain, "plain-name", Artifacts());
  ASSERT_FALSE(expected.empty()) << "no window of the program on a plain name";
  // Its window is gone before the next one comes.
  SettleUntil(10000, [] { return test::XGeometry(".*\\.zvk").right == 0; });
  const std::vector<std::uint32_t> shown = ProgramWindowBelowCaption(foreign, "cp1251-name", Artifacts());
  ASSERT_FALSE(shown.empty()) << "the program did not stay open on the name";
  EXPECT_TRUE(shown == expected) << "the document shows otherwise than under a plain name";
}

// With a window manager, as on a person's desktop: after the file chooser
// of Сохранить как closed, the first click on a cell selects it, so that F2
// edits that cell and not the one selected before. The click and F2 go as a
// script sends them, as soon as the chooser is off the screen; the road is
// walked several times, as the click was lost only now and then.
//
// Off the screen is the chooser's own window here, as a script that watches
// it sees it. A press sent within a few milliseconds of that, while openbox
// still takes down its frame around the chooser and hands the keyboard back,
// stays with the window manager and reaches no program (a bare GTK program
// with the same chooser loses it just as often); starting xdotool takes
// longer than that, so the click lands after the frame is gone.
TEST_F(GtkCellEditorFiles, TheFirstClickAfterTheFileChooserClosedSelectsTheCell) {
  if (!StartWindowManager()) GTEST_SKIP() << "openbox could not start here";
  TCellEditorForm& form = OpenEditor(Folder.Path() / "sample.zvk");
  TCellControl* control = form.Control();
  TCell* before = test::FindCell(control->Root(), u"от 13.12.2026");
  TCell* clicked = test::FindCell(control->Root(), u"Реестр платёжных документов\r\nPayment register No. 17");
  ASSERT_NE(before, nullptr);
  ASSERT_NE(clicked, nullptr);
  for (int run = 0; run < 6; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    SelectCell(control, before);
    const fs::path copy = Folder.Path() / ("copy-" + std::to_string(run) + ".zvk");
    {
      TSteps user;
      user.Then("the File menu's Save As", [] { Shell(test::FileMenuKeys(test::kFileSaveAs)); })
          .Then(
              "the chooser with the keyboard", [] { return test::ToolkitWindowHasKeyboard("Сохранить как"); },
              [=] { Shell("xdotool key ctrl+a && xdotool type '" + copy.string() + "' && xdotool key Return"); });
      SettleUntil(120000, [&] { return user.Over() && fs::exists(copy); });
      EXPECT_EQ(user.Failure(), "");
    }
    ASSERT_TRUE(SettleUntil(20000, [&] { return !test::ToolkitWindowShown("Сохранить как"); }));
    ASSERT_EQ(Shell("xdotool " + test::Move(control->ClientToScreen(test::Middle(clicked))) + " click 1 key F2"), 0);
    SettleUntil(20000, [&] { return control->EditorMode(); });
    EXPECT_EQ(control->StoredSelectedCell(), clicked);
    EXPECT_EQ(control->InplaceCell(), clicked);
    ASSERT_EQ(Shell("xdotool key Escape"), 0);
    SettleUntil(20000, [&] { return !control->EditorMode(); });
  }
  Shot(form, "after-save-as");
  control->SetModified(false);
}

}  // namespace
}  // namespace tabrix
