// Semaphores and waiting on them. A named semaphore is one object for every
// process that opens its name; an unnamed one belongs to its process.
#pragma once

#include "win/types.h"

// Access rights.
#ifndef SYNCHRONIZE
#define SYNCHRONIZE 0x00100000
#endif
#define SEMAPHORE_MODIFY_STATE 0x0002
#define SEMAPHORE_ALL_ACCESS 0x001F0003

// Results of the wait functions.
#define WAIT_OBJECT_0 0x00000000
#define WAIT_TIMEOUT 0x00000102
#define WAIT_FAILED (static_cast<DWORD>(0xFFFFFFFF))
#ifndef INFINITE
#define INFINITE 0xFFFFFFFF
#endif

extern "C++" {

// Creates the semaphore, or opens it when the name exists already (the last
// error is then ERROR_ALREADY_EXISTS and the counts given are not used). The
// handle has SEMAPHORE_ALL_ACCESS. Close it with CloseHandle.
HANDLE CreateSemaphoreW(LPSECURITY_ATTRIBUTES lpSemaphoreAttributes, LONG lInitialCount, LONG lMaximumCount,
                        LPCWSTR lpName);
// NULL with ERROR_FILE_NOT_FOUND when no semaphore has the name.
HANDLE OpenSemaphoreW(DWORD dwDesiredAccess, BOOL bInheritHandle, LPCWSTR lpName);
// Adds lReleaseCount to the count; fails with ERROR_TOO_MANY_POSTS, leaving
// the count as it is, when that would pass the maximum. Needs
// SEMAPHORE_MODIFY_STATE.
BOOL ReleaseSemaphore(HANDLE hSemaphore, LONG lReleaseCount, LONG* lpPreviousCount);
// Takes one from the count, waiting up to dwMilliseconds (INFINITE: no limit)
// while it is 0. Needs SYNCHRONIZE.
DWORD WaitForSingleObject(HANDLE hHandle, DWORD dwMilliseconds);

}  // extern "C++"
