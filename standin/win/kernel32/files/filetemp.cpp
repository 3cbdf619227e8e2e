// The temporary folder and unique temporary file names.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "standin/common/text.h"
#include "standin/win/kernel32/files/fileobject.h"
#include "standin/win/kernel32/files/filepath.h"
#include "standin/win/kernel32/paths/pathmap.h"
#include "win/errors.h"
#include "win/fileapi.h"

namespace {

// TMP, else TEMP, else /tmp. A value that starts with "/" is a host path,
// any other a Windows path.
std::u16string tempFolder() {
  std::u16string folder;
  for (const char* name : {"TMP", "TEMP"}) {
    const char* value = std::getenv(name);
    if (value == nullptr || value[0] == 0) continue;
    if (value[0] == '/') {
      folder = standin::win::toWindowsPath(value);
    } else {
      DWORD error = 0;
      if (!standin::win::canonicalPath(standin::fromUtf8(value), folder, error)) continue;
    }
    break;
  }
  if (folder.empty()) folder = standin::win::toWindowsPath("/tmp");
  if (folder.back() != u'\\') folder += u'\\';
  return folder;
}

// The number a system-chosen name starts from: the low 16 bits of a clock,
// never one of the last few handed out.
UINT firstUnique() {
  static std::mutex mutex;
  static UINT last = 0;
  std::lock_guard lock(mutex);
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch());
  UINT number = static_cast<UINT>(ms.count()) & 0xFFFF;
  if (static_cast<UINT>(last - number) < 10) number = last + 1;
  number &= 0xFFFF;
  if (number == 0) number = 1;
  last = number;
  return number;
}

std::u16string nameFor(const std::u16string& stem, UINT unique) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "%X.tmp", unique);
  return stem + standin::fromUtf8(digits);
}

UINT failWith(DWORD error) {
  SetLastError(error);
  return 0;
}

}  // namespace

DWORD GetTempPathW(DWORD nBufferLength, LPWSTR lpBuffer) {
  return standin::win::copyOut(tempFolder(), lpBuffer, nBufferLength);
}

DWORD GetTempPathA(DWORD nBufferLength, LPSTR lpBuffer) {
  std::string folder = standin::win::toAnsi(tempFolder());
  if (lpBuffer == nullptr || nBufferLength <= folder.size()) return static_cast<DWORD>(folder.size() + 1);
  std::memcpy(lpBuffer, folder.c_str(), folder.size() + 1);
  return static_cast<DWORD>(folder.size());
}

// The name is the folder, "\", up to three characters of the prefix, the
// unique number in hexadecimal and ".tmp". With a unique number of 0 numbers
// are tried from a clock value until a new file can be made; otherwise only
// the name is formed.
UINT GetTempFileNameW(LPCWSTR lpPathName, LPCWSTR lpPrefixString, UINT uUnique, LPWSTR lpTempFileName) {
  if (lpPathName == nullptr || lpTempFileName == nullptr) return failWith(ERROR_INVALID_PARAMETER);
  std::u16string stem(lpPathName);
  if (stem.size() > MAX_PATH - 14) return failWith(ERROR_BUFFER_OVERFLOW);
  DWORD attributes = GetFileAttributesW(lpPathName);
  if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    return failWith(ERROR_DIRECTORY);
  }
  if (stem.empty() || (stem.back() != u'\\' && stem.back() != u'/')) stem += u'\\';
  if (lpPrefixString != nullptr) stem += std::u16string_view(lpPrefixString).substr(0, 3);

  UINT unique = uUnique & 0xFFFF;
  std::u16string name;
  if (unique != 0) {
    name = nameFor(stem, unique);
  } else {
    UINT start = firstUnique();
    unique = start;
    for (;;) {
      name = nameFor(stem, unique);
      DWORD error = 0;
      if (standin::win::openFile(name.c_str(), GENERIC_WRITE, 0, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, error)) break;
      if (error != ERROR_FILE_EXISTS && error != ERROR_SHARING_VIOLATION) return failWith(error);
      unique = (unique & 0xFFFF) == 0xFFFF ? 1 : unique + 1;
      if (unique == start) return failWith(ERROR_FILE_EXISTS);
    }
  }
  name.copy(lpTempFileName, name.size());
  lpTempFileName[name.size()] = 0;
  return unique;
}

UINT GetTempFileNameA(LPCSTR lpPathName, LPCSTR lpPrefixString, UINT uUnique, LPSTR lpTempFileName) {
  if (lpPathName == nullptr || lpTempFileName == nullptr) return failWith(ERROR_INVALID_PARAMETER);
  std::u16string path = standin::win::fromAnsi(lpPathName);
  std::u16string prefix = lpPrefixString != nullptr ? standin::win::fromAnsi(lpPrefixString) : std::u16string();
  WCHAR wide[MAX_PATH];
  UINT unique = GetTempFileNameW(path.c_str(), lpPrefixString != nullptr ? prefix.c_str() : nullptr, uUnique, wide);
  if (unique == 0) return 0;
  std::string name = standin::win::toAnsi(wide);
  if (name.size() >= MAX_PATH) {
    if ((uUnique & 0xFFFF) == 0) DeleteFileW(wide);
    return failWith(ERROR_BUFFER_OVERFLOW);
  }
  std::memcpy(lpTempFileName, name.c_str(), name.size() + 1);
  return unique;
}
