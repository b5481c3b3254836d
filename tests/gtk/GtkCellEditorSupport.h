#pragma once
// What the real-display tests of the cell editor host (examples/cell-editor)
// share: the editor's start (the printers of a private CUPS server when a
// test prints, the PDF writer, the control's shared resources), a folder of
// the test's own with a copy of the bundled sample, the menu driven from the
// keyboard, the preview opened from it, and screenshots that go to
// gtk-artifacts/<suite>/<test> under the build folder and are kept when the
// test fails, or when TABRIX_KEEP_ARTIFACTS is set.

#include <cups/cups.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>

#include "CellEditorForm.h"
#include "control/ControlModule.h"
#include "control/forms/fmReportPreview.h"
#include "document/Cell.h"
#include "gtk/GtkTestSupport.h"
#include "pdf/PdfPrintDocument.h"
#include "platform/vcl/controls/StartUp.h"
#include "platform/vcl/printers/Printers.h"
#include "platform/vcl/printers/cups/CupsPrinters.h"
#include "platform/vcl/system/Exceptions.h"
#include "platform/win/strings/CodePages.h"
#include "platform/win/window/Menus.h"
#include "support/PrivateCupsd.h"
#include "support/TempFolder.h"

namespace tabrix::test {

// The printers of a private CUPS server and the PDF writer for a scope,
// taken down in reverse (also when an assertion ends the test early).
struct TPrinting {
  explicit TPrinting(const std::string& cupsSocket) {
    setenv("CUPS_SERVER", cupsSocket.c_str(), 1);
    cupsSetServer(cupsSocket.c_str());
    FParts.emplace(TProcessParts{nullptr, std::make_shared<TCupsPrinterBackend>(), MakePrintPdf});
  }
  ~TPrinting() {
    FParts.reset();
    cupsSetServer(nullptr);
    unsetenv("CUPS_SERVER");
  }
  TPrinting(const TPrinting&) = delete;
  TPrinting& operator=(const TPrinting&) = delete;
  std::optional<TInstall> FParts;
};

// The first cell whose text is `text`, in pre-order.
inline TCell* FindCell(TCell* cell, const UnicodeString& text) {
  if (cell->GetText() == text) return cell;
  for (TCell* child = cell->FirstCell(); child; child = child->NextCell())
    if (TCell* found = FindCell(child, text)) return found;
  return nullptr;
}

// The client point at the middle of a cell.
inline TPoint Middle(TCell* cell) {
  const TRect b = cell->Bounds();
  return TPoint((b.Left + b.Right) / 2, (b.Top + b.Bottom) / 2);
}

// The keys that choose the `index`-th item (from 0) of the editor's File
// menu: F10 opens the menu bar, Down drops the menu. The menus are the
// program's own windows and take the keys in the order they come.
inline std::string FileMenuKeys(int index) {
  std::string keys = "xdotool key F10 Down";
  for (int i = 0; i < index; ++i) keys += " Down";
  return keys + " Return";
}
inline std::string FileMenuLastKeys() { return "xdotool key F10 Down Up Return"; }
constexpr int kFileOpen = 0, kFileSave = 1, kFileSaveAs = 2, kFilePreview = 3;

// A test of the editor host: a display, the control's shared resources, a
// folder with a copy of the sample, and the test's artifacts folder.
class TEditorTest : public TDisplayTest {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists(Sample())) GTEST_SKIP() << "no " << Sample();
    TDisplayTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    std::filesystem::remove_all(Artifacts());
    std::filesystem::copy_file(Sample(), Folder / "sample.zvk");
    // As the editor starts it: the dictionaries load from the start.
    FControlModule.emplace(TDictionaryLoad::AtStartUp);
  }
  void TearDown() override {
    FEditor.reset();
    FControlModule.reset();
    FPrinting.reset();
    if (!HasFailure() && !std::getenv("TABRIX_KEEP_ARTIFACTS")) std::filesystem::remove_all(Artifacts());
    TDisplayTest::TearDown();
  }

  static std::filesystem::path Sample() { return std::filesystem::path(TABRIX_SOURCE_DIR) / "examples" / "sample.zvk"; }
  // Each test keeps its own folder: ctest runs them side by side.
  static std::filesystem::path Artifacts() {
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    return std::filesystem::path(TABRIX_BINARY_DIR) / "gtk-artifacts" / test->test_suite_name() / test->name();
  }

  // A private CUPS server with a PDF queue `queue` that writes `printed`,
  // and the printers on it; empty when ready, else why not.
  std::string StartPrinting(const std::string& queue, const std::filesystem::path& printed) {
    FCupsd = std::make_unique<testing::TPrivateCupsd>(Folder.Path());
    if (!FCupsd->Running()) return "no private CUPS server: " + FCupsd->Failure();
    if (std::string failed = FCupsd->AddPdfQueue(queue, printed, true); !failed.empty()) return failed;
    setenv("XDG_CONFIG_HOME", Folder.Path().c_str(), 1);
    FPrinting = std::make_unique<TPrinting>(FCupsd->Socket());
    return "";
  }
  std::string CupsLog() const { return FCupsd ? FCupsd->ErrorLog() : ""; }

  // The editor with `file` open, on the screen with the keyboard.
  TCellEditorForm& OpenEditor(const std::filesystem::path& file) {
    FEditor.reset();
    FEditor = std::make_unique<TCellEditorForm>(nullptr);
    FEditor->OpenFile(Utf8ToUtf16(file.string()));
    EXPECT_TRUE(ShowOnScreen(*FEditor));
    FEditor->Control()->SetFocus();
    return *FEditor;
  }

  // `cell` of `control` made one-line (Return ends its edit) and clicked.
  static void SelectCell(TCellControl* control, TCell* cell) {
    ASSERT_NE(cell, nullptr);
    cell->IncludeOutLines(TCellOutLines{olSingleLine});
    ASSERT_EQ(Click(control->ClientToScreen(Middle(cell))), 0);
    ASSERT_TRUE(SettleUntil(20000, [&] { return control->StoredSelectedCell() == cell; }));
  }

  // What the screen shows of `form` as the artifact `name`, once the screen
  // shows the form's surface; false when it never did.
  bool Shot(TCustomForm& form, const std::string& name) {
    TXwd xwd;
    std::string first;
    const bool shows = WaitScreenShows(form.Handle(), xwd, first);
    setenv("TABRIX_SCREENSHOTS", Artifacts().c_str(), 1);
    WriteWindowShot(xwd, form.Handle(), name);
    EXPECT_TRUE(shows) << name << ": first at " << first;
    return shows;
  }

  // The whole screen as the artifact `name`, cut to `form` (a window over
  // it, a list or a menu, shows too).
  void Picture(TCustomForm& form, const std::string& name) {
    SyncDisplay();
    TXwd xwd;
    setenv("TABRIX_SCREENSHOTS", Artifacts().c_str(), 1);
    if (GrabScreen(xwd)) WriteWindowShot(xwd, form.Handle(), name);
  }

  // Alt with the key of Ф (the Russian layout's) opens "&Файл" of `form`,
  // then Escape closes it again.
  void AltWithTheMnemonicOpensTheFileMenu(TCellEditorForm& form) {
    TSteps user;
    user.Then("Alt+Ф", [] { Shell("xdotool key alt+Cyrillic_ef"); })
        .Then(
            "the File menu open", [] { return TrackedMenuWindow() != HWND(); },
            [&] {
              Picture(form, "file-menu");
              Shell("xdotool key Escape Escape");
            })
        .Then(
            "the menu closed", [] { return TrackedMenuWindow() == HWND(); }, [] {});
    SettleUntil(120000, [&] { return user.Over(); });
    EXPECT_EQ(user.Failure(), "");
  }

  // The preview opened from the File menu of `form`; `act` runs, inside
  // its loop, once the preview has the keyboard and gives the steps that
  // follow (they end with the preview closed). Whether the steps all ran.
  bool PreviewFromTheMenu(TCellEditorForm& form, const std::function<void(TSteps&, TfmReportPreview*&)>& act,
                          int boundMs = 60000) {
    TfmReportPreview* preview = nullptr;
    TSteps user(boundMs);
    user.Then("the File menu's Preview", [] { Shell(FileMenuKeys(kFilePreview)); })
        .Then(
            "the preview with the keyboard",
            [&] { return (preview = ActiveWithKeyboard<TfmReportPreview>()) != nullptr; }, [] {});
    act(user, preview);
    user.Then(
        "the preview closed", [&] { return Screen().ActiveForm() == &form; }, [] {});
    SettleUntil(boundMs * 4, [&] { return user.Over(); });
    EXPECT_EQ(user.Failure(), "");
    return user.Finished();
  }

  testing::TempFolder Folder;

 private:
  std::unique_ptr<testing::TPrivateCupsd> FCupsd;
  std::unique_ptr<TPrinting> FPrinting;
  std::optional<TControlModule> FControlModule;
  std::unique_ptr<TCellEditorForm> FEditor;
};

}  // namespace tabrix::test
