#include "document/Cell.h"

// Links between cells: the two-way data-scroll link that lets a plain cell
// scroll a data cell's records, and offset links that keep the columns of a
// table aligned when one of its cells is resized.

#include <algorithm>
#include <limits>
#include <utility>

#include "document/CellPathResolver.h"
#include "document/CustomCellControl.h"
#include "document/Root.h"

namespace tabrix {

namespace {

// The cell a link names, resolved from `cell` itself.
TCell* LinkTarget(TCell* cell) {
  TCustomCellControl* control = cell->Owner();
  if (!control || cell->LinkedCell().empty()) return nullptr;
  control->PushCell(cell);
  TCell* target = nullptr;
  try {
    target = GetGlobalCell(control, cell->LinkedCell());
  } catch (...) {
    control->PopCell();
    throw;
  }
  control->PopCell();
  return target;
}

// Clears a flag on leaving, also by an exception.
struct TFlagScope {
  explicit TFlagScope(bool& flag) : Flag(flag) { Flag = true; }
  ~TFlagScope() { Flag = false; }
  bool& Flag;
};

}  // namespace

void TCell::UpdateLink() {
  // A document being read restores its links as stored.
  if (FCheckingLink || FLockCount != 0 || FLoading) return;
  TFlagScope checking(FCheckingLink);
  TCell* dataCell = LinkOperation() == loDataScroll ? LinkTarget(this) : nullptr;
  if (dataCell) {
    dataCell->SetExtra(&TCellExtras::LinkedCell, Name());
    dataCell->SetExtra(&TCellExtras::LinkOperation, loDataScroll);
  }
  if (LinkOperation() == loNone) {
    if (FOwner) FOwner->View()->RemoveInplaceControl(this);
  } else if (LinkOperation() == loDataScroll) {
    if ((FChilds || Cluster()) && dataCell) {
      // A container is no place for the scroller: the other cell of the
      // pair, now linked back, takes it when it is a plain leaf.
      dataCell->UpdateLink();
    } else if (FOwner) {
      FOwner->View()->MakeDataScroller(this, dataCell);
    }
  }
  if (FOwner) FOwner->SetModified(true);
}

void TCell::UpdateLinks() {
  if (FBrowseType == btNone || !FOwner) return;
  TCell* scrollerCell = LinkTarget(this);
  if (scrollerCell && scrollerCell->LinkOperation() == loDataScroll && LinkTarget(scrollerCell) == this)
    FOwner->View()->UpdateDataScroller(scrollerCell, this);
}

void TCell::ScrollLinkedData(std::int32_t position) {
  TCell* dataCell = LinkOperation() == loDataScroll ? LinkTarget(this) : nullptr;
  if (!dataCell) return;
  // Without its link the data cell does not refresh the scroller that is
  // moving it.
  UnicodeString link;
  std::swap(link, dataCell->Extras().LinkedCell);
  try {
    dataCell->SetRecordIndex(position);
  } catch (...) {
    std::swap(link, dataCell->Extras().LinkedCell);
    throw;
  }
  std::swap(link, dataCell->Extras().LinkedCell);
}

std::int32_t TCell::GetOffsetInTable(TCell* table) {
  std::int64_t sum = 0;
  for (TCell* c = this; c && c != table; c = c->FParent)
    if (!c->Vertical()) sum += c->FOffset;
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(sum, std::numeric_limits<std::int32_t>::min(),
                                                            std::numeric_limits<std::int32_t>::max()));
}

void TCell::SetOffsetInTable(TCell* table, std::int32_t value) {
  if (!FParent) return;
  const std::int64_t own = static_cast<std::int64_t>(value) - FParent->GetOffsetInTable(table);
  SetOffset(static_cast<std::int32_t>(std::clamp<std::int64_t>(own, std::numeric_limits<std::int32_t>::min(),
                                                               std::numeric_limits<std::int32_t>::max())));
}

void TCell::ApplyOffsetLink() {
  if (LinkOperation() != loSetOffset || Tab().empty()) return;
  TCell* table = LinkTarget(this);
  if (!table) return;
  const std::int32_t offset = GetOffsetInTable(table);
  table->ForEach([&](TCell* c) {
    if (c == this || c->Tab() != Tab()) return;
    c->Lock();
    c->SetOffsetInTable(table, offset);
    c->Unlock();
  });
  if (FChilds) {
    ForEach([&](TCell* c) {
      if (c != this && !c->LinkedCell().empty() && c->LinkOperation() == loSetOffset) c->ApplyOffsetLink();
    });
  }
  if (TCell* root = RootCell()) root->ReDraw(false);
}

}  // namespace tabrix
