// Marking several cells with Shift and editing them through the proxy the
// control hands out as its selected cell.

#include "control/CellControlFixture.h"

namespace tabrix::test {
namespace {

using Cells = std::vector<TCell*>;

class MarkedCellTest : public CellControlTest {
 protected:
  void SetUp() override {
    CellControlTest::SetUp();
    MakeGrid(3, 3);
    Click(50, 50);
  }
  const Cells& Marks() { return control->MarkedCell()->Cells(); }
};

TEST_F(MarkedCellTest, ShiftArrowsMarkAndGoingBackUnmarks) {
  WithKey(VK_SHIFT, [&] {
    user.Key(VK_RIGHT);
    user.Key(VK_RIGHT);
  });
  EXPECT_EQ(Marks(), (Cells{Cell(0, 0), Cell(0, 1), Cell(0, 2)}));
  for (int c = 0; c < 3; ++c) EXPECT_EQ(Cell(0, c)->State(), csMarked);
  EXPECT_TRUE(control->IsMarked());
  EXPECT_EQ(control->SelectedCell(), control->MarkedCell());
  EXPECT_EQ(Pixel(250, 50), ColorToRGB(clBlack));
  // Back onto the second-to-last mark: the last one goes.
  WithKey(VK_SHIFT, [&] { user.Key(VK_LEFT); });
  EXPECT_EQ(Marks(), (Cells{Cell(0, 0), Cell(0, 1)}));
  EXPECT_EQ(Cell(0, 2)->State(), csBrowsed);
  EXPECT_EQ(Pixel(250, 50), ColorToRGB(clWhite));
  // A plain click drops every mark.
  Click(150, 150);
  EXPECT_FALSE(control->IsMarked());
  EXPECT_EQ(Cell(0, 0)->State(), csBrowsed);
  EXPECT_EQ(control->SelectedCell(), Cell(1, 1));
  // Shift with Tab moves back without marking.
  WithKey(VK_SHIFT, [&] { user.Key(VK_TAB); });
  EXPECT_FALSE(control->IsMarked());
  EXPECT_EQ(control->StoredSelectedCell(), Cell(1, 0));
}

TEST_F(MarkedCellTest, ShiftClickTogglesAndShiftDragKeepsMarks) {
  WithKey(VK_SHIFT, [&] {
    Click(150, 50);
    Click(150, 150);
    Click(150, 50);
  });
  EXPECT_EQ(Marks(), (Cells{Cell(0, 0), Cell(1, 1)}));
  // Dragging with Shift over marked cells keeps them (forced marks).
  WithKey(VK_SHIFT, [&] { Drag(150, 150, 250, 250); });
  EXPECT_EQ(Marks(), (Cells{Cell(0, 0), Cell(1, 1), Cell(2, 2)}));
}

TEST_F(MarkedCellTest, ProxySettersChangeEveryMarkedCell) {
  Cell(0, 0)->SetHorzAlignment(alHorzRight);
  Cell(0, 0)->Font()->SetName(u"Liberation Serif");
  Cell(1, 1)->Font()->SetColor(clGreen);
  WithKey(VK_SHIFT, [&] {
    Click(150, 50);
    Click(150, 150);
  });
  TCell* proxy = control->SelectedCell();
  ASSERT_EQ(proxy, control->MarkedCell());
  // The proxy shows the first marked cell.
  EXPECT_EQ(proxy->HorzAlignment(), alHorzRight);
  int changes = 0;
  control->OnChange = [&](TObject*) { ++changes; };
  proxy->SetColor(clRed);
  for (TCell* c : Marks()) EXPECT_EQ(c->Color(), ColorToRGB(clRed));
  EXPECT_EQ(Cell(2, 2)->Color(), ColorToRGB(clWhite));
  proxy->SetVertAlignment(alVertBottom);
  for (TCell* c : Marks()) EXPECT_EQ(c->VertAlignment(), alVertBottom);
  // Only the size changes: each cell keeps its own face and colour.
  proxy->Font()->SetSize(14);
  EXPECT_EQ(Cell(0, 0)->FontValue().Size(), 14);
  EXPECT_EQ(Cell(1, 1)->FontValue().Size(), 14);
  EXPECT_EQ(Cell(0, 0)->FontValue().Name(), u"Liberation Serif");
  EXPECT_EQ(Cell(1, 1)->FontValue().Color(), clGreen);
  EXPECT_NE(Cell(2, 2)->FontValue().Size(), 14);
  proxy->SetTag(7);
  for (TCell* c : Marks()) EXPECT_EQ(c->Tag(), 7);
  EXPECT_GT(changes, 0);
}

TEST_F(MarkedCellTest, RenamingNamesEachMarkAfterItsPlaceUnlessTaken) {
  Cell(2, 2)->SetName(u"Row\\1");
  WithKey(VK_SHIFT, [&] {
    Click(150, 50);
    Click(50, 150);
  });
  Cell(1, 0)->SetName(u"Keep");
  control->SelectedCell()->SetName(u"Row");
  EXPECT_EQ(Cell(0, 0)->Name(), u"Row\\0");
  // Row\1 is taken by another cell: the second mark keeps its own name.
  EXPECT_EQ(Cell(0, 1)->Name(), u"");
  EXPECT_EQ(Cell(1, 0)->Name(), u"Row\\2");
  EXPECT_EQ(control->FindCell(u"Row\\1"), Cell(2, 2));
}

TEST_F(MarkedCellTest, DeletingThroughTheProxyDeletesEveryMark) {
  WithKey(VK_SHIFT, [&] {
    Click(150, 50);
    Click(150, 150);
  });
  TCell* row0 = control->Root()->Children();
  WithKey(VK_SHIFT, [&] { user.Key(VK_DELETE); });
  EXPECT_FALSE(control->IsMarked());
  // The last cell of the first row merged back into it.
  EXPECT_EQ(row0->CellCount(), 0);
  EXPECT_EQ(control->Root()->CellByIndexes({1})->CellCount(), 2);
  EXPECT_NE(control->StoredSelectedCell(), nullptr);
}

TEST_F(MarkedCellTest, AMarkedCellAndItsAncestorNeverTouchAFreedCell) {
  TCell* row = control->Root()->Children();
  TMarkedCell* proxy = control->MarkedCell();
  // The ancestor first, then two of its cells.
  proxy->Mark(row, false);
  proxy->Mark(Cell(0, 1), false);
  proxy->Mark(Cell(0, 2), false);
  proxy->Mark(Cell(1, 1), false);
  // Re-splitting the row frees its cells: they leave the list on the way.
  proxy->SetCellCount(2);
  EXPECT_EQ(row->CellCount(), 2);
  EXPECT_EQ(Marks(), (Cells{row, Cell(1, 1)}));
  // Descendant before ancestor, then deleting everything.
  proxy->Reset();
  proxy->Mark(Cell(0, 1), false);
  proxy->Mark(control->Root()->Children(), false);
  control->SelectedCell()->DeleteCell(false);
  EXPECT_FALSE(control->IsMarked());
  EXPECT_EQ(control->Root()->CellCount(), 2);
}

TEST_F(MarkedCellTest, CellsDeletedByOtherMeansLeaveTheList) {
  WithKey(VK_SHIFT, [&] {
    Click(150, 50);
    Click(250, 50);
  });
  ASSERT_EQ(Marks().size(), 3u);
  Cell(0, 1)->DeleteCell(false);
  EXPECT_EQ(Marks().size(), 2u);
  control->Root()->Children()->SetCellCount(0);
  EXPECT_FALSE(control->IsMarked());
  EXPECT_NE(control->SelectedCell(), control->MarkedCell());
}

TEST_F(MarkedCellTest, DraggingAMarkedEdgeMovesTheEdgesThatLineUp) {
  // Column 1 of rows 0 and 1 marked; row 2's cell shares the edge but is not.
  WithKey(VK_SHIFT, [&] {
    Click(150, 50);
    Click(150, 150);
  });
  Drag(100, 150, 120, 150);
  EXPECT_EQ(Cell(0, 1)->Left(), 120);
  EXPECT_EQ(Cell(1, 1)->Left(), 120);
  EXPECT_EQ(Cell(2, 1)->Left(), 100);
  EXPECT_TRUE(control->IsMarked());
}

}  // namespace
}  // namespace tabrix::test
