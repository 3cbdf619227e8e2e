// The kernel heap: the C heap, or the host's heap once its callbacks are
// installed. Each block remembers which heap it came from.
#include "kernel/heap.h"

#include <cstdlib>
#include <new>

#include "standin/kernel/model/api_call.h"
#include "standin/kernel/model/testing_heap.h"

namespace {
struct host_heap {
  heap_create_fn create = nullptr;
  heap_destroy_fn destroy = nullptr;
  heap_alloc_fn alloc = nullptr;
  heap_free_fn free = nullptr;
  heap_realloc_fn realloc = nullptr;
  heap_size_fn size = nullptr;
  void* handle = nullptr;
};
host_heap g_host;
int g_host_blocks = 0;
bool g_refuse_next = false;  // test interface: the next allocation fails

// Block header: which heap, and the heap handle for host blocks.
struct alignas(std::max_align_t) block_header {
  int from_host;
  void* heap;
};
}  // namespace

void* acis_allocate(size_t size, AcisMemType, AcisMemCall, const char*, int, int*) {
  if (g_refuse_next) {
    g_refuse_next = false;
    throw std::bad_alloc();
  }
  block_header* h;
  if (g_host.alloc) {
    h = static_cast<block_header*>(g_host.alloc(g_host.handle, size + sizeof(block_header)));
    if (!h) throw std::bad_alloc();
    h->from_host = 1;
    h->heap = g_host.handle;
    ++g_host_blocks;
  } else {
    h = static_cast<block_header*>(std::malloc(size + sizeof(block_header)));
    if (!h) throw std::bad_alloc();
    h->from_host = 0;
    h->heap = nullptr;
  }
  return h + 1;
}

void acis_discard(void* pointer, AcisMemCall, size_t) {
  if (!pointer) return;
  block_header* h = static_cast<block_header*>(pointer) - 1;
  if (h->from_host) {
    // The callbacks stay known while host blocks are alive (see below).
    g_host.free(h->heap, h);
    --g_host_blocks;
  } else {
    std::free(h);
  }
}

void initialize_heap_callbacks(heap_create_fn create, heap_destroy_fn destroy, heap_alloc_fn alloc, heap_free_fn free,
                               heap_realloc_fn realloc, heap_size_fn size) {
  note_call("initialize_heap_callbacks");
  bool all = create && destroy && alloc && free && realloc && size;
  if (g_host.alloc && g_host_blocks == 0) {
    g_host.destroy(g_host.handle);
    g_host = host_heap();
  }
  if (!all) {
    // New blocks come from the C heap; live host blocks still go back to the host.
    g_host.alloc = nullptr;
    return;
  }
  g_host = host_heap{create, destroy, alloc, free, realloc, size, nullptr};
  g_host.handle = create();
}

void* ACIS_OBJECT::operator new(size_t size) { return acis_allocate(size, eDefault, eNew); }
void* ACIS_OBJECT::operator new[](size_t size) { return acis_allocate(size, eDefault, eNewArray); }
void ACIS_OBJECT::operator delete(void* p) noexcept { acis_discard(p, eDelete); }
void ACIS_OBJECT::operator delete[](void* p) noexcept { acis_discard(p, eDeleteArray); }

namespace standin::kernel::test {
void refuse_next_allocation(bool on) { g_refuse_next = on; }
}  // namespace standin::kernel::test
