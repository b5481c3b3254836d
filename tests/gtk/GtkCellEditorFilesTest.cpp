// The cell editor host on a real X display, given files that are no
// readable document: a PDF chosen through Открыть, a damaged document and a
// missing one named as on the command line. Each time the person is told in
// a message box why the file could not be read, and Сохранить then asks for
// a name (the file chooser "Сохранить как" comes up; Escape cancels it)
// instead of writing over the file.
//
// Screenshots go to gtk-artifacts under the build folder and are kept when
// the test fails, or when TABRIX_KEEP_ARTIFACTS is set.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "CellEditorForm.h"
#include "control/ControlModule.h"
#include "document/Root.h"
#include "gtk/GtkTestSupport.h"
#include "platform/vcl/controls/StdCtrls.h"
#include "platform/win/strings/CodePages.h"
#include "support/TempFolder.h"

namespace tabrix {
namespace {

namespace fs = std::filesystem;
using test::Settle;
using test::SettleUntil;
using test::Shell;
using test::TXwd;

const fs::path kArtifacts = fs::path(TABRIX_BINARY_DIR) / "gtk-artifacts" / "cell-editor-files";

struct TControlModule {
  TControlModule() { InitializeControlModule(); }
  ~TControlModule() { FinalizeControlModule(); }
};

// A message box of our own over the form: its text and a picture of it are
// kept, and Return closes it, as a person reads and confirms it.
struct TMessageWatch {
  TMessageWatch(TCustomForm& main, const std::string& name) : Main(main) {
    Application().OnIdle = [this, name](TObject*) {
      TCustomForm* active = Screen().ActiveForm();
      if (!active || active == &Main || active == Answered) return;
      auto* label = dynamic_cast<TLabel*>(active->FindComponent(u"Message"));
      if (!label) return;
      Answered = active;
      Told.push_back(Utf16ToUtf8(label->Caption()));
      Settle(300);
      TXwd xwd;
      if (test::GrabScreen(xwd)) {
        setenv("TABRIX_SCREENSHOTS", kArtifacts.c_str(), 1);
        test::WriteWindowShot(xwd, active->Handle(), name);
      }
      Shell("xdotool key Return");
    };
  }
  ~TMessageWatch() { Application().OnIdle = nullptr; }

  TCustomForm& Main;
  TCustomForm* Answered = nullptr;
  std::vector<std::string> Told;
};

TEST(GtkCellEditorFiles, AFileThatCannotBeReadIsToldAndNotSavedOverUnasked) {
  const fs::path sample = fs::path(TABRIX_SOURCE_DIR) / "examples" / "sample.zvk";
  if (!fs::exists(sample)) GTEST_SKIP() << "no " << sample;
  testing::TempFolder folder;
  test::TGtkDisplay display;
  if (!display.Started()) GTEST_SKIP() << "Xvfb could not start here";
  ASSERT_EQ(display.Failure(), "");
  fs::remove_all(kArtifacts);
  const TControlModule module;

  // A PDF, a document cut in the middle of its cells, and no file at all.
  const fs::path pdf = folder / "report.pdf", damaged = folder / "damaged.zvk", missing = folder / "missing.zvk";
  std::string pdfBytes = "%PDF-1.5\n%\xE2\xE3\xCF\xD3\n1 0 obj\n<< /Type /Catalog >>\nendobj\n";
  pdfBytes.resize(300000, ' ');
  testing::WriteFileBytes(pdf, pdfBytes);
  const std::string whole = testing::ReadFileBytes(sample);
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

  TCellEditorForm form(nullptr);
  form.Show();
  form.Control()->SetFocus();
  Settle(800);
  int step = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ++step;
    const std::string before = fs::exists(c.file) ? testing::ReadFileBytes(c.file) : std::string();
    // Nothing to ask about before the file is opened.
    form.Control()->SetModified(false);
    TMessageWatch watch(form, "message-" + std::to_string(step));
    if (c.throughTheChooser) {
      // File, Открыть; the chooser takes the path in its location field.
      ASSERT_EQ(Shell("(xdotool key F10 sleep 0.4 key Down sleep 0.4 key Return; "
                      "timeout 20 xdotool search --sync --name 'Открыть' windowfocus --sync; sleep 0.8; "
                      "xdotool key ctrl+l; xdotool type --delay 30 '" +
                      c.file.string() + "'; sleep 0.4; xdotool key Return) &"),
                0);
      SettleUntil(30000, [&] { return !watch.Told.empty(); });
    } else {
      form.OpenFile(Utf8ToUtf16(c.file.string()));
    }
    ASSERT_EQ(watch.Told.size(), 1u) << "the person was not told";
    EXPECT_NE(watch.Told[0].find(c.file.string()), std::string::npos) << watch.Told[0];
    EXPECT_NE(watch.Told[0].find(c.reason), std::string::npos) << watch.Told[0];
    EXPECT_EQ(form.FileName(), Utf8ToUtf16(c.file.string()));
    // What shows is an empty document, not the one shown before.
    EXPECT_EQ(form.Control()->Root()->Children(), nullptr);
    Settle(300);

    // Сохранить (File, second item) brings the chooser up; Escape cancels.
    form.Control()->SetModified(true);
    const fs::path chooserSeen = folder / ("chooser-" + std::to_string(step));
    ASSERT_EQ(Shell("(xdotool key F10 sleep 0.4 key Down sleep 0.4 key Down sleep 0.4 key Return; "
                    "timeout 20 xdotool search --sync --name 'Сохранить как' && touch '" +
                    chooserSeen.string() + "'; sleep 0.8; xdotool key Escape) &"),
              0);
    SettleUntil(30000, [&] { return fs::exists(chooserSeen) && Screen().ActiveForm() == &form; });
    Settle(500);
    EXPECT_TRUE(fs::exists(chooserSeen)) << "Сохранить asked for no name";
    EXPECT_EQ(fs::exists(c.file), c.file != missing);
    if (fs::exists(c.file)) EXPECT_TRUE(testing::ReadFileBytes(c.file) == before) << "the file was written over";
    EXPECT_TRUE(form.Control()->Modified());
  }
  form.Control()->SetModified(false);
  if (!::testing::Test::HasFailure() && !std::getenv("TABRIX_KEEP_ARTIFACTS")) fs::remove_all(kArtifacts);
}

}  // namespace
}  // namespace tabrix
