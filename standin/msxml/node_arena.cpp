// Node memory: a header before each block names its arena (null: the heap).
#include "standin/msxml/node_arena.h"

#include <cstddef>
#include <cstdlib>
#include <mutex>
#include <new>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

namespace standin::msxml {
namespace {

constexpr size_t kHeader = 8;
constexpr size_t kChunkBytes = 64 * 1024;
// Freed chunks kept for the next documents, up to this many bytes: given back
// to the heap, the chunks of a large document would be returned to the system
// and every page faulted in again by the next one.
constexpr size_t kKeptChunkBytes = 96 * 1024 * 1024;

struct ChunkPool {
  std::mutex lock;
  std::vector<void*> chunks;
};

ChunkPool& chunkPool() {
  static ChunkPool* pool = new ChunkPool;  // outlives every arena
  return *pool;
}

void* takeChunk() {
  ChunkPool& pool = chunkPool();
  {
    std::lock_guard<std::mutex> guard(pool.lock);
    if (!pool.chunks.empty()) {
      void* chunk = pool.chunks.back();
      pool.chunks.pop_back();
      return chunk;
    }
  }
  return std::malloc(kChunkBytes);
}

void giveChunk(void* chunk) {
  ChunkPool& pool = chunkPool();
  {
    std::lock_guard<std::mutex> guard(pool.lock);
    if (pool.chunks.size() < kKeptChunkBytes / kChunkBytes) {
      pool.chunks.push_back(chunk);
      return;
    }
  }
  std::free(chunk);
}

// A freed block is poisoned under AddressSanitizer until it is reused, so
// that a use after free is still reported.
void poison([[maybe_unused]] void* block, [[maybe_unused]] size_t bytes) {
#if defined(__SANITIZE_ADDRESS__)
  ASAN_POISON_MEMORY_REGION(block, bytes);
#endif
}
void unpoison([[maybe_unused]] void* block, [[maybe_unused]] size_t bytes) {
#if defined(__SANITIZE_ADDRESS__)
  ASAN_UNPOISON_MEMORY_REGION(block, bytes);
#endif
}

NodeArena*& arenaOf(void* block) { return *reinterpret_cast<NodeArena**>(static_cast<char*>(block) - kHeader); }

}  // namespace

NodeArena* NodeArena::create() { return new (std::nothrow) NodeArena(); }

NodeArena::~NodeArena() {
  while (large_) {
    LargeBlock* block = large_;
    large_ = block->next;
    std::free(block);
  }
  while (chunks_) {
    Chunk* chunk = chunks_;
    chunks_ = chunk->previous;
    unpoison(chunk, kChunkBytes);
    giveChunk(chunk);
  }
}

bool NodeArena::grow(size_t bytes) {
  // Blocks are at most kSizes units, far below a chunk.
  if (bytes + sizeof(Chunk) > kChunkBytes) return false;
  auto* chunk = static_cast<Chunk*>(takeChunk());
  if (!chunk) return false;
  chunk->previous = chunks_;
  chunks_ = chunk;
  next_ = reinterpret_cast<char*>(chunk) + sizeof(Chunk);
  end_ = reinterpret_cast<char*>(chunk) + kChunkBytes;
  return true;
}

void* NodeArena::allocateLarge(size_t bytes) {
  static_assert(sizeof(LargeBlock) % kUnit == 0 && offsetof(LargeBlock, arena) + kHeader == sizeof(LargeBlock));
  auto* header = static_cast<LargeBlock*>(std::malloc(sizeof(LargeBlock) + bytes));
  if (!header) return nullptr;
  header->previous = nullptr;
  header->next = large_;
  header->arena = this;
  if (large_) large_->previous = header;
  large_ = header;
  ++users_;
  return header + 1;
}

void NodeArena::releaseLarge(void* block) {
  LargeBlock* header = static_cast<LargeBlock*>(block) - 1;
  (header->previous ? header->previous->next : large_) = header->next;
  if (header->next) header->next->previous = header->previous;
  std::free(header);
  unuse();
}

void* NodeArena::allocate(size_t bytes) {
  size_t units = (bytes + kUnit - 1) / kUnit;
  if (units >= kSizes) return allocateLarge(bytes);
  void* block;
  if (FreeBlock* reused = free_[units]) {
    unpoison(reused, units * kUnit);
    free_[units] = reused->next;
    block = reused;
  } else {
    size_t size = kHeader + units * kUnit;
    if (static_cast<size_t>(end_ - next_) < size && !grow(size)) return nullptr;
    block = next_ + kHeader;
    next_ += size;
  }
  arenaOf(block) = this;
  ++users_;
  return block;
}

void* NodeArena::allocateOnHeap(size_t bytes) {
  char* base = static_cast<char*>(std::malloc(kHeader + bytes));
  if (!base) return nullptr;
  void* block = base + kHeader;
  arenaOf(block) = nullptr;
  return block;
}

void NodeArena::release(void* block, size_t bytes) {
  if (!block) return;
  NodeArena* arena = arenaOf(block);
  if (!arena) {
    std::free(static_cast<char*>(block) - kHeader);
    return;
  }
  size_t units = (bytes + kUnit - 1) / kUnit;
  if (units >= kSizes) {
    arena->releaseLarge(block);
    return;
  }
  auto* freed = static_cast<FreeBlock*>(block);
  freed->next = arena->free_[units];
  arena->free_[units] = freed;
  poison(freed, units * kUnit);
  arena->unuse();
}

void NodeArena::drop() { unuse(); }

NodeArena* NodeArena::of(const void* block) {
  return *reinterpret_cast<NodeArena* const*>(static_cast<const char*>(block) - kHeader);
}

void NodeArena::unuse() {
  if (--users_ == 0) delete this;
}

}  // namespace standin::msxml
