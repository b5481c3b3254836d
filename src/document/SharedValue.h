#pragma once
// TSharedValue: a value shared by reference count behind one pointer. Cells
// share their font and brush values this way; a std::shared_ptr would take
// two pointers in every cell of a document for the same sharing.
//
// The count is atomic, as a std::shared_ptr's is: the default values are
// shared by the cells of every control, whichever thread makes them. The
// last owner to let go frees the value.

#include <atomic>
#include <utility>

namespace tabrix {

template <class T>
class TSharedValue {
 public:
  TSharedValue() = default;
  // A new default-made value with one owner.
  static TSharedValue Make() { return TSharedValue(new TBlock); }

  TSharedValue(const TSharedValue& other) noexcept : FBlock(other.FBlock) {
    if (FBlock) FBlock->Count.fetch_add(1, std::memory_order_relaxed);
  }
  TSharedValue(TSharedValue&& other) noexcept : FBlock(std::exchange(other.FBlock, nullptr)) {}
  TSharedValue& operator=(TSharedValue other) noexcept {
    std::swap(FBlock, other.FBlock);
    return *this;
  }
  ~TSharedValue() {
    if (FBlock && FBlock->Count.fetch_sub(1, std::memory_order_acq_rel) == 1) delete FBlock;
  }

  T* get() const { return FBlock ? &FBlock->Value : nullptr; }
  T& operator*() const { return FBlock->Value; }
  T* operator->() const { return &FBlock->Value; }
  explicit operator bool() const { return FBlock != nullptr; }
  // How many owners the value has (0 for none), as std::shared_ptr says it.
  long use_count() const { return FBlock ? FBlock->Count.load(std::memory_order_relaxed) : 0; }
  // The same value, not an equal one.
  friend bool operator==(const TSharedValue& a, const TSharedValue& b) { return a.FBlock == b.FBlock; }

 private:
  struct TBlock {
    std::atomic<long> Count{1};
    T Value;
  };
  explicit TSharedValue(TBlock* block) : FBlock(block) {}
  TBlock* FBlock = nullptr;
};

}  // namespace tabrix
