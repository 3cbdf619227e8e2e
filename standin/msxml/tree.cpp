// Making, copying and inserting nodes.
#include "standin/msxml/tree.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "standin/msxml/dom_util.h"

namespace standin::msxml {
namespace {
// The largest total of present and new attributes for which putAttributes scans the list for each
// name; above it a hash index is built.
constexpr size_t kFewAttributes = 16;
}

// Two ways: a document becomes a new document with the source's settings, and target plays no
// part; any other node is copied by a walk over its subtree. The caller gets the copy unlinked.
Node* cloneTree(Node* source, Document* target, bool deep) {
  if (source->kind == Kind::Document) {
    auto* sourceDocument = static_cast<Document*>(source);
    Document* copy = newDocument(sourceDocument->version);
    copy->async = sourceDocument->async;
    copy->validateOnParse = sourceDocument->validateOnParse;
    copy->resolveExternals = sourceDocument->resolveExternals;
    copy->preserveWhiteSpace = sourceDocument->preserveWhiteSpace;
    copy->prohibitDtd = sourceDocument->prohibitDtd;
    copy->xpathLanguage = sourceDocument->xpathLanguage;
    copy->selectionNamespaces = sourceDocument->selectionNamespaces;
    // The children are cloned for the new document, not for target, since they are linked under
    // it.
    if (deep)
      for (Node* child = source->first; child; child = child->next) link(copy, cloneTree(child, copy, true), nullptr);
    return copy;
  }
  Node* rootCopy = nullptr;
  // The copies from the root down to the current node. Entering a node pushes its copy and leaving
  // pops it, so the back is the copy of the parent when the next child is entered.
  std::vector<Node*> parents;
  walk(
      source,
      [&](Node* node) {
        Node* copy = newNode(target, node->kind, node->name, node->value);
        std::vector<Node*> attributes;
        for (Node* a : node->attributes) attributes.push_back(newNode(target, Kind::Attribute, a->name, a->value));
        putAttributes(*copy, attributes);
        if (parents.empty())
          rootCopy = copy;
        else
          link(parents.back(), copy, nullptr);
        parents.push_back(copy);
        // False keeps the walk out of the children, so a shallow copy is one node with its
        // attributes.
        return deep;
      },
      [&](Node*) { parents.pop_back(); });
  return rootCopy;
}

// The checks all come before the first change, so a refused insertion leaves both trees as they
// were.
HRESULT insertChild(Node& parent, Node* child, Node* before, Node* replacing) {
  if (!parent.canHaveChildren()) return E_FAIL;
  if (child->kind == Kind::Document || child->kind == Kind::Attribute) return E_FAIL;
  // A node put below itself would close the tree into a cycle.
  if (isAncestorOrSelf(child, &parent)) return E_FAIL;
  if (before && before->parent != &parent) return E_INVALIDARG;
  // Inserting a node before itself keeps its place. The detach below would take the reference
  // point away, so the next sibling serves: in a, b, c, putting b before b becomes putting it
  // before c. For a last child this is null, the end.
  if (before == child) before = child->next;
  if (parent.kind == Kind::Document) {
    if (child->kind == Kind::Text || child->kind == Kind::CData) return E_FAIL;
    // The child itself is not counted, so the root element can be moved within its own document.
    if (child->kind == Kind::Element)
      for (Node* c = parent.first; c; c = c->next)
        if (c->kind == Kind::Element && c != child && c != replacing) return E_FAIL;
    // The node that comes first once the child is taken out; null when there is no other.
    Node* firstAfter = parent.first == child ? child->next : parent.first;
    // With a declaration followed by a root, moving the declaration to the end has before null and
    // firstAfter the root, and is refused.
    if (child->isDeclaration() && before != firstAfter) return E_FAIL;
    if (firstAfter && firstAfter->isDeclaration() && before == firstAfter && !child->isDeclaration()) return E_FAIL;
  } else if (child->kind == Kind::DocType || child->isDeclaration()) {
    return E_FAIL;
  }
  if (child->parent) detach(child);
  adopt(child, parent.document);
  link(&parent, child, before);
  return S_OK;
}

void discard(Node* node) {
  // The node leaves its tree first, then the document may free it, so the pointer is usable
  // afterwards only if something still references the node.
  detach(node);
  node->document->collect(node);
}

void setAttributeValue(Node& element, std::u16string_view name, std::u16string_view value) {
  if (Node* existing = element.attribute(name)) {
    // The node stays the same, so references to the attribute see the new value.
    existing->setValue(value);
    return;
  }
  appendNewAttribute(element, newChildNode(element.document, Kind::Attribute, name, value));
}

void appendNewAttribute(Node& element, Node* attribute) {
  attribute->parent = &element;
  auto& list = element.attributes;
  // Elements mostly carry a few attributes: room for them at the first.
  if (list.empty()) list.reserve(4);
  list.push_back(attribute);
}

Node* putAttribute(Node& element, Node* attribute) {
  adopt(attribute, element.document);
  // An attribute with an element is no longer the root of a detached subtree.
  element.document->detached.erase(attribute);
  attribute->parent = &element;
  Node* replaced = nullptr;
  auto& list = element.attributes;
  auto same = std::find_if(list.begin(), list.end(), [&](Node* a) { return a->name == attribute->name; });
  if (same != list.end()) {
    replaced = *same;
    *same = attribute;
    replaced->parent = nullptr;
    // The replaced attribute is not freed here: it goes among the detached nodes, and the caller
    // decides whether to collect it.
    element.document->detached.insert(replaced);
  } else {
    // Elements mostly carry a few attributes: room for them at the first.
    if (list.empty()) list.reserve(4);
    list.push_back(attribute);
  }
  return replaced;
}

void putAttributes(Node& element, const std::vector<Node*>& attributes) {
  auto& list = element.attributes;
  // Few attributes: each put in turn, finding its name by a scan.
  if (list.size() + attributes.size() <= kFewAttributes) {
    for (Node* attribute : attributes)
      if (Node* replaced = putAttribute(element, attribute)) element.document->collect(replaced);
    return;
  }
  // The keys are views into the names held by the nodes, not copies, so an entry must go before
  // its node does.
  std::unordered_map<std::u16string_view, size_t> places;  // name -> index in list
  places.reserve(list.size() + attributes.size());
  for (size_t i = 0; i < list.size(); ++i) places.emplace(list[i]->name, i);
  for (Node* attribute : attributes) {
    adopt(attribute, element.document);
    element.document->detached.erase(attribute);
    attribute->parent = &element;
    // emplace leaves an existing entry alone. With b and z in the list, a new a gets index 2, the
    // place push_back then gives it, while another b reports index 0 and replaces the first.
    auto [place, added] = places.emplace(attribute->name, list.size());
    if (added) {
      list.push_back(attribute);
      continue;
    }
    // The key is the name of the attribute replaced, which goes: key the new one.
    size_t index = place->second;
    places.erase(place);
    places.emplace(attribute->name, index);
    Node* replaced = list[index];
    list[index] = attribute;
    replaced->parent = nullptr;
    element.document->detached.insert(replaced);
    element.document->collect(replaced);
  }
}

// The whole text is parsed into pairs before the declaration is touched, so bad syntax leaves the
// old attributes in place. Empty text is valid and removes them all.
HRESULT setDeclarationData(Node& declaration, std::u16string_view data) {
  std::vector<std::pair<std::u16string, std::u16string>> pairs;
  size_t i = 0;
  auto skipSpaces = [&] {
    while (i < data.size() && isXmlSpace(data[i])) ++i;
  };
  skipSpaces();
  while (i < data.size()) {
    size_t start = i;
    while (i < data.size() && data[i] != u'=' && !isXmlSpace(data[i])) ++i;
    std::u16string name(data.substr(start, i - start));
    if (name != u"version" && name != u"encoding" && name != u"standalone") return E_FAIL;
    skipSpaces();
    if (i >= data.size() || data[i] != u'=') return E_FAIL;
    ++i;
    skipSpaces();
    if (i >= data.size() || (data[i] != u'"' && data[i] != u'\'')) return E_FAIL;
    // Only the same kind of quote ends the value, so the other kind may stand inside. For
    // version="1.0" the value starts at 9, the closing quote is at 12, and parsing goes on at 13.
    char16_t quote = data[i++];
    size_t end = data.find(quote, i);
    if (end == std::u16string_view::npos) return E_FAIL;
    pairs.emplace_back(std::move(name), std::u16string(data.substr(i, end - i)));
    i = end + 1;
    // Pairs need a space between them: version="1.0"encoding="UTF-8" is refused.
    if (i < data.size() && !isXmlSpace(data[i])) return E_FAIL;
    skipSpaces();
  }
  NodeList old = std::move(declaration.attributes);
  declaration.attributes.clear();
  for (Node* a : old) {
    a->parent = nullptr;
    declaration.document->detached.insert(a);
    declaration.document->collect(a);
  }
  // A name given twice keeps its first place and takes the last value.
  for (auto& [name, value] : pairs) setAttributeValue(declaration, name, value);
  return S_OK;
}

}  // namespace standin::msxml
