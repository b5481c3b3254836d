// The control painting a document: state colours of selected, marked and
// linked cells, split lines while an edge is dragged, the control colour
// around the root, scroll bars once the document outgrows the window, the
// strip uncovered by a scroll, and a screenshot of the bundled sample.

#include <filesystem>

#include "control/CellControlFixture.h"
#include "foundation/RichText.h"
#include "platform/vcl/system/Streams.h"
#include "platform/win/strings/CodePages.h"

namespace tabrix::test {
namespace {

const COLORREF kHighlight = ColorToRGB(clHighlight);
const COLORREF kGray = ColorToRGB(clGrayText);

TEST_F(CellControlTest, PaintsCellsTheirBrushAndTheControlColourAroundTheRoot) {
  MakeGrid(2, 2);
  Cell(1, 1)->SetColor(clYellow);
  control->SetColor(clTeal);
  control->Invalidate();
  EXPECT_EQ(Pixel(150, 150), ColorToRGB(clYellow));
  EXPECT_EQ(Pixel(50, 150), ColorToRGB(clWhite));
  // Right of and below the 200 x 200 root.
  Shot("dbg-teal");
  EXPECT_EQ(Pixel(300, 50), ColorToRGB(clTeal));
  EXPECT_EQ(Pixel(50, 250), ColorToRGB(clTeal));
  EXPECT_FALSE(control->ShowsBar(true));
  EXPECT_FALSE(control->ShowsBar(false));
}

TEST_F(CellControlTest, SelectedMarkedAndLinkCellsShowTheirColours) {
  MakeGrid(2, 3);
  Cell(0, 2)->SetText(u"WWWWWW");
  Cell(0, 2)->IncludeOutLines(TCellOutLines{olEllipsis, olReference});
  AddOption(rpLeaveFocus);
  Click(50, 50);
  control->Invalidate();
  // With rpLeaveFocus a focused control paints its selection highlighted.
  EXPECT_EQ(Pixel(50, 50), kHighlight);
  WithKey(VK_SHIFT, [&] { Click(50, 150); });
  EXPECT_EQ(Pixel(50, 60), ColorToRGB(clBlack));
  EXPECT_EQ(Pixel(50, 160), ColorToRGB(clBlack));
  // The mouse over a reference cell with text shows the hand and blue text.
  MoveTo(250, 30);
  EXPECT_EQ(HeadlessBackend()->CursorShape(), IDC_HAND);
  EXPECT_TRUE(Cell(0, 2)->HandPoint());
  Settle();
  bool blue = false;
  for (int x = 203; x < 290 && !blue; ++x)
    for (int y = 3; y < 30 && !blue; ++y) blue = Painted(x, y) == RGB(0, 0, 255);
  EXPECT_TRUE(blue);
  MoveTo(150, 150);
  EXPECT_FALSE(Cell(0, 2)->HandPoint());
  EXPECT_EQ(control->HandPointCell(), nullptr);
}

// A rich cell's runs keep their own colours only in the plain look: in the
// marked and selected looks every character takes the look's text colour,
// or runs of the background's colour would vanish.
TEST_F(CellControlTest, RichTextStaysReadableInTheMarkedAndSelectedLooks) {
  struct TCase {
    const char* Name;
    TColor RunColour;     // the look's background colour
    bool ParentSelected;  // Escape selects the parent: the cell is marked
  };
  const TCase cases[] = {
      {"marked", clBlack, true},
      {"selected", clHighlight, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    control->Clear();
    MakeGrid(2, 3);
    AddOption(rpLeaveFocus);
    TCell* rich = Cell(0, 0);
    rich->IncludeOutLines(TCellOutLines{olRichText});
    rich->SetSelfFormat(u"WWWWWW");
    rich->SetRichInfo(NewRichInfo(nullptr, rtColor, static_cast<std::uint32_t>(c.RunColour), 6));
    rich->SetPrepared(false);
    Click(250, 150);
    Click(50, 30);
    if (c.ParentSelected) user.Key(VK_ESCAPE, u"\x1b");
    ASSERT_EQ(control->StoredSelectedCell(), c.ParentSelected ? rich->Parent() : rich);
    control->Invalidate();
    Settle();
    int text = 0;
    for (int y = 3; y < 40; ++y)
      for (int x = 3; x < 95; ++x) text += Painted(x, y) != ColorToRGB(c.RunColour) ? 1 : 0;
    EXPECT_GT(text, 20) << "the characters show on the look's background";
  }
}

TEST_F(CellControlTest, FocusedSelectionKeepsItsLookWithoutLeaveFocus) {
  MakeGrid(2, 2);
  Click(150, 50);
  EXPECT_EQ(Cell(0, 1)->State(), csFocused);
  // The dotted focus frame along the cell's inner top edge.
  Settle();
  int dots = 0;
  for (int x = 105; x < 195; ++x) dots += Painted(x, 1) != ColorToRGB(clWhite) ? 1 : 0;
  EXPECT_GT(dots, 20);
  ::tabrix::SetFocus(form->Handle());
  Settle();
  EXPECT_EQ(Cell(0, 1)->State(), csFocused);
  AddOption(rpLeaveFocus);
  Click(50, 150);
  ::tabrix::SetFocus(form->Handle());
  EXPECT_EQ(Cell(1, 0)->State(), csSelected);
  EXPECT_EQ(Pixel(50, 150), kHighlight);
}

TEST_F(CellControlTest, SplitLinesShowWhileAnEdgeIsHeldAndGoOnRelease) {
  MakeGrid(2, 2);
  MoveTo(100, 50);
  ASSERT_EQ(control->SizingCell(), Cell(0, 1));
  const TPoint p = Screen(100, 50);
  user.Press(p.X, p.Y);
  // The split line between the rows, drawn grey along the second row's top.
  EXPECT_EQ(Pixel(50, 100), kGray);
  user.Release(p.X, p.Y);
  EXPECT_NE(Pixel(50, 100), kGray);
}

TEST_F(CellControlTest, MarkedCellsDrawTheirSplitLineWhite) {
  MakeGrid(2, 3);
  // Unmarked neighbours meet on a black border line.
  EXPECT_EQ(Pixel(200, 50), ColorToRGB(clBlack));
  Click(150, 50);
  WithKey(VK_SHIFT, [&] { Click(250, 50); });
  EXPECT_EQ(Pixel(200, 50), ColorToRGB(clWhite));
  EXPECT_EQ(Pixel(100, 50), ColorToRGB(clWhite));
  // The first cell of a row has no split line of its own.
  EXPECT_EQ(Pixel(0, 50), ColorToRGB(clBlack));
}

TEST_F(CellControlTest, DataCellsPaintWholeSlotsAndFillTheRestWithTheirBrush) {
  MakeGrid(2, 2);
  TCell* data = control->Root()->Children();
  // A 70 pixel row of 20 pixel records: three slots (extent 68 + 2), and
  // the 10 pixels under the third one show the data cell's brush.
  control->Root()->CellByIndexes({1})->SetOffset(70);
  data->SetColor(clYellow);
  data->SetBrowseType(btDown);
  data->SetRecordSize(20);
  control->Invalidate();
  EXPECT_EQ(Pixel(50, 65), ColorToRGB(clYellow));
  EXPECT_EQ(Pixel(150, 65), ColorToRGB(clYellow));
  EXPECT_EQ(Pixel(50, 50), ColorToRGB(clWhite));
  EXPECT_EQ(data->SlotCount(), 3);
  EXPECT_EQ(data->DrawRecord(), 0);
}

TEST_F(CellControlTest, ScrollBarsAppearWhenTheDocumentOutgrowsTheWindow) {
  MakeGrid(2, 2);
  EXPECT_FALSE(control->ShowsBar(false));
  // Taller than the client: the vertical bar.
  control->Root()->SetHeight(500);
  EXPECT_TRUE(control->ShowsBar(false));
  EXPECT_FALSE(control->ShowsBar(true));
  // A width that fits only without the vertical bar brings the other one.
  const int barWidth = GetSystemMetrics(SM_CXVSCROLL);
  control->Root()->SetWidth(kWidth - barWidth + 5);
  EXPECT_TRUE(control->ShowsBar(true));
  EXPECT_EQ(control->VertScrollBar()->CalcRange(), control->VertScrollBar()->Range() - control->ClientHeight());
  control->Root()->SetHeight(100);
  control->Root()->SetWidth(100);
  EXPECT_FALSE(control->ShowsBar(true));
  EXPECT_FALSE(control->ShowsBar(false));
}

TEST_F(CellControlTest, TheStripUncoveredByAScrollIsRepainted) {
  MakeGrid(8, 2);
  Cell(2, 0)->SetColor(clLime);
  Cell(3, 0)->SetColor(clRed);
  // Below the client area for now.
  Cell(4, 0)->SetColor(clBlue);
  ASSERT_TRUE(control->ShowsBar(false));
  Click(150, 50);
  EXPECT_EQ(Pixel(50, 250), ColorToRGB(clLime));
  const TPoint p = Screen(50, 50);
  // Four wheel messages of two line steps of 20 pixels each.
  for (int i = 0; i < 4; ++i) user.Wheel(-120, p.X, p.Y);
  EXPECT_EQ(control->Root()->ScrollPoint().Y, 160);
  EXPECT_EQ(control->VertScrollBar()->Position(), 160);
  EXPECT_EQ(Pixel(50, 250 - 160), ColorToRGB(clLime));
  EXPECT_EQ(Pixel(50, 150), ColorToRGB(clRed));
  // The strip that came in from below shows the row that was out of view.
  EXPECT_EQ(Pixel(50, 290), ColorToRGB(clBlue));
  // Forward steps at the top change nothing.
  for (int i = 0; i < 5; ++i) user.Wheel(120, p.X, p.Y);
  EXPECT_EQ(control->Root()->ScrollPoint().Y, 0);
  EXPECT_EQ(Pixel(50, 250), ColorToRGB(clLime));
}

// A key that moves the selection by one cell repaints those two cells, and
// only their pixels go to the desktop.
TEST_F(CellControlTest, MovingTheSelectionPresentsOnlyTheCellsItLeavesAndReaches) {
  MakeGrid(8, 3);
  Click(50, 50);
  Settle();
  HeadlessBackend()->TakePresented();
  user.Key(VK_DOWN);
  Settle();
  ASSERT_EQ(control->SelectedCell(), Cell(1, 0));
  // The two cells (rows 0 and 1 of the first column) and their shared edges,
  // on the form's surface.
  RECT top;
  GetWindowRect(form->Handle(), &top);
  const TPoint origin = Screen(0, 0);
  const LONG dx = origin.X - top.left, dy = origin.Y - top.top;
  const TRegion cells(RECT{dx - 1, dy - 1, dx + 102, dy + 202});
  TRegion presented;
  for (const auto& p : HeadlessBackend()->TakePresented())
    presented = TRegion::Combine(presented, TRegion(p.Dirty), RGN_OR);
  EXPECT_FALSE(presented.IsEmpty());
  const RECT outside = TRegion::Combine(presented, cells, RGN_DIFF).Box();
  EXPECT_TRUE(IsRectEmpty(&outside)) << "presented beyond the two cells: " << outside.left << "," << outside.top << ","
                                     << outside.right << "," << outside.bottom;
}

TEST_F(CellControlTest, ALongDocumentScrolledToItsMiddleShowsEveryRowInView) {
  // Far more rows than the view holds, 9 pixels each, in colours that
  // repeat every seven rows; scrolled so that rows are cut at both edges.
  constexpr int kRows = 600, kRow = 9;
  const TColor colours[] = {clRed, clLime, clBlue, clYellow, clFuchsia, clAqua, clGreen};
  TRoot* root = control->Root();
  root->SetDocBounds(0, 0, 200, kRows * kRow);
  root->Split(kRows);
  int i = 0;
  for (TCell* row = root->Children(); row; row = row->NextCell(), ++i) row->SetColor(colours[i % 7]);
  control->UpdateScrollBars();
  const int scroll = 300 * kRow + 4;
  control->VertScrollBar()->SetPosition(scroll);
  ASSERT_EQ(root->ScrollPoint().Y, scroll);
  Settle();
  // A row fills its bounds but their first and last pixel lines.
  for (int y = 0; y < control->ClientHeight(); ++y) {
    const int at = y + scroll;
    if (at % kRow == 0 || at % kRow == kRow - 1) continue;
    ASSERT_EQ(Painted(50, y), ColorToRGB(colours[(at / kRow) % 7])) << "client line " << y;
  }
}

TEST_F(CellControlTest, ADocumentLoadedIntoAScrolledControlStartsAtTheTopLeft) {
  MakeGrid(8, 6);
  Cell(0, 0)->SetColor(clLime);
  TMemoryStream saved;
  control->SaveToStream(&saved);
  ASSERT_TRUE(control->ShowsBar(true) && control->ShowsBar(false));
  control->HorzScrollBar()->SetPosition(120);
  control->VertScrollBar()->SetPosition(160);
  Settle();
  ASSERT_EQ(control->Root()->ScrollPoint(), TPoint(120, 160));

  saved.SetPosition(0);
  control->LoadFromStream(&saved);
  Settle();
  EXPECT_EQ(control->Root()->ScrollPoint(), TPoint(0, 0));
  for (TRootScrollBar* bar : {control->HorzScrollBar(), control->VertScrollBar()}) {
    const bool horizontal = bar == control->HorzScrollBar();
    SCOPED_TRACE(horizontal ? "horizontal" : "vertical");
    EXPECT_EQ(bar->Position(), 0);
    EXPECT_EQ(GetScrollPos(control->Handle(), horizontal ? SB_HORZ : SB_VERT), 0);
  }
  EXPECT_EQ(Pixel(50, 50), ColorToRGB(clLime));
  // The bar and the view agree from there on.
  control->VertScrollBar()->SetPosition(40);
  EXPECT_EQ(control->Root()->ScrollPoint().Y, 40);
}

TEST_F(CellControlTest, ShowsTheBundledSample) {
  const std::filesystem::path sample = std::filesystem::path(TABRIX_SOURCE_DIR) / "examples" / "sample.zvk";
  if (!std::filesystem::exists(sample)) GTEST_SKIP() << "no " << sample;
  control->LoadFromFile(Utf8ToUtf16(sample.string()));
  control->UpdateScrollBars();
  control->SetSelectedCell(control->Root()->FirstLeaf());
  const std::string path = Shot("cell-control-sample");
  EXPECT_FALSE(path.empty());
  // Something other than white paper is drawn: the document's text and lines.
  int ink = 0;
  for (int y = 0; y < 150; ++y)
    for (int x = 0; x < 300; ++x) ink += Painted(x, y) != ColorToRGB(clWhite) ? 1 : 0;
  EXPECT_GT(ink, 100);
}

}  // namespace
}  // namespace tabrix::test
