// Task memory (CoTaskMemAlloc and friends) and the IMalloc object over it.
// Each block carries its size; the live blocks are known, so DidAlloc can
// answer and a foreign pointer passed to Free is left alone.
#include "com/taskmem.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_set>

#include "standin/com/faults.h"

namespace {

// Sits directly before the caller's data. The alignment pads the header to 16 bytes, so the data
// behind it is 16-byte aligned whenever the block from malloc is.
struct alignas(16) BlockHeader {
  SIZE_T size;
};

std::mutex blocksLock;
std::unordered_set<void*>& liveBlocks() {
  static auto* blocks = new std::unordered_set<void*>();  // outlives every static destructor
  return *blocks;
}

// Valid only for pointers that allocate returned; for others the bytes in front are not a header.
BlockHeader* headerOf(void* pv) { return static_cast<BlockHeader*>(pv) - 1; }

bool isLive(void* pv) {
  std::lock_guard<std::mutex> guard(blocksLock);
  return liveBlocks().count(pv) != 0;
}

// Returns the address just past the header and records it as live. The size check keeps header
// plus cb from wrapping round to a small allocation. A cb of 0 still yields a real block of size
// 0.
void* allocate(SIZE_T cb) {
  if (standin::com::allocationFails() || cb > SIZE_MAX - sizeof(BlockHeader)) return nullptr;
  auto* header = static_cast<BlockHeader*>(std::malloc(sizeof(BlockHeader) + cb));
  if (!header) return nullptr;
  header->size = cb;
  void* data = header + 1;
  std::lock_guard<std::mutex> guard(blocksLock);
  liveBlocks().insert(data);
  return data;
}

void release(void* pv) {
  {
    std::lock_guard<std::mutex> guard(blocksLock);
    // The erase is also the test for ownership: a foreign or already freed pointer is not in the
    // set and is left untouched.
    if (liveBlocks().erase(pv) == 0) return;
  }
  std::free(headerOf(pv));
}

// A single static object without a reference count; its memory methods forward to the functions
// below, so both ways share one set of blocks.
class TaskAllocator final : public IMalloc {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, iid_of<IMalloc>())) {
      *ppv = static_cast<IMalloc*>(this);
      return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  // The allocator lives as long as the process.
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  // The constant is never 0, so callers do not take the object for destroyed.
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  void* STDMETHODCALLTYPE Alloc(SIZE_T cb) override { return CoTaskMemAlloc(cb); }
  void* STDMETHODCALLTYPE Realloc(void* pv, SIZE_T cb) override { return CoTaskMemRealloc(pv, cb); }
  void STDMETHODCALLTYPE Free(void* pv) override { CoTaskMemFree(pv); }
  SIZE_T STDMETHODCALLTYPE GetSize(void* pv) override {
    // Liveness comes first, because the header of an unknown pointer must not be read.
    if (!pv || !isLive(pv)) return static_cast<SIZE_T>(-1);
    return headerOf(pv)->size;
  }
  int STDMETHODCALLTYPE DidAlloc(void* pv) override {
    if (!pv) return -1;
    return isLive(pv) ? 1 : 0;
  }
  void STDMETHODCALLTYPE HeapMinimize() override {}
};

TaskAllocator allocator;

}  // namespace

LPVOID CoTaskMemAlloc(SIZE_T cb) { return allocate(cb); }

// Null acts as an allocation and size 0 as a free. Otherwise the data moves to a new block even
// when shrinking, so the old pointer is invalid after success.
LPVOID CoTaskMemRealloc(LPVOID pv, SIZE_T cb) {
  if (!pv) return allocate(cb);
  if (cb == 0) {
    release(pv);
    return nullptr;
  }
  if (!isLive(pv)) return nullptr;
  void* grown = allocate(cb);
  if (!grown) return nullptr;  // the old block stays valid
  SIZE_T old = headerOf(pv)->size;
  // Copies the smaller size: 8 bytes when going from 8 to 64, and 4 when going from 8 to 4.
  std::memcpy(grown, pv, old < cb ? old : cb);
  release(pv);
  return grown;
}

void CoTaskMemFree(LPVOID pv) {
  if (pv) release(pv);
}

// The output is cleared before the context is checked, so a refused context leaves null behind.
HRESULT CoGetMalloc(DWORD dwMemContext, LPMALLOC* ppMalloc) {
  if (!ppMalloc) return E_INVALIDARG;
  *ppMalloc = nullptr;
  if (dwMemContext != MEMCTX_TASK) return E_INVALIDARG;
  *ppMalloc = &allocator;
  return S_OK;
}

HRESULT SHGetMalloc(LPMALLOC* ppMalloc) {
  if (!ppMalloc) return E_INVALIDARG;
  *ppMalloc = &allocator;
  return S_OK;
}
