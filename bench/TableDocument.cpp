/*
 * Builds the benchmark documents inside a tabrix cell control, with every edit between BeginUpdate
 * and EndUpdate. BuildTableDocument makes an invisible control and passes it to FillTableDocument.
 * That function splits the root vertically into rows and each row horizontally into cells, gives
 * every cell numbered text, and optionally adds frames and page breakers. BuildDataDocument splits
 * the root into a title cell and one data cell whose fields form a cluster, then fills the cluster
 * record by record.
 */
#include "TableDocument.h"

#include <string>

#include "document/Cell.h"
#include "document/Cluster.h"
#include "document/Root.h"

namespace bench {

namespace {
constexpr int kRowHeight = 12;
constexpr int kCellWidth = 240;
// A record slot of the data report: ten fill a page of the virtual sheet.
constexpr int kRecordHeight = 100;
constexpr int kTitleHeight = 40;
}  // namespace

std::unique_ptr<tabrix::TCustomCellControl> BuildTableDocument(bool borders, int* cells, int pages,
                                                               TPageBreaks breaks) {
  auto control = tabrix::TCustomCellControl::CreateInvisible();
  const int index = FillTableDocument(control.get(), borders, pages, breaks);
  if (cells) *cells = index;
  return control;
}

int FillTableDocument(tabrix::TCustomCellControl* control, bool borders, int pages, TPageBreaks breaks) {
  using namespace tabrix;
  TRoot* root = control->Root();
  // With pages = 2 this gives rows = 180, so the loop below passes the offsets 12, 24, …, 2148,
  // ending inside the height of 2160.
  const int rows = pages * kTableRowsPerPage;
  control->BeginUpdate();
  root->SetDocBounds(0, 0, kCellWidth * kTableCellsPerRow, rows * kRowHeight);
  root->SetVertical(true);
  for (int r = 1; r < rows; ++r) root->AddCell(r * kRowHeight);
  int index = 0;
  int r = 0;
  for (TCell* row = root->FirstCell(); row; row = row->NextCell(), ++r) {
    row->SetVertical(false);
    for (int c = 1; c < kTableCellsPerRow; ++c) row->AddCell(c * kCellWidth);
    // r counts from 0, so this marks rows 89, 179, …, the last row of each page.
    if (breaks == TPageBreaks::Every90Rows && r % kTableRowsPerPage == kTableRowsPerPage - 1)
      row->IncludeOutLines({olPageBreaker});
    for (TCell* cell = row->FirstCell(); cell; cell = cell->NextCell()) {
      // index runs across all rows, so the result is rows × kTableCellsPerRow: 135000 for 500
      // pages.
      const std::string text = "Cell " + std::to_string(index++);
      cell->SetText(UnicodeString(text.begin(), text.end()));
      if (borders) {
        cell->Borders().SetAll(psSolid, 1, 0);
        cell->IncludeOutLines({olLeft, olRight, olTop, olBottom});
      }
    }
  }
  control->EndUpdate();
  return index;
}

std::unique_ptr<tabrix::TCustomCellControl> BuildDataDocument(int pages) {
  using namespace tabrix;
  auto control = TCustomCellControl::CreateInvisible();
  TRoot* root = control->Root();
  const int records = pages * kDataRecordsPerPage;
  control->BeginUpdate();
  // With 2 pages, records = 20 and the height is 40 + 2000 = 2040.
  root->SetDocBounds(0, 0, kCellWidth * kTableCellsPerRow, kTitleHeight + records * kRecordHeight);
  root->SetVertical(true);
  root->AddCell(kTitleHeight);
  root->FirstCell()->SetText(u"Data report");
  // After the single AddCell the root holds two cells: the first is the title and the last is the
  // data cell.
  TCell* data = root->LastCell();
  data->SetVertical(false);
  for (int c = 1; c < kTableCellsPerRow; ++c) data->AddCell(c * kCellWidth);
  int f = 0;
  for (TCell* field = data->FirstCell(); field; field = field->NextCell()) {
    const std::string name = "F" + std::to_string(f++);
    field->SetName(UnicodeString(name.begin(), name.end()));
    field->Borders().SetAll(psSolid, 1, 0);
    field->IncludeOutLines({olLeft, olRight, olTop, olBottom});
  }
  data->SetBrowseType(btDown);
  data->SetRecordSize(kRecordHeight);
  TCluster* cluster = data->Cluster();
  for (int r = 0; r < records; ++r) {
    // The field texts set below belong to whichever record is current, so the index must be set
    // first.
    cluster->SetRecordIndex(r);
    for (int i = 0; i < cluster->FieldCount(); ++i) {
      const std::string text = "Record " + std::to_string(r) + " field " + std::to_string(i);
      cluster->Field(i)->SetText(UnicodeString(text.begin(), text.end()));
    }
  }
  // Puts the data cell back on its first record once every record is filled.
  data->SetRecordIndex(0);
  control->EndUpdate();
  return control;
}

}  // namespace bench
