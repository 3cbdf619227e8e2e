// The kernel heap. Kernel objects (entities, lists) are allocated here; the
// host may route it to its own heap with initialize_heap_callbacks.
#pragma once

#include <cstddef>

enum AcisMemType { eDefault = 0, eSession = 1, eDocument = 2, eTemporary = 3 };
enum AcisMemCall {
  eMalloc = 0,
  eNew = 1,
  eNewArray = 2,
  eDelete = 3,
  eDeleteArray = 4,
  eFree = 5,
  eBs3Block = 15  // arrays the B-spline routines hand out
};

void* acis_allocate(size_t size, AcisMemType type = eDefault, AcisMemCall call = eMalloc, const char* file = nullptr,
                    int line = 0, int* index = nullptr);
void acis_discard(void* pointer, AcisMemCall call = eFree, size_t size = 0);

// Host heap functions: a heap handle from create, freed by destroy.
using heap_create_fn = void* (*)();
using heap_destroy_fn = void (*)(void* heap);
using heap_alloc_fn = void* (*)(void* heap, size_t size);
using heap_free_fn = void (*)(void* heap, void* block);
using heap_realloc_fn = void* (*)(void* heap, void* block, size_t size);
using heap_size_fn = size_t (*)(void* heap, const void* block);

// Routes new kernel allocations to the host's heap (all six non-null), or back
// to the C heap (all null). Blocks go back to the heap that gave them.
void initialize_heap_callbacks(heap_create_fn create, heap_destroy_fn destroy, heap_alloc_fn alloc, heap_free_fn free,
                               heap_realloc_fn realloc, heap_size_fn size);

// Base of every object the kernel allocates: new and delete use the kernel heap.
class ACIS_OBJECT {
 public:
  static void* operator new(size_t size);
  static void* operator new[](size_t size);
  static void operator delete(void* p) noexcept;
  static void operator delete[](void* p) noexcept;
  static void* operator new(size_t, void* place) noexcept { return place; }
  static void operator delete(void*, void*) noexcept {}
};

namespace Yvk_heap {
template <class T, class... A>
T* make(A&&... args) {
  void* p = acis_allocate(sizeof(T), eDefault, eNew);
  try {
    return new (p) T(static_cast<A&&>(args)...);
  } catch (...) {
    acis_discard(p, eDelete, sizeof(T));
    throw;
  }
}
template <class T>
void destroy(T* p) {
  if (p) {
    p->~T();
    acis_discard(p, eDelete, sizeof(T));
  }
}
}  // namespace Yvk_heap
