// Handing values out of and into the transmittal objects' COM slots: a null
// out pointer is E_POINTER, strings are copied into and out of BSTRs.
#pragma once

#include <string>

#include "com/bstr.h"
#include "com/wtypes.h"

namespace bundler {

inline HRESULT giveText(const std::u16string& text, BSTR* value) {
  if (!value) return E_POINTER;
  *value = SysAllocStringLen(text.c_str(), static_cast<UINT>(text.size()));
  return *value ? S_OK : E_OUTOFMEMORY;
}

inline HRESULT giveValue(LONG stored, LONG* value) {
  if (!value) return E_POINTER;
  *value = stored;
  return S_OK;
}

inline std::u16string textOf(BSTR value) {
  return value ? std::u16string(value, SysStringLen(value)) : std::u16string();
}

}  // namespace bundler
