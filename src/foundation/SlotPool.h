#pragma once
// TSlotPool: memory for many objects of one size, cut from large blocks
// instead of one heap block each. The cells of a large document are most of
// its memory: the heap adds its header and rounds each of them up, and
// filling fresh heap pages one small page at a time is a large part of the
// time a document takes to load.
//
// Blocks grow from 64 KiB to 2 MiB. Blocks of 2 MiB are aligned to 2 MiB
// and asked for as huge pages (granted where the system offers transparent
// huge pages on request), so that one page fault maps 2 MiB.
//
// A freed slot is reused by the next allocation. When the last live slot is
// freed every block goes back to the system, so a process that closes its
// documents keeps none of their memory. Thread-safe: one lock around each
// call. Under AddressSanitizer every slot is a heap block of its own, so that
// the sanitizer's checks of use after free and of leaks see each object.
//
// The pool must outlive every slot it handed out.

#include <cstddef>
#include <mutex>
#include <vector>

namespace tabrix {

class TSlotPool {
 public:
  // `slotSize` is rounded up to 16 bytes (the heap's alignment).
  explicit TSlotPool(std::size_t slotSize);
  ~TSlotPool();
  TSlotPool(const TSlotPool&) = delete;
  TSlotPool& operator=(const TSlotPool&) = delete;

  // A slot of SlotSize() bytes, 16-aligned; raises std::bad_alloc when the
  // system has no memory.
  void* Allocate();
  // Gives back a slot Allocate returned (null is ignored).
  void Free(void* slot) noexcept;

  std::size_t SlotSize() const { return FSlotSize; }
  // Slots handed out and not yet freed.
  std::size_t LiveSlots() const;
  // Bytes the blocks take from the system (0 under AddressSanitizer).
  std::size_t ReservedBytes() const;

 private:
  struct TBlock {
    void* Map;
    std::size_t MapSize;
  };
  void Grow();
  void ReleaseBlocks() noexcept;

  const std::size_t FSlotSize;
  mutable std::mutex FLock;
  std::vector<TBlock> FBlocks;
  std::size_t FReserved = 0;
  std::size_t FLastBlockSize = 0;
  // Never handed out yet: [FNext, FEnd) of the newest block.
  std::byte* FNext = nullptr;
  std::byte* FEnd = nullptr;
  // Freed slots, each holding the next one's address.
  void* FFree = nullptr;
  std::size_t FLive = 0;
};

}  // namespace tabrix
