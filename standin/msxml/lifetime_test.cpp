/*
 * Checks that DOM nodes are freed once nothing outside refers to them, by comparing the live node
 * count at chosen points. Each test loads a small document, drops its smart pointers in a
 * deliberate order, and compares the count with an earlier reading. The expected values are
 * relative to that reading, so nodes alive beforehand do not matter. Inner blocks end the life of
 * some pointers while others live on.
 */
#include <gtest/gtest.h>

#include "standin/msxml/test_support.h"
#include "standin/msxml/testing.h"

namespace {

using namespace standin::msxml::testing;
using standin::msxml::test::liveNodes;

class XmlLifetime : public ::testing::Test {
 protected:
  Apartment apartment;
};

// Values and attribute lists too large for the arena's chunks go with it too.
TEST_F(XmlLifetime, ReleasingTheDocumentFreesAllItsNodes) {
  long before = liveNodes();
  {
    CComPtr<IXMLDOMDocument3> document = newDocument();
    std::u16string many;
    // The two letters encode i % 26 and i / 26, so all 100 names differ, as XML demands of one
    // element's attributes: i = 0 gives nAa, i = 99 gives nVd.
    for (int i = 0; i < 100; ++i) many += u" n" + std::u16string(1, char16_t(u'A' + i % 26)) + char16_t(u'a' + i / 26) + u"=\"1\"";
    ASSERT_TRUE(loadText(document, u"<a x=\"1\"" + many + u"><b/><c>t</c><d>" + std::u16string(600, u'v') + u"</d></a>"));
    CComPtr<IXMLDOMElement> loose;
    document->createElement(CComBSTR(u"loose"), &loose);
    EXPECT_GT(liveNodes(), before);
  }
  EXPECT_EQ(liveNodes(), before);
}

TEST_F(XmlLifetime, AHeldNodeKeepsItsDocumentAlive) {
  long before = liveNodes();
  CComPtr<IXMLDOMNode> b;
  {
    CComPtr<IXMLDOMDocument3> document = newDocument();
    ASSERT_TRUE(loadText(document, u"<a><b/></a>"));
    // After the block b is the only reference left; holding it pins the document, so its parent
    // stays reachable.
    b = select(document, u"a/b");
  }
  CComPtr<IXMLDOMNode> parent;
  ASSERT_EQ(b->get_parentNode(&parent), S_OK);
  EXPECT_EQ(nameOf(parent), u"a");
  CComPtr<IXMLDOMDocument> owner;
  ASSERT_EQ(b->get_ownerDocument(&owner), S_OK);
  EXPECT_EQ(xmlOf(owner), u"<a><b/></a>\r\n");
  owner.Release();
  parent.Release();
  b.Release();
  EXPECT_EQ(liveNodes(), before);
}

TEST_F(XmlLifetime, RemovedAndReplacedNodesGoWhenNobodyHoldsThem) {
  CComPtr<IXMLDOMDocument3> document = newDocument();
  ASSERT_TRUE(loadText(document, u"<a><b><c/><d/></b><e/></a>"));
  long loaded = liveNodes();
  CComPtr<IXMLDOMNode> a = select(document, u"a");
  {
    CComPtr<IXMLDOMNode> b = select(document, u"a/b");
    ASSERT_EQ(a->removeChild(b, nullptr), S_OK);
    EXPECT_EQ(liveNodes(), loaded);  // still held
  }
  // b goes together with c and d, hence 3.
  EXPECT_EQ(liveNodes(), loaded - 3);
  ASSERT_TRUE(loadText(document, u"<x/>"));  // the old content goes
  a.Release();
  // Holding a kept both a and e through the reload; they make 5 with the earlier 3, and the 1 is
  // the new x.
  EXPECT_EQ(liveNodes(), loaded - 5 + 1);
}

// A document's nodes go with its arena at once: nodes moved in from another
// document, values set after the move and values too large for the arena
// are freed on their own, in either order of the two documents going.
TEST_F(XmlLifetime, NodesMovedBetweenDocumentsAreFreedWhicheverDocumentGoesFirst) {
  const std::u16string large(600, u'v');
  for (bool sourceFirst : {true, false}) {
    long before = liveNodes();
    CComPtr<IXMLDOMDocument3> source = newDocument(), target = newDocument();
    ASSERT_TRUE(loadText(source, u"<a><b x=\"" + large + u"\"><c>text</c></b><d/></a>"));
    ASSERT_TRUE(loadText(target, u"<t y=\"" + large + u"\"/>"));
    CComPtr<IXMLDOMNode> b = select(source, u"a/b"), t = select(target, u"t"), added;
    ASSERT_EQ(t->appendChild(b, &added), S_OK);
    CComQIPtr<IXMLDOMElement> moved(b);
    ASSERT_EQ(moved->setAttribute(CComBSTR(u"z"), CComVariant(u"set after the move")), S_OK);
    ASSERT_EQ(moved->setAttribute(CComBSTR(u"x"), CComVariant(u"shorter now")), S_OK);
    // After the move every node held here belongs to target and pins it; with one still held,
    // releasing target would not delete it.
    b.Release();
    added.Release();
    moved.Release();
    t.Release();
    (sourceFirst ? source : target).Release();
    CComPtr<IXMLDOMDocument3>& left = sourceFirst ? target : source;
    EXPECT_EQ(xmlOf(left), sourceFirst ? u"<t y=\"" + large + u"\"><b x=\"shorter now\" z=\"set after the move\"><c>text</c></b></t>\r\n"
                                       : std::u16string(u"<a><d/></a>\r\n"));
    left.Release();
    EXPECT_EQ(liveNodes(), before);
  }
}

}  // namespace
