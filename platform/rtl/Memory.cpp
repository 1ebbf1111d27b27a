// platform/rtl/Memory.cpp
#include "platform/rtl/Memory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

#ifndef ZORVET_POOLS_ON_HEAP
namespace {

constexpr std::size_t kRegionBytes = kHugePageBytes;
static_assert(kRegionBytes % kPoolBlockBytes == 0);

class TPoolBlocks {
 public:
  static TPoolBlocks& Instance() {
    // Never destroyed: a store in a static object may give its blocks back
    // after every other static is gone.
    static TPoolBlocks* const blocks = new TPoolBlocks;
    return *blocks;
  }

  void* Take() {
    std::lock_guard lock(mutex_);
    if (!free_.empty()) {
      void* block = free_.back();
      free_.pop_back();
      return block;
    }
    if (left_ == 0) {
      next_ = NextRegion();
      left_ = kRegionBytes / kPoolBlockBytes;
    }
    void* block = next_;
    next_ += kPoolBlockBytes;
    --left_;
    return block;
  }

  void Give(void* block) noexcept {
    std::lock_guard lock(mutex_);
    try {
      free_.push_back(block);
    } catch (...) {
      // No room to remember it: the block is lost to reuse, nothing more.
    }
  }

 private:
  // A tree of a hundred thousand nodes grows the pools by some twenty
  // regions in one go, and the kernel clearing each at its first touch
  // stalled the tree's build (a tenth of the first build on the machines
  // measured). So a region comes from the reserve when it has one ready,
  // and as many regions as the pools have grown by so far (up to the
  // reserve's limit, 8 MiB) are made ready after it, held like the rest
  // of the pools' memory once growth stops. REQUIRES: mutex_ held.
  std::byte* NextRegion() {
    ++regions_;
    std::byte* region = TakeRegion(TRegionUse::kPoolBlocks, regions_);
    if (!region) throw std::bad_alloc();
    return region;
  }

  std::mutex mutex_;
  std::vector<void*> free_;
  std::byte* next_ = nullptr;
  std::size_t left_ = 0;
  std::size_t regions_ = 0;
};

}  // namespace
#endif

namespace {

// Stops the reserves' helpers at the process's normal end (see Reserve).
struct TStopHelpersAtExit {
  TStopHelpersAtExit() = default;
  TStopHelpersAtExit(const TStopHelpersAtExit&) = delete;
  TStopHelpersAtExit& operator=(const TStopHelpersAtExit&) = delete;
  ~TStopHelpersAtExit() { StopMemoryHelpers(); }
};

// The reserves themselves are never destroyed: an allocator in a static
// object may ask one for a region after every other static is gone, and a
// stopped reserve still answers (with nothing). Their helpers are stopped
// and joined when `stop` goes, at the process's normal end; it is made on
// the reserves' first use, whenever that is, so its end is always registered.
THugePageReserve& Reserve(TRegionUse use) {
  // As many regions as the pool blocks have grown by so far, up to 8 MiB.
  static THugePageReserve* const blocks = new THugePageReserve(4);
  // A load grows its slab pool by many regions in a row: up to 16 MiB.
  static THugePageReserve* const slabs = new THugePageReserve(8);
  static const TStopHelpersAtExit stop;
  return use == TRegionUse::kSlabs ? *slabs : *blocks;
}

}  // namespace

std::byte* MapRegion(std::size_t bytes) {
  const std::size_t span = bytes + kHugePageBytes;
  void* mapped = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) return nullptr;
  auto* start = static_cast<std::byte*>(mapped);
  const auto address = reinterpret_cast<std::uintptr_t>(start);
  const std::size_t head = (kHugePageBytes - address % kHugePageBytes) % kHugePageBytes;
  if (head > 0) munmap(start, head);
  const std::size_t tail = span - head - bytes;
  if (tail > 0) munmap(start + head + bytes, tail);
  // No huge pages are asked for: on the virtual machines measured the
  // kernel took seconds to find and clear them at a million rows, and
  // neither the loads nor the program's start-up came out steadily faster.
  return start + head;
}

void ReturnRegion(std::byte* region, std::size_t bytes) noexcept {
  if (region) munmap(region, bytes);
}

std::byte* TakeRegion(TRegionUse use, std::size_t readyAfter) {
  if (std::byte* region = Reserve(use).Take(readyAfter)) return region;
  return MapRegion(kHugePageBytes);
}

void StopMemoryHelpers() noexcept {
  Reserve(TRegionUse::kPoolBlocks).Stop();
  Reserve(TRegionUse::kSlabs).Stop();
}

THugePageReserve::THugePageReserve(std::size_t mostReady) : most_ready_(mostReady) {
  ready_.reserve(most_ready_);
}

THugePageReserve::~THugePageReserve() {
  Stop();
}

void THugePageReserve::Stop() noexcept {
  {
    std::lock_guard lock(mutex_);
    if (stopped_) return;
    stopped_ = true;
  }
  more_.notify_one();
  // The helper ends after the region it is faulting in, if any. A child
  // made by fork has no helper, only the parent's thread object, which is
  // not a thread of this process to join.
  if (helper_.joinable() && helper_process_ == getpid()) helper_.join();
  for (std::byte* region : ready_) ReturnRegion(region, kHugePageBytes);
  ready_.clear();
}

std::byte* THugePageReserve::Take(std::size_t wanted) {
  std::lock_guard lock(mutex_);
  std::byte* region = nullptr;
  if (stopped_) return region;
  if (!ready_.empty()) {
    region = ready_.back();
    ready_.pop_back();
  }
  wanted_ = std::min(wanted, most_ready_);
  if (ready_.size() < wanted_ && StartHelper()) more_.notify_one();
  return region;
}

bool THugePageReserve::StartHelper() {
  if (!helper_.joinable() && !failed_) {
    try {
      helper_ = std::thread([this] { Prepare(); });
      helper_process_ = getpid();
    } catch (const std::system_error&) {
      failed_ = true;  // regions are then faulted in as they are used
    }
  }
  return helper_.joinable();
}

// A write fault locks only the mapping it falls in; madvise(MADV_POPULATE_WRITE)
// would hold the process's map lock for the whole region and stall the
// program's own heap growth behind it. Writing a zero over a zero changes
// nothing a user of the region relies on.
void THugePageReserve::FaultIn(std::byte* region) {
  volatile std::byte* page = region;
  for (std::size_t at = 0; at < kHugePageBytes; at += 4096) page[at] = std::byte{0};
}

void THugePageReserve::Prepare() {
  std::unique_lock lock(mutex_);
  for (;;) {
    more_.wait(lock, [this] { return stopped_ || ready_.size() < wanted_; });
    if (stopped_) return;
    lock.unlock();
    std::byte* region = MapRegion(kHugePageBytes);
    if (region) FaultIn(region);
    lock.lock();
    if (stopped_) {
      ReturnRegion(region, kHugePageBytes);
      return;
    }
    if (!region) {
      wanted_ = 0;  // the system is short of memory: ask it for none ahead
      continue;
    }
    // Only this thread adds, and only below most_ready_: the room is reserved.
    ready_.push_back(region);
  }
}

void* TakePoolBlock() {
#ifdef ZORVET_POOLS_ON_HEAP
  return ::operator new (kPoolBlockBytes, std::align_val_t{64});
#else
  return TPoolBlocks::Instance().Take();
#endif
}

void GivePoolBlock(void* block) noexcept {
  if (!block) return;
#ifdef ZORVET_POOLS_ON_HEAP
  ::operator delete (block, std::align_val_t{64});
#else
  TPoolBlocks::Instance().Give(block);
#endif
}
