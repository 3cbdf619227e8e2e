// XPath selection over a pugixml copy of the tree. Each element and attribute
// is named in the copy as the query should see it; the copy maps back to our
// nodes.
#include "standin/msxml/xpath.h"

#include <algorithm>
#include <map>
#include <pugixml.hpp>
#include <string>
#include <unordered_map>

#include "standin/common/text.h"
#include "standin/msxml/dom_util.h"

namespace standin::msxml {
namespace {

using Namespaces = std::map<std::u16string, std::u16string>;  // prefix -> URI

// "xmlns:a='uri' xmlns:b="uri"" as prefix -> URI; false for bad syntax.
bool parseSelectionNamespaces(std::u16string_view text, Namespaces& prefixes) {
  // For xmlns:a='u' the equals sign is at 7, the prefix is a, the URI runs from 9 to the closing
  // quote at 10, and the next round starts at 11. A repeated prefix takes the later URI.
  size_t i = 0;
  while (true) {
    while (i < text.size() && isXmlSpace(text[i])) ++i;
    // Empty text, or spaces alone, is valid and declares nothing.
    if (i == text.size()) return true;
    size_t equals = text.find(u'=', i);
    if (equals == std::u16string_view::npos) return false;
    std::u16string_view name = text.substr(i, equals - i);
    if (name.substr(0, 5) != u"xmlns") return false;
    if (equals + 1 >= text.size() || (text[equals + 1] != u'\'' && text[equals + 1] != u'"')) return false;
    size_t end = text.find(text[equals + 1], equals + 2);
    if (end == std::u16string_view::npos) return false;
    // The prefix needs at least one unit, so "xmlns:" alone is refused. A plain xmlns passes but
    // is not stored.
    if (name.size() > 6 && name[5] == u':')
      prefixes[std::u16string(name.substr(6))] = std::u16string(text.substr(equals + 2, end - equals - 2));
    else if (name.size() != 5)
      return false;
    i = end + 1;
  }
}

// The namespace URI of a prefix ("" for none) where `scope` is in effect.
std::u16string namespaceOf(const Node* scope, std::u16string_view prefix) {
  // The search goes from scope up through its ancestors, and the nearest declaration wins. An
  // empty one such as xmlns="" ends it too, with the same result as no declaration.
  std::u16string attribute = prefix.empty() ? std::u16string(u"xmlns") : u"xmlns:" + std::u16string(prefix);
  for (const Node* n = scope; n; n = n->parent)
    if (const Node* declaration = n->kind == Kind::Element ? n->attribute(attribute) : nullptr)
      return std::u16string(declaration->value.view());
  return {};
}

// A pugixml copy of one tree with maps in both directions. build comes first; then contextOf turns
// the start node into its copy and nodeOf turns results back. The maps hold plain pointers to our
// nodes, so the tree must not change while the mirror is in use.
class Mirror {
 public:
  explicit Mirror(const Namespaces& selection) {
    for (const auto& [prefix, uri] : selection) byUri_.emplace(uri, prefix);
  }

  // Copies the tree that holds `context`.
  void build(Node* root) {
    // Only a real document is mapped. For a detached subtree, the copy's document node has no
    // counterpart and nodeOf gives null for it.
    if (root->kind == Kind::Document) nodes_[document_.internal_object()] = root;
    // The open elements' copies, with the copy's document at the bottom; the back is where the
    // next node is appended.
    std::vector<pugi::xml_node> parents{document_};
    walk(
        root,
        [&](Node* node) {
          if (node->kind == Kind::Document) {
            copies_[node] = document_;
            return true;
          }
          pugi::xml_node copy = copyOf(parents.back(), node);
          // Nodes without a copy, such as the XML declaration, can be neither selected nor used as
          // a context.
          if (!copy) return false;
          nodes_[copy.internal_object()] = node;
          copies_[node] = copy;
          if (node->kind == Kind::Element) {
            for (Node* a : node->attributes) {
              // In XPath, namespace declarations are not attributes, so @* must not find them.
              if (a->name == u"xmlns" || a->name.view().starts_with(u"xmlns:")) continue;
              // An attribute's prefix is resolved from the element that carries it.
              pugi::xml_attribute attribute = copy.append_attribute(nameFor(a, node).c_str());
              attribute.set_value(standin::toUtf8(a->value).c_str());
              attributes_[attribute.internal_object()] = a;
            }
            parents.push_back(copy);
          }
          return node->kind == Kind::Element;
        },
        [&](Node* node) {
          if (node->kind == Kind::Element && parents.size() > 1) parents.pop_back();
        });
  }

  // The result is empty when the node has no copy: an attribute without an element, a namespace
  // declaration, an XML declaration. selectNodes fails on that.
  pugi::xpath_node contextOf(Node* node) const {
    if (node->kind == Kind::Attribute) {
      auto owner = copies_.find(node->parent);
      if (owner == copies_.end()) return {};
      // pugixml needs an attribute together with its element, so the owner's copy is searched for
      // the attribute that maps back to ours.
      for (pugi::xml_attribute a : owner->second.attributes())
        if (attributeOf(a) == node) return pugi::xpath_node(a, owner->second);
      return {};
    }
    auto found = copies_.find(node);
    return found == copies_.end() ? pugi::xpath_node() : pugi::xpath_node(found->second);
  }

  Node* nodeOf(const pugi::xpath_node& found) const {
    // For an attribute result, node() is null, so the attribute is asked for first.
    if (found.attribute()) return attributeOf(found.attribute());
    auto it = nodes_.find(found.node().internal_object());
    return it == nodes_.end() ? nullptr : it->second;
  }

 private:
  Node* attributeOf(pugi::xml_attribute a) const {
    auto it = attributes_.find(a.internal_object());
    return it == attributes_.end() ? nullptr : it->second;
  }

  // The name a query matches: the selection's prefix for the node's namespace
  // when it declares one, else the name as written.
  std::string nameFor(const Node* node, const Node* scope) const {
    std::u16string_view name = node->name;
    size_t colon = name.find(u':');
    std::u16string_view prefix = colon == std::u16string_view::npos ? std::u16string_view() : name.substr(0, colon);
    // A default namespace does not apply to attributes, so one without a prefix keeps its name.
    bool attributeWithoutPrefix = node->kind == Kind::Attribute && prefix.empty();
    // With asm declared for the URI of <assemblyBinding xmlns="...">, the element is copied as
    // asm:assemblyBinding, and a query for the bare name no longer finds it. A name whose
    // namespace is not in the selection stays as written.
    if (!byUri_.empty() && !attributeWithoutPrefix) {
      std::u16string uri = namespaceOf(scope, prefix);
      // An empty URI means no namespace and is not looked up.
      auto selected = uri.empty() ? byUri_.end() : byUri_.find(uri);
      if (selected != byUri_.end())
        return standin::toUtf8(selected->second + u":" + std::u16string(localName(node->name)));
    }
    return standin::toUtf8(node->name);
  }

  pugi::xml_node copyOf(pugi::xml_node parent, Node* node) {
    switch (node->kind) {
      case Kind::Element: {
        pugi::xml_node copy = parent.append_child(pugi::node_element);
        copy.set_name(nameFor(node, node).c_str());
        return copy;
      }
      case Kind::Text:
      case Kind::CData: {
        pugi::xml_node copy = parent.append_child(node->kind == Kind::Text ? pugi::node_pcdata : pugi::node_cdata);
        copy.set_value(standin::toUtf8(node->value).c_str());
        return copy;
      }
      case Kind::Comment: {
        pugi::xml_node copy = parent.append_child(pugi::node_comment);
        copy.set_value(standin::toUtf8(node->value).c_str());
        return copy;
      }
      case Kind::Instruction: {
        if (node->isDeclaration()) return {};
        pugi::xml_node copy = parent.append_child(pugi::node_pi);
        copy.set_name(standin::toUtf8(node->name).c_str());
        copy.set_value(standin::toUtf8(node->value).c_str());
        return copy;
      }
      default:
        return {};
    }
  }

  std::map<std::u16string, std::u16string> byUri_;  // URI -> selection prefix
  // Owns the copied nodes; the handles in the maps are valid only as long as it lives.
  pugi::xml_document document_;
  std::unordered_map<pugi::xml_node_struct*, Node*> nodes_;
  std::unordered_map<pugi::xml_attribute_struct*, Node*> attributes_;
  std::unordered_map<Node*, pugi::xml_node> copies_;
};

}  // namespace

// Each call copies the whole tree around the context, not just its subtree, so that steps such as
// .. and // can leave the context. The cost grows with the tree, however small the result.
HRESULT selectNodes(Node& context, std::u16string_view query, std::vector<Node*>& found) {
  found.clear();
  Namespaces selection;
  if (!parseSelectionNamespaces(context.document->selectionNamespaces, selection)) return E_FAIL;
  Node* root = rootOf(&context);
  Mirror mirror(selection);
  mirror.build(root);
  pugi::xpath_node start = mirror.contextOf(&context);
  if (!start) return E_FAIL;
  try {
    // pugixml reports a query that does not compile by throwing xpath_exception, caught below.
    pugi::xpath_query compiled(standin::toUtf8(query).c_str());
    // A valid query may still give a number, string or boolean: count(//param) ends here.
    if (compiled.return_type() != pugi::xpath_type_node_set) return E_FAIL;
    pugi::xpath_node_set nodes = compiled.evaluate_node_set(start);
    // Evaluation does not promise an order; sorting gives document order.
    nodes.sort();
    for (const pugi::xpath_node& node : nodes)
      if (Node* ours = mirror.nodeOf(node)) found.push_back(ours);
  } catch (const pugi::xpath_exception&) {
    return E_FAIL;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  return S_OK;
}

// Checks the text of a SelectionNamespaces value.
bool validSelectionNamespaces(std::u16string_view text) {
  // The prefixes are dropped; only the verdict counts. It comes from the parser that selectNodes
  // uses, so a value accepted here is not refused there.
  Namespaces prefixes;
  return parseSelectionNamespaces(text, prefixes);
}

}  // namespace standin::msxml
