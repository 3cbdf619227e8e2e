// Questions about a path's text and pointers into it.
#include <string_view>

#include "standin/common/text.h"
#include "win/shlwapi.h"

namespace {

bool isAsciiLetter(WCHAR c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }
bool isAsciiDigit(WCHAR c) { return c >= u'0' && c <= u'9'; }
bool isSchemeChar(WCHAR c) { return isAsciiLetter(c) || isAsciiDigit(c) || c == u'+' || c == u'-' || c == u'.'; }

}  // namespace

BOOL PathIsRelativeW(LPCWSTR path) {
  if (path == nullptr || path[0] == 0) return TRUE;
  return path[0] == u'\\' || path[1] == u':' ? FALSE : TRUE;
}

BOOL PathIsRootW(LPCWSTR path) {
  if (path == nullptr || path[0] == 0) return FALSE;
  if (path[0] == u'\\') {
    if (path[1] == 0) return TRUE;
    if (path[1] != u'\\') return FALSE;
    // "\\server" and "\\server\share" are roots; one more separator is not.
    std::u16string_view rest(path + 2);
    size_t first = rest.find(u'\\');
    return first == rest.npos || rest.find(u'\\', first + 1) == rest.npos ? TRUE : FALSE;
  }
  return path[1] == u':' && path[2] == u'\\' && path[3] == 0 ? TRUE : FALSE;
}

BOOL PathIsUNCW(LPCWSTR path) { return path != nullptr && path[0] == u'\\' && path[1] == u'\\' ? TRUE : FALSE; }

// A URL starts with a scheme of at least two characters and a colon, so a
// drive letter is not one; any such scheme counts, known or not.
BOOL PathIsURLW(LPCWSTR path) {
  if (path == nullptr) return FALSE;
  std::u16string_view text(path);
  size_t colon = text.find(u':');
  if (colon == text.npos || colon < 2) return FALSE;
  for (size_t i = 0; i < colon; ++i) {
    if (!isSchemeChar(text[i])) return FALSE;
  }
  return TRUE;
}

int PathGetDriveNumberW(LPCWSTR path) {
  if (path == nullptr) return -1;
  if (std::u16string_view(path).substr(0, 4) == u"\\\\?\\") path += 4;
  if (isAsciiLetter(path[0]) && path[1] == u':') return standin::foldUpper(path[0]) - u'A';
  return -1;
}

// The last component, found after the last "\", "/" or ":" that is followed
// by something other than a separator; the whole path when there is none.
LPWSTR PathFindFileNameW(LPCWSTR path) {
  if (path == nullptr) return nullptr;
  LPCWSTR name = path;
  for (LPCWSTR p = path; *p != 0; ++p) {
    bool mark = *p == u'\\' || *p == u'/' || *p == u':';
    if (mark && p[1] != 0 && p[1] != u'\\' && p[1] != u'/') name = p + 1;
  }
  return const_cast<LPWSTR>(name);
}

// The last "." after the last "\" and the last space, else the terminator.
LPWSTR PathFindExtensionW(LPCWSTR path) {
  if (path == nullptr) return nullptr;
  LPCWSTR dot = nullptr;
  LPCWSTR p = path;
  for (; *p != 0; ++p) {
    if (*p == u'\\' || *p == u' ')
      dot = nullptr;
    else if (*p == u'.')
      dot = p;
  }
  return const_cast<LPWSTR>(dot != nullptr ? dot : p);
}

// Past the next "\" (a doubled "\\" counts as one); the terminator when there
// is no further component; null for an empty path.
LPWSTR PathFindNextComponentW(LPCWSTR path) {
  if (path == nullptr || path[0] == 0) return nullptr;
  std::u16string_view text(path);
  size_t sep = text.find(u'\\');
  if (sep == text.npos) return const_cast<LPWSTR>(path + text.size());
  if (text.size() > sep + 1 && text[sep + 1] == u'\\') ++sep;
  return const_cast<LPWSTR>(path + sep + 1);
}

// Past "X:\" or "\\server\share\"; null when the path has no such root.
LPWSTR PathSkipRootW(LPCWSTR path) {
  if (path == nullptr || path[0] == 0) return nullptr;
  std::u16string_view text(path);
  if (text.size() >= 2 && text[0] == u'\\' && text[1] == u'\\') {
    size_t server = text.find(u'\\', 2);
    if (server == text.npos) return nullptr;
    size_t share = text.find(u'\\', server + 1);
    return share == text.npos ? nullptr : const_cast<LPWSTR>(path + share + 1);
  }
  if (text.size() >= 3 && text[1] == u':' && text[2] == u'\\') return const_cast<LPWSTR>(path + 3);
  return nullptr;
}
