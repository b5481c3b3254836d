#include "document/ChildIndex.h"

#include <algorithm>

#include "document/Cell.h"

namespace tabrix {

const TChildIndex::TEntry* TChildIndex::Entry(TCell* parent) {
  if (auto it = FEntries.find(parent); it != FEntries.end()) return &it->second;
  std::size_t count = 0;
  for (TCell* c = parent->Children(); c && count < kMinIndexedChildren; c = c->NextCell()) ++count;
  if (count < kMinIndexedChildren) return nullptr;
  TEntry entry;
  std::int32_t previous = 0;
  entry.Ordered = true;
  for (TCell* c = parent->Children(); c; c = c->NextCell()) {
    const std::int32_t offset = c->ScaledOffset();
    if (offset < previous) entry.Ordered = false;
    previous = offset;
    entry.Cells.push_back(c);
  }
  return &FEntries.emplace(parent, std::move(entry)).first->second;
}

TChildRange TChildIndex::Along(TCell* parent, std::int64_t from, std::int64_t to) {
  const TEntry* entry = Entry(parent);
  if (!entry || !entry->Ordered) return {parent->Children(), nullptr};
  // The children's leading edge, as their own Left or Top adds it up.
  const bool vertical = parent->SplitsVertically();
  std::int64_t lead = vertical ? parent->Top() : parent->Left();
  if (parent->BrowseType() == (vertical ? btDown : btRight))
    lead += static_cast<std::int64_t>(parent->DrawRecord()) * parent->RecordSize();
  // Two pixels of margin cover the pixel a hit test widens a span by and
  // the pixel painting narrows it by, whatever sizes the children have.
  const std::int64_t low = from - lead - kMargin, high = to - lead + kMargin;
  const std::vector<TCell*>& cells = entry->Cells;
  auto before = [](std::int64_t v, TCell* c) { return v < c->ScaledOffset(); };
  // Child i spans from its offset to the next child's: the first that
  // reaches `low` is the one before the first offset past it.
  auto past = std::upper_bound(cells.begin(), cells.end(), low, before);
  const std::ptrdiff_t first = std::max<std::ptrdiff_t>(past - cells.begin() - 1, 0);
  const std::ptrdiff_t end = std::upper_bound(cells.begin() + first, cells.end(), high, before) - cells.begin();
  return {cells[static_cast<std::size_t>(first)],
          end < std::ssize(cells) ? cells[static_cast<std::size_t>(end)] : nullptr};
}

}  // namespace tabrix
