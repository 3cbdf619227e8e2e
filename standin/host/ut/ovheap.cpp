/*
 * Emulates host heaps on top of the C allocator, keeping for each heap a table of its blocks and
 * their requested sizes. A handle is the address of a Heap, accepted only while it is in the set
 * of live heaps. Every operation on a handle takes one global mutex, looks the handle up and then
 * works on that heap's table. Tests can queue allocation failures, which are shared by all heaps.
 */
#include "host/ovheap.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_map>
#include <unordered_set>

#include "standin/host/rx/resets.h"
#include "standin/host/rx/testing.h"

namespace {

struct Heap {
  SIZE_T maximumSize = 0;  // 0: no limit
  // Sum of the requested sizes, so a zero-byte block adds nothing.
  SIZE_T bytesInUse = 0;
  std::unordered_map<void*, SIZE_T> blocks;  // block -> requested size
};

std::mutex gMutex;
std::unordered_set<Heap*> gHeaps;
int gFailuresPending = 0;

// Compares the address with the known heaps without dereferencing it, so a foreign or destroyed
// handle yields null. The caller must hold gMutex.
Heap* liveHeap(HANDLE handle) {
  Heap* heap = static_cast<Heap*>(handle);
  return gHeaps.count(heap) != 0 ? heap : nullptr;
}

// Whether an allocation may go ahead: a pending test failure or the heap's
// limit refuses it.
bool mayAllocate(const Heap& heap, SIZE_T released, SIZE_T bytes) {
  // Each refused attempt uses up one pending failure, whichever heap it came from.
  if (gFailuresPending > 0) {
    --gFailuresPending;
    return false;
  }
  // A block being resized gives back its old size first: growing 60 to 100 under a limit of 100
  // counts as 60 - 60 + 100 and fits.
  return heap.maximumSize == 0 || heap.bytesInUse - released + bytes <= heap.maximumSize;
}

}  // namespace

HANDLE ovHeapCreate(DWORD, SIZE_T initialSize, SIZE_T maximumSize) {
  // The initial size is only checked against the limit; nothing is reserved.
  if (maximumSize != 0 && initialSize > maximumSize) return nullptr;
  Heap* heap = new Heap();
  heap->maximumSize = maximumSize;
  std::lock_guard lock(gMutex);
  gHeaps.insert(heap);
  return heap;
}

BOOL ovHeapDestroy(HANDLE handle) {
  std::lock_guard lock(gMutex);
  Heap* heap = liveHeap(handle);
  if (heap == nullptr) return FALSE;
  for (auto& [block, size] : heap->blocks) std::free(block);
  gHeaps.erase(heap);
  delete heap;
  return TRUE;
}

void* ovHeapAlloc(HANDLE handle, DWORD flags, SIZE_T bytes) {
  std::lock_guard lock(gMutex);
  Heap* heap = liveHeap(handle);
  if (heap == nullptr || !mayAllocate(*heap, 0, bytes)) return nullptr;
  // Zero bytes become one, so that the caller still gets a distinct non-null block. The table
  // records the size as 0.
  void* block = (flags & OV_HEAP_ZERO_MEMORY) != 0 ? std::calloc(1, bytes ? bytes : 1) : std::malloc(bytes ? bytes : 1);
  if (block == nullptr) return nullptr;
  heap->blocks.emplace(block, bytes);
  heap->bytesInUse += bytes;
  return block;
}

BOOL ovHeapFree(HANDLE handle, DWORD, void* block) {
  // Null succeeds before the handle is even looked at.
  if (block == nullptr) return TRUE;
  std::lock_guard lock(gMutex);
  Heap* heap = liveHeap(handle);
  if (heap == nullptr) return FALSE;
  auto it = heap->blocks.find(block);
  if (it == heap->blocks.end()) return FALSE;
  heap->bytesInUse -= it->second;
  heap->blocks.erase(it);
  std::free(block);
  return TRUE;
}

void* ovHeapReAlloc(HANDLE handle, DWORD flags, void* block, SIZE_T bytes) {
  std::lock_guard lock(gMutex);
  Heap* heap = liveHeap(handle);
  if (heap == nullptr) return nullptr;
  auto it = heap->blocks.find(block);
  if (it == heap->blocks.end()) return nullptr;
  const SIZE_T oldSize = it->second;
  // Only growth can be refused, so shrinking never uses up a pending failure.
  if (bytes > oldSize && !mayAllocate(*heap, oldSize, bytes)) return nullptr;
  void* moved = std::realloc(block, bytes ? bytes : 1);
  // A failed realloc leaves the old block valid, and its table entry has not been touched yet.
  if (moved == nullptr) return nullptr;
  if ((flags & OV_HEAP_ZERO_MEMORY) != 0 && bytes > oldSize)
    std::memset(static_cast<char*>(moved) + oldSize, 0, bytes - oldSize);
  // The block may have moved, so its entry is replaced under the new address.
  heap->blocks.erase(it);
  heap->blocks.emplace(moved, bytes);
  heap->bytesInUse = heap->bytesInUse - oldSize + bytes;
  return moved;
}

SIZE_T ovHeapSize(HANDLE handle, DWORD, const void* block) {
  std::lock_guard lock(gMutex);
  Heap* heap = liveHeap(handle);
  // Zero is a valid block size, so failure needs a different value.
  if (heap == nullptr) return static_cast<SIZE_T>(-1);
  auto it = heap->blocks.find(const_cast<void*>(block));
  return it != heap->blocks.end() ? it->second : static_cast<SIZE_T>(-1);
}

namespace standin::host::test {

void failNextHeapAllocations(int count) {
  std::lock_guard lock(gMutex);
  gFailuresPending = count > 0 ? count : 0;
}

int heapBlockCount(HANDLE handle) {
  std::lock_guard lock(gMutex);
  Heap* heap = liveHeap(handle);
  return heap != nullptr ? static_cast<int>(heap->blocks.size()) : -1;
}

}  // namespace standin::host::test

// Clears pending failures only; existing heaps stay alive and remain their creators' to destroy.
void standin::host::detail::resetHeaps() {
  std::lock_guard lock(gMutex);
  gFailuresPending = 0;
}
