// Matching a path against wildcard specs.
#include <string_view>

#include "standin/common/text.h"
#include "win/shlwapi.h"

namespace {

// "*" matches any run of characters ("\" included), "?" exactly one; the
// rest compares without case. Iterative, so no input can blow the stack.
bool matchOne(std::u16string_view name, std::u16string_view mask) {
  size_t n = 0;
  size_t m = 0;
  size_t starMask = mask.npos;
  size_t starName = 0;
  while (n < name.size()) {
    if (m < mask.size() && mask[m] == u'*') {
      starMask = m++;
      starName = n;
    } else if (m < mask.size() && (mask[m] == u'?' || standin::foldUpper(mask[m]) == standin::foldUpper(name[n]))) {
      ++m;
      ++n;
    } else if (starMask != mask.npos) {
      m = starMask + 1;
      n = ++starName;
    } else {
      return false;
    }
  }
  while (m < mask.size() && mask[m] == u'*') ++m;
  return m == mask.size();
}

}  // namespace

// The spec is a list of masks separated by ";", each with its leading spaces
// skipped. "*.*" on its own matches everything, names without a dot too.
BOOL PathMatchSpecW(LPCWSTR path, LPCWSTR spec) {
  if (path == nullptr || spec == nullptr) return FALSE;
  std::u16string_view name(path);
  std::u16string_view masks(spec);
  if (masks == u"*.*") return TRUE;
  while (!masks.empty()) {
    size_t start = masks.find_first_not_of(u' ');
    masks.remove_prefix(start == masks.npos ? masks.size() : start);
    size_t end = masks.find(u';');
    if (matchOne(name, masks.substr(0, end))) return TRUE;
    if (end == masks.npos) break;
    masks.remove_prefix(end + 1);
  }
  return FALSE;
}
