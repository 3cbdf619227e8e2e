// XML text of nodes, as the platform's DOM writes it: attributes in their
// order with double quotes, empty elements as <a/>, line ends as CR LF, and a
// CR LF after each top-level node of a document.
#pragma once

#include <string>

#include "standin/msxml/node.h"

namespace standin::msxml {

// The text of a node and its subtree. A document's text leaves out the
// declaration's encoding (the text is not encoded yet); its save keeps it.
std::u16string nodeXml(const Node& node, bool keepEncoding = false);
// The data of the XML declaration: version="1.0" encoding="UTF-8".
std::u16string declarationData(const Node& declaration);
// The document as saved: its text encoded as its declaration names (UTF-8
// when it names none). E_FAIL for an encoding that cannot be written.
HRESULT encodeDocument(const Document& document, std::string& bytes);

}  // namespace standin::msxml
