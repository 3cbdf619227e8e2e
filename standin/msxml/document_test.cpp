/*
 * Drives the XML document objects through their COM interfaces and checks return codes, serialised
 * text and saved bytes. Each test creates its own documents, fills them from a string, a file, a
 * stream or node by node, changes the tree, and compares what comes back. Results are read along
 * two paths: the in-memory text through xmlOf and the encoded output through save or savedBytes,
 * which differ in the encoding named by the declaration. The return codes are part of the
 * contract: S_FALSE reports something absent, such as a parent or attribute, while a null out
 * pointer and a broken tree rule give different errors.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "standin/msxml/test_support.h"
#include "standin/win/kernel32/files/testing_files.h"
#include "win/errors.h"

namespace {

using namespace standin::msxml::testing;

class XmlDocument : public ::testing::Test {
 protected:
  // As a fixture member it is built before the test body and destroyed after it, so the smart
  // pointers local to a test release their objects while the apartment still exists.
  Apartment apartment;
};

TEST_F(XmlDocument, BothClassesAreCreatedByClassIdAndProgIdWithTheirDefaults) {
  struct Case {
    const char16_t* progId;
    const CLSID* clsid;
    const char16_t* language;
    bool prohibitDtd;
  };
  // The two classes differ in query language and in whether a DTD is refused; the async and white
  // space defaults checked in the loop are the same for both.
  const Case cases[] = {{u"Msxml2.DOMDocument.6.0", &CLSID_DOMDocument60, u"XPath", true},
                        {u"Msxml2.DOMDocument", &CLSID_DOMDocument, u"XSLPattern", false}};
  for (const Case& c : cases) {
    CLSID clsid;
    ASSERT_EQ(CLSIDFromProgID(c.progId, &clsid), S_OK);
    EXPECT_TRUE(IsEqualCLSID(clsid, *c.clsid));
    CComPtr<IUnknown> object;
    ASSERT_EQ(CoCreateInstance(clsid, nullptr, 23, IID_IUnknown, reinterpret_cast<void**>(&object)), S_OK);
    EXPECT_EQ(OleRun(object), S_OK);
    // The smart pointer queries for the interface and stays null if the object lacks it, so the
    // next line must stop the test before the pointer is used.
    CComQIPtr<IXMLDOMDocument2> document(object);
    ASSERT_TRUE(document);
    CComVariant language, prohibit;
    EXPECT_EQ(document->getProperty(CComBSTR(u"SelectionLanguage"), &language), S_OK);
    EXPECT_EQ(std::u16string(language.bstrVal), c.language);
    EXPECT_EQ(document->getProperty(CComBSTR(u"ProhibitDTD"), &prohibit), S_OK);
    EXPECT_EQ(prohibit.boolVal == VARIANT_TRUE, c.prohibitDtd);
    VARIANT_BOOL flag = VARIANT_FALSE;
    EXPECT_EQ(document->get_async(&flag), S_OK);
    EXPECT_EQ(flag, VARIANT_TRUE);
    EXPECT_EQ(document->get_preserveWhiteSpace(&flag), S_OK);
    EXPECT_EQ(flag, VARIANT_FALSE);
  }
  // A non-null outer object asks for aggregation. IID_IUnknown is the one interface COM allows in
  // such a request, so the refusal comes from the class and not from the interface asked for.
  standin::com::testing::CountedObject outer;
  IUnknown* aggregated = nullptr;
  EXPECT_EQ(
      CoCreateInstance(CLSID_DOMDocument60, &outer, CLSCTX_ALL, IID_IUnknown, reinterpret_cast<void**>(&aggregated)),
      CLASS_E_NOAGGREGATION);
}

TEST_F(XmlDocument, LoadChangeSaveAndReadBackGiveTheSameDocument) {
  ScratchFolder folder;
  std::u16string path = folder.file("settings.xml");
  {
    // The inner scope closes the stream, so all bytes are flushed before load opens the same file.
    std::ofstream file(folder.host() + "/settings.xml", std::ios::binary);
    file << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<config version=\"2\">\n  <item name=\"a\">1</item>\n"
            "  <item name=\"b\">2</item>\n</config>\n";
  }
  CComPtr<IXMLDOMDocument3> document = newDocument();
  VARIANT_BOOL ok = VARIANT_FALSE;
  ASSERT_EQ(document->load(CComVariant(path.c_str()), &ok), S_OK);
  ASSERT_EQ(ok, VARIANT_TRUE);
  CComPtr<IXMLDOMElement> root;
  ASSERT_EQ(document->get_documentElement(&root), S_OK);
  CComPtr<IXMLDOMElement> item;
  ASSERT_EQ(document->createElement(CComBSTR(u"item"), &item), S_OK);
  EXPECT_EQ(item->setAttribute(CComBSTR(u"name"), CComVariant(u"c")), S_OK);
  EXPECT_EQ(item->put_text(CComBSTR(u"3 < 4 & more")), S_OK);
  EXPECT_EQ(root->appendChild(item, nullptr), S_OK);
  // A number is accepted and stored as its text, and the existing attribute is replaced: version
  // goes from "2" to "3".
  EXPECT_EQ(root->setAttribute(CComBSTR(u"version"), CComVariant(3)), S_OK);
  ASSERT_EQ(document->save(CComVariant(path.c_str())), S_OK);

  std::ifstream file(folder.host() + "/settings.xml", std::ios::binary);
  std::stringstream saved;
  saved << file.rdbuf();
  // The indentation is gone because white space is not preserved by default when loading. The line
  // ends after the declaration and the root are CR LF although the input had LF alone, and '<' and
  // '&' in the new text are escaped.
  EXPECT_EQ(saved.str(),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<config version=\"3\"><item name=\"a\">1</item>"
            "<item name=\"b\">2</item><item name=\"c\">3 &lt; 4 &amp; more</item></config>\r\n");

  CComPtr<IXMLDOMDocument3> again = newDocument();
  ASSERT_EQ(again->load(CComVariant(path.c_str()), &ok), S_OK);
  EXPECT_EQ(xmlOf(again), xmlOf(document));
  // Saving the reloaded document must give the same bytes again, so escapes and line ends do not
  // pile up over repeated load and save rounds.
  EXPECT_EQ(savedBytes(again), saved.str());
  EXPECT_EQ(textOf(select(again, u"config/item[3]")), u"3 < 4 & more");
}

TEST_F(XmlDocument, ASaveThatRunsOutOfDiskLeavesTheOldFileAsItWas) {
  ScratchFolder folder;
  std::u16string path = folder.file("keep.xml");
  const std::string original = "<?xml version=\"1.0\"?>\n<keep>old</keep>\n";
  // The temporary stream is closed at the end of this statement, so the old content is on disk
  // before the save is tried.
  std::ofstream(folder.host() + "/keep.xml", std::ios::binary) << original;
  CComPtr<IXMLDOMDocument3> document = newDocument();
  VARIANT_BOOL ok = VARIANT_FALSE;
  ASSERT_EQ(document->loadXML(CComBSTR(u"<keep>a much longer new text that does not fit</keep>"), &ok), S_OK);
  // The new text is far longer than this limit, so the save starts writing and then fails part of
  // the way through.
  standin::win::test::fillDiskAfter(10);
  // This is an EXPECT and not an ASSERT because an ASSERT would leave the test on failure and skip
  // the reset below, with the disk fault still set for later tests.
  EXPECT_EQ(document->save(CComVariant(path.c_str())), HRESULT_FROM_WIN32(ERROR_DISK_FULL));
  standin::win::test::resetFileFaults();
  std::ifstream file(folder.host() + "/keep.xml", std::ios::binary);
  std::stringstream kept;
  kept << file.rdbuf();
  EXPECT_EQ(kept.str(), original);
  EXPECT_FALSE(std::ifstream(folder.host() + "/keep.xml.~sav").good()) << "the half-written file is removed";
}

TEST_F(XmlDocument, ADeclarationMadeByCreateNodeIsSavedWithVersionAndEncoding) {
  CComPtr<IXMLDOMDocument3> document = newDocument();
  CComPtr<IXMLDOMNode> root, declaration, attribute, unused;
  // The first argument is the DOM node type held in a VARIANT: 1 makes an element and, below, 7
  // makes a processing instruction.
  ASSERT_EQ(document->createNode(CComVariant(1), CComBSTR(u"Root"), CComBSTR(u""), &root), S_OK);
  ASSERT_EQ(document->appendChild(root, nullptr), S_OK);
  ASSERT_EQ(document->createNode(CComVariant(7), CComBSTR(u"xml"), CComBSTR(u""), &declaration), S_OK);
  CComPtr<IXMLDOMNamedNodeMap> attributes;
  ASSERT_EQ(declaration->get_attributes(&attributes), S_OK);
  CComPtr<IXMLDOMNode> missing;
  // A declaration made this way starts without an encoding. Its version needs no setting: the
  // saved output below has version="1.0" although the test never supplies it.
  EXPECT_EQ(attributes->getNamedItem(CComBSTR(u"encoding"), &missing), S_FALSE);
  CComPtr<IXMLDOMAttribute> encoding;
  ASSERT_EQ(document->createAttribute(CComBSTR(u"encoding"), &encoding), S_OK);
  ASSERT_EQ(encoding->put_value(CComVariant(u"UTF-8")), S_OK);
  ASSERT_EQ(attributes->setNamedItem(encoding, nullptr), S_OK);
  // insertBefore takes its reference node as a VARIANT holding an IUnknown. The root is already in
  // the document, so the declaration has to be put before it; appending would place it second.
  CComVariant before(static_cast<IUnknown*>(root));
  ASSERT_EQ(document->insertBefore(declaration, before, nullptr), S_OK);
  EXPECT_EQ(savedBytes(document), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<Root/>\r\n");
  // The document's text is not encoded, so it names no encoding.
  EXPECT_EQ(xmlOf(document), u"<?xml version=\"1.0\"?>\r\n<Root/>\r\n");
  CComQIPtr<IXMLDOMProcessingInstruction> pi(declaration);
  CComBSTR data;
  EXPECT_EQ(pi->get_data(&data), S_OK);
  // The attribute set through the map shows up in the instruction's data, so both are views of the
  // same content.
  EXPECT_TRUE(data == u"version=\"1.0\" encoding=\"UTF-8\"");
  // Only first: another declaration or a node before it is refused.
  CComPtr<IXMLDOMProcessingInstruction> second;
  ASSERT_EQ(document->createProcessingInstruction(CComBSTR(u"xml"), CComBSTR(u"version='1.0'"), &second), S_OK);
  EXPECT_EQ(document->appendChild(second, nullptr), E_FAIL);
  CComPtr<IXMLDOMProcessingInstruction> bad;
  // The pseudo-attributes are checked on creation, so a declaration with an unknown one fails
  // before it could be inserted.
  EXPECT_EQ(document->createProcessingInstruction(CComBSTR(u"xml"), CComBSTR(u"colour='red'"), &bad), E_FAIL);
}

TEST_F(XmlDocument, NodesAreCreatedInsertedMovedReplacedRemovedAndCloned) {
  CComPtr<IXMLDOMDocument3> document = newDocument();
  ASSERT_TRUE(loadText(document, u"<r><a/><b/><c/></r>"));
  CComPtr<IXMLDOMNode> r = select(document, u"r"), a = select(r, u"a"), b = select(r, u"b"), c = select(r, u"c");
  CComPtr<IXMLDOMElement> x;
  ASSERT_EQ(document->createElement(CComBSTR(u"x"), &x), S_OK);
  CComPtr<IXMLDOMNode> parent;
  EXPECT_EQ(x->get_parentNode(&parent), S_FALSE);  // created detached
  EXPECT_EQ(r->insertBefore(x, CComVariant(static_cast<IUnknown*>(b)), nullptr), S_OK);
  EXPECT_EQ(xmlOf(r), u"<r><a/><x/><b/><c/></r>");
  EXPECT_EQ(r->insertBefore(c, CComVariant(static_cast<IUnknown*>(a)), nullptr), S_OK);  // moves
  EXPECT_EQ(xmlOf(r), u"<r><c/><a/><x/><b/></r>");
  CComPtr<IXMLDOMNode> old;
  // The new child comes first and the old one second. As c is already a child, it leaves the front
  // and takes the place of b: c a x b becomes a x c.
  EXPECT_EQ(r->replaceChild(c, b, &old), S_OK);
  // This compares interface pointers, so a node must hand out the same pointer each time it is
  // returned.
  EXPECT_EQ(old, b);
  EXPECT_EQ(xmlOf(r), u"<r><a/><x/><c/></r>");
  CComPtr<IXMLDOMNode> removed;
  EXPECT_EQ(r->removeChild(a, &removed), S_OK);
  EXPECT_EQ(xmlOf(r), u"<r><x/><c/></r>");
  EXPECT_EQ(r->removeChild(a, nullptr), E_INVALIDARG);  // no longer a child

  CComPtr<IXMLDOMNode> sibling;
  EXPECT_EQ(x->get_nextSibling(&sibling), S_OK);
  EXPECT_EQ(sibling, c);
  // The pointer must be emptied before its address is passed again, or the reference it holds on c
  // would be overwritten and never released.
  sibling.Release();
  EXPECT_EQ(x->get_previousSibling(&sibling), S_FALSE);

  ASSERT_EQ(x->setAttribute(CComBSTR(u"k"), CComVariant(u"v")), S_OK);
  ASSERT_EQ(x->put_text(CComBSTR(u"t")), S_OK);
  CComPtr<IXMLDOMNode> shallow, deep;
  ASSERT_EQ(x->cloneNode(VARIANT_FALSE, &shallow), S_OK);
  ASSERT_EQ(x->cloneNode(VARIANT_TRUE, &deep), S_OK);
  // A shallow clone keeps the attributes and drops the child text; the deep one below has both.
  EXPECT_EQ(xmlOf(shallow), u"<x k=\"v\"/>");
  EXPECT_EQ(xmlOf(deep), u"<x k=\"v\">t</x>");
  EXPECT_EQ(shallow->get_parentNode(&parent), S_FALSE);

  // Hierarchy rules.
  EXPECT_EQ(x->appendChild(r, nullptr), E_FAIL);            // an ancestor
  // The clone has no parent, so the existing root is the only obstacle. The refusal leaves it
  // detached and usable, as the append to r below shows.
  EXPECT_EQ(document->appendChild(deep, nullptr), E_FAIL);  // a second root element
  CComPtr<IXMLDOMText> text;
  document->createTextNode(CComBSTR(u"loose"), &text);
  EXPECT_EQ(document->appendChild(text, nullptr), E_FAIL);
  ASSERT_EQ(r->appendChild(deep, nullptr), S_OK);
  EXPECT_EQ(r->insertBefore(deep, CComVariant(static_cast<IUnknown*>(deep)), nullptr), S_OK);  // stays
  EXPECT_EQ(xmlOf(r), u"<r><x k=\"v\">t</x><c/><x k=\"v\">t</x></r>");
  EXPECT_EQ(r->appendChild(nullptr, nullptr), E_INVALIDARG);
  // The reference node a was removed above and is no child of r, which counts as a bad argument
  // (E_INVALIDARG) and not as a broken hierarchy (E_FAIL).
  EXPECT_EQ(r->insertBefore(text, CComVariant(static_cast<IUnknown*>(removed)), nullptr), E_INVALIDARG);
}

TEST_F(XmlDocument, AttributesKeepTheirOrderAndCanBeReadSetAndRemoved) {
  CComPtr<IXMLDOMDocument3> document = newDocument();
  ASSERT_TRUE(loadText(document, u"<e z=\"1\" a=\"2\" m=\"3\"/>"));
  CComPtr<IXMLDOMElement> e;
  document->get_documentElement(&e);
  // Changing an attribute keeps its position and a new one goes to the end: z a m becomes z a m b,
  // and removing z leaves a m b. The double 2.5 is stored as "2.5".
  e->setAttribute(CComBSTR(u"a"), CComVariant(u"changed"));
  e->setAttribute(CComBSTR(u"b"), CComVariant(2.5));
  EXPECT_EQ(e->removeAttribute(CComBSTR(u"z")), S_OK);
  EXPECT_EQ(xmlOf(e), u"<e a=\"changed\" m=\"3\" b=\"2.5\"/>");
  CComVariant value;
  EXPECT_EQ(e->getAttribute(CComBSTR(u"m"), &value), S_OK);
  EXPECT_EQ(std::u16string(value.bstrVal), u"3");
  CComVariant none;
  // S_FALSE with VT_NULL tells a missing attribute from one whose value is an empty string.
  EXPECT_EQ(e->getAttribute(CComBSTR(u"z"), &none), S_FALSE);
  EXPECT_EQ(none.vt, VT_NULL);

  CComPtr<IXMLDOMNamedNodeMap> map;
  ASSERT_EQ(e->get_attributes(&map), S_OK);
  LONG length = 0;
  map->get_length(&length);
  EXPECT_EQ(length, 3);
  CComPtr<IXMLDOMNode> first;
  map->get_item(0, &first);
  EXPECT_EQ(nameOf(first), u"a");
  CComVariant v;
  first->get_nodeValue(&v);
  EXPECT_EQ(std::u16string(v.bstrVal), u"changed");
  CComPtr<IXMLDOMNode> removed;
  EXPECT_EQ(map->removeNamedItem(CComBSTR(u"m"), &removed), S_OK);
  EXPECT_EQ(map->removeNamedItem(CComBSTR(u"m"), nullptr), S_FALSE);
  // An attribute of one element cannot be given to another while it is in use.
  CComPtr<IXMLDOMElement> other;
  document->createElement(CComBSTR(u"o"), &other);
  CComPtr<IXMLDOMNamedNodeMap> otherMap;
  other->get_attributes(&otherMap);
  EXPECT_EQ(otherMap->setNamedItem(first, nullptr), E_FAIL);
  // This one was detached from e by removeNamedItem, so it is free to join another element and
  // brings its value "3" along.
  EXPECT_EQ(otherMap->setNamedItem(removed, nullptr), S_OK);
  EXPECT_EQ(xmlOf(other), u"<o m=\"3\"/>");
  EXPECT_EQ(e->setAttribute(CComBSTR(u"bad name"), CComVariant(1)), E_FAIL);
}

TEST_F(XmlDocument, NamesTypesValuesAndTextOfEachKindOfNode) {
  CComPtr<IXMLDOMDocument3> document = newDocument();
  ASSERT_TRUE(loadText(document,
                       u"<?xml version=\"1.0\"?><!--note--><p:root xmlns:p=\"urn:x\" p:at=\"v\">"
                       u"<?go now?>text<![CDATA[<raw>]]></p:root>"));
  struct Case {
    const char16_t* query;
    const char16_t* name;
    DOMNodeType type;
    // The name without its prefix; empty for the kinds that have no name of their own, and the
    // target for a processing instruction.
    const char16_t* base;
    const char16_t* text;
  };
  // CDATA counts as text() in a query yet stays a separate node, hence text()[1] and text()[2].
  // The element's text joins both as "text<raw>" and leaves out the instruction's "now".
  const Case cases[] = {
      {u"p:root", u"p:root", NODE_ELEMENT, u"root", u"text<raw>"},
      {u"p:root/@p:at", u"p:at", NODE_ATTRIBUTE, u"at", u"v"},
      {u"p:root/text()[1]", u"#text", NODE_TEXT, u"", u"text"},
      {u"p:root/text()[2]", u"#cdata-section", NODE_CDATA_SECTION, u"", u"<raw>"},
      {u"comment()", u"#comment", NODE_COMMENT, u"", u"note"},
      {u"p:root/processing-instruction()", u"go", NODE_PROCESSING_INSTRUCTION, u"go", u"now"},
  };
  for (const Case& c : cases) {
    CComPtr<IXMLDOMNode> node = select(document, c.query);
    ASSERT_TRUE(node) << u8(c.query);
    EXPECT_EQ(nameOf(node), c.name);
    DOMNodeType type;
    node->get_nodeType(&type);
    EXPECT_EQ(type, c.type) << u8(c.query);
    CComBSTR base;
    node->get_baseName(&base);
    EXPECT_TRUE(base == c.base) << u8(c.query);
    EXPECT_EQ(textOf(node), c.text) << u8(c.query);
  }
  EXPECT_EQ(nameOf(document), u"#document");
  CComVariant value;
  // An element has no value: reading gives S_FALSE with VT_NULL, and writing fails.
  EXPECT_EQ(select(document, u"p:root")->get_nodeValue(&value), S_FALSE);
  EXPECT_EQ(value.vt, VT_NULL);
  EXPECT_EQ(select(document, u"p:root")->put_nodeValue(CComVariant(u"x")), E_FAIL);
  CComPtr<IXMLDOMNode> comment = select(document, u"comment()");
  EXPECT_EQ(comment->put_nodeValue(CComVariant(42)), S_OK);
  EXPECT_EQ(xmlOf(comment), u"<!--42-->");
  CComPtr<IXMLDOMDocument> owner;
  EXPECT_EQ(comment->get_ownerDocument(&owner), S_OK);
  // COM objects are the same if their IUnknown pointers match; the two interface pointers here
  // have different types and cannot be compared directly.
  EXPECT_TRUE(CComPtr<IUnknown>(owner).IsEqualObject(document));
}

TEST_F(XmlDocument, ChildNodesIsALiveListAndMovingNodesBetweenDocumentsWorks) {
  CComPtr<IXMLDOMDocument3> from = newDocument(CLSID_DOMDocument), to = newDocument(CLSID_DOMDocument);
  // This must be set before the load, because white space is dropped while parsing and cannot be
  // brought back afterwards.
  from->put_preserveWhiteSpace(VARIANT_TRUE);
  ASSERT_TRUE(loadText(from, u"<providers><p n=\"1\"/> <!--c--><p n=\"2\"/></providers>"));
  ASSERT_TRUE(loadText(to, u"<providers><p n=\"0\"/></providers>"));
  CComPtr<IXMLDOMElement> source, target;
  from->get_documentElement(&source);
  to->get_documentElement(&target);
  CComPtr<IXMLDOMNodeList> children;
  ASSERT_EQ(source->get_childNodes(&children), S_OK);
  LONG count = 0;
  children->get_length(&count);
  EXPECT_EQ(count, 4);  // two elements, white space and a comment
  // The count is read once, before the loop. Each append takes the node out of source, so the next
  // one becomes the first child; fetching by index i would skip nodes as the list shrinks.
  for (LONG i = 0; i < count; ++i) {
    CComPtr<IXMLDOMNode> child;
    ASSERT_EQ(source->get_firstChild(&child), S_OK);
    ASSERT_EQ(target->appendChild(child, nullptr), S_OK);
  }
  children->get_length(&count);
  EXPECT_EQ(count, 0);  // live
  // The single space survives although the target document does not preserve white space: the
  // setting acts on parsing and not on nodes moved in.
  EXPECT_EQ(xmlOf(target), u"<providers><p n=\"0\"/><p n=\"1\"/> <!--c--><p n=\"2\"/></providers>");
  EXPECT_EQ(xmlOf(source), u"<providers/>");
  CComPtr<IXMLDOMNode> moved = select(to, u"providers/p[@n='2']");
  ASSERT_TRUE(moved);
  CComPtr<IXMLDOMDocument> owner;
  moved->get_ownerDocument(&owner);
  EXPECT_TRUE(CComPtr<IUnknown>(owner).IsEqualObject(to));
}

TEST_F(XmlDocument, StreamsCarryDocumentsBothWays) {
  CComPtr<IXMLDOMDocument3> document = newDocument();
  ASSERT_TRUE(loadText(document, u"<?xml version=\"1.0\" encoding=\"UTF-8\"?><a>é</a>"));
  CComPtr<IStream> stream;
  ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, &stream), S_OK);
  ASSERT_EQ(document->save(CComVariant(static_cast<IUnknown*>(stream))), S_OK);
  LARGE_INTEGER zero{};
  // Writing left the stream position at the end, so without this rewind the load would find
  // nothing to read.
  stream->Seek(zero, STREAM_SEEK_SET, nullptr);
  CComPtr<IXMLDOMDocument3> copy = newDocument();
  VARIANT_BOOL ok = VARIANT_FALSE;
  ASSERT_EQ(copy->load(CComVariant(static_cast<IUnknown*>(stream)), &ok), S_OK);
  EXPECT_EQ(ok, VARIANT_TRUE);
  EXPECT_EQ(textOf(select(copy, u"a")), u"é");
  // An object that is not a stream stands in for one: load and save must refuse it with an error
  // instead of treating every IUnknown as a stream.
  standin::com::testing::CountedObject notAStream;
  EXPECT_EQ(copy->load(CComVariant(static_cast<IUnknown*>(&notAStream)), &ok), E_INVALIDARG);
  EXPECT_EQ(copy->save(CComVariant(static_cast<IUnknown*>(&notAStream))), E_INVALIDARG);
}

TEST_F(XmlDocument, NullPointersAndBadNamesAreRefused) {
  CComPtr<IXMLDOMDocument3> document = newDocument();
  ASSERT_TRUE(loadText(document, u"<a/>"));
  CComPtr<IXMLDOMNode> a = select(document, u"a");
  EXPECT_EQ(a->get_nodeName(nullptr), E_INVALIDARG);
  EXPECT_EQ(a->get_nodeValue(nullptr), E_INVALIDARG);
  EXPECT_EQ(a->get_nodeType(nullptr), E_INVALIDARG);
  EXPECT_EQ(a->get_firstChild(nullptr), E_INVALIDARG);
  EXPECT_EQ(a->get_xml(nullptr), E_INVALIDARG);
  EXPECT_EQ(a->get_text(nullptr), E_INVALIDARG);
  EXPECT_EQ(a->selectSingleNode(CComBSTR(u"x"), nullptr), E_INVALIDARG);
  EXPECT_EQ(a->get_childNodes(nullptr), E_INVALIDARG);
  // QueryInterface follows the COM rule and answers E_POINTER, unlike the DOM methods around it,
  // which answer E_INVALIDARG for a null out pointer.
  EXPECT_EQ(a->QueryInterface(IID_IXMLDOMElement, nullptr), E_POINTER);
  EXPECT_EQ(document->loadXML(CComBSTR(u"<a/>"), nullptr), E_INVALIDARG);
  EXPECT_EQ(document->get_parseError(nullptr), E_INVALIDARG);
  EXPECT_EQ(document->getProperty(nullptr, nullptr), E_INVALIDARG);
  CComPtr<IXMLDOMElement> element;
  EXPECT_EQ(document->createElement(nullptr, &element), E_INVALIDARG);
  // A name may not start with a digit. A malformed name gives E_FAIL, while a null name is a bad
  // argument.
  EXPECT_EQ(document->createElement(CComBSTR(u"1st"), &element), E_FAIL);
  EXPECT_EQ(document->createElement(CComBSTR(u"ok"), nullptr), E_INVALIDARG);
  CComPtr<IXMLDOMNode> node;
  // Type 9 is a document, which createNode does not make.
  EXPECT_EQ(document->createNode(CComVariant(9), CComBSTR(u"d"), nullptr, &node), E_INVALIDARG);
  // Only a non-empty namespace is refused here; the declaration test creates its element with an
  // empty one.
  EXPECT_EQ(document->createNode(CComVariant(1), CComBSTR(u"e"), CComBSTR(u"urn:x"), &node), E_NOTIMPL);
  EXPECT_EQ(document->setProperty(CComBSTR(u"SelectionLanguage"), CComVariant(u"SQL")), E_FAIL);
  EXPECT_EQ(document->setProperty(CComBSTR(u"NoSuchProperty"), CComVariant(u"x")), E_FAIL);
  // The namespace value must be quoted.
  EXPECT_EQ(document->setProperty(CComBSTR(u"SelectionNamespaces"), CComVariant(u"xmlns:a=bad")), E_FAIL);
  EXPECT_EQ(document->importNode(nullptr, VARIANT_TRUE, &node), E_INVALIDARG);
}

}  // namespace

// A UTF-8 save writes its bytes as it goes; they must be the UTF-8 of the
// document's text, also where a surrogate pair is split between two nodes and
// where a surrogate stands alone.
TEST_F(XmlDocument, AUtf8SaveIsTheUtf8OfTheDocumentsText) {
  CComPtr<IXMLDOMDocument3> document = newDocument();
  CComPtr<IXMLDOMElement> root;
  ASSERT_EQ(document->createElement(CComBSTR(u"r\u00E9"), &root), S_OK);
  // Covers a three-byte character (U+20AC), a four-byte one (U+1F600) and the characters that need
  // care inside a quoted attribute value, the line feed included.
  root->setAttribute(CComBSTR(u"a"), CComVariant(u"\u20AC \U0001F600 <&\"\n"));
  const std::u16string pair = u"\U0001F600";
  // The first two pieces end and begin with the halves of one pair, so the save must join them
  // across nodes into the four bytes F0 9F 98 80. The next two are high halves, each without a low
  // half after it, and the last is a low half that follows "line", so these three stand alone.
  const std::u16string pieces[] = {u"x" + pair.substr(0, 1), pair.substr(1) + u"y", std::u16string(1, pair[0]),
                                   std::u16string(1, pair[0]), u"\u00FCber\r\nline", pair.substr(1)};
  for (const std::u16string& piece : pieces) {
    CComPtr<IXMLDOMText> text;
    ASSERT_EQ(document->createTextNode(CComBSTR(static_cast<int>(piece.size()), piece.data()), &text), S_OK);
    CComPtr<IXMLDOMNode> added;
    ASSERT_EQ(root->appendChild(text, &added), S_OK);
  }
  CComPtr<IXMLDOMProcessingInstruction> instruction;
  ASSERT_EQ(document->createProcessingInstruction(CComBSTR(u"pi"), CComBSTR(u"one\ntwo \u00E9"), &instruction), S_OK);
  CComPtr<IXMLDOMNode> added;
  ASSERT_EQ(root->appendChild(instruction, &added), S_OK);
  CComPtr<IXMLDOMText> last;
  // A length of 1 takes just the high half. It is the last thing before the end tag, so a writer
  // that holds it back to wait for its partner must still write it out.
  document->createTextNode(CComBSTR(1, pair.data()), &last);
  root->appendChild(last, &added);
  ASSERT_EQ(document->appendChild(root, &added), S_OK);
  // The expected side converts the whole text at once, while the save encodes piece by piece. The
  // document has no declaration, because an encoding named there would appear in the saved bytes
  // but not in the text.
  EXPECT_EQ(savedBytes(document), u8(xmlOf(document)));
}
