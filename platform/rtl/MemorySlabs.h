// platform/rtl/MemorySlabs.h
//
// TSlabPool: many blocks of a few sizes, made and freed in any order, for
// an owner that makes them by the million (the record store's records and
// record buffers, memtable/RecordStore; how it fits with the program's other
// memory: platform/rtl/Memory.h). A table of a million rows holds a million
// records of the same size, each of them as large as every fixed field laid
// out in full (the catalogue's rows are about 1.7 KB). Asking the heap for
// each one costs more than filling it: every few records the heap grows by a
// page and the kernel takes a page fault. The pool instead cuts blocks out
// of slabs, runs of many blocks of one size. Large slabs are regions
// (TakeRegion), which a helper thread shared by all pools faults in ahead of
// need while a pool grows by them.
//
// Slabs grow with the pool (from 16 KB; once the pool holds 256 KB every
// slab is 2 MB), so a small table does not hold megabytes. A freed block's
// memory is reused by the next block of its size; a slab whose last block is
// freed goes back to the system, except one empty slab kept for the next
// blocks (a table that keeps adding and removing its last record must not
// map and unmap a slab each time). Blocks too large to share a slab come
// from the heap one by one.
//
// Every block the pool hands out may be freed in any order; a block that the
// pool did not hand out is freed as the heap's. Blocks are aligned to 8
// bytes, enough for the records (pointers and 4-byte counts; their data
// areas are read with memcpy), and sized to the next multiple of 8: a
// million records of a size just past a multiple of 16 would otherwise
// carry 8 spare bytes each. Blocks still out when the pool is destroyed keep their slab (it is
// leaked rather than freed under them).
//
// A pool serves one owner, whose lock guards it, until another owner comes
// to share blocks of it (a store's records copied into another store share
// their data areas until written). From then on (MarkShared) the blocks may
// be freed by either owner, under its own lock, and the pool takes a lock of
// its own for every call.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

class TSlabPool {
 public:
  TSlabPool();
  ~TSlabPool();
  TSlabPool(const TSlabPool&) = delete;
  TSlabPool& operator=(const TSlabPool&) = delete;

  // A block of at least `bytes` bytes. `zeroed` tells whether every byte of
  // it is known to be zero (memory fresh from the system).
  void* Allocate(std::size_t bytes, bool& zeroed);
  // Gives a block back; nullptr is ignored.
  void Free(void* block);
  // Gives the block back when it lies in one of this pool's slabs and
  // answers whether it did; a block it does not hold is left alone.
  bool FreeIfHeld(void* block);
  // From now on every call locks the pool (see above). Called under the
  // lock of the store the pool serves, which orders it before that store's
  // next call.
  void MarkShared() { shared_.store(true, std::memory_order_release); }

  // For tests: the number of slabs held and how many blocks are out.
  std::size_t SlabCount() const { return slabs_.size(); }
  std::size_t LiveCount() const;

 private:
  struct Slab;
  struct SizeClass;

  SizeClass& ClassFor(std::size_t slot);
  Slab* NewSlab(SizeClass& sizeClass);
  void ReleaseSlab(Slab* slab);
  // The slab that holds `block`, or nullptr.
  Slab* SlabOf(const void* block) const;
  // Free's work for a block of `slab`.
  void FreeInSlab(Slab* slab, void* block);
  // The pool's own lock, taken only once it is shared.
  std::unique_lock<std::mutex> Guard();

  // Every slab, by start address (for SlabOf).
  std::vector<std::pair<std::uintptr_t, Slab*>> slabs_;
  std::vector<std::unique_ptr<SizeClass>> classes_;
  std::mutex mutex_;
  std::atomic<bool> shared_{false};
};
