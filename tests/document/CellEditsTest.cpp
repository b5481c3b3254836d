/*
 * Tests structural edits of the cell tree. These cover splitting into equal parts, inserting
 * children by offset or appending them, deleting with merge-back, and removing or replacing a
 * child with ownership passed through unique_ptr. They also cover replicating subtrees, appending
 * and deleting table rows, and clearing very wide or very deep trees. Offsets, the main
 * observation, lists a container's child offsets in sibling order; Strip and Table build the small
 * trees. The last test checks that CopySubtree carries edit and link settings onto the target,
 * defaults included.
 */
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <vector>

#include "RecordingControl.h"
#include "document/Cell.h"
#include "document/Root.h"
#include "platform/vcl/system/Exceptions.h"
#include "platform/win/strings/CodePages.h"

namespace tabrix {
namespace {

using test::MakeRows;
using test::TRecordingControl;

// Follows FirstCell/NextCell, so the result is in link order, not sorted; the AddChild test relies
// on this to see 70 before 30.
std::vector<std::int32_t> Offsets(TCell* parent) {
  std::vector<std::int32_t> result;
  for (TCell* c = parent->FirstCell(); c; c = c->NextCell()) result.push_back(c->Offset());
  return result;
}

// A horizontally split cell of extent 100 under the root.
struct Strip {
  TRecordingControl control;
  TCell* cell;
  // The root is the cell under test: width 100 and a horizontal split give the extent that Split
  // divides.
  Strip() {
    control.Root()->SetWidth(100);
    cell = control.Root();
    cell->SetVertical(false);
  }
};

// Split(n) makes n equal children: 100/3 gives a step of 33 and offsets 0, 33, 66, and the
// parent's own text moves to the first child. It refuses n below 2, a count it already has, and
// parts that do not fit. A refused Split(40) on the split cell still leaves it a leaf with the
// children's texts gone.
TEST(CellEdits, SplitMakesEqualPartsOrNone) {
  Strip s;
  s.cell->SetSelfText(u"text");
  EXPECT_TRUE(s.cell->Split(3));
  EXPECT_EQ(Offsets(s.cell), (std::vector<std::int32_t>{0, 33, 66}));
  EXPECT_EQ(s.cell->FirstCell()->SelfText(), u"text");
  EXPECT_EQ(s.cell->SelfText(), u"");
  EXPECT_FALSE(s.cell->Split(3));  // already three parts
  EXPECT_EQ(s.cell->CellCount(), 3);
  EXPECT_FALSE(s.cell->Split(40));  // 40 x 3 does not fit in 100
  EXPECT_TRUE(s.cell->IsLeaf());
  EXPECT_EQ(s.cell->SelfText(), u"");  // the children's texts are lost
  for (std::int32_t n : {0, 1}) EXPECT_FALSE(s.cell->Split(n)) << n;
  // Halves round to even: 100 / 8 = 12.5 gives a step of 12.
  EXPECT_TRUE(s.cell->Split(8));
  EXPECT_EQ(Offsets(s.cell)[1], 12);
}

// AddCell inserts in offset order: the first call on a leaf also makes a child at 0 that takes the
// own text and formula, and the container keeps a copy of the formula. Adding 50, 20 and 60 gives
// 0, 20, 50, 60.
TEST(CellEdits, AddCellKeepsChildrenOrderedFromTheLastAdded) {
  Strip s;
  s.cell->SetSelfText(u"t");
  s.cell->SetFormula(u"1+1");
  for (std::int32_t o : {50, 20, 60}) s.cell->AddCell(o);
  EXPECT_EQ(Offsets(s.cell), (std::vector<std::int32_t>{0, 20, 50, 60}));
  EXPECT_EQ(s.cell->FirstCell()->SelfText(), u"t");
  EXPECT_EQ(s.cell->FirstCell()->Formula(), u"1+1");
  EXPECT_EQ(s.cell->Formula(), u"1+1");  // the container keeps it
  // Ties go after the sibling that has the offset already.
  TCell* tie = s.cell->AddCell(50);
  EXPECT_EQ(tie->PrevCell()->Offset(), 50);
  EXPECT_EQ(tie->NextCell()->Offset(), 60);
  // A child takes the parent's look and the opposite split.
  EXPECT_TRUE(tie->SplitsVertically());
  EXPECT_EQ(tie->OutLines(), s.cell->OutLines());
}

// AddChild links the new cell last whatever its offset, hands the tab, format and mask arguments
// to it, and leaves the container's own text in place.
TEST(CellEdits, AddChildAppendsWhateverTheOffset) {
  Strip s;
  s.cell->SetSelfText(u"kept");
  TCell* a = s.cell->AddChild(70, u"tab", u"fmt", u"mask");
  TCell* b = s.cell->AddChild(30, u"", u"", u"");
  EXPECT_EQ(Offsets(s.cell), (std::vector<std::int32_t>{0, 70, 30}));
  EXPECT_EQ(a->Tab(), u"tab");
  EXPECT_EQ(a->SelfFormat(), u"fmt");
  EXPECT_EQ(a->Mask(), u"mask");
  EXPECT_EQ(s.cell->LastCell(), b);
  EXPECT_EQ(s.cell->SelfText(), u"kept");
}

// DeleteCell returns the next sibling, and the later row moves up to 40 in both cases. With false
// the root's height stays 200; with true the root shrinks by the removed row's height and the last
// row keeps its height of 100.
TEST(CellEdits, RemovingRowsMovesLaterRowsAndShrinksTheParent) {
  TRecordingControl control;
  std::vector<TCell*> rows = MakeRows(control.Root(), {0, 40, 100});
  TCell* next = rows[1]->DeleteCell(false);
  EXPECT_EQ(next, rows[2]);
  EXPECT_EQ(Offsets(control.Root()), (std::vector<std::int32_t>{0, 40}));
  EXPECT_EQ(control.Root()->DocHeight(), 200);

  TRecordingControl full;
  std::vector<TCell*> again = MakeRows(full.Root(), {0, 40, 100});
  const std::int32_t removed = again[1]->Height();
  again[1]->DeleteCell(true);
  EXPECT_EQ(Offsets(full.Root()), (std::vector<std::int32_t>{0, 40}));
  EXPECT_EQ(full.Root()->DocHeight(), 200 - removed);
  EXPECT_EQ(again[2]->Height(), 100);
}

// Deleting one of two children merges them: the remaining child's text and formula move to the
// parent, which becomes a leaf and is returned. When the survivor is a container, its children and
// its split direction move up instead, each child taking the root as parent.
TEST(CellEdits, RemovingTheLastButOneChildMergesBack) {
  TRecordingControl control;
  std::vector<TCell*> rows = MakeRows(control.Root(), {0, 50});
  rows[1]->SetSelfText(u"left over");
  rows[1]->SetFormula(u"2");
  TCell* result = rows[0]->DeleteCell(false);
  EXPECT_TRUE(control.Root()->IsLeaf());
  EXPECT_EQ(control.Root()->SelfText(), u"left over");
  EXPECT_EQ(control.Root()->Formula(), u"2");
  EXPECT_EQ(result, control.Root());

  // A remaining container hands its children up and its split direction.
  std::vector<TCell*> two = MakeRows(control.Root(), {0, 50});
  two[1]->SetVertical(false);
  two[1]->AddCell(100);
  two[0]->DeleteCell(false);
  EXPECT_FALSE(control.Root()->SplitsVertically());
  EXPECT_EQ(Offsets(control.Root()), (std::vector<std::int32_t>{0, 100}));
  for (TCell* c = control.Root()->FirstCell(); c; c = c->NextCell()) EXPECT_EQ(c->Parent(), control.Root());
}

// RemoveCell gives null for null or for another control's cell. Otherwise it unlinks the child,
// clears its links, closes the gap (the next row moves to 50) and passes ownership to the caller.
TEST(CellEdits, RemoveCellHandsTheChildOverUnlinked) {
  TRecordingControl control;
  std::vector<TCell*> rows = MakeRows(control.Root(), {0, 50, 90});
  TRecordingControl other;
  EXPECT_EQ(control.Root()->RemoveCell(nullptr), nullptr);
  EXPECT_EQ(control.Root()->RemoveCell(other.Root()), nullptr);
  std::unique_ptr<TCell> taken = control.Root()->RemoveCell(rows[1]);
  ASSERT_EQ(taken.get(), rows[1]);
  EXPECT_EQ(taken->Parent(), nullptr);
  EXPECT_EQ(taken->NextCell(), nullptr);
  EXPECT_EQ(taken->PrevCell(), nullptr);
  EXPECT_EQ(rows[2]->Offset(), 50);
  EXPECT_EQ(rows[2]->PrevCell(), rows[0]);
}

// Once a row is given a cluster root, DeleteCell throws and Replicate returns null, and the tree
// keeps all three rows. The root has no parent, so deleting it returns itself.
TEST(CellEdits, DataBoundCellsRefuseStructuralChanges) {
  TRecordingControl control;
  std::vector<TCell*> rows = MakeRows(control.Root(), {0, 50, 90});
  rows[1]->SetClusterRoot(nullptr, rows[0], false);
  EXPECT_THROW(rows[1]->DeleteCell(true), Exception);
  EXPECT_EQ(control.Root()->CellCount(), 3);
  EXPECT_EQ(rows[1]->Replicate(), nullptr);
  EXPECT_EQ(control.Root()->DeleteCell(true), control.Root());  // no parent: itself
}

// Replicate inserts a copy after the row and shifts later rows by its height of 20, giving offsets
// 0, 20, 40 and a height of 70. The copy keeps formula and tab but drops own text and name. It
// sends ncModified and leaves no update count open. The root cannot be replicated.
TEST(CellEdits, ReplicateCopiesTheSubtreeWithoutText) {
  TRecordingControl control;
  std::vector<TCell*> rows = MakeRows(control.Root(), {0, 20});
  control.Root()->SetHeight(50);
  rows[0]->SetVertical(false);
  rows[0]->AddCell(100);
  rows[0]->FirstCell()->SetSelfText(u"a");
  rows[0]->FirstCell()->SetName(u"First");
  rows[0]->FirstCell()->SetFormula(u"1");
  rows[0]->FirstCell()->SetTab(u"tab");
  control.Notices.clear();
  TCell* copy = rows[0]->Replicate();
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(Offsets(control.Root()), (std::vector<std::int32_t>{0, 20, 40}));
  EXPECT_EQ(control.Root()->DocHeight(), 70);
  EXPECT_EQ(Offsets(copy), (std::vector<std::int32_t>{0, 100}));
  EXPECT_EQ(copy->FirstCell()->SelfText(), u"");
  EXPECT_EQ(copy->FirstCell()->Name(), u"");
  EXPECT_EQ(copy->FirstCell()->Formula(), u"1");
  EXPECT_EQ(copy->FirstCell()->Tab(), u"tab");
  EXPECT_TRUE(control.Received(ncModified));
  EXPECT_EQ(control.UpdateCount(), 0);
  EXPECT_EQ(control.Root()->Replicate(), nullptr);
}

// ReplaceCell takes ownership out of the unique_ptr, leaving it null. It puts the new cell in the
// old slot with the old offset and neighbours, and fixes the next sibling's back link. Apart from
// root-bounds notices, it sends ncSelect, ncChanged and ncDestroyed in that order. The first slot
// works too, updating FirstCell.
TEST(CellEdits, ReplaceCellPutsAFreeCellInTheSlot) {
  TRecordingControl control;
  std::vector<TCell*> rows = MakeRows(control.Root(), {0, 50, 90});
  auto fresh = std::make_unique<TCell>(&control, 0);
  fresh->SetSelfText(u"new");
  TCell* raw = fresh.get();
  control.Notices.clear();
  ASSERT_TRUE(control.Root()->ReplaceCell(rows[1], fresh, TSize(300, 40)));
  EXPECT_EQ(fresh, nullptr);
  EXPECT_EQ(control.Root()->CellByIndex(1), raw);
  EXPECT_EQ(raw->Parent(), control.Root());
  EXPECT_EQ(raw->Offset(), 50);
  EXPECT_EQ(raw->PrevCell(), rows[0]);
  EXPECT_EQ(raw->NextCell(), rows[2]);
  EXPECT_EQ(rows[2]->PrevCell(), raw);
  std::vector<TCellNotifyCode> codes;
  for (TCellNotifyCode c : control.Codes())
    if (c != ncRootBounds) codes.push_back(c);
  EXPECT_EQ(codes, (std::vector<TCellNotifyCode>{ncSelect, ncChanged, ncDestroyed}));
  // The first child's slot too.
  auto first = std::make_unique<TCell>(&control, 0);
  TCell* firstRaw = first.get();
  ASSERT_TRUE(control.Root()->ReplaceCell(rows[0], first, TSize(300, 50)));
  EXPECT_EQ(control.Root()->FirstCell(), firstRaw);
  EXPECT_EQ(raw->PrevCell(), firstRaw);
}

// Each refused call returns false, leaves the unique_ptr owning its cell and leaves the tree
// unchanged. Refused cells are a linked sibling, the slot's own cell, another control's cell and
// null, along with a null slot and a slot that is not the receiver's child.
TEST(CellEdits, ReplaceCellRefusesCellsThatAreNotFree) {
  TRecordingControl control;
  std::vector<TCell*> rows = MakeRows(control.Root(), {0, 50, 90});
  TRecordingControl other;
  auto foreign = std::make_unique<TCell>(&other, 0);
  auto fresh = std::make_unique<TCell>(&control, 0);
  std::unique_ptr<TCell> none;

  // A pointer that is still linked in the tree, given as if it were free.
  std::unique_ptr<TCell> linked(rows[2]);
  std::unique_ptr<TCell> same(rows[1]);
  EXPECT_FALSE(control.Root()->ReplaceCell(rows[1], linked, TSize(1, 1)));
  EXPECT_FALSE(control.Root()->ReplaceCell(rows[1], same, TSize(1, 1)));
  (void)linked.release();
  (void)same.release();
  EXPECT_FALSE(control.Root()->ReplaceCell(rows[1], foreign, TSize(1, 1)));
  EXPECT_FALSE(control.Root()->ReplaceCell(rows[1], none, TSize(1, 1)));
  EXPECT_FALSE(control.Root()->ReplaceCell(nullptr, fresh, TSize(1, 1)));
  EXPECT_FALSE(rows[0]->ReplaceCell(rows[1], fresh, TSize(1, 1)));  // not its child
  EXPECT_NE(foreign, nullptr);
  EXPECT_NE(fresh, nullptr);
  EXPECT_EQ(control.Root()->CellCount(), 3);
  EXPECT_EQ(control.Root()->CellByIndex(1), rows[1]);

  // A detached subtree cannot be put below one of its own cells.
  std::unique_ptr<TCell> detached;
  rows[1]->SetVertical(false);
  TCell* inner = rows[1]->AddCell(100);
  // Extracting rows[1] hands its subtree to detached, while inner still points at a cell inside
  // that subtree.
  rows[1]->ExtractCell(false, &detached);
  ASSERT_TRUE(detached);
  inner->AddCell(10);
  EXPECT_FALSE(inner->ReplaceCell(inner->FirstCell(), detached, TSize(1, 1)));
  EXPECT_NE(detached, nullptr);
}

// Rows of a table: root -> table (vertical) -> rows (horizontal) -> cells.
struct Table {
  TRecordingControl control;
  TCell* table;
  std::vector<TCell*> rows;
  // Builds a vertical table as the first top row with count rows 30 apart, each row split
  // horizontally into cells at 0 and 100.
  explicit Table(int count) {
    std::vector<TCell*> top = MakeRows(control.Root(), {0, 150});
    table = top[0];
    table->SetVertical(true);
    for (int i = 1; i < count; ++i) table->AddCell(i * 30);
    for (TCell* r = table->FirstCell(); r; r = r->NextCell()) {
      r->SetVertical(false);
      r->AddCell(100);
      rows.push_back(r);
    }
  }
};

// AppendRow inserts a copy of the row after it, fires OnAppendCell with the source row, and
// returns the cell at the same index in the new row. A read-only row appends nothing and returns
// the calling cell.
TEST(CellEdits, AppendRowCopiesTheRowAndAnswersTheSameCellInIt) {
  Table t(2);
  std::vector<TCell*> appended;
  t.control.OnAppendCell = [&](TObject*, TCell* row) { appended.push_back(row); };
  TCell* cell = t.rows[0]->CellByIndex(1);
  TCell* result = cell->AppendRow();
  EXPECT_EQ(t.table->CellCount(), 3);
  EXPECT_EQ(result, t.table->CellByIndex(1)->CellByIndex(1));
  EXPECT_EQ(appended, std::vector<TCell*>{t.rows[0]});

  t.rows[1]->IncludeOutLines({olReadOnly});
  TCell* locked = t.rows[1]->CellByIndex(0);
  EXPECT_EQ(locked->AppendRow(), locked);
  EXPECT_EQ(t.table->CellCount(), 3);
}

// With only two rows DeleteRow refuses and returns the calling cell. With three rows it fires
// OnDeleteCell for the row, removes it, and returns the cell at the same index in the following
// row.
TEST(CellEdits, DeleteRowKeepsAtLeastTwoRows) {
  Table two(2);
  TCell* cell = two.rows[0]->CellByIndex(1);
  EXPECT_EQ(cell->DeleteRow(), cell);
  EXPECT_EQ(two.table->CellCount(), 2);

  Table three(3);
  std::vector<TCell*> deleted;
  three.control.OnDeleteCell = [&](TObject*, TCell* row) { deleted.push_back(row); };
  TCell* target = three.rows[1]->CellByIndex(1);
  TCell* result = target->DeleteRow();
  EXPECT_EQ(deleted, std::vector<TCell*>{three.rows[1]});
  EXPECT_EQ(three.table->CellCount(), 2);
  EXPECT_EQ(result, three.rows[2]->CellByIndex(1));
}

// 100000 children 4 apart fit within the height of 1000000; Clear must free them all and leave the
// root a leaf.
TEST(CellEdits, ClearingABigTreeNeedsNoDeepRecursion) {
  TRecordingControl control;
  TCell* cell = control.Root();
  cell->SetHeight(1000000);
  constexpr int kRows = 100000;
  for (int i = 1; i < kRows; ++i) cell->AddCell(i * 4);
  EXPECT_EQ(cell->CellCount(), kRows);
  control.Clear();
  EXPECT_TRUE(control.Root()->IsLeaf());
}

}  // namespace
}  // namespace tabrix

namespace tabrix {
namespace {

// Builds 5000 levels, each step descending into the cell just added. Focusing the root marks the
// stored selected cell csMarked. After Clear, neither the name lookup nor the stored selection may
// still reach the freed deepest cell.
TEST(CellEdits, FreeingADeepTreeUnregistersAndForgetsEveryCell) {
  test::TRecordingControl control;
  control.Root()->SetHeight(1000000);
  TCell* c = control.Root();
  constexpr int kDepth = 5000;
  for (int depth = 0; depth < kDepth; ++depth) c = c->AddCell(1);
  c->SetName(u"Deepest");
  control.StoreSelectedCell(c);
  control.Root()->SetState(csFocused);
  EXPECT_EQ(c->State(), csMarked);
  control.Clear();
  EXPECT_TRUE(control.Root()->IsLeaf());
  EXPECT_EQ(control.FindCell(u"Deepest"), nullptr);
  EXPECT_EQ(control.StoredSelectedCell(), nullptr);
}

// The edit and link settings a copy takes, read back as one tuple so that a
// setting the copy loses or keeps from before shows by name.
struct RareSettings {
  // The defaulted == compares all seven settings, and PrintTo lets gtest show a mismatch field by
  // field.
  UnicodeString Mask, EditMask, Tab, Title, LinkedCell;
  std::int64_t Tag = 0;
  TLinkOperation LinkOperation = loNone;
  friend bool operator==(const RareSettings&, const RareSettings&) = default;
  friend void PrintTo(const RareSettings& s, std::ostream* os) {
    *os << "mask " << Utf16ToUtf8(s.Mask) << ", edit mask " << Utf16ToUtf8(s.EditMask) << ", tab " << Utf16ToUtf8(s.Tab)
        << ", title " << Utf16ToUtf8(s.Title) << ", link " << Utf16ToUtf8(s.LinkedCell) << "/"
        << static_cast<int>(s.LinkOperation) << ", tag " << s.Tag;
  }
};

RareSettings SettingsOf(const TCell* cell) {
  return {cell->Mask(),       cell->EditMask(), cell->Tab(),          cell->Title(),
          cell->LinkedCell(), cell->Tag(),      cell->LinkOperation()};
}

// Writes all seven settings, so the target's values before the copy are fully known.
void Apply(TCell* cell, const RareSettings& s) {
  cell->SetMask(s.Mask);
  cell->SetEditMask(s.EditMask);
  cell->SetTab(s.Tab);
  cell->SetTitle(s.Title);
  cell->SetLinkedCell(s.LinkedCell);
  cell->SetLinkOperation(s.LinkOperation);
  cell->SetTag(s.Tag);
}

// Every pairing of default and set values is tried on a fresh control. CopySubtree from rows[0] to
// rows[1] must make the target equal the source, resetting set values back to defaults where the
// source has them, and must leave the source unchanged.
TEST(CellEdits, CopiedCellsTakeTheSourcesEditAndLinkSettingsDefaultsIncluded) {
  const RareSettings plain;
  const RareSettings set{u"00.00", u"!99", u"t", u"Title", u"Other", -5, loCondition};
  const struct {
    const char* name;
    RareSettings source, dest;
  } cases[] = {
      {"plain over set", plain, set},
      {"set over plain", set, plain},
      {"set over set", set, set},
      {"plain over plain", plain, plain},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TRecordingControl control;
    std::vector<TCell*> rows = MakeRows(control.Root(), {0, 20});
    Apply(rows[0], c.source);
    Apply(rows[1], c.dest);
    TCell::CopySubtree(rows[0], rows[1]);
    EXPECT_EQ(SettingsOf(rows[1]), c.source);
    EXPECT_EQ(SettingsOf(rows[0]), c.source);
  }
}

}  // namespace
}  // namespace tabrix
