/*
 * Hands out fixed-size slots cut from anonymous mappings, with one mutex around each call.
 * Allocate reuses the most recently freed slot; otherwise it takes the next FSlotSize bytes of
 * [FNext, FEnd), calling Grow when too few remain. Free pushes the slot onto the free list, and
 * the free that brings the live count to zero unmaps every block, so the next Allocate starts over
 * at 64 KiB.
 */
#include "foundation/SlotPool.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <new>

namespace tabrix {

namespace {

constexpr std::size_t kAlign = 16;
// 64 KiB to begin with; each Grow doubles the previous size up to kHugePage, so blocks run 64,
// 128, 256 and 512 KiB, then 1 MiB, then 2 MiB from then on.
constexpr std::size_t kFirstBlock = std::size_t{64} << 10;
constexpr std::size_t kHugePage = std::size_t{2} << 20;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kHeapSlots = true;
#else
constexpr bool kHeapSlots = false;
#endif

// `size` bytes of fresh memory at an address aligned to `align` (a multiple
// of the page size); the mapping to unmap is returned through map/mapSize.
std::byte* MapAligned(std::size_t size, std::size_t align, void*& map, std::size_t& mapSize) {
  // Extra room only above page alignment: a 2 MiB block maps 4 MiB, so rounding the start up to a
  // 2 MiB boundary still leaves 2 MiB mapped.
  mapSize = size + (align > 4096 ? align : 0);
  map = mmap(nullptr, mapSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (map == MAP_FAILED) throw std::bad_alloc();
  const auto start = reinterpret_cast<std::uintptr_t>(map);
  const std::uintptr_t aligned = (start + align - 1) & ~(static_cast<std::uintptr_t>(align) - 1);
  return reinterpret_cast<std::byte*>(aligned);
}

}  // namespace

// Rounded up so each slot can hold the free-list pointer and keeps 16-byte alignment: 40 becomes
// 48, and 0 becomes 16.
TSlotPool::TSlotPool(std::size_t slotSize)
    : FSlotSize((std::max(slotSize, sizeof(void*)) + kAlign - 1) & ~(kAlign - 1)) {}

TSlotPool::~TSlotPool() { ReleaseBlocks(); }

void TSlotPool::Grow() {
  const std::size_t size = FLastBlockSize == 0 ? kFirstBlock : std::min(FLastBlockSize * 2, kHugePage);
  void* map = nullptr;
  std::size_t mapSize = 0;
  std::byte* base = MapAligned(size, size == kHugePage ? kHugePage : 4096, map, mapSize);
  // Only advice: where huge pages are not offered the block stays in small
  // pages.
  if (size == kHugePage) madvise(base, size, MADV_HUGEPAGE);
  try {
    // The block is recorded before any other state changes; if recording it fails, the mapping is
    // unmapped and the pool stays as it was.
    FBlocks.push_back({map, mapSize});
  } catch (...) {
    munmap(map, mapSize);
    throw;
  }
  FReserved += mapSize;
  FLastBlockSize = size;
  FNext = base;
  FEnd = base + size;
}

void* TSlotPool::Allocate() {
  if constexpr (kHeapSlots) {
    void* slot = ::operator new(FSlotSize);
    const std::lock_guard<std::mutex> hold(FLock);
    ++FLive;
    return slot;
  }
  const std::lock_guard<std::mutex> hold(FLock);
  void* slot;
  if (FFree) {
    slot = FFree;
    FFree = *static_cast<void**>(slot);
  } else {
    if (static_cast<std::size_t>(FEnd - FNext) < FSlotSize) Grow();
    slot = FNext;
    FNext += FSlotSize;
  }
  ++FLive;
  return slot;
}

void TSlotPool::Free(void* slot) noexcept {
  if (!slot) return;
  if constexpr (kHeapSlots) {
    ::operator delete(slot);
    const std::lock_guard<std::mutex> hold(FLock);
    --FLive;
    return;
  }
  const std::lock_guard<std::mutex> hold(FLock);
  *static_cast<void**>(slot) = FFree;
  FFree = slot;
  if (--FLive == 0) ReleaseBlocks();
}

void TSlotPool::ReleaseBlocks() noexcept {
  for (const TBlock& block : FBlocks) munmap(block.Map, block.MapSize);
  FBlocks.clear();
  FBlocks.shrink_to_fit();
  FReserved = 0;
  FLastBlockSize = 0;
  FNext = FEnd = nullptr;
  FFree = nullptr;
}

std::size_t TSlotPool::LiveSlots() const {
  const std::lock_guard<std::mutex> hold(FLock);
  return FLive;
}

std::size_t TSlotPool::ReservedBytes() const {
  const std::lock_guard<std::mutex> hold(FLock);
  return FReserved;
}

}  // namespace tabrix
