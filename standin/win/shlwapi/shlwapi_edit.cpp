// Editing a path in place: separators, file specs, extensions and quotes.
#include <algorithm>
#include <string_view>

#include "win/shlwapi.h"

namespace {

size_t length(LPCWSTR text) { return std::u16string_view(text).size(); }

}  // namespace

// Cuts the path after its last separator, or after "X:" / "X:\"; a leading
// "\" or "\\" is never cut. TRUE when something was removed.
BOOL PathRemoveFileSpecW(LPWSTR path) {
  if (path == nullptr) return FALSE;
  WCHAR* p = path;
  if (*p == u'\\') ++p;
  if (*p == u'\\') ++p;
  WCHAR* cut = p;
  for (; *p != 0; ++p) {
    if (*p == u'\\') {
      cut = p;
    } else if (*p == u':') {
      cut = p + 1;
      if (p[1] == u'\\') cut = ++p + 1;
    }
  }
  if (*cut == 0) return FALSE;
  *cut = 0;
  return TRUE;
}

void PathStripPathW(LPWSTR path) {
  LPWSTR name = PathFindFileNameW(path);
  if (name != path) std::copy_n(name, length(name) + 1, path);
}

BOOL PathStripToRootW(LPWSTR path) {
  if (path == nullptr) return FALSE;
  while (!PathIsRootW(path)) {
    if (!PathRemoveFileSpecW(path)) return FALSE;
  }
  return TRUE;
}

// Points at the terminator that replaced the backslash, else at the last
// character. A root keeps its backslash.
LPWSTR PathRemoveBackslashW(LPWSTR path) {
  if (path == nullptr) return nullptr;
  size_t n = length(path);
  WCHAR* last = n == 0 ? path : path + n - 1;
  if (*last == u'\\' && !PathIsRootW(path)) *last = 0;
  return last;
}

// Points at the terminator; null when the backslash does not fit in MAX_PATH.
LPWSTR PathAddBackslashW(LPWSTR path) {
  if (path == nullptr) return nullptr;
  size_t n = length(path);
  if (n >= MAX_PATH) return nullptr;
  WCHAR* end = path + n;
  if (n > 0 && end[-1] != u'\\') {
    if (n + 1 >= MAX_PATH) return nullptr;
    *end++ = u'\\';
    *end = 0;
  }
  return end;
}

void PathRemoveExtensionW(LPWSTR path) {
  if (path != nullptr) *PathFindExtensionW(path) = 0;
}

// Replaces the extension (or appends when there is none) with ext as given.
BOOL PathRenameExtensionW(LPWSTR path, LPCWSTR ext) {
  if (path == nullptr || ext == nullptr) return FALSE;
  WCHAR* dot = PathFindExtensionW(path);
  size_t extLength = length(ext);
  if (static_cast<size_t>(dot - path) + extLength >= MAX_PATH) return FALSE;
  std::copy_n(ext, extLength + 1, dot);
  return TRUE;
}

// Appends ext (".exe" when null or empty) unless the path has an extension.
BOOL PathAddExtensionW(LPWSTR path, LPCWSTR ext) {
  if (path == nullptr || *PathFindExtensionW(path) != 0) return FALSE;
  if (ext == nullptr || ext[0] == 0) ext = u".exe";
  size_t n = length(path);
  size_t extLength = length(ext);
  if (n + extLength >= MAX_PATH) return FALSE;
  std::copy_n(ext, extLength + 1, path + n);
  return TRUE;
}

LPWSTR PathBuildRootW(LPWSTR root, int drive) {
  if (root != nullptr && drive >= 0 && drive < 26) {
    root[0] = static_cast<WCHAR>(u'A' + drive);
    root[1] = u':';
    root[2] = u'\\';
    root[3] = 0;
  }
  return root;
}

// Surrounds a path that contains a space with quotes, when they fit.
BOOL PathQuoteSpacesW(LPWSTR path) {
  if (path == nullptr) return FALSE;
  std::u16string_view text(path);
  if (text.find(u' ') == text.npos || text.size() + 3 >= MAX_PATH) return FALSE;
  size_t n = text.size();
  std::copy_backward(path, path + n, path + n + 1);
  path[0] = u'"';
  path[n + 1] = u'"';
  path[n + 2] = 0;
  return TRUE;
}

// Removes a leading quote together with a trailing one.
BOOL PathUnquoteSpacesW(LPWSTR path) {
  if (path == nullptr || path[0] != u'"') return FALSE;
  size_t n = length(path);
  if (path[n - 1] != u'"') return FALSE;
  path[n - 1] = 0;
  std::copy_n(path + 1, n - 1, path);
  return TRUE;
}
