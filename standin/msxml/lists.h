// Node lists and attribute maps.
#pragma once

#include <vector>

#include "msxml/msxml.h"
#include "standin/msxml/node.h"

namespace standin::msxml {

// A live list of parent's children.
HRESULT newChildList(Node* parent, IXMLDOMNodeList** list);
// A fixed list of nodes (a selection), in the order given.
HRESULT newNodeList(const std::vector<Node*>& nodes, IXMLDOMNodeList** list);
// The live attribute map of an element or of the XML declaration.
HRESULT newAttributeMap(Node* owner, IXMLDOMNamedNodeMap** map);

}  // namespace standin::msxml
