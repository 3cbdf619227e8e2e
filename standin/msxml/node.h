// The tree of an XML document: nodes with their kind, name and value, their
// links, and the references from outside (COM) that keep them alive.
//
// Ownership: a parent owns its children and attributes; a document owns its
// children and its detached subtrees (nodes created or removed and not in the
// tree). A node referenced from outside keeps its whole document alive, and
// a detached subtree that nobody references any more is freed at once.
#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <new>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "msxml/msxml.h"
#include "standin/msxml/node_arena.h"

namespace standin::msxml {

enum class Kind { Document, Element, Attribute, Text, CData, Comment, Instruction, DocType };

class Document;
class NameTable;

// The name of an element, attribute or instruction: a view of its document's
// single copy, since names repeat by the thousand.
class Name {
 public:
  Name() = default;
  std::u16string_view view() const { return text_ ? std::u16string_view(*text_) : std::u16string_view(); }
  operator std::u16string_view() const { return view(); }
  bool empty() const { return !text_ || text_->empty(); }
  friend bool operator==(const Name& a, const Name& b) { return a.text_ == b.text_ || sameUnits(a.view(), b.view()); }
  friend bool operator==(const Name& a, std::u16string_view b) { return sameUnits(a.view(), b); }

  // Whether two texts hold the same units, compared four at a time (names
  // are short and compared often).
  static bool sameUnits(std::u16string_view a, std::u16string_view b) {
    if (a.size() != b.size()) return false;
    size_t i = 0;
    for (; i + 4 <= a.size(); i += 4) {
      uint64_t x, y;
      std::memcpy(&x, a.data() + i, sizeof x);
      std::memcpy(&y, b.data() + i, sizeof y);
      if (x != y) return false;
    }
    for (; i < a.size(); ++i)
      if (a[i] != b[i]) return false;
    return true;
  }

 private:
  friend class NameTable;
  explicit Name(const std::u16string* text) : text_(text) {}
  const std::u16string* text_ = nullptr;
};

// A document's names, each kept once for as long as the document lives.
class NameTable {
 public:
  Name intern(std::u16string_view text);

 private:
  struct Hash {
    using is_transparent = void;
    size_t operator()(std::u16string_view text) const { return std::hash<std::u16string_view>{}(text); }
  };
  std::unordered_set<std::u16string, Hash, std::equal_to<>> names_;
  // The names found last, by a cheap hash: most lookups repeat a few names.
  static constexpr size_t kRecent = 64;
  Name recent_[kRecent];
};

// A node's value: its units in a block of an arena (none while empty), so
// that the values of a document's nodes cost no heap block each.
class NodeText {
 public:
  NodeText() = default;
  NodeText(const NodeText&) = delete;
  NodeText& operator=(const NodeText&) = delete;
  ~NodeText() { NodeArena::release(units_, capacity_ * sizeof(char16_t)); }

  std::u16string_view view() const { return {units_, size_}; }
  operator std::u16string_view() const { return view(); }
  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  friend bool operator==(const NodeText& a, std::u16string_view b) { return a.view() == b; }
  // Room for `count` units, which the caller fills; the old value goes.
  char16_t* reset(NodeArena& arena, size_t count);
  // Frees the block unless it is of `arena`: then it is left to go with the
  // arena, and counted in *kept.
  void releaseUnlessOf(const NodeArena& arena, size_t* kept) {
    if (!units_) return;
    if (NodeArena::of(units_) == &arena)
      ++*kept;
    else
      NodeArena::release(units_, capacity_ * sizeof(char16_t));
    units_ = nullptr;
    size_ = capacity_ = 0;
  }
  void assign(NodeArena& arena, std::u16string_view text) {
    char16_t* units = reset(arena, text.size());
    if (!text.empty()) std::memcpy(units, text.data(), text.size() * sizeof(char16_t));
  }

 private:
  char16_t* units_ = nullptr;
  size_t size_ = 0;
  size_t capacity_ = 0;
};

// Vectors of a node (its attributes) in its document's arena.
template <class T>
struct ArenaAllocator {
  using value_type = T;
  explicit ArenaAllocator(NodeArena* from = nullptr) : arena(from) {}
  template <class U>
  ArenaAllocator(const ArenaAllocator<U>& other) : arena(other.arena) {}
  T* allocate(size_t count) {
    size_t bytes = count * sizeof(T);
    void* block = arena ? arena->allocate(bytes) : NodeArena::allocateOnHeap(bytes);
    if (!block) throw std::bad_alloc();
    return static_cast<T*>(block);
  }
  void deallocate(T* block, size_t count) { NodeArena::release(block, count * sizeof(T)); }
  template <class U>
  bool operator==(const ArenaAllocator<U>&) const {
    return true;  // any block is freed by its own header
  }
  NodeArena* arena;
};
using NodeList = std::vector<class Node*, ArenaAllocator<class Node*>>;

class Node {
 public:
  Node(Document* document, Kind kind);
  Node(const Node&) = delete;
  Node& operator=(const Node&) = delete;
  // Children and attributes must be gone (destroySubtree takes care of it).
  virtual ~Node();

  // Nodes other than the document come from their document's arena.
  static void* operator new(size_t bytes);
  static void* operator new(size_t bytes, NodeArena& arena);
  static void operator delete(void* block, size_t bytes);
  static void operator delete(void* block, NodeArena& arena);

  // The node's COM interface; every node object answers IXMLDOMNode.
  virtual IXMLDOMNode* com() = 0;

  ULONG addRef();
  ULONG release();

  bool isDeclaration() const { return kind == Kind::Instruction && name == u"xml"; }
  bool hasAttributes() const { return kind == Kind::Element || isDeclaration(); }
  bool canHaveChildren() const { return kind == Kind::Document || kind == Kind::Element; }
  // Sets the value (of the kinds that have one), in the document's arena.
  void setValue(std::u16string_view text);
  // The attribute of that name; null when there is none.
  Node* attribute(std::u16string_view attributeName) const;

  Kind kind;
  // Elements and attributes: the qualified name; instructions: the target;
  // DOCTYPE: the document type's name.
  Name name;
  // Attributes, text, CDATA, comments and instructions: the value; DOCTYPE: the
  // declaration's text after "<!DOCTYPE ".
  NodeText value;
  Document* document;
  Node* parent = nullptr;  // an attribute's element
  Node* first = nullptr;
  Node* last = nullptr;
  Node* prev = nullptr;
  Node* next = nullptr;
  NodeList attributes;
  ULONG refs = 0;
  // Links of a detached subtree's root among its document's detached roots.
  Node* detachedPrev = nullptr;
  Node* detachedNext = nullptr;
  bool listedDetached = false;
};

// A document's detached subtrees: a list through their roots, so that a node
// made and linked (the most common case) costs no allocation here.
class DetachedRoots {
 public:
  // Adds a root (nothing when it is listed).
  void insert(Node* root);
  // Takes a root out (nothing when it is not listed).
  void erase(Node* root);
  bool count(const Node* root) const { return root->listedDetached; }
  // A listed root; null when there is none.
  Node* first() const { return head_; }

 private:
  Node* head_ = nullptr;
};

// What a document keeps besides its node: settings, the detached subtrees and
// the count of outside references to it and its nodes.
class Document : public Node {
 public:
  // The defaults of the two document classes.
  enum class Version { Independent, V60 };

  explicit Document(Version version);
  ~Document() override;

  void pin() { ++pins_; }
  // The document goes with its last outside reference.
  void unpin();
  // A node's last outside reference went: frees its detached subtree when
  // nothing in it is referenced.
  void collect(Node* node);
  DetachedRoots detached;
  NameTable names;
  // Where the document's nodes are made.
  NodeArena& arena() { return *arena_; }
  // The document's nodes (its own node aside), kept by their constructor,
  // destructor and adopt.
  size_t ownNodes = 0;
  // Whether nodes ever came from or went to another document: then blocks
  // of other arenas are in the tree or blocks of this one are elsewhere.
  bool mixed = false;

  Version version;
  bool async = true;
  bool validateOnParse = true;
  bool resolveExternals;
  bool preserveWhiteSpace = false;
  bool prohibitDtd;
  bool xpathLanguage;
  std::u16string selectionNamespaces;

 private:
  ULONG pins_ = 0;
  NodeArena* arena_;
};

// Visits root and its descendants (not attributes) in document order without
// recursion: enter(node) before the children (false skips them), leave(node)
// after them.
template <class Enter, class Leave>
void walk(Node* root, Enter enter, Leave leave) {
  Node* node = root;
  while (true) {
    if (enter(node) && node->first) {
      node = node->first;
      continue;
    }
    while (true) {
      leave(node);
      if (node == root) return;
      if (node->next) {
        node = node->next;
        break;
      }
      node = node->parent;
    }
  }
}

// Deletes root, its descendants and their attributes.
void destroySubtree(Node* root);
// Whether a node of the subtree (attributes included) is referenced from outside.
bool subtreeReferenced(Node* root);
// The topmost ancestor (through an attribute's element).
Node* rootOf(Node* node);
bool isAncestorOrSelf(const Node* ancestor, const Node* node);

// Takes a node out of its parent (or attribute list) into its document's
// detached subtrees.
void detach(Node* node);
// Links a node that belongs to no parent before `before` (null: at the end).
void link(Node* parent, Node* child, Node* before);
// Gives a subtree to another document.
void adopt(Node* root, Document* document);

// Number of nodes alive in the process (for tests).
long liveNodeCount();

}  // namespace standin::msxml
