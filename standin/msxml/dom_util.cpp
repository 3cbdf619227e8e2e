// Helpers of the DOM objects.
#include "standin/msxml/dom_util.h"

#include <array>

namespace standin::msxml {

HRESULT handOutText(std::u16string_view text, BSTR* out) {
  if (!out) return E_INVALIDARG;
  *out = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
  return *out ? S_OK : E_OUTOFMEMORY;
}

HRESULT handOutNode(Node* node, IXMLDOMNode** out) {
  if (!out) return E_INVALIDARG;
  *out = node ? node->com() : nullptr;
  if (!node) return S_FALSE;
  (*out)->AddRef();
  return S_OK;
}

Node* nodeOf(IUnknown* object) {
  if (!object) return nullptr;
  // Only this library's nodes answer their identity (a query across
  // libraries, cheaper than a dynamic_cast there).
  void* ours = nullptr;
  if (FAILED(object->QueryInterface(kNodeIdentity, &ours)) || !ours) return nullptr;
  Node* node = static_cast<Node*>(ours);
  node->release();
  return node;
}

HRESULT variantText(const VARIANT& value, std::u16string& text) {
  if (value.vt == VT_NULL || value.vt == VT_EMPTY) {
    text.clear();
    return S_OK;
  }
  // Text already: the same as its converted copy, without making one.
  if (value.vt == VT_BSTR) {
    text.assign(textOf(value.bstrVal));
    return S_OK;
  }
  VARIANT converted;
  VariantInit(&converted);
  HRESULT hr = VariantChangeType(&converted, &value, 0, VT_BSTR);
  if (FAILED(hr)) return hr;
  text.assign(textOf(converted.bstrVal));
  VariantClear(&converted);
  return S_OK;
}

namespace {

constexpr bool isNameStart(char16_t c) {
  return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_' || c == u':' || c >= 0xC0;
}
constexpr bool isNameUnit(char16_t c) {
  return isNameStart(c) || (c >= u'0' && c <= u'9') || c == u'.' || c == u'-' || c == 0xB7;
}

// The units below 128 that may follow the first, looked up by a table.
constexpr std::array<bool, 128> kAsciiNameUnits = [] {
  std::array<bool, 128> units{};
  for (char16_t c = 0; c < 128; ++c) units[c] = isNameUnit(c);
  return units;
}();

}  // namespace

bool isXmlName(std::u16string_view name) {
  if (name.empty() || !isNameStart(name[0])) return false;
  for (char16_t c : name.substr(1))
    if (c < 128 ? !kAsciiNameUnits[c] : !isNameUnit(c)) return false;
  return true;
}

std::u16string_view localName(std::u16string_view qualified) {
  size_t colon = qualified.find(u':');
  return colon == std::u16string_view::npos ? qualified : qualified.substr(colon + 1);
}

}  // namespace standin::msxml
