#include "TableDocument.h"

#include <string>

#include "document/Cell.h"
#include "document/Root.h"

namespace bench {

namespace {
constexpr int kRowHeight = 12;
constexpr int kCellWidth = 240;
}  // namespace

std::unique_ptr<tabrix::TCustomCellControl> BuildTableDocument(bool borders, int* cells) {
  using namespace tabrix;
  auto control = TCustomCellControl::CreateInvisible();
  TRoot* root = control->Root();
  const int rows = kTablePages * kTableRowsPerPage;
  control->BeginUpdate();
  root->SetDocBounds(0, 0, kCellWidth * kTableCellsPerRow, rows * kRowHeight);
  root->SetVertical(true);
  for (int r = 1; r < rows; ++r) root->AddCell(r * kRowHeight);
  int index = 0;
  int r = 0;
  for (TCell* row = root->FirstCell(); row; row = row->NextCell(), ++r) {
    row->SetVertical(false);
    for (int c = 1; c < kTableCellsPerRow; ++c) row->AddCell(c * kCellWidth);
    if (r % kTableRowsPerPage == kTableRowsPerPage - 1) row->IncludeOutLines({olPageBreaker});
    for (TCell* cell = row->FirstCell(); cell; cell = cell->NextCell()) {
      const std::string text = "Cell " + std::to_string(index++);
      cell->SetText(UnicodeString(text.begin(), text.end()));
      if (borders) {
        cell->Borders().SetAll(psSolid, 1, 0);
        cell->IncludeOutLines({olLeft, olRight, olTop, olBottom});
      }
    }
  }
  control->EndUpdate();
  if (cells) *cells = index;
  return control;
}

}  // namespace bench
