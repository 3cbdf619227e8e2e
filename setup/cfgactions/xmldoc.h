// Opening a configuration file as an XML DOM document, with the log lines of
// each failing step, and the COM scope around one edit.
#pragma once

#include <string>

#include "com/atlbase.h"
#include "msi/msi.h"
#include "msxml/msxml.h"

namespace cfgactions {

// Whether a file search for the path finds something; logs "The specified
// file doesn't exist." when it does not.
bool CheckFileExists(MSIHANDLE install, const std::u16string& path);

// COM for the thread while one edit runs. Declare it before the documents,
// so that they are released before COM is uninitialised.
class ComScope {
 public:
  ComScope() = default;
  ~ComScope() { End(); }
  ComScope(const ComScope&) = delete;
  ComScope& operator=(const ComScope&) = delete;

  // CoInitialize; logs "Failed to CoInitialize" when it fails.
  bool Start(MSIHANDLE install);
  // CoUninitialize after a successful Start; once.
  void End();

 private:
  bool started_ = false;
};

// Creates a document of the version-independent class, sets it up (white
// space kept, synchronous, no external resources, no validation) and loads
// the file. Logs "Failed to create DOMDocument instance." or "Failed to load
// the specified file." with the parse error's reason; false on any failure.
bool OpenDocument(MSIHANDLE install, const std::u16string& path, CComPtr<IXMLDOMDocument>& document);

// Saves the document to the file path.
HRESULT SaveDocument(IXMLDOMDocument* document, const std::u16string& path);

// The text of a node's value; a failure for a node without a text value.
HRESULT NodeText(IXMLDOMNode* node, std::u16string& text);

// The node the query selects: S_OK with it, S_FALSE with none, or the failure.
HRESULT SelectNode(IXMLDOMNode* context, const std::u16string& query, CComPtr<IXMLDOMNode>& node);

// The attribute of that name of an element; a failure when there is none.
HRESULT NamedAttribute(IXMLDOMNode* node, const std::u16string& name, CComPtr<IXMLDOMNode>& attribute);

}  // namespace cfgactions
