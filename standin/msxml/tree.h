// Making, copying, inserting and discarding nodes.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "standin/msxml/node.h"

namespace standin::msxml {

// A new node of the document, detached, with no outside reference yet.
Node* newNode(Document* document, Kind kind, std::u16string_view name, std::u16string_view value = {});
// The same, for a caller that links it (or puts it as an attribute) at once:
// it is not entered among the document's detached subtrees.
Node* newChildNode(Document* document, Kind kind, std::u16string_view name, std::u16string_view value = {});
// A new, empty document object with the defaults of its version.
Document* newDocument(Document::Version version);
// A copy owned by target (detached): attributes always, children when deep.
// A document is copied into a new document.
Node* cloneTree(Node* source, Document* target, bool deep);

// Inserts child before `before` (null: at the end), moving it from where it
// is, also from another document. `replacing` is a child that is about to be
// removed and does not count against the document's single element.
// E_FAIL where the node cannot go (hierarchy, kind, a second root element,
// the XML declaration not first); E_INVALIDARG when before is not a child.
HRESULT insertChild(Node& parent, Node* child, Node* before, Node* replacing = nullptr);
// Detaches a node and frees it when nothing references it.
void discard(Node* node);

// Attributes by name: setting keeps the attribute's place, a new one goes last.
void setAttributeValue(Node& element, std::u16string_view name, std::u16string_view value);
// Attaches a new attribute of the element's document (from newChildNode)
// whose name the element does not have yet, last.
void appendNewAttribute(Node& element, Node* attribute);
// Attaches an attribute node at the place of the one it replaces (returned,
// detached), or last.
Node* putAttribute(Node& element, Node* attribute);
// putAttribute of each attribute in turn, in time linear in their number (an
// element read from text may have thousands); the replaced ones are freed.
void putAttributes(Node& element, const std::vector<Node*>& attributes);

// The XML declaration's pseudo-attributes from text such as
// version="1.0" encoding='UTF-8'; E_FAIL for other names or bad syntax.
HRESULT setDeclarationData(Node& declaration, std::u16string_view data);

}  // namespace standin::msxml
