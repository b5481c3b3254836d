// The editor's cost per key against the length of its document: the cell
// control on a headless form shows the benchmark table of 10, 500 and 5,000
// pages (unless page counts are given on the command line), and the program
// prints the processor time per Down and per PageDown key (the key handled
// and the window repainted and composed, as a message loop would), per
// repaint of the whole client area, and per painting of the document by the
// painter alone (onto a bitmap, without windows). A control whose work per key grows with
// the document shows it as a ratio above 1 against the first count.

#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "TableDocument.h"
#include "control/CellControl.h"
#include "control/CellPainter.h"
#include "document/Root.h"
#include "platform/vcl/controls/Forms.h"
#include "platform/vcl/graphics/Bitmap.h"
#include "platform/win/window/HeadlessBackend.h"
#include "platform/win/window/WinUser.h"

namespace {

using namespace tabrix;

constexpr int kWidth = 800, kHeight = 600;
constexpr int kDownKeys = 100;
constexpr int kPageDownKeys = 16;
constexpr int kRepaints = 50;

double CpuMs() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

void Settle() {
  PumpMessages();
  UpdateAllWindows();
  PumpMessages();
}

struct TFigures {
  int Pages = 0;
  int Cells = 0;
  double Down = 0, PageDown = 0, Repaint = 0, Paint = 0;
};

TFigures Measure(int pages) {
  TFigures f;
  f.Pages = pages;
  auto form = std::make_unique<TForm>(nullptr);
  form->BorderStyle = TFormBorderStyle::bsNone;
  form->SetBounds(0, 0, kWidth, kHeight);
  auto* control = new TCellControl(form.get());
  control->SetBounds(0, 0, kWidth, kHeight);
  control->SetParent(form.get());
  form->Show();
  Settle();
  f.Cells = bench::FillTableDocument(control, /*borders=*/true, pages);
  control->UpdateScrollBars();
  control->SetFocus();
  // A quarter into the document: far from both ends, so that a walk from
  // either end of the rows shows in the figures.
  const int rows = pages * bench::kTableRowsPerPage;
  control->SetSelectedCell(control->Root()->CellByIndexes({rows / 4, 1}));
  Settle();

  THeadlessUser user;
  double start = CpuMs();
  for (int i = 0; i < kDownKeys; ++i) {
    user.Key(VK_DOWN);
    Settle();
  }
  f.Down = (CpuMs() - start) / kDownKeys;
  start = CpuMs();
  for (int i = 0; i < kPageDownKeys; ++i) {
    user.Key(VK_NEXT);
    Settle();
  }
  f.PageDown = (CpuMs() - start) / kPageDownKeys;
  start = CpuMs();
  for (int i = 0; i < kRepaints; ++i) {
    control->Invalidate();
    Settle();
  }
  f.Repaint = (CpuMs() - start) / kRepaints;
  // The painter alone, on a bitmap of the client's size: no window, no
  // composing.
  TBitmap bitmap;
  bitmap.SetSize(kWidth, kHeight);
  TCellPainter painter(control, bitmap.Canvas());
  start = CpuMs();
  for (int i = 0; i < kRepaints; ++i) painter.Draw(control->Root(), false);
  f.Paint = (CpuMs() - start) / kRepaints;
  form.reset();
  Settle();
  return f;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<int> counts;
  for (int i = 1; i < argc; ++i) counts.push_back(std::atoi(argv[i]));
  if (counts.empty()) counts = {10, 500, 5000};
  std::printf("%8s %10s %12s %12s %12s %12s %10s\n", "pages", "cells", "Down ms", "PageDown ms", "repaint ms",
              "painter ms", "ratio");
  double firstKey = 0;
  for (int pages : counts) {
    if (pages <= 0) continue;
    const TFigures f = Measure(pages);
    const double key = std::max(f.Down, f.PageDown);
    if (firstKey == 0) firstKey = key;
    std::printf("%8d %10d %12.3f %12.3f %12.3f %12.3f %10.2f\n", f.Pages, f.Cells, f.Down, f.PageDown, f.Repaint,
                f.Paint, key / firstKey);
    std::fflush(stdout);
  }
  return 0;
}
