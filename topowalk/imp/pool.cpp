#include "topowalk/imp/pool.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
// Kept blocks stay poisoned, so that a use after free is still caught.
#define TOPOWALK_POISON(block, size) ASAN_POISON_MEMORY_REGION(block, size)
#define TOPOWALK_UNPOISON(block, size) ASAN_UNPOISON_MEMORY_REGION(block, size)
#else
#define TOPOWALK_POISON(block, size) ((void)(block), (void)(size))
#define TOPOWALK_UNPOISON(block, size) ((void)(block), (void)(size))
#endif

namespace topowalk {
namespace {

constexpr std::size_t kGrain = 16;
constexpr std::size_t kLargest = 512;
constexpr std::size_t kClasses = kLargest / kGrain;
// Enough for the nested walks of a large body; beyond it frees go to the heap.
constexpr std::size_t kKeptPerClass = 1 << 16;

struct FreeBlock {
  FreeBlock* next;
};

// Trivially destructible, so that it can still be read while the thread's
// other objects are destroyed; `closed` sends every later call to the heap.
struct ThreadBlocks {
  FreeBlock* heads[kClasses];
  std::size_t counts[kClasses];
  bool closed;
};
thread_local ThreadBlocks kept{};

// Gives the kept blocks back to the heap when the thread ends.
struct Closer {
  Closer() = default;
  Closer(const Closer&) = delete;
  Closer& operator=(const Closer&) = delete;
  ~Closer() {
    kept.closed = true;
    for (std::size_t c = 0; c < kClasses; ++c) {
      while (FreeBlock* head = kept.heads[c]) {
        TOPOWALK_UNPOISON(head, (c + 1) * kGrain);
        kept.heads[c] = head->next;
        ::operator delete(head);
      }
      kept.counts[c] = 0;
    }
  }
};

void armCloser() {
  thread_local Closer closer;
  (void)closer;
}

std::size_t classOf(std::size_t size) { return size == 0 || size > kLargest ? kClasses : (size - 1) / kGrain; }
std::size_t blockSize(std::size_t sizeClass) { return (sizeClass + 1) * kGrain; }

void* takeKept(std::size_t sizeClass) {
  FreeBlock* head = kept.heads[sizeClass];
  if (head == nullptr) return nullptr;
  TOPOWALK_UNPOISON(head, blockSize(sizeClass));
  kept.heads[sizeClass] = head->next;
  --kept.counts[sizeClass];
  return head;
}

}  // namespace

void* poolAllocate(std::size_t size) {
  const std::size_t sizeClass = classOf(size);
  if (sizeClass == kClasses || kept.closed) return ::operator new(size);
  if (void* block = takeKept(sizeClass)) return block;
  return ::operator new(blockSize(sizeClass));
}

void* poolAllocate(std::size_t size, const std::nothrow_t& tag) noexcept {
  const std::size_t sizeClass = classOf(size);
  if (sizeClass == kClasses || kept.closed) return ::operator new(size, tag);
  if (void* block = takeKept(sizeClass)) return block;
  return ::operator new(blockSize(sizeClass), tag);
}

void poolFree(void* block, std::size_t size) noexcept {
  if (block == nullptr) return;
  const std::size_t sizeClass = classOf(size);
  if (sizeClass == kClasses || kept.closed || kept.counts[sizeClass] >= kKeptPerClass) {
    ::operator delete(block);
    return;
  }
  if (kept.counts[sizeClass] == 0) armCloser();
  auto* freed = static_cast<FreeBlock*>(block);
  freed->next = kept.heads[sizeClass];
  kept.heads[sizeClass] = freed;
  ++kept.counts[sizeClass];
  TOPOWALK_POISON(freed, blockSize(sizeClass));
}

namespace test {

std::size_t pooledBlocks() {
  std::size_t total = 0;
  for (std::size_t count : kept.counts) total += count;
  return total;
}

}  // namespace test
}  // namespace topowalk
