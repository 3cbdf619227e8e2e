// Node lists (live children, fixed selections) and attribute maps.
#include "standin/msxml/lists.h"

#include <utility>

#include "standin/msxml/dom_util.h"
#include "standin/msxml/tree.h"

namespace standin::msxml {
namespace {

// The reference counting and QueryInterface of the list objects.
template <class I>
class ListBase : public DispatchStub<I> {
 public:
  // Every accepted interface gets the same pointer, with a reference added that the caller must
  // release; a refused one sets *ppv to null.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDispatch) || IsEqualIID(riid, iid_of<I>())) {
      *ppv = static_cast<I*>(this);
      AddRef();
      return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
  ULONG STDMETHODCALLTYPE Release() override {
    ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
  }

 protected:
  // Virtual, so that the delete in Release runs the derived destructor, which gives back the node
  // references.
  virtual ~ListBase() = default;

 private:
  // Starts at 1 for the creator: the factory functions below hand out the new object without
  // calling AddRef.
  ULONG refs_ = 1;
};

// Caches no children: each call walks the parent's links, so changes to the tree show at once. The
// reference on the parent keeps its whole document alive as long as the list.
class ChildList final : public ListBase<IXMLDOMNodeList> {
 public:
  explicit ChildList(Node* parent) : parent_(parent) { parent_->addRef(); }
  ~ChildList() override { parent_->release(); }

  HRESULT STDMETHODCALLTYPE get_item(LONG index, IXMLDOMNode** item) override { return handOutNode(at(index), item); }
  HRESULT STDMETHODCALLTYPE get_length(LONG* length) override {
    if (!length) return E_INVALIDARG;
    *length = 0;
    for (Node* child = parent_->first; child; child = child->next) ++*length;
    return S_OK;
  }
  // The cursor is a position, not a node, so removing a child leaves no stale pointer but shifts
  // what follows: with children a, b, c and a already returned, removing a makes the next call
  // return c.
  HRESULT STDMETHODCALLTYPE nextNode(IXMLDOMNode** item) override { return handOutNode(at(cursor_++), item); }
  HRESULT STDMETHODCALLTYPE reset() override {
    cursor_ = 0;
    return S_OK;
  }

 private:
  // A negative index gives null, and so does one past the end, where the walk runs out of children
  // first.
  Node* at(LONG index) const {
    Node* child = index >= 0 ? parent_->first : nullptr;
    for (LONG i = 0; child && i < index; ++i) child = child->next;
    return child;
  }

  Node* parent_;
  LONG cursor_ = 0;
};

class FixedList final : public ListBase<IXMLDOMNodeList> {
 public:
  // Each entry takes its own reference and the destructor releases once per entry, so a node
  // listed twice balances. Nodes later removed from the tree stay valid here.
  explicit FixedList(std::vector<Node*> nodes) : nodes_(std::move(nodes)) {
    for (Node* node : nodes_) node->addRef();
  }
  ~FixedList() override {
    for (Node* node : nodes_) node->release();
  }

  HRESULT STDMETHODCALLTYPE get_item(LONG index, IXMLDOMNode** item) override { return handOutNode(at(index), item); }
  HRESULT STDMETHODCALLTYPE get_length(LONG* length) override {
    if (!length) return E_INVALIDARG;
    *length = static_cast<LONG>(nodes_.size());
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE nextNode(IXMLDOMNode** item) override { return handOutNode(at(cursor_++), item); }
  HRESULT STDMETHODCALLTYPE reset() override {
    cursor_ = 0;
    return S_OK;
  }

 private:
  // The sign is tested before the cast, which would turn -1 into a huge size_t.
  Node* at(LONG index) const {
    return index >= 0 && static_cast<size_t>(index) < nodes_.size() ? nodes_[static_cast<size_t>(index)] : nullptr;
  }

  std::vector<Node*> nodes_;
  LONG cursor_ = 0;
};

class AttributeMap final : public ListBase<IXMLDOMNamedNodeMap> {
 public:
  explicit AttributeMap(Node* owner) : owner_(owner) { owner_->addRef(); }
  ~AttributeMap() override { owner_->release(); }

  HRESULT STDMETHODCALLTYPE getNamedItem(BSTR name, IXMLDOMNode** item) override {
    if (!item) return E_INVALIDARG;
    *item = nullptr;
    if (!name) return E_INVALIDARG;
    return handOutNode(owner_->attribute(textOf(name)), item);
  }
  HRESULT STDMETHODCALLTYPE setNamedItem(IXMLDOMNode* newItem, IXMLDOMNode** item) override {
    if (item) *item = nullptr;
    Node* attribute = nodeOf(newItem);
    if (!attribute || attribute->kind != Kind::Attribute) return E_INVALIDARG;
    if (attribute->parent && attribute->parent != owner_) return E_FAIL;  // in use by another element
    // An attribute already on this owner needs no linking and is just handed back.
    if (!attribute->parent) {
      if (owner_->isDeclaration() && attribute->name != u"version" && attribute->name != u"encoding" &&
          attribute->name != u"standalone")
        return E_FAIL;
      // collect frees the replaced attribute at once unless it is still referenced from outside.
      if (Node* replaced = putAttribute(*owner_, attribute)) owner_->document->collect(replaced);
    }
    return item ? handOutNode(attribute, item) : S_OK;
  }
  HRESULT STDMETHODCALLTYPE removeNamedItem(BSTR name, IXMLDOMNode** item) override {
    if (item) *item = nullptr;
    if (!name) return E_INVALIDARG;
    Node* attribute = owner_->attribute(textOf(name));
    if (!attribute) return S_FALSE;
    // Must come before collect, which frees only roots on the detached list; while linked, the
    // attribute's root would be one of its ancestors.
    detach(attribute);
    // Collecting is skipped when the attribute is handed out, since it could free a node nobody
    // references yet; Node::release does it later.
    if (item) return handOutNode(attribute, item);
    owner_->document->collect(attribute);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_item(LONG index, IXMLDOMNode** item) override { return handOutNode(at(index), item); }
  HRESULT STDMETHODCALLTYPE get_length(LONG* length) override {
    if (!length) return E_INVALIDARG;
    *length = static_cast<LONG>(owner_->attributes.size());
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE nextNode(IXMLDOMNode** item) override { return handOutNode(at(cursor_++), item); }
  HRESULT STDMETHODCALLTYPE reset() override {
    cursor_ = 0;
    return S_OK;
  }

 private:
  Node* at(LONG index) const {
    const auto& list = owner_->attributes;
    return index >= 0 && static_cast<size_t>(index) < list.size() ? list[static_cast<size_t>(index)] : nullptr;
  }

  Node* owner_;
  LONG cursor_ = 0;
};

}  // namespace

HRESULT newChildList(Node* parent, IXMLDOMNodeList** list) {
  if (!list) return E_INVALIDARG;
  *list = new ChildList(parent);
  return S_OK;
}

// The vector is copied, so the caller may change or drop its own afterwards.
HRESULT newNodeList(const std::vector<Node*>& nodes, IXMLDOMNodeList** list) {
  if (!list) return E_INVALIDARG;
  *list = new FixedList(nodes);
  return S_OK;
}

// owner must not be null, since the constructor takes a reference on it at once.
HRESULT newAttributeMap(Node* owner, IXMLDOMNamedNodeMap** map) {
  if (!map) return E_INVALIDARG;
  *map = new AttributeMap(owner);
  return S_OK;
}

}  // namespace standin::msxml
