// The cell control on a real X display: a GTK-backed form shows the bundled
// sample document; xdotool scrolls it with the wheel, clicks a cell and drags
// the cell's right edge, and a screenshot shows the cell selected and wider.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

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
        .Then("the edge taken for sizing", [&] { return control->SizingCell() != nullptr; },
              [&] { Shell("xdotool mousedown 1 " + Move(TPoint(edge.X + 20, edge.Y))); })
        .Then("the first move", [&] { return cell->Width() != width; }, [&] { Shell("xdotool " + Move(to)); })
        .Then("the second move", [&] { return cell->Width() == width + 40; }, [] { Shell("xdotool mouseup 1"); });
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

}  // namespace
}  // namespace tabrix
