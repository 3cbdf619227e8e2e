// VariantInit, VariantClear and VariantCopy.
#include <cstring>

#include "com/bstr.h"
#include "com/safearray.h"
#include "standin/com/variant_types.h"

void VariantInit(VARIANTARG* pvarg) {
  // Whatever the variant held is neither read nor released, so one that owns a value needs
  // VariantClear instead.
  if (pvarg) pvarg->vt = VT_EMPTY;
}

HRESULT VariantClear(VARIANTARG* pvarg) {
  if (!pvarg) return E_INVALIDARG;
  HRESULT hr = standin::com::validateType(pvarg->vt);
  if (FAILED(hr)) return hr;
  // A by-reference variant does not own what it points to, so only its type is reset.
  if (!(pvarg->vt & VT_BYREF)) {
    if (pvarg->vt & VT_ARRAY) {
      hr = SafeArrayDestroy(pvarg->parray);
      // Returning before vt is reset keeps the array owned by the variant, so a later clear can
      // still destroy it.
      if (FAILED(hr)) return hr;
    } else if (pvarg->vt == VT_BSTR) {
      SysFreeString(pvarg->bstrVal);
    } else if (pvarg->vt == VT_UNKNOWN || pvarg->vt == VT_DISPATCH) {
      if (pvarg->punkVal) pvarg->punkVal->Release();
    }
  }
  pvarg->vt = VT_EMPTY;
  return S_OK;
}

HRESULT VariantCopy(VARIANTARG* pvargDest, const VARIANTARG* pvargSrc) {
  if (!pvargDest || !pvargSrc) return E_INVALIDARG;
  HRESULT hr = standin::com::validateType(pvargSrc->vt);
  if (FAILED(hr)) return hr;
  // Has to come before the clear, which would otherwise release the very value to be copied.
  if (pvargDest == pvargSrc) return S_OK;
  hr = VariantClear(pvargDest);
  if (FAILED(hr)) return hr;
  // Built apart from the destination: if duplicating fails, the destination stays VT_EMPTY and
  // never shares the source's pointer.
  VARIANT copy;
  std::memcpy(&copy, pvargSrc, sizeof(VARIANT));
  VARTYPE vt = pvargSrc->vt;
  if (!(vt & VT_BYREF)) {
    if (vt & VT_ARRAY) {
      hr = SafeArrayCopy(pvargSrc->parray, &copy.parray);
      if (FAILED(hr)) return hr;
    } else if (vt == VT_BSTR && pvargSrc->bstrVal) {
      // Copying by byte length keeps embedded zeros.
      copy.bstrVal =
          SysAllocStringByteLen(reinterpret_cast<LPCSTR>(pvargSrc->bstrVal), SysStringByteLen(pvargSrc->bstrVal));
      if (!copy.bstrVal) return E_OUTOFMEMORY;
    } else if ((vt == VT_UNKNOWN || vt == VT_DISPATCH) && pvargSrc->punkVal) {
      pvargSrc->punkVal->AddRef();
    }
  }
  std::memcpy(pvargDest, &copy, sizeof(VARIANT));
  return S_OK;
}
