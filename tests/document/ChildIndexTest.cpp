#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "RecordingControl.h"
#include "document/ChildIndex.h"
#include "platform/vcl/system/Types.h"

namespace tabrix {
namespace {

using test::TRecordingControl;

// What a linear walk of the children finds: the first leaf in list order
// whose bounds, widened by a pixel, hold the point, through every record
// slot of a data cell.
TCell* WalkedPointCell(TCell* cell, std::int32_t x, std::int32_t y) {
  const TRect b = cell->Bounds();
  if (!PointInRect(TPoint(x, y), TRect(b.Left - 1, b.Top - 1, b.Right + 1, b.Bottom + 1))) return nullptr;
  if (cell->IsLeaf()) return cell;
  const std::int32_t saved = cell->DrawRecord();
  TCell* hit = nullptr;
  for (std::int32_t r = 0; r < std::max(1, cell->SlotCount()) && !hit; ++r) {
    cell->SetDrawRecord(r);
    for (TCell* c = cell->Children(); c && !hit; c = c->NextCell()) hit = WalkedPointCell(c, x, y);
  }
  cell->SetDrawRecord(saved);
  return hit;
}

// Painting draws a child only where its bounds, narrowed by a pixel, meet
// the strip; no such child may be left out of the range.
void ExpectRangeHoldsEveryMeetingChild(TCell* parent, std::int32_t from, std::int32_t to) {
  const TChildRange range = parent->Owner()->ChildIndex().Along(parent, from, to);
  bool inside = false;
  for (TCell* c = parent->Children(); c; c = c->NextCell()) {
    if (c == range.First) inside = true;
    if (c == range.End) inside = false;
    if (inside) continue;
    const TRect b = c->Bounds();
    const std::int32_t lead = parent->SplitsVertically() ? b.Top + 1 : b.Left + 1;
    const std::int32_t trail = parent->SplitsVertically() ? b.Bottom - 1 : b.Right - 1;
    EXPECT_FALSE(std::max(lead, from) < std::min(trail, to + 1))
        << "child at " << lead << ".." << trail << " left out of strip " << from << ".." << to;
  }
}

// Rows of random heights (zero among them) under the root, so that the root
// has far more children than the index's threshold.
std::vector<TCell*> RandomRows(TRoot* root, int rows, std::mt19937& random) {
  std::uniform_int_distribution<int> height(0, 14);
  int offset = 0;
  std::vector<std::int32_t> offsets;
  for (int i = 1; i < rows; ++i) offsets.push_back(offset += height(random));
  root->SetDocBounds(0, 0, 200, offset + 20);
  root->SetVertical(true);
  for (std::int32_t o : offsets) root->AddCell(o);
  std::vector<TCell*> cells;
  for (TCell* c = root->FirstCell(); c; c = c->NextCell()) cells.push_back(c);
  return cells;
}

void ExpectHitsAsTheWalk(TRoot* root, const char* when) {
  const std::int32_t x = root->Left() + 20;
  for (std::int32_t y = root->Top() - 3; y <= root->Bottom() + 3; ++y)
    ASSERT_EQ(root->GetPointCell(x, y), WalkedPointCell(root, x, y)) << when << ", y " << y;
}

TEST(ChildIndex, SearchesFindWhatAWalkOfEveryChildFinds) {
  std::mt19937 random(7);
  TRecordingControl control;
  TRoot* root = control.Root();
  const std::vector<TCell*> rows = RandomRows(root, 400, random);
  const struct {
    std::uint16_t Mul, Div;
    TPoint Scroll;
  } views[] = {{13, 13, {0, 0}}, {13, 13, {0, 900}}, {26, 13, {0, 1500}}, {7, 13, {5, 300}}};
  for (const auto& v : views) {
    control.SetScale(v.Mul, v.Div);
    root->SetScrollPoint(v.Scroll);
    ExpectHitsAsTheWalk(root, "scaled and scrolled");
    for (std::int32_t from = root->Top() - 5; from < root->Bottom(); from += 37) {
      ExpectRangeHoldsEveryMeetingChild(root, from, from);
      ExpectRangeHoldsEveryMeetingChild(root, from, from + 120);
    }
  }
  control.SetScale(13, 13);
  root->SetScrollPoint(TPoint(0, 0));
  // Every edit of links or offsets is seen by the next search.
  rows[200]->SetHeight(60);
  ExpectHitsAsTheWalk(root, "after a row grew");
  rows[100]->DeleteCell(true);
  ExpectHitsAsTheWalk(root, "after a row went");
  root->AddCell(rows[50]->Offset() + 1);
  ExpectHitsAsTheWalk(root, "after a row came");
  rows[300]->SetSelfOffset(5);
  ExpectHitsAsTheWalk(root, "with rows out of order");
}

TEST(ChildIndex, RecordsOfADataCellAreSearchedAtTheirOwnPlace) {
  TRecordingControl control;
  TRoot* root = control.Root();
  root->SetDocBounds(0, 0, 200, 400);
  root->SetVertical(true);
  root->AddCell(20);
  TCell* data = root->LastCell();
  data->SetVertical(true);
  // A record of 40 lines of 3 units, four records in the cell.
  for (int i = 1; i < 40; ++i) data->AddCell(i * 3);
  data->SetBrowseType(btDown);
  data->SetRecordSize(120);
  data->SetSlotCount(data->SlotsInExtent(data->Bottom() - data->Top() + 2));
  ASSERT_GT(data->SlotCount(), 2);
  ExpectHitsAsTheWalk(root, "in records");
  for (std::int32_t slot = 0; slot < data->SlotCount(); ++slot) {
    data->SetDrawRecord(slot);
    for (std::int32_t from = data->Top(); from < data->Bottom(); from += 11)
      ExpectRangeHoldsEveryMeetingChild(data, from, from + 7);
  }
  data->SetDrawRecord(0);
}

}  // namespace
}  // namespace tabrix
