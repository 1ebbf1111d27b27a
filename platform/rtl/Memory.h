// platform/rtl/Memory.h
//
// The program's own memory beside the heap: every allocator it keeps other
// than operator new and malloc, behind one interface, and who owns what.
//
// Why: on the virtual machines measured a fault on a fresh 4 KB page cost
// some 15 us, so a tree of a hundred thousand folders, or a load of a million
// rows, spent more time in the kernel clearing pages than in its own work.
// Each allocator below keeps memory it was given back, and the two that grow
// fastest take regions that a helper thread faulted in ahead of need.
//
// The allocators, from the bottom up:
//
//  1. Regions (MapRegion, TakeRegion): runs of kHugePageBytes of fresh,
//     zero-filled pages, aligned to kHugePageBytes, mapped from the system.
//     For each user of regions (TRegionUse) a reserve keeps up to a few
//     regions faulted in by its helper thread while that user grows.
//     The caller owns a region it took; it goes back with ReturnRegion.
//  2. Pool blocks (TakePoolBlock, GivePoolBlock): blocks of kPoolBlockBytes
//     cut from regions. A block given back waits on one process-wide list
//     for the next taker; the regions themselves are never returned. Users:
//     the tree items' blocks and text chunks (platform/win/TreeItems) and the
//     small objects below.
//  3. Small objects (TakeSmallObject, GiveSmallObject): one free list per
//     16-byte size class up to kLargestSmallObject, per thread, fed in
//     batches from pool blocks that are never given back. A thread's lists go
//     to shared ones when it ends. Users: the tree view's nodes
//     (platform/controls/TreeView). Small byte runs (TakeSmallBytes,
//     GiveSmallBytes) work the same with 8-byte classes aligned to 8, for
//     data without a type of its own: the indirect values of the record
//     store's records (memtable/LengthBuffer), millions of texts of a few
//     dozen bytes each, which the heap would give a header and 16-byte
//     rounding each (about 12 bytes more per text on average).
//  4. Slab pools (TSlabPool, platform/rtl/MemorySlabs.h): blocks of one size
//     cut from slabs that grow with the pool (heap memory while small, whole
//     regions once large). A pool belongs to whoever made it; an empty slab
//     goes back to the system at once (one kept per size), the rest when the
//     pool is destroyed. Users: the record store's records and record
//     buffers (memtable/RecordStore).
//  5. Copy-on-write sharing of records (memtable/RecordStore: ShareRecord,
//     UnshareRecord) is a policy, not an allocator: a copied table's records
//     point at the data areas of the table they were copied from until one
//     of them is written. The data areas stay in the slab pool that made
//     them; a store whose records share them holds that pool (shared_ptr),
//     which then locks itself on every call (TSlabPool::MarkShared). A data
//     area goes back to its pool when its last user lets it go.
//
// When memory returns to the system: regions taken for pool blocks and
// small objects never do (they are reused for the process's life); slab
// pools return empty slabs and, when destroyed, every slab no block of which
// is still out; regions waiting in a reserve are returned when its helper
// stops. Under the address sanitizer (kPoolsOnHeap) pool blocks and small
// objects are heap blocks of their own, freed when given back, so that it
// keeps finding uses of freed memory and its leak check sees through them;
// slab pools poison the memory they do not hand out.
//
// Threads: every function here may be called from any thread. Two helper
// threads exist, one per reserve (pool blocks, slabs), each started by the
// first request for regions ahead of need. Both are stopped and joined when
// the process ends normally (a static object's destructor, or
// StopMemoryHelpers before it): a helper busy with a region finishes that
// one (a few milliseconds) and ends; requests after that are served by
// mapping regions on the caller's thread. Allocators stay usable to the end,
// so static objects destroyed late may still take and give back memory.
#pragma once

#include <sys/types.h>

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <thread>
#include <vector>

// Under the address sanitizer pools hand out heap memory instead, so that
// it keeps finding uses of freed objects and its leak check still sees the
// heap memory that pooled objects point to.
#if defined(__SANITIZE_ADDRESS__)
#define ZORVET_POOLS_ON_HEAP 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZORVET_POOLS_ON_HEAP 1
#endif
#endif
#ifdef ZORVET_POOLS_ON_HEAP
constexpr bool kPoolsOnHeap = true;
#else
constexpr bool kPoolsOnHeap = false;
#endif

constexpr std::size_t kPoolBlockBytes = 256 * 1024;
// The size of a huge page on x86-64 and arm64 with 4 KB pages: the regions'
// size and alignment (huge pages themselves are not asked for: the kernel's
// search for them and their clearing cost more than they saved).
constexpr std::size_t kHugePageBytes = 2 * 1024 * 1024;
// The largest object TakeSmallObject keeps lists for.
constexpr std::size_t kLargestSmallObject = 1024;

// --- regions ---------------------------------------------------------------------

// `bytes` (a multiple of kHugePageBytes) of fresh zero-filled memory aligned
// to kHugePageBytes; nullptr when the system refuses. Released with
// ReturnRegion.
std::byte* MapRegion(std::size_t bytes);
// Gives a region of MapRegion or TakeRegion (of `bytes`) back to the system.
void ReturnRegion(std::byte* region, std::size_t bytes) noexcept;

// The users of regions made ready ahead of need, each with a reserve of
// its own (so one growing does not use up the other's).
enum class TRegionUse { kPoolBlocks, kSlabs };

// A region of kHugePageBytes, zero-filled as fresh from the system: one the
// reserve of `use` has ready, else one mapped now; nullptr when the system
// refuses. Asks that `readyAfter` regions (up to the reserve's limit) be
// ready for the next calls.
std::byte* TakeRegion(TRegionUse use, std::size_t readyAfter);

// Stops and joins the helper threads (see above). Called by a static
// object's destructor at exit; the program's end may call it earlier.
// Idempotent; the allocators keep working after it.
void StopMemoryHelpers() noexcept;

// Regions of kHugePageBytes that a helper thread has had the kernel allocate
// and clear ahead of need. The kernel clears every fresh page at its first
// write, and on the machines measured that clearing cost as much as the rest
// of a large load or a tree's first build; on the helper it overlaps that
// work. Regions are made ready only while someone asks (Take), never more
// than `mostReady`; those left over wait for the next Take. The helper is
// started by the first Take that wants regions and ends at Stop or
// destruction, which wait for the region it is working on; regions still
// ready then go back to the system. Threads: any.
class THugePageReserve {
 public:
  explicit THugePageReserve(std::size_t mostReady);
  ~THugePageReserve();
  THugePageReserve(const THugePageReserve&) = delete;
  THugePageReserve& operator=(const THugePageReserve&) = delete;

  // A ready region (zero-filled, as fresh from the system) or nullptr; and a
  // request that `wanted` regions (at most mostReady) be ready after it.
  // Once stopped, always nullptr.
  std::byte* Take(std::size_t wanted);
  // Ends and joins the helper and returns the ready regions. Idempotent.
  // In a child made by fork, which has no helper, it joins nothing.
  void Stop() noexcept;

 private:
  bool StartHelper();  // REQUIRES: mutex_ held; false when no helper runs
  static void FaultIn(std::byte* region);
  void Prepare();

  const std::size_t most_ready_;
  std::mutex mutex_;
  std::condition_variable more_;
  std::vector<std::byte*> ready_;
  std::size_t wanted_ = 0;
  std::thread helper_;
  pid_t helper_process_ = 0;  // the process the helper runs in (see Stop)
  bool failed_ = false;
  bool stopped_ = false;
};

// --- pool blocks -----------------------------------------------------------------

// A block of kPoolBlockBytes bytes, aligned to 64 bytes, contents unspecified.
// Throws std::bad_alloc when the system has no memory for it.
void* TakePoolBlock();
// Gives a block of TakePoolBlock back (nullptr does nothing).
void GivePoolBlock(void* block) noexcept;

// --- small objects ---------------------------------------------------------------

// Memory for an object of `size` bytes (aligned to 16), from the calling
// thread's lists when size is at most kLargestSmallObject, else (and under
// the address sanitizer) from the heap. Throws std::bad_alloc.
void* TakeSmallObject(std::size_t size);
// Gives back memory of TakeSmallObject(size), on any thread (nullptr does
// nothing).
void GiveSmallObject(void* memory, std::size_t size) noexcept;

// Memory for `size` bytes aligned to 8 (no object of a type needing more
// goes there), from the calling thread's lists of 8-byte classes when size is
// at most kLargestSmallObject, else (and under the address sanitizer) from
// the heap. Throws std::bad_alloc.
void* TakeSmallBytes(std::size_t size);
// Gives back memory of TakeSmallBytes(size), on any thread (nullptr does
// nothing).
void GiveSmallBytes(void* memory, std::size_t size) noexcept;
