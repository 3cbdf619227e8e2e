// The operating-system version a program without a compatibility manifest
// is told.
#include <cstring>

#include "win/errors.h"
#include "win/sysinfo.h"

BOOL GetVersionExW(LPOSVERSIONINFOW lpVersionInformation) {
  if (lpVersionInformation == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const DWORD size = lpVersionInformation->dwOSVersionInfoSize;
  // The caller must fill in the size field first; it decides which of the two structures is
  // written.
  if (size != sizeof(OSVERSIONINFOW) && size != sizeof(OSVERSIONINFOEXW)) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  // Clearing starts after the size field, which keeps its value. Fields not set below read as
  // zero.
  std::memset(reinterpret_cast<unsigned char*>(lpVersionInformation) + sizeof(DWORD), 0, size - sizeof(DWORD));
  // Version 6.2, build 9200, is Windows 8.
  lpVersionInformation->dwMajorVersion = 6;
  lpVersionInformation->dwMinorVersion = 2;
  lpVersionInformation->dwBuildNumber = 9200;
  lpVersionInformation->dwPlatformId = VER_PLATFORM_WIN32_NT;
  // The product type exists only in the larger structure; writing it into the smaller one would
  // run past its end.
  if (size == sizeof(OSVERSIONINFOEXW)) {
    reinterpret_cast<OSVERSIONINFOEXW*>(lpVersionInformation)->wProductType = VER_NT_WORKSTATION;
  }
  return TRUE;
}
