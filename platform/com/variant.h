// VARIANT: a value of any automation type, tagged by its VARTYPE, and the
// functions that initialise, clear, copy, convert and compare values.
#pragma once

#include "com/oaidl.h"
#include "com/wtypes.h"

struct SAFEARRAY;

struct tagVARIANT {
  union {
    struct {
      VARTYPE vt;
      WORD wReserved1;
      WORD wReserved2;
      WORD wReserved3;
      union {
        LONGLONG llVal;
        LONG lVal;
        BYTE bVal;
        SHORT iVal;
        FLOAT fltVal;
        DOUBLE dblVal;
        VARIANT_BOOL boolVal;
        SCODE scode;
        CY cyVal;
        DATE date;
        BSTR bstrVal;
        IUnknown* punkVal;
        IDispatch* pdispVal;
        SAFEARRAY* parray;
        CHAR cVal;
        USHORT uiVal;
        ULONG ulVal;
        ULONGLONG ullVal;
        INT intVal;
        UINT uintVal;
        // With VT_BYREF: the address of a value of the base type.
        void* byref;
        tagVARIANT* pvarVal;
        BSTR* pbstrVal;
      };
    };
    DECIMAL decVal;
  };
};
typedef tagVARIANT VARIANT;
typedef VARIANT* LPVARIANT;
typedef VARIANT* LPVARIANTARG;

#define V_VT(v) ((v)->vt)
#define V_ISBYREF(v) (V_VT(v) & VT_BYREF)
#define V_ISARRAY(v) (V_VT(v) & VT_ARRAY)
#define V_I1(v) ((v)->cVal)
#define V_UI1(v) ((v)->bVal)
#define V_I2(v) ((v)->iVal)
#define V_UI2(v) ((v)->uiVal)
#define V_I4(v) ((v)->lVal)
#define V_UI4(v) ((v)->ulVal)
#define V_I8(v) ((v)->llVal)
#define V_UI8(v) ((v)->ullVal)
#define V_INT(v) ((v)->intVal)
#define V_UINT(v) ((v)->uintVal)
#define V_R4(v) ((v)->fltVal)
#define V_R8(v) ((v)->dblVal)
#define V_CY(v) ((v)->cyVal)
#define V_DATE(v) ((v)->date)
#define V_BSTR(v) ((v)->bstrVal)
#define V_BOOL(v) ((v)->boolVal)
#define V_ERROR(v) ((v)->scode)
#define V_UNKNOWN(v) ((v)->punkVal)
#define V_DISPATCH(v) ((v)->pdispVal)
#define V_ARRAY(v) ((v)->parray)
#define V_DECIMAL(v) ((v)->decVal)
#define V_BYREF(v) ((v)->byref)

// VariantChangeType(Ex) flags.
#define VARIANT_NOVALUEPROP 0x01
#define VARIANT_ALPHABOOL 0x02
#define VARIANT_NOUSEROVERRIDE 0x04
#define VARIANT_LOCALBOOL 0x10

// VarBstrCmp results and flags.
#define VARCMP_LT 0
#define VARCMP_EQ 1
#define VARCMP_GT 2
#define VARCMP_NULL 3
#ifndef NORM_IGNORECASE
#define NORM_IGNORECASE 0x00000001
#endif

extern "C++" {

void VariantInit(VARIANTARG* pvarg);
// Frees what the value owns (string, object reference, array) and leaves
// VT_EMPTY. E_INVALIDARG for NULL, DISP_E_BADVARTYPE for an unknown type
// (nothing changes), DISP_E_ARRAYISLOCKED for a locked array.
HRESULT VariantClear(VARIANTARG* pvarg);
// Clears the destination, then copies: strings and arrays are duplicated,
// objects AddRef'd, VT_BYREF values copied as the reference.
HRESULT VariantCopy(VARIANTARG* pvargDest, const VARIANTARG* pvargSrc);

// Converts between the numeric types, VT_BOOL, VT_DATE, VT_BSTR, VT_EMPTY
// and the object types (by QueryInterface). Source and destination may be the
// same VARIANT; on failure the destination is unchanged. Numbers round half to
// even; DISP_E_OVERFLOW when the value does not fit, DISP_E_TYPEMISMATCH for
// text that is not a value of the type and for impossible conversions.
// Booleans become "-1"/"0", or "True"/"False" with VARIANT_ALPHABOOL or
// VARIANT_LOCALBOOL. Numbers and dates are written and read by the user's
// default locale: '.' decimal point, ',' thousands, dates M/D/YYYY and times
// h:mm:ss AM/PM (ISO YYYY-MM-DD is read too).
HRESULT VariantChangeType(VARIANTARG* pvargDest, const VARIANTARG* pvarSrc, USHORT wFlags, VARTYPE vt);
HRESULT VariantChangeTypeEx(VARIANTARG* pvargDest, const VARIANTARG* pvarSrc, LCID lcid, USHORT wFlags, VARTYPE vt);

// VARCMP_LT, VARCMP_EQ or VARCMP_GT. NULL and "" are equal. lcid 0 compares
// the bytes. Any other locale (LOCALE_USER_DEFAULT) has one fixed order:
// letters compare without case first (the fixed Latin-1 case fold, then
// UTF-16 code units), and texts equal but for case order lower case before
// upper case at their first difference; NORM_IGNORECASE makes those equal.
HRESULT VarBstrCmp(BSTR bstrLeft, BSTR bstrRight, LCID lcid, ULONG dwFlags);

// Text to a 32-bit integer by the rules of VariantChangeType.
HRESULT VarI4FromStr(LPCOLESTR strIn, LCID lcid, ULONG dwFlags, LONG* plOut);

}  // extern "C++"
