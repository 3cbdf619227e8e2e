// Common prefixes of paths and the relative path from one to another.
#include <algorithm>
#include <string>
#include <string_view>

#include "standin/common/text.h"
#include "win/shlwapi.h"

// Length of the leading components both paths share, compared without case;
// the shared text (from the first path) goes to out when it is given. A
// shared drive keeps its root "X:\"; UNC paths share only with UNC paths.
int PathCommonPrefixW(LPCWSTR a, LPCWSTR b, LPWSTR out) {
  if (out != nullptr) *out = 0;
  if (a == nullptr || b == nullptr) return 0;
  bool unc = PathIsUNCW(a);
  if (unc != static_cast<bool>(PathIsUNCW(b))) return 0;
  size_t common = 0;
  for (size_t i = unc ? 2 : 0;; ++i) {
    bool endA = a[i] == 0 || a[i] == u'\\';
    bool endB = b[i] == 0 || b[i] == u'\\';
    if (endA && endB) common = i;
    if (a[i] == 0 || standin::foldUpper(a[i]) != standin::foldUpper(b[i])) break;
  }
  if (common == 2 && a[1] == u':' && a[2] == u'\\' && b[2] == u'\\') common = 3;
  if (common > 0 && out != nullptr) {
    std::copy_n(a, common, out);
    out[common] = 0;
  }
  return static_cast<int>(common);
}

BOOL PathIsPrefixW(LPCWSTR prefix, LPCWSTR path) {
  if (prefix == nullptr || path == nullptr) return FALSE;
  return static_cast<size_t>(PathCommonPrefixW(path, prefix, nullptr)) == std::u16string_view(prefix).size() ? TRUE
                                                                                                             : FALSE;
}

BOOL PathIsSameRootW(LPCWSTR a, LPCWSTR b) {
  if (a == nullptr || b == nullptr) return FALSE;
  LPCWSTR afterRoot = PathSkipRootW(a);
  if (afterRoot == nullptr) return FALSE;
  return afterRoot - a <= PathCommonPrefixW(a, b, nullptr) + 1 ? TRUE : FALSE;
}

// From the folder of `from` (itself when it is a directory) climb with ".."
// to the common prefix, then descend along `to`: "..\x" or ".\x". Paths
// without a common root have no relative form.
BOOL PathRelativePathToW(LPWSTR out, LPCWSTR from, DWORD fromAttributes, LPCWSTR to, DWORD toAttributes) {
  if (out == nullptr || from == nullptr || to == nullptr) return FALSE;
  *out = 0;
  std::u16string_view fromText(from);
  std::u16string_view toText(to);
  if (fromText.size() >= MAX_PATH || toText.size() >= MAX_PATH) return FALSE;

  WCHAR fromDir[MAX_PATH];
  WCHAR toDir[MAX_PATH];
  std::copy_n(from, fromText.size() + 1, fromDir);
  std::copy_n(to, toText.size() + 1, toDir);
  if ((fromAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) PathRemoveFileSpecW(fromDir);
  if ((toAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) PathRemoveFileSpecW(toDir);
  size_t common = PathCommonPrefixW(fromDir, toDir, nullptr);
  if (common == 0) return FALSE;

  std::u16string result;
  std::u16string_view up = std::u16string_view(fromDir).substr(common);
  if (up.empty()) result = u".";
  if (!up.empty() && up[0] == u'\\') up.remove_prefix(1);
  while (!up.empty()) {
    size_t sep = up.find(u'\\');
    if (sep != up.npos && sep + 1 < up.size() && up[sep + 1] == u'\\') ++sep;
    up = sep == up.npos ? std::u16string_view() : up.substr(sep + 1);
    result += up.empty() ? u".." : u"..\\";
  }

  // The rest of `to` starts at the separator after the common prefix (the
  // root's own backslash when the prefix is "X:\").
  if (common < toText.size()) {
    std::u16string_view down = toText.substr(toText[common] == u'\\' ? common : common - 1);
    result += down;
  }
  if (result.size() >= MAX_PATH) return FALSE;
  std::copy_n(result.c_str(), result.size() + 1, out);
  return TRUE;
}
