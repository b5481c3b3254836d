/*
 * These tests cover how a cell becomes a data cell that repeats its children once per record, with
 * a cluster holding the field values. Each test builds a small tree through TRecordingControl and
 * MakeRows and turns a row into a data cell with SetBrowseType. It then checks navigation,
 * scrolling, slot layout, insert, append and delete, counter and default fields, hit testing,
 * aggregate record access and loading a stored cluster. Record operations are recorded as pairs of
 * the operation and a flag that is true from the before-hook and false from the after-hook.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "RecordingControl.h"
#include "document/Cell.h"
#include "document/CellAggregates.h"
#include "document/CellRecords.h"
#include "document/Cluster.h"
#include "document/Root.h"
#include "platform/vcl/system/Exceptions.h"
#include "platform/vcl/system/Filer.h"

namespace tabrix {
namespace {

using test::MakeRows;
using test::TRecordingControl;

using TEvent = std::pair<TCellRecordOperation, bool>;

// Root 300 x 200; rows at 0, 20, 120. The middle row (100 high) is split
// into the columns Name (0..100) and an unnamed one (100..300).
struct DataGrid {
  // Members initialize in declaration order, so control must come first: root, rows and data below
  // are all taken from it.
  TRecordingControl control;
  TRoot* root = control.Root();
  // In the 200-high root these offsets give rows 20, 100 and 80 high.
  std::vector<TCell*> rows = MakeRows(root, {0, 20, 120});
  TCell* data = rows[1];
  TCell* name = nullptr;
  TCell* other = nullptr;
  std::vector<TEvent> events;

  DataGrid() {
    data->SetName(u"Data");
    // With SetVertical(false), AddCell(100) splits across the width, so the first child spans
    // 0..100 and the second 100..300.
    data->SetVertical(false);
    data->AddCell(100);
    name = data->FirstCell();
    other = name->NextCell();
    name->SetName(u"Name");
    // Both hooks capture this, so a DataGrid is used in place and never copied or moved once
    // built.
    control.BeforeRecordOperation = [this](TCell*, TCellRecordOperation op) { events.push_back({op, true}); };
    control.AfterRecordOperation = [this](TCell*, TCellRecordOperation op) { events.push_back({op, false}); };
  }
  // Data cell of `records` records of `size` each in a 100-high row.
  void MakeData(std::int32_t records, std::int32_t size = 20) {
    data->SetBrowseType(btDown);
    data->SetRecordSize(size);
    for (std::int32_t r = 0; r < records; ++r) {
      // Values are written through the cluster's own record index, so the cell's scroll position
      // is untouched until SetRecordIndex(0) below.
      data->Cluster()->SetRecordIndex(r);
      name->Cluster()->SetText(u"n" + IntText(r));
    }
    data->SetRecordIndex(0);
    // Writing past the last record announces inserts, and the clear keeps those out of what each
    // test compares.
    events.clear();
  }
  static UnicodeString IntText(std::int32_t v) {
    // std::to_string yields only ASCII digits and a minus sign, so copying its chars one by one
    // into a UnicodeString keeps the text.
    const std::string s = std::to_string(v);
    return UnicodeString(s.begin(), s.end());
  }
};

TEST(DataCells, BecomingADataCellBindsEveryDescendantAsAField) {
  DataGrid g;
  g.other->IncludeOutLines(TCellOutLines{olPageBreaker, olRichText});
  g.data->SetBrowseType(btDown);
  // The first record size is the whole 100-high extent of the row.
  EXPECT_EQ(g.data->RecordSize(), 100);
  ASSERT_NE(g.data->Cluster(), nullptr);
  EXPECT_TRUE(g.data->Cluster()->IsMainCluster());
  EXPECT_EQ(g.data->Cluster()->FieldCount(), 2);
  // AddField with a name already present returns the bound field, so equality shows the binding
  // without adding a third field.
  EXPECT_EQ(g.name->Cluster(), g.data->Cluster()->AddField(u"Name"));
  EXPECT_FALSE(g.other->Name().empty()) << "an unnamed field is named after its path";
  EXPECT_EQ(g.other->Cluster(), g.data->Cluster()->AddField(g.other->Name()));
  EXPECT_EQ(g.other->DataParent(), g.data);
  EXPECT_FALSE(g.other->HasOutLine(olPageBreaker));
  EXPECT_FALSE(g.other->HasOutLine(olRichText));

  TCluster* cluster = g.data->Cluster();
  g.data->SetBrowseType(btRight);
  // A direction change on an existing data cell is ignored, and the cluster stays the same object.
  EXPECT_EQ(g.data->BrowseType(), btDown) << "no change between the two directions";
  EXPECT_EQ(g.data->Cluster(), cluster);

  g.data->SetRecordSize(20);
  g.data->SetBrowseType(btNone);
  // With record size 20 set just before, returning to btNone shrinks the cell to that one record
  // and unbinds every field.
  EXPECT_EQ(g.data->Height(), 20) << "shrunk to one record";
  EXPECT_EQ(g.data->RecordSize(), 0);
  EXPECT_EQ(g.data->Cluster(), nullptr);
  EXPECT_EQ(g.name->Cluster(), nullptr);
  EXPECT_EQ(g.name->DataParent(), nullptr);
}

TEST(DataCells, ClearingADataRootFreesItsCluster) {
  TRecordingControl control;
  TRoot* root = control.Root();
  MakeRows(root, {0, 50});
  root->SetBrowseType(btDown);
  ASSERT_NE(root->Cluster(), nullptr);
  root->FirstCell()->Cluster()->SetText(u"x");
  // After ClearContents the count and size read 0 because the cluster is gone, not because the
  // records were emptied one by one.
  root->ClearContents();
  EXPECT_EQ(root->BrowseType(), btNone);
  EXPECT_EQ(root->Cluster(), nullptr);
  EXPECT_EQ(root->RecordCount(), 0);
  EXPECT_EQ(root->RecordSize(), 0);
}

TEST(DataCells, ANestedDataCellKeepsItsFieldsInTheOuterRecords) {
  DataGrid g;
  g.other->SetVertical(true);
  g.other->AddCell(50);
  TCell* inner = g.other->FirstCell();
  g.data->SetBrowseType(btDown);
  TCluster* field = g.other->Cluster();
  // The inner data cell nests under the field cluster it already had as a field of data.
  g.other->SetBrowseType(btDown);
  EXPECT_EQ(g.other->Cluster(), field) << "a field keeps its field cluster";
  EXPECT_EQ(inner->DataParent(), g.other);
  EXPECT_EQ(inner->Cluster()->Parent(), field);
  // Dropping the inner browse type rebinds inner to data, yet its cluster keeps field as parent.
  g.other->SetBrowseType(btNone);
  EXPECT_EQ(inner->DataParent(), g.data) << "bound again to the enclosing data cell";
  EXPECT_EQ(inner->Cluster()->Parent(), field);
}

TEST(DataCells, VisibleRecordsAreWholeSlotsAndNeverDivideByZero) {
  struct Case {
    std::int32_t rowEnd, recordSize, visible;
  };
  // Each case is a row end, a record size and the expected visible count. Record sizes 0 and -7
  // both expect one record and one slot, which keeps both counts away from a division by zero.
  const Case cases[] = {{120, 20, 5}, {119, 20, 5}, {117, 20, 4}, {120, 0, 1}, {120, -7, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.recordSize);
    TRecordingControl control;
    std::vector<TCell*> rows = MakeRows(control.Root(), {0, 20, c.rowEnd});
    TCell* data = rows[1];
    EXPECT_EQ(data->VisibleRecordCount(), 1) << "no browse type";
    data->SetBrowseType(btDown);
    data->SetRecordSize(c.recordSize);
    EXPECT_EQ(data->VisibleRecordCount(), c.visible);
    EXPECT_EQ(data->SlotsInExtent(data->Height()), c.recordSize > 0 ? data->Height() / c.recordSize : 1);
    // Index 3 may lie beyond the records that exist; Insert and Delete there must still leave at
    // least one visible record.
    data->SetRecordIndex(3);
    data->Insert();
    data->Delete();
    EXPECT_GE(data->VisibleRecordCount(), 1);
  }
  // A cell that had no extent when it became a data cell has no cluster.
  TRecordingControl control;
  // Offsets 20 and 20 give the middle row a height of 0.
  TCell* flat = MakeRows(control.Root(), {0, 20, 20})[1];
  flat->SetBrowseType(btDown);
  EXPECT_EQ(flat->Cluster(), nullptr);
  EXPECT_EQ(flat->VisibleRecordCount(), 1);
  EXPECT_EQ(flat->SlotsInExtent(100), 1);
  // Without a cluster, Append leaves the cell at both Bof and Eof.
  flat->Append();
  EXPECT_TRUE(flat->Bof());
  EXPECT_TRUE(flat->Eof());
}

TEST(DataCells, MovingScrollsTheCurrentRecordIntoView) {
  DataGrid g;
  g.MakeData(10);
  ASSERT_EQ(g.data->RecordCount(), 10);
  ASSERT_EQ(g.data->VisibleRecordCount(), 5);
  struct Case {
    std::int32_t set, record, scroll, slot;
    bool bof, eof;
  };
  // Cases run in order and each starts from the previous scroll position. With 10 records and 5
  // visible, 7 scrolls to 3 and sits in slot 4. Then 1 scrolls back to 1 in slot 0, and 3 stays in
  // view at slot 2. Index -5 clamps to 0, and 99 clamps to 9 with scroll 10 - 5 = 5.
  const Case cases[] = {
      {7, 7, 3, 4, false, false}, {1, 1, 1, 0, false, false}, {3, 3, 1, 2, false, false},
      {-5, 0, 0, 0, true, false}, {99, 9, 5, 4, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.set);
    g.data->SetRecordIndex(c.set);
    EXPECT_EQ(g.data->RecordIndex(), c.record);
    EXPECT_EQ(g.data->DataScrollPos(), c.scroll);
    EXPECT_EQ(g.data->CurrentRecord(), c.slot);
    EXPECT_EQ(g.data->DrawRecord(), c.slot);
    EXPECT_EQ(g.data->Bof(), c.bof);
    EXPECT_EQ(g.data->Eof(), c.eof);
    EXPECT_EQ(g.name->RecordText(), u"n" + DataGrid::IntText(c.record));
  }
  // The largest scroll is RecordCount minus VisibleRecordCount, 10 - 5 = 5.
  g.data->SetDataScrollPos(8);
  EXPECT_EQ(g.data->DataScrollPos(), 5) << "no further than a full last page";
  g.data->SetDataScrollPos(-1);
  EXPECT_EQ(g.data->DataScrollPos(), 0);

  g.data->SetRecordIndex(4);
  g.events.clear();
  g.data->Next();
  EXPECT_EQ(g.data->RecordIndex(), 5);
  g.data->Last();
  EXPECT_EQ(g.data->RecordIndex(), 9);
  EXPECT_TRUE(g.data->Eof());
  g.data->Prior();
  EXPECT_EQ(g.data->RecordIndex(), 8);
  g.data->First();
  EXPECT_TRUE(g.data->Bof());
  // Four moves, each announced before and after, give eight events alternating true and false.
  EXPECT_EQ(g.events.size(), 8u);
  for (std::size_t i = 0; i < g.events.size(); ++i) EXPECT_EQ(g.events[i], (TEvent{roMoving, i % 2 == 0}));

  // A cell that is no data cell does not move but still announces.
  g.events.clear();
  g.rows[0]->Next();
  EXPECT_EQ(g.events, (std::vector<TEvent>{{roMoving, true}, {roMoving, false}}));
}

TEST(DataCells, EachSlotLaysOutOneCopyOfTheChildren) {
  DataGrid g;
  g.MakeData(7);
  g.data->SetRecordIndex(6);  // scrolled to records 2..6
  ASSERT_EQ(g.data->DataScrollPos(), 2);
  // Slot 5 goes one past the five visible slots and maps to record 5 + 2 = 7, which does not exist
  // among 7 records.
  for (std::int32_t slot = 0; slot < 6; ++slot) {
    SCOPED_TRACE(slot);
    g.data->SelectRecordSlot(slot);
    // Each slot's top is the row top 20 plus slot times the record size 20.
    EXPECT_EQ(g.data->GetRecordTop(), 20 + slot * 20);
    EXPECT_EQ(g.name->Top(), 20 + slot * 20);
    EXPECT_EQ(g.name->Height(), 20);
    EXPECT_EQ(g.other->Left(), 100);
    const UnicodeString expected = slot + 2 < 7 ? u"n" + DataGrid::IntText(slot + 2) : UnicodeString();
    EXPECT_EQ(g.name->RecordText(), expected) << "slots past the last record show empty values";
  }
  g.data->RestoreCurrentSlot();
  // Record 6 at scroll 2 is slot 4.
  EXPECT_EQ(g.data->DrawRecord(), 4);
  EXPECT_EQ(g.name->RecordText(), u"n6");

  // The same sideways.
  TRecordingControl control;
  TCell* row = MakeRows(control.Root(), {0, 20, 120})[1];
  row->SetVertical(true);
  row->AddCell(50);
  row->SetBrowseType(btRight);
  // A sideways record first spans the full row width of 300.
  EXPECT_EQ(row->RecordSize(), 300);
  row->SetRecordSize(60);
  row->SetDrawRecord(2);
  // Slot 2 of 60-wide records starts at 2 * 60 = 120.
  EXPECT_EQ(row->GetRecordLeft(), 120);
  EXPECT_EQ(row->GetRecordWidth(), 60);
  EXPECT_EQ(row->FirstCell()->Left(), 120);
  EXPECT_EQ(row->FirstCell()->Width(), 60);
  // The last child's top is the row top 20 plus the split at 50.
  EXPECT_EQ(row->LastCell()->Top(), 70);
}

TEST(DataCells, InsertAppendAndDeleteResizeTheCellAndAnnounce) {
  DataGrid g;
  g.data->SetBrowseType(btDown);
  g.data->SetRecordSize(20);
  g.data->SetVisibleRecordCount(3);
  // Three visible records of 20 each set the height to 60.
  ASSERT_EQ(g.data->Height(), 60);
  for (std::int32_t r = 0; r < 3; ++r) {
    g.data->Cluster()->SetRecordIndex(r);
    g.name->Cluster()->SetText(u"n" + DataGrid::IntText(r));
  }
  g.data->SetRecordIndex(1);
  g.events.clear();

  // The empty record is inserted at index 1, pushing n1 to index 2. The height grows by one
  // 20-high record to 80, and Next then moves onto n1.
  g.data->Insert();
  EXPECT_EQ(g.data->RecordCount(), 4);
  EXPECT_EQ(g.data->Height(), 80) << "grown by one record";
  EXPECT_EQ(g.data->RecordIndex(), 1);
  EXPECT_EQ(g.name->RecordText(), u"") << "the new record is empty";
  g.data->Next();
  EXPECT_EQ(g.name->RecordText(), u"n1");
  EXPECT_EQ(g.events, (std::vector<TEvent>{{roInsert, true}, {roInsert, false}, {roMoving, true}, {roMoving, false}}));

  g.events.clear();
  g.data->Append();
  EXPECT_EQ(g.data->RecordCount(), 5);
  EXPECT_EQ(g.data->RecordIndex(), 4) << "the new last record";
  EXPECT_FALSE(g.data->Eof());
  EXPECT_EQ(g.data->Height(), 100);

  g.data->SetRecordIndex(0);
  g.control.Notices.clear();
  g.events.clear();
  // Deleting record 0 moves the empty inserted record up into index 0, shrinks the height by 20
  // and sends ncRecalc.
  g.data->Delete();
  EXPECT_EQ(g.data->RecordCount(), 4);
  EXPECT_EQ(g.data->RecordIndex(), 0);
  EXPECT_EQ(g.name->RecordText(), u"") << "record 1 (empty) moved up";
  EXPECT_EQ(g.data->Height(), 80);
  EXPECT_EQ(g.events, (std::vector<TEvent>{{roDelete, true}, {roDelete, false}}));
  EXPECT_TRUE(g.control.Received(ncRecalc));

  // With a linked cell the size stays.
  g.data->SetLinkedCell(u"Pager");
  // The record count still drops, from 4 to 3.
  g.data->Delete();
  EXPECT_EQ(g.data->Height(), 80);
  EXPECT_EQ(g.data->RecordCount(), 3);
}

TEST(DataCells, WritingAFieldFillsCountersAndDefaults) {
  DataGrid g;
  g.other->IncludeOutLines(TCellOutLines{olAutoInc});
  // The own text 7 seeds the counter: the next empty counter field gets 8.
  g.other->SetSelfText(u"7");
  g.MakeData(2);

  // Beyond the last record: an insert is announced first.
  g.data->Cluster()->SetRecordIndex(2);
  // Index 2 is one past the two records, so the write first inserts a record and then modifies it.
  g.name->SetRecordText(u"new");
  EXPECT_EQ(g.events, (std::vector<TEvent>{{roInsert, true}, {roInsert, false}, {roModify, true}, {roModify, false}}));
  g.data->SetRecordIndex(2);
  EXPECT_EQ(g.name->RecordText(), u"new");
  EXPECT_EQ(g.other->RecordText(), u"8");
  EXPECT_EQ(g.other->SelfText(), u"8") << "the own text keeps the last number given out";
  EXPECT_TRUE(g.control.Received(ncAutoText));

  // A filled counter is left alone; the next empty one continues.
  g.name->SetRecordText(u"again");
  EXPECT_EQ(g.other->RecordText(), u"8");
  g.data->SetRecordIndex(0);
  // MakeData wrote through the cluster directly, so record 0's counter is still empty and takes
  // the next number, 9.
  g.name->SetRecordText(u"first");
  EXPECT_EQ(g.other->RecordText(), u"9");

  // Defaults write the own text; the counter never overflows.
  g.other->ExcludeOutLines(TCellOutLines{olAutoInc});
  g.other->IncludeOutLines(TCellOutLines{olDefault});
  g.other->SetSelfText(u"def");
  g.data->SetRecordIndex(1);
  // Record 1's empty field takes the own text "def" when another field of the record is written.
  g.name->SetRecordText(u"x");
  EXPECT_EQ(g.other->RecordText(), u"def");
  g.other->ExcludeOutLines(TCellOutLines{olDefault});
  g.other->IncludeOutLines(TCellOutLines{olAutoInc});
  // 2147483647 is the largest 32-bit signed value, and the next number is written as the text
  // 2147483648.
  g.other->SetSelfText(u"2147483647");
  g.data->Append();
  g.name->SetRecordText(u"y");
  EXPECT_EQ(g.other->RecordText(), u"2147483648");
}

TEST(DataCells, HitRecordsBecomeCurrent) {
  DataGrid g;
  g.MakeData(8);
  g.data->SetRecordIndex(5);  // scroll 1, slot 4
  g.data->SetSlotCount(g.data->VisibleRecordCount());
  // Point y = 20 + 2 * 20 + 5 = 65 lies in slot 2 and x = 50 lies in the Name column.
  TCell* hit = g.data->GetPointCell(50, 20 + 2 * 20 + 5);
  ASSERT_EQ(hit, g.name);
  // A hit only records the slot; the record does not change until ApplyCurrentRecord.
  EXPECT_EQ(g.data->NewCurrentRecord(), 2);
  EXPECT_FALSE(hit->IsNewRecordCurrent());
  g.events.clear();
  hit->ApplyCurrentRecord();
  // The new index is scroll 1 plus slot 2.
  EXPECT_EQ(g.data->RecordIndex(), 3);
  EXPECT_EQ(g.data->CurrentRecord(), 2);
  EXPECT_EQ(g.name->RecordText(), u"n3");
  EXPECT_TRUE(hit->IsNewRecordCurrent());
  EXPECT_TRUE(hit->IsDrawRecordCurrent());
  EXPECT_EQ(g.events, (std::vector<TEvent>{{roMoving, true}, {roMoving, false}}));
  g.events.clear();
  hit->ApplyCurrentRecord();
  EXPECT_TRUE(g.events.empty()) << "the same record moves silently";

  EXPECT_FALSE(hit->IsPrintFinished());
  g.data->SetIsPrinted(2);
  EXPECT_TRUE(hit->IsPrintFinished());
  // For a cell that is not a data cell, IsPrintFinished follows IsPrinted() == 2.
  EXPECT_TRUE(g.rows[0]->IsPrintFinished() == (g.rows[0]->IsPrinted() == 2));
}

TEST(DataCells, AggregatesMoveThroughTheClusterRecords) {
  DataGrid g;
  g.MakeData(4);
  g.data->SetRecordIndex(2);
  TDataRecordAccess* access = DataRecordAccess();
  ASSERT_EQ(access, &ClusterRecordAccess());
  EXPECT_EQ(access->RecordCount(g.data), 4);
  // Moving through the accessor changes the record the fields read but leaves the cell's scroll
  // alone.
  access->SetRecordIndex(g.data, 1);
  EXPECT_EQ(g.name->RecordText(), u"n1");
  EXPECT_EQ(access->RecordIndex(g.data), 1);
  EXPECT_EQ(g.data->DataScrollPos(), 0) << "the cell itself does not scroll";
  // A cell that is not a data cell reports no records to aggregates.
  EXPECT_EQ(access->RecordCount(g.rows[0]), 0);
}

// A data cell stored with its cluster: the fields bind to the cells of the
// same name when read, and a read that fails leaves no binding behind.
TEST(DataCells, ReadingAClusterBindsFieldsByName) {
  DataGrid g;
  TCluster source;
  source.AddField(u"Name")->SetText(u"stored");
  // Gone matches no cell, and other has no stored field, so other stays unbound.
  source.AddField(u"Gone");
  TWriter writer;
  source.Store(writer);
  const std::string bytes = writer.Bytes();

  TReader reader(bytes.data(), bytes.size());
  g.data->LoadDataCell(btDown, 20, TCluster::Load(reader, g.data));
  EXPECT_EQ(g.name->DataParent(), g.data);
  ASSERT_NE(g.name->Cluster(), nullptr);
  EXPECT_EQ(g.name->Cluster()->Parent(), g.data->Cluster());
  EXPECT_EQ(g.other->Cluster(), nullptr);
  g.data->SetRecordIndex(0);
  EXPECT_EQ(g.name->RecordText(), u"stored");

  // A cell outside the data cell that bears a field's name stays unbound.
  DataGrid outside;
  TCluster elsewhere;
  elsewhere.AddField(u"Data");
  elsewhere.AddField(u"Name");
  TWriter other;
  elsewhere.Store(other);
  TReader otherReader(other.Bytes().data(), other.Bytes().size());
  // The stored names match cells in rows[1], outside rows[2], so they bind nothing even though
  // both fields load.
  outside.rows[2]->LoadDataCell(btDown, 20, TCluster::Load(otherReader, outside.rows[2]));
  EXPECT_EQ(outside.data->Cluster(), nullptr);
  EXPECT_EQ(outside.name->Cluster(), nullptr);
  EXPECT_EQ(outside.rows[2]->Cluster()->FieldCount(), 2) << "the fields are read all the same";

  DataGrid h;
  // Every strict prefix of the stored bytes, the empty one included, must throw EReadError and
  // leave name unbound.
  for (std::size_t n = 0; n < bytes.size(); ++n) {
    TReader shortReader(bytes.data(), n);
    EXPECT_THROW(TCluster::Load(shortReader, h.data), EReadError);
    EXPECT_EQ(h.name->Cluster(), nullptr);
    EXPECT_EQ(h.name->DataParent(), nullptr);
  }
}

}  // namespace
}  // namespace tabrix
