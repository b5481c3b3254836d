/*
 * Tests of TCustomCellControl covering a new control's defaults, selection and link notices in
 * shown and invisible controls, change events and update nesting, the name registry, commands on
 * the selected cell, recalculation, replacing or reading the root, and clipping and scrolling.
 * TRecordingControl supplies the control, and ScrollingView overrides its client size and scroll
 * bars and records each scroll move, so the results are checked without a window. Each test builds
 * its own control, so no state passes between tests.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "RecordingControl.h"
#include "document/Cell.h"
#include "document/CustomCellControl.h"
#include "document/Root.h"
#include "platform/vcl/system/Exceptions.h"
#include "platform/win/strings/CodePages.h"

namespace tabrix {
namespace {

using test::MakeRows;
using test::TRecordingControl;

// A new control has a 300 x 200 root that is also the selected cell. FindCell and CellByName
// ignore case, and CellByName throws where FindCell would give null.
TEST(CustomCellControl, NewControlDefaults) {
  TCustomCellControl control;
  EXPECT_EQ(control.Root()->DocWidth(), 300);
  EXPECT_EQ(control.Root()->DocHeight(), 200);
  EXPECT_EQ(control.SelectedCell(), control.Root());
  EXPECT_EQ(control.Options(), (TCellControlOptions{rpCellSizing, rpEditing, rpSizing, rpUpdate}));
  EXPECT_EQ(control.ScaleMul(), 13);
  EXPECT_EQ(control.ScaleDiv(), 13);
  EXPECT_TRUE(control.Modified());  // the root's name reported a change
  EXPECT_EQ(control.Font()->Charset(), 204);
  EXPECT_EQ(control.UpdateCount(), 0);
  EXPECT_EQ(control.PageParameters()->GetParams().Info, 0);
  EXPECT_EQ(control.FindCell(u"root"), control.Root());
  EXPECT_EQ(control.CellByName(u"ROOT"), control.Root());
  // ADD_FAILURE runs only if CellByName returns. The caught message must name the missing cell in
  // quotes.
  try {
    control.CellByName(u"Nope");
    ADD_FAILURE();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), U("Ячейка с именем \"Nope\" не найдена"));
  }
}

// An invisible control still fires OnSelectCell with the requested cell but stores nothing, so
// SelectedCell answers from the tree instead.
TEST(CustomCellControl, InvisibleControlFiresSelectionButStoresNone) {
  auto control = TCustomCellControl::CreateInvisible();
  EXPECT_TRUE(control->Invisible());
  EXPECT_TRUE(control->Canvas()->HandleAllocated());
  std::vector<TCell*> rows = MakeRows(control->Root(), {0, 50});
  // Clearing any stored selection first means the null check below shows that SetSelectedCell
  // stored nothing.
  control->StoreSelectedCell(nullptr);
  std::vector<TCell*> fired;
  control->OnSelectCell = [&](TObject*, TCell* cell) { fired.push_back(cell); };
  control->SetSelectedCell(rows[1]);
  EXPECT_EQ(fired, std::vector<TCell*>{rows[1]});
  EXPECT_EQ(control->StoredSelectedCell(), nullptr);
  EXPECT_EQ(control->SelectedCell(), rows[0]);  // the root's first leaf
}

// A shown control stores the selection, marks it csFocused and passes it to every included link.
TEST(CustomCellControl, ShownControlStoresTheSelectionAndTellsItsLinks) {
  TRecordingControl control;
  control.Shown = true;
  std::vector<TCell*> rows = MakeRows(control.Root(), {0, 50});
  TCellLink link;
  std::vector<TCell*> linked;
  int rootSelections = 0;
  link.OnSelectCell = [&](TCell* c) { linked.push_back(c); };
  link.OnSelectRoot = [&](TCustomCellControl*) { ++rootSelections; };
  control.IncludeCellLink(&link);
  // A null link is accepted without effect: only the real link records selections below.
  control.IncludeCellLink(nullptr);
  control.SetSelectedCell(rows[1]);
  EXPECT_EQ(control.StoredSelectedCell(), rows[1]);
  EXPECT_EQ(rows[1]->State(), csFocused);
  EXPECT_EQ(linked, std::vector<TCell*>{rows[1]});
  control.SetSelectedCell(rows[0]);
  // Moving the selection away turns the earlier focused cell to csBrowsed.
  EXPECT_EQ(rows[1]->State(), csBrowsed);
  control.BeginUpdate();
  control.EndUpdate();
  // The link's OnSelectRoot has run once by the end of this empty update pair.
  EXPECT_EQ(rootSelections, 1);
  control.ExcludeCellLink(&link);
  // Excluding a link twice is harmless. Afterwards selecting rows[1] adds nothing, so linked keeps
  // its two earlier entries, rows[1] and rows[0].
  control.ExcludeCellLink(&link);
  control.SetSelectedCell(rows[1]);
  EXPECT_EQ(linked.size(), 2u);

  // rows[1] is the stored selection, so ActiveCell reports the name given here.
  rows[1]->SetName(u"Second");
  control.SetActiveCell(u"first");  // no such cell: nothing
  EXPECT_EQ(control.ActiveCell(), u"Second");
}

// OnChange follows each SetModified call but is held back while an update is open. NoRepaint is
// true while UpdateCount is above zero.
TEST(CustomCellControl, ModifiedAndUpdateNesting) {
  TRecordingControl control;
  int changes = 0;
  control.OnChange = [&](TObject*) { ++changes; };
  control.SetModified(false);
  control.SetModified(false);
  EXPECT_EQ(changes, 2);  // fired also when the value did not change
  control.BeginUpdate();
  control.BeginUpdate();
  EXPECT_TRUE(control.NoRepaint());
  control.Root()->SetMask(u"m");
  EXPECT_TRUE(control.Modified());
  EXPECT_EQ(changes, 2);  // not while updating
  control.EndUpdate();
  EXPECT_TRUE(control.NoRepaint());
  control.EndUpdate();
  EXPECT_FALSE(control.NoRepaint());
  control.EndUpdate();  // unpaired: stays at 0
  EXPECT_EQ(control.UpdateCount(), 0);
  // UpdateCount stops at kMaxUpdateCount, but the depth is still tracked past it. After 300
  // begins, 299 ends leave one level open, and only the 300th end lets the control repaint.
  for (int i = 0; i < 300; ++i) control.BeginUpdate();
  EXPECT_EQ(control.UpdateCount(), kMaxUpdateCount);
  // Every EndUpdate meets its own BeginUpdate, also beyond the counted levels.
  for (int i = 0; i < 299; ++i) control.EndUpdate();
  EXPECT_EQ(control.UpdateCount(), 1);
  EXPECT_TRUE(control.NoRepaint());
  control.EndUpdate();
  EXPECT_FALSE(control.NoRepaint());
}

// BodyCell starts as the root's name "Root", and BodyCellNotEmpty is false then. Setting a report
// cell name marks the control modified.
TEST(CustomCellControl, ReportCellNamesAndParams) {
  TCustomCellControl control;
  EXPECT_EQ(control.BodyCell(), u"Root");
  EXPECT_FALSE(control.BodyCellNotEmpty());
  control.SetModified(false);
  control.SetBodyCell(u"Body");
  EXPECT_TRUE(control.Modified());
  EXPECT_EQ(control.BodyCell(), u"Body");
  EXPECT_TRUE(control.BodyCellNotEmpty());
  control.SetModified(false);
  control.SetHeaderCell(u"H");
  EXPECT_TRUE(control.Modified());
  // SetParam stores a "Name=Value" line ending in CR LF in the root's own text, and GetParam finds
  // it ignoring case.
  control.SetParam(u"Mode", u"2");
  EXPECT_EQ(control.GetParam(u"mode"), u"2");
  EXPECT_EQ(control.Root()->SelfText(), u"Mode=2\r\n");
}

// Two cells may share a name only while a document is read; the registry
// follows the cells, so renaming or freeing one never unregisters the other.
TEST(CustomCellControl, NameRegistryFollowsCellsNotNames) {
  TCustomCellControl control;
  std::vector<TCell*> rows = MakeRows(control.Root(), {0, 50, 100, 150});
  // While loading, SetName registers a duplicate name to the cell that sets it last, so rows[1]
  // ends up holding "Twin".
  for (TCell* r : {rows[0], rows[1]}) {
    r->SetLoading(true);
    r->SetName(u"Twin");
    r->SetLoading(false);
  }
  EXPECT_EQ(control.FindCell(u"twin"), rows[1]);  // the last one read holds it
  // Renaming the holder hands "Twin" back to the shadowed rows[0] instead of dropping it.
  rows[1]->SetName(u"Other");
  EXPECT_EQ(control.FindCell(u"Twin"), rows[0]);
  EXPECT_EQ(control.FindCell(u"Other"), rows[1]);

  rows[1]->SetLoading(true);
  rows[1]->SetName(u"Twin");
  rows[1]->SetLoading(false);
  // rows[1] holds "Twin" again. Freeing it returns the name to rows[0] and drops "Other", which
  // rows[1] no longer carries.
  rows[1]->DeleteCell(false);
  EXPECT_EQ(control.FindCell(u"Twin"), rows[0]);
  EXPECT_EQ(control.FindCell(u"Other"), nullptr);

  // Freeing the shadowed one leaves the holder registered.
  rows[3]->SetLoading(true);
  rows[3]->SetName(u"TWIN");
  rows[3]->SetLoading(false);
  EXPECT_EQ(control.FindCell(u"twin"), rows[3]);
  rows[0]->DeleteCell(false);
  EXPECT_EQ(control.FindCell(u"twin"), rows[3]);
  // An empty name unregisters the cell. With rows[0] freed, nothing else holds "twin".
  rows[3]->SetName(u"");
  EXPECT_EQ(control.FindCell(u"twin"), nullptr);
  EXPECT_EQ(control.CellList()->Count(), 1);  // only the root
}

TEST(CustomCellControl, CommandsOnTheSelectedCell) {
  TRecordingControl control;
  control.Shown = true;
  control.SetSelectedCell(control.Root());
  // AddCells splits the selected root at 40 and 90 into three rows and moves the stored selection
  // to the first of them.
  control.AddCells(coVertical, {40, 90});
  EXPECT_EQ(control.Root()->CellCount(), 3);
  EXPECT_EQ(control.StoredSelectedCell(), control.Root()->FirstCell());

  control.SplitCell(coHorizontal, 1);  // fewer than two: nothing
  EXPECT_TRUE(control.StoredSelectedCell()->IsLeaf());
  // Splitting the selected first row into three horizontal cells selects the first new cell.
  control.SplitCell(coHorizontal, 3);
  TCell* firstRow = control.Root()->FirstCell();
  EXPECT_EQ(firstRow->CellCount(), 3);
  EXPECT_EQ(control.StoredSelectedCell(), firstRow->FirstCell());

  control.SetSelectedCell(firstRow->FirstCell()->NextCell());
  // Deleting the middle cell leaves two, and the selection stays inside the same parent.
  control.DeleteCell(false);
  EXPECT_EQ(firstRow->CellCount(), 2);
  EXPECT_EQ(control.StoredSelectedCell()->Parent(), firstRow);

  control.SetSelectedCell(control.Root());
  control.DeleteCell(true);  // the root is never deleted
  EXPECT_EQ(control.Root()->CellCount(), 3);

  control.Root()->SetText(u"x");
  control.Root()->SetFormula(u"1");
  // Clear removes the root's children, text and formula, leaving a single empty leaf.
  control.Clear();
  EXPECT_TRUE(control.Root()->IsLeaf());
  EXPECT_TRUE(control.Root()->SelfText().empty());
  EXPECT_TRUE(control.Root()->Formula().empty());
}

// With no stored selection, AddCells acts on whatever SelectedCell answers, here the leaf root,
// which becomes two cells.
TEST(CustomCellControl, AddCellsInAnInvisibleControlSplitsTheCellTheGetterAnswers) {
  auto control = TCustomCellControl::CreateInvisible();
  control->StoreSelectedCell(nullptr);
  control->AddCells(coVertical, {60});
  EXPECT_EQ(control->Root()->CellCount(), 2);
}

// Recalc clears Prepared only on cells with a formula or a format. The plain row and the root keep
// theirs.
TEST(CustomCellControl, RecalcPreparesCellsWithFormulaOrFormatOnly) {
  TRecordingControl control;
  std::vector<TCell*> rows = MakeRows(control.Root(), {0, 40, 80});
  rows[0]->SetFormula(u"1");
  rows[2]->SetFormat(u"0.00");
  for (TCell* r : rows) r->SetPrepared(true);
  control.Root()->SetPrepared(true);
  control.Recalc();
  EXPECT_FALSE(rows[0]->Prepared());
  EXPECT_TRUE(rows[1]->Prepared());
  EXPECT_FALSE(rows[2]->Prepared());
  EXPECT_TRUE(control.Root()->Prepared());
}

// SetRoot(nullptr) installs a fresh root named "Root", empties the registry and drops the stored
// selection.
TEST(CustomCellControl, ReplacingTheRootLeavesNoDanglingLinks) {
  TCustomCellControl control;
  TCell* row = MakeRows(control.Root(), {0, 50})[1];
  row->SetName(u"Row");
  control.StoreSelectedCell(row);
  control.SetRoot(nullptr);
  ASSERT_NE(control.Root(), nullptr);
  EXPECT_EQ(control.Root()->Name(), u"Root");
  EXPECT_EQ(control.FindCell(u"Row"), nullptr);
  EXPECT_EQ(control.StoredSelectedCell(), nullptr);
  EXPECT_EQ(control.SelectedCell(), control.Root());
  TCustomCellControl other;
  // A root owned by another control is refused with EInvalidOperation, and the current root stays.
  EXPECT_THROW(control.SetRoot(std::make_unique<TRoot>(&other, TRoot::ForLoading{})), EInvalidOperation);
  EXPECT_NE(control.Root(), nullptr);
}

}  // namespace
}  // namespace tabrix

namespace tabrix {
namespace {

// ReadRoot calls the reader with this control as owner. On success the new root's names replace
// the old ones, its first cell is selected and the update count returns to zero.
TEST(CustomCellControl, ReadRootReplacesTheDocumentOrLeavesAnEmptyOne) {
  test::TRecordingControl control;
  test::MakeRows(control.Root(), {0, 50})[1]->SetName(u"Old");
  control.ReadRoot([](TCustomCellControl* owner) {
    auto root = std::make_unique<TRoot>(owner, TRoot::ForLoading{});
    root->SetLoading(true);
    root->SetName(u"Doc");
    root->AddCell(30)->SetName(u"Part");
    root->SetLoading(false);
    return root;
  });
  EXPECT_EQ(control.Root()->Name(), u"Doc");
  EXPECT_EQ(control.FindCell(u"Old"), nullptr);
  EXPECT_EQ(control.FindCell(u"part"), control.Root()->CellByIndex(1));
  // "Root" is gone because the read root is named "Doc".
  EXPECT_EQ(control.FindCell(u"Root"), nullptr);
  EXPECT_EQ(control.StoredSelectedCell(), control.Root()->FirstCell());
  EXPECT_EQ(control.UpdateCount(), 0);

  // A reader that fails half way leaves an empty document, never none.
  EXPECT_THROW(control.ReadRoot([](TCustomCellControl* owner) -> std::unique_ptr<TRoot> {
    auto root = std::make_unique<TRoot>(owner, TRoot::ForLoading{});
    root->AddCell(10)->SetName(u"Half");
    // The reader throws after building part of a root. The control discards that root and the
    // exception still reaches the caller.
    throw EReadError(u"Stream read error");
  }),
               EReadError);
  ASSERT_NE(control.Root(), nullptr);
  EXPECT_TRUE(control.Root()->IsLeaf());
  EXPECT_EQ(control.Root()->Name(), u"Root");
  EXPECT_EQ(control.FindCell(u"Half"), nullptr);
  EXPECT_EQ(control.FindCell(u"Doc"), nullptr);
  EXPECT_EQ(control.StoredSelectedCell(), control.Root());
  EXPECT_EQ(control.UpdateCount(), 0);
}

}  // namespace
}  // namespace tabrix

namespace tabrix {
namespace {

// A view with a client area of 100 x 80 and two scroll bars.
struct ScrollingView : test::TRecordingView {
  using TRecordingView::TRecordingView;
  // A fixed 100 x 80 client area, smaller than the default 300 x 200 root.
  std::int32_t ClientWidth() const override { return 100; }
  std::int32_t ClientHeight() const override { return 80; }
  // Bars answers for both scroll bars at once.
  bool ScrollBarVisible(bool horizontal) const override { return Bars; }
  // Moves are recorded as (horizontal, delta) pairs instead of scrolling.
  void MoveScrollPosition(bool horizontal, std::int32_t delta) override { Moves.emplace_back(horizontal, delta); }
  bool Bars = true;
  std::vector<std::pair<bool, std::int32_t>> Moves;
};

struct ScrollingControl : test::TRecordingControl {
  // Use<ScrollingView>() gives the control this view and returns it. Shown lets the control
  // redraw, which clipping and scrolling need.
  ScrollingControl() : Scrolling(Use<ScrollingView>()) { Shown = true; }
  ScrollingView& Scrolling;
};

TEST(CustomCellControl, EachControlClipsToItsOwnClientArea) {
  // Two shown controls with the same 300 x 200 root: the small one's client
  // area cuts the root, the large one's does not. Neither disturbs the other.
  ScrollingControl small;         // client 100 x 80
  test::TRecordingControl large;  // client 400 x 300
  large.Shown = true;
  // The clip rectangle stays empty until UpdateClipDrawRect is called.
  EXPECT_EQ(small.ClipDrawRect(), TRect());
  small.UpdateClipDrawRect();
  large.UpdateClipDrawRect();
  // Each extent is the smaller of root and client, plus one. The small control gives
  // min(300,100)+1 = 101 and min(200,80)+1 = 81; the large one gives 301 and 201.
  EXPECT_EQ(small.ClipDrawRect(), TRect(0, 0, 101, 81));
  EXPECT_EQ(large.ClipDrawRect(), TRect(0, 0, 301, 201));
  // Selecting in a control that can redraw clips it again.
  small.Root()->SetWidth(50);
  small.SetSelectedCell(MakeRows(small.Root(), {0, 20})[1]);
  EXPECT_EQ(small.ClipDrawRect(), TRect(0, 0, 51, 81));
  EXPECT_EQ(large.ClipDrawRect(), TRect(0, 0, 301, 201));
}

TEST(CustomCellControl, ScrollCellIntoViewMovesTheBarsByTheOverhang) {
  ScrollingControl control;
  TRoot* root = control.Root();
  root->SetWidth(400);
  root->SetHeight(300);
  // A cell 40 x 30 at (150, 20): beyond the right edge by 90.
  auto cell = [&]() {
    root->ClearContents();
    root->SetVertical(true);
    root->AddCell(20);
    root->AddCell(50);
    TCell* row = root->CellByIndex(1);
    row->SetVertical(false);
    row->AddCell(150);
    row->AddCell(190);
    return row->CellByIndex(1);
  };
  TCell* c = cell();
  ASSERT_EQ(c->Bounds(), TRect(150, 20, 190, 50));
  control.ScrollCellIntoView(c);
  // The cell's right edge, 190, passes the 100-wide client by 90. The recorded move is 91, one
  // more, like the +1 in the clip rectangle.
  EXPECT_EQ(control.Scrolling.Moves, (std::vector<std::pair<bool, std::int32_t>>{{true, 91}}));

  control.Scrolling.Moves.clear();
  // The scroll point (170, -60) shifts the cell by (-170, +60), to bounds (-20, 80, 20, 110).
  root->SetScrollPoint(TPoint(170, -60));  // now left of the view and below it
  c = cell();
  ASSERT_EQ(c->Bounds(), TRect(-20, 80, 20, 110));
  control.ScrollCellIntoView(c);
  // The left edge -20 gives a horizontal move of -20. The bottom, 110, passes the height of 80 by
  // 30, giving a vertical move of 31. The horizontal move is recorded first.
  EXPECT_EQ(control.Scrolling.Moves, (std::vector<std::pair<bool, std::int32_t>>{{true, -20}, {false, 31}}));

  // A row wider than the view shows its left edge only when it starts past it.
  control.Scrolling.Moves.clear();
  root->SetScrollPoint(TPoint(0, 0));
  // The row spans the full 400 width from x = 0, so its left edge is already shown and no move is
  // made.
  control.ScrollCellIntoView(root->CellByIndex(1));
  EXPECT_TRUE(control.Scrolling.Moves.empty());

  // Nothing without scroll bars, or while the control cannot redraw.
  control.Scrolling.Bars = false;
  control.ScrollCellIntoView(c);
  control.Scrolling.Bars = true;
  control.BeginUpdate();
  control.ScrollCellIntoView(c);
  control.EndUpdate();
  EXPECT_TRUE(control.Scrolling.Moves.empty());
}

}  // namespace
}  // namespace tabrix
