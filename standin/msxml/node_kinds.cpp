// The COM classes of the node kinds other than the document, and newNode.
#include "standin/msxml/node_object.h"
#include "standin/msxml/tree.h"

namespace standin::msxml {
namespace {

// Gives each node kind other than the document its concrete COM class and creates nodes of these
// kinds. The shared node members come from NodeObject; the classes here add what their own
// interface has beyond IXMLDOMNode, passing the object itself to the ops functions or handing out
// its name. Creation starts from a Kind: newChildNode picks the class, places the node in the
// document's arena and fills in name and value, and newNode also enters the node in the document's
// detached set.
class ElementObject final : public NodeObject<IXMLDOMElement> {
 public:
  using NodeObject::NodeObject;
  HRESULT STDMETHODCALLTYPE get_tagName(BSTR* tagName) override { return handOutText(name, tagName); }
  HRESULT STDMETHODCALLTYPE getAttribute(BSTR attributeName, VARIANT* attributeValue) override {
    return ops::getAttribute(*this, attributeName, attributeValue);
  }
  HRESULT STDMETHODCALLTYPE setAttribute(BSTR attributeName, VARIANT attributeValue) override {
    return ops::setAttribute(*this, attributeName, attributeValue);
  }
  HRESULT STDMETHODCALLTYPE removeAttribute(BSTR attributeName) override {
    return ops::removeAttribute(*this, attributeName);
  }
  HRESULT STDMETHODCALLTYPE getAttributeNode(BSTR attributeName, IXMLDOMAttribute** attributeNode) override {
    return ops::getAttributeNode(*this, attributeName, attributeNode);
  }
};

class AttributeObject final : public NodeObject<IXMLDOMAttribute> {
 public:
  using NodeObject::NodeObject;
  HRESULT STDMETHODCALLTYPE get_name(BSTR* attributeName) override { return handOutText(name, attributeName); }
  HRESULT STDMETHODCALLTYPE get_value(VARIANT* attributeValue) override {
    return ops::nodeValue(*this, attributeValue);
  }
  HRESULT STDMETHODCALLTYPE put_value(VARIANT attributeValue) override {
    return ops::putNodeValue(*this, attributeValue);
  }
};

template <class I>
class CharacterDataObject final : public NodeObject<I> {
 public:
  using NodeObject<I>::NodeObject;
  HRESULT STDMETHODCALLTYPE get_data(BSTR* text) override { return ops::data(*this, text); }
  HRESULT STDMETHODCALLTYPE put_data(BSTR text) override { return ops::putData(*this, text); }
  HRESULT STDMETHODCALLTYPE get_length(LONG* length) override { return ops::dataLength(*this, length); }
};

class InstructionObject final : public NodeObject<IXMLDOMProcessingInstruction> {
 public:
  using NodeObject::NodeObject;
  // The target is held as the node's name, so get_nodeName gives the same text.
  HRESULT STDMETHODCALLTYPE get_target(BSTR* target) override { return handOutText(name, target); }
  HRESULT STDMETHODCALLTYPE get_data(BSTR* text) override { return ops::data(*this, text); }
  HRESULT STDMETHODCALLTYPE put_data(BSTR text) override { return ops::putData(*this, text); }
};

// Adds no members: a DOCTYPE is offered to callers as a plain IXMLDOMNode.
class DocTypeObject final : public NodeObject<IXMLDOMNode> {
 public:
  using NodeObject::NodeObject;
};

}  // namespace

// The node comes back without a parent and without an entry in the detached set, so the caller has
// to link it, as putText and the parser do. Kind::Document gives null.
Node* newChildNode(Document* document, Kind kind, std::u16string_view name, std::u16string_view value) {
  Node* node = nullptr;
  switch (kind) {
    case Kind::Element:
      node = new (document->arena()) ElementObject(document, kind);
      break;
    case Kind::Attribute:
      node = new (document->arena()) AttributeObject(document, kind);
      break;
    case Kind::Text:
      node = new (document->arena()) CharacterDataObject<IXMLDOMText>(document, kind);
      break;
    case Kind::CData:
      node = new (document->arena()) CharacterDataObject<IXMLDOMCDATASection>(document, kind);
      break;
    case Kind::Comment:
      node = new (document->arena()) CharacterDataObject<IXMLDOMComment>(document, kind);
      break;
    case Kind::Instruction:
      node = new (document->arena()) InstructionObject(document, kind);
      break;
    case Kind::DocType:
      node = new (document->arena()) DocTypeObject(document, kind);
      break;
    case Kind::Document:
      return nullptr;
  }
  // An empty name or value is left unset, which lets the parser create a bare node and then store
  // a name it has already interned.
  if (!name.empty()) node->name = document->names.intern(name);
  if (!value.empty()) node->setValue(value);
  return node;
}

// For nodes that stay outside a tree for now.
Node* newNode(Document* document, Kind kind, std::u16string_view name, std::u16string_view value) {
  Node* node = newChildNode(document, kind, name, value);
  // The null that newChildNode gives for Kind::Document must not enter the set.
  if (node) document->detached.insert(node);
  return node;
}

}  // namespace standin::msxml
