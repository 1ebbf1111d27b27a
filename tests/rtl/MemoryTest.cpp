// tests/rtl/MemoryTest.cpp
//
// The memory of platform/rtl/Memory.h: pool blocks, regions made ready ahead
// by a helper thread (and the helper's end), small objects.
#include "platform/rtl/Memory.h"

#include <gtest/gtest.h>

#include <sys/mman.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <functional>
#include <set>
#include <thread>
#include <utility>
#include <vector>

namespace {

// Enough blocks to span many regions, so that regions made ready ahead by
// the helper are handed out as well as freshly mapped ones.
constexpr std::size_t kManyBlocks = 120;

// Every block is filled with its own byte after all are taken; a block
// handed out twice, or overlapping another, shows up as a wrong byte.
void ExpectDistinctWholeBlocks(const std::vector<void*>& blocks) {
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    ASSERT_NE(blocks[i], nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(blocks[i]) % 64, 0u) << "block " << i;
    std::memset(blocks[i], static_cast<int>(i % 251), kPoolBlockBytes);
  }
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    const auto* bytes = static_cast<const unsigned char*>(blocks[i]);
    const auto expected = static_cast<unsigned char>(i % 251);
    ASSERT_EQ(bytes[0], expected) << "block " << i;
    ASSERT_EQ(bytes[kPoolBlockBytes - 1], expected) << "block " << i;
  }
  std::vector<void*> sorted = blocks;
  std::sort(sorted.begin(), sorted.end(), std::less<>());
  for (std::size_t i = 1; i < sorted.size(); ++i)
    EXPECT_GE(static_cast<char*>(sorted[i]) - static_cast<char*>(sorted[i - 1]),
              static_cast<std::ptrdiff_t>(kPoolBlockBytes));
}

void GiveAll(const std::vector<void*>& blocks) {
  for (void* block : blocks) GivePoolBlock(block);
}

}  // namespace

TEST(PoolBlocks, GrowingOverManyRegionsHandsOutEachBlockOnce) {
  std::vector<void*> blocks;
  for (std::size_t i = 0; i < kManyBlocks; ++i) blocks.push_back(TakePoolBlock());
  ExpectDistinctWholeBlocks(blocks);
  GiveAll(blocks);
}

TEST(PoolBlocks, BlocksGivenBackServeTheNextStoreFirst) {
  if (kPoolsOnHeap) GTEST_SKIP() << "blocks are heap blocks of their own here";
  std::vector<void*> first;
  for (std::size_t i = 0; i < 20; ++i) first.push_back(TakePoolBlock());
  GiveAll(first);
  std::vector<void*> second;
  for (std::size_t i = 0; i < first.size(); ++i) second.push_back(TakePoolBlock());
  std::sort(first.begin(), first.end(), std::less<>());
  std::sort(second.begin(), second.end(), std::less<>());
  EXPECT_EQ(first, second);
  GiveAll(second);
}

TEST(PoolBlocks, ThreadsGrowingTogetherGetDistinctBlocks) {
  std::vector<void*> mine, theirs;
  std::thread other([&] {
    for (std::size_t i = 0; i < kManyBlocks / 2; ++i) theirs.push_back(TakePoolBlock());
  });
  for (std::size_t i = 0; i < kManyBlocks / 2; ++i) mine.push_back(TakePoolBlock());
  other.join();
  mine.insert(mine.end(), theirs.begin(), theirs.end());
  ExpectDistinctWholeBlocks(mine);
  GiveAll(mine);
}

TEST(HugePageReserve, ReadyRegionsAreFreshAlignedAndHandedOutOnce) {
  THugePageReserve reserve(3);
  std::vector<std::byte*> regions;
  // The helper prepares regions only after a first request; this waits for
  // it by asking again, not by sleeping, with a bound far above its work.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (regions.size() < 5 && std::chrono::steady_clock::now() < deadline) {
    if (std::byte* region = reserve.Take(3)) {
      regions.push_back(region);
    } else {
      std::this_thread::yield();
    }
  }
  ASSERT_EQ(regions.size(), 5u) << "the helper made no regions ready";
  for (std::byte* region : regions) {
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(region) % kHugePageBytes, 0u);
    // Zero-filled as fresh memory, every page of it.
    for (std::size_t at = 0; at < kHugePageBytes; at += 4096) ASSERT_EQ(region[at], std::byte{0});
    EXPECT_EQ(region[kHugePageBytes - 1], std::byte{0});
    std::memset(region, 0x5A, kHugePageBytes);
  }
  std::sort(regions.begin(), regions.end(), std::less<>());
  for (std::size_t i = 1; i < regions.size(); ++i)
    EXPECT_GE(regions[i] - regions[i - 1], static_cast<std::ptrdiff_t>(kHugePageBytes));
  for (std::byte* region : regions) munmap(region, kHugePageBytes);
}

TEST(HugePageReserve, StopEndsABusyHelperAndLaterTakesGetNothing) {
  THugePageReserve reserve(8);
  // Asks for a full reserve and stops while the helper is at work on it:
  // the stop must wait for the helper, not hang on it, and hand nothing out
  // after (a region handed out after the stop would be one it unmapped).
  EXPECT_EQ(reserve.Take(8), nullptr);
  const auto start = std::chrono::steady_clock::now();
  reserve.Stop();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
  for (int i = 0; i < 3; ++i) EXPECT_EQ(reserve.Take(8), nullptr);
  reserve.Stop();  // again: nothing left to do
}

TEST(HugePageReserve, ReservesDestroyedRightAfterMakingEndTheirHelpers) {
  // Destroyed without a helper, and with one just started (it may not have
  // reached its wait yet): neither hangs nor leaves a thread behind.
  for (int i = 0; i < 40; ++i) {
    THugePageReserve reserve(2);
    if (i % 2 == 0) {
      EXPECT_EQ(reserve.Take(2), nullptr);
    } else {
      EXPECT_EQ(reserve.Take(0), nullptr);  // wants none: no helper
    }
  }
}

TEST(Regions, TakenRegionsAreFreshAlignedAndDistinctForEachUse) {
  std::vector<std::byte*> regions;
  for (TRegionUse use : {TRegionUse::kPoolBlocks, TRegionUse::kSlabs, TRegionUse::kSlabs})
    for (int i = 0; i < 3; ++i) regions.push_back(TakeRegion(use, 2));
  for (std::byte* region : regions) {
    ASSERT_NE(region, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(region) % kHugePageBytes, 0u);
    for (std::size_t at = 0; at < kHugePageBytes; at += 4096) ASSERT_EQ(region[at], std::byte{0});
    std::memset(region, 0x3C, kHugePageBytes);
  }
  std::sort(regions.begin(), regions.end(), std::less<>());
  EXPECT_EQ(std::adjacent_find(regions.begin(), regions.end()), regions.end());
  for (std::byte* region : regions) ReturnRegion(region, kHugePageBytes);
}

// Takes memory of every size up to past the largest class from `take`,
// fills each run, checks that none overlaps another and that each is
// aligned to `align`, and gives it all back.
void CheckSizesOfEveryClass(void* (*take)(std::size_t), void (*give)(void*, std::size_t),
                            std::size_t align) {
  std::vector<std::pair<void*, std::size_t>> taken;
  for (std::size_t size = 1; size <= kLargestSmallObject + 64; size += 5) {
    void* memory = take(size);
    ASSERT_NE(memory, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(memory) % align, 0u) << size;
    std::memset(memory, static_cast<int>(size % 251), size);
    taken.emplace_back(memory, size);
  }
  for (const auto& [memory, size] : taken) {
    const auto* bytes = static_cast<const unsigned char*>(memory);
    ASSERT_EQ(bytes[0], size % 251) << size;
    ASSERT_EQ(bytes[size - 1], size % 251) << size;
  }
  for (const auto& [memory, size] : taken) give(memory, size);
  give(nullptr, 8);
  if (kPoolsOnHeap) return;
  // What is given back last in a class is the next one taken there, also
  // for another size of the same class.
  void* first = take(40);
  give(first, 40);
  EXPECT_EQ(take(36), first);
  give(first, 36);
}

TEST(SmallObjects, SizesOfEveryClassAreDistinctAlignedAndReused) {
  CheckSizesOfEveryClass(TakeSmallObject, GiveSmallObject, 16);
}

TEST(SmallObjects, ByteRunsKeepClassesOfTheirOwnEightBytesApart) {
  CheckSizesOfEveryClass(TakeSmallBytes, GiveSmallBytes, 8);
  if (kPoolsOnHeap) return;
  // Runs of 9 to 16 bytes share a class, apart from those of 1 to 8 and
  // from the objects' 16-byte one.
  void* run = TakeSmallBytes(16);
  GiveSmallBytes(run, 16);
  void* object = TakeSmallObject(16);
  void* smaller = TakeSmallBytes(8);
  EXPECT_NE(smaller, run);
  EXPECT_EQ(TakeSmallBytes(9), run);
  GiveSmallBytes(run, 9);
  GiveSmallBytes(smaller, 8);
  GiveSmallObject(object, 16);
}

TEST(SmallObjects, ObjectsOutliveTheThreadThatMadeThem) {
  // Made on one thread, freed on another after the first ended (its lists
  // went to the shared ones), then taken again on a third.
  std::vector<void*> made;
  std::thread maker([&] {
    for (int i = 0; i < 500; ++i) {
      made.push_back(TakeSmallObject(48));
      std::memset(made.back(), 0x11, 48);
    }
  });
  maker.join();
  std::set<void*> distinct(made.begin(), made.end());
  EXPECT_EQ(distinct.size(), made.size());
  std::thread freer([&] {
    for (void* memory : made) GiveSmallObject(memory, 48);
  });
  freer.join();
  std::thread user([] {
    std::vector<void*> again;
    for (int i = 0; i < 600; ++i) again.push_back(TakeSmallObject(48));
    std::set<void*> seen(again.begin(), again.end());
    EXPECT_EQ(seen.size(), again.size());
    for (void* memory : again) GiveSmallObject(memory, 48);
  });
  user.join();
}

// Last in this file: the process-wide helpers stop, as at the program's end,
// and every allocator keeps working without them.
TEST(MemoryHelpers, AllocatorsWorkAfterTheHelpersStopped) {
  void* block = TakePoolBlock();  // the pool blocks' helper has been asked
  StopMemoryHelpers();
  StopMemoryHelpers();
  std::vector<void*> blocks;
  for (std::size_t i = 0; i < 20; ++i) blocks.push_back(TakePoolBlock());
  blocks.push_back(block);
  ExpectDistinctWholeBlocks(blocks);
  GiveAll(blocks);
  std::byte* region = TakeRegion(TRegionUse::kSlabs, 4);
  ASSERT_NE(region, nullptr);
  EXPECT_EQ(region[kHugePageBytes - 1], std::byte{0});
  ReturnRegion(region, kHugePageBytes);
}
