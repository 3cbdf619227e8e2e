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

TEST_F(XmlLifetime, ReleasingTheDocumentFreesAllItsNodes) {
  long before = liveNodes();
  {
    CComPtr<IXMLDOMDocument3> document = newDocument();
    ASSERT_TRUE(loadText(document, u"<a x=\"1\"><b/><c>t</c></a>"));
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
  EXPECT_EQ(liveNodes(), loaded - 3);
  ASSERT_TRUE(loadText(document, u"<x/>"));  // the old content goes
  a.Release();
  EXPECT_EQ(liveNodes(), loaded - 5 + 1);
}

}  // namespace
