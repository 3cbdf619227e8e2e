// Helpers shared by the VARIANT functions of the COM stand-in.
#pragma once

#include "com/variant.h"

namespace standin::com {

// S_OK for a type a VARIANT may hold; DISP_E_BADVARTYPE otherwise (vectors,
// reserved bits, records, unknown codes, arrays or references of EMPTY/NULL).
HRESULT validateType(VARTYPE vt);

}  // namespace standin::com
