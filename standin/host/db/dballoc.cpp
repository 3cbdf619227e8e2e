/*
 * Pairs malloc with free; a size of zero yields null.
 */
#include "host/dballoc.h"

#include <cstdlib>

void* ovdbAlloc(size_t size) { return size == 0 ? nullptr : std::malloc(size); }

void ovdbFree(void* block) { std::free(block); }
