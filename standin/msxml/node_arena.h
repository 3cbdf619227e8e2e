// The memory of a document's nodes: blocks cut from large chunks (larger
// ones from the heap, listed), reused when a node is freed, and given back all
// at once when the document and the last node cut from it are gone (a node
// moved to another document keeps the arena it came from). Freed chunks are
// kept, up to a bound, for the arenas of later documents.
#pragma once

#include <cstddef>

namespace standin::msxml {

class NodeArena {
 public:
  // A new arena, held by its creator until drop().
  static NodeArena* create();
  NodeArena(const NodeArena&) = delete;
  NodeArena& operator=(const NodeArena&) = delete;

  // A block of that many bytes, from this arena; null when memory runs out.
  void* allocate(size_t bytes);
  // A block of that many bytes from the heap, freed by release like the others.
  static void* allocateOnHeap(size_t bytes);
  // Frees a block that allocate or allocateOnHeap gave for that many bytes.
  static void release(void* block, size_t bytes);
  // The creator's hold goes; the arena goes with the last block.
  void drop();
  // The arena a block came from; null for the heap.
  static NodeArena* of(const void* block);
  // That many of this arena's blocks are given up without being freed one
  // by one: they go with the arena (whose creator still holds it).
  void forget(size_t blocks) { users_ -= blocks; }
  // The creator's hold goes with every block still given out, which its
  // creator knows to be its own and no longer used: all go at once.
  void dropAll() { delete this; }

 private:
  NodeArena() = default;
  ~NodeArena();
  void unuse();
  bool grow(size_t bytes);

  struct FreeBlock {
    FreeBlock* next;
  };
  struct Chunk {
    Chunk* previous;
  };
  // What precedes a block too large for the chunks; its last member is where
  // every block's arena is read.
  struct LargeBlock {
    LargeBlock* previous;
    LargeBlock* next;
    NodeArena* arena;
  };
  void* allocateLarge(size_t bytes);
  void releaseLarge(void* block);
  static constexpr size_t kUnit = 8;
  static constexpr size_t kSizes = 64;  // blocks of up to 512 bytes come from chunks
  FreeBlock* free_[kSizes] = {};
  Chunk* chunks_ = nullptr;
  LargeBlock* large_ = nullptr;
  char* next_ = nullptr;
  char* end_ = nullptr;
  size_t users_ = 1;
};

}  // namespace standin::msxml
