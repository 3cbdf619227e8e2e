// The node members shared by every node kind.
#include "standin/msxml/node_ops.h"

#include <vector>

#include "standin/msxml/dom_util.h"
#include "standin/msxml/lists.h"
#include "standin/msxml/serialize.h"
#include "standin/msxml/tree.h"
#include "standin/msxml/xpath.h"

namespace standin::msxml::ops {
namespace {

// Carries out the DOM calls that the node classes forward. Calls that read check the out pointer,
// pick the answer by node kind and hand out a new string, variant or node. Calls that change the
// tree first turn the caller's interface pointers into nodes with nodeOf, refuse what is not one,
// then leave the linking to the tree functions and finish in finishMove or handOutRemoved. The
// text of a node goes through handOutValue, valueOf and setValue, which treat the XML declaration
// apart because its data is kept as attributes.
bool answers(Kind kind, REFIID riid) {
  if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDispatch) || IsEqualIID(riid, IID_IXMLDOMNode))
    return true;
  bool characterData = IsEqualIID(riid, iid_of<IXMLDOMCharacterData>());
  switch (kind) {
    case Kind::Document:
      return IsEqualIID(riid, IID_IXMLDOMDocument) || IsEqualIID(riid, IID_IXMLDOMDocument2) ||
             IsEqualIID(riid, IID_IXMLDOMDocument3);
    case Kind::Element:
      return IsEqualIID(riid, IID_IXMLDOMElement);
    case Kind::Attribute:
      return IsEqualIID(riid, IID_IXMLDOMAttribute);
    case Kind::Text:
      return characterData || IsEqualIID(riid, IID_IXMLDOMText);
    case Kind::CData:
      // A CDATA section is also a text node in the DOM, so it answers for IXMLDOMText too.
      return characterData || IsEqualIID(riid, IID_IXMLDOMText) || IsEqualIID(riid, iid_of<IXMLDOMCDATASection>());
    case Kind::Comment:
      return characterData || IsEqualIID(riid, iid_of<IXMLDOMComment>());
    case Kind::Instruction:
      return IsEqualIID(riid, IID_IXMLDOMProcessingInstruction);
    case Kind::DocType:
      return false;
  }
  return false;
}

// Decides both sides of nodeValue: kinds not listed read as VT_NULL and refuse to be written.
bool hasValue(const Node& node) {
  return node.kind == Kind::Attribute || node.kind == Kind::Text || node.kind == Kind::CData ||
         node.kind == Kind::Comment || node.kind == Kind::Instruction;
}

// The parser stores the pseudo-attributes of a declaration as attributes of the node, so its text
// has to be put together from them; for other nodes the stored value is copied.
std::u16string valueOf(const Node& node) {
  return node.isDeclaration() ? declarationData(node) : std::u16string(node.value.view());
}

// A new BSTR of the node's value, without a copy between for the nodes that
// hold theirs as it is (all but the declaration).
HRESULT handOutValue(const Node& node, BSTR* out) {
  return node.isDeclaration() ? handOutText(declarationData(node), out) : handOutText(node.value, out);
}

// Sets the value of a node that has one.
HRESULT setValue(Node& node, std::u16string_view value) {
  if (node.isDeclaration()) return setDeclarationData(node, value);
  node.setValue(value);
  return S_OK;
}

// Cuts XML white space at both ends and keeps it inside: for the seven units " \n a b\t", begin
// stops at 3 and end at 6, which leaves "a b". Text of white space alone becomes empty, since
// begin then meets end.
std::u16string trimmed(std::u16string text) {
  size_t begin = 0, end = text.size();
  while (begin < end && isXmlSpace(text[begin])) ++begin;
  while (end > begin && isXmlSpace(text[end - 1])) --end;
  return text.substr(begin, end - begin);
}

// Ends an insertion whose result is hr: a failure is passed on with *out null, and a success hands
// out the moved node if the caller asked for it.
HRESULT finishMove(Node* moved, IXMLDOMNode** out, HRESULT hr) {
  if (FAILED(hr)) {
    if (out) *out = nullptr;
    return hr;
  }
  if (out) return handOutNode(moved, out);
  return S_OK;
}

// Hands out a node taken out of the tree, or frees it when nobody wants it.
HRESULT handOutRemoved(Node* removed, IXMLDOMNode** out) {
  if (out) {
    handOutNode(removed, out);
  } else {
    removed->document->collect(removed);
  }
  return S_OK;
}

}  // namespace

// Besides the COM interfaces it answers the private id kNodeIdentity with the address of the node
// data. That result is a Node*, not an interface pointer, and must be used as such. Both kinds of
// success add a reference for the caller to release.
HRESULT queryInterface(Node& node, IXMLDOMNode* self, REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  if (IsEqualIID(riid, kNodeIdentity)) {
    *ppv = &node;
    node.addRef();
    return S_OK;
  }
  // COM wants the out pointer null when an interface is refused.
  if (!answers(node.kind, riid)) {
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  *ppv = self;
  node.addRef();
  return S_OK;
}

// Kinds without a name of their own get the fixed names of the DOM; elements, attributes,
// instructions and the DOCTYPE fall to the default and give their stored name.
HRESULT nodeName(Node& node, BSTR* name) {
  switch (node.kind) {
    case Kind::Document:
      return handOutText(u"#document", name);
    case Kind::Text:
      return handOutText(u"#text", name);
    case Kind::CData:
      return handOutText(u"#cdata-section", name);
    case Kind::Comment:
      return handOutText(u"#comment", name);
    default:
      return handOutText(node.name, name);
  }
}

HRESULT nodeValue(Node& node, VARIANT* value) {
  if (!value) return E_INVALIDARG;
  // The variant is taken as uninitialised output: whatever it held before is overwritten, not
  // released.
  VariantInit(value);
  if (!hasValue(node)) {
    value->vt = VT_NULL;
    return S_FALSE;
  }
  // The type is set once the string exists, so a failure leaves the variant VT_EMPTY and not a
  // VT_BSTR without its string.
  BSTR copy = nullptr;
  if (FAILED(handOutValue(node, &copy))) return E_OUTOFMEMORY;
  value->vt = VT_BSTR;
  value->bstrVal = copy;
  return S_OK;
}

HRESULT putNodeValue(Node& node, const VARIANT& value) {
  // The kind is checked before the conversion, so an element gives E_FAIL whatever the variant
  // holds.
  if (!hasValue(node)) return E_FAIL;
  std::u16string text;
  HRESULT hr = variantText(value, text);
  return FAILED(hr) ? hr : setValue(node, text);
}

HRESULT nodeType(Node& node, DOMNodeType* type) {
  if (!type) return E_INVALIDARG;
  // Indexed by the numeric value of Kind, so the order here must follow that enumeration: value 3,
  // for example, gives NODE_TEXT. A kind added or moved there needs the same change here.
  static const DOMNodeType kTypes[] = {NODE_DOCUMENT,
                                       NODE_ELEMENT,
                                       NODE_ATTRIBUTE,
                                       NODE_TEXT,
                                       NODE_CDATA_SECTION,
                                       NODE_COMMENT,
                                       NODE_PROCESSING_INSTRUCTION,
                                       NODE_DOCUMENT_TYPE};
  *type = kTypes[static_cast<int>(node.kind)];
  return S_OK;
}

// An attribute's parent field holds its element, but in the DOM an attribute has no parent, so
// null is handed out for it.
HRESULT parentNode(Node& node, IXMLDOMNode** parent) {
  return handOutNode(node.kind == Kind::Attribute ? nullptr : node.parent, parent);
}

HRESULT childNodes(Node& node, IXMLDOMNodeList** list) { return newChildList(&node, list); }
HRESULT firstChild(Node& node, IXMLDOMNode** child) { return handOutNode(node.first, child); }
HRESULT lastChild(Node& node, IXMLDOMNode** child) { return handOutNode(node.last, child); }
HRESULT previousSibling(Node& node, IXMLDOMNode** sibling) { return handOutNode(node.prev, sibling); }
HRESULT nextSibling(Node& node, IXMLDOMNode** sibling) { return handOutNode(node.next, sibling); }

// Kinds that cannot have attributes give a null map with S_FALSE, which still counts as success:
// callers have to look at the pointer.
HRESULT attributes(Node& node, IXMLDOMNamedNodeMap** map) {
  if (!map) return E_INVALIDARG;
  *map = nullptr;
  if (!node.hasAttributes()) return S_FALSE;
  return newAttributeMap(&node, map);
}

// The variant names the place: an object stands for the child to insert before, while VT_EMPTY,
// VT_NULL or a null object pointer means the end of the children. Other types are refused.
HRESULT insertBefore(Node& node, IXMLDOMNode* newChild, const VARIANT& refChild, IXMLDOMNode** outNewChild) {
  if (outNewChild) *outNewChild = nullptr;
  Node* child = nodeOf(newChild);
  if (!child) return E_INVALIDARG;
  Node* before = nullptr;
  // Both types can be read through punkVal, since the members share their storage and IDispatch
  // derives from IUnknown.
  if (refChild.vt == VT_UNKNOWN || refChild.vt == VT_DISPATCH) {
    if (refChild.punkVal && !(before = nodeOf(refChild.punkVal))) return E_INVALIDARG;
  } else if (refChild.vt != VT_EMPTY && refChild.vt != VT_NULL) {
    return E_INVALIDARG;
  }
  // insertChild runs while the arguments are evaluated, so finishMove already has its outcome.
  return finishMove(child, outNewChild, insertChild(node, child, before));
}

HRESULT replaceChild(Node& node, IXMLDOMNode* newChild, IXMLDOMNode* oldChild, IXMLDOMNode** outOldChild) {
  if (outOldChild) *outOldChild = nullptr;
  Node* child = nodeOf(newChild);
  Node* old = nodeOf(oldChild);
  // The parent test alone would let an attribute of this element pass as a child, hence the test
  // of its kind.
  if (!child || !old || old->parent != &node || old->kind == Kind::Attribute) return E_INVALIDARG;
  // Replacing a node by itself leaves the tree as it is.
  if (child != old) {
    HRESULT hr = insertChild(node, child, old, old);
    if (FAILED(hr)) return hr;
    // The old node marks the place of the new one, so it may leave only after the insertion; a
    // failed insertion returns before this and does not detach it.
    detach(old);
  }
  return handOutRemoved(old, outOldChild);
}

HRESULT removeChild(Node& node, IXMLDOMNode* childNode, IXMLDOMNode** oldChild) {
  if (oldChild) *oldChild = nullptr;
  Node* child = nodeOf(childNode);
  if (!child || child->parent != &node || child->kind == Kind::Attribute) return E_INVALIDARG;
  // The node has to be out of the tree before it is handed out or collected.
  detach(child);
  return handOutRemoved(child, oldChild);
}

HRESULT appendChild(Node& node, IXMLDOMNode* newChild, IXMLDOMNode** outNewChild) {
  if (outNewChild) *outNewChild = nullptr;
  Node* child = nodeOf(newChild);
  if (!child) return E_INVALIDARG;
  return finishMove(child, outNewChild, insertChild(node, child, nullptr));
}

// The answer is given twice, in *hasChild and as S_OK or S_FALSE; SUCCEEDED is true for both, so
// it cannot tell them apart.
HRESULT hasChildNodes(Node& node, VARIANT_BOOL* hasChild) {
  if (!hasChild) return E_INVALIDARG;
  *hasChild = node.first ? VARIANT_TRUE : VARIANT_FALSE;
  return node.first ? S_OK : S_FALSE;
}

// A document has no owner in the DOM and gives null.
HRESULT ownerDocument(Node& node, IXMLDOMDocument** document) {
  return handOutAs(node.kind == Kind::Document ? nullptr : static_cast<Node*>(node.document), document);
}

// The copy is made for the same document as the original and is not linked beside it.
HRESULT cloneNode(Node& node, VARIANT_BOOL deep, IXMLDOMNode** clone) {
  if (!clone) return E_INVALIDARG;
  Node* copy = cloneTree(&node, node.document, deep != VARIANT_FALSE);
  if (!copy) return E_OUTOFMEMORY;
  return handOutNode(copy, clone);
}

// An element or document gives the text and CDATA below it joined together, without comments and
// instructions: <a> x<b>y</b><!--z--></a> collects " xy", and gives "xy" when the document does
// not preserve white space. A DOCTYPE gives empty text, other kinds their own value.
HRESULT text(Node& node, BSTR* result) {
  if (!result) return E_INVALIDARG;
  std::u16string content;
  switch (node.kind) {
    case Kind::Document:
    case Kind::Element:
      walk(
          &node,
          [&](Node* n) {
            if (n->kind == Kind::Text || n->kind == Kind::CData) content += n->value;
            return true;
          },
          [](Node*) {});
      break;
    case Kind::DocType:
      break;
    default:
      content = valueOf(node);
  }
  // Attributes, comments and instructions are left out, so their values keep the white space at
  // their ends.
  bool normalise = !node.document->preserveWhiteSpace && (node.kind == Kind::Document || node.kind == Kind::Element ||
                                                          node.kind == Kind::Text || node.kind == Kind::CData);
  return handOutText(normalise ? trimmed(std::move(content)) : content, result);
}

HRESULT putText(Node& node, BSTR value) {
  std::u16string_view content = textOf(value);
  switch (node.kind) {
    // The former children go first, and a single text node takes their place; empty text leaves
    // the element without children.
    case Kind::Element:
      while (node.first) discard(node.first);
      // newChildNode is enough here because the node is linked at once and needs no entry in the
      // detached set.
      if (!content.empty()) link(&node, newChildNode(node.document, Kind::Text, {}, content), nullptr);
      return S_OK;
    case Kind::Document:
    case Kind::DocType:
      return E_FAIL;
    default:
      return setValue(node, content);
  }
}

HRESULT xml(Node& node, BSTR* result) { return handOutText(nodeXml(node), result); }

HRESULT selectNodes(Node& node, BSTR query, IXMLDOMNodeList** list) {
  if (!list) return E_INVALIDARG;
  *list = nullptr;
  std::vector<Node*> found;
  // The full name is needed: inside ops, selectNodes alone would mean the functions of this
  // namespace.
  HRESULT hr = standin::msxml::selectNodes(node, textOf(query), found);
  return FAILED(hr) ? hr : newNodeList(found, list);
}

// Runs the whole query and takes the first node found; when there is none, null goes to
// handOutNode.
HRESULT selectSingleNode(Node& node, BSTR query, IXMLDOMNode** result) {
  if (!result) return E_INVALIDARG;
  *result = nullptr;
  std::vector<Node*> found;
  HRESULT hr = standin::msxml::selectNodes(node, textOf(query), found);
  if (FAILED(hr)) return hr;
  return handOutNode(found.empty() ? nullptr : found.front(), result);
}

// Kinds without a name of their own, and the DOCTYPE, give empty text, not an error.
HRESULT baseName(Node& node, BSTR* name) {
  bool named = node.kind == Kind::Element || node.kind == Kind::Attribute || node.kind == Kind::Instruction;
  return handOutText(named ? localName(node.name) : std::u16string_view(), name);
}

HRESULT getAttribute(Node& element, BSTR name, VARIANT* value) {
  if (!value) return E_INVALIDARG;
  // Done before the name is checked, so the caller's variant is VT_EMPTY even when a null name is
  // refused.
  VariantInit(value);
  if (!name) return E_INVALIDARG;
  Node* attribute = element.attribute(textOf(name));
  if (!attribute) {
    value->vt = VT_NULL;
    return S_FALSE;
  }
  return nodeValue(*attribute, value);
}

HRESULT setAttribute(Node& element, BSTR name, const VARIANT& value) {
  // A null or empty name is E_INVALIDARG, while one with text that is no XML name, such as "1a",
  // is E_FAIL.
  if (!isXmlName(textOf(name))) return name && *name ? E_FAIL : E_INVALIDARG;
  // Text (the usual) goes into the attribute without a copy between.
  if (value.vt == VT_BSTR) {
    setAttributeValue(element, textOf(name), textOf(value.bstrVal));
    return S_OK;
  }
  std::u16string text;
  // Converted before the element is touched, so a value that has no text form leaves the attribute
  // as it was.
  HRESULT hr = variantText(value, text);
  if (FAILED(hr)) return hr;
  setAttributeValue(element, textOf(name), text);
  return S_OK;
}

// Removing an attribute that is not there succeeds as well.
HRESULT removeAttribute(Node& element, BSTR name) {
  if (!name) return E_INVALIDARG;
  if (Node* attribute = element.attribute(textOf(name))) discard(attribute);
  return S_OK;
}

HRESULT getAttributeNode(Node& element, BSTR name, IXMLDOMAttribute** attribute) {
  if (!attribute) return E_INVALIDARG;
  *attribute = nullptr;
  if (!name) return E_INVALIDARG;
  return handOutAs(element.attribute(textOf(name)), attribute);
}

// Makes no check of the kind, unlike nodeValue: it is reached from the classes of character data
// and instructions, which have a value.
HRESULT data(Node& node, BSTR* result) { return handOutValue(node, result); }

HRESULT putData(Node& node, BSTR value) { return setValue(node, textOf(value)); }

// Counts UTF-16 units, so a character above U+FFFF counts as two. The stored value is read
// directly, without the declaration's special case, because instructions do not offer this member.
HRESULT dataLength(Node& node, LONG* length) {
  if (!length) return E_INVALIDARG;
  *length = static_cast<LONG>(node.value.size());
  return S_OK;
}

}  // namespace standin::msxml::ops
