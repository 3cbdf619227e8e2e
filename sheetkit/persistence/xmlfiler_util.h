// Helpers of the XML filer shared by its reading and writing halves.
#pragma once

#include "com/atlbase.h"
#include "msxml/msxml.h"

namespace ovsm {

// A new DOMDocument60, started, with async, validateOnParse and
// resolveExternals off; null when any step fails.
CComPtr<IXMLDOMDocument> createDataFileDocument();
// The value converted to text as VariantChangeType (no flags) converts it.
HRESULT valueText(const VARIANT* value, CComBSTR& text);
// A BSTR of one of the format's own element or attribute names (a string
// literal), kept for the thread; raises E_OUTOFMEMORY.
const CComBSTR& fixedName(const OLECHAR* name);
// The decimal text of a number, as valueText gives it for VT_I4 (integers
// are written without the locale); null when out of memory.
BSTR longText(LONG value);

// The numeric types that are left out of the file when they equal 0.0.
inline bool isZeroOmittedType(VARTYPE vt) {
  switch (vt) {
    case VT_I2: case VT_I4: case VT_R4: case VT_R8: case VT_DATE: case VT_BOOL:
    case VT_I1: case VT_UI2: case VT_UI4: case VT_INT: case VT_UINT:
      return true;
    default:
      return false;
  }
}

// Whether a value of a zero-omitted type is 0.0. Integer and boolean types
// are tested directly; the floating types through VT_R8 as written.
inline bool isZeroNumber(const VARIANT* value) {
  switch (value->vt) {
    case VT_I1: return value->cVal == 0;
    case VT_I2: return value->iVal == 0;
    case VT_I4: return value->lVal == 0;
    case VT_INT: return value->intVal == 0;
    case VT_UI2: return value->uiVal == 0;
    case VT_UI4: return value->ulVal == 0;
    case VT_UINT: return value->uintVal == 0;
    case VT_BOOL: return value->boolVal == 0;
    default: {
      VARIANT number;
      VariantInit(&number);
      bool zero = SUCCEEDED(VariantChangeType(&number, value, 0, VT_R8)) && number.dblVal == 0.0;
      VariantClear(&number);
      return zero;
    }
  }
}

inline bool sameText(BSTR a, const char16_t* b) {
  return a && std::u16string_view(a, SysStringLen(a)) == std::u16string_view(b);
}

}  // namespace ovsm
