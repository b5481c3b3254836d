/*
 * Bounds-checked operations on the vector of untyped pointers behind TList. Every indexed access
 * goes through Check, which raises EListError carrying the bad index, and items are never freed.
 */
#include "platform/vcl/system/List.h"

#include <algorithm>
#include <string>

#include "platform/vcl/system/Exceptions.h"

namespace tabrix {

TList::~TList() = default;

// Valid indexes are 0..Count-1, so an empty list rejects every index, 0 included.
void TList::Check(int index) const {
  if (index < 0 || index >= Count())
    throw EListError(("List index out of bounds (" + std::to_string(index) + ")").c_str());
}

void* TList::Get(int index) const {
  Check(index);
  return FItems[static_cast<std::size_t>(index)];
}

void TList::Put(int index, void* item) {
  Check(index);
  FItems[static_cast<std::size_t>(index)] = item;
}

int TList::Add(void* item) {
  FItems.push_back(item);
  return Count() - 1;
}

// Only Insert accepts Count itself, which appends: on a list of 3 items index 3 is allowed and 4
// raises.
void TList::Insert(int index, void* item) {
  if (index < 0 || index > Count())
    throw EListError(("List index out of bounds (" + std::to_string(index) + ")").c_str());
  FItems.insert(FItems.begin() + index, item);
}

void TList::Delete(int index) {
  Check(index);
  FItems.erase(FItems.begin() + index);
}

int TList::Remove(void* item) {
  int i = IndexOf(item);
  if (i >= 0) Delete(i);
  return i;
}

int TList::IndexOf(void* item) const {
  auto it = std::find(FItems.begin(), FItems.end(), item);
  return it == FItems.end() ? -1 : static_cast<int>(it - FItems.begin());
}

void TList::Exchange(int index1, int index2) {
  Check(index1);
  Check(index2);
  std::swap(FItems[static_cast<std::size_t>(index1)], FItems[static_cast<std::size_t>(index2)]);
}

// Both indexes must name existing items. The item is taken out and reinserted, so A B C with
// Move(0, 2) gives B C A.
void TList::Move(int curIndex, int newIndex) {
  if (curIndex == newIndex) return;
  Check(curIndex);
  Check(newIndex);
  void* item = FItems[static_cast<std::size_t>(curIndex)];
  FItems.erase(FItems.begin() + curIndex);
  FItems.insert(FItems.begin() + newIndex, item);
}

void TList::Clear() {
  FItems.clear();
  FItems.shrink_to_fit();
}

void TList::Pack() { std::erase(FItems, nullptr); }

// The three-way answer becomes the less-than test the standard sort needs: only a negative result
// puts a before b.
void TList::Sort(const std::function<int(void*, void*)>& compare) {
  std::stable_sort(FItems.begin(), FItems.end(), [&](void* a, void* b) { return compare(a, b) < 0; });
}

// Capacity cannot go below the item count. reserve never shrinks storage, so a smaller value that
// still covers Count changes nothing.
void TList::SetCapacity(int capacity) {
  if (capacity < Count()) throw EListError(("List capacity out of bounds (" + std::to_string(capacity) + ")").c_str());
  FItems.reserve(static_cast<std::size_t>(capacity));
}

}  // namespace tabrix
