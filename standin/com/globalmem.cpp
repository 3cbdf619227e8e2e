// Global memory blocks. A fixed block's handle is its address; a moveable
// block's handle is a token of its own. Every live handle is in one table.
#include "com/globalmem.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_map>

#include "standin/com/faults.h"
#include "win/errors.h"

namespace {

// Bookkeeping for one live handle: data is what GlobalLock returns, and size is the byte count
// asked for. Fixed blocks keep locks at 0.
struct Block {
  void* data = nullptr;
  SIZE_T size = 0;
  bool moveable = false;
  int locks = 0;
};

std::mutex blocksLock;
std::unordered_map<HGLOBAL, Block>& blocks() {
  static auto* table = new std::unordered_map<HGLOBAL, Block>();  // outlives every static destructor
  return *table;
}

// Zero bytes become one, because calloc may return null for an empty request and the caller would
// take that for a failure.
void* allocZeroed(SIZE_T bytes) { return std::calloc(bytes ? bytes : 1, 1); }

}  // namespace

HGLOBAL GlobalAlloc(UINT uFlags, SIZE_T dwBytes) {
  void* data = standin::com::allocationFails() ? nullptr : allocZeroed(dwBytes);
  if (!data) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  bool moveable = (uFlags & GMEM_MOVEABLE) != 0;
  HGLOBAL handle = data;
  if (moveable) {
    // The one-byte allocation exists for its address: while it stays allocated the heap gives that
    // address to nothing else, and the handle stays the same when the data moves.
    handle = std::malloc(1);
    if (!handle) {
      std::free(data);
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return nullptr;
    }
  }
  std::lock_guard<std::mutex> guard(blocksLock);
  blocks()[handle] = Block{data, dwBytes, moveable, 0};
  return handle;
}

HGLOBAL GlobalReAlloc(HGLOBAL hMem, SIZE_T dwBytes, UINT uFlags) {
  std::lock_guard<std::mutex> guard(blocksLock);
  auto it = blocks().find(hMem);
  if (it == blocks().end()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  Block& block = it->second;
  if (!block.moveable && dwBytes > block.size && !(uFlags & GMEM_MOVEABLE)) {
    // A fixed block cannot grow where it is.
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  void* data = standin::com::allocationFails() ? nullptr : std::realloc(block.data, dwBytes ? dwBytes : 1);
  if (!data) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  // realloc leaves added bytes unset, so growing from 10 to 16 clears bytes 10 to 15. block.size
  // must still hold the old size here.
  if (dwBytes > block.size) std::memset(static_cast<char*>(data) + block.size, 0, dwBytes - block.size);
  block.data = data;
  block.size = dwBytes;
  if (block.moveable) return hMem;
  // A fixed block is keyed by its address, so the entry is filed again under the new one. The copy
  // is needed because erase destroys what block refers to.
  Block moved = block;
  blocks().erase(it);
  blocks()[data] = moved;
  return data;
}

LPVOID GlobalLock(HGLOBAL hMem) {
  std::lock_guard<std::mutex> guard(blocksLock);
  auto it = blocks().find(hMem);
  if (it == blocks().end()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  if (it->second.moveable) ++it->second.locks;
  return it->second.data;
}

BOOL GlobalUnlock(HGLOBAL hMem) {
  std::lock_guard<std::mutex> guard(blocksLock);
  auto it = blocks().find(hMem);
  if (it == blocks().end()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  Block& block = it->second;
  // Two locks drop to one and return TRUE; one drops to zero and falls through to FALSE with
  // NO_ERROR, which tells a full unlock from a bad handle.
  if (block.locks > 0 && --block.locks > 0) return TRUE;
  SetLastError(NO_ERROR);
  return FALSE;
}

SIZE_T GlobalSize(HGLOBAL hMem) {
  std::lock_guard<std::mutex> guard(blocksLock);
  auto it = blocks().find(hMem);
  if (it == blocks().end()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  return it->second.size;
}

HGLOBAL GlobalFree(HGLOBAL hMem) {
  if (!hMem) return nullptr;
  Block block;
  {
    std::lock_guard<std::mutex> guard(blocksLock);
    auto it = blocks().find(hMem);
    if (it == blocks().end()) {
      SetLastError(ERROR_INVALID_HANDLE);
      return hMem;
    }
    block = it->second;
    // The entry goes before the memory does. In the other order another thread could be given the
    // same address and have its new entry erased.
    blocks().erase(it);
  }
  std::free(block.data);
  if (block.moveable) std::free(hMem);
  return nullptr;
}
