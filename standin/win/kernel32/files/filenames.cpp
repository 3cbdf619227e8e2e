// Path names: full, current, long (real spelling), and the system folders.
#include <sys/stat.h>

#include <cerrno>

#include "standin/common/text.h"
#include "standin/win/kernel32/files/filepath.h"
#include "standin/win/kernel32/paths/pathmap.h"
#include "standin/win/testing_system.h"
#include "win/errors.h"
#include "win/fileapi.h"

namespace {

bool isSep(char16_t c) { return c == u'\\' || c == u'/'; }

// The returned 0 serves both as the failed length of the DWORD functions and as FALSE for
// SetCurrentDirectoryW.
DWORD failWith(DWORD error) {
  SetLastError(error);
  return 0;
}

// The path with each component after the root spelled as it is on disk.
// Every component must exist.
DWORD longForm(std::u16string_view path, std::u16string& out) {
  // The root is copied as given; only the components behind it are looked up.
  size_t root = standin::win::windowsRootLength(path);
  out.assign(path.substr(0, root));
  size_t i = root;
  while (i < path.size()) {
    if (isSep(path[i])) {
      out += path[i++];
      continue;
    }
    size_t end = i;
    while (end < path.size() && !isSep(path[end])) ++end;
    std::u16string_view name = path.substr(i, end - i);
    // The component is appended as typed so that out is a full path to resolve, and is then
    // replaced from this position by the last part of the host path. Given "C:\DATA\a.TXT" and the
    // disk names "Data" and "a.txt", out grows to "C:\Data" and then "C:\Data\a.txt".
    size_t start = out.size();
    out += name;
    i = end;
    // These stay as written, since looking them up would put the real name of some folder in their
    // place.
    if (name == u"." || name == u"..") continue;
    standin::win::ResolvedPath where;
    if (DWORD error = standin::win::resolvePath(out.c_str(), where)) return error;
    struct stat st;
    // lstat does not follow links, so a link whose target is gone still counts as an existing
    // name.
    if (lstat(where.host.c_str(), &st) != 0) return ERROR_FILE_NOT_FOUND;
    out.replace(start, std::u16string::npos, standin::fromUtf8(where.host.substr(where.host.find_last_of('/') + 1)));
  }
  return 0;
}

UINT systemFolder(LPWSTR buffer, UINT size) {
  return standin::win::copyOut(standin::win::toWindowsPath(HF_SYSTEM_DIR), buffer, size);
}

}  // namespace

// Makes the path absolute by text alone as far as this function goes: it does not ask whether the
// file exists. The returned value is whatever copyOut reports for the caller's buffer.
DWORD GetFullPathNameW(LPCWSTR lpFileName, DWORD nBufferLength, LPWSTR lpBuffer, LPWSTR* lpFilePart) {
  if (lpFileName == nullptr) return failWith(ERROR_INVALID_PARAMETER);
  standin::win::FullPath full;
  DWORD error = 0;
  if (!standin::win::fullPath(lpFileName, full, error)) return failWith(error);
  // Cleared first, so it stays null when the path has no file part or did not fit.
  if (lpFilePart != nullptr) *lpFilePart = nullptr;
  DWORD result = standin::win::copyOut(full.text, lpBuffer, nBufferLength);
  // A result equal to the text length is taken as proof that the text was copied; only then may a
  // pointer into the caller's buffer be handed out.
  if (result == full.text.size() && lpFilePart != nullptr && full.filePart != standin::win::FullPath::npos)
    *lpFilePart = lpBuffer + full.filePart;
  return result;
}

DWORD GetCurrentDirectoryW(DWORD nBufferLength, LPWSTR lpBuffer) {
  return standin::win::copyOut(standin::win::currentDirectory(), lpBuffer, nBufferLength);
}

// The folder is resolved and looked up before the change, so a missing path gets its specific
// error from pathError and the current directory stays as it was.
BOOL SetCurrentDirectoryW(LPCWSTR lpPathName) {
  if (lpPathName == nullptr) return failWith(ERROR_INVALID_PARAMETER);
  standin::win::ResolvedPath where;
  if (DWORD error = standin::win::resolvePath(lpPathName, where)) return failWith(error);
  struct stat st;
  if (stat(where.host.c_str(), &st) != 0) return failWith(standin::win::pathError(errno, where.host));
  DWORD error = 0;
  if (!standin::win::setCurrentDirectory(where.windows, error)) return failWith(error);
  return TRUE;
}

DWORD GetLongPathNameW(LPCWSTR lpszShortPath, LPWSTR lpszLongPath, DWORD cchBuffer) {
  if (lpszShortPath == nullptr) return failWith(ERROR_INVALID_PARAMETER);
  // Refused here because longForm has no component to check in an empty path and would report
  // success.
  if (lpszShortPath[0] == 0) return failWith(ERROR_PATH_NOT_FOUND);
  std::u16string path;
  if (DWORD error = longForm(lpszShortPath, path)) return failWith(error);
  return standin::win::copyOut(path, lpszLongPath, cchBuffer);
}

UINT GetSystemDirectoryW(LPWSTR lpBuffer, UINT uSize) { return systemFolder(lpBuffer, uSize); }
namespace {
// The Windows folder a test set (a host folder); empty for the system folder.
std::string& windowsFolder() {
  static std::string folder;
  return folder;
}
}  // namespace

// Falls back to the system folder until a test sets another one. Setting an empty string brings
// the fallback back.
UINT GetWindowsDirectoryW(LPWSTR lpBuffer, UINT uSize) {
  if (windowsFolder().empty()) return systemFolder(lpBuffer, uSize);
  return standin::win::copyOut(standin::win::toWindowsPath(windowsFolder()), lpBuffer, uSize);
}

void standin::win::test::setWindowsFolder(const std::string& hostFolder) { windowsFolder() = hostFolder; }
