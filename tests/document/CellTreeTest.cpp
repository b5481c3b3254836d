#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RecordingControl.h"
#include "document/Cell.h"
#include "document/Root.h"
#include "platform/vcl/system/Exceptions.h"
#include "platform/vcl/system/SysUtils.h"
#include "platform/win/strings/CodePages.h"

namespace tabrix {
namespace {

using test::MakeRows;
using test::TRecordingControl;

// Root 300 x 200 split into rows at 0, 50, 120; the middle row split into
// columns at 0, 100, 200.
struct Grid {
  TRecordingControl control;
  TRoot* root = control.Root();
  std::vector<TCell*> rows = MakeRows(root, {0, 50, 120});
  std::vector<TCell*> cols;
  Grid() {
    TCell* mid = rows[1];
    mid->SetVertical(false);
    mid->AddCell(100);
    mid->AddCell(200);
    for (TCell* c = mid->FirstCell(); c; c = c->NextCell()) cols.push_back(c);
  }
};

TEST(CellTree, ChildrenAreLinkedAndPlacedAlongTheSplit) {
  Grid g;
  ASSERT_EQ(g.rows.size(), 3u);
  EXPECT_EQ(g.root->CellCount(), 3);
  EXPECT_EQ(g.rows[0]->PrevCell(), nullptr);
  EXPECT_EQ(g.rows[2]->NextCell(), nullptr);
  EXPECT_EQ(g.rows[1]->PrevCell(), g.rows[0]);
  for (TCell* r : g.rows) EXPECT_EQ(r->Parent(), g.root);
  EXPECT_TRUE(g.rows[0]->Vertical());
  EXPECT_TRUE(g.cols[0]->Horizontal());

  struct Case {
    TCell* cell;
    TRect bounds;
  } cases[] = {
      {g.rows[0], {0, 0, 300, 50}},   {g.rows[1], {0, 50, 300, 120}},   {g.rows[2], {0, 120, 300, 200}},
      {g.cols[0], {0, 50, 100, 120}}, {g.cols[1], {100, 50, 200, 120}}, {g.cols[2], {200, 50, 300, 120}},
  };
  for (const Case& c : cases) EXPECT_EQ(c.cell->Bounds(), c.bounds) << c.cell->Offset();
  // A child's far edge is the next sibling's leading edge, and the last
  // child ends where the parent ends.
  EXPECT_EQ(g.rows[2]->Bottom(), g.root->Bottom());
  EXPECT_EQ(g.cols[2]->Right(), g.rows[1]->Right());
  EXPECT_EQ(g.rows[1]->Width(), g.root->Width());
}

TEST(CellTree, ScreenEdgesFollowTheScalePair) {
  Grid g;
  g.control.SetScale(26, 13);
  EXPECT_EQ(g.rows[1]->Top(), 100);
  EXPECT_EQ(g.root->Right(), 600);
  EXPECT_EQ(g.cols[1]->Left(), 200);
}

TEST(CellTree, SetHeightMovesLaterRowsAndGrowsTheRoot) {
  Grid g;
  g.rows[0]->SetHeight(80);
  EXPECT_EQ(g.rows[1]->Offset(), 80);
  EXPECT_EQ(g.rows[2]->Offset(), 150);
  EXPECT_EQ(g.root->DocHeight(), 230);
  // A row keeps its own height while an earlier row grows.
  EXPECT_EQ(g.rows[1]->Height(), 70);
}

TEST(CellTree, SetWidthPushesLaterColumnsAndKeepsTheirWidths) {
  Grid g;
  g.cols[0]->SetWidth(130);
  EXPECT_EQ(g.cols[1]->Offset(), 130);
  EXPECT_EQ(g.cols[2]->Offset(), 230);
  EXPECT_EQ(g.cols[1]->Width(), 100);
  EXPECT_EQ(g.root->DocWidth(), 330);
}

TEST(CellTree, MinimumExtents) {
  Grid g;
  TCell* leaf = g.rows[0];
  EXPECT_EQ(leaf->GetMinExtent(true), 0);
  EXPECT_EQ(leaf->GetMinExtent(false), 0);
  leaf->IncludeOutLines({olAutoSize});
  g.control.TextExtent = TSize(40, 12);
  // Text height plus 3, borders of width 1 add nothing.
  EXPECT_EQ(leaf->GetMinExtent(true), 15);
  EXPECT_EQ(leaf->GetMinExtent(false), MinCellSize);
  g.control.TextExtent = TSize(0, -10);
  EXPECT_EQ(leaf->GetMinExtent(true), MinCellSize);
  g.control.TextExtent = TSize(40, 12);
  leaf->Borders().SetBorder(2, psSolid, 3, 0);
  leaf->Borders().SetBorder(3, psSolid, 2, 0);
  EXPECT_EQ(leaf->GetMinExtent(true), 15 + 2 + 1);
  leaf->Lock();
  EXPECT_EQ(leaf->GetMinExtent(true), 0);
  leaf->Unlock();

  // Across its own split a container needs its widest child; along it, the
  // last child's offset plus that child's minimum.
  g.cols[2]->IncludeOutLines({olAutoSize});
  EXPECT_EQ(g.rows[1]->GetMinExtent(true), 15);
  EXPECT_EQ(g.rows[1]->GetMinExtent(false), 200 + MinCellSize);
  // A root never goes below 17.
  TRecordingControl empty;
  EXPECT_EQ(empty.Root()->GetMinExtent(true), kMinRootExtent);
}

TEST(CellTree, SetHeightNeverGoesBelowTheMinimum) {
  Grid g;
  g.control.TextExtent = TSize(10, 20);
  g.rows[0]->IncludeOutLines({olAutoSize});
  g.rows[0]->SetHeight(1);
  EXPECT_EQ(g.rows[1]->Offset(), 23);
}

TEST(CellTree, OffsetSetterClampsBetweenNeighbours) {
  Grid g;
  struct Case {
    TCell* cell;
    std::int32_t value;
    std::int32_t expected;
  } cases[] = {
      {g.rows[0], 30, 0},     // a first child stays at 0
      {g.rows[2], 70, 70},    // within its room
      {g.rows[2], 10, 50},    // not before the previous sibling
      {g.rows[2], 999, 200},  // not past the parent's end
      {g.cols[1], -5, 0},     // the previous column is a leaf: no minimum
  };
  for (const Case& c : cases) {
    c.cell->SetOffset(c.value);
    EXPECT_EQ(c.cell->Offset(), c.expected) << c.value;
  }
  // A container keeps room for its own minimum before the next sibling.
  Grid h;
  h.cols[2]->IncludeOutLines({olAutoSize});
  h.rows[1]->SetOffset(200);
  EXPECT_EQ(h.rows[1]->Offset(), 120 - 10 - 3);
}

TEST(CellTree, WalksArePreOrderAndFindTheFirstMatch) {
  Grid g;
  std::vector<TCell*> order;
  g.root->ForEach([&](TCell* c) { order.push_back(c); });
  std::vector<TCell*> expected{g.root, g.rows[0], g.rows[1], g.cols[0], g.cols[1], g.cols[2], g.rows[2]};
  EXPECT_EQ(order, expected);

  int count = 0;
  g.rows[1]->ForEach([](TCell*, void* data) { ++*static_cast<int*>(data); }, &count);
  EXPECT_EQ(count, 4);

  g.cols[1]->SetTab(u"Sum");
  g.rows[2]->SetTab(u"sum");
  EXPECT_EQ(g.root->FindTabCell(u"SUM"), g.cols[1]);
  EXPECT_EQ(g.root->FindTabCell(u""), nullptr);
  EXPECT_EQ(g.root->CellByTab(u"sum"), g.cols[1]);
  EXPECT_THROW(g.root->CellByTab(u"none"), Exception);
  EXPECT_EQ(g.root->FindFirst([](TCell* c) { return c->Offset() == 200; }), g.cols[2]);
  EXPECT_EQ(g.root->FindFirst([](TCell*) { return false; }), nullptr);
}

TEST(CellTree, LookupsByIndexAndPath) {
  Grid g;
  EXPECT_EQ(g.root->CellByIndex(2), g.rows[2]);
  for (std::int32_t bad : {-1, 3}) {
    try {
      g.root->CellByIndex(bad);
      ADD_FAILURE() << bad;
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), U("Ячейка с индексом \"") + IntToStr(bad) + U("\" не найдена"));
    }
  }
  EXPECT_EQ(g.root->CellByIndexes({1, 2}), g.cols[2]);
  EXPECT_EQ(g.control.CellByIndexes({1, 0}), g.cols[0]);
  try {
    g.root->CellByIndexes({1, 5});
    ADD_FAILURE();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), U("Ячейка с индексами \"Root\\1\\5\" не найдена"));
  }

  TChildBuf buf{};
  buf[0] = 2;
  buf[1] = 1;
  buf[2] = 1;
  EXPECT_EQ(g.root->CellByList(buf), g.cols[1]);
  buf[2] = -1;
  EXPECT_EQ(g.root->CellByList(buf), nullptr);
  for (std::int32_t count : {0, -3, 128, 100000}) {
    buf[0] = count;
    EXPECT_EQ(g.root->CellByList(buf), nullptr) << count;
  }
}

TEST(CellTree, IndexPathsLongerThanABufferFindNothingWithoutOverrun) {
  Grid g;
  std::vector<std::int32_t> longPath(500, 0);
  EXPECT_THROW(g.root->CellByIndexes(std::span<const std::int32_t>(longPath)), Exception);
  EXPECT_THROW(g.root->CellByIndexes(std::span<const std::int32_t>()), Exception);
  // 127 positions is the longest path there is.
  std::vector<std::int32_t> deepest(kMaxChildPath, 0);
  EXPECT_THROW(g.root->CellByIndexes(std::span<const std::int32_t>(deepest)), Exception);
}

TEST(CellTree, PointAndEdgeHitTests) {
  Grid g;
  struct Case {
    std::int32_t x, y;
    TCell* point;
  } points[] = {
      {10, 10, g.rows[0]},   {150, 60, g.cols[1]},
      {250, 119, g.cols[2]}, {301, 201, g.rows[2]},  // one pixel outside still hits
      {303, 10, nullptr},
  };
  for (const Case& c : points) EXPECT_EQ(g.root->GetPointCell(c.x, c.y), c.point) << c.x << "," << c.y;

  struct EdgeCase {
    std::int32_t x, y;
    TCell* cell;
  } edges[] = {
      {150, 51, g.rows[1]},                         // near the top edge of the second row
      {150, 122, g.rows[2]}, {101, 80, g.cols[1]},  // near the left edge of the second column
      {1, 80, nullptr},                             // a first child's leading edge is no sizing edge
      {150, 1, nullptr},
  };
  for (const EdgeCase& c : edges) EXPECT_EQ(g.root->GetOffsetCell(c.x, c.y), c.cell) << c.x << "," << c.y;
}

TEST(CellTree, SizeToPointMovesAnEdgeWithinItsRoom) {
  Grid g;
  EXPECT_TRUE(g.rows[1]->SizeToPoint(0, 60));
  EXPECT_EQ(g.rows[1]->Offset(), 60);
  EXPECT_FALSE(g.rows[1]->SizeToPoint(0, 60));   // unchanged
  EXPECT_FALSE(g.rows[1]->SizeToPoint(0, 130));  // past the next row
  EXPECT_FALSE(g.root->SizeToPoint(0, 10));      // no parent
  EXPECT_FALSE(g.rows[1]->SizeToPoint(0, -4));   // before the previous row
}

TEST(CellTree, LeavesAndRoots) {
  Grid g;
  EXPECT_EQ(g.root->FirstLeaf(), g.rows[0]);
  EXPECT_EQ(g.rows[1]->FirstLeaf(), g.cols[0]);
  EXPECT_EQ(g.rows[1]->LastChildLeaf(), g.cols[2]);
  EXPECT_EQ(g.cols[1]->RootCell(), g.root);
  EXPECT_EQ(g.rows[1]->LastCell(), g.cols[2]);
  EXPECT_TRUE(g.rows[1]->Contains(g.cols[2]));
  EXPECT_FALSE(g.rows[0]->Contains(g.cols[2]));
  TCell loose(&g.control, 0);
  EXPECT_EQ(loose.RootCell(), nullptr);
}

}  // namespace
}  // namespace tabrix

namespace tabrix {
namespace {

// Offsets and sizes come from documents; extreme ones saturate instead of
// overflowing (the sanitizer build would stop on an overflow).
TEST(CellTree, ExtremeOffsetsSaturate) {
  test::TRecordingControl control;
  TRoot* root = control.Root();
  root->SetDocBounds(0x7FFFFFF0, 0x7FFFFFF0, 0x7FFFFFFF, 0x7FFFFFFF);
  std::vector<TCell*> rows = test::MakeRows(root, {0, 0x7FFFFFFE});
  rows[1]->SetVertical(false);
  TCell* deep = rows[1]->AddCell(0x7FFFFFFF);
  for (TCell* c : {static_cast<TCell*>(root), rows[0], rows[1], deep}) {
    (void)c->Bounds();
    (void)c->Width();
    (void)c->Height();
  }
  root->SetScrollPoint(TPoint(-0x7FFFFFFF, -0x7FFFFFFF));
  EXPECT_EQ(root->Left(), 0x7FFFFFFF);
  rows[0]->SetHeight(0x7FFFFFFF);
  rows[1]->SetOffset(-0x7FFFFFFF);
  EXPECT_GE(rows[1]->Offset(), 0);
  (void)root->GetPointCell(0x7FFFFFFF, 0x7FFFFFFF);
  (void)root->GetOffsetCell(-0x7FFFFFFF, 0x7FFFFFFF);
  EXPECT_NE(rows[1]->Replicate(), nullptr);
}

}  // namespace
}  // namespace tabrix

namespace tabrix {
namespace {

TEST(CellTree, WideRowsResizeWithoutDeepCalls) {
  test::TRecordingControl control;
  TRoot* root = control.Root();
  root->SetWidth(2000000);
  root->SetVertical(false);
  constexpr int kColumns = 200000;
  for (int i = 1; i < kColumns; ++i) root->AddCell(i * 10);
  root->FirstCell()->SetWidth(15);
  EXPECT_EQ(root->LastCell()->Offset(), (kColumns - 1) * 10 + 5);
  EXPECT_EQ(root->FirstCell()->NextCell()->Width(), 10);
  EXPECT_EQ(root->DocWidth(), 2000005);
}

// Every cell of a document is one of these: the converter's and the
// editor's memory grow with it page by page (a 5,000-page table holds 1.8
// million). The edges a cell keeps came in without growing it: what only
// painting needs stays with the painter, and the four border sides are
// packed.
TEST(CellTree, ACellTakesNoMoreThan208Bytes) {
  if constexpr (sizeof(void*) == 8) {
    EXPECT_LE(sizeof(TCell), 208u);
  }
}

}  // namespace
}  // namespace tabrix
