/*
 * Tests the links between cells. A data-scroll link joins a plain cell to a data cell, so that a
 * scroller in the plain cell shows and drives the data cell's record index. An offset link makes a
 * resized cell carry every cell with the same Tab in the named table along with it.
 * TScrollerControl records the scroller requests the cells make to the view. ScrollGrid builds the
 * shared fixture and clears those records, so each check sees only the calls its own steps caused.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RecordingControl.h"
#include "document/Cell.h"
#include "document/CellRecords.h"
#include "document/Cluster.h"
#include "document/Root.h"

namespace tabrix {
namespace {

using test::MakeRows;
using test::TRecordingControl;

// Records what the window side is asked to do with scrollers.
class TScrollerControl : public TRecordingControl {
 public:
  // One recorded request; range is read from the data cell when the call is made, so later record
  // moves do not change it.
  struct Call {
    std::string what;
    TCell* cell;
    TCell* dataCell;
    TDataScrollRange range;
  };
  TScrollerControl() { Use<TScrollerView>(); }
  std::vector<Call> Calls;

 private:
  struct TScrollerView : test::TRecordingView {
    explicit TScrollerView(TRecordingControl* control)
        : TRecordingView(control), Calls(static_cast<TScrollerControl*>(control)->Calls) {}
    void MakeDataScroller(TCell* cell, TCell* dataCell) override {
      Calls.push_back({"make", cell, dataCell, DataScrollRange(dataCell)});
    }
    void UpdateDataScroller(TCell* cell, TCell* dataCell) override {
      Calls.push_back({"update", cell, dataCell, DataScrollRange(dataCell)});
    }
    // A removal carries no data cell and an empty range.
    void RemoveInplaceControl(TCell* cell) override { Calls.push_back({"remove", cell, nullptr, {}}); }
    std::vector<Call>& Calls;
  };
};

// Root 300 x 200: a pager row (0..20) and a data row (20..120) of 12
// records in 5 slots, the current one record 3.
struct ScrollGrid {
  TScrollerControl control;
  // Breaks at 0, 20 and 120 give three rows; rows[2] (120..200) is a spare plain cell used for the
  // unknown-name case.
  std::vector<TCell*> rows = MakeRows(control.Root(), {0, 20, 120});
  TCell* pager = rows[0];
  TCell* data = rows[1];
  ScrollGrid() {
    pager->SetName(u"Pager");
    data->SetName(u"Data");
    data->SetVertical(false);
    // The data cell gets two columns, and records run down in 20-pixel steps, so its height of 100
    // holds 100 / 20 = 5 record slots.
    data->AddCell(100);
    data->SetBrowseType(btDown);
    data->SetRecordSize(20);
    TCell* field = data->FirstCell();
    // Writing a text in each of 12 records makes the record range 0..11.
    for (std::int32_t r = 0; r < 12; ++r) {
      data->Cluster()->SetRecordIndex(r);
      field->Cluster()->SetText(u"v");
    }
    data->SetRecordIndex(3);
    // Setup may already have talked to the view; clearing leaves only the test's own calls.
    control.Calls.clear();
  }
};

TEST(DataScrollLinks, TheScrollerGoesIntoThePlainCellFromEitherSide) {
  // The link may be set from either end; both must end with the scroller in the pager.
  for (bool fromData : {false, true}) {
    SCOPED_TRACE(fromData ? "set on the data cell" : "set on the plain cell");
    ScrollGrid g;
    TCell* from = fromData ? g.data : g.pager;
    from->SetLinkOperation(loDataScroll);
    from->SetLinkedCell(fromData ? u"Pager" : u"Data");
    ASSERT_FALSE(g.control.Calls.empty());
    const auto& made = g.control.Calls.back();
    EXPECT_EQ(made.what, "make");
    EXPECT_EQ(made.cell, g.pager);
    EXPECT_EQ(made.dataCell, g.data);
    // Min 0 and Max 11 span the 12 records, Position 3 is the current record and LargeChange 5 is
    // one page of slots.
    EXPECT_EQ(made.range.Min, 0);
    EXPECT_EQ(made.range.Max, 11);
    EXPECT_EQ(made.range.Position, 3);
    EXPECT_EQ(made.range.LargeChange, 5);
    TCell* other = fromData ? g.pager : g.data;
    EXPECT_EQ(other->LinkedCell(), fromData ? u"Data" : u"Pager") << "the link is two-way";
    EXPECT_EQ(other->LinkOperation(), loDataScroll);
    EXPECT_TRUE(g.control.Modified());
  }
}

TEST(DataScrollLinks, ScrollingMovesTheDataCellAndMovesRefreshTheScroller) {
  ScrollGrid g;
  g.pager->SetLinkOperation(loDataScroll);
  g.pager->SetLinkedCell(u"Data");
  g.control.Calls.clear();
  // The scroller's own move sets record 7 without echoing an update back to it.
  g.pager->ScrollLinkedData(7);
  EXPECT_EQ(g.data->RecordIndex(), 7);
  EXPECT_TRUE(g.control.Calls.empty()) << "the move does not refresh the scroller that made it";
  EXPECT_EQ(g.data->LinkedCell(), u"Pager");
  // A move made elsewhere, here from record 7 to 8, updates the linked scroller.
  g.data->Next();
  ASSERT_EQ(g.control.Calls.size(), 1u);
  EXPECT_EQ(g.control.Calls[0].what, "update");
  EXPECT_EQ(g.control.Calls[0].cell, g.pager);
  EXPECT_EQ(g.control.Calls[0].range.Position, 8);

  g.control.Calls.clear();
  // Only dropping the link to loNone takes the scroller away.
  g.pager->SetLinkOperation(loSelection);
  EXPECT_TRUE(g.control.Calls.empty()) << "other operations keep the scroller";
  g.pager->SetLinkOperation(loNone);
  ASSERT_EQ(g.control.Calls.size(), 1u);
  EXPECT_EQ(g.control.Calls[0].what, "remove");
}

TEST(DataScrollLinks, TwoContainersGetNoScrollerAndUnknownNamesGetAnEmptyOne) {
  ScrollGrid g;
  // Splitting the pager into columns makes it a container, which gets no scroller, though the back
  // link is still written.
  g.pager->SetVertical(false);
  g.pager->AddCell(150);
  g.pager->SetLinkedCell(u"Data");
  g.control.Calls.clear();
  g.pager->SetLinkOperation(loDataScroll);
  EXPECT_TRUE(g.control.Calls.empty());
  EXPECT_EQ(g.data->LinkedCell(), u"Pager");

  // Links read from a document stay as stored.
  ScrollGrid loading;
  // While loading, the link is stored on this cell only and no scroller is made.
  loading.pager->SetLoading(true);
  loading.pager->SetLinkOperation(loDataScroll);
  loading.pager->SetLinkedCell(u"Data");
  EXPECT_TRUE(loading.control.Calls.empty());
  EXPECT_EQ(loading.data->LinkedCell(), u"");

  ScrollGrid h;
  h.rows[2]->SetLinkOperation(loDataScroll);
  // A name that matches no cell still makes a scroller, with no data cell and an empty range.
  h.rows[2]->SetLinkedCell(u"Nowhere");
  ASSERT_FALSE(h.control.Calls.empty());
  EXPECT_EQ(h.control.Calls.back().what, "make");
  EXPECT_EQ(h.control.Calls.back().dataCell, nullptr);
  EXPECT_EQ(h.control.Calls.back().range.Max, 0);
}

// Table T (root 300 x 200) of two rows, each split into columns at 0, 100,
// 200; in both rows the middle column bears the Tab "Price"; a third row has
// "price" in its middle column.
TEST(OffsetLinks, ResizingACellAlignsTheSameTabAcrossTheTable) {
  TRecordingControl control;
  TRoot* root = control.Root();
  root->SetName(u"T");
  std::vector<TCell*> rows = MakeRows(root, {0, 50, 100});
  std::vector<TCell*> middles;
  for (TCell* row : rows) {
    row->SetVertical(false);
    // Columns at 0, 100 and 200 put each middle cell at offset 100.
    row->AddCell(100);
    row->AddCell(200);
    middles.push_back(row->FirstCell()->NextCell());
  }
  middles[0]->SetTab(u"Price");
  middles[1]->SetTab(u"Price");
  middles[2]->SetTab(u"price");
  middles[0]->SetLinkOperation(loSetOffset);
  middles[0]->SetLinkedCell(u"T");
  EXPECT_EQ(middles[0]->GetOffsetInTable(root), 100);

  // Dragging the edge is what resizes a cell.
  EXPECT_TRUE(middles[0]->SizeToPoint(140, 10));
  EXPECT_EQ(middles[0]->Offset(), 140);
  EXPECT_EQ(middles[1]->Offset(), 140);
  EXPECT_EQ(middles[1]->Left(), 140);
  EXPECT_EQ(middles[2]->Offset(), 100) << "letter case counts";
  // A direct SetOffset does not spread by itself; ApplyOffsetLink pushes it to the other cells.
  // The second pair puts 140 back for the nested checks.
  middles[0]->SetOffset(120);
  middles[0]->ApplyOffsetLink();
  EXPECT_EQ(middles[1]->Offset(), 120);
  middles[0]->SetOffset(140);
  middles[0]->ApplyOffsetLink();

  // A cell inside a cell: its offset in the table counts its parent's.
  TCell* inner = middles[1];
  inner->SetVertical(false);
  // A split at 15 inside the cell at 140 puts the new last cell at 140 + 15 = 155 in the table.
  inner->AddCell(15);
  TCell* leaf = inner->LastCell();
  EXPECT_EQ(leaf->GetOffsetInTable(root), 155);
  TCell* second = inner->FirstCell()->NextCell();
  second->SetOffsetInTable(inner, 40);
  EXPECT_EQ(second->Offset(), 40);
  inner->SetOffset(115);
  // The table offset is relative to root, so 140 minus the parent's 115 gives a local offset of
  // 25.
  second->SetOffsetInTable(root, 140);
  EXPECT_EQ(second->Offset(), 25);
}

}  // namespace
}  // namespace tabrix
