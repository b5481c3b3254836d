/*
 * Exercises how cells report their changes to the control that owns them. TRecordingControl
 * records each notice as a sender and code pair, records every draw, and exposes the Modified flag
 * and the OnChange and OnRecalculate events. The tests cover the root's defaults and clamped
 * bounds, the code each setter sends, which codes mark the document modified, how data cells
 * forward notices, how locking silences a subtree, how deleting a cell clears the control's links
 * to it, and when changes are drawn or sent to the in-place editor instead.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "RecordingControl.h"
#include "document/Cell.h"
#include "document/Root.h"
#include "platform/vcl/system/Exceptions.h"

namespace tabrix {
namespace {

using test::MakeRows;
using test::Notice;
using test::TRecordingControl;

TEST(RootCell, NewRootDefaults) {
  TRecordingControl control;
  TRoot* root = control.Root();
  EXPECT_EQ(root->Name(), u"Root");
  EXPECT_TRUE(root->SplitsVertically());
  EXPECT_EQ(root->DocWidth(), 300);
  EXPECT_EQ(root->DocHeight(), 200);
  EXPECT_EQ(root->Bounds(), TRect(0, 0, 300, 200));
  EXPECT_EQ(root->Color(), control.Color());
  // The scroll point is subtracted from the far edges: 300 - 20 = 280 and 200 - 10 = 190.
  root->SetScrollPoint(TPoint(20, 10));
  EXPECT_EQ(root->Right(), 280);
  EXPECT_EQ(root->Bottom(), 190);
  // A root cannot be made without a control.
  EXPECT_THROW(TRoot(nullptr), Exception);
}

TEST(RootCell, PositionAndSizeSetters) {
  TRecordingControl control;
  TRoot* root = control.Root();
  control.Notices.clear();
  root->SetWidth(5);
  EXPECT_EQ(root->DocWidth(), kMinRootExtent);
  root->SetLeft(-4);
  EXPECT_EQ(root->DocLeft(), 0);
  root->SetTop(7);
  EXPECT_EQ(root->DocTop(), 7);
  // The arguments are corner coordinates: the left edge is clamped to 0, the width is 400 - 0 and
  // the height is 300 - 5 = 295.
  root->SetBounds(-10, 5, 400, 300);
  EXPECT_EQ(root->DocLeft(), 0);
  EXPECT_EQ(root->DocTop(), 5);
  EXPECT_EQ(root->DocWidth(), 400);
  EXPECT_EQ(root->DocHeight(), 295);
  // Each of the four setters above sends exactly one ncRootBounds.
  EXPECT_EQ(control.Codes(), std::vector<TCellNotifyCode>(4, ncRootBounds));
  // Position and size are no change of the document.
  control.SetModified(false);
  // ncRootBounds is not a modifying code, so Modified stays false.
  root->SetHeight(250);
  EXPECT_FALSE(control.Modified());
}

TEST(RootCell, BoundsChangingFlagIsRaisedOnlyDuringTheReport) {
  TRecordingControl control;
  bool seen = false;
  struct ProbeView : test::TRecordingView {
    using TRecordingView::TRecordingView;
    bool* Seen = nullptr;
    TRoot* Root = nullptr;
    // Reads the flag at the moment of the report, while SetBounds is still running.
    void UpdateScrollBars() override { *Seen = Root->BoundsChanging(); }
  };
  TRecordingControl probe;
  ProbeView& view = probe.Use<ProbeView>();
  view.Seen = &seen;
  view.Root = probe.Root();
  probe.Root()->SetBounds(0, 0, 100, 100);
  EXPECT_TRUE(seen);
  EXPECT_FALSE(probe.Root()->BoundsChanging());
}

// Every setter reaches the control with its own code, the changed cell as
// the sender.
TEST(CellNotifications, EachSetterReportsItsCode) {
  TRecordingControl control;
  TCell* cell = MakeRows(control.Root(), {0, 40})[1];
  TFont font;
  font.SetName(u"Arial");
  TBrush brush;
  brush.SetColor(clRed);
  TStringList lines;
  lines.Add(u"a");
  struct Case {
    const char* what;
    std::function<void()> change;
    std::vector<TCellNotifyCode> codes;
  } cases[] = {
      {"Name", [&] { cell->SetName(u"Total"); }, {ncChanged}},
      {"Font", [&] { cell->SetFont(&font); }, {ncChanged, ncChanged}},
      {"Color", [&] { cell->SetColor(clRed); }, {ncChanged}},
      {"Brush", [&] { cell->SetBrush(&brush); }, {ncChanged}},
      {"VertAlignment", [&] { cell->SetVertAlignment(alVertCenter); }, {ncChanged}},
      {"HorzAlignment", [&] { cell->SetHorzAlignment(alHorzRight); }, {ncChanged}},
      {"Formula", [&] { cell->SetFormula(u"A+B"); }, {ncRecalc}},
      {"Format", [&] { cell->SetFormat(u"#.##"); }, {ncRecalc}},
      {"OutType", [&] { cell->SetOutType(otMoney); }, {ncChanged}},
      {"Aggregate", [&] { cell->SetAggregate(agSumChild); }, {ncRecalc}},
      {"OutLines", [&] { cell->IncludeOutLines({olHideText}); }, {ncRedrawAll}},
      {"OutLines skip", [&] { cell->IncludeOutLines({olSkipOnAggr}); }, {ncRecalc, ncRedrawAll}},
      {"StretchImage", [&] { cell->SetStretchImage(false); }, {ncChanged}},
      {"Orientation", [&] { cell->SetOrientation(coVertical); }, {ncChanged}},
      {"Mask", [&] { cell->SetMask(u"00"); }, {ncChanged}},
      {"EditMask", [&] { cell->SetEditMask(u"00"); }, {ncModified}},
      {"Tag", [&] { cell->SetTag(5); }, {ncModified}},
      {"Tab", [&] { cell->SetTab(u"t"); }, {ncModified}},
      {"Title", [&] { cell->SetTitle(u"t"); }, {ncModified}},
      {"PickList", [&] { cell->PickList()->Add(u"x"); }, {ncModified}},
      {"PickList set", [&] { cell->SetPickList(&lines); }, {ncModified}},
      {"Borders", [&] { cell->SetBorders(cell->Borders()); }, {ncChanged}},
      {"Border style", [&] { cell->SetBorderStyle(1, bsSolid2); }, {ncChanged}},
      {"Border colour", [&] { cell->SetBorderColor(1, clBlue); }, {ncChanged}},
      {"Offset", [&] { cell->SetOffset(60); }, {ncChanged}},
      {"Text", [&] { cell->SetText(u"x"); }, {ncChanged}},
      {"LinkedCell", [&] { cell->SetLinkedCell(u"Other"); }, {ncChanged}},
      {"BeginUpdate", [&] { cell->BeginUpdate(); }, {ncBeginUpdate}},
      {"EndUpdate", [&] { cell->EndUpdate(); }, {ncEndUpdate}},
      {"CellCount", [&] { cell->SetCellCount(2); }, {ncBeginUpdate, ncEndUpdate, ncSplit}},
      {"Silent tag bit", [&] { cell->SetBitTag(2, true); }, {}},
      {"Silent state", [&] { cell->SetState(csSelected); }, {}},
      {"Silent param", [&] { cell->SetParam(u"k", u"v"); }, {}},
  };
  for (const Case& c : cases) {
    control.Notices.clear();
    c.change();
    EXPECT_EQ(control.Codes(), c.codes) << c.what;
    for (const Notice& n : control.Notices) {
      // The update notices are not checked for their sender.
      if (n.Code != ncBeginUpdate && n.Code != ncEndUpdate) {
        EXPECT_EQ(n.Sender, cell) << c.what;
      }
    }
  }
}

TEST(CellNotifications, ModifiedFollowsTheCodeTable) {
  TRecordingControl control;
  TCell* cell = MakeRows(control.Root(), {0, 40})[1];
  struct Case {
    TCellNotifyCode code;
    bool modifies;
  } cases[] = {
      {ncChanged, true},   {ncRecalc, true},    {ncRedrawAll, true},   {ncIsHeader, false},
      {ncIsFooter, false}, {ncSplit, true},     {ncRootBounds, false}, {ncRecordChanged, false},
      {ncModified, true},  {ncAutoText, false}, {ncSelect, false},     {ncReserved8, false},
  };
  for (const Case& c : cases) {
    control.SetModified(false);
    int fired = 0;
    control.OnChange = [&](TObject*) { ++fired; };
    cell->Notify(cell, c.code);
    EXPECT_EQ(control.Modified(), c.modifies) << int(c.code);
    EXPECT_EQ(fired, c.modifies ? 1 : 0) << int(c.code);
    // The handler captures the loop's local counter, so it is cleared before that counter goes out
    // of scope.
    control.OnChange = nullptr;
  }
}

TEST(CellNotifications, DataCellsReportChangesAsThemselves) {
  TRecordingControl control;
  TCell* data = MakeRows(control.Root(), {0, 40})[1];
  data->SetVertical(false);
  TCell* field = data->AddCell(50);
  // With btDown set, a field's ncChanged is reported with the data cell as sender, while its
  // ncModified still names the field.
  data->SetBrowseType(btDown);
  control.Notices.clear();
  field->SetMask(u"0");
  field->SetTag(1);
  ASSERT_EQ(control.Notices.size(), 2u);
  EXPECT_EQ(control.Notices[0], (Notice{data, ncChanged}));
  EXPECT_EQ(control.Notices[1], (Notice{field, ncModified}));
}

TEST(CellNotifications, LockedCellsReportNothingAndAnswerQuestionsThemselves) {
  TRecordingControl control;
  std::vector<TCell*> rows = MakeRows(control.Root(), {0, 40});
  TCell* cell = rows[1];
  cell->SetName(u"Head");
  control.SetHeaderCell(u"Head");
  EXPECT_TRUE(cell->IsHeader());
  EXPECT_FALSE(cell->IsFooter());
  cell->SetName(u"head");
  EXPECT_FALSE(cell->IsHeader());     // the header name is compared exactly
  EXPECT_FALSE(rows[0]->IsHeader());  // unnamed

  // While locked, the cell sends nothing, and IsFooter is answered by the cell itself rather than
  // by the control.
  cell->Lock();
  control.Notices.clear();
  cell->SetMask(u"x");
  cell->SetFormula(u"1");
  EXPECT_TRUE(control.Notices.empty());
  EXPECT_TRUE(cell->IsFooter());  // a locked named cell answers 1 itself
  cell->Unlock();
  EXPECT_EQ(cell->LockCount(), 0);
  cell->SetMask(u"y");
  EXPECT_EQ(control.Codes(), std::vector<TCellNotifyCode>{ncChanged});

  // Locking reaches the whole subtree; the root itself still reports.
  control.Root()->Lock();
  // Locking the root raises the lock count of its children to 1.
  EXPECT_EQ(rows[0]->LockCount(), 1);
  control.Notices.clear();
  control.Root()->SetMask(u"z");
  EXPECT_EQ(control.Codes(), std::vector<TCellNotifyCode>{ncChanged});
  control.Root()->Unlock();
}

TEST(CellNotifications, DestroyingACellClearsTheControlsLinksAndMarksModified) {
  TRecordingControl control;
  std::vector<TCell*> rows = MakeRows(control.Root(), {0, 40, 80});
  control.StoreSelectedCell(rows[1]);
  control.SetHandPointCell(rows[1]);
  control.PushCell(rows[1]);
  control.SetModified(false);
  control.Notices.clear();
  // Deleting the cell must clear every link the control holds to it and mark the document
  // modified.
  rows[1]->DeleteCell(false);
  EXPECT_TRUE(control.Received(ncDestroyed));
  EXPECT_NE(control.StoredSelectedCell(), rows[1]);
  EXPECT_EQ(control.HandPointCell(), nullptr);
  EXPECT_EQ(control.SourceCell(), nullptr);
  EXPECT_TRUE(control.Modified());
}

TEST(CellNotifications, DestroyingWhileUpdatingNeitherRecalculatesNorMarksModified) {
  TRecordingControl control;
  std::vector<TCell*> rows = MakeRows(control.Root(), {0, 40, 80});
  rows[2]->SetFormula(u"1");
  int recalcs = 0;
  control.OnRecalculate = [&](TObject*) { ++recalcs; };
  control.SetModified(false);
  // Inside BeginUpdate, deleting a cell with a formula next to it neither triggers a recalculation
  // nor sets Modified.
  control.BeginUpdate();
  rows[1]->DeleteCell(false);
  EXPECT_EQ(recalcs, 0);
  EXPECT_FALSE(control.Modified());
  control.EndUpdate();
}

TEST(CellNotifications, ALockedOrDetachedCellStillLeavesNoDanglingSelection) {
  TRecordingControl control;
  std::vector<TCell*> rows = MakeRows(control.Root(), {0, 40, 80});
  rows[1]->Lock();
  control.StoreSelectedCell(rows[1]);
  // The stored selection is cleared even though the locked cell sends no notices.
  rows[1]->DeleteCell(false);
  EXPECT_EQ(control.StoredSelectedCell(), nullptr);

  std::unique_ptr<TCell> detached;
  control.StoreSelectedCell(rows[2]);
  rows[2]->ExtractCell(false, &detached);
  ASSERT_TRUE(detached);
  EXPECT_EQ(detached->Parent(), nullptr);
  // The selection is checked only after the extracted cell has been destroyed.
  detached.reset();
  EXPECT_EQ(control.StoredSelectedCell(), nullptr);
}

TEST(CellNotifications, VisibleControlRedrawsChangedCells) {
  TRecordingControl control;
  TCell* cell = MakeRows(control.Root(), {0, 40})[1];
  control.Shown = true;
  control.Draws.clear();
  // A visible control draws on each change, and the last draw is the changed cell's parent.
  cell->SetMask(u"1");
  ASSERT_FALSE(control.Draws.empty());
  // A changed cell repaints through its parent, whose split lines it meets.
  EXPECT_EQ(control.Draws.back().first, cell->Parent());
  control.Draws.clear();
  cell->SetCellCount(2);
  // A split cell draws its work space and then its borders.
  ASSERT_GE(control.Draws.size(), 2u);
  EXPECT_EQ(control.Draws[control.Draws.size() - 2], std::make_pair(cell, true));
  EXPECT_EQ(control.Draws.back(), std::make_pair(cell, false));
  // An invisible control never draws.
  TRecordingControl hidden{TCustomCellControl::InvisibleTag{}};
  hidden.Shown = true;
  hidden.Root()->SetMask(u"1");
  EXPECT_TRUE(hidden.Draws.empty());
}

}  // namespace
}  // namespace tabrix

namespace tabrix {
namespace {

TEST(CellNotifications, TheCellUnderTheEditorRefreshesTheEditorInsteadOfRedrawing) {
  struct EditingView : test::TRecordingView {
    using TRecordingView::TRecordingView;
    // Records each cell the editor is asked to refresh.
    void UpdateEditor(TCell* cell) override { Updated.push_back(cell); }
    std::vector<TCell*> Updated;
  };
  test::TRecordingControl control;
  EditingView& view = control.Use<EditingView>();
  control.Shown = true;
  TCell* cell = test::MakeRows(control.Root(), {0, 40})[1];
  control.SetInplaceCell(cell);
  control.Draws.clear();
  // A change to the cell under the editor refreshes the editor and draws nothing.
  cell->SetColor(clRed);
  EXPECT_EQ(view.Updated, std::vector<TCell*>{cell});
  EXPECT_TRUE(control.Draws.empty());
  // ncAutoText from that cell draws nothing either.
  cell->Notify(cell, ncAutoText);
  EXPECT_TRUE(control.Draws.empty());
  // Deleting the cell under the editor clears the control's in-place cell.
  cell->DeleteCell(false);
  EXPECT_EQ(control.InplaceCell(), nullptr);
}

}  // namespace
}  // namespace tabrix
