// The cell control on a real X display: a GTK-backed form shows the bundled
// sample document; xdotool scrolls it with the wheel, clicks a cell and drags
// the cell's right edge, and a screenshot shows the cell selected and wider.
// A framed table wheeled away and back shows what a full paint shows, and
// Down keys sent in one burst leave the screen the same keys leave one at a
// time.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "control/CellControl.h"
#include "document/Root.h"
#include "gtk/GtkTestSupport.h"
#include "platform/win/strings/CodePages.h"

namespace tabrix {
namespace {

using test::Click;
using test::Move;
using test::SettleUntil;
using test::Shell;
using test::TXwd;

using GtkCellControl = test::TDisplayTest;

TEST_F(GtkCellControl, WheelClickAndEdgeDragOnTheSample) {
  const std::filesystem::path sample = std::filesystem::path(TABRIX_SOURCE_DIR) / "examples" / "sample.zvk";
  if (!std::filesystem::exists(sample)) GTEST_SKIP() << "no " << sample;

  {
    TForm form(nullptr);
    test::SetUpForm(form, u"Ячейки", 100, 100, 440, 260);
    auto* control = test::PlaceControl<TCellControl>(form, 10, 10, 400, 200);
    control->LoadFromFile(Utf8ToUtf16(sample.string()));
    ASSERT_TRUE(test::ShowOnScreen(form));
    control->SetFocus();
    control->UpdateScrollBars();
    ASSERT_TRUE(control->ShowsBar(false)) << "the sample is taller than the control";

    // One wheel notch down: two line steps.
    const TPoint inside = control->ClientToScreen(TPoint(200, 100));
    ASSERT_EQ(Click(inside, 5), 0);
    SettleUntil(20000, [&] { return control->Root()->ScrollPoint().Y != 0; });
    EXPECT_EQ(control->Root()->ScrollPoint().Y, 40);

    // A cell of the table's first column, clicked; then its right edge
    // dragged 40 pixels to the right.
    TCell* cell = control->Root()->GetPointCell(20, 80);
    ASSERT_NE(cell, nullptr);
    const int width = cell->Width();
    ASSERT_EQ(Click(control->ClientToScreen(TPoint(20, 80))), 0);
    SettleUntil(20000, [&] { return control->StoredSelectedCell() == cell; });
    EXPECT_EQ(control->StoredSelectedCell(), cell);
    EXPECT_EQ(cell->State(), csFocused);
    const TPoint edge = control->ClientToScreen(TPoint(cell->Right(), 80));
    const TPoint to = TPoint(edge.X + 40, edge.Y);
    // The pointer rests on the edge until the control takes it for a
    // sizing one; then each move once the control has followed the one
    // before.
    test::TSteps user;
    user.Then("the pointer on the edge", [&] { Shell("xdotool " + Move(edge)); })
        .Then(
            "the edge taken for sizing", [&] { return control->SizingCell() != nullptr; },
            [&] { Shell("xdotool mousedown 1 " + Move(TPoint(edge.X + 20, edge.Y))); })
        .Then(
            "the first move", [&] { return cell->Width() != width; }, [&] { Shell("xdotool " + Move(to)); })
        .Then(
            "the second move", [&] { return cell->Width() == width + 40; }, [] { Shell("xdotool mouseup 1"); });
    SettleUntil(60000, [&] { return user.Over(); });
    test::SyncDisplay();
    EXPECT_EQ(user.Failure(), "");
    EXPECT_EQ(cell->Width(), width + 40);
    EXPECT_EQ(control->StoredSelectedCell(), cell);

    TXwd xwd;
    std::string first;
    EXPECT_TRUE(test::WaitScreenShows(form.Handle(), xwd, first)) << first;
    EXPECT_FALSE(test::WriteWindowShot(xwd, form.Handle(), "gtk-cell-control").empty());
    // The screen shows the dotted focus frame along the widened cell's top.
    const TPoint top = control->ClientToScreen(TPoint(0, 0));
    const TRect b = cell->Bounds();
    int dots = 0;
    for (int x = b.Left + 3; x < b.Right - 3; ++x) {
      dots += xwd.At(top.X + x, top.Y + b.Top + 1) != 0xFFFFFF ? 1 : 0;
    }
    EXPECT_GT(dots, (b.Right - b.Left) / 4);
  }
}

// A form with a control showing a table of short framed rows, three cells of
// 120 pixels each: the row lines meet the right frame line every 12 pixels.
class GtkCellTable : public test::TDisplayTest {
 protected:
  void ShowTable() {
    test::SetUpForm(form, u"Таблица", 100, 100, 440, 360);
    control = test::PlaceControl<TCellControl>(form, 10, 10, 400, 300);
    constexpr int kRows = 300, kCols = 3;
    TRoot* root = control->Root();
    root->SetDocBounds(0, 0, kCols * 120, kRows * 12);
    root->Split(kRows);
    for (TCell* row = root->Children(); row; row = row->NextCell()) {
      row->Split(kCols);
      for (TCell* cell = row->Children(); cell; cell = cell->NextCell()) {
        cell->Borders().SetAll(psSolid, 1, 0);
        cell->IncludeOutLines({olLeft, olRight, olTop, olBottom});
      }
    }
    ASSERT_TRUE(test::ShowOnScreen(form));
    control->UpdateScrollBars();
    control->SetFocus();
    ASSERT_EQ(Click(control->ClientToScreen(TPoint(150, 6))), 0);
    ASSERT_TRUE(SettleUntil(20000, [&] { return control->StoredSelectedCell() == Cell(0, 1); }));
  }
  TCell* Cell(int row, int col) { return control->Root()->CellByIndexes({row, col}); }
  // What the screen shows of the form once it shows the form's surface.
  std::vector<std::uint32_t> Shown(const std::string& shot) {
    TXwd xwd;
    std::string first;
    EXPECT_TRUE(test::WaitScreenShows(form.Handle(), xwd, first)) << first;
    if (!shot.empty()) {
      EXPECT_FALSE(test::WriteWindowShot(xwd, form.Handle(), shot).empty());
    }
    RECT wr;
    GetWindowRect(form.Handle(), &wr);
    std::vector<std::uint32_t> out;
    for (int y = wr.top; y < wr.bottom; ++y)
      for (int x = wr.left; x < wr.right; ++x) out.push_back(xwd.At(x, y));
    return out;
  }
  // The first pixel (form coordinates) where two pictures of Shown differ.
  std::string FirstDifference(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b) {
    RECT wr;
    GetWindowRect(form.Handle(), &wr);
    const int width = wr.right - wr.left;
    for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i)
      if (a[i] != b[i]) return std::to_string(i % width) + "," + std::to_string(i / width);
    return a.size() == b.size() ? "" : "sizes";
  }

  TForm form{nullptr};
  TCellControl* control = nullptr;
};

TEST_F(GtkCellTable, WheeledAwayAndBackTheTableShowsWhatAFullPaintShows) {
  ShowTable();
  if (HasFatalFailure()) return;
  const TPoint inside = control->ClientToScreen(TPoint(200, 150));
  ASSERT_EQ(Click(inside, 5), 0);
  ASSERT_TRUE(SettleUntil(20000, [&] { return control->Root()->ScrollPoint().Y > 0; }));
  const std::int32_t notch = control->Root()->ScrollPoint().Y;
  ASSERT_EQ(Shell("xdotool " + Move(inside) + " click --repeat 9 --delay 20 5"), 0);
  ASSERT_TRUE(SettleUntil(20000, [&] { return control->Root()->ScrollPoint().Y == 10 * notch; }));
  ASSERT_EQ(Shell("xdotool " + Move(inside) + " click --repeat 10 --delay 20 4"), 0);
  ASSERT_TRUE(SettleUntil(20000, [&] { return control->Root()->ScrollPoint().Y == 0; }));
  const std::vector<std::uint32_t> back = Shown("gtk-table-wheeled-back");
  control->Invalidate();
  EXPECT_EQ(FirstDifference(back, Shown("")), "");
}

TEST_F(GtkCellTable, DownKeysInABurstLeaveTheScreenTheyLeaveOneAtATime) {
  constexpr int kKeys = 60;
  ShowTable();
  if (HasFatalFailure()) return;
  for (int i = 1; i <= kKeys; ++i) {
    ASSERT_EQ(Shell("xdotool key Down"), 0);
    ASSERT_TRUE(SettleUntil(20000, [&] { return control->StoredSelectedCell() == Cell(i, 1); })) << "key " << i;
  }
  const std::vector<std::uint32_t> oneByOne = Shown("gtk-table-down-one-by-one");
  const std::int32_t scrolled = control->Root()->ScrollPoint().Y;
  ASSERT_GT(scrolled, 0);
  ASSERT_EQ(Shell("xdotool key ctrl+Home"), 0);
  ASSERT_TRUE(SettleUntil(20000, [&] { return control->Root()->ScrollPoint().Y == 0; }));
  control->SetSelectedCell(Cell(0, 1));

  int paints = 0;
  const WNDPROC original = GetWindowProc(control->Handle());
  SetWindowProc(control->Handle(), [&](HWND h, UINT m, WPARAM w, LPARAM l) {
    paints += m == WM_PAINT;
    return original(h, m, w, l);
  });
  std::string keys = "xdotool key --delay 0";
  for (int i = 0; i < kKeys; ++i) keys += " Down";
  ASSERT_EQ(Shell(keys), 0);
  EXPECT_TRUE(SettleUntil(20000, [&] { return control->StoredSelectedCell() == Cell(kKeys, 1); }));
  const std::vector<std::uint32_t> burst = Shown("gtk-table-down-burst");
  SetWindowProc(control->Handle(), original);
  RecordProperty("paints", paints);
  EXPECT_EQ(control->Root()->ScrollPoint().Y, scrolled);
  EXPECT_EQ(FirstDifference(burst, oneByOne), "");
}

}  // namespace
}  // namespace tabrix
