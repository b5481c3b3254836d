/*
 * Runs the layout step before painting. Apply starts at the root, by its own bounds, or at a
 * parented cell. LayOutCell skips cells whose drawn rectangle misses the control's ClipDrawRect.
 * LayOutInterior walks a container's shown record slots and, in each, the children near the clip.
 * LayOutLeaf places embedded controls or grows auto-sized leaves, since each slot selected in turn
 * changes what children read.
 */
#include "control/CellLayout.h"

#include "control/EmbeddedControls.h"
#include "document/Root.h"
#include "platform/base/Numeric.h"
#include "render/CellPrint.h"

namespace tabrix {

TShownSlots ShownSlots(const TCell* cell, const TRect& d, const TRect& clip) {
  TShownSlots s;
  const TBrowseType browse = cell->BrowseType();
  const std::int32_t size = cell->RecordSize();
  s.Slotted = browse != btNone && size > 0;
  if (!s.Slotted) return s;
  const bool down = browse == btDown;
  const std::int64_t lead = down ? d.Top : d.Left;
  const std::int64_t extent =
      (down ? static_cast<std::int64_t>(d.Bottom) - d.Top : static_cast<std::int64_t>(d.Right) - d.Left) + 2;
  const std::int64_t clipLead = down ? clip.Top : clip.Left;
  const std::int64_t clipTrail = down ? clip.Bottom : clip.Right;
  // Example, browsing down with d.Top 100, clip.Top 250 and size 40: (250 - 100) / 40 = 3, minus 1
  // gives First 2. With extent 402 and clip.Bottom 330, min(402, 230) / 40 = 5, plus 1 gives Last
  // 6.
  s.First = ClampInt64ToInt32(std::max<std::int64_t>(clipLead - lead, 0) / size - 1);
  s.Last = ClampInt64ToInt32(std::min<std::int64_t>(extent, clipTrail - lead) / size + 1);
  s.Count = cell->SlotsInExtent(ClampInt64ToInt32(extent));
  return s;
}

TChildRange ChildrenNear(TCustomCellControl* control, TCell* cell, const TRect& clip) {
  const bool across = cell->SplitsVertically();
  // A cell split vertically lays its children top to bottom, so the clip is read along its
  // vertical span.
  return control->ChildIndex().Along(cell, across ? clip.Top : clip.Left, across ? clip.Bottom : clip.Right);
}

bool InsideDataCell(const TCell* cell) {
  for (const TCell* p = cell->Parent(); p; p = p->Parent())
    if (p->BrowseType() != btNone) return true;
  return false;
}

bool Meets(const TRect& a, const TRect& b) {
  return std::max(a.Left, b.Left) < std::min(a.Right, b.Right) && std::max(a.Top, b.Top) < std::min(a.Bottom, b.Bottom);
}

void TCellLayout::Apply(TCell* cell) {
  if (!cell) return;
  if (cell == FControl->Root())
    LayOutInterior(cell, cell->Bounds());
  else if (cell->Parent())
    LayOutCell(cell);
}

void TCellLayout::LayOutCell(TCell* cell) {
  const TRect d = GetBounds(cell);
  // A cell missing the clip is left alone together with its whole subtree.
  if (!Meets(d, FControl->ClipDrawRect())) return;
  LayOutInterior(cell, d);
}

void TCellLayout::LayOutInterior(TCell* cell, const TRect& d) {
  if (cell->IsLeaf()) {
    LayOutLeaf(cell);
    return;
  }
  const TRect& clip = FControl->ClipDrawRect();
  const TShownSlots slots = ShownSlots(cell, d, clip);
  cell->SetSlotCount(slots.Count);
  // Read before the walk, since selecting slots changes the drawn record, and capped to the new
  // slot range before being put back.
  const std::int32_t drawn = std::min(cell->DrawRecord(), slots.Count - 1);
  cell->SetCurrentRecord(std::clamp(cell->CurrentRecord(), 0, slots.Count - 1));
  ForEachShownSlot(cell, slots, [&](std::int32_t) {
    const TChildRange children = ChildrenNear(FControl, cell, clip);
    for (TCell* child = children.First; child != children.End; child = child->NextCell()) LayOutCell(child);
  });
  // The walk leaves the last visited slot selected; the current record is selected again before
  // the drawn record is restored.
  cell->RestoreCurrentSlot();
  cell->SetDrawRecord(drawn);
}

void TCellLayout::LayOutLeaf(TCell* cell) {
  // A control embedded in a cell outside data cells shows itself as a
  // window of its own, following its cell wherever the cell is shown.
  if (FEmbedded && !InsideDataCell(cell) && FEmbedded->PlaceInplaceControl(cell)) return;
  // The editor covers an edited cell (in its current record).
  if (cell->State() == csEditing && cell->IsDrawRecordCurrent()) return;
  if (!cell->HasOutLine(olAutoSize)) return;
  const std::int32_t needed = cell->AddBorderHeight(cell->TextSize().cy);
  // Height only grows here; a leaf taller than its text keeps its height.
  if (needed > cell->Height()) cell->SetHeight(needed);
}

}  // namespace tabrix
