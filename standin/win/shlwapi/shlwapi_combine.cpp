// Canonicalising and joining paths.
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "win/errors.h"
#include "win/shlwapi.h"

namespace {

bool isUnc(std::u16string_view p) { return p.size() >= 2 && p[0] == u'\\' && p[1] == u'\\'; }

// Length of the part that ".." never climbs above: "\\server", "\", "X:\" or
// "X:". A UNC share is an ordinary component here, as the shell treats it.
size_t rootLength(std::u16string_view p) {
  if (isUnc(p)) return std::min(p.find(u'\\', 2), p.size());
  if (!p.empty() && p[0] == u'\\') return 1;
  if (p.size() >= 2 && p[1] == u':') return p.size() >= 3 && p[2] == u'\\' ? 3 : 2;
  return 0;
}

// Drops "." components that a "\" follows and resolves ".." against the
// component before it; a trailing "." and empty components stay. ".." above
// the start of a relative path leaves it rooted at "\".
std::u16string canonical(std::u16string_view path) {
  if (path.empty()) return u"\\";
  size_t rootLen = rootLength(path);
  std::u16string root(path.substr(0, rootLen));
  std::u16string_view rest = path.substr(rootLen);
  bool separated = isUnc(root);  // a "\" joins "\\server" to what follows
  bool hasParts = !rest.empty();
  if (separated && hasParts) rest.remove_prefix(1);

  std::vector<std::u16string_view> kept;
  while (hasParts) {
    size_t sep = rest.find(u'\\');
    bool last = sep == rest.npos;
    std::u16string_view part = rest.substr(0, sep);
    if (part == u"..") {
      if (!kept.empty()) kept.pop_back();
      if (kept.empty() && root.empty()) root.assign(1, u'\\');
    } else if (part != u"." || last) {
      kept.push_back(part);
    }
    if (last) break;
    rest.remove_prefix(sep + 1);
  }

  std::u16string out = root;
  for (size_t i = 0; i < kept.size(); ++i) {
    if (i > 0 || separated) out += u'\\';
    out += kept[i];
  }
  if (out.size() == 2 && out[1] == u':') out += u'\\';
  return out;
}

}  // namespace

BOOL PathCanonicalizeW(LPWSTR dest, LPCWSTR path) {
  if (dest != nullptr) *dest = 0;
  if (dest == nullptr || path == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::u16string_view text(path);
  if (text.size() >= MAX_PATH) {
    SetLastError(ERROR_FILENAME_EXCED_RANGE);
    return FALSE;
  }
  std::u16string out = canonical(text);
  std::copy_n(out.c_str(), out.size() + 1, dest);
  return TRUE;
}

// The file alone when it is absolute or there is no folder; a file that
// starts with one "\" goes on the folder's root; else folder "\" file.
LPWSTR PathCombineW(LPWSTR dest, LPCWSTR dir, LPCWSTR file) {
  if (dest == nullptr) return nullptr;
  if (dir == nullptr && file == nullptr) {
    *dest = 0;
    return nullptr;
  }
  std::u16string_view dirText = dir != nullptr ? dir : u"";
  std::u16string_view fileText = file != nullptr ? file : u"";
  if (dirText.size() >= MAX_PATH || fileText.size() >= MAX_PATH) {
    *dest = 0;
    return nullptr;
  }
  WCHAR joined[MAX_PATH];
  if (fileText.empty() && dir != nullptr) {
    std::copy_n(dirText.data(), dirText.size() + 1, joined);
  } else if (dirText.empty() || (!PathIsRelativeW(file) && (fileText[0] != u'\\' || isUnc(fileText)))) {
    std::copy_n(fileText.data(), fileText.size() + 1, joined);
  } else {
    std::copy_n(dirText.data(), dirText.size() + 1, joined);
    if (fileText[0] == u'\\') {
      PathStripToRootW(joined);
      fileText.remove_prefix(1);
    }
    WCHAR* end = PathAddBackslashW(joined);
    if (end == nullptr || static_cast<size_t>(end - joined) + fileText.size() >= MAX_PATH) {
      *dest = 0;
      return nullptr;
    }
    std::copy_n(fileText.data(), fileText.size() + 1, end);
  }
  PathCanonicalizeW(dest, joined);
  return dest;
}

// Leading backslashes of the addition are dropped unless it is a UNC path.
BOOL PathAppendW(LPWSTR path, LPCWSTR more) {
  if (path == nullptr || more == nullptr) return FALSE;
  if (!PathIsUNCW(more)) {
    while (*more == u'\\') ++more;
  }
  return PathCombineW(path, path, more) != nullptr ? TRUE : FALSE;
}
