// Small helpers of the DOM objects: handing out strings and nodes, finding
// our node behind an interface pointer, names, and the IDispatch that these
// objects answer without type information.
#pragma once

#include <string>
#include <string_view>

#include "com/guid.h"
#include "msxml/msxml.h"
#include "standin/com/dispatchstub.h"
#include "standin/msxml/node.h"

namespace standin::msxml {

inline std::u16string_view textOf(BSTR text) {
  return text ? std::u16string_view(text, SysStringLen(text)) : std::u16string_view();
}

// A new BSTR in *out: E_INVALIDARG for a null out pointer, E_OUTOFMEMORY.
HRESULT handOutText(std::u16string_view text, BSTR* out);
// The node's interface, AddRef'd; S_FALSE and null for no node.
HRESULT handOutNode(Node* node, IXMLDOMNode** out);
template <class I>
HRESULT handOutAs(Node* node, I** out) {
  if (!out) return E_INVALIDARG;
  *out = nullptr;
  if (!node) return S_FALSE;
  return node->com()->QueryInterface(iid_of<I>(), reinterpret_cast<void**>(out));
}

// The private interface id every node object of this library answers with
// its Node (AddRef'd): how our node is told from another object.
constexpr IID kNodeIdentity = hf::guid("6B0F3C52-8E1D-4A7B-9C25-4F7A1D3E8B60");

// Our node behind an interface pointer of a DOM node; null for another object.
Node* nodeOf(IUnknown* object);
// The value of a VARIANT as text (VT_NULL and VT_EMPTY are "").
HRESULT variantText(const VARIANT& value, std::u16string& text);
// An XML name (letters, digits, '_', ':', '.', '-', starting with a letter, '_' or ':').
bool isXmlName(std::u16string_view name);
inline bool isXmlSpace(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }
// The name without its prefix.
std::u16string_view localName(std::u16string_view qualified);

// IDispatch of the DOM objects: no type information and no late-bound calls.
using standin::com::DispatchStub;

}  // namespace standin::msxml
