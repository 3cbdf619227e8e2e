// VariantChangeType(Ex) and VarI4FromStr.
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "com/bstr.h"
#include "com/variant.h"
#include "standin/com/datetext.h"
#include "standin/com/variant_types.h"
#include "standin/com/varnumber.h"

namespace {

using standin::com::Int128;
using standin::com::Number;

// Both bounds are Int128 because no 64-bit type holds the lowest LONGLONG and the highest
// ULONGLONG at once.
struct IntegerRange {
  Int128 min;
  Int128 max;
};

template <class T>
constexpr IntegerRange rangeOf() {
  return {std::numeric_limits<T>::min(), std::numeric_limits<T>::max()};
}

// Gives the limits of an integer type and doubles as the test for one: toText and toNumber branch
// on the result. On false, range is left as it was.
bool integerRange(VARTYPE vt, IntegerRange& range) {
  switch (vt) {
    case VT_I1:
      range = rangeOf<signed char>();
      return true;
    case VT_UI1:
      range = rangeOf<unsigned char>();
      return true;
    case VT_I2:
      range = rangeOf<SHORT>();
      return true;
    case VT_UI2:
      range = rangeOf<USHORT>();
      return true;
    case VT_I4:
    case VT_INT:
      range = rangeOf<LONG>();
      return true;
    case VT_UI4:
    case VT_UINT:
      range = rangeOf<ULONG>();
      return true;
    case VT_I8:
      range = rangeOf<LONGLONG>();
      return true;
    case VT_UI8:
      range = rangeOf<ULONGLONG>();
      return true;
    default:
      return false;
  }
}

// A NULL BSTR reads as empty text. The length comes from SysStringLen, so a NUL inside the string
// stays part of the text. The view borrows the string, which must outlive it.
std::u16string_view textOf(BSTR text) { return text ? std::u16string_view(text, SysStringLen(text)) : u""; }

// Trims spaces and tabs at both ends, then compares with only a to z folded, so " false " matches
// False.
bool equalsWord(std::u16string_view text, std::u16string_view word) {
  size_t begin = 0, end = text.size();
  while (begin < end && (text[begin] == u' ' || text[begin] == u'\t')) ++begin;
  while (end > begin && (text[end - 1] == u' ' || text[end - 1] == u'\t')) --end;
  if (end - begin != word.size()) return false;
  for (size_t i = 0; i < word.size(); ++i) {
    char16_t a = text[begin + i], b = word[i];
    if (a >= u'a' && a <= u'z') a = static_cast<char16_t>(a - 32);
    if (b >= u'a' && b <= u'z') b = static_cast<char16_t>(b - 32);
    if (a != b) return false;
  }
  return true;
}

// The value of a numeric source (VT_EMPTY is 0).
HRESULT numberOf(const VARIANT& v, Number& n) {
  switch (v.vt) {
    case VT_EMPTY:
      n = standin::com::numberFromInteger(0);
      return S_OK;
    case VT_I1:
      n = standin::com::numberFromInteger(static_cast<signed char>(v.cVal));
      return S_OK;
    case VT_UI1:
      n = standin::com::numberFromInteger(v.bVal);
      return S_OK;
    case VT_I2:
      n = standin::com::numberFromInteger(v.iVal);
      return S_OK;
    case VT_UI2:
      n = standin::com::numberFromInteger(v.uiVal);
      return S_OK;
    case VT_I4:
    case VT_INT:
      n = standin::com::numberFromInteger(v.lVal);
      return S_OK;
    case VT_UI4:
    case VT_UINT:
      n = standin::com::numberFromInteger(v.ulVal);
      return S_OK;
    case VT_I8:
      n = standin::com::numberFromInteger(v.llVal);
      return S_OK;
    case VT_UI8:
      n = standin::com::numberFromInteger(v.ullVal);
      return S_OK;
    case VT_BOOL:
      n = standin::com::numberFromInteger(v.boolVal);
      return S_OK;
    case VT_R4:
      n = standin::com::numberFromReal(v.fltVal);
      return S_OK;
    case VT_R8:
    case VT_DATE:
      n = standin::com::numberFromReal(v.dblVal);
      return S_OK;
    case VT_CY: {
      LONGLONG units = v.cyVal.int64;
      // cyVal counts ten-thousandths. Widening before the negation matters for the lowest
      // LONGLONG, whose magnitude does not fit in 64 signed bits. For -1 the result is magnitude 1
      // at scale 4, which is -0.0001.
      standin::com::UInt128 magnitude =
          units < 0 ? static_cast<standin::com::UInt128>(-static_cast<Int128>(units)) : units;
      n = standin::com::numberFromScaled(units < 0, magnitude, 4);
      return S_OK;
    }
    case VT_DECIMAL: {
      const DECIMAL& d = v.decVal;
      if (d.scale > 28) return E_INVALIDARG;
      standin::com::UInt128 mantissa = (static_cast<standin::com::UInt128>(d.Hi32) << 64) | d.Lo64;
      n = standin::com::numberFromScaled((d.sign & DECIMAL_NEG) != 0, mantissa, d.scale);
      return S_OK;
    }
    case VT_BSTR:
      return standin::com::parseNumber(textOf(v.bstrVal), n) ? S_OK : DISP_E_TYPEMISMATCH;
    default:
      return DISP_E_TYPEMISMATCH;
  }
}

// Builds the text first and fills out only once the BSTR exists, so a failure leaves out
// untouched. The flags matter only for VT_BOOL. VT_EMPTY becomes a zero-length string.
HRESULT toText(const VARIANT& v, USHORT flags, VARIANT& out) {
  std::u16string text;
  switch (v.vt) {
    case VT_EMPTY:
      break;
    case VT_BOOL:
      if (flags & (VARIANT_ALPHABOOL | VARIANT_LOCALBOOL))
        text = v.boolVal ? u"True" : u"False";
      else
        text = standin::com::formatInteger(v.boolVal);
      break;
    case VT_R4:
      // The digit count hides the noise of widening a float: 0.1f is about 0.100000001 as a double
      // and prints as 0.1.
      text = standin::com::formatReal(v.fltVal, 7);
      break;
    case VT_R8:
      text = standin::com::formatReal(v.dblVal, 15);
      break;
    case VT_DATE:
      if (!standin::com::formatDate(v.date, text)) return E_INVALIDARG;
      break;
    case VT_CY:
    case VT_DECIMAL: {
      // The text is made from mantissa and scale rather than from the double, which could drop
      // digits: 15000 currency units at scale 4 give 1.5.
      Number n;
      HRESULT hr = numberOf(v, n);
      if (FAILED(hr)) return hr;
      text = standin::com::formatScaled(n.negative, n.mantissa, n.scale);
      break;
    }
    default: {
      IntegerRange range;
      // Only integer types get past this test; range itself is not used. numberOf has a case that
      // succeeds for each of them, so its result needs no check below.
      if (!integerRange(v.vt, range)) return DISP_E_TYPEMISMATCH;
      Number n;
      numberOf(v, n);
      Int128 value = n.negative ? -static_cast<Int128>(n.mantissa) : static_cast<Int128>(n.mantissa);
      text = standin::com::formatInteger(value);
    }
  }
  BSTR result = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
  if (!result) return E_OUTOFMEMORY;
  out.vt = VT_BSTR;
  out.bstrVal = result;
  return S_OK;
}

// Tries the two words first and then the number, so the text "0" is false, "-1" is true and "yes"
// is a type mismatch.
HRESULT toBoolean(const VARIANT& v, VARIANT& out) {
  bool value;
  if (v.vt == VT_BSTR && equalsWord(textOf(v.bstrVal), u"True")) {
    value = true;
  } else if (v.vt == VT_BSTR && equalsWord(textOf(v.bstrVal), u"False")) {
    value = false;
  } else {
    Number n;
    HRESULT hr = numberOf(v, n);
    if (FAILED(hr)) return hr;
    // Compares with zero without rounding to an integer first, so 0.1 is true.
    value = n.exact ? n.mantissa != 0 : n.real != 0;
  }
  out.vt = VT_BOOL;
  out.boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

HRESULT toDate(const VARIANT& v, VARIANT& out) {
  DATE date;
  if (v.vt == VT_BSTR) {
    if (!standin::com::parseDate(textOf(v.bstrVal), date)) return DISP_E_TYPEMISMATCH;
  } else {
    Number n;
    HRESULT hr = numberOf(v, n);
    if (FAILED(hr)) return hr;
    date = n.real;
    // Both limits are exclusive: 2958465.75 passes and 2958466 overflows. The range test is
    // negated as a whole because comparisons with NaN are false, which makes NaN an overflow too.
    if (!(date > -657435.0 && date < 2958466.0)) return DISP_E_OVERFLOW;
  }
  out.vt = VT_DATE;
  out.date = date;
  return S_OK;
}

HRESULT toObject(const VARIANT& v, VARTYPE vt, VARIANT& out) {
  if (v.vt == VT_EMPTY) {
    out.vt = vt;
    out.punkVal = nullptr;
    return S_OK;
  }
  if (v.vt != VT_UNKNOWN && v.vt != VT_DISPATCH) return DISP_E_TYPEMISMATCH;
  void* object = nullptr;
  if (v.punkVal) {
    // On success QueryInterface hands over a new reference, which out then owns. If the object
    // refuses the interface, its own error goes back to the caller.
    HRESULT hr = v.punkVal->QueryInterface(vt == VT_DISPATCH ? IID_IDispatch : IID_IUnknown, &object);
    if (FAILED(hr)) return hr;
  }
  out.vt = vt;
  out.punkVal = static_cast<IUnknown*>(object);
  return S_OK;
}

HRESULT toNumber(const VARIANT& v, VARTYPE vt, VARIANT& out) {
  Number n;
  HRESULT hr = numberOf(v, n);
  if (FAILED(hr)) return hr;
  IntegerRange range;
  if (integerRange(vt, range)) {
    Int128 value;
    if (v.vt == VT_BOOL) {
      // A Boolean keeps its bits in every integer type (VARIANT_TRUE is 255 as VT_UI1).
      value = v.boolVal;
    } else {
      // Rounding comes before the range check and takes halves to the even neighbour: as VT_I4,
      // -2147483648.4 fits, while 2147483647.5 becomes 2147483648 and overflows.
      hr = standin::com::numberToInteger(n, range.min, range.max, value);
      if (FAILED(hr)) return hr;
    }
    out.llVal = 0;
    switch (vt) {
      case VT_I1:
        out.cVal = static_cast<CHAR>(value);
        break;
      case VT_UI1:
        out.bVal = static_cast<BYTE>(value);
        break;
      case VT_I2:
        out.iVal = static_cast<SHORT>(value);
        break;
      case VT_UI2:
        out.uiVal = static_cast<USHORT>(value);
        break;
      case VT_I4:
      case VT_INT:
        out.lVal = static_cast<LONG>(value);
        break;
      case VT_UI4:
      case VT_UINT:
        out.ulVal = static_cast<ULONG>(value);
        break;
      case VT_I8:
        out.llVal = static_cast<LONGLONG>(value);
        break;
      default:
        out.ullVal = static_cast<ULONGLONG>(value);
        break;
    }
    out.vt = vt;
    return S_OK;
  }
  switch (vt) {
    case VT_R8:
      if (!std::isfinite(n.real)) return DISP_E_OVERFLOW;
      out.dblVal = n.real;
      break;
    case VT_R4:
      // Checked before the cast, because converting an out-of-range double to float is undefined:
      // 1e39 must not reach it.
      if (n.real > std::numeric_limits<float>::max() || n.real < -std::numeric_limits<float>::max())
        return DISP_E_OVERFLOW;
      out.fltVal = static_cast<float>(n.real);
      break;
    case VT_CY:
      hr = standin::com::numberToCurrency(n, out.cyVal.int64);
      if (FAILED(hr)) return hr;
      break;
    case VT_DECIMAL: {
      DECIMAL d;
      hr = standin::com::numberToDecimal(n, d);
      if (FAILED(hr)) return hr;
      out.decVal = d;  // overlays vt, which is set after it
      break;
    }
    default:
      return DISP_E_TYPEMISMATCH;
  }
  out.vt = vt;
  return S_OK;
}

HRESULT convert(const VARIANT& source, VARIANT& out, USHORT flags, VARTYPE vt) {
  // This comes first so that VT_NULL and arrays can still be copied to their own type before the
  // test below rejects them. VariantCopy gives out its own string or reference.
  if (source.vt == vt) return VariantCopy(&out, &source);
  if (vt == VT_EMPTY) {
    out.vt = VT_EMPTY;
    return S_OK;
  }
  if (source.vt == VT_NULL || (source.vt & VT_ARRAY) || vt == VT_NULL) return DISP_E_TYPEMISMATCH;
  switch (vt) {
    case VT_BSTR:
      return toText(source, flags, out);
    case VT_BOOL:
      return toBoolean(source, out);
    case VT_DATE:
      return toDate(source, out);
    case VT_UNKNOWN:
    case VT_DISPATCH:
      return toObject(source, vt, out);
    default:
      return toNumber(source, vt, out);
  }
}

// A shallow copy of the value a VT_BYREF source points to.
HRESULT dereference(const VARIANT& source, VARIANT& value) {
  // The copy shares strings, arrays and objects with the source and owns none of them, so it must
  // not be passed to VariantClear.
  std::memcpy(&value, &source, sizeof(VARIANT));
  if (!(source.vt & VT_BYREF)) return S_OK;
  if (!source.byref) return E_INVALIDARG;
  VARTYPE base = static_cast<VARTYPE>(source.vt & ~VT_BYREF);
  if (base == VT_VARIANT) {
    std::memcpy(&value, source.pvarVal, sizeof(VARIANT));
    return (value.vt & VT_BYREF) ? DISP_E_TYPEMISMATCH : S_OK;
  }
  if (base & VT_ARRAY) {
    value.parray = *static_cast<SAFEARRAY**>(source.byref);
  } else if (base == VT_DECIMAL) {
    value.decVal = *static_cast<DECIMAL*>(source.byref);
  } else {
    // Only as many bytes as the type has may be read: eight from a referenced SHORT would run past
    // it. Pointers fall under the 8.
    size_t size =
        base == VT_I1 || base == VT_UI1                                                                             ? 1
        : base == VT_I2 || base == VT_UI2 || base == VT_BOOL                                                        ? 2
        : base == VT_I4 || base == VT_UI4 || base == VT_INT || base == VT_UINT || base == VT_R4 || base == VT_ERROR ? 4
                                                                                                                    : 8;
    value.llVal = 0;
    std::memcpy(&value.llVal, source.byref, size);
  }
  value.vt = base;
  return S_OK;
}

}  // namespace

// Converts into a local result and touches the destination only after success, so a failed
// conversion leaves it alone and source and destination may be the same VARIANT. The unnamed LCID
// has no influence.
HRESULT VariantChangeTypeEx(VARIANTARG* pvargDest, const VARIANTARG* pvarSrc, LCID, USHORT wFlags, VARTYPE vt) {
  if (!pvargDest || !pvarSrc) return E_INVALIDARG;
  HRESULT hr = standin::com::validateType(pvarSrc->vt);
  if (FAILED(hr)) return hr;
  hr = standin::com::validateType(vt);
  if (FAILED(hr)) return hr;
  if ((vt & (VT_BYREF | VT_ARRAY)) && vt != pvarSrc->vt) return DISP_E_TYPEMISMATCH;
  VARIANT source;
  hr = dereference(*pvarSrc, source);
  if (FAILED(hr)) return hr;
  VARIANT result;
  VariantInit(&result);
  hr = convert(source, result, wFlags, vt);
  // result is not cleared on this path, so a converter that fails must leave nothing in it that
  // needs freeing.
  if (FAILED(hr)) return hr;
  // Must wait until convert is done: in place, source still shares the string freed here, such as
  // the "12" being turned into 12.
  hr = VariantClear(pvargDest);
  if (FAILED(hr)) {
    VariantClear(&result);
    return hr;
  }
  // Moves ownership of the value; result must not be cleared afterwards.
  std::memcpy(pvargDest, &result, sizeof(VARIANT));
  return S_OK;
}

HRESULT VariantChangeType(VARIANTARG* pvargDest, const VARIANTARG* pvarSrc, USHORT wFlags, VARTYPE vt) {
  return VariantChangeTypeEx(pvargDest, pvarSrc, LOCALE_USER_DEFAULT, wFlags, vt);
}

// strIn is read up to its NUL, not by a BSTR length, so a plain literal works. plOut is written
// only on success: "3000000000" parses, overflows LONG and leaves it unchanged.
HRESULT VarI4FromStr(LPCOLESTR strIn, LCID, ULONG, LONG* plOut) {
  if (!plOut) return E_INVALIDARG;
  if (!strIn) return DISP_E_TYPEMISMATCH;
  Number n;
  if (!standin::com::parseNumber(strIn, n)) return DISP_E_TYPEMISMATCH;
  Int128 value;
  HRESULT hr =
      standin::com::numberToInteger(n, std::numeric_limits<LONG>::min(), std::numeric_limits<LONG>::max(), value);
  if (SUCCEEDED(hr)) *plOut = static_cast<LONG>(value);
  return hr;
}
