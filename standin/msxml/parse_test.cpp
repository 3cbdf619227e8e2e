/*
 * Drives the XML parser through the COM document and checks four things: whether a load succeeds,
 * which parse error it leaves, what tree results and what bytes a save gives. Input arrives as
 * text, as a stream or as a file, and stream input is written first and then rewound before the
 * load. Two fixture helpers carry much of the work: one turns a document's parse error into plain
 * values, the other loads the same bytes by stream and by text and compares the outcomes. Several
 * tests reuse one document, so they also rely on each load replacing the tree and error of the one
 * before.
 */
#include <gtest/gtest.h>

#include <cstring>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "standin/msxml/test_support.h"

namespace {

using namespace standin::msxml::testing;

class XmlParse : public ::testing::Test {
 protected:
  // Plain values that stay valid after the COM object is released and can be compared one by one.
  struct Error {
    LONG code = 0;
    std::u16string reason;
    LONG line = 0;
    LONG linepos = 0;
  };
  static Error errorOf(IXMLDOMDocument* document) {
    CComPtr<IXMLDOMParseError> parseError;
    // EXPECT and not ASSERT: the ASSERT macros return without a value, which a function returning
    // Error cannot do.
    EXPECT_EQ(document->get_parseError(&parseError), S_OK);
    Error error;
    CComBSTR reason;
    parseError->get_errorCode(&error.code);
    parseError->get_reason(&reason);
    parseError->get_line(&error.line);
    parseError->get_linepos(&error.linepos);
    // get_reason leaves the string null when there is no reason; that becomes an empty string
    // here. Otherwise the length comes from the BSTR itself, not from a search for the terminating
    // zero.
    error.reason.assign(reason.m_str ? reason.m_str : u"", reason.Length());
    return error;
  }
  // Loading the bytes from a stream gives what loading their text does: the
  // same outcome, tree and parse error.
  static void expectBytesLoadAsTheirText(const std::string& bytes) {
    CComPtr<IStream> stream;
    // TRUE makes the stream free its memory when the last reference goes, so nothing here has to.
    ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, &stream), S_OK);
    stream->Write(bytes.data(), static_cast<ULONG>(bytes.size()), nullptr);
    LARGE_INTEGER zero{};
    // Writing leaves the position behind the last byte; the stream has to go back to its start for
    // the load to read the data.
    stream->Seek(zero, STREAM_SEEK_SET, nullptr);
    CComPtr<IXMLDOMDocument3> fromBytes = newDocument(), fromText = newDocument();
    VARIANT_BOOL ok = VARIANT_FALSE;
    fromBytes->load(CComVariant(static_cast<IUnknown*>(stream)), &ok);
    bool loaded = loadText(fromText, standin::fromUtf8(bytes));
    // The two loads are compared with each other and not with a fixed result, so this helper takes
    // malformed input as well as well-formed input. A caller that needs a certain outcome must
    // check it separately.
    EXPECT_EQ(ok == VARIANT_TRUE, loaded) << bytes;
    EXPECT_EQ(xmlOf(fromBytes), xmlOf(fromText)) << bytes;
    Error byBytes = errorOf(fromBytes), byText = errorOf(fromText);
    EXPECT_EQ(byBytes.code, byText.code) << bytes;
    EXPECT_EQ(byBytes.reason, byText.reason) << bytes;
    EXPECT_EQ(byBytes.line, byText.line) << bytes;
    EXPECT_EQ(byBytes.linepos, byText.linepos) << bytes;
  }
  // gtest builds a new fixture for each test and destroys it after the body, so COM pointers local
  // to a body are released before this member goes.
  Apartment apartment;
};

TEST_F(XmlParse, MalformedTextFailsWithTheReasonAndPlace) {
  struct Case {
    const char16_t* text;
    HRESULT code;
    const char16_t* reason;
    LONG line;
    LONG linepos;
  };
  const Case cases[] = {
      {u"", HF_HRESULT(0xC00CE558), u"XML document must have a top level element.\r\n", 1, 1},
      {u"<a>\n  <b></a>", HF_HRESULT(0xC00CE56D), u"End tag 'a' does not match the start tag 'b'.\r\n", 2, 8},
      {u"<a><b>", HF_HRESULT(0xC00CE553), u"The following tags were not closed: a, b.\r\n", 1, 7},
      {u"<a/><b/>", HF_HRESULT(0xC00CE555), u"Only one top level element is allowed in an XML document.\r\n", 1, 5},
      {u"<a x=\"1\" x=\"2\"/>", HF_HRESULT(0xC00CE554), u"Duplicate attribute.\r\n", 1, 10},
      {u"<a x=1/>", HF_HRESULT(0xC00CE502),
       u"A string literal was expected, but no opening quotation mark was found.\r\n", 1, 6},
      {u"<a>x & y</a>", HF_HRESULT(0xC00CE50E), u"Whitespace is not allowed at this location.\r\n", 1, 7},
      {u"<a>&nbsp;</a>", HF_HRESULT(0xC00CE57C), u"Reference to undefined entity 'nbsp'.\r\n", 1, 4},
      {u"<a><!-- open</a>", HF_HRESULT(0xC00CE561), u"A comment was not closed.\r\n", 1, 4},
      {u"text", HF_HRESULT(0xC00CE556), u"Invalid at the top level of the document.\r\n", 1, 1},
      {u"<a/>\n<?xml version=\"1.0\"?>", HF_HRESULT(0xC00CE557), u"Invalid xml declaration.\r\n", 2, 1},
      {u"<a>x\n ]]> y</a>", HF_HRESULT(0xC00CE508),
       u"The literal string ']]>' is not allowed in element content.\r\n", 2, 2},
      {u"<a><b/>]]></a>", HF_HRESULT(0xC00CE508),
       u"The literal string ']]>' is not allowed in element content.\r\n", 1, 8},
  };
  CComPtr<IXMLDOMDocument3> document = newDocument();
  for (const Case& c : cases) {
    // A good load comes before each bad one, so the missing root checked below is the work of the
    // failed load and not left over from the previous case.
    ASSERT_TRUE(loadText(document, u"<ok/>"));
    EXPECT_FALSE(loadText(document, c.text)) << u8(c.text);
    Error error = errorOf(document);
    EXPECT_EQ(error.code, c.code) << u8(c.text);
    EXPECT_EQ(error.reason, c.reason) << u8(c.text);
    EXPECT_EQ(error.line, c.line) << u8(c.text);
    EXPECT_EQ(error.linepos, c.linepos) << u8(c.text);
    // A failed load leaves an empty document.
    CComPtr<IXMLDOMElement> root;
    EXPECT_EQ(document->get_documentElement(&root), S_FALSE) << u8(c.text);
  }
  // A successful load must also clear the error that the last failing case left in the same
  // document.
  ASSERT_TRUE(loadText(document, u"<ok/>"));
  Error none = errorOf(document);
  EXPECT_EQ(none.code, 0);
  EXPECT_TRUE(none.reason.empty());
}

TEST_F(XmlParse, DtdsAreProhibitedOrLeftUnprocessedAndEntitiesAreNeverExpanded) {
  const char16_t* withExternalDtd =
      u"<!DOCTYPE log4j:configuration SYSTEM \"http://example.invalid/log4j.dtd\">"
      u"<log4j:configuration><appender/></log4j:configuration>";
  // Expanded, b would be five times the ten letters of a, 50 characters; the loads below must fail
  // before any such text exists.
  const char16_t* withEntities = u"<!DOCTYPE r [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;\">]><r>&b;</r>";
  const char16_t* withExternalEntity = u"<!DOCTYPE r [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><r>&x;</r>";

  // DOMDocument60 prohibits any DTD.
  CComPtr<IXMLDOMDocument3> v60 = newDocument(CLSID_DOMDocument60);
  for (const char16_t* text : {withExternalDtd, withEntities, withExternalEntity}) {
    EXPECT_FALSE(loadText(v60, text));
    // The reason is the same for an external DTD and for an internal subset: the DOCTYPE itself is
    // refused, whatever it holds.
    EXPECT_EQ(errorOf(v60).reason, u"DTD is prohibited.\r\n");
  }

  // The version-independent document allows a DOCTYPE but never reads it; it
  // is kept and written back as it was.
  CComPtr<IXMLDOMDocument3> independent = newDocument(CLSID_DOMDocument);
  ASSERT_TRUE(loadText(independent, withExternalDtd));
  // The input has no line end after the DOCTYPE or the root. Writing a whole document puts CR LF
  // after each of its children, which accounts for both in the expected text.
  EXPECT_EQ(xmlOf(independent),
            u"<!DOCTYPE log4j:configuration SYSTEM \"http://example.invalid/log4j.dtd\">\r\n"
            u"<log4j:configuration><appender/></log4j:configuration>\r\n");
  // Entity declarations are refused, so nothing is ever expanded.
  for (const char16_t* text : {withEntities, withExternalEntity}) {
    EXPECT_FALSE(loadText(independent, text));
    EXPECT_EQ(errorOf(independent).reason, u"Entity declarations are not processed.\r\n");
  }
  // ProhibitDTD can be set either way.
  ASSERT_EQ(independent->setProperty(CComBSTR(u"ProhibitDTD"), CComVariant(true)), S_OK);
  // The same document accepted this text above, so the property alone makes the difference, and it
  // applies to loads made after it is set.
  EXPECT_FALSE(loadText(independent, withExternalDtd));

  // Predefined entities and character references are read.
  ASSERT_TRUE(loadText(v60, u"<r a=\"&quot;&#65;\">&lt;&amp;&gt;&apos;&#x263A;</r>"));
  EXPECT_EQ(textOf(select(v60, u"r")), u"<&>'\u263A");
  // References are resolved on load and not remembered. On output only what appendEscaped covers
  // is escaped again: the quote inside the attribute returns as &quot;, while A, the apostrophe
  // and U+263A are written as themselves.
  EXPECT_EQ(xmlOf(select(v60, u"r")), u"<r a=\"&quot;A\">&lt;&amp;&gt;'\u263A</r>");
}

TEST_F(XmlParse, TheCDataEndIsTextOnlyInsideCDataAndAttributes) {
  CComPtr<IXMLDOMDocument3> document = newDocument();
  // The three characters may stand together in the attribute value. In element content they appear
  // only broken by a space, as the end of the CDATA section, or with the bracket escaped. The text
  // is therefore "]] ]> ", then "x" from the section, then "]]>" from the escaped form.
  ASSERT_TRUE(loadText(document, u"<a v=\"]]>\">]] ]> <![CDATA[x]]>]]&gt;</a>"));
  EXPECT_EQ(textOf(select(document, u"a")), u"]] ]> x]]>");
  EXPECT_EQ(textOf(select(document, u"a/@v")), u"]]>");
}

// A DOCTYPE, with line ends of either kind and of any length, is read and
// saved back as it was (line ends as CR LF): the second save gives the bytes
// of the first. The fuzz target found the same fault in instructions.
TEST_F(XmlParse, DocTypesAndInstructionsRoundTripUnchanged) {
  std::string subset;
  // 400 declarations, each on its own line, come to 8290 characters: 10 of 19, 90 of 20 and 300 of
  // 21.
  for (int i = 0; i < 400; ++i) subset += "\r\n<!ELEMENT e" + std::to_string(i) + " ANY>";
  // A '>' or "]>" inside a comment, an instruction or a quoted value must not end the DOCTYPE, and
  // the apostrophe in "don't" must not open a quoted value. Each text ends in a line end because a
  // save writes one after every top level node.
  const std::string cases[] = {
      "<!DOCTYPE r [\r\n<!ELEMENT r ANY>\r\n]>\r\n<r/>\r\n",
      "<!DOCTYPE r [\n<!ELEMENT r ANY>\r<!ATTLIST r a CDATA #IMPLIED>\n]>\n<r/>\n",
      "<!DOCTYPE r [<!-- don't > ]> --><?pi > ?>\r\n<!ATTLIST r a CDATA \"x>y\">]>\r\n<r/>\r\n",
      // Instructions, comments and CDATA keep their line ends the same way.
      "<r><?pi s\r\nt\ru?><!-- x\r\ny\rz --><![CDATA[p\r\nq\rr]]></r>\r\n",
      "<!DOCTYPE r SYSTEM \"" + std::string(3000, 'x') + ".dtd\" [" + subset + "\r\n]>\r\n<r/>\r\n",
  };
  for (const std::string& text : cases) {
    ScratchFolder folder;
    {
      // Binary mode keeps the mixed line ends as they are given, and the inner block closes the
      // file before the load opens it.
      std::ofstream file(folder.host() + "/doctype.xml", std::ios::binary);
      file << text;
    }
    CComPtr<IXMLDOMDocument3> first = newDocument(CLSID_DOMDocument);
    VARIANT_BOOL ok = VARIANT_FALSE;
    // A load that fails on its input returns S_FALSE, so comparing with S_OK is enough to catch it
    // without looking at ok.
    ASSERT_EQ(first->load(CComVariant(folder.file("doctype.xml").c_str()), &ok), S_OK) << text.substr(0, 40);
    std::string saved = savedBytes(first);
    // The saved text is the original with its line ends as CR LF.
    std::string expected;
    for (size_t i = 0; i < text.size(); ++i) {
      // A CR right before an LF is skipped and the LF then writes both, so a pair stays one line
      // end. "a\r\nb\rc" becomes "a\r\nb\r\nc".
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
      expected += text[i] == '\n' || text[i] == '\r' ? std::string("\r\n") : std::string(1, text[i]);
    }
    EXPECT_EQ(saved, expected) << text.substr(0, 40);
    CComPtr<IXMLDOMDocument3> second = newDocument(CLSID_DOMDocument);
    CComPtr<IStream> stream;
    ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, &stream), S_OK);
    ULONG written = 0;
    ASSERT_EQ(stream->Write(saved.data(), static_cast<ULONG>(saved.size()), &written), S_OK);
    LARGE_INTEGER zero{};
    stream->Seek(zero, STREAM_SEEK_SET, nullptr);
    ASSERT_EQ(second->load(CComVariant(static_cast<IUnknown*>(stream)), &ok), S_OK);
    EXPECT_EQ(savedBytes(second), saved) << text.substr(0, 40);
    EXPECT_EQ(xmlOf(second), xmlOf(first));
  }
}

// What the DOCTYPE's internal subset cannot hold is refused, never dropped:
// the fuzz target found a subset whose junk made part of it vanish on load.
TEST_F(XmlParse, AnInternalSubsetOfJunkIsRefused) {
  // HF_SOURCE_DIR has to be set in the environment to the folder that holds the standin sources.
  std::ifstream file(std::string(std::getenv("HF_SOURCE_DIR")) + "/standin/msxml/testdata/doctype_subset_junk.xml",
                     std::ios::binary);
  // Without this stop an unopened file would be read as empty text, which also fails to load but
  // for another reason.
  ASSERT_TRUE(file);
  // The extra parentheses around the first argument keep this from being parsed as a function
  // declaration.
  std::string found((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  CComPtr<IXMLDOMDocument3> document = newDocument(CLSID_DOMDocument);
  EXPECT_FALSE(loadText(document, standin::fromUtf8(found)));
  EXPECT_EQ(errorOf(document).reason, u"A name was started with an invalid character.\r\n");
  EXPECT_EQ(errorOf(document).line, 2);
  EXPECT_EQ(errorOf(document).linepos, 1);
  // An opening that is never closed swallows what follows it: the comment takes in "]>", and the
  // quote before a.dtd takes in the '>' that would have ended the DOCTYPE. The reason therefore
  // names the unclosed construct and not the text after it.
  const struct {
    const char16_t* text;
    const char16_t* reason;
  } cases[] = {
      {u"<!DOCTYPE r [<!ELEMENT r ANY> junk]><r/>", u"A name was started with an invalid character.\r\n"},
      {u"<!DOCTYPE r [%pe;]><r/>", u"Reference to undefined entity 'pe'.\r\n"},
      {u"<!DOCTYPE r [<!ELEMENT r ANY", u"A declaration was not closed.\r\n"},
      {u"<!DOCTYPE r [<!ELEMENT r <r/>", u"A name was started with an invalid character.\r\n"},
      {u"<!DOCTYPE r [<!-- open ]><r/>", u"A comment was not closed.\r\n"},
      {u"<!DOCTYPE r [] x><r/>", u"The character '>' was expected.\r\n"},
      {u"<!DOCTYPE r SYSTEM \"a.dtd><r/>", u"A declaration was not closed.\r\n"},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(loadText(document, c.text)) << u8(c.text);
    EXPECT_EQ(errorOf(document).reason, c.reason) << u8(c.text);
  }
}

// Attributes are kept in their order with their values, however many an
// element has; a duplicate among them is found.
TEST_F(XmlParse, AnElementWithTwentyThousandAttributesLoads) {
  const int count = 20000;
  std::u16string text = u"<e";
  for (int i = 0; i < count; ++i) {
    std::string n = std::to_string(i);
    // Attribute 7 is written as a7="v7". The digits are widened one by one through the iterator
    // constructor, which works because they are ASCII.
    text += u" a" + std::u16string(n.begin(), n.end()) + u"=\"v" + std::u16string(n.begin(), n.end()) + u"\"";
  }
  text += u"/>";
  CComPtr<IXMLDOMDocument3> document = newDocument();
  ASSERT_TRUE(loadText(document, text));
  CComPtr<IXMLDOMElement> root;
  ASSERT_EQ(document->get_documentElement(&root), S_OK);
  CComPtr<IXMLDOMNamedNodeMap> attributes;
  ASSERT_EQ(root->get_attributes(&attributes), S_OK);
  LONG length = 0;
  ASSERT_EQ(attributes->get_length(&length), S_OK);
  EXPECT_EQ(length, count);
  // The first two, one from the middle and the last stand for all 20000; the comparison of the
  // whole XML below covers the rest.
  for (LONG i : {0, 1, 12345, count - 1}) {
    CComPtr<IXMLDOMNode> attribute;
    ASSERT_EQ(attributes->get_item(i, &attribute), S_OK);
    std::string n = std::to_string(i);
    EXPECT_EQ(nameOf(attribute), u"a" + std::u16string(n.begin(), n.end()));
    EXPECT_EQ(textOf(attribute), u"v" + std::u16string(n.begin(), n.end()));
  }
  CComVariant value;
  ASSERT_EQ(root->getAttribute(CComBSTR(u"a19998"), &value), S_OK);
  EXPECT_EQ(std::u16string(value.bstrVal), u"v19998");
  // Equality holds because the text was built just as the serializer writes: one space before each
  // attribute, double quotes, nothing to escape, and "/>" for an element without children.
  EXPECT_EQ(xmlOf(root), text);

  // Cuts off the closing "/>" to add one more attribute whose name is already among the first
  // ones.
  std::u16string duplicated = text.substr(0, text.size() - 2) + u" a7=\"again\"/>";
  EXPECT_FALSE(loadText(document, duplicated));
  Error error = errorOf(document);
  EXPECT_EQ(error.code, HF_HRESULT(0xC00CE554));
  // The error points at the repeated name. After the size - 2 characters kept, the space is one
  // further and the name two. With <e a0="v0"/>, 12 characters long, 10 are kept, the space is at
  // 11 and the name at 12.
  EXPECT_EQ(error.linepos, static_cast<LONG>(text.size() - 2 + 2));
}

TEST_F(XmlParse, NonLatinUtf8TextRoundTrips) {
  ScratchFolder folder;
  const std::string content =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<t name=\"Ω\">Grüße, 日本語, Привет 😀</t>\r\n";
  {
    std::ofstream file(folder.host() + "/utf8.xml", std::ios::binary);
    file << content;
  }
  CComPtr<IXMLDOMDocument3> document = newDocument();
  VARIANT_BOOL ok = VARIANT_FALSE;
  ASSERT_EQ(document->load(CComVariant(folder.file("utf8.xml").c_str()), &ok), S_OK);
  EXPECT_EQ(textOf(select(document, u"t")), u"Grüße, 日本語, Привет 😀");
  EXPECT_EQ(textOf(select(document, u"t/@name")), u"Ω");
  // Byte equality needs the emoji, two UTF-16 units in the tree, to be joined again into one
  // four-byte sequence. The CR LF after the declaration and after the root match what a save
  // writes there.
  EXPECT_EQ(savedBytes(document), content);
}

TEST_F(XmlParse, BytesAreDecodedByTheirMarkOrTheDeclaredEncoding) {
  struct Case {
    std::string bytes;
    const char16_t* text;
  };
  // The UTF-16 text contains zero bytes, so its length is given: 2 for the mark and 2 for each of
  // 8 units, 18 in all. Without it the string would end at the first zero.
  const Case cases[] = {
      {"\xEF\xBB\xBF<t>\xC3\xA9</t>", u"é"},
      {std::string("\xFF\xFE<\0t\0>\0\xE9\0<\0/\0t\0>\0", 18), u"é"},
      {"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><t>\xE9</t>", u"é"},
      {"<?xml version=\"1.0\" encoding=\"windows-1252\"?><t>\x80</t>", u"€"},
  };
  for (const Case& c : cases) {
    CComPtr<IStream> stream;
    ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, &stream), S_OK);
    stream->Write(c.bytes.data(), static_cast<ULONG>(c.bytes.size()), nullptr);
    LARGE_INTEGER zero{};
    stream->Seek(zero, STREAM_SEEK_SET, nullptr);
    CComPtr<IXMLDOMDocument3> document = newDocument();
    VARIANT_BOOL ok = VARIANT_FALSE;
    ASSERT_EQ(document->load(CComVariant(static_cast<IUnknown*>(stream)), &ok), S_OK) << c.bytes;
    EXPECT_EQ(textOf(select(document, u"t")), c.text) << c.bytes;
  }
  // Saved as declared: ISO-8859-1 bytes, and references for what it lacks.
  CComPtr<IXMLDOMDocument3> latin = newDocument();
  ASSERT_TRUE(loadText(latin, u"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><t>é€</t>"));
  // U+00E9 is not above 0xFF and is written as the single byte E9. U+20AC is above it and becomes
  // its decimal number, 8364, in a reference.
  EXPECT_EQ(savedBytes(latin), "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<t>\xE9&#8364;</t>\r\n");
  CComPtr<IXMLDOMDocument3> wide = newDocument();
  ASSERT_TRUE(loadText(wide, u"<?xml version=\"1.0\" encoding=\"UTF-16\"?><t/>"));
  // The mark FF FE comes first, then '<' with its low byte before its zero high byte. Here too the
  // length has to be given because of the zero.
  EXPECT_EQ(savedBytes(wide).substr(0, 4), std::string("\xFF\xFE<\0", 4));
  CComPtr<IStream> stream;
  ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, &stream), S_OK);
  const char bytes[] = "<?xml version=\"1.0\" encoding=\"EBCDIC-37\"?><t/>";
  // Leaves out the literal's terminating zero, which is not part of the document.
  stream->Write(bytes, sizeof(bytes) - 1, nullptr);
  LARGE_INTEGER zero{};
  stream->Seek(zero, STREAM_SEEK_SET, nullptr);
  VARIANT_BOOL ok = VARIANT_TRUE;
  // An encoding that cannot be decoded is a failed load with a parse error, not a failing HRESULT.
  EXPECT_EQ(wide->load(CComVariant(static_cast<IUnknown*>(stream)), &ok), S_FALSE);
  EXPECT_EQ(errorOf(wide).reason, u"System does not support the specified encoding.\r\n");
}

TEST_F(XmlParse, WhiteSpaceThatIsAnElementsOnlyContentIsKept) {
  CComPtr<IXMLDOMDocument3> document = newDocument();
  ASSERT_TRUE(loadText(document, u"<r><a>  </a><b> <c/> </b></r>"));
  // The two spaces in a are all it has and stay. Those in b stand beside an element and are
  // dropped, so the content of c's parent shrinks to c alone.
  EXPECT_EQ(xmlOf(select(document, u"r")), u"<r><a>  </a><b><c/></b></r>");
}

TEST_F(XmlParse, WhiteSpaceOnlyTextIsDroppedUnlessPreserved) {
  const char16_t* text = u"<r>\n  <a> x </a>\n  <b xml:space=\"preserve\">  <c/>  </b>\n</r>";
  CComPtr<IXMLDOMDocument3> dropping = newDocument();
  ASSERT_TRUE(loadText(dropping, text));
  // White space directly inside r goes, while xml:space keeps it inside b. The spaces around x
  // belong to text that is not only white space, so the XML still shows them.
  EXPECT_EQ(xmlOf(select(dropping, u"r")), u"<r><a> x </a><b xml:space=\"preserve\">  <c/>  </b></r>");
  EXPECT_EQ(textOf(select(dropping, u"r/a")), u"x");  // text is trimmed without preserveWhiteSpace

  CComPtr<IXMLDOMDocument3> keeping = newDocument();
  // Has to be set before the load, since white space dropped while parsing is no longer in the
  // tree.
  keeping->put_preserveWhiteSpace(VARIANT_TRUE);
  ASSERT_TRUE(loadText(keeping, text));
  EXPECT_EQ(xmlOf(select(keeping, u"r")), u"<r>\r\n  <a> x </a>\r\n  <b xml:space=\"preserve\">  <c/>  </b>\r\n</r>");
  EXPECT_EQ(textOf(select(keeping, u"r/a")), u" x ");
  CComPtr<IXMLDOMNodeList> children;
  select(keeping, u"r")->get_childNodes(&children);
  LONG count = 0;
  children->get_length(&count);
  // White space, a, white space, b, white space: the runs between the elements are nodes of their
  // own.
  EXPECT_EQ(count, 5);
}

TEST_F(XmlParse, FilesThatCannotBeReadAndUrlsFailTheLoad) {
  ScratchFolder folder;
  CComPtr<IXMLDOMDocument3> document = newDocument(CLSID_DOMDocument);
  document->put_async(VARIANT_TRUE);  // loading is synchronous all the same
  // Starts as true so that the check for false proves the load wrote it.
  VARIANT_BOOL ok = VARIANT_TRUE;
  EXPECT_EQ(document->load(CComVariant(folder.file("missing.xml").c_str()), &ok), S_FALSE);
  EXPECT_EQ(ok, VARIANT_FALSE);
  EXPECT_EQ(errorOf(document).code, HF_HRESULT(0x800C0006));
  EXPECT_EQ(errorOf(document).reason, u"The system cannot locate the object specified.\r\n");
  // A URL is refused through the parse error, with load itself still returning S_FALSE.
  EXPECT_EQ(document->load(CComVariant(u"http://example.invalid/config.xml"), &ok), S_FALSE);
  EXPECT_EQ(errorOf(document).code, E_ACCESSDENIED);
  // A number names no source at all, so the call itself fails, unlike the two cases above.
  EXPECT_EQ(document->load(CComVariant(3), &ok), E_INVALIDARG);
}

}  // namespace

// Duplicates are found wherever they stand: among the first names of a tag
// and among those after many others.
TEST_F(XmlParse, ADuplicateAttributeIsFoundAfterManyOthers) {
  std::u16string text = u"<e";
  for (int i = 0; i < 40; ++i) {
    std::string n = std::to_string(i);
    text += u" a" + std::u16string(n.begin(), n.end()) + u"=\"v\"";
  }
  CComPtr<IXMLDOMDocument3> document = newDocument();
  // The 40 attributes load on their own first, so the failures below can only come from the one
  // added.
  ASSERT_TRUE(loadText(document, text + u"/>"));
  // Repeats a name near the start, one in the middle and the very last one.
  for (const char16_t* again : {u" a3=\"w\"/>", u" a20=\"w\"/>", u" a39=\"w\"/>"}) {
    EXPECT_FALSE(loadText(document, text + again));
    EXPECT_EQ(errorOf(document).code, HF_HRESULT(0xC00CE554)) << std::u16string(again).size();
  }
}

// A file of ASCII bytes goes to the parser as it is; its text through
// loadXML takes the conversion. Both must give the same tree or the same error.
TEST_F(XmlParse, AsciiBytesLoadAsTheirTextLoads) {
  // The first two texts are well formed and must give equal trees. The others each break a rule or
  // stop short, and must give equal codes, reasons and places.
  const char* texts[] = {
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><r a=\"1\" b='two &amp; &quot;x&quot;'><p n=\"P0\">v &lt; w</p>"
      "<!-- c --><![CDATA[ ]] ]> ]]><?pi data?><e/>tail ] text</r>",
      "<r>\r\n  <a x=\"'\" y='\"'>&#65;&#x42;</a>\r\n</r>\r\n",
      "<r><a x=\"1<\"/></r>",
      "<r>x ]]> y</r>",
      "<r><a></b></r>",
      "<r a=\"1\" a=\"2\"/>",
      "<r>&bogus;</r>",
      "<r",
      "<r><a x=\"open/></r>",
  };
  for (const char* text : texts) expectBytesLoadAsTheirText(text);
}

// UTF-8 bytes are checked as they are, without being widened first: names
// with characters on either side of those that may start or continue a name,
// and failures whose place counts UTF-16 units.
TEST_F(XmlParse, NonAsciiUtf8BytesLoadAsTheirTextLoads) {
  // U+00B6 and U+00B7 are neighbours, but only the second may continue a name; U+00BF may not
  // start one and U+00C0 may. In the text with </x>, the x stands at 7 on its line counted in
  // UTF-16 units, since the emoji takes two, but at 9 counted in bytes, where it takes four.
  const char* texts[] = {
      "<r\xC2\xB6/>",
      "<r\xC2\xB7 a\xC2\xB7=\"\xC2\xB6\"/>",
      "<r a\xC2\xB6=\"1\"/>",
      "<\xC2\xBFr/>",
      "<\xC3\x80r>\xE2\x82\xAC</\xC3\x80r>",
      "<\xF0\x9F\x98\x80 \xF0\x9F\x98\x81=\"\xF0\x9F\x98\x82\"/>",
      "<r>caf\xC3\xA9 &\xC3\xA9;</r>",
      "<r>\xC3\xA9\xE2\x82\xAC\n  \xF0\x9F\x98\x80</x></r>",
      "<\xC3\xA9><b\xC3\xA9></b\xC3\xA9>",
      "<r \xC3\xA9=\"1\" \xC3\xA9=\"2\"/>",
      "<?\xC3\xA9 d\xC3\xA9?><r/><!-- \xC3\xA9 -->",
      "<!DOCTYPE r [<!-- \xC3\xA9 -->]><r/>",
      "\xC3\xA9<r/>",
  };
  for (const char* text : texts) expectBytesLoadAsTheirText(text);
}

// Every malformed UTF-8 form is refused alike: bytes that no character
// starts or continues, a cut sequence, forms longer than the shortest, an
// encoded surrogate and code points above U+10FFFF.
TEST_F(XmlParse, EveryMalformedUtf8FormIsRefusedAsAnInvalidCharacter) {
  // C0 BC would decode to 3C, the '<', if its needless length were let through; E0 80 BC and F0 80
  // 80 BC carry the same value. ED A0 80 and ED BF BF are the first and last surrogates, D800 and
  // DFFF, and F4 90 80 80 is 110000, one past the last code point.
  const char* texts[] = {
      "<r>\xFF</r>",         "<r>\x80</r>",         "<r>\xC3</r>",         "<r>\xC0\xBC</r>",
      "<r\xC0\xBC/>",        "<r>\xE0\x80\xBC</r>", "<r>\xF0\x80\x80\xBC</r>", "<r>\xED\xA0\x80</r>",
      "<r>\xED\xBF\xBF</r>", "<r a=\"\xF4\x90\x80\x80\"/>",
  };
  for (const char* text : texts) {
    CComPtr<IStream> stream;
    ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, &stream), S_OK);
    // strlen gives the full length because none of these texts contains a zero byte.
    stream->Write(text, static_cast<ULONG>(std::strlen(text)), nullptr);
    LARGE_INTEGER zero{};
    stream->Seek(zero, STREAM_SEEK_SET, nullptr);
    CComPtr<IXMLDOMDocument3> document = newDocument();
    VARIANT_BOOL ok = VARIANT_TRUE;
    document->load(CComVariant(static_cast<IUnknown*>(stream)), &ok);
    EXPECT_EQ(ok, VARIANT_FALSE) << text;
    const Error error = errorOf(document);
    EXPECT_EQ(error.code, HF_HRESULT(0xC00CE508)) << text;
    // The code is shared with the error for "]]>" in element content, so only the reason tells the
    // two apart.
    EXPECT_EQ(error.reason, u"An invalid character was found in text content.\r\n") << text;
  }
}
