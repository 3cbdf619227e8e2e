// Freed heap blocks of small sizes, kept per thread in size classes and handed
// out again: for things made and freed by the million (strings, DOM nodes),
// where the heap's own bookkeeping would be most of their cost.
//
// Blocks come from malloc at their class's full size, so a block may be given
// back on any thread. Under AddressSanitizer a cached block is poisoned, so
// that a use after free is still reported.
#pragma once

#include <cstddef>
#include <cstdlib>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

namespace standin {

// Tag: one cache per user. Blocks of up to Classes * Grain bytes are cached,
// at most Kept of each class per thread.
template <class Tag, size_t Grain = 16, size_t Classes = 16, unsigned Kept = 256>
class BlockCache {
 public:
  // A block of at least `bytes` bytes; null when memory runs out.
  static void* take(size_t bytes) {
    size_t c = classOf(bytes);
    if (c >= Classes) return std::malloc(bytes);
    State& state = state_;
    if (FreeBlock* block = state.heads[c]) {
      unpoison(block, c);
      state.heads[c] = block->next;
      --state.counts[c];
      return block;
    }
    return std::malloc((c + 1) * Grain);
  }

  // Gives back a block that take(bytes) gave.
  static void give(void* block, size_t bytes) {
    if (!block) return;
    size_t c = classOf(bytes);
    State& state = state_;
    if (c >= Classes || state.closed || state.counts[c] >= Kept) {
      std::free(block);
      return;
    }
    if (!state.armed) {
      drain_.armed = true;  // registers the drain at thread exit
      state.armed = true;
    }
    auto* freed = static_cast<FreeBlock*>(block);
    freed->next = state.heads[c];
    state.heads[c] = freed;
    ++state.counts[c];
    poison(freed, c);
  }

  // Blocks cached on this thread (for tests).
  static unsigned cached() {
    unsigned total = 0;
    for (size_t c = 0; c < Classes; ++c) total += state_.counts[c];
    return total;
  }

 private:
  struct FreeBlock {
    FreeBlock* next;
  };
  // Plain data, so that it stays usable until the thread ends, also from the
  // destructors of other thread-local objects.
  struct State {
    FreeBlock* heads[Classes];
    unsigned counts[Classes];
    bool armed;  // the drain is registered
    bool closed;
  };
  // Frees the cached blocks when the thread ends; blocks given back after
  // that go straight to the heap.
  struct Drain {
    bool armed = false;
    ~Drain() {
      State& state = state_;
      for (size_t c = 0; c < Classes; ++c) {
        while (FreeBlock* block = state.heads[c]) {
          unpoison(block, c);
          state.heads[c] = block->next;
          std::free(block);
        }
        state.counts[c] = 0;
      }
      state.closed = true;
    }
  };

  static size_t classOf(size_t bytes) { return bytes == 0 ? 0 : (bytes - 1) / Grain; }
  static void poison([[maybe_unused]] void* block, [[maybe_unused]] size_t c) {
#if defined(__SANITIZE_ADDRESS__)
    ASAN_POISON_MEMORY_REGION(block, (c + 1) * Grain);
#endif
  }
  static void unpoison([[maybe_unused]] void* block, [[maybe_unused]] size_t c) {
#if defined(__SANITIZE_ADDRESS__)
    ASAN_UNPOISON_MEMORY_REGION(block, (c + 1) * Grain);
#endif
  }

  // Initial-exec: found at a fixed offset from the thread pointer instead of
  // through a call per access (the state is small enough for the static
  // room glibc keeps for libraries loaded later, too).
  [[gnu::tls_model("initial-exec")]] static inline thread_local State state_{};
  static inline thread_local Drain drain_;
};

}  // namespace standin
