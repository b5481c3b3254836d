// The cell editor host (examples/cell-editor) on a real X display with the
// bundled sample and a generated table of 5,000 records, walked with
// xdotool as a person walks it: the preview and a print hold the same
// pages wherever the view was left scrolled, and the arrows, the page keys
// and clicks reach the records of a data table, the editor editing the
// record reached.
//
// Screenshots go to gtk-artifacts/editor-road/<test> under the build folder
// and are kept when a test fails, or when TABRIX_KEEP_ARTIFACTS is set.

#include <cups/cups.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "CellEditorForm.h"
#include "control/ControlModule.h"
#include "control/InplaceEdit.h"
#include "control/forms/fmReportPreview.h"
#include "document/Cell.h"
#include "document/Cluster.h"
#include "document/Root.h"
#include "gtk/GtkTestSupport.h"
#include "pdf/PdfPrintDocument.h"
#include "platform/vcl/controls/StartUp.h"
#include "platform/vcl/printers/Printers.h"
#include "platform/vcl/printers/cups/CupsPrinters.h"
#include "platform/vcl/system/Exceptions.h"
#include "platform/win/strings/CodePages.h"
#include "render/CellReport.h"
#include "support/DataRecords.h"
#include "support/PdfTools.h"
#include "support/PrivateCupsd.h"
#include "support/TempFolder.h"

namespace tabrix {
namespace {

namespace fs = std::filesystem;
using test::At;
using test::Click;
using test::Settle;
using test::SettleUntil;
using test::Shell;
using test::TXwd;

// Each test keeps its own folder: ctest runs them side by side.
fs::path Artifacts() {
  return fs::path(TABRIX_BINARY_DIR) / "gtk-artifacts" / "editor-road" /
         ::testing::UnitTest::GetInstance()->current_test_info()->name();
}
constexpr int kTableRecords = 5000;

bool Shot(TCustomForm& form, const std::string& name) {
  TXwd xwd;
  if (!test::GrabScreen(xwd)) return false;
  setenv("TABRIX_SCREENSHOTS", Artifacts().c_str(), 1);
  return !test::WriteWindowShot(xwd, form.Handle(), name).empty();
}

// A title row over a data table of `records` records of 20, two fields
// ("Name" showing "n<record>", "Other"), written by the product's writer.
void WriteDataTable(const fs::path& file, int records) {
  auto control = TCustomCellControl::CreateInvisible();
  TRoot* root = control->Root();
  root->SetDocBounds(0, 0, 400, 30 + 20 * records);
  root->SetVertical(true);
  root->AddCell(30);
  root->FirstCell()->SetText(u"Таблица / Table");
  testing::MakeDataRecords(root->LastCell(), records, 20, 200, true);
  control->SaveToFile(Utf8ToUtf16(file.string()));
}

// A document of the walk: its file, a field of its data table, and the
// text its last page ends with.
struct TDocument {
  const char* Name;
  fs::path File;
  const char16_t* Field;
  std::string LastText;
};

// The printers, the PDF writer and the control's shared resources for the
// test's length, taken down in reverse before the display closes.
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

// What the preview showed when opened from the File menu: its pages (-1
// when it never showed) and whether its print button sent the document
// to the queue's file `printed`.
struct TPreviewSeen {
  int Pages = -1;
  bool Printed = false;
  // The message the host gave in place of the preview.
  std::string Failure;
};

TPreviewSeen PreviewFromTheMenu(TCellEditorForm& form, const std::string& shot, const fs::path* printed) {
  TPreviewSeen seen;
  int phase = 0;
  // The queue's file is whole when the PDF's end mark is near its end
  // (the printer's job language closes it).
  const auto jobDone = [&] {
    if (!printed) return false;
    std::ifstream in(*printed, std::ios::binary);
    if (!in.seekg(-256, std::ios::end)) return false;
    const std::string tail((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return tail.find("%%EOF") != std::string::npos;
  };
  // The preview runs modally inside the test's loop: the person acts as it
  // shows, from the background.
  Application().OnIdle = [&](TObject*) {
    TCustomForm* active = Screen().ActiveForm();
    auto* preview = dynamic_cast<TfmReportPreview*>(active);
    if (!preview) return;
    if (phase == 0) {
      phase = 1;
      seen.Pages = preview->Report()->MetafileCount();
      Settle(300);
      Shot(*preview, shot);
      if (printed) {
        Shell("(sleep 0.3; xdotool " + test::Move(preview->tbPrint->ClientToScreen(TPoint(8, 8))) + " click 1) &");
      } else {
        phase = 2;
        Shell("(sleep 0.3; xdotool key Escape) &");
      }
    } else if (phase == 1 && jobDone()) {
      phase = 2;
      seen.Printed = true;
      Shell("(sleep 0.3; xdotool key Escape) &");
    }
  };
  Application().OnException = [&](TObject*, const Exception& e) {
    seen.Failure = Utf16ToUtf8(e.Message());
    phase = 2;
  };
  Shell("(xdotool key F10 sleep 0.4 key Down sleep 0.4 key --delay 200 Down Down Down; sleep 0.5; xdotool key Return) &");
  SettleUntil(120000, [&] { return phase >= 2 && Screen().ActiveForm() == &form; });
  Application().OnIdle = nullptr;
  Application().OnException = nullptr;
  return seen;
}

// The client point at the middle of `field` in the record `delta` records
// after the current one.
TPoint FieldPoint(TCell* field, int delta) {
  const TRect b = field->Bounds();
  const int step = field->DataParent()->RecordSize();
  return TPoint((b.Left + b.Right) / 2, (b.Top + b.Bottom) / 2 + delta * step);
}

class GtkEditorRoad : public ::testing::Test {
 protected:
  void SetUp() override {
    sample = fs::path(TABRIX_SOURCE_DIR) / "examples" / "sample.zvk";
    if (!fs::exists(sample)) GTEST_SKIP() << "no " << sample;
    table = folder / "table.zvk";
    WriteDataTable(table, kTableRecords);
    fs::copy_file(sample, folder / "sample.zvk");
  }

  std::vector<TDocument> Documents() const {
    return {{"sample", folder / "sample.zvk", u"Doc", "Chief accountant"},
            {"table", table, u"Name", "n" + std::to_string(kTableRecords - 1)}};
  }

  testing::TempFolder folder;
  fs::path sample, table;
};

TEST_F(GtkEditorRoad, PreviewAndPrintHoldTheSamePagesWhereverTheViewIsScrolled) {
  if (!testing::HaveTool("pdftotext")) GTEST_SKIP() << "no pdftotext";
  testing::TPrivateCupsd cupsd(folder.Path());
  if (!cupsd.Running()) GTEST_SKIP() << "no private CUPS server: " << cupsd.Failure();
  const fs::path printed = folder / "out/printed.pdf";
  ASSERT_EQ(cupsd.AddPdfQueue("TabrixRoad", printed, true), "");
  setenv("XDG_CONFIG_HOME", folder.Path().c_str(), 1);
  test::TGtkDisplay display;
  if (!display.Started()) GTEST_SKIP() << "Xvfb could not start here";
  ASSERT_EQ(display.Failure(), "");
  fs::remove_all(Artifacts());
  const TSession session(cupsd.Socket());

  for (const TDocument& d : Documents()) {
    SCOPED_TRACE(d.Name);
    const std::string name = d.Name;
    TCellEditorForm form(nullptr);
    form.OpenFile(Utf8ToUtf16(d.File.string()));
    form.Show();
    TCellControl* control = form.Control();
    TRoot* root = control->Root();
    Settle(800);
    TCell* field = control->FindCell(d.Field);
    ASSERT_NE(field, nullptr);
    ASSERT_EQ(Click(control->ClientToScreen(FieldPoint(field, 0))), 0);
    SettleUntil(3000, [&] { return control->StoredSelectedCell() == field; });
    ASSERT_EQ(control->StoredSelectedCell(), field);

    const TPreviewSeen top = PreviewFromTheMenu(form, name + "-1-preview-top", nullptr);
    ASSERT_EQ(top.Failure, "");
    ASSERT_GT(top.Pages, 1);

    // Part-way down with the page keys, then at the end. Without a window
    // manager the keyboard comes back to the form with a click after a
    // modal form closed.
    ASSERT_EQ(Click(control->ClientToScreen(FieldPoint(field, 1))), 0);
    SettleUntil(3000, [&] { return field->DataParent()->RecordIndex() == 1; });
    ASSERT_EQ(Shell("xdotool key --delay 150 Next Next"), 0);
    SettleUntil(5000, [&] { return root->ScrollPoint().Y > 0; });
    ASSERT_GT(root->ScrollPoint().Y, 0);
    Shot(form, name + "-2-part-way");
    const TPreviewSeen partWay = PreviewFromTheMenu(form, name + "-2-preview-part-way", nullptr);
    EXPECT_EQ(partWay.Failure, "");
    EXPECT_EQ(partWay.Pages, top.Pages);

    const int current = field->DataParent()->RecordIndex();
    ASSERT_EQ(Click(control->ClientToScreen(FieldPoint(field, -1))), 0);
    SettleUntil(3000, [&] { return field->DataParent()->RecordIndex() == current - 1; });
    const std::int32_t before = root->ScrollPoint().Y;
    ASSERT_EQ(Shell("xdotool key End"), 0);
    SettleUntil(5000, [&] { return root->ScrollPoint().Y > before; });
    ASSERT_GT(root->ScrollPoint().Y, before);
    Settle(300);
    Shot(form, name + "-3-end");
    fs::remove(printed);
    const TPreviewSeen end = PreviewFromTheMenu(form, name + "-3-preview-end", &printed);
    EXPECT_EQ(end.Failure, "");
    EXPECT_EQ(end.Pages, top.Pages);
    ASSERT_TRUE(end.Printed) << cupsd.ErrorLog();
    const testing::PdfInfoResult info = testing::PdfInfo(printed);
    EXPECT_EQ(info.Pages, top.Pages);
    const std::string first = testing::PdfText(printed, 1, 1);
    const std::string last = testing::PdfText(printed, info.Pages, info.Pages);
    EXPECT_NE(last.find(d.LastText), std::string::npos) << last;
    EXPECT_EQ(first.find(d.LastText), std::string::npos) << first;
    fs::copy_file(printed, Artifacts() / (name + "-3-printed.pdf"), fs::copy_options::overwrite_existing);
    control->SetModified(false);
  }
  if (!::testing::Test::HasFailure() && !std::getenv("TABRIX_KEEP_ARTIFACTS")) fs::remove_all(Artifacts());
}

// In the register of each document: the arrows, PageDown and a click reach
// other records; a click on the record made current opens the editor on
// it, and F2 on the record current; the typed texts land in those records
// and nowhere else. In the generated table End reaches the last record.
TEST_F(GtkEditorRoad, ArrowsPageDownAndClicksReachTheRecordsOfADataTable) {
  test::TGtkDisplay display;
  if (!display.Started()) GTEST_SKIP() << "Xvfb could not start here";
  ASSERT_EQ(display.Failure(), "");
  fs::remove_all(Artifacts());
  InitializeControlModule();
  for (const TDocument& d : Documents()) {
    SCOPED_TRACE(d.Name);
    const std::string name = d.Name;
    {
      TCellEditorForm form(nullptr);
      form.OpenFile(Utf8ToUtf16(d.File.string()));
      form.Show();
      TCellControl* control = form.Control();
      Settle(800);
      TCell* field = control->FindCell(d.Field);
      ASSERT_NE(field, nullptr);
      TCell* data = field->DataParent();
      ASSERT_NE(data, nullptr);
      // Return ends the edit of a one-line cell.
      field->IncludeOutLines(TCellOutLines{olSingleLine});
      const UnicodeString first = field->GetText();
      const auto record = [&] { return data->RecordIndex(); };

      ASSERT_EQ(Click(control->ClientToScreen(FieldPoint(field, 0))), 0);
      SettleUntil(3000, [&] { return control->StoredSelectedCell() == field; });
      ASSERT_EQ(control->StoredSelectedCell(), field);
      ASSERT_EQ(Shell("xdotool key --delay 150 Down Down"), 0);
      SettleUntil(3000, [&] { return record() == 2; });
      EXPECT_EQ(record(), 2);
      ASSERT_EQ(Shell("xdotool key Next"), 0);
      SettleUntil(3000, [&] { return record() > 2; });
      const int paged = record();
      EXPECT_GT(paged, 10);
      EXPECT_EQ(control->StoredSelectedCell(), field);
      Settle(300);
      Shot(form, name + "-4-paged");

      // A click on a record three above: current, no editor yet; a second
      // click edits it.
      const int clicked = paged - 3;
      const TPoint at = control->ClientToScreen(FieldPoint(field, -3));
      ASSERT_EQ(Click(at), 0);
      SettleUntil(3000, [&] { return record() == clicked; });
      ASSERT_EQ(record(), clicked);
      EXPECT_FALSE(control->EditorMode());
      const UnicodeString clickedText = field->GetText();
      ASSERT_EQ(Click(at), 0);
      SettleUntil(3000, [&] { return control->EditorMode(); });
      ASSERT_TRUE(control->EditorMode());
      EXPECT_EQ(control->TextEditor()->Text(), clickedText);
      ASSERT_EQ(Shell("(xdotool key End && xdotool type --delay 100 ' X1' && xdotool key Return) &"), 0);
      SettleUntil(5000, [&] { return !control->EditorMode(); });
      EXPECT_EQ(field->GetText(), clickedText + u" X1");
      EXPECT_EQ(record(), clicked);

      // F2 on the next record.
      ASSERT_EQ(Shell("xdotool key Down"), 0);
      SettleUntil(3000, [&] { return record() == clicked + 1; });
      ASSERT_EQ(record(), clicked + 1);
      const UnicodeString nextText = field->GetText();
      ASSERT_EQ(Shell("xdotool key F2"), 0);
      SettleUntil(3000, [&] { return control->EditorMode(); });
      ASSERT_TRUE(control->EditorMode());
      EXPECT_EQ(control->TextEditor()->Text(), nextText);
      ASSERT_EQ(Shell("(xdotool key End && xdotool type --delay 100 ' X2' && xdotool key Return) &"), 0);
      SettleUntil(5000, [&] { return !control->EditorMode(); });
      EXPECT_EQ(field->GetText(), nextText + u" X2");
      Settle(300);
      Shot(form, name + "-5-edited");

      if (name == "table") {
        ASSERT_EQ(Shell("xdotool key End"), 0);
        SettleUntil(5000, [&] { return record() == kTableRecords - 1; });
        EXPECT_EQ(record(), kTableRecords - 1);
        Settle(300);
        Shot(form, name + "-6-end");
      }
      // The first record kept its text.
      data->SetRecordIndex(0);
      EXPECT_EQ(field->GetText(), first);
      control->SetModified(false);
    }
    Settle(200);
  }
  FinalizeControlModule();
  if (!::testing::Test::HasFailure() && !std::getenv("TABRIX_KEEP_ARTIFACTS")) fs::remove_all(Artifacts());
}

}  // namespace
}  // namespace tabrix
