// Process environment, process and thread ids, computer and user names, and
// the clock: tick counts, Sleep, the performance counter and calendar time.
#pragma once

#include <cstddef>
#include <ctime>

#include "win/types.h"

typedef int errno_t;
// The C runtime's 64-bit time type (glibc does not define it on 64-bit hosts).
typedef LONGLONG __time64_t;

// Environment. Names are case-insensitive; a change is also made to the POSIX
// environment, so that child processes inherit it.
DWORD GetEnvironmentVariableW(LPCWSTR lpName, LPWSTR lpBuffer, DWORD nSize);
BOOL SetEnvironmentVariableW(LPCWSTR lpName, LPCWSTR lpValue);
DWORD ExpandEnvironmentStringsW(LPCWSTR lpSrc, LPWSTR lpDst, DWORD nSize);
WCHAR* _wgetenv(const WCHAR* varname);
// The copy is allocated with malloc; the caller frees it with free.
errno_t _wdupenv_s(WCHAR** buffer, size_t* numberOfElements, const WCHAR* varname);
errno_t _wputenv_s(const WCHAR* varname, const WCHAR* value_string);

// Process and thread ids, and the names of this machine and its user.
#define MAX_COMPUTERNAME_LENGTH 15
#define UNLEN 256
DWORD GetCurrentThreadId();
DWORD GetCurrentProcessId();
BOOL GetComputerNameW(LPWSTR lpBuffer, LPDWORD nSize);
BOOL GetUserNameW(LPWSTR lpBuffer, LPDWORD pcbBuffer);

// Clock.
#ifndef INFINITE
#define INFINITE 0xFFFFFFFF
#endif
DWORD GetTickCount();
ULONGLONG GetTickCount64();
void Sleep(DWORD dwMilliseconds);
BOOL QueryPerformanceCounter(LARGE_INTEGER* lpPerformanceCount);
BOOL QueryPerformanceFrequency(LARGE_INTEGER* lpFrequency);
void GetSystemTime(LPSYSTEMTIME lpSystemTime);
void GetLocalTime(LPSYSTEMTIME lpSystemTime);
void GetSystemTimeAsFileTime(LPFILETIME lpSystemTimeAsFileTime);
BOOL FileTimeToSystemTime(const FILETIME* lpFileTime, LPSYSTEMTIME lpSystemTime);
BOOL SystemTimeToFileTime(const SYSTEMTIME* lpSystemTime, LPFILETIME lpFileTime);
BOOL FileTimeToLocalFileTime(const FILETIME* lpFileTime, LPFILETIME lpLocalFileTime);
BOOL LocalFileTimeToFileTime(const FILETIME* lpLocalFileTime, LPFILETIME lpFileTime);

// C runtime time in seconds since 1970-01-01 UTC. _mktime64 reads the fields
// as local time, normalises them and returns -1 outside 1970..3000.
__time64_t _time64(__time64_t* timer);
__time64_t _mktime64(struct tm* timeptr);

// number * numerator / denominator with a 64-bit intermediate, rounded half
// away from zero; -1 when the denominator is 0 or the result overflows.
int MulDiv(int nNumber, int nNumerator, int nDenominator);
