#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "ReportTestSupport.h"
#include "platform/vcl/graphics/Metafile.h"
#include "render/CellPrint.h"

namespace tabrix {
namespace {

TEST(BorderPenOffsets, RescaledPerSideWidthAndScale) {
  struct Case {
    int side;
    std::int32_t width;
    double scaleX, scaleY;
    TScaledPenOffsets expected;
  };
  const Case cases[] = {
      {0, 2, 1.5, 1.0, {3, 0, 1, 1}},                                     // 3.0 wide, nothing to move
      {0, 3, 2.0, 1.0, {6, -2, 3, 2}},                                    // h = 1: every non-zero offset moves out
      {1, 3, 2.0, 1.0, {6, -2, 3, -2}}, {2, 3, 1.0, 2.0, {6, 2, -3, 2}},  // top and bottom follow the vertical scale
      {3, 2, 5.0, 1.0, {2, 1, -1, 0}},  {0, 1, 1.0, 1.0, {1, 0, 0, 0}},
      {0, 1, 2.5, 1.0, {2, 0, 0, 0}},  // 2.5 rounds to even
      {0, 0, 2.0, 2.0, {0, 0, 0, 0}},  // no row for width 0
      {4, 2, 2.0, 2.0, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    const TScaledPenOffsets o = RescalePenOffsets(c.side, c.width, c.scaleX, c.scaleY);
    EXPECT_EQ(o.E4, c.expected.E4) << c.side << "/" << c.width;
    EXPECT_EQ(o.E5, c.expected.E5) << c.side << "/" << c.width;
    EXPECT_EQ(o.E6, c.expected.E6) << c.side << "/" << c.width;
    EXPECT_EQ(o.E7, c.expected.E7) << c.side << "/" << c.width;
  }
}

TEST(PrintGeometry, MappingCutsCellsTallerThanTheTarget) {
  TPrintRun run;
  run.PrintOffsetX = 10;
  run.PrintOriginY = 100;
  const TRect target(5, 50, 505, 550);
  // Scaled, shifted by the column and the page's origin.
  EXPECT_EQ(MapPrintRect(run, TRect(20, 100, 40, 150), target, 2.0, 1.0), TRect(35, 50, 75, 100));
  // Taller than the target with its top inside: cut at the bottom.
  EXPECT_EQ(MapPrintRect(run, TRect(0, 200, 10, 900), target, 1.0, 1.0), TRect(-5, 150, 5, 550));
  // Taller, top above the target: left alone.
  EXPECT_EQ(MapPrintRect(run, TRect(0, 0, 10, 900), target, 1.0, 1.0), TRect(-5, -50, 5, 850));

  EXPECT_TRUE(FitsTarget(TRect(0, 50, 10, 550), target, false));
  EXPECT_FALSE(FitsTarget(TRect(0, 49, 10, 60), target, false));
  EXPECT_FALSE(FitsTarget(TRect(600, 60, 700, 70), target, false));
  EXPECT_TRUE(FitsTarget(TRect(600, 60, 700, 70), target, true));
}

// A leaf whose right edge is the largest coordinate prints: its fill,
// text and border edges saturate instead of overflowing.
TEST(PrintGeometry, ALeafAtTheEndOfTheCoordinateRangePrints) {
  test::TDoc doc(INT32_MAX, {40});
  TCell* leaf = doc.Rows[0];
  leaf->SetText(u"R");
  // Solid borders of width 3 fill rectangles out to the edges, thin
  // dashed ones draw lines past them.
  leaf->IncludeOutLines({olLeft, olRight, olTop, olBottom});
  for (int side = 0; side < 4; ++side) leaf->Borders().SetBorder(side, side % 2 ? psSolid : psDash, 3, 0);
  ASSERT_EQ(leaf->Bounds().Right, INT32_MAX);
  TMetafile page;
  TMetafileCanvas canvas(&page, nullptr);
  TPrintRun run;
  BeginPrint(run, doc.Control.get());
  InitializePrint(run, doc.Control.get(), false);
  std::int32_t result = 0;
  PrintCellToCanvas(run, leaf, &canvas, result, TRect(0, 0, kUnlimitedCoord, 1000), 1.0, 1.0, false, psPreview);
  EndPrint(run, doc.Control.get());
  EXPECT_EQ(result, 40);
}

TEST(PrintRun, BeginAndEndNestAndMarkTheTree) {
  test::TDoc doc(300, {40, 40});
  TCustomCellControl* c = doc.Control.get();
  TPrintRun run;
  BeginPrint(run, c);
  EXPECT_EQ(doc.Rows[1]->PageNum(), -1);
  doc.Rows[1]->SetPageNum(7);
  BeginPrint(run, c);
  EXPECT_EQ(doc.Rows[1]->PageNum(), 7);  // only the outermost call marks
  EndPrint(run, c);
  EXPECT_EQ(doc.Rows[1]->PageNum(), 7);
  EndPrint(run, c);
  EXPECT_EQ(doc.Rows[1]->PageNum(), 0);
  EXPECT_EQ(doc.Rows[1]->IsPrinted(), 2);
  EndPrint(run, c);  // unbalanced: stays closed
  EXPECT_EQ(c->PrintLock(), 0);
}

TEST(PrintRun, NullCanvasPrintsNothing) {
  test::TDoc doc(300, {40, 40});
  TPrintRun run;
  InitializePrint(run, doc.Control.get(), false);
  std::int32_t result = 0;
  EXPECT_FALSE(PrintControlToCanvas(run, doc.Control.get(), nullptr, TRect(0, 0, 100, 100), result, 1, 1, psPreview));
  PrintHeaderToCanvas(run, doc.Control.get(), nullptr, result, TRect(0, 0, 100, 100), 1, 1, true, psPreview);
  EXPECT_EQ(doc.Rows[0]->IsPrinted(), 0);
}

// One page of 120 over rows of 12 (rows 0 to 9 fit, row 10 crosses the
// bottom): the rows below the page are passed over, yet the page leaves the
// run as a walk of every row would: the next page's top, rows not to print
// marked, and rows that some damage placed higher up printed.
TEST(PrintRun, APageLeavesTheRowsBelowItAsAWalkOfEveryRowWould) {
  const std::vector<std::int32_t> rows(100, 12);
  std::vector<std::int32_t> tallFirst = rows;
  tallFirst[0] = 500;
  struct Case {
    const char* name;
    std::vector<std::int32_t> heights;
    std::function<void(test::TDoc&)> shape;
    std::function<void(test::TDoc&, const TPrintRun&)> check;
  };
  const Case cases[] = {
      {"plain rows: the page visits its own rows and the first one it cannot hold", rows, [](test::TDoc&) {},
       [](test::TDoc& d, const TPrintRun& run) {
         EXPECT_EQ(run.NextPageTop, d.Rows[10]->Top());
         EXPECT_EQ(d.Rows[9]->IsPrinted(), 2);
         EXPECT_EQ(d.Rows[10]->IsPrinted(), 0);
         EXPECT_LE(run.CellsVisited, 20);
       }},
      {"a first row taller than the page: the next row, wholly below, is the next page's top", tallFirst,
       [](test::TDoc&) {},
       [](test::TDoc& d, const TPrintRun& run) {
         EXPECT_EQ(d.Rows[0]->IsPrinted(), 2);
         EXPECT_EQ(run.NextPageTop, d.Rows[1]->Top());
       }},
      {"a row not to print far below is marked", rows,
       [](test::TDoc& d) { d.Rows[80]->IncludeOutLines({olDontPrint}); },
       [](test::TDoc& d, const TPrintRun&) {
         EXPECT_EQ(d.Rows[80]->IsPrinted(), 2);
         EXPECT_EQ(d.Rows[80]->PageNum(), 0);
         EXPECT_EQ(d.Rows[81]->IsPrinted(), 0);
       }},
      {"the last row placed above the rows before it prints", rows,
       [](test::TDoc& d) { d.Rows[99]->SetSelfOffset(24); },
       [](test::TDoc& d, const TPrintRun&) { EXPECT_EQ(d.Rows[99]->IsPrinted(), 2); }},
      {"a cell placed above its row prints", rows,
       [](test::TDoc& d) {
         d.Rows[80]->SetVertical(true);
         d.Rows[80]->AddCell(6);
         d.Rows[80]->FirstCell()->SetSelfOffset(36 - d.Rows[80]->Top());
       },
       [](test::TDoc& d, const TPrintRun&) { EXPECT_EQ(d.Rows[80]->FirstCell()->IsPrinted(), 2); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TDoc doc(300, c.heights);
    c.shape(doc);
    TMetafile page;
    TMetafileCanvas canvas(&page, nullptr);
    TPrintRun run;
    BeginPrint(run, doc.Control.get());
    InitializePrint(run, doc.Control.get(), false);
    std::int32_t result = 0;
    run.CellsVisited = 0;
    PrintControlToCanvas(run, doc.Control.get(), &canvas, TRect(0, 0, 300, 120), result, 1.0, 1.0, psPreview);
    c.check(doc, run);
    EndPrint(run, doc.Control.get());
  }
}

}  // namespace
}  // namespace tabrix
