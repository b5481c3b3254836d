#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <thread>
#include <vector>

#include "foundation/SlotPool.h"

namespace tabrix {
namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPooled = false;
#else
constexpr bool kPooled = true;
#endif

// Fills a slot with a pattern of its index, so that two slots handed out
// over each other show as a broken pattern.
void Stamp(void* slot, std::size_t size, std::uint32_t index) {
  auto* words = static_cast<std::uint32_t*>(slot);
  for (std::size_t i = 0; i < size / sizeof(std::uint32_t); ++i) words[i] = index * 2654435761u + i;
}

bool HasStamp(const void* slot, std::size_t size, std::uint32_t index) {
  const auto* words = static_cast<const std::uint32_t*>(slot);
  for (std::size_t i = 0; i < size / sizeof(std::uint32_t); ++i)
    if (words[i] != index * 2654435761u + i) return false;
  return true;
}

TEST(SlotPoolTest, SlotSizeIsRoundedToTheHeapAlignment) {
  EXPECT_EQ(TSlotPool(1).SlotSize(), 16u);
  EXPECT_EQ(TSlotPool(224).SlotSize(), 224u);
  EXPECT_EQ(TSlotPool(225).SlotSize(), 240u);
}

// Enough slots to fill the growing blocks up to several of the largest
// size: every slot is aligned, distinct and keeps its bytes; freed slots are
// handed out again; the last free gives every block back.
TEST(SlotPoolTest, SlotsStayDistinctAcrossBlocksAndComeBackWhenAllAreFreed) {
  TSlotPool pool(224);
  constexpr std::uint32_t kCount = 40000;  // about 8.5 MiB of slots
  std::vector<void*> slots;
  for (std::uint32_t i = 0; i < kCount; ++i) {
    void* slot = pool.Allocate();
    ASSERT_EQ(reinterpret_cast<std::uintptr_t>(slot) % 16, 0u);
    Stamp(slot, pool.SlotSize(), i);
    slots.push_back(slot);
  }
  EXPECT_EQ(std::set<void*>(slots.begin(), slots.end()).size(), kCount);
  EXPECT_EQ(pool.LiveSlots(), kCount);
  for (std::uint32_t i = 0; i < kCount; ++i) ASSERT_TRUE(HasStamp(slots[i], pool.SlotSize(), i)) << i;
  if (kPooled) {
    EXPECT_GE(pool.ReservedBytes(), std::size_t{kCount} * pool.SlotSize());
  }

  // Every other slot freed and taken again: the pool grows no further, and
  // the slots still held keep their bytes.
  const std::size_t reserved = pool.ReservedBytes();
  for (std::uint32_t i = 0; i < kCount; i += 2) pool.Free(slots[i]);
  EXPECT_EQ(pool.LiveSlots(), kCount / 2);
  for (std::uint32_t i = 0; i < kCount; i += 2) {
    slots[i] = pool.Allocate();
    Stamp(slots[i], pool.SlotSize(), i);
  }
  EXPECT_EQ(pool.ReservedBytes(), reserved);
  for (std::uint32_t i = 0; i < kCount; ++i) ASSERT_TRUE(HasStamp(slots[i], pool.SlotSize(), i)) << i;

  for (void* slot : slots) pool.Free(slot);
  EXPECT_EQ(pool.LiveSlots(), 0u);
  EXPECT_EQ(pool.ReservedBytes(), 0u);
  // And it starts over.
  void* again = pool.Allocate();
  Stamp(again, pool.SlotSize(), 7);
  EXPECT_TRUE(HasStamp(again, pool.SlotSize(), 7));
  pool.Free(again);
  pool.Free(nullptr);
  EXPECT_EQ(pool.LiveSlots(), 0u);
}

TEST(SlotPoolTest, ThreadsShareOnePool) {
  TSlotPool pool(64);
  constexpr int kThreads = 4;
  constexpr std::uint32_t kEach = 5000;
  std::vector<std::thread> threads;
  std::vector<bool> intact(kThreads, false);
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&pool, &intact, t] {
      std::vector<void*> mine;
      for (std::uint32_t i = 0; i < kEach; ++i) {
        mine.push_back(pool.Allocate());
        Stamp(mine.back(), pool.SlotSize(), t * kEach + i);
        // Churn: give one back now and then.
        if (i % 3 == 2) {
          pool.Free(mine.back());
          mine.pop_back();
        }
      }
      bool ok = true;
      for (std::uint32_t i = 0, k = 0; i < kEach; ++i) {
        if (i % 3 == 2) continue;
        ok = ok && HasStamp(mine[k++], pool.SlotSize(), t * kEach + i);
      }
      for (void* slot : mine) pool.Free(slot);
      intact[t] = ok;
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (int t = 0; t < kThreads; ++t) EXPECT_TRUE(intact[t]) << t;
  EXPECT_EQ(pool.LiveSlots(), 0u);
  EXPECT_EQ(pool.ReservedBytes(), 0u);
}

}  // namespace
}  // namespace tabrix
