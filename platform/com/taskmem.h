// COM task memory: the allocator that COM functions use for memory handed to
// callers (strings from StringFromCLSID, buffers passed across interfaces),
// and the same allocator as the IMalloc object of CoGetMalloc and the shell's
// SHGetMalloc.
#pragma once

#include "com/unknwn.h"

struct IMalloc : IUnknown {
  HF_COM_INTERFACE(IMalloc, "00000002-0000-0000-C000-000000000046")
  virtual void* STDMETHODCALLTYPE Alloc(SIZE_T cb) = 0;
  virtual void* STDMETHODCALLTYPE Realloc(void* pv, SIZE_T cb) = 0;
  virtual void STDMETHODCALLTYPE Free(void* pv) = 0;
  // The size of a block, or (SIZE_T)-1 for NULL.
  virtual SIZE_T STDMETHODCALLTYPE GetSize(void* pv) = 0;
  // 1 when the block comes from this allocator, 0 when not, -1 for NULL.
  virtual int STDMETHODCALLTYPE DidAlloc(void* pv) = 0;
  virtual void STDMETHODCALLTYPE HeapMinimize() = 0;
};
typedef IMalloc* LPMALLOC;

#define MEMCTX_TASK 1

extern "C++" {
// NULL when the memory cannot be had. CoTaskMemRealloc(NULL, n) allocates;
// CoTaskMemRealloc(p, 0) frees and returns NULL. CoTaskMemFree(NULL) does
// nothing.
LPVOID CoTaskMemAlloc(SIZE_T cb);
LPVOID CoTaskMemRealloc(LPVOID pv, SIZE_T cb);
void CoTaskMemFree(LPVOID pv);
// Only MEMCTX_TASK (E_INVALIDARG otherwise).
HRESULT CoGetMalloc(DWORD dwMemContext, LPMALLOC* ppMalloc);
HRESULT SHGetMalloc(LPMALLOC* ppMalloc);
}
