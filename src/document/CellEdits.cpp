// The edits that change the shape of a cell tree. They keep the children
// ordered by offset with the first at 0, keep containers free of text, and
// refuse structural changes of cells bound to data.

#include <algorithm>
#include <cmath>
#include <utility>

#include "document/Cell.h"
#include "document/CellPaths.h"
#include "document/CustomCellControl.h"
#include "document/Root.h"
#include "platform/base/OnExit.h"
#include "platform/vcl/format/Rounding.h"

namespace tabrix {

bool TCell::Split(std::int32_t number) {
  BeginUpdate();
  TOnExit endUpdate([this] { EndUpdate(); });
  if (CellCount() == number) return false;
  ClearChildren();
  const std::int32_t extension = Extension();
  if (number < 2 || static_cast<std::int64_t>(number) * MinCellSize > extension) return false;
  const std::int32_t step = RoundHalfEvenToInt32(static_cast<double>(extension) / number);
  for (std::int32_t i = 1; i < number; ++i) AddCell(step * i);
  return true;
}

TCell* TCell::AddCell(std::int32_t offset) {
  if (!FChilds) {
    TCell* first = LinkChild(NewChild(this, 0), nullptr);
    first->FText = std::move(FText);
    FText.clear();
    first->SetExtra(&TCellExtras::Format, SelfFormat());
    first->SetExtra(&TCellExtras::Formula, Formula());
  }
  TCell* hint = FOwner ? FOwner->AddedChild() : nullptr;
  TCell* after = (hint && hint->FParent == this && hint->FOffset <= offset) ? hint : FChilds.get();
  if (after->FOffset > offset) {
    // Only the first child can lie beyond the offset; it stays first (its
    // offset is always 0, so this needs a negative offset).
    after = FChilds.get();
  }
  while (after->FNext && after->FNext->FOffset <= offset) after = after->FNext.get();
  TCell* child = LinkChild(NewChild(this, offset), after);
  if (FOwner) FOwner->SetAddedChild(child);
  return child;
}

TCell* TCell::AddChild(std::int32_t offset, const UnicodeString& tab, const UnicodeString& format,
                       const UnicodeString& mask) {
  if (!FChilds) LinkChild(NewChild(this, 0), nullptr);
  TCell* child = LinkChild(NewChild(this, offset), LastCell());
  child->SetExtra(&TCellExtras::Tab, tab);
  child->SetExtra(&TCellExtras::Format, format);
  child->SetExtra(&TCellExtras::Mask, mask);
  if (FOwner) FOwner->SetAddedChild(child);
  return child;
}

std::unique_ptr<TCell> TCell::RemoveCell(TCell* cell) {
  std::unique_ptr<TCell> removed = RemoveChildKeepingLink(cell);
  if (removed) {
    removed->FParent = nullptr;
    OrderChanged();
  }
  return removed;
}

std::unique_ptr<TCell> TCell::RemoveChildKeepingLink(TCell* cell) {
  if (!cell || cell->FParent != this) return nullptr;
  if (cell->FNext) cell->FNext->SetSelfOffset(cell->FOffset);
  std::unique_ptr<TCell> removed = UnlinkChild(cell);
  if (FChilds && !FChilds->FNext) {
    TCell* only = FChilds.get();
    if (!only->FChilds) {
      if (!only->FText.empty()) FText = only->FText;
      if (!only->SelfFormat().empty()) SetExtra(&TCellExtras::Format, only->SelfFormat());
      if (!only->Formula().empty()) SetExtra(&TCellExtras::Formula, only->Formula());
      FreeUnlinked(UnlinkChild(only));
    } else {
      // The grandchildren move up; the emptied child is freed.
      std::unique_ptr<TCell> middle = UnlinkChild(only);
      FVertical = middle->FVertical;
      FChilds = std::move(middle->FChilds);
      for (TCell* c = FChilds.get(); c; c = c->FNext.get()) c->FParent = this;
      OrderChanged();
      FreeUnlinked(std::move(middle));
    }
  }
  return removed;
}

TCell* TCell::DeleteCell(bool fullUpdate) { return ExtractCell(fullUpdate, nullptr); }

TCell* TCell::ExtractCell(bool fullUpdate, std::unique_ptr<TCell>* detached) {
  if (DataParent()) RaiseDataCluster();
  if (!FParent) return this;
  TCell* parent = FParent;
  const std::int32_t reducedWidth = ClampInt64ToInt32(static_cast<std::int64_t>(parent->Width()) - Width() - 1);
  const std::int32_t reducedHeight = ClampInt64ToInt32(static_cast<std::int64_t>(parent->Height()) - Height() - 1);
  const bool parentVertical = parent->FVertical;
  TCell* next = FNext.get();
  const std::int32_t nextWidth = next ? next->Width() : 0;
  const std::int32_t nextHeight = next ? next->Height() : 0;

  // The parent link stays while the cell is freed, so that its report still
  // reaches the control; a detached cell is handed over without one.
  std::unique_ptr<TCell> self = parent->RemoveChildKeepingLink(this);
  // A merge may have freed the next sibling: compare pointers only.
  bool nextStays = false;
  for (TCell* c = parent->FChilds.get(); c && next; c = c->FNext.get())
    if (c == next) nextStays = true;
  if (fullUpdate) {
    if (nextStays) {
      if (parentVertical)
        next->SetHeight(nextHeight);
      else
        next->SetWidth(nextWidth);
    } else if (parentVertical) {
      parent->SetHeight(reducedHeight);
    } else {
      parent->SetWidth(reducedWidth);
    }
  }
  TCell* result = nextStays ? next : parent->FirstLeaf();
  if (detached) {
    self->FParent = nullptr;
    OrderChanged();
    *detached = std::move(self);
  } else {
    FreeUnlinked(std::move(self));
  }
  return result;
}

TCell* TCell::Replicate() {
  if (!FParent || DataParent()) return nullptr;
  TCell* copy = nullptr;
  {
    BeginUpdate();
    TOnExit endUpdate([this] { EndUpdate(); });
    const bool parentVertical = FParent->FVertical;
    // The extent of the copy, E + 1 in the terms of the row operations.
    const std::int64_t step = parentVertical ? Height() : Width();
    copy = FParent->LinkChild(NewChild(FParent, ClampInt64ToInt32(FOffset + step)), this);
    CopySubtree(this, copy);
    for (TCell* s = copy->FNext.get(); s; s = s->FNext.get()) s->FOffset = ClampInt64ToInt32(s->FOffset + step);
    OrderChanged();
    if (parentVertical)
      FParent->SetHeight(ClampInt64ToInt32(FParent->Height() + step));
    else
      FParent->SetWidth(ClampInt64ToInt32(FParent->Width() + step));
  }
  Notify(this, ncModified);
  return copy;
}

void TCell::CopyCellContents(TCell* source, TCell* dest) {
  dest->ShareLookOf(source);
  dest->FOutLines = source->FOutLines;
  dest->SetExtra(&TCellExtras::Formula, source->Formula());
  dest->SetExtra(&TCellExtras::Format, source->SelfFormat());
  dest->FAggregate = source->FAggregate;
  dest->FVertAlignment = source->FVertAlignment;
  dest->FHorzAlignment = source->FHorzAlignment;
  dest->FOutType = source->FOutType;
  dest->FBorders.Info = source->FBorders.Info;
  dest->SetVertical(source->FVertical);
  const TCellExtras& from = source->ExtrasValue();
  dest->SetExtra(&TCellExtras::Mask, from.Mask);
  dest->SetExtra(&TCellExtras::EditMask, from.EditMask);
  dest->SetExtra(&TCellExtras::Tab, from.Tab);
  dest->SetExtra(&TCellExtras::Tag, from.Tag);
  dest->SetExtra(&TCellExtras::Title, from.Title);
  dest->SetExtra(&TCellExtras::LinkedCell, from.LinkedCell);
  dest->SetExtra(&TCellExtras::LinkOperation, from.LinkOperation);
  std::unique_ptr<TGraphic> copy;
  if (const TGraphic* picture = source->Graphic()) {
    copy = picture->GraphicClass()->Create();
    copy->Assign(picture);
  }
  dest->TakePicture(std::move(copy));
}

void TCell::CopySubtree(TCell* source, TCell* dest) {
  // An explicit stack of (source, destination) pairs: the depth of a tree
  // read from a file must not become the depth of the call stack.
  std::vector<std::pair<TCell*, TCell*>> work{{source, dest}};
  while (!work.empty()) {
    auto [s, d] = work.back();
    work.pop_back();
    CopyCellContents(s, d);
    if (!s->FChilds) continue;
    TCell* prev = d->LinkChild(NewChild(d, 0), nullptr);
    work.emplace_back(s->FChilds.get(), prev);
    for (TCell* sc = s->FChilds->FNext.get(); sc; sc = sc->FNext.get()) {
      prev = d->LinkChild(NewChild(d, sc->FOffset), prev);
      work.emplace_back(sc, prev);
    }
  }
}

bool TCell::ReplaceCell(TCell* dest, std::unique_ptr<TCell>& source, TSize size) {
  if (!dest || !source || dest->FParent != this) return false;
  TCell* sour = source.get();
  // A cell that is still part of a tree, the cell being replaced, a root or
  // a cell of another control cannot take the slot: linking it would leave
  // two owners of one cell or a freed cell in the tree.
  if (sour == dest || sour->FParent || sour->FPrev || sour->FNext || dynamic_cast<TRoot*>(sour) ||
      sour->FOwner != FOwner || sour->Contains(this))
    return false;
  dest->SetWidth(size.cx);
  dest->SetHeight(size.cy);
  sour->SetSelfOffset(dest->FOffset);
  TCell* before = dest->FPrev;
  std::unique_ptr<TCell> old = UnlinkChild(dest);
  LinkChild(std::move(source), before);
  Notify(sour, ncSelect);
  Notify(sour, ncChanged);
  FreeUnlinked(std::move(old));
  return true;
}

TCell* TCell::RowOf() {
  for (TCell* c = this; c->FParent; c = c->FParent)
    if (c->FParent->FVertical) return c;
  return nullptr;
}

TCell* TCell::AppendRow() {
  if (Cluster()) return this;
  TCell* row = RowOf();
  if (!row || row->FOutLines.Contains(olReadOnly)) return this;
  TChildBuf path{};
  CellIndexPath(this, row, path);
  TCell* copy = row->Replicate();
  if (!copy) return this;
  TCell* result = path[0] > 0 ? copy->CellByList(path) : copy;
  if (!result) result = copy->FirstLeaf();
  Notify(this, ncChanged);
  if (FOwner && FOwner->OnAppendCell) FOwner->OnAppendCell(FOwner, row);
  return result;
}

TCell* TCell::DeleteRow() {
  if (Cluster()) return this;
  TCell* row = RowOf();
  if (!row || row->FOutLines.Contains(olReadOnly) || !row->FParent) return this;
  if (row->FParent->CellCount() < 3) return this;
  TCell* neighbour = row->FNext ? row->FNext.get() : row->FPrev;
  if (!neighbour) return this;
  TChildBuf path{};
  CellIndexPath(this, row, path);
  if (FOwner && FOwner->OnDeleteCell) FOwner->OnDeleteCell(FOwner, row);
  row->DeleteCell(true);
  TCell* result = path[0] > 0 ? neighbour->CellByList(path) : neighbour;
  return result ? result : neighbour->FirstLeaf();
}

}  // namespace tabrix
