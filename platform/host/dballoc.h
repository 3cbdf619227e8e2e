// The database library's allocator: text and buffers that the database hands
// to callers (a string read from a filer, for one) come from ovdbAlloc and go
// back through ovdbFree.
#pragma once

#include <cstddef>

// Null when size is 0 or memory is out.
void* ovdbAlloc(size_t size);
// Null is accepted.
void ovdbFree(void* block);
