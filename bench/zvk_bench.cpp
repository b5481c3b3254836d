// Loads a cell document of 10 000 cells and a data cell whose cluster holds
// 100 000 records, a few times over, and prints the save time and the best
// and mean load times.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include "document/Cell.h"
#include "document/Cluster.h"
#include "document/CustomCellControl.h"
#include "document/Root.h"
#include "platform/vcl/system/Streams.h"
#include "platform/win/strings/CodePages.h"

namespace {

// 100 by 100 gives 10 000 named grid cells, which the exit check at the end compares against.
constexpr int kRows = 100;
constexpr int kColumns = 100;
constexpr int kRecords = 100000;
constexpr int kLoads = 5;

double Seconds(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Rows are placed every 20 units and columns every 60, so the grid spans 6000 by 2000, well inside
// the 100 000 square bounds. Names run C0 to C9999; r = 2, c = 5 gives C205.
void BuildDocument(tabrix::TCustomCellControl& control) {
  using namespace tabrix;
  TRoot* root = control.Root();
  root->SetDocBounds(0, 0, 100000, 100000);
  // A grid of rows and columns, each cell named and holding a text.
  for (int r = 0; r < kRows; ++r) {
    TCell* row = root->AddChild(r * 20, u"", u"", u"");
    for (int c = 0; c < kColumns; ++c) {
      TCell* cell = row->AddChild(c * 60, u"", u"", u"");
      cell->SetName(Utf8ToUtf16("C" + std::to_string(r * kColumns + c)));
      cell->SetSelfText(u"value");
    }
  }
  // One data cell of two fields with 100 000 records.
  TCell* data = root->AddChild(kRows * 20, u"", u"", u"");
  data->SetName(u"Data");
  TCell* f1 = data->AddChild(0, u"", u"", u"");
  TCell* f2 = data->AddChild(100, u"", u"", u"");
  f1->SetName(u"F1");
  f2->SetName(u"F2");
  data->SetBrowseType(btDown);
  data->SetRecordSize(20);
  TCluster* cluster = data->Cluster();
  for (int i = 0; i < kRecords; ++i) {
    // The record index is set first, so that the fields' texts land in record i.
    cluster->SetRecordIndex(i);
    // Odd fields get the number-like text and even fields the word.
    for (int f = 0; f < cluster->FieldCount(); ++f) cluster->Field(f)->SetText(f % 2 ? u"12345,67" : u"record");
  }
}

}  // namespace

int main() {
  using namespace tabrix;
  auto source = TCustomCellControl::CreateInvisible();
  BuildDocument(*source);
  TMemoryStream stream;
  auto start = std::chrono::steady_clock::now();
  // Saved once; every load below reads this same stream.
  source->SaveToStream(&stream);
  const double save = Seconds(start);

  // Starting best at 1e9 lets the first load replace it.
  double best = 1e9, total = 0;
  int cells = 0, records = 0;
  for (int i = 0; i < kLoads; ++i) {
    auto control = TCustomCellControl::CreateInvisible();
    // Rewinds to the start; without it, every load after the first would begin at the stream's
    // end.
    stream.SetPosition(0);
    start = std::chrono::steady_clock::now();
    control->LoadFromStream(&stream);
    const double t = Seconds(start);
    best = std::min(best, t);
    total += t;
    // Reset on each pass, so the figures printed are those of the last load.
    cells = 0;
    control->Root()->ForEach([&](TCell*) { ++cells; });
    TCell* data = control->CellByName(u"Data");
    // A missing "Data" cell yields 0 records, which fails the exit check.
    records = data ? data->RecordCount() : 0;
  }
  std::printf("document: %lld bytes, %d cells, %d records\n", static_cast<long long>(stream.Size()), cells, records);
  std::printf("save: %.3f s\nload: best %.3f s, mean %.3f s over %d loads\n", save, best, total / kLoads, kLoads);
  // Exits 0 only when the last load has more cells than the 10 000 grid cells and exactly kRecords
  // records.
  return cells > kRows * kColumns && records == kRecords ? 0 : 1;
}
