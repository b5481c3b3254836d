// Lays out a document of 500 pages of 270 text cells each (90 rows of three
// cells, a page break after every 90th row) into page metafiles, and prints
// the time taken to build the document and to lay it out.

#include <chrono>
#include <cstdio>
#include <string>

#include "document/Cell.h"
#include "document/CellControl.h"
#include "document/Root.h"
#include "render/CellReport.h"

namespace {

constexpr int kPages = 500;
constexpr int kRowsPerPage = 90;
constexpr int kCellsPerRow = 3;
constexpr int kRowHeight = 12;
constexpr int kCellWidth = 240;

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

}  // namespace

int main() {
  using namespace tabrix;
  const auto start = std::chrono::steady_clock::now();
  auto control = TCellControl::CreateInvisible();
  TRoot* root = control->Root();
  const int rows = kPages * kRowsPerPage;
  control->BeginUpdate();
  root->SetDocBounds(0, 0, kCellWidth * kCellsPerRow, rows * kRowHeight);
  root->SetVertical(true);
  for (int r = 1; r < rows; ++r) root->AddCell(r * kRowHeight);
  int index = 0;
  int r = 0;
  for (TCell* row = root->FirstCell(); row; row = row->NextCell(), ++r) {
    row->SetVertical(false);
    for (int c = 1; c < kCellsPerRow; ++c) row->AddCell(c * kCellWidth);
    if (r % kRowsPerPage == kRowsPerPage - 1) row->IncludeOutLines({olPageBreaker});
    for (TCell* cell = row->FirstCell(); cell; cell = cell->NextCell()) {
      const std::string text = "Cell " + std::to_string(index++);
      cell->SetText(UnicodeString(text.begin(), text.end()));
    }
  }
  control->EndUpdate();
  const double built = Seconds(start);

  const auto layoutStart = std::chrono::steady_clock::now();
  TCellReport report;
  report.SetOptions(TReportOptions(kAllReportOptions).Exclude(roPreliminary));
  report.SetBackGround(control.get());
  report.MetafilePreview();
  const double laidOut = Seconds(layoutStart);
  std::printf("document of %d cells built in %.2f s\n", index, built);
  std::printf("%d pages laid out in %.2f s (%.2f ms per page)\n", report.MetafileCount(), laidOut,
              laidOut * 1000.0 / report.MetafileCount());
  return report.MetafileCount() == kPages ? 0 : 1;
}
