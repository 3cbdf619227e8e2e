// The COM object of a node: interface I of the node's kind over the node's
// data (Base: Node, or Document for the document). Every IXMLDOMNode member
// goes to the shared node operations.
#pragma once

#include <utility>

#include "standin/msxml/dom_util.h"
#include "standin/msxml/node_ops.h"

namespace standin::msxml {

// Makes a node and its COM object one and the same object by deriving from both the interface and
// the node data. A call arrives through the vtable of I, is turned into a Node reference by
// node(), and ends in the ops function that does the work, whose HRESULT is returned unchanged. In
// the other direction com() leads from the node data back to the interface. The reference count
// lives in Base, so references taken through COM and through the node are the same count.
template <class I, class Base = Node>
class NodeObject : public DispatchStub<I>, public Base {
 public:
  // Hands its arguments on to Base unchanged; the node kinds pass their document and kind.
  template <class... Args>
  explicit NodeObject(Args&&... args) : Base(std::forward<Args>(args)...) {}

  // The interface and the node data are different base subobjects, so their addresses can differ;
  // the cast makes the adjustment, which a reinterpreting cast would not.
  IXMLDOMNode* com() override { return static_cast<I*>(this); }
  Node& node() { return *this; }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override {
    return ops::queryInterface(node(), static_cast<I*>(this), riid, ppv);
  }
  // The "this->" is needed because Base depends on a template parameter, and its members are not
  // found by plain name.
  ULONG STDMETHODCALLTYPE AddRef() override { return this->addRef(); }
  ULONG STDMETHODCALLTYPE Release() override { return this->release(); }

  HRESULT STDMETHODCALLTYPE get_nodeName(BSTR* name) override { return ops::nodeName(node(), name); }
  HRESULT STDMETHODCALLTYPE get_nodeValue(VARIANT* value) override { return ops::nodeValue(node(), value); }
  HRESULT STDMETHODCALLTYPE put_nodeValue(VARIANT value) override { return ops::putNodeValue(node(), value); }
  HRESULT STDMETHODCALLTYPE get_nodeType(DOMNodeType* type) override { return ops::nodeType(node(), type); }
  HRESULT STDMETHODCALLTYPE get_parentNode(IXMLDOMNode** parent) override { return ops::parentNode(node(), parent); }
  HRESULT STDMETHODCALLTYPE get_childNodes(IXMLDOMNodeList** list) override { return ops::childNodes(node(), list); }
  HRESULT STDMETHODCALLTYPE get_firstChild(IXMLDOMNode** child) override { return ops::firstChild(node(), child); }
  HRESULT STDMETHODCALLTYPE get_lastChild(IXMLDOMNode** child) override { return ops::lastChild(node(), child); }
  HRESULT STDMETHODCALLTYPE get_previousSibling(IXMLDOMNode** sibling) override {
    return ops::previousSibling(node(), sibling);
  }
  HRESULT STDMETHODCALLTYPE get_nextSibling(IXMLDOMNode** sibling) override {
    return ops::nextSibling(node(), sibling);
  }
  HRESULT STDMETHODCALLTYPE get_attributes(IXMLDOMNamedNodeMap** map) override { return ops::attributes(node(), map); }
  // The "ops::" is needed here and wherever a member shares its name with the function it calls:
  // without it the member itself would be found first.
  HRESULT STDMETHODCALLTYPE insertBefore(IXMLDOMNode* newChild, VARIANT refChild, IXMLDOMNode** out) override {
    return ops::insertBefore(node(), newChild, refChild, out);
  }
  HRESULT STDMETHODCALLTYPE replaceChild(IXMLDOMNode* newChild, IXMLDOMNode* oldChild, IXMLDOMNode** out) override {
    return ops::replaceChild(node(), newChild, oldChild, out);
  }
  HRESULT STDMETHODCALLTYPE removeChild(IXMLDOMNode* child, IXMLDOMNode** out) override {
    return ops::removeChild(node(), child, out);
  }
  HRESULT STDMETHODCALLTYPE appendChild(IXMLDOMNode* newChild, IXMLDOMNode** out) override {
    return ops::appendChild(node(), newChild, out);
  }
  HRESULT STDMETHODCALLTYPE hasChildNodes(VARIANT_BOOL* hasChild) override {
    return ops::hasChildNodes(node(), hasChild);
  }
  HRESULT STDMETHODCALLTYPE get_ownerDocument(IXMLDOMDocument** document) override {
    return ops::ownerDocument(node(), document);
  }
  // Any value of deep other than VARIANT_FALSE asks for the whole subtree, so a plain 1 works as
  // well as VARIANT_TRUE.
  HRESULT STDMETHODCALLTYPE cloneNode(VARIANT_BOOL deep, IXMLDOMNode** clone) override {
    return ops::cloneNode(node(), deep, clone);
  }
  HRESULT STDMETHODCALLTYPE get_text(BSTR* text) override { return ops::text(node(), text); }
  HRESULT STDMETHODCALLTYPE put_text(BSTR text) override { return ops::putText(node(), text); }
  HRESULT STDMETHODCALLTYPE get_xml(BSTR* xml) override { return ops::xml(node(), xml); }
  HRESULT STDMETHODCALLTYPE selectNodes(BSTR query, IXMLDOMNodeList** list) override {
    return ops::selectNodes(node(), query, list);
  }
  HRESULT STDMETHODCALLTYPE selectSingleNode(BSTR query, IXMLDOMNode** result) override {
    return ops::selectSingleNode(node(), query, result);
  }
  HRESULT STDMETHODCALLTYPE get_baseName(BSTR* name) override { return ops::baseName(node(), name); }
};

}  // namespace standin::msxml
