// Lays out a document of 500 pages of 270 text cells each (90 rows of three
// cells, a page break after every 90th row) into page metafiles, and prints
// the time taken to build the document and to lay it out.

#include <chrono>
#include <cstdio>
#include <string>

#include "TableDocument.h"
#include "document/CustomCellControl.h"
#include "render/CellReport.h"

namespace {

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

}  // namespace

int main() {
  using namespace tabrix;
  const auto start = std::chrono::steady_clock::now();
  int index = 0;
  auto control = bench::BuildTableDocument(/*borders=*/false, &index);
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
  return report.MetafileCount() == bench::kTablePages ? 0 : 1;
}
