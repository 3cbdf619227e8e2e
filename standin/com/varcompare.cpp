// VarBstrCmp: bytes for locale 0, otherwise the fixed collation of this
// system, so that no result depends on the machine's locale: letters compare
// without case first (the fixed Latin-1 fold), and two texts that differ only
// in case order lower case before upper case at the first difference.
// NORM_IGNORECASE leaves out that tie-break.
#include <cstring>
#include <string_view>

#include "com/bstr.h"
#include "com/variant.h"
#include "standin/common/text.h"

namespace {

int collate(std::u16string_view left, std::u16string_view right, bool ignoreCase) {
  int order = standin::compareNoCase(left, right);
  if (order != 0 || ignoreCase) return order;
  // Equal but for case: the first unit that differs decides.
  for (size_t i = 0; i < left.size(); ++i) {
    if (left[i] == right[i]) continue;
    bool leftLower = standin::foldUpper(left[i]) != left[i];
    return leftLower ? -1 : 1;
  }
  return 0;
}

}  // namespace

HRESULT VarBstrCmp(BSTR bstrLeft, BSTR bstrRight, LCID lcid, ULONG dwFlags) {
  // A string that is NULL or starts with NUL counts as empty.
  bool leftEmpty = !bstrLeft || !*bstrLeft;
  bool rightEmpty = !bstrRight || !*bstrRight;
  if (leftEmpty || rightEmpty) return leftEmpty && rightEmpty ? VARCMP_EQ : leftEmpty ? VARCMP_LT : VARCMP_GT;
  int order;
  if (lcid == 0) {
    UINT left = SysStringByteLen(bstrLeft);
    UINT right = SysStringByteLen(bstrRight);
    order = std::memcmp(bstrLeft, bstrRight, left < right ? left : right);
    if (order == 0) order = left < right ? -1 : left > right ? 1 : 0;
  } else {
    std::u16string_view left(bstrLeft, SysStringLen(bstrLeft));
    std::u16string_view right(bstrRight, SysStringLen(bstrRight));
    order = collate(left, right, (dwFlags & NORM_IGNORECASE) != 0);
  }
  return order < 0 ? VARCMP_LT : order > 0 ? VARCMP_GT : VARCMP_EQ;
}
