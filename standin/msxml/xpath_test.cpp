/*
 * Runs XPath queries through the COM interfaces on small documents loaded from text, and compares
 * what they select. The fixture keeps the apartment and turns a result list into strings in list
 * order, so a comparison checks the order as well as the nodes. Each test makes its own documents
 * and changes no shared state. The queries cover literal and mapped prefixes, contexts inside a
 * tree, failing queries and detached copies.
 */
#include <gtest/gtest.h>

#include <vector>

#include "standin/msxml/test_support.h"

namespace {

using namespace standin::msxml::testing;

class XmlXPath : public ::testing::Test {
 protected:
  // Gives the XML of each selected node, not its bare name: an attribute comes out as name="A".
  std::vector<std::u16string> namesOf(IXMLDOMNode* context, const char16_t* query) {
    std::vector<std::u16string> names;
    CComPtr<IXMLDOMNodeList> list;
    EXPECT_EQ(context->selectNodes(CComBSTR(query), &list), S_OK) << u8(query);
    if (!list) return names;
    CComPtr<IXMLDOMNode> node;
    // The end of the list is a code other than S_OK, S_FALSE, which ends the loop.
    while (list->nextNode(&node) == S_OK) {
      CComBSTR text;
      node->get_xml(&text);
      names.emplace_back(text.m_str, text.Length());
      // The pointer must be empty before its address is passed again, or the earlier reference
      // would leak.
      node.Release();
    }
    return names;
  }
  // Being a member, it outlives the COM pointers local to a test body.
  Apartment apartment;
};

// Appender A has two params and B has one; the counts expected below rest on this.
const char16_t* kConfig =
    u"<log4j:configuration xmlns:log4j=\"http://jakarta.apache.org/log4j/\">"
    u"<appender name=\"A\"><param name=\"File\" value=\"..\\logs\\a.log\"/><param name=\"Size\" value=\"1\"/>"
    u"</appender><appender name=\"B\"><param name=\"File\" value=\"b.log\"/></appender></log4j:configuration>";

TEST_F(XmlXPath, PathsAndPredicatesSelectInDocumentOrder) {
  for (const CLSID* clsid : {&CLSID_DOMDocument60, &CLSID_DOMDocument}) {
    CComPtr<IXMLDOMDocument3> document = newDocument(*clsid);
    ASSERT_TRUE(loadText(document, kConfig));
    // An undeclared prefix matches the name as written.
    CComPtr<IXMLDOMNode> file = select(document, u"log4j:configuration/appender/param[@name=\"File\"]");
    ASSERT_TRUE(file);
    CComPtr<IXMLDOMNamedNodeMap> attributes;
    file->get_attributes(&attributes);
    CComPtr<IXMLDOMNode> value;
    ASSERT_EQ(attributes->getNamedItem(CComBSTR(u"value"), &value), S_OK);
    EXPECT_EQ(textOf(value), u"..\\logs\\a.log");
    EXPECT_EQ(namesOf(document, u"//param[@name='File']/@value"),
              (std::vector<std::u16string>{u"value=\"..\\logs\\a.log\"", u"value=\"b.log\""}));
    EXPECT_EQ(namesOf(document, u"//appender[last()]/param").size(), 1u);
    // The root's local name alone does not match, as its prefix is part of the name.
    EXPECT_TRUE(namesOf(document, u"configuration").empty());
  }
}

TEST_F(XmlXPath, SelectionNamespacesMapTheirPrefixesToTheDocumentsNamespaces) {
  CComPtr<IXMLDOMDocument3> document = newDocument();
  ASSERT_TRUE(loadText(document,
                       u"<configuration><runtime><assemblyBinding xmlns=\"urn:schemas-microsoft-com:asm.v1\">"
                       u"<probing privatePath=\"lib\"/></assemblyBinding></runtime></configuration>"));
  // Without selection namespaces, the bare names match although the elements are in a default
  // namespace.
  EXPECT_TRUE(select(document, u"configuration/runtime/assemblyBinding/probing"));
  ASSERT_EQ(document->setProperty(CComBSTR(u"SelectionNamespaces"),
                                  CComVariant(u"xmlns:asm='urn:schemas-microsoft-com:asm.v1'")),
            S_OK);
  // Only assemblyBinding and the probing inside it are in the namespace, so the outer steps stay
  // without a prefix.
  CComPtr<IXMLDOMNode> probing = select(document, u"configuration/runtime/asm:assemblyBinding/asm:probing");
  ASSERT_TRUE(probing);
  // The result is the document's own node, whose name does not take on the query's prefix.
  EXPECT_EQ(nameOf(probing), u"probing");
}

TEST_F(XmlXPath, QueriesRunFromTheirContextAndBadQueriesFail) {
  CComPtr<IXMLDOMDocument3> document = newDocument();
  ASSERT_TRUE(loadText(document, kConfig));
  CComPtr<IXMLDOMNode> second = select(document, u"*/appender[2]");
  ASSERT_TRUE(second);
  EXPECT_EQ(namesOf(second, u"param"), (std::vector<std::u16string>{u"<param name=\"File\" value=\"b.log\"/>"}));
  // The parent step leaves the context, so both appenders are found.
  EXPECT_EQ(namesOf(second, u"../appender/@name"), (std::vector<std::u16string>{u"name=\"A\"", u"name=\"B\""}));
  CComPtr<IXMLDOMNode> none;
  // No match is S_FALSE, unlike the E_FAIL of a bad query.
  EXPECT_EQ(document->selectSingleNode(CComBSTR(u"nothing/here"), &none), S_FALSE);
  EXPECT_EQ(none, nullptr);
  CComPtr<IXMLDOMNodeList> list;
  EXPECT_EQ(document->selectNodes(CComBSTR(u"//param[@name="), &list), E_FAIL);
  // This one compiles, but gives a number instead of nodes.
  EXPECT_EQ(document->selectNodes(CComBSTR(u"count(//param)"), &list), E_FAIL);
  EXPECT_EQ(list, nullptr);

  // A detached subtree is its own tree.
  CComPtr<IXMLDOMNode> copy;
  second->cloneNode(VARIANT_TRUE, &copy);
  EXPECT_EQ(namesOf(copy, u"param").size(), 1u);
  // The copy is the root of its own tree, so // finds it alone and not the document's two
  // appenders.
  EXPECT_EQ(namesOf(copy, u"//appender").size(), 1u);
}

}  // namespace
