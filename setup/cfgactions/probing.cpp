// The host executable's .NET configuration: the assembly probing path and an
// element with one attribute.
#include "setup/cfgactions/edits.h"
#include "setup/cfgactions/msilog.h"
#include "setup/cfgactions/xmldoc.h"

namespace cfgactions {
namespace {

// The outcomes are kept apart because SetProbingPrivatePath gives them different log lines and
// return values.
enum class ProbingEdit { Saved, NoNode, DomFailure, SaveFailure };

// Edits in memory first and writes the file last, so every early return leaves the file as it was.
// With addedPath "bin" and an old value "lib" the attribute becomes "bin;lib".
ProbingEdit PrependProbingPath(IXMLDOMDocument* document, const std::u16string& file, const std::u16string& xpath,
                               const std::u16string& attributeName, const std::u16string& addedPath) {
  CComPtr<IXMLDOMNode> node;
  HRESULT hr = SelectNode(document, xpath, node);
  // S_FALSE is a success code that FAILED would let through with a null node, so it is tested
  // first.
  if (hr == S_FALSE) return ProbingEdit::NoNode;
  if (FAILED(hr)) return ProbingEdit::DomFailure;
  CComPtr<IXMLDOMNode> attribute;
  std::u16string old;
  // NamedAttribute fails for an absent attribute, so that case ends as DomFailure and not as
  // NoNode; the attribute is never created here.
  if (FAILED(NamedAttribute(node, attributeName, attribute)) || FAILED(NodeText(attribute, old))) {
    return ProbingEdit::DomFailure;
  }
  std::u16string value = addedPath;
  // The empty test must come first, because back() on an empty string is undefined. A path that
  // already ends in a semicolon gets no second one.
  if (value.empty() || value.back() != u';') value += u';';
  value += old;
  if (FAILED(attribute->put_nodeValue(CComVariant(value.c_str())))) return ProbingEdit::DomFailure;
  return FAILED(SaveDocument(document, file)) ? ProbingEdit::SaveFailure : ProbingEdit::Saved;
}

// Sets the attribute on parent/element, or on a new element appended to the
// parent; S_FALSE when the parent is missing.
HRESULT SetOrAddElement(IXMLDOMDocument* document, const std::u16string& file, const std::u16string& parentXpath,
                        const std::u16string& elementName, const std::u16string& attributeName,
                        const std::u16string& value) {
  const CComBSTR name(attributeName.c_str());
  const CComVariant text(value.c_str());
  // ATL signals a failed string allocation by a null BSTR, or by a variant that is no longer
  // VT_BSTR; both are checked before the document is touched.
  if (!name || text.vt != VT_BSTR) return E_OUTOFMEMORY;

  CComPtr<IXMLDOMNode> existing;
  // The query is the parent's path plus the element name: "/a/b" and "c" give "/a/b/c". The first
  // match is the one updated.
  HRESULT hr = SelectNode(document, parentXpath + u"/" + elementName, existing);
  if (FAILED(hr)) return hr;
  if (hr == S_OK) {
    CComPtr<IXMLDOMElement> element;
    if (FAILED(hr = existing->QueryInterface(IID_IXMLDOMElement, reinterpret_cast<void**>(&element)))) return hr;
    if (FAILED(hr = element->setAttribute(name, text))) return hr;
    return SaveDocument(document, file);
  }

  // Reached only when the element was not found, which leaves open whether its parent exists.
  CComPtr<IXMLDOMNode> parent;
  hr = SelectNode(document, parentXpath, parent);
  // Passes on S_FALSE for a missing parent as well as real failures. AddNode tests with FAILED, so
  // a missing parent makes it return true with nothing saved or logged.
  if (hr != S_OK) return hr;
  const CComBSTR tag(elementName.c_str());
  if (!tag) return E_OUTOFMEMORY;
  CComPtr<IXMLDOMElement> element;
  if (FAILED(hr = document->createElement(tag, &element))) return hr;
  if (!element) return E_FAIL;
  if (FAILED(hr = element->setAttribute(name, text))) return hr;
  CComPtr<IXMLDOMNode> appended;
  // The new element belongs to no parent until this call, so a failure before it leaves the tree
  // unchanged.
  if (FAILED(hr = parent->appendChild(element, &appended))) return hr;
  return SaveDocument(document, file);
}

}  // namespace

// True does not prove that the file changed: a missing node or a DOM failure is logged and still
// gives true. False comes from a missing file, COM, opening or saving.
bool SetProbingPrivatePath(MSIHANDLE install, const std::u16string& file, const std::u16string& xpath,
                           const std::u16string& attribute, const std::u16string& addedPath) {
  if (!CheckFileExists(install, file)) return false;
  ComScope com;
  if (!com.Start(install)) return false;
  CComPtr<IXMLDOMDocument> document;
  if (!OpenDocument(install, file, document)) return false;
  switch (PrependProbingPath(document, file, xpath, attribute, addedPath)) {
    case ProbingEdit::Saved:
      return true;
    case ProbingEdit::NoNode:
      WriteMsiLog(install, u"XPath didn't exist!");
      return true;
    case ProbingEdit::DomFailure:
      WriteMsiLog(install, u"Exception happened!");
      return true;
    case ProbingEdit::SaveFailure:
      // The file was not written: the edit did not happen.
      WriteMsiLog(install, u"Exception happened!");
      return false;
  }
  return false;
}

// Makes no separate file search; a file that cannot be loaded is stopped by OpenDocument.
bool AddNode(MSIHANDLE install, const std::u16string& file, const std::u16string& parentXpath,
             const std::u16string& element, const std::u16string& attribute, const std::u16string& value) {
  ComScope com;
  if (!com.Start(install)) return false;
  CComPtr<IXMLDOMDocument> document;
  if (!OpenDocument(install, file, document)) return false;
  if (FAILED(SetOrAddElement(document, file, parentXpath, element, attribute, value))) {
    WriteMsiLog(install, u"Exception happened in AddNode!");
    return false;
  }
  return true;
}

}  // namespace cfgactions
