// The operating-system version a program without a compatibility manifest
// is told.
#include <mutex>
#include <cstring>

#include "standin/win/testing_system.h"

#include "win/errors.h"
#include "win/sysinfo.h"

namespace {

struct Version {
  DWORD major = 6, minor = 2, build = 9200;
};
std::mutex versionMutex;
Version version;

// Returns a copy made under the lock, so a caller never sees the major number of one setting with
// the build of another.
Version current() {
  std::lock_guard lock(versionMutex);
  return version;
}

void setVersion(const Version& v) {
  std::lock_guard lock(versionMutex);
  version = v;
}

}  // namespace

BOOL GetVersionExW(LPOSVERSIONINFOW lpVersionInformation) {
  if (lpVersionInformation == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const DWORD size = lpVersionInformation->dwOSVersionInfoSize;
  // The caller must fill in the size before the call, as it alone tells which of the two records
  // the pointer leads to.
  if (size != sizeof(OSVERSIONINFOW) && size != sizeof(OSVERSIONINFOEXW)) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  // Clears exactly the record the caller announced, keeping its size field; the service pack
  // fields therefore read as zero.
  std::memset(reinterpret_cast<unsigned char*>(lpVersionInformation) + sizeof(DWORD), 0, size - sizeof(DWORD));
  const Version v = current();
  lpVersionInformation->dwMajorVersion = v.major;
  lpVersionInformation->dwMinorVersion = v.minor;
  lpVersionInformation->dwBuildNumber = v.build;
  lpVersionInformation->dwPlatformId = VER_PLATFORM_WIN32_NT;
  // Only the larger record has this field; writing it to the smaller one would run past its end.
  if (size == sizeof(OSVERSIONINFOEXW)) {
    reinterpret_cast<OSVERSIONINFOEXW*>(lpVersionInformation)->wProductType = VER_NT_WORKSTATION;
  }
  return TRUE;
}

namespace standin::win::test {

void setOsVersion(DWORD major, DWORD minor, DWORD build) { setVersion(Version{major, minor, build}); }
// An empty Version takes the member defaults, 6.2 build 9200.
void resetOsVersion() { setVersion(Version{}); }

}  // namespace standin::win::test
