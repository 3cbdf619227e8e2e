// Helpers shared by the VARIANT functions of the COM stand-in.
#pragma once

#include "com/variant.h"

namespace standin::com {

// S_OK for a type a VARIANT may hold; DISP_E_BADVARTYPE otherwise (vectors,
// reserved bits, records, unknown codes, arrays or references of EMPTY/NULL).
inline HRESULT validateType(VARTYPE vt) {
  VARTYPE extra = vt & ~VT_TYPEMASK;
  VARTYPE base = vt & VT_TYPEMASK;
  if (extra & (VT_VECTOR | VT_RESERVED)) return DISP_E_BADVARTYPE;
  if (base >= VT_VOID || base == 15) return DISP_E_BADVARTYPE;
  if ((extra & (VT_BYREF | VT_ARRAY)) && base <= VT_NULL) return DISP_E_BADVARTYPE;
  return S_OK;
}

}  // namespace standin::com
