// Node lifetime, the document's references and detached subtrees, and the
// tree operations every DOM method builds on.
#include "standin/msxml/node.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <new>

namespace standin::msxml {
namespace {
std::atomic<long> liveNodes{0};
}

long liveNodeCount() { return liveNodes.load(); }

namespace {

// Frees root, its descendants and their attributes with `free`, children
// before their parent, without recursion.
template <class Free>
void freeSubtree(Node* root, Free free) {
  root->prev = root->next = nullptr;
  Node* node = root;
  while (node) {
    if (node->first) {
      node = node->first;
      continue;
    }
    Node* parent = node->parent;
    Node* next = node->next;
    bool isRoot = node == root;
    for (Node* a : node->attributes) free(a);
    free(node);
    if (isRoot) break;
    parent->first = next;
    if (!next) parent->last = nullptr;
    node = next ? next : parent;
  }
}

}  // namespace

// The document's own node is made before its arena: its attribute list (which
// stays empty) would use the heap.
Node::Node(Document* owner, Kind nodeKind)
    : kind(nodeKind),
      document(owner),
      attributes(ArenaAllocator<Node*>(nodeKind == Kind::Document ? nullptr : &owner->arena())) {
  ++liveNodes;
  if (nodeKind != Kind::Document) ++owner->ownNodes;
}

Name NameTable::intern(std::u16string_view text) {
  if (text.empty()) return Name();
  // The length and three units, mixed so that a document's few names mostly
  // fall into slots of their own.
  constexpr uint32_t kMix = 0x9E3779B1u;
  uint32_t hash = static_cast<uint32_t>(text.size());
  for (char16_t unit : {text[0], text[text.size() / 2], text.back()}) hash = (hash * kMix) ^ unit;
  size_t slot = ((hash * kMix) >> 26) % kRecent;
  if (recent_[slot] == text) return recent_[slot];
  auto found = names_.find(text);
  if (found == names_.end()) found = names_.emplace(text).first;
  recent_[slot] = Name(&*found);
  return recent_[slot];
}

Node::~Node() {
  --liveNodes;
  if (kind != Kind::Document) --document->ownNodes;
}

char16_t* NodeText::reset(NodeArena& arena, size_t count) {
  if (count > capacity_) {
    void* block = arena.allocate(count * sizeof(char16_t));
    if (!block) throw std::bad_alloc();
    NodeArena::release(units_, capacity_ * sizeof(char16_t));
    units_ = static_cast<char16_t*>(block);
    capacity_ = count;
  }
  size_ = count;
  return units_;
}

void Node::setValue(std::u16string_view text) { value.assign(document->arena(), text); }

void* Node::operator new(size_t bytes) {
  if (void* block = NodeArena::allocateOnHeap(bytes)) return block;
  throw std::bad_alloc();
}

void* Node::operator new(size_t bytes, NodeArena& arena) {
  if (void* block = arena.allocate(bytes)) return block;
  throw std::bad_alloc();
}

// The size is the most derived class's, as at its allocation.
void Node::operator delete(void* block, size_t bytes) { NodeArena::release(block, bytes); }

// Only for a constructor that throws, which no node's does.
void Node::operator delete(void* block, NodeArena&) { NodeArena::release(block, 0); }

ULONG Node::addRef() {
  if (refs++ == 0) document->pin();
  return refs;
}

ULONG Node::release() {
  ULONG left = --refs;
  if (left == 0) {
    Document* owner = document;
    if (owner != this) owner->collect(this);
    owner->unpin();  // may delete the document, and this node with it
  }
  return left;
}

Node* Node::attribute(std::u16string_view attributeName) const {
  for (Node* a : attributes)
    if (a->name == attributeName) return a;
  return nullptr;
}

Document::Document(Version v)
    : Node(this, Kind::Document),
      version(v),
      resolveExternals(v == Version::Independent),
      prohibitDtd(v == Version::V60),
      xpathLanguage(v == Version::V60),
      arena_(NodeArena::create()) {
  if (!arena_) throw std::bad_alloc();
}

void DetachedRoots::insert(Node* root) {
  if (root->listedDetached) return;
  root->listedDetached = true;
  root->detachedPrev = nullptr;
  root->detachedNext = head_;
  if (head_) head_->detachedPrev = root;
  head_ = root;
}

void DetachedRoots::erase(Node* root) {
  if (!root->listedDetached) return;
  (root->detachedPrev ? root->detachedPrev->detachedNext : head_) = root->detachedNext;
  if (root->detachedNext) root->detachedNext->detachedPrev = root->detachedPrev;
  root->detachedPrev = root->detachedNext = nullptr;
  root->listedDetached = false;
}

namespace {

// Frees a node of a document that goes with its arena: what came from that
// arena is left to go with it (counted in *kept), the rest (nodes and values
// adopted from other documents, large values on the heap) is freed.
void dropNode(Node* node, NodeArena& arena, size_t* kept) {
  void* object = dynamic_cast<void*>(node);
  if (NodeArena::of(object) != &arena) {
    delete node;
    return;
  }
  node->value.releaseUnlessOf(arena, kept);
  NodeList& list = node->attributes;
  if (list.capacity() > 0) {
    if (NodeArena::of(list.data()) == &arena)
      ++*kept;
    else
      NodeArena::release(list.data(), list.capacity() * sizeof(Node*));
  }
  // Nothing else in a node needs its destructor.
  ++*kept;
  --liveNodes;
  --node->document->ownNodes;
}

}  // namespace

// The document's nodes go with their arena at once rather than one by one;
// when no node came from or went to another document, every block of the
// arena is one of the document's own and the nodes need not be visited.
Document::~Document() {
  if (!mixed) {
    liveNodes -= static_cast<long>(ownNodes);
    ownNodes = 0;
    first = last = nullptr;
    arena_->dropAll();
    return;
  }
  size_t kept = 0;
  while (Node* root = detached.first()) {
    detached.erase(root);
    freeSubtree(root, [&](Node* node) { dropNode(node, *arena_, &kept); });
  }
  while (first) {
    Node* child = first;
    first = child->next;
    child->parent = nullptr;
    freeSubtree(child, [&](Node* node) { dropNode(node, *arena_, &kept); });
  }
  last = nullptr;
  arena_->forget(kept);
  arena_->drop();  // stays while nodes moved to other documents live
}

void Document::unpin() {
  if (--pins_ == 0) delete this;
}

void Document::collect(Node* node) {
  Node* root = rootOf(node);
  if (root == this || !detached.count(root) || subtreeReferenced(root)) return;
  detached.erase(root);
  destroySubtree(root);
}

void destroySubtree(Node* root) {
  freeSubtree(root, [](Node* node) { delete node; });
}

bool subtreeReferenced(Node* root) {
  bool referenced = false;
  walk(
      root,
      [&](Node* node) {
        if (node->refs > 0) referenced = true;
        for (Node* a : node->attributes)
          if (a->refs > 0) referenced = true;
        return !referenced;
      },
      [](Node*) {});
  return referenced;
}

Node* rootOf(Node* node) {
  while (node->parent) node = node->parent;
  return node;
}

bool isAncestorOrSelf(const Node* ancestor, const Node* node) {
  for (; node; node = node->parent)
    if (node == ancestor) return true;
  return false;
}

void detach(Node* node) {
  Node* parent = node->parent;
  if (!parent) return;
  if (node->kind == Kind::Attribute) {
    auto& list = parent->attributes;
    list.erase(std::remove(list.begin(), list.end(), node), list.end());
  } else {
    (node->prev ? node->prev->next : parent->first) = node->next;
    (node->next ? node->next->prev : parent->last) = node->prev;
    node->prev = node->next = nullptr;
  }
  node->parent = nullptr;
  node->document->detached.insert(node);
}

void link(Node* parent, Node* child, Node* before) {
  child->document->detached.erase(child);
  child->parent = parent;
  child->next = before;
  child->prev = before ? before->prev : parent->last;
  (child->prev ? child->prev->next : parent->first) = child;
  (before ? before->prev : parent->last) = child;
}

void adopt(Node* root, Document* target) {
  Document* source = root->document;
  if (source == target) return;
  source->detached.erase(root);
  source->mixed = target->mixed = true;
  int moved = 0;
  auto move = [&](Node* node) {
    if (node->refs > 0) {
      target->pin();
      ++moved;
    }
    --source->ownNodes;
    ++target->ownNodes;
    node->document = target;
    node->name = target->names.intern(node->name);
  };
  walk(
      root,
      [&](Node* node) {
        move(node);
        for (Node* a : node->attributes) move(a);
        return true;
      },
      [](Node*) {});
  target->detached.insert(root);
  // Last, since the source document may go with these references.
  while (moved-- > 0) source->unpin();
}

}  // namespace standin::msxml
