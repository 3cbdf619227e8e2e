// VarBstrCmp: bytes for locale 0, otherwise the fixed collation of this
// system, so that no result depends on the machine's locale: letters compare
// without case first (the fixed Latin-1 fold), and two texts that differ only
// in case order lower case before upper case at the first difference.
// NORM_IGNORECASE leaves out that tie-break.
#include <cstdint>
#include <cstring>
#include <string_view>

#include "com/bstr.h"
#include "com/variant.h"
#include "standin/com/bstr_layout.h"
#include "standin/common/text.h"

namespace {

// The first place from `from` on where the two differ (`common` when none
// does), four units at a time: keys such as object handles share long
// prefixes.
size_t firstDifference(const char16_t* left, const char16_t* right, size_t from, size_t common) {
  size_t i = from;
  for (; i + 4 <= common; i += 4) {
    uint64_t a, b;
    std::memcpy(&a, left + i, sizeof a);
    std::memcpy(&b, right + i, sizeof b);
    if (a != b) break;
  }
  while (i < common && left[i] == right[i]) ++i;
  return i;
}

// One pass over both texts: equal units are skipped without folding; the
// first unit whose folds differ decides; otherwise the length, then the first
// unit that differs only in case (lower before upper). The same order as
// compareNoCase followed by the case tie-break, without a second pass.
int collate(std::u16string_view left, std::u16string_view right, bool ignoreCase) {
  size_t common = left.size() < right.size() ? left.size() : right.size();
  int tie = 0;
  for (size_t i = firstDifference(left.data(), right.data(), 0, common); i < common;
       i = firstDifference(left.data(), right.data(), i + 1, common)) {
    char16_t a = left[i], b = right[i];
    char16_t foldedA = standin::foldUpper(a), foldedB = standin::foldUpper(b);
    if (foldedA != foldedB) return foldedA < foldedB ? -1 : 1;
    if (tie == 0) tie = foldedA != a ? -1 : 1;
  }
  if (left.size() != right.size()) return left.size() < right.size() ? -1 : 1;
  return ignoreCase ? 0 : tie;
}

}  // namespace

HRESULT VarBstrCmp(BSTR bstrLeft, BSTR bstrRight, LCID lcid, ULONG dwFlags) {
  // A string that is NULL or starts with NUL counts as empty.
  bool leftEmpty = !bstrLeft || !*bstrLeft;
  bool rightEmpty = !bstrRight || !*bstrRight;
  if (leftEmpty || rightEmpty) return leftEmpty && rightEmpty ? VARCMP_EQ : leftEmpty ? VARCMP_LT : VARCMP_GT;
  int order;
  if (lcid == 0) {
    UINT left = standin::com::bstrByteLength(bstrLeft);
    UINT right = standin::com::bstrByteLength(bstrRight);
    order = std::memcmp(bstrLeft, bstrRight, left < right ? left : right);
    if (order == 0) order = left < right ? -1 : left > right ? 1 : 0;
  } else {
    std::u16string_view left(bstrLeft, standin::com::bstrByteLength(bstrLeft) / sizeof(OLECHAR));
    std::u16string_view right(bstrRight, standin::com::bstrByteLength(bstrRight) / sizeof(OLECHAR));
    order = collate(left, right, (dwFlags & NORM_IGNORECASE) != 0);
  }
  return order < 0 ? VARCMP_LT : order > 0 ? VARCMP_GT : VARCMP_EQ;
}
