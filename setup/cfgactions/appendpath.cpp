// Pointing a logging configuration's file path at the install folder.
#include "setup/cfgactions/customdata.h"
#include "setup/cfgactions/edits.h"
#include "setup/cfgactions/msilog.h"
#include "setup/cfgactions/xmldoc.h"

namespace cfgactions {
namespace {

// The edit on the loaded document: a failed DOM call (the save included)
// gives its HRESULT; a missing node or pattern is logged and gives S_FALSE.
HRESULT ReplacePattern(MSIHANDLE install, IXMLDOMDocument* document, const std::u16string& file,
                       const std::u16string& xpath, const std::u16string& pattern,
                       const std::u16string& installFolder) {
  CComPtr<IXMLDOMNode> node;
  HRESULT hr = SelectNode(document, xpath, node);
  // S_FALSE means no node matched. It is not a FAILED code, so AppendInstallPath treats this
  // return as success, while real errors keep their HRESULT.
  if (hr != S_OK) {
    if (hr == S_FALSE) {
      WriteMsiLog(install, u"Using xpath select single node failed.");
      WriteMsiLog(install, xpath);
    }
    return hr;
  }
  CComPtr<IXMLDOMNode> attribute;
  if (FAILED(hr = NamedAttribute(node, u"value", attribute))) return hr;
  std::u16string value;
  if (FAILED(hr = NodeText(attribute, value))) return hr;
  WriteMsiLog(install, value);

  const size_t found = value.find(pattern);
  if (found == std::u16string::npos) {
    WriteMsiLog(install, u"Didn't find the pattern in old attribute.");
    WriteMsiLog(install, pattern);
    return S_FALSE;
  }
  WriteMsiLog(install, u"Found the pattern.");
  value.replace(found, pattern.size(), installFolder);
  if (FAILED(hr = attribute->put_nodeValue(CComVariant(value.c_str())))) return hr;
  WriteMsiLog(install, value);
  // The only point where the file is written; each earlier return leaves it as it was on disk.
  return SaveDocument(document, file);
}

}  // namespace

bool AppendInstallPath(MSIHANDLE install, const std::u16string& file, const std::u16string& xpath,
                       const std::u16string& pattern, const std::u16string& installFolder) {
  if (!CheckFileExists(install, file)) return false;
  // Declared before the document so that on an early return the document pointer is destroyed
  // first, while the COM scope still exists.
  ComScope com;
  if (!com.Start(install)) return false;
  CComPtr<IXMLDOMDocument> document;
  if (!OpenDocument(install, file, document)) return false;
  WriteMsiLog(install, u"Load the specified file successful.");
  const HRESULT hr = ReplacePattern(install, document, file, xpath, pattern, installFolder);
  // Released by hand because the pointer would otherwise last until the function returns, after
  // End. The node pointers are already gone, being local to ReplacePattern.
  document.Release();
  com.End();
  // S_FALSE passes this test, so the success line is also logged when there was nothing to
  // replace.
  if (FAILED(hr)) return false;
  WriteMsiLog(install, u"Append install path successful.");
  return true;
}

UINT AddInstallPathToLogConfig(MSIHANDLE install, const std::u16string& relativeFile, const std::u16string& xpath,
                               const std::u16string& pattern) {
  std::u16string folder;
  if (ReadCustomActionData(install, folder) != ERROR_SUCCESS) return ERROR_INSTALL_FAILURE;
  // Plain concatenation: the folder is expected to end with a backslash.
  const std::u16string file = folder + relativeFile;
  WriteMsiLog(install, file);
  return AppendInstallPath(install, file, xpath, pattern, folder) ? ERROR_SUCCESS : ERROR_INSTALL_FAILURE;
}

}  // namespace cfgactions
