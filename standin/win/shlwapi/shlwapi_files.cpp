// The two path questions that the file system answers. Like the file API's
// attribute query they set the last error when the path names nothing.
#include <sys/stat.h>

#include <cerrno>
#include <string>
#include <string_view>

#include "standin/win/kernel32/paths/pathmap.h"
#include "win/errors.h"
#include "win/shlwapi.h"

namespace {

bool isHostDirectory(const std::string& host) {
  struct stat st;
  return stat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Whether the path names an existing file or folder, and which.
bool findEntry(std::u16string_view path, bool& directory, DWORD& error) {
  std::u16string_view names = path.substr(0, 4) == u"\\\\?\\" ? path.substr(4) : path;
  if (names.find_first_of(u"*?<>|\"") != names.npos) {
    error = ERROR_INVALID_NAME;
    return false;
  }
  std::string host;
  if (!standin::win::toHostPath(path, host, error)) return false;
  struct stat st;
  if (stat(host.c_str(), &st) != 0) {
    if (errno == ENOENT) {
      size_t slash = host.find_last_of('/');
      std::string parent = slash == 0 ? std::string("/") : host.substr(0, slash);
      error = isHostDirectory(parent) ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND;
    } else {
      error = errno == EACCES         ? ERROR_ACCESS_DENIED
              : errno == ENAMETOOLONG ? ERROR_FILENAME_EXCED_RANGE
                                      : ERROR_PATH_NOT_FOUND;
    }
    return false;
  }
  directory = S_ISDIR(st.st_mode);
  // "file.txt\" names a folder that a file cannot be.
  if (!directory && (path.back() == u'\\' || path.back() == u'/')) {
    error = ERROR_INVALID_NAME;
    return false;
  }
  return true;
}

}  // namespace

BOOL PathFileExistsW(LPCWSTR path) {
  if (path == nullptr) return FALSE;
  bool directory = false;
  DWORD error = 0;
  if (!findEntry(path, directory, error)) {
    SetLastError(error);
    return FALSE;
  }
  return TRUE;
}

// FILE_ATTRIBUTE_DIRECTORY for a folder, as the platform answers, else FALSE.
BOOL PathIsDirectoryW(LPCWSTR path) {
  if (path == nullptr) return FALSE;
  bool directory = false;
  DWORD error = 0;
  if (!findEntry(path, directory, error)) {
    SetLastError(error);
    return FALSE;
  }
  return directory ? FILE_ATTRIBUTE_DIRECTORY : FALSE;
}
