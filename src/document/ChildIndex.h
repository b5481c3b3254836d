#pragma once
// TChildIndex: random access to the children of cells that have many, so
// that painting and hit tests find the few children near a point or a strip
// by a binary search on their offsets instead of walking the whole list (a
// table of thousands of pages is one root with hundreds of thousands of
// rows).
//
// One index serves one document and is owned by its control. An entry is
// made on first use for a cell with at least kMinIndexedChildren children
// and holds plain pointers to them; the cells drop every entry (Clear) on
// any change of links or offsets, and the control on a change of scale,
// each once the change is made, so an entry never outlives the order it
// describes. The search relies on
// children whose scaled offsets never decrease from a first one at 0 or
// above, which every editing operation keeps; children of a damaged document
// that break it are answered whole, as the list walk would visit them. Main
// thread only.

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace tabrix {

class TCell;

// Children first..end (end excluded, null: to the last child), in order.
struct TChildRange {
  TCell* First = nullptr;
  TCell* End = nullptr;
};

class TChildIndex {
 public:
  // Fewer children are walked: the list is shorter than a search's set-up.
  static constexpr std::size_t kMinIndexedChildren = 32;
  // Hit tests widen a child's span by a pixel, painting narrows it by one.
  static constexpr std::int64_t kMargin = 2;

  // The children of `parent`, for its current draw record, that may meet
  // the strip from `from` to `to` (client pixels along the parent's split,
  // both included): every child whose span, from its offset to the next
  // child's, meets the strip widened by kMargin on each side. All the
  // children when they are few or out of order.
  TChildRange Along(TCell* parent, std::int64_t from, std::int64_t to);

  // Drops every entry; cheap when there are none.
  void Clear() {
    if (!FEntries.empty()) FEntries.clear();
  }

 private:
  struct TEntry {
    std::vector<TCell*> Cells;
    // The scaled offsets never decrease, from 0 or above.
    bool Ordered = false;
  };
  const TEntry* Entry(TCell* parent);

  std::unordered_map<const TCell*, TEntry> FEntries;
};

}  // namespace tabrix
