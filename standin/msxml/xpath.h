// Selection of nodes by XPath 1.0 (over pugixml).
#pragma once

#include <string_view>
#include <vector>

#include "standin/msxml/node.h"

namespace standin::msxml {

// The nodes the query selects from context, in document order. Names match
// as written in the document (a prefix the query does not declare matches
// literally, as "log4j:configuration"); a prefix declared by the document's
// SelectionNamespaces matches elements and attributes of its namespace.
// E_FAIL for a query that does not compile or is not a node set.
HRESULT selectNodes(Node& context, std::u16string_view query, std::vector<Node*>& found);

// Whether text is a valid SelectionNamespaces value ("xmlns:p='uri' ...").
bool validSelectionNamespaces(std::u16string_view text);

}  // namespace standin::msxml
