// Small blocks for the objects a walk makes and drops by the hundred
// thousand (records, entity and traverser implementations, walkers): freed
// blocks are kept per size and handed out again instead of going back to
// the heap each time. Each thread keeps its own blocks, a bounded number per
// size; larger objects go to the heap as usual.
#pragma once

#include <cstddef>
#include <new>

namespace topowalk {

void* poolAllocate(std::size_t size);
void* poolAllocate(std::size_t size, const std::nothrow_t&) noexcept;
void poolFree(void* block, std::size_t size) noexcept;

// A base whose derived objects are allocated from the pool; their size comes
// with each free, so the base needs a virtual destructor in the class that
// is deleted through it.
struct Pooled {
  static void* operator new(std::size_t size) { return poolAllocate(size); }
  static void* operator new(std::size_t size, const std::nothrow_t& tag) noexcept { return poolAllocate(size, tag); }
  static void operator delete(void* block, std::size_t size) noexcept { poolFree(block, size); }
  static void operator delete(void* block, std::size_t size, const std::nothrow_t&) noexcept { poolFree(block, size); }
};

namespace test {
// Blocks that this thread keeps for reuse now.
std::size_t pooledBlocks();
}  // namespace test

}  // namespace topowalk
