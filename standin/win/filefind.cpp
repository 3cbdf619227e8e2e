// Folder listings: FindFirstFileW, FindNextFileW and FindClose. The matching
// entries are read when the listing starts, in the order NTFS gives them:
// "." and ".." first (folders other than roots have them), then by name
// without case.
#include <dirent.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "standin/common/text.h"
#include "standin/win/fileinfo.h"
#include "standin/win/filematch.h"
#include "standin/win/filepath.h"
#include "standin/win/foldernames.h"
#include "standin/win/handles.h"
#include "win/errors.h"
#include "win/fileapi.h"

namespace {

class FindObject final : public standin::win::KernelObject {
 public:
  std::vector<WIN32_FIND_DATAW> entries;
  size_t next = 0;
};

bool isDotEntry(std::u16string_view name) { return name == u"." || name == u".."; }

bool listedBefore(const WIN32_FIND_DATAW& a, const WIN32_FIND_DATAW& b) {
  std::u16string_view x(a.cFileName), y(b.cFileName);
  bool dx = isDotEntry(x), dy = isDotEntry(y);
  if (dx != dy) return dx;
  int c = standin::compareNoCase(x, y);
  return c != 0 ? c < 0 : x < y;
}

bool makeEntry(const std::string& folder, const std::u16string& name, WIN32_FIND_DATAW& entry) {
  if (name.size() >= MAX_PATH) return false;
  standin::win::FileInfo info;
  std::string host = (folder == "/" ? "" : folder) + "/" + standin::toUtf8(name);
  if (standin::win::fileInfo(host, info) != 0) return false;  // a link that leads nowhere
  std::memset(&entry, 0, sizeof entry);
  entry.dwFileAttributes = info.attributes;
  entry.ftCreationTime = info.creation;
  entry.ftLastAccessTime = info.lastAccess;
  entry.ftLastWriteTime = info.lastWrite;
  entry.nFileSizeHigh = static_cast<DWORD>(info.size >> 32);
  entry.nFileSizeLow = static_cast<DWORD>(info.size);
  name.copy(entry.cFileName, name.size());
  return true;
}

// The entries of a host folder whose names match the pattern; false with the
// Windows error when the folder cannot be read. A pattern without wildcards
// matches the names equal to it ignoring case: those come from the folder's
// name index, so that looking up one name does not list a large folder.
bool listFolder(const std::string& folder, std::u16string_view pattern, bool root,
                std::vector<WIN32_FIND_DATAW>& entries, DWORD& error) {
  std::vector<std::string> named;
  // A folder the index serves can be listed: its index answers alone.
  const bool plain = !standin::win::hasWildcards(pattern);
  const bool indexed = plain && standin::win::indexedEntriesNoCase(folder, standin::toUtf8(pattern), named);
  DIR* dir = indexed ? nullptr : opendir(folder.c_str());
  if (!indexed && dir == nullptr) {
    error = errno == EACCES ? ERROR_ACCESS_DENIED : ERROR_PATH_NOT_FOUND;
    return false;
  }
  if (plain) {
    if (dir != nullptr) closedir(dir);
    if (!indexed) named = standin::win::listFolderEntriesNoCase(folder, standin::toUtf8(pattern));
    for (const std::string& entryName : named) {
      std::u16string name = standin::fromUtf8(entryName);
      if (root && isDotEntry(name)) continue;
      WIN32_FIND_DATAW entry;
      if (makeEntry(folder, name, entry)) entries.push_back(entry);
    }
    std::sort(entries.begin(), entries.end(), listedBefore);
    return true;
  }
  while (dirent* e = readdir(dir)) {
    std::u16string name = standin::fromUtf8(e->d_name);
    if (root && isDotEntry(name)) continue;
    if (!standin::win::matchesPattern(name, pattern)) continue;
    WIN32_FIND_DATAW entry;
    if (makeEntry(folder, name, entry)) entries.push_back(entry);
  }
  closedir(dir);
  std::sort(entries.begin(), entries.end(), listedBefore);
  return true;
}

HANDLE failFind(DWORD error) {
  SetLastError(error);
  return INVALID_HANDLE_VALUE;
}

}  // namespace

HANDLE FindFirstFileW(LPCWSTR lpFileName, LPWIN32_FIND_DATAW lpFindFileData) {
  if (lpFindFileData == nullptr) return failFind(ERROR_INVALID_PARAMETER);
  standin::win::ResolvedPath where;
  if (DWORD error = standin::win::resolvePath(lpFileName, where, true)) return failFind(error);
  // A pattern ending in a separator, a root among them, names no entry.
  const std::u16string& full = where.windows;
  size_t slash = full.find_last_of(u'\\');
  if (slash == std::u16string::npos || slash + 1 == full.size()) return failFind(ERROR_FILE_NOT_FOUND);
  std::u16string_view pattern = std::u16string_view(full).substr(slash + 1);
  // A wildcard pattern keeps the trailing dots that full paths lose ("*.").
  std::u16string_view given(lpFileName);
  size_t givenSlash = given.find_last_of(u"\\/");
  size_t lastStart = givenSlash != given.npos ? givenSlash + 1 : (given.size() >= 2 && given[1] == u':' ? 2 : 0);
  std::u16string_view givenLast = given.substr(lastStart);
  if (standin::win::hasWildcards(givenLast)) pattern = givenLast;
  bool root = standin::win::isRootPath(std::u16string_view(full).substr(0, slash + 1));

  auto find = std::make_shared<FindObject>();
  DWORD error = 0;
  if (!listFolder(standin::win::hostParent(where.host), pattern, root, find->entries, error)) return failFind(error);
  if (find->entries.empty()) return failFind(ERROR_FILE_NOT_FOUND);
  *lpFindFileData = find->entries[0];
  find->next = 1;
  return standin::win::registerHandle(std::move(find));
}

BOOL FindNextFileW(HANDLE hFindFile, LPWIN32_FIND_DATAW lpFindFileData) {
  auto find = standin::win::lookupHandleAs<FindObject>(hFindFile);
  DWORD error = !find ? ERROR_INVALID_HANDLE : lpFindFileData == nullptr ? ERROR_INVALID_PARAMETER : 0;
  if (error == 0 && find->next >= find->entries.size()) error = ERROR_NO_MORE_FILES;
  if (error != 0) {
    SetLastError(error);
    return FALSE;
  }
  *lpFindFileData = find->entries[find->next++];
  return TRUE;
}

BOOL FindClose(HANDLE hFindFile) {
  DWORD ignored = 0;
  if (!standin::win::lookupHandleAs<FindObject>(hFindFile) || !standin::win::closeHandle(hFindFile, ignored)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return TRUE;
}
