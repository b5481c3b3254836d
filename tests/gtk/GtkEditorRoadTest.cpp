// The cell editor host (examples/cell-editor) on a real X display with the
// bundled sample and a generated table of 5,000 records, walked with
// xdotool as a person walks it: the preview and a print hold the same
// pages wherever the view was left scrolled, and the arrows, the page keys
// and clicks reach the records of a data table, the editor editing the
// record reached.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "control/InplaceEdit.h"
#include "document/Cluster.h"
#include "document/Root.h"
#include "gtk/GtkCellEditorSupport.h"
#include "render/CellReport.h"
#include "support/DataRecords.h"
#include "support/PdfTools.h"

namespace tabrix {
namespace {

namespace fs = std::filesystem;
using test::Click;
using test::SettleUntil;
using test::Shell;
using test::TSteps;

constexpr int kTableRecords = 5000;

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

// The client point at the middle of `field` in the record `delta` records
// after the current one.
TPoint FieldPoint(TCell* field, int delta) {
  const TRect b = field->Bounds();
  const int step = field->DataParent()->RecordSize();
  return TPoint((b.Left + b.Right) / 2, (b.Top + b.Bottom) / 2 + delta * step);
}

class GtkEditorRoad : public test::TEditorTest {
 protected:
  void SetUp() override {
    test::TEditorTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    table = Folder / "table.zvk";
    WriteDataTable(table, kTableRecords);
  }

  std::vector<TDocument> Documents() const {
    return {{"sample", Folder / "sample.zvk", u"Doc", "Chief accountant"},
            {"table", table, u"Name", "n" + std::to_string(kTableRecords - 1)}};
  }

  // The pages of the preview opened from the File menu (-1 when it never
  // showed), with its picture as the artifact `shot`; when `printed` is
  // given, its print button sends the document to the queue's file first.
  int PreviewPages(TCellEditorForm& form, const std::string& shot, const fs::path* printed = nullptr) {
    int pages = -1;
    PreviewFromTheMenu(form, [&](TSteps& user, TfmReportPreview*& preview) {
      user.Then("the preview's picture", [&] {
        pages = preview->Report()->MetafileCount();
        Shot(*preview, shot);
        if (printed) Click(preview->tbPrint->ClientToScreen(TPoint(8, 8)));
      });
      user.Then(
          "the job printed", [&] { return !printed || test::PrintJobDone(*printed); },
          [] { Shell("xdotool key Escape"); });
    });
    return pages;
  }

  // A click on `field` in the record `delta` records after the current one
  // makes it current.
  void ClickRecord(TCellControl* control, TCell* field, int delta) {
    const int target = field->DataParent()->RecordIndex() + delta;
    ASSERT_EQ(Click(control->ClientToScreen(FieldPoint(field, delta))), 0);
    ASSERT_TRUE(SettleUntil(20000, [&] { return field->DataParent()->RecordIndex() == target; }));
  }

  fs::path table;
};

TEST_F(GtkEditorRoad, PreviewAndPrintHoldTheSamePagesWhereverTheViewIsScrolled) {
  if (!testing::HaveTool("pdftotext")) GTEST_SKIP() << "no pdftotext";
  const fs::path printed = Folder / "out/printed.pdf";
  if (const std::string failed = StartPrinting("TabrixRoad", printed); !failed.empty()) GTEST_SKIP() << failed;

  for (const TDocument& d : Documents()) {
    SCOPED_TRACE(d.Name);
    const std::string name = d.Name;
    TCellEditorForm& form = OpenEditor(d.File);
    TCellControl* control = form.Control();
    TRoot* root = control->Root();
    TCell* field = control->FindCell(d.Field);
    ASSERT_NE(field, nullptr);
    ASSERT_EQ(Click(control->ClientToScreen(FieldPoint(field, 0))), 0);
    ASSERT_TRUE(SettleUntil(20000, [&] { return control->StoredSelectedCell() == field; }));

    const int pages = PreviewPages(form, name + "-1-preview-top");
    ASSERT_GT(pages, 1);

    // Part-way down with the page keys, then at the end. Without a window
    // manager the keyboard comes back to the form with a click after a
    // modal form closed.
    ClickRecord(control, field, 1);
    ASSERT_TRUE(test::WaitKeyboard(form.Handle()));
    ASSERT_EQ(Shell("xdotool key Next Next"), 0);
    ASSERT_TRUE(SettleUntil(20000, [&] { return root->ScrollPoint().Y > 0; }));
    Shot(form, name + "-2-part-way");
    EXPECT_EQ(PreviewPages(form, name + "-2-preview-part-way"), pages);

    ClickRecord(control, field, -1);
    ASSERT_TRUE(test::WaitKeyboard(form.Handle()));
    const std::int32_t before = root->ScrollPoint().Y;
    ASSERT_EQ(Shell("xdotool key End"), 0);
    ASSERT_TRUE(SettleUntil(20000, [&] { return root->ScrollPoint().Y > before; }));
    Shot(form, name + "-3-end");
    fs::remove(printed);
    EXPECT_EQ(PreviewPages(form, name + "-3-preview-end", &printed), pages);
    ASSERT_TRUE(test::PrintJobDone(printed)) << CupsLog();
    const testing::PdfInfoResult info = testing::PdfInfo(printed);
    EXPECT_EQ(info.Pages, pages);
    const std::string first = testing::PdfText(printed, 1, 1);
    const std::string last = testing::PdfText(printed, info.Pages, info.Pages);
    EXPECT_NE(last.find(d.LastText), std::string::npos) << last;
    EXPECT_EQ(first.find(d.LastText), std::string::npos) << first;
    fs::copy_file(printed, Artifacts() / (name + "-3-printed.pdf"), fs::copy_options::overwrite_existing);
    control->SetModified(false);
  }
}

// In the register of each document: the arrows, PageDown and a click reach
// other records; a click on the record made current opens the editor on
// it, and F2 on the record current; the typed texts land in those records
// and nowhere else. In the generated table End reaches the last record.
TEST_F(GtkEditorRoad, ArrowsPageDownAndClicksReachTheRecordsOfADataTable) {
  for (const TDocument& d : Documents()) {
    SCOPED_TRACE(d.Name);
    const std::string name = d.Name;
    TCellEditorForm& form = OpenEditor(d.File);
    TCellControl* control = form.Control();
    TCell* field = control->FindCell(d.Field);
    ASSERT_NE(field, nullptr);
    TCell* data = field->DataParent();
    ASSERT_NE(data, nullptr);
    // Return ends the edit of a one-line cell.
    field->IncludeOutLines(TCellOutLines{olSingleLine});
    const UnicodeString first = field->GetText();
    const auto record = [&] { return data->RecordIndex(); };

    ASSERT_EQ(Click(control->ClientToScreen(FieldPoint(field, 0))), 0);
    ASSERT_TRUE(SettleUntil(20000, [&] { return control->StoredSelectedCell() == field; }));
    ASSERT_EQ(Shell("xdotool key Down Down"), 0);
    SettleUntil(20000, [&] { return record() == 2; });
    EXPECT_EQ(record(), 2);
    ASSERT_EQ(Shell("xdotool key Next"), 0);
    SettleUntil(20000, [&] { return record() > 2; });
    const int paged = record();
    EXPECT_GT(paged, 10);
    EXPECT_EQ(control->StoredSelectedCell(), field);
    Shot(form, name + "-4-paged");

    // A click on a record three above: current, no editor yet; a second
    // click edits it.
    const int clicked = paged - 3;
    const TPoint at = control->ClientToScreen(FieldPoint(field, -3));
    ClickRecord(control, field, -3);
    EXPECT_FALSE(control->EditorMode());
    const UnicodeString clickedText = field->GetText();
    ASSERT_EQ(Click(at), 0);
    ASSERT_TRUE(SettleUntil(20000, [&] { return control->EditorMode(); }));
    EXPECT_EQ(control->TextEditor()->Text(), clickedText);
    ASSERT_EQ(Shell("xdotool key End && xdotool type ' X1' && xdotool key Return"), 0);
    SettleUntil(20000, [&] { return !control->EditorMode(); });
    EXPECT_EQ(field->GetText(), clickedText + u" X1");
    EXPECT_EQ(record(), clicked);

    // F2 on the next record.
    ASSERT_EQ(Shell("xdotool key Down"), 0);
    ASSERT_TRUE(SettleUntil(20000, [&] { return record() == clicked + 1; }));
    const UnicodeString nextText = field->GetText();
    ASSERT_EQ(Shell("xdotool key F2"), 0);
    ASSERT_TRUE(SettleUntil(20000, [&] { return control->EditorMode(); }));
    EXPECT_EQ(control->TextEditor()->Text(), nextText);
    ASSERT_EQ(Shell("xdotool key End && xdotool type ' X2' && xdotool key Return"), 0);
    SettleUntil(20000, [&] { return !control->EditorMode(); });
    EXPECT_EQ(field->GetText(), nextText + u" X2");
    Shot(form, name + "-5-edited");

    if (name == "table") {
      ASSERT_EQ(Shell("xdotool key End"), 0);
      SettleUntil(20000, [&] { return record() == kTableRecords - 1; });
      EXPECT_EQ(record(), kTableRecords - 1);
      Shot(form, name + "-6-end");
    }
    // The first record kept its text.
    data->SetRecordIndex(0);
    EXPECT_EQ(field->GetText(), first);
    control->SetModified(false);
  }
}

}  // namespace
}  // namespace tabrix
