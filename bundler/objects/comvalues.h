// Handing values out of and into the transmittal objects' COM slots: a null
// out pointer is E_POINTER, strings are copied into and out of BSTRs; and
// reading a setting back through such a slot.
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

// A LONG setting read through the object's getter: the fallback when there
// is no object or the getter fails.
template <class Object>
LONG settingFlag(Object* object, HRESULT (STDMETHODCALLTYPE Object::*get)(LONG*), LONG fallback = 0) {
  LONG value = fallback;
  if (object && FAILED((object->*get)(&value))) value = fallback;
  return value;
}

// A text setting read through the object's getter: empty when there is no
// object or the getter fails.
template <class Object>
std::u16string settingText(Object* object, HRESULT (STDMETHODCALLTYPE Object::*get)(BSTR*)) {
  if (!object) return {};
  BSTR value = nullptr;
  const HRESULT hr = (object->*get)(&value);
  std::u16string text = SUCCEEDED(hr) ? textOf(value) : std::u16string();
  SysFreeString(value);
  return text;
}

}  // namespace bundler
