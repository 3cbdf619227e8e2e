/*
 * Carries a configuration file through one edit with MSXML: check, load, find nodes, save. A
 * caller starts a ComScope, then calls OpenDocument, and works on the document with SelectNode,
 * NamedAttribute and NodeText. Changes stay in memory until SaveDocument writes them. The opening
 * steps log their own messages, while the node helpers and SaveDocument only return an HRESULT for
 * the caller to judge.
 */
#include "setup/cfgactions/xmldoc.h"

#include "setup/cfgactions/msilog.h"
#include "win/fileapi.h"

namespace cfgactions {

// This is a search, so a directory of that name also counts as found.
bool CheckFileExists(MSIHANDLE install, const std::u16string& path) {
  WIN32_FIND_DATAW found;
  const HANDLE search = FindFirstFileW(path.c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) {
    WriteMsiLog(install, u"The specified file doesn't exist.");
    return false;
  }
  FindClose(search);
  return true;
}

bool ComScope::Start(MSIHANDLE install) {
  // S_FALSE, for a thread where COM is already initialised, passes as success and also needs its
  // CoUninitialize. A real failure must not be balanced, so started_ stays false.
  if (FAILED(CoInitialize(nullptr))) {
    WriteMsiLog(install, u"Failed to CoInitialize");
    return false;
  }
  started_ = true;
  return true;
}

void ComScope::End() {
  if (started_) CoUninitialize();
  // Clearing the flag keeps the destructor from uninitialising a second time after an explicit
  // End.
  started_ = false;
}

namespace {

// The class context of the creation: in-process server and handler, local
// and remote server. Out-of-process objects must be started before use.
constexpr DWORD kAnyContext = CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER | CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER;

// Asks for IUnknown first, since the document interface is only queried once OleRun has succeeded.
bool CreateDocument(CComPtr<IXMLDOMDocument>& document) {
  CComPtr<IUnknown> object;
  if (FAILED(
          CoCreateInstance(CLSID_DOMDocument, nullptr, kAnyContext, IID_IUnknown, reinterpret_cast<void**>(&object))) ||
      !object) {
    return false;
  }
  if (FAILED(OleRun(object))) return false;
  return SUCCEEDED(object->QueryInterface(IID_IXMLDOMDocument, reinterpret_cast<void**>(&document))) && document;
}

// Must run before load, which these settings govern. With async off, load returns only after
// parsing, so its result flag is final. Kept white space lets a save retain the file's layout.
HRESULT SetUp(IXMLDOMDocument* document) {
  HRESULT hr = document->put_preserveWhiteSpace(VARIANT_TRUE);
  if (SUCCEEDED(hr)) hr = document->put_async(VARIANT_FALSE);
  if (SUCCEEDED(hr)) hr = document->put_resolveExternals(VARIANT_FALSE);
  if (SUCCEEDED(hr)) hr = document->put_validateOnParse(VARIANT_FALSE);
  return hr;
}

void LogParseError(MSIHANDLE install, IXMLDOMDocument* document) {
  CComPtr<IXMLDOMParseError> error;
  CComBSTR reason;
  if (SUCCEEDED(document->get_parseError(&error)) && error) error->get_reason(&reason);
  // The reason stays null when no error object or text was obtained; the line is written even
  // then.
  WriteMsiLog(install, reason.m_str ? static_cast<LPCWSTR>(reason.m_str) : u"");
}

}  // namespace

bool OpenDocument(MSIHANDLE install, const std::u16string& path, CComPtr<IXMLDOMDocument>& document) {
  if (!CreateDocument(document)) {
    document.Release();
    WriteMsiLog(install, u"Failed to create DOMDocument instance.");
    return false;
  }
  if (FAILED(SetUp(document))) return false;
  VARIANT_BOOL loaded = VARIANT_FALSE;
  if (FAILED(document->load(CComVariant(path.c_str()), &loaded))) return false;
  // MSXML reports a missing or malformed file as S_FALSE, which FAILED lets through, so the flag
  // decides.
  if (loaded != VARIANT_TRUE) {
    WriteMsiLog(install, u"Failed to load the specified file.");
    LogParseError(install, document);
    return false;
  }
  return true;
}

HRESULT SaveDocument(IXMLDOMDocument* document, const std::u16string& path) {
  return document->save(CComVariant(path.c_str()));
}

HRESULT NodeText(IXMLDOMNode* node, std::u16string& text) {
  CComVariant value;
  HRESULT hr = node->get_nodeValue(&value);
  if (FAILED(hr)) return hr;
  if (value.vt != VT_BSTR) {
    // An element's value is VT_NULL, which cannot become a string, so this conversion is where
    // such nodes fail.
    hr = value.ChangeType(VT_BSTR);
    if (FAILED(hr)) return hr;
  }
  // SysStringLen gives 0 for a null BSTR, which matches the substituted literal.
  text.assign(value.bstrVal ? value.bstrVal : u"", SysStringLen(value.bstrVal));
  return S_OK;
}

// Pass node in empty: taking the address of a CComPtr that already holds an interface would lose
// that reference.
HRESULT SelectNode(IXMLDOMNode* context, const std::u16string& query, CComPtr<IXMLDOMNode>& node) {
  CComBSTR text(query.c_str());
  if (!text) return E_OUTOFMEMORY;
  const HRESULT hr = context->selectSingleNode(text, &node);
  if (FAILED(hr)) return hr;
  return node ? S_OK : S_FALSE;
}

HRESULT NamedAttribute(IXMLDOMNode* node, const std::u16string& name, CComPtr<IXMLDOMNode>& attribute) {
  CComPtr<IXMLDOMNamedNodeMap> attributes;
  HRESULT hr = node->get_attributes(&attributes);
  if (FAILED(hr)) return hr;
  // Node types without attributes yield a null map.
  if (!attributes) return E_FAIL;
  CComBSTR text(name.c_str());
  if (!text) return E_OUTOFMEMORY;
  hr = attributes->getNamedItem(text, &attribute);
  if (FAILED(hr)) return hr;
  return attribute ? S_OK : E_FAIL;
}

}  // namespace cfgactions
