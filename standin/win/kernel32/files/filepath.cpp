/*
 * Turns a Windows path into its full Windows form and a host path, and translates errors, times
 * and text between the two systems. A path is made canonical first, its names are checked next,
 * and only then is it mapped to the host, so the name check works on the full form with its root
 * known. After a failed host call, pathError turns errno into a Windows error and looks at the
 * parent folder when the file is missing. The functions keep no state of their own.
 */
#include "standin/win/kernel32/files/filepath.h"

#include <cerrno>

#include "standin/win/kernel32/paths/pathmap.h"
#include "win/errors.h"
#include "win/stringapi.h"

namespace standin::win {
namespace {

constexpr ULONGLONG kEpochDifference = 116444736000000000ULL;  // 1601 to 1970 in 100 ns

bool isSep(char16_t c) { return c == u'\\' || c == u'/'; }

}  // namespace

// Steps over the prefix, then over either two names (UNC) or a drive. "\\server\share\x" goes 2,
// 9, 15, and "\\?\C:\x" goes 4, 6, 7. The separator after the root counts when it is present.
size_t windowsRootLength(std::u16string_view full) {
  size_t pos = 0;
  bool unc = false;
  // Tested before the plain UNC form, which also starts with two separators and would take "?" for
  // a server name.
  if (full.substr(0, 4) == u"\\\\?\\") {
    pos = 4;
    if (full.substr(4, 4) == u"UNC\\") {
      pos = 8;
      unc = true;
    }
  } else if (full.size() >= 2 && isSep(full[0]) && isSep(full[1])) {
    pos = 2;
    unc = true;
  }
  if (unc) {
    for (int part = 0; part < 2; ++part) {  // server, then share
      while (pos < full.size() && !isSep(full[pos])) ++pos;
      if (pos < full.size()) ++pos;
    }
    return pos;
  }
  if (full.size() >= pos + 2 && full[pos + 1] == u':') {
    pos += 2;
    if (pos < full.size() && isSep(full[pos])) ++pos;
  }
  return pos;
}

namespace {

bool refusedCharacter(char16_t c, bool wildcard) {
  if (c < 32) return true;
  switch (c) {
    case u'<':
    case u'>':
    case u':':
    case u'"':
    case u'|':
      return true;
    case u'*':
    case u'?':
      return !wildcard;
    default:
      return false;
  }
}

// The scan starts after the root, so the drive's colon and the "?" of "\\?\" are not refused. With
// wildcards on, "C:\a\*.txt" passes, but "C:\a*\b" fails because its "*" stands before the last
// separator.
bool validNames(std::u16string_view full, bool wildcards) {
  size_t root = windowsRootLength(full);
  size_t lastSep = full.find_last_of(u"\\/");
  for (size_t i = root; i < full.size(); ++i) {
    bool inLast = lastSep == std::u16string_view::npos || i > lastSep;
    if (refusedCharacter(full[i], wildcards && inLast)) return false;
  }
  return true;
}

}  // namespace

// The steps fill `out` one by one, so out.windows may already be set when an error is returned.
// Use `out` only after a result of 0.
DWORD resolvePath(LPCWSTR path, ResolvedPath& out, bool wildcards) {
  if (path == nullptr || path[0] == 0) return ERROR_PATH_NOT_FOUND;
  DWORD error = 0;
  if (!canonicalPath(path, out.windows, error)) return error;
  if (!validNames(out.windows, wildcards)) return ERROR_INVALID_NAME;
  if (!toHostPath(out.windows, out.host, error)) return error;
  return 0;
}

std::string hostParent(const std::string& host) {
  size_t slash = host.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : host.substr(0, slash);
}

DWORD missingError(const std::string& host) {
  // Any failure to stat the parent, not just its absence, gives ERROR_PATH_NOT_FOUND, as does a
  // parent that is not a folder.
  struct stat st;
  if (stat(hostParent(host).c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return ERROR_FILE_NOT_FOUND;
  return ERROR_PATH_NOT_FOUND;
}

// Works from the number alone, so ENOENT always becomes ERROR_FILE_NOT_FOUND here. Callers that
// have the host path get the finer answer from pathError.
DWORD errorFromErrno(int error) {
  switch (error) {
    case 0:
      return ERROR_SUCCESS;
    case ENOENT:
      return ERROR_FILE_NOT_FOUND;
    case ENOTDIR:
      return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case EBUSY:
      return ERROR_ACCESS_DENIED;
    case EEXIST:
      return ERROR_FILE_EXISTS;
    case ENOTEMPTY:
      return ERROR_DIR_NOT_EMPTY;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return ERROR_DISK_FULL;
    case EMFILE:
    case ENFILE:
      return ERROR_TOO_MANY_OPEN_FILES;
    case ENAMETOOLONG:
      return ERROR_FILENAME_EXCED_RANGE;
    case EXDEV:
      return ERROR_NOT_SAME_DEVICE;
    case EBADF:
      return ERROR_INVALID_HANDLE;
    case EINVAL:
    case EFAULT:
      return ERROR_INVALID_PARAMETER;
    case ENOMEM:
      return ERROR_NOT_ENOUGH_MEMORY;
    case EWOULDBLOCK:
      return ERROR_SHARING_VIOLATION;
    default:
      return ERROR_GEN_FAILURE;
  }
}

// The Windows C runtime's table from Windows errors to errno values.
int errnoFromError(DWORD error) {
  // This is not the inverse of errorFromErrno: EWOULDBLOCK becomes ERROR_SHARING_VIOLATION (32),
  // which falls in the default range and comes back as EACCES.
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_NO_MORE_FILES:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_FILENAME_EXCED_RANGE:
      return ENOENT;
    case ERROR_TOO_MANY_OPEN_FILES:
      return EMFILE;
    case ERROR_ACCESS_DENIED:
    case ERROR_CURRENT_DIRECTORY:
    case ERROR_CANNOT_MAKE:
      return EACCES;
    case ERROR_INVALID_HANDLE:
      return EBADF;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
      return ENOMEM;
    case ERROR_NOT_SAME_DEVICE:
      return EXDEV;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return EEXIST;
    case ERROR_DISK_FULL:
      return ENOSPC;
    case ERROR_BROKEN_PIPE:
      return EPIPE;
    case ERROR_DIR_NOT_EMPTY:
      return ENOTEMPTY;
    default:
      // Write-protect to sharing-buffer errors (19 to 36) are access errors.
      return error >= 19 && error <= 36 ? EACCES : EINVAL;
  }
}

DWORD pathError(int error, const std::string& host) {
  if (error == ENOENT) return missingError(host);
  return errorFromErrno(error);
}

bool isRootPath(std::u16string_view full) {
  while (full.size() > 1 && isSep(full.back())) full.remove_suffix(1);
  // With trailing separators gone, a root is no longer than its own root length: "C:\" becomes
  // "C:", 2 against 2. "C:\a\" becomes "C:\a", 3 against 4, and is no root.
  return windowsRootLength(full) >= full.size();
}

FILETIME toFileTime(const timespec& time) {
  LONGLONG ticks = static_cast<LONGLONG>(time.tv_sec) * 10000000LL + time.tv_nsec / 100;
  // Times before 1601 are clamped to 0, since FILETIME is unsigned. For times between 1601 and
  // 1970 ticks is negative, and the unsigned addition wraps round to the right value.
  ULONGLONG value = ticks < -static_cast<LONGLONG>(kEpochDifference) ? 0 : kEpochDifference + ticks;
  return FILETIME{static_cast<DWORD>(value), static_cast<DWORD>(value >> 32)};
}

ULONGLONG fileTimeValue(const FILETIME& time) {
  // The high half is widened before the shift, because shifting a 32-bit value by 32 is undefined.
  return (static_cast<ULONGLONG>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

timespec fromFileTime(const FILETIME& time) {
  // The unsigned subtraction wraps for times before 1970, and the cast makes the result negative
  // again.
  LONGLONG ticks = static_cast<LONGLONG>(fileTimeValue(time) - kEpochDifference);
  timespec ts;
  ts.tv_sec = ticks / 10000000LL;
  ts.tv_nsec = (ticks % 10000000LL) * 100;
  // Division truncates toward zero, but tv_nsec must not be negative. Half a second before 1970 is
  // -5000000 ticks, giving 0 s and -500000000 ns, which becomes -1 s and 500000000 ns.
  if (ts.tv_nsec < 0) {
    ts.tv_nsec += 1000000000L;
    ts.tv_sec -= 1;
  }
  return ts;
}

std::u16string fromAnsi(const char* text) {
  int length = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
  // The length -1 makes the count include the NUL, which pop_back then drops. A failed conversion
  // still gets one unit, so pop_back has something to remove and the result is empty.
  std::u16string wide(length > 0 ? length : 1, u'\0');
  if (length > 0) MultiByteToWideChar(CP_ACP, 0, text, -1, wide.data(), length);
  wide.pop_back();
  return wide;
}

std::string toAnsi(std::u16string_view text) {
  // A source length of 0 is an error for WideCharToMultiByte, so empty text is answered here.
  // Other text is passed with its exact size, and the result needs no NUL removed.
  if (text.empty()) return std::string();
  int size = static_cast<int>(text.size());
  int length = WideCharToMultiByte(CP_ACP, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
  std::string narrow(length > 0 ? length : 0, '\0');
  if (length > 0) WideCharToMultiByte(CP_ACP, 0, text.data(), size, narrow.data(), length, nullptr, nullptr);
  return narrow;
}

DWORD copyOut(std::u16string_view text, LPWSTR buffer, DWORD size) {
  // The size must exceed the length to leave room for the NUL: three units of text with size 3
  // return 4 and copy nothing, while size 4 returns 3.
  if (buffer == nullptr || size <= text.size()) return static_cast<DWORD>(text.size() + 1);
  text.copy(buffer, text.size());
  buffer[text.size()] = 0;
  return static_cast<DWORD>(text.size());
}

}  // namespace standin::win
