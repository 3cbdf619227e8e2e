// Putting many attributes at once gives what putting each in turn gives.
#include "standin/msxml/tree.h"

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

}  // namespace
