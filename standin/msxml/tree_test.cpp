// Putting many attributes at once gives what putting each in turn gives.
#include "standin/msxml/tree.h"

#include "standin/msxml/dom_util.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using namespace standin::msxml;
using Pairs = std::vector<std::pair<std::u16string, std::u16string>>;

TEST(XmlAttributes, PuttingManyAtOnceGivesWhatPuttingEachGives) {
  Document* document = newDocument(Document::Version::V60);
  document->pin();
  const Pairs existing = {{u"b", u"old"}, {u"z", u"0"}};
  const Pairs added = {{u"a", u"1"}, {u"b", u"2"}, {u"c", u"3"}, {u"a", u"4"}, {u"z", u"5"}, {u"d", u"6"}};
  auto build = [&](bool atOnce) {
    Node* element = newNode(document, Kind::Element, u"e");
    for (const auto& [name, value] : existing) putAttribute(*element, newNode(document, Kind::Attribute, name, value));
    std::vector<Node*> nodes;
    for (const auto& [name, value] : added) nodes.push_back(newNode(document, Kind::Attribute, name, value));
    if (atOnce) {
      putAttributes(*element, nodes);
    } else {
      for (Node* node : nodes)
        if (Node* replaced = putAttribute(*element, node)) document->collect(replaced);
    }
    Pairs result;
    for (const Node* a : element->attributes) {
      EXPECT_EQ(a->parent, element);
      result.emplace_back(a->name, a->value);
    }
    return result;
  };
  const long before = liveNodeCount();
  Pairs literal = build(false);
  const long literalNodes = liveNodeCount() - before;
  EXPECT_EQ(literal, (Pairs{{u"b", u"2"}, {u"z", u"5"}, {u"a", u"4"}, {u"c", u"3"}, {u"d", u"6"}}));
  EXPECT_EQ(build(true), literal);
  // The replaced attributes are freed in both forms: each element keeps six nodes.
  EXPECT_EQ(literalNodes, 6);
  EXPECT_EQ(liveNodeCount() - before, 2 * literalNodes);
  document->unpin();
}

// Names are kept once per document and found again through a small cache:
// names of one length and the same first, middle and last units stay
// distinct, and a node moved to another document keeps its name.
TEST(XmlNames, NamesAlikeInLengthAndEndsStayDistinctAlsoInAnotherDocument) {
  Document* first = newDocument(Document::Version::V60);
  Document* second = newDocument(Document::Version::V60);
  first->pin();
  second->pin();
  std::vector<std::u16string> names;
  for (char16_t a = u'a'; a <= u'z'; ++a)
    for (char16_t b : {u'x', u'y'}) names.push_back(std::u16string{u'p', a, b, u'q', u'p'});
  Node* element = newNode(first, Kind::Element, u"e");
  for (const std::u16string& name : names) setAttributeValue(*element, name, name + u"!");
  for (const std::u16string& name : names) {
    Node* attribute = element->attribute(name);
    ASSERT_NE(attribute, nullptr);
    EXPECT_EQ(std::u16string_view(attribute->name), name);
    EXPECT_EQ(attribute->value, name + u"!");
  }
  Node* root = newNode(second, Kind::Element, u"root");
  link(second, root, nullptr);
  ASSERT_EQ(insertChild(*root, element, nullptr), S_OK);
  first->unpin();  // the first document goes; the moved names are the second's
  EXPECT_EQ(std::u16string_view(element->name), u"e");
  for (size_t i = 0; i < names.size(); ++i) EXPECT_EQ(std::u16string_view(element->attributes[i]->name), names[i]);
  second->unpin();
}

// The name check looks units below 128 up in a table made from its rule.
TEST(XmlNames, EveryUnitIsANameUnitExactlyAsTheRuleSays) {
  auto start = [](char16_t c) {
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_' || c == u':' || c >= 0xC0;
  };
  auto follows = [&](char16_t c) { return start(c) || (c >= u'0' && c <= u'9') || c == u'.' || c == u'-' || c == 0xB7; };
  size_t mismatches = 0;
  for (unsigned u = 1; u <= 0xFFFF; ++u) {
    char16_t c = static_cast<char16_t>(u);
    if (isXmlName(std::u16string(1, c)) != start(c)) ++mismatches;
    if (isXmlName(std::u16string{u'a', c, u'b'}) != follows(c)) ++mismatches;
  }
  EXPECT_EQ(mismatches, 0u);
  EXPECT_FALSE(isXmlName(u""));
}

}  // namespace
