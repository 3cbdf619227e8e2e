// The IXMLDOMNode members (and those of the node kinds) as functions of our
// nodes, shared by every node class.
#pragma once

#include "msxml/msxml.h"
#include "standin/msxml/node.h"

namespace standin::msxml::ops {

// Declares the work behind the COM members, with the node as an explicit first argument, so that a
// single implementation serves all node classes. NodeObject calls the general functions and the
// classes of the single kinds call the rest. Results go out through the last pointer, and the
// HRESULT may be S_FALSE for "nothing there", which is not a failure.
HRESULT queryInterface(Node& node, IXMLDOMNode* self, REFIID riid, void** ppv);
HRESULT nodeName(Node& node, BSTR* name);
HRESULT nodeValue(Node& node, VARIANT* value);
// The variant is read and stays the caller's to clear.
HRESULT putNodeValue(Node& node, const VARIANT& value);
HRESULT nodeType(Node& node, DOMNodeType* type);
HRESULT parentNode(Node& node, IXMLDOMNode** parent);
HRESULT childNodes(Node& node, IXMLDOMNodeList** list);
HRESULT firstChild(Node& node, IXMLDOMNode** child);
HRESULT lastChild(Node& node, IXMLDOMNode** child);
HRESULT previousSibling(Node& node, IXMLDOMNode** sibling);
HRESULT nextSibling(Node& node, IXMLDOMNode** sibling);
HRESULT attributes(Node& node, IXMLDOMNamedNodeMap** map);
// In the four functions that change the children, the last pointer may be null when the caller
// does not want the node back.
HRESULT insertBefore(Node& node, IXMLDOMNode* newChild, const VARIANT& refChild, IXMLDOMNode** outNewChild);
HRESULT replaceChild(Node& node, IXMLDOMNode* newChild, IXMLDOMNode* oldChild, IXMLDOMNode** outOldChild);
HRESULT removeChild(Node& node, IXMLDOMNode* child, IXMLDOMNode** oldChild);
HRESULT appendChild(Node& node, IXMLDOMNode* newChild, IXMLDOMNode** outNewChild);
HRESULT hasChildNodes(Node& node, VARIANT_BOOL* hasChild);
HRESULT ownerDocument(Node& node, IXMLDOMDocument** document);
HRESULT cloneNode(Node& node, VARIANT_BOOL deep, IXMLDOMNode** clone);
HRESULT text(Node& node, BSTR* text);
HRESULT putText(Node& node, BSTR text);
HRESULT xml(Node& node, BSTR* xml);
HRESULT selectNodes(Node& node, BSTR query, IXMLDOMNodeList** list);
HRESULT selectSingleNode(Node& node, BSTR query, IXMLDOMNode** result);
HRESULT baseName(Node& node, BSTR* name);

// Elements.
HRESULT getAttribute(Node& element, BSTR name, VARIANT* value);
// The name is checked here, not by the caller.
HRESULT setAttribute(Node& element, BSTR name, const VARIANT& value);
HRESULT removeAttribute(Node& element, BSTR name);
HRESULT getAttributeNode(Node& element, BSTR name, IXMLDOMAttribute** attribute);

// Attributes, character data and processing instructions.
HRESULT data(Node& node, BSTR* data);
// Takes text as it is, where putNodeValue converts a variant first.
HRESULT putData(Node& node, BSTR data);
HRESULT dataLength(Node& node, LONG* length);

}  // namespace standin::msxml::ops
