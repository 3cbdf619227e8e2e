// Global memory blocks (HGLOBAL), the memory that streams on memory live in.
// A GMEM_FIXED block's handle is its address; a GMEM_MOVEABLE block's handle
// is not, and GlobalLock gives its address.
#pragma once

#include "win/types.h"

typedef HANDLE HGLOBAL;

#define GMEM_FIXED 0x0000
#define GMEM_MOVEABLE 0x0002
#define GMEM_NODISCARD 0x0020
#define GMEM_ZEROINIT 0x0040
#define GMEM_SHARE 0x2000
#define GMEM_DDESHARE GMEM_SHARE
#define GHND (GMEM_MOVEABLE | GMEM_ZEROINIT)
#define GPTR (GMEM_FIXED | GMEM_ZEROINIT)

extern "C++" {
// NULL (with ERROR_NOT_ENOUGH_MEMORY) when the memory cannot be had.
HGLOBAL GlobalAlloc(UINT uFlags, SIZE_T dwBytes);
// A moveable block keeps its handle; GMEM_ZEROINIT zeroes the bytes added.
HGLOBAL GlobalReAlloc(HGLOBAL hMem, SIZE_T dwBytes, UINT uFlags);
// NULL with ERROR_INVALID_HANDLE for a handle that is not a live block.
LPVOID GlobalLock(HGLOBAL hMem);
// TRUE while the block stays locked; FALSE (last error 0) when it is unlocked.
BOOL GlobalUnlock(HGLOBAL hMem);
// 0 for a handle that is not a live block.
SIZE_T GlobalSize(HGLOBAL hMem);
// NULL when freed; the handle (ERROR_INVALID_HANDLE) otherwise.
HGLOBAL GlobalFree(HGLOBAL hMem);
}
