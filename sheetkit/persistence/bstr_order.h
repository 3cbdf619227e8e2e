// The order of property names and object handles: VarBstrCmp under the
// user's default locale, without flags. Two texts are the same key when
// neither sorts before the other.
#pragma once

#include <string_view>

#include "com/atlbase.h"

namespace ovsm {

struct BstrLess {
  using is_transparent = void;
  bool operator()(BSTR a, BSTR b) const { return VarBstrCmp(a, b, LOCALE_USER_DEFAULT, 0) == VARCMP_LT; }
};

inline bool bstrEqual(BSTR a, BSTR b) { return VarBstrCmp(a, b, LOCALE_USER_DEFAULT, 0) == VARCMP_EQ; }

// The text by which a key is found in a hash index over keys in this order:
// VarBstrCmp finds two texts equal exactly when they hold the same units, and
// counts every text that is empty or starts with NUL as empty.
inline std::u16string_view equalityKey(BSTR text) {
  if (!text || !*text) return {};
  return std::u16string_view(text, SysStringLen(text));
}

// Whether two interface pointers reach the same COM object (the same
// pointer, or the same IUnknown); false when either is null.
inline bool sameObject(IUnknown* a, IUnknown* b) {
  if (!a || !b) return false;
  if (a == b) return true;
  CComPtr<IUnknown> ua, ub;
  a->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&ua));
  b->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&ub));
  return ua && ua == ub;
}

}  // namespace ovsm
