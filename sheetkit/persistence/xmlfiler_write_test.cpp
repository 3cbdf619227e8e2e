// The filer writes a file's text as the objects are filed. The DOM is the
// second writer: the text read into a DOM document and saved by it again
// must come back byte for byte, over values that need every escape, line
// ends, text outside ASCII and broken surrogates, elements left empty,
// children dropped for having nothing to write, object-id references, the
// value elements and raw data kept by persist proxies.
#include <gtest/gtest.h>

#include <string>

#include "sheetkit/persistence/filer_testkit.h"
#include "sheetkit/persistence/scramble.h"

namespace {

using testkit::ITestPlain;

class StreamedText : public testkit::FilerFixture {
 protected:
  // The plain text the filer wrote, and the DOM's own save of it.
  static void expectTheDomWritesTheSame(const std::string& stored) {
    const std::string plain = ovsm::datafile::unscrambled(stored);
    CComPtr<IXMLDOMDocument> document;
    ASSERT_EQ(CoCreateInstance(CLSID_DOMDocument60, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&document)), S_OK);
    ASSERT_EQ(document->put_preserveWhiteSpace(VARIANT_TRUE), S_OK);
    VARIANT_BOOL ok = VARIANT_FALSE;
    ASSERT_EQ(document->load(CComVariant(static_cast<IUnknown*>(testkit::memoryStream(plain).p)), &ok), S_OK);
    ASSERT_EQ(ok, VARIANT_TRUE) << plain;
    CComPtr<IStream> saved = testkit::memoryStream();
    ASSERT_EQ(document->save(CComVariant(static_cast<IUnknown*>(saved.p))), S_OK);
    EXPECT_EQ(testkit::storedBytes(saved), plain);
  }
};

TEST_F(StreamedText, IsWhatTheDomWritesForTheSameTree) {
  CComPtr<IOvSmDatabase> database = newDatabase();
  CComPtr<ITestPlain> root = withRoot(database);
  const std::u16string awkward = u"  <&> \"q\" 'a' \ttab\r\ncrlf\nlf\rcr caf\u00E9 \u4E2D \U0001F600 ";
  ASSERT_EQ(root->SetTitle(CComBSTR(awkward.c_str())), S_OK);
  ASSERT_EQ(root->SetCount(-42), S_OK);
  CComVariant half(1.5);
  ASSERT_EQ(root->SetAny(&half), S_OK);
  // Names that need escaping in an attribute, and broken surrogates.
  put(impl(root.p), u"Na&me<\"x\">\t\r\n", CComVariant(u"v"));
  const char16_t broken[] = {u'a', 0xD800, u'b', 0xDC00, 0};
  put(impl(root.p), u"Broken", CComVariant(broken));
  // A child with content, one with nothing to write (dropped) between it
  // and a later property, and a reference to another object's id.
  CComPtr<ITestPlain> part;
  ASSERT_EQ(root->GetPart(&part), S_OK);
  ASSERT_EQ(part->SetTitle(CComBSTR(u"part")), S_OK);
  CComPtr<ITestPlain> empty = newPlain(root);
  IUnknown* emptyObject = empty;
  ASSERT_EQ(impl(root.p)->exchangeObject(true, &emptyObject,
                                         impl(root.p)->propertyValue(CComBSTR(u"Empty"), true, nullptr)),
            S_OK);
  put(impl(root.p), u"Later", CComVariant(u"after the dropped child"));
  CComPtr<IOvSmObjectId> partId;
  ASSERT_EQ(part->GetObjectId(&partId), S_OK);
  put(impl(root.p), u"Reference", CComVariant(static_cast<IUnknown*>(partId.p)));

  const std::string stored = saveTree(database);
  const std::string plain = ovsm::datafile::unscrambled(stored);
  EXPECT_EQ(plain.find("propname=\"Empty\""), std::string::npos) << plain;
  EXPECT_NE(plain.find("after the dropped child"), std::string::npos) << plain;
  EXPECT_NE(plain.find("a\xEF\xBF\xBD" "b\xEF\xBF\xBD"), std::string::npos) << plain;
  expectTheDomWritesTheSame(stored);
}

TEST_F(StreamedText, ValueElementsAndAnEmptyObjectAreWhatTheDomWrites) {
  CComPtr<IOvSmDatabase> database = newDatabase();
  CComPtr<IStream> stream = testkit::memoryStream();
  CComPtr<IOvSmFiler> filer = testkit::newFiler();
  ASSERT_EQ(filer->Init(stream, database, VARIANT_TRUE), S_OK);
  ASSERT_EQ(filer->WriteObject(database), S_OK);
  ASSERT_EQ(filer->WriteString(CComBSTR(u"<\"s\">\n\t\r\u00E9")), S_OK);
  ASSERT_EQ(filer->WriteInt(-7), S_OK);
  CComPtr<ITestPlain> child = newPlain(database);
  ASSERT_EQ(filer->WriteObject(child), S_OK);
  ASSERT_EQ(filer->EndWriteObject(VARIANT_TRUE), S_OK);  // kept with no content: <TestPlain .../>
  ASSERT_EQ(filer->EndWriteObject(VARIANT_TRUE), S_OK);
  ASSERT_EQ(filer->Flush(VARIANT_TRUE), S_OK);
  const std::string stored = testkit::storedBytes(stream);
  EXPECT_NE(ovsm::datafile::unscrambled(stored).find("<OvSmInt val=\"-7\"/>"), std::string::npos);
  expectTheDomWritesTheSame(stored);
}

TEST_F(StreamedText, RawDataOfProxiesIsWrittenAsTheDomWritesIt) {
  for (const char* fixture : {"proxy.xml", "progid_fallback.xml"}) {
    CComPtr<IOvSmDatabase> database = newDatabase();
    ASSERT_EQ(loadTree(testkit::readFile(testkit::fixturePath(fixture)), database), S_OK) << fixture;
    expectTheDomWritesTheSame(saveTree(database));
  }
}

}  // namespace
