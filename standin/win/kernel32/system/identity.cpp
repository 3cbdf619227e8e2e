// Process and thread ids, and the computer and user names: the host's, or
// names a test sets.
#include <pwd.h>
#include <sys/types.h>
#include <unistd.h>

#include <cstdlib>
#include <mutex>
#include <string>

#include "standin/common/text.h"
#include "standin/win/testing_system.h"
#include "win/errors.h"
#include "win/system.h"

namespace {

std::mutex namesMutex;
std::u16string computerOverride;
std::u16string userOverride;

// The NetBIOS form Windows reports: the host name up to its first dot, in
// upper case, at most MAX_COMPUTERNAME_LENGTH characters.
std::u16string hostComputerName() {
  char name[256] = {};
  if (gethostname(name, sizeof name - 1) != 0) return u"LOCALHOST";
  std::string host(name);
  host = host.substr(0, host.find('.'));
  std::u16string wide = standin::upper(standin::fromUtf8(host));
  return wide.substr(0, MAX_COMPUTERNAME_LENGTH);
}

std::u16string hostUserName() {
  passwd pw{};
  passwd* found = nullptr;
  char buf[4096];
  if (getpwuid_r(geteuid(), &pw, buf, sizeof buf, &found) == 0 && found && found->pw_name && *found->pw_name) {
    return standin::fromUtf8(found->pw_name);
  }
  if (const char* user = std::getenv("USER"); user && *user) return standin::fromUtf8(user);
  return standin::fromUtf8(std::to_string(geteuid()));
}

}  // namespace

DWORD GetCurrentThreadId() { return static_cast<DWORD>(gettid()); }

DWORD GetCurrentProcessId() { return static_cast<DWORD>(getpid()); }

// On success *nSize is the length without the terminator; a buffer that is
// too small gives ERROR_BUFFER_OVERFLOW and the size needed with it.
BOOL GetComputerNameW(LPWSTR lpBuffer, LPDWORD nSize) {
  if (!nSize) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::u16string name;
  {
    std::lock_guard lock(namesMutex);
    name = computerOverride.empty() ? hostComputerName() : computerOverride;
  }
  if (!lpBuffer || *nSize <= name.size()) {
    *nSize = static_cast<DWORD>(name.size() + 1);
    SetLastError(ERROR_BUFFER_OVERFLOW);
    return FALSE;
  }
  name.copy(lpBuffer, name.size());
  lpBuffer[name.size()] = 0;
  *nSize = static_cast<DWORD>(name.size());
  return TRUE;
}

// Unlike GetComputerNameW, *pcbBuffer counts the terminator on success; a
// buffer that is too small gives ERROR_INSUFFICIENT_BUFFER.
BOOL GetUserNameW(LPWSTR lpBuffer, LPDWORD pcbBuffer) {
  if (!pcbBuffer) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::u16string name;
  {
    std::lock_guard lock(namesMutex);
    name = userOverride.empty() ? hostUserName() : userOverride;
  }
  const DWORD needed = static_cast<DWORD>(name.size() + 1);
  if (!lpBuffer || *pcbBuffer < needed) {
    *pcbBuffer = needed;
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  name.copy(lpBuffer, name.size());
  lpBuffer[name.size()] = 0;
  *pcbBuffer = needed;
  return TRUE;
}

namespace standin::win::test {

void setComputerName(std::u16string_view name) {
  std::lock_guard lock(namesMutex);
  computerOverride = name;
}

void setUserName(std::u16string_view name) {
  std::lock_guard lock(namesMutex);
  userOverride = name;
}

}  // namespace standin::win::test
