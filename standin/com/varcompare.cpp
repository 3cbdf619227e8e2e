// VarBstrCmp: bytes for locale 0, otherwise the fixed ordinal collation of
// this system (case-folded with NORM_IGNORECASE), so that no result depends on
// the machine's locale.
#include <cstring>
#include <string_view>

#include "com/bstr.h"
#include "com/variant.h"
#include "standin/common/text.h"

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
    order = (dwFlags & NORM_IGNORECASE) ? standin::compareNoCase(left, right) : left.compare(right);
  }
  return order < 0 ? VARCMP_LT : order > 0 ? VARCMP_GT : VARCMP_EQ;
}
