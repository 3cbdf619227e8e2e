// What sheets and sheet views share: the name composed of number and title,
// and the class filter that reads their drawing-object reference, stored as
// the general named reference, as the reference of its own kind.
#pragma once

#include <string>

#include "sheetkit/model/subsetimpl.h"

namespace ovsm {

// "number title" (one space when both are present); E_UNEXPECTED when both
// are empty. A text that cannot be read counts as empty.
inline HRESULT composeName(HRESULT numberRead, const CComBSTR& number, HRESULT titleRead, const CComBSTR& title,
                           BSTR* name) {
  auto textOf = [](HRESULT read, const CComBSTR& text) {
    return SUCCEEDED(read) && text.m_str ? std::u16string(text.m_str, text.Length()) : std::u16string();
  };
  std::u16string composed = textOf(numberRead, number);
  const std::u16string titleText = textOf(titleRead, title);
  if (!composed.empty() && !titleText.empty()) composed += u' ';
  composed += titleText;
  if (composed.empty()) return E_UNEXPECTED;
  *name = SysAllocStringLen(composed.data(), static_cast<UINT>(composed.size()));
  return *name ? S_OK : E_OUTOFMEMORY;
}

// The name of a sheet or sheet view: its number and title composed as above.
template <class Numbered>
HRESULT composedNameOf(Numbered& object, BSTR* name) {
  if (!name) return E_POINTER;
  *name = nullptr;
  return ovsm::guarded([&] {
    CComBSTR number, title;
    const HRESULT numberRead = object.GetNumber(&number);
    const HRESULT titleRead = object.GetTitle(&title);
    return composeName(numberRead, number, titleRead, title, name);
  });
}

// The filter's answer: `replacement` for the property stored with the general
// named reference's class, E_FAIL for everything else.
inline HRESULT filterNamedReference(const OLECHAR* name, const WCHAR* property, const GUID* stored,
                                    const CLSID& replacement, GUID* classId) {
  if (!classId) return E_POINTER;
  *classId = GUID{};
  if (!stored || !IsEqualCLSID(*stored, CLSID_OvSmNamedOvDbObjectReference) || !namesProperty(name, property))
    return E_FAIL;
  *classId = replacement;
  return S_OK;
}

}  // namespace ovsm
