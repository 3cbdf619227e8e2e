// The host's heaps, with the calling convention of the Windows heap functions.
// Each heap keeps its own blocks; destroying a heap frees every block still in
// it. The heap functions are safe to call from any thread.
#pragma once

#include "win/types.h"

// Flag of ovHeapAlloc and ovHeapReAlloc: new bytes are zero.
#define OV_HEAP_ZERO_MEMORY 0x00000008

// A new heap; maximumSize 0 lets it grow without limit, otherwise the bytes
// in use may not exceed it. options are accepted and have no effect. Null
// when initialSize exceeds a nonzero maximumSize.
HANDLE ovHeapCreate(DWORD options, SIZE_T initialSize, SIZE_T maximumSize);
// FALSE for a handle that is not a live heap.
BOOL ovHeapDestroy(HANDLE heap);
// Null when the heap is unknown, its limit would be passed, or memory is out.
void* ovHeapAlloc(HANDLE heap, DWORD flags, SIZE_T bytes);
// TRUE for null; FALSE (nothing freed) for a block that is not in the heap.
BOOL ovHeapFree(HANDLE heap, DWORD flags, void* block);
// The block resized, possibly moved; its contents are kept up to the smaller
// size. Null on failure, and the old block is then untouched.
void* ovHeapReAlloc(HANDLE heap, DWORD flags, void* block, SIZE_T bytes);
// The requested size of a block; (SIZE_T)-1 when the block is not in the heap.
SIZE_T ovHeapSize(HANDLE heap, DWORD flags, const void* block);
