// platform/rtl/MemorySmall.cpp
//
// The small objects and byte runs of platform/rtl/Memory.h (TakeSmallObject,
// TakeSmallBytes).
#include "platform/rtl/Memory.h"

#include <cstddef>
#include <mutex>
#include <new>
#include <utility>

namespace {

// One free list per size class (kGrain bytes apart), fed from pool blocks
// that are never given back, so that an object freed late (a tree in a
// static object) still has somewhere to return its memory.
//
// A tree may live on any thread, each on its own, so every thread keeps
// free lists of its own and takes no lock for an object it makes or frees;
// it goes to the shared lists (locked) only for a batch of fresh objects
// when its own run dry. A thread's lists go back to the shared ones when it
// ends; objects freed on it after that (by its thread-end or static
// destructors) go straight to the shared lists.
template <std::size_t kGrain>
class TSmallObjects {
 public:
  static bool Pooled(std::size_t size) {
    return !kPoolsOnHeap && size > 0 && size <= kLargestSmallObject;
  }

  static void* Take(std::size_t size) {
    const std::size_t cls = ClassOf(size);
    TLocal& local = local_;
    if (local.state == kActive) {
      if (TFree* f = local.free[cls]) {
        local.free[cls] = f->next;
        Prefetch(f->next, cls);
        return f;
      }
    }
    return TakeSlow(local, cls);
  }

  static void Give(void* memory, std::size_t size) noexcept {
    const std::size_t cls = ClassOf(size);
    auto* f = static_cast<TFree*>(memory);
    TLocal& local = local_;
    if (local.state != kActive && !Join(local)) {
      Shared().Push(cls, f, f);
      return;
    }
    f->next = local.free[cls];
    local.free[cls] = f;
  }

 private:
  struct TFree {
    TFree* next;
  };
  static constexpr std::size_t kClasses = kLargestSmallObject / kGrain;
  // Fresh objects a thread takes from the shared memory at once.
  static constexpr std::size_t kBatch = 64;
  enum TState : unsigned char { kNew, kActive, kEnded };

  // Trivially destructible, so that it stays usable (kEnded) after the
  // thread's destructors ran.
  struct TLocal {
    TFree* free[kClasses];
    TState state;
  };
  // Hands a thread's lists back to the shared ones when the thread ends.
  struct TThreadEnd {
    ~TThreadEnd() {
      TLocal& local = local_;
      for (std::size_t cls = 0; cls < kClasses; ++cls) {
        TFree* first = std::exchange(local.free[cls], nullptr);
        if (!first) continue;
        TFree* last = first;
        while (last->next) last = last->next;
        Shared().Push(cls, first, last);
      }
      local.state = kEnded;
    }
  };

  // The lists shared by all threads and the rest of the newest block.
  class TShared {
   public:
    void Push(std::size_t cls, TFree* first, TFree* last) noexcept {
      std::lock_guard<std::mutex> guard(mutex_);
      last->next = free_[cls];
      free_[cls] = first;
    }
    // An object of `cls` for a thread without lists of its own.
    void* TakeOne(std::size_t cls) {
      std::lock_guard<std::mutex> guard(mutex_);
      if (TFree* f = free_[cls]) {
        free_[cls] = f->next;
        return f;
      }
      return Carve(cls);
    }
    // Some objects of `cls` as a list: the shared free ones, else fresh ones.
    TFree* TakeBatch(std::size_t cls) {
      std::lock_guard<std::mutex> guard(mutex_);
      if (TFree* f = std::exchange(free_[cls], nullptr)) return f;
      TFree* first = nullptr;
      for (std::size_t i = 0; i < kBatch; ++i) {
        auto* f = static_cast<TFree*>(Carve(cls));
        f->next = first;
        first = f;
      }
      return first;
    }

   private:
    void* Carve(std::size_t cls) {
      const std::size_t bytes = (cls + 1) * kGrain;
      if (left_ < bytes) {
        // The rest of the old block is too small for this class: it stays unused.
        next_ = static_cast<std::byte*>(TakePoolBlock());
        left_ = kPoolBlockBytes;
      }
      void* memory = next_;
      next_ += bytes;
      left_ -= bytes;
      return memory;
    }

    std::mutex mutex_;
    TFree* free_[kClasses] = {};
    std::byte* next_ = nullptr;
    std::size_t left_ = 0;
  };

  static TShared& Shared() {
    static TShared* const shared = new TShared;
    return *shared;
  }
  static std::size_t ClassOf(std::size_t size) { return (size - 1) / kGrain; }

  // Freed objects are cold: the next one is fetched (for writing) while the
  // caller builds this one, so that neither taking it (its link) nor its
  // constructor waits for memory.
  static void Prefetch(const TFree* next, std::size_t cls) {
    if (!next) return;
    const auto* bytes = reinterpret_cast<const char*>(next);
    for (std::size_t at = 0; at < (cls + 1) * kGrain; at += 64) __builtin_prefetch(bytes + at, 1);
  }

  // Gives the calling thread lists of its own unless its end has passed.
  static bool Join(TLocal& local) noexcept {
    if (local.state == kNew) {
      static thread_local TThreadEnd end;
      local.state = kActive;
    }
    return local.state == kActive;
  }

  static void* TakeSlow(TLocal& local, std::size_t cls) {
    if (!Join(local)) return Shared().TakeOne(cls);
    TFree* f = Shared().TakeBatch(cls);
    local.free[cls] = f->next;
    return f;
  }

  static thread_local TLocal local_;
};

template <std::size_t kGrain>
thread_local typename TSmallObjects<kGrain>::TLocal TSmallObjects<kGrain>::local_{};

// Objects of any type (aligned to 16) and plain bytes (aligned to 8).
using TObjectLists = TSmallObjects<16>;
using TByteLists = TSmallObjects<8>;

template <class TLists>
void* TakeFrom(std::size_t size) {
  if (!TLists::Pooled(size)) return ::operator new(size);
  return TLists::Take(size);
}

template <class TLists>
void GiveTo(void* memory, std::size_t size) noexcept {
  if (!memory) return;
  if (!TLists::Pooled(size)) {
    ::operator delete(memory);
    return;
  }
  TLists::Give(memory, size);
}

}  // namespace

void* TakeSmallObject(std::size_t size) {
  return TakeFrom<TObjectLists>(size);
}

void GiveSmallObject(void* memory, std::size_t size) noexcept {
  GiveTo<TObjectLists>(memory, size);
}

void* TakeSmallBytes(std::size_t size) {
  return TakeFrom<TByteLists>(size);
}

void GiveSmallBytes(void* memory, std::size_t size) noexcept {
  GiveTo<TByteLists>(memory, size);
}
