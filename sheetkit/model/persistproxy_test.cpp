// The persist proxy: an element of a class that cannot be created here
// survives a load and a save, as a property value and as a collection item.
#include "sheetkit/model/persistproxy.h"

#include <gtest/gtest.h>

#include "com/taskmem.h"
#include "sheetkit/persistence/filer_testkit.h"
#include "sheetkit/persistence/scramble.h"
#include "standin/common/text.h"

namespace {

constexpr CLSID CLSID_TestCollection = hf::guid("5E7D0001-0000-4000-8000-0000000000D6");

// A persisted list: its properties, then its unnamed items in order.
class CTestCollection : public IOvSmPersistImpl<IOvSmPersist, CLSID_TestCollection>,
                        public CComCoClass<CTestCollection, CLSID_TestCollection> {
 public:
  using ComMap = ::ComMap<IOvSmPersist, IOvSmPersistImpl_Internal>;
  std::vector<CComPtr<IOvSmPersist>> items;

  // Reads the properties, then child objects until the filer answers with something other than
  // S_OK. A success code such as S_FALSE is the normal end of the list and becomes S_OK; an error
  // is passed on. If the properties fail to load, the old items are dropped all the same.
  HRESULT loadProperties(IOvSmFiler* filer) override {
    HRESULT hr = IOvSmPersistImpl::loadProperties(filer);
    items.clear();
    while (SUCCEEDED(hr)) {
      CComPtr<IOvSmPersist> item;
      hr = filer->ReadChildObject(&item);
      if (hr != S_OK) break;
      // A null item is left out, so saveProperties has no null to write.
      if (item) items.push_back(item);
    }
    return FAILED(hr) ? hr : S_OK;
  }
  HRESULT saveProperties(IOvSmFiler* filer) override {
    HRESULT hr = IOvSmPersistImpl::saveProperties(filer);
    for (IOvSmPersist* item : items) {
      // After a failure the remaining items are not written, and the first error is the one
      // returned.
      if (FAILED(hr)) break;
      HRESULT written = filer->WriteChildObject(item);
      // The result is S_OK once any item was written with S_OK. For example, S_FALSE from the base
      // followed by items giving S_FALSE and S_OK ends as S_OK, while items that all give S_FALSE
      // leave it at S_FALSE.
      hr = FAILED(written) ? written : (written == S_OK ? S_OK : hr);
    }
    return hr;
  }
};

class PersistProxy : public testkit::FilerFixture {
 protected:
  void SetUp() override {
    FilerFixture::SetUp();
    // The collection has to load as its real class, so that only the unknown element inside it
    // turns into a proxy. For that it is both registered and allowed for reading.
    registerClass<CTestCollection>(CLSID_TestCollection, u"Sheetkit.TestCollection.1");
    ovsm::test::allowClassForReading(CLSID_TestCollection);
  }
  void TearDown() override {
    standin::com::test::unregisterClass(CLSID_TestCollection);
    FilerFixture::TearDown();
  }

  // Creates the proxy through its class factory, without an owner or a database, for the tests
  // that need no loaded file.
  static CComPtr<IOvSmPersistProxy> newProxy() {
    CComPtr<IClassFactory> factory;
    EXPECT_EQ(DllGetClassObject(CLSID_OvSmPersistProxy, IID_IClassFactory, reinterpret_cast<void**>(&factory)),
              S_OK);
    CComPtr<IOvSmPersistProxy> proxy;
    EXPECT_EQ(factory->CreateInstance(nullptr, iid_of<IOvSmPersistProxy>(), reinterpret_cast<void**>(&proxy)), S_OK);
    return proxy;
  }

  // Reads the bytes as UTF-16, two for each unit, and frees the copy it was given. An empty result
  // stands for no data as well as for a failed call.
  static std::u16string rawText(IOvSmPersistProxy* proxy) {
    BYTE* data = nullptr;
    ULONG size = 0;
    if (proxy->GetRawData(&data, &size) != S_OK) return u"";
    std::u16string text(reinterpret_cast<const char16_t*>(data), size / 2);
    CoTaskMemFree(data);
    return text;
  }
};

// These run on the test database and on the sheet-set database.
using PersistProxyOnBothDatabases = testkit::OnBothDatabases<PersistProxy>;
INSTANTIATE_TEST_SUITE_P(Databases, PersistProxyOnBothDatabases, testkit::bothDatabases(), testkit::databaseKindName);

TEST_P(PersistProxyOnBothDatabases, KeepsAnUnknownElementsNameClassIdAndContentThroughLoadAndSave) {
  std::string fixture = testkit::readFile(testkit::fixturePath("proxy.xml"));
  ASSERT_FALSE(fixture.empty());
  CComPtr<IOvSmDatabase> database = newDatabase();
  ASSERT_EQ(loadTree(fixture, database), S_OK);

  // As a property value.
  VARIANT* slot = testkit::seam(database).propertyValue(CComBSTR(u"Gadget"), false, nullptr);
  // A missing property gives a null slot and so a null pointer, which the ASSERT below catches
  // before it is used.
  CComQIPtr<IOvSmPersistProxy> gadget(slot ? ovsm::heldObject(slot) : nullptr);
  ASSERT_TRUE(gadget);
  CLSID clsid;
  ASSERT_EQ(gadget->GetClassID(&clsid), S_OK);
  // The class id is the one the element names in the file, not that of the proxy.
  EXPECT_TRUE(IsEqualCLSID(clsid, hf::guid("0BADBEEF-0000-4000-8000-000000000001")));
  CComBSTR typeName;
  ASSERT_EQ(gadget->GetTypeName(&typeName), S_OK);
  EXPECT_EQ(testkit::text(typeName), u"Widget");
  // Child markup and the text after it come back as one string, exactly as they stand inside the
  // element.
  EXPECT_EQ(rawText(gadget), u"<Part clsid=\"g5E7D0001-0000-4000-8000-0000000000D2\" ID=\"g00000000-0000-4000-8000-000000000D0D\"/>value text");
  // Nested objects are text only: not in the object table.
  CComPtr<IOvSmPersist> found;
  EXPECT_NE(database->FindObject(CComBSTR(u"g00000000-0000-4000-8000-000000000D0D"), &found), S_OK);
  EXPECT_FALSE(found);

  // As an unnamed item of a collection, at its place.
  slot = testkit::seam(database).propertyValue(CComBSTR(u"Items"), false, nullptr);
  CComQIPtr<IOvSmPersist> items(slot ? ovsm::heldObject(slot) : nullptr);
  ASSERT_TRUE(items);
  // The cast holds only because SetUp registered CTestCollection for this class id; if the element
  // had loaded as a proxy, it would be invalid.
  auto* collection = static_cast<CTestCollection*>(items.p);
  ASSERT_EQ(collection->items.size(), 1u);
  CComQIPtr<IOvSmPersistProxy> item(collection->items[0]);
  ASSERT_TRUE(item);
  // Even a property element inside the unknown item stays plain text and is not read as a
  // property.
  EXPECT_EQ(rawText(item),
            u"<Inner a=\"1\"><Deep>deep text</Deep></Inner>loose text<OvSmProp propname=\"X\" vt=\"8\">y</OvSmProp>");

  // Saved again: the same elements, only the extra attributes are gone.
  std::string stored = saveTree(database);
  ovsm::datafile::CheckOptions options;
  options.opaqueElements = {"Widget"};
  testkit::expectWrittenFile(stored, options);
  std::string expected = fixture;
  // Cuts the first occurrence of each attribute. If the fixture lacks one, find gives npos and
  // erase throws, so the test cannot pass by accident.
  for (const char* extra : {" colour=\"red\"", " extra=\"dropped\""}) expected.erase(expected.find(extra), strlen(extra));
  // The saved file is scrambled, so it is turned back into plain text before it is compared with
  // the fixture.
  EXPECT_EQ(testkit::asTestDatabaseWrites(ovsm::datafile::unscrambled(stored)), expected);

  // The scrambled copy of the fixture loads to the same tree.
  CComPtr<IOvSmDatabase> fromCopy = newDatabase();
  ASSERT_EQ(loadTree(testkit::readFile(testkit::fixturePath("proxy.xml.scrambled")), fromCopy), S_OK);
  EXPECT_EQ(testkit::asTestDatabaseWrites(ovsm::datafile::unscrambled(saveTree(fromCopy))),
            testkit::asTestDatabaseWrites(ovsm::datafile::unscrambled(stored)));
}

TEST_P(PersistProxyOnBothDatabases, AnEmptyElementGivesNoRawDataAndIsWrittenEmpty) {
  // The whole text is compared after the save, so its line ends, attribute order and self-closed
  // element must be just what the writer produces.
  std::string text = std::string(ovsm::scramble::kPlainMarker) +
                     "\r\n<TestDatabase clsid=\"g5E7D0001-0000-4000-8000-0000000000D1\" "
                     "ID=\"g00000000-0000-4000-8000-00000000DB01\"><Nothing clsid=\"g0BADBEEF-0000-4000-8000-"
                     "000000000002\" ID=\"g00000000-0000-4000-8000-000000000001\" propname=\"Empty\" vt=\"13\"/>"
                     "</TestDatabase>\r\n";
  CComPtr<IOvSmDatabase> database = newDatabase();
  ASSERT_EQ(loadTree(text, database), S_OK);
  VARIANT* slot = testkit::seam(database).propertyValue(CComBSTR(u"Empty"), false, nullptr);
  CComQIPtr<IOvSmPersistProxy> proxy(slot ? ovsm::heldObject(slot) : nullptr);
  ASSERT_TRUE(proxy);
  // Both outputs start with values other than null and 0, to show that the call resets them even
  // when it has nothing to give.
  BYTE* data = reinterpret_cast<BYTE*>(1);
  ULONG size = 1;
  EXPECT_EQ(proxy->GetRawData(&data, &size), S_FALSE);
  EXPECT_EQ(data, nullptr);
  EXPECT_EQ(size, 0u);
  EXPECT_EQ(testkit::asTestDatabaseWrites(ovsm::datafile::unscrambled(saveTree(database))), text);
}

TEST_F(PersistProxy, AnswersSizeQueriesItsClassIdAndItsOwnTypeName) {
  CComPtr<IOvSmPersistProxy> proxy = newProxy();
  ASSERT_TRUE(proxy);
  // Starts as the proxy's own class id, so the check below fails if the call leaves the output
  // alone.
  CLSID clsid = CLSID_OvSmPersistProxy;
  ASSERT_EQ(proxy->GetClassID(&clsid), S_OK);
  EXPECT_TRUE(IsEqualCLSID(clsid, GUID_NULL));  // never the proxy's own class id
  EXPECT_EQ(proxy->GetClassID(nullptr), E_POINTER);
  EXPECT_EQ(proxy->SetClassID(nullptr), E_POINTER);
  CComBSTR name;
  ASSERT_EQ(proxy->GetTypeName(&name), S_OK);
  // Until a name is set, the proxy answers with its own type name.
  EXPECT_EQ(testkit::text(name), u"OvSmPersistProxy");
  ASSERT_EQ(proxy->SetTypeName(u"Thing"), S_OK);
  // Frees the first string before the next call overwrites the pointer.
  name.Empty();
  ASSERT_EQ(proxy->GetTypeName(&name), S_OK);
  EXPECT_EQ(testkit::text(name), u"Thing");

  ULONG size = 7;
  // A size query with nothing held gives S_OK and 0, whereas asking for the data gives S_FALSE.
  // The size pointer is required in both forms.
  EXPECT_EQ(proxy->GetRawData(nullptr, &size), S_OK);
  EXPECT_EQ(size, 0u);
  EXPECT_EQ(proxy->GetRawData(nullptr, nullptr), E_POINTER);
  EXPECT_EQ(proxy->Save(nullptr), E_POINTER);
  VARIANT_BOOL dirty = VARIANT_FALSE;
  ASSERT_EQ(proxy->GetIsDirty(&dirty), S_OK);
  // A new proxy counts as changed, and the refused Save above does not alter that.
  EXPECT_EQ(dirty, VARIANT_TRUE);
}

TEST_P(PersistProxyOnBothDatabases, ReportsTheHeldByteCountAndClearFreesIt) {
  std::string fixture = testkit::readFile(testkit::fixturePath("proxy.xml"));
  CComPtr<IOvSmDatabase> database = newDatabase();
  ASSERT_EQ(loadTree(fixture, database), S_OK);
  VARIANT* slot = testkit::seam(database).propertyValue(CComBSTR(u"Gadget"), false, nullptr);
  CComQIPtr<IOvSmPersistProxy> gadget(slot ? ovsm::heldObject(slot) : nullptr);
  ASSERT_TRUE(gadget);
  ULONG size = 0;
  ASSERT_EQ(gadget->GetRawData(nullptr, &size), S_OK);
  // The size is in bytes: the text has 106 UTF-16 units, so 212 is expected.
  EXPECT_EQ(size, std::u16string(u"<Part clsid=\"g5E7D0001-0000-4000-8000-0000000000D2\" ID=\"g00000000-0000-4000-8000-000000000D0D\"/>value text").size() * 2);
  // Clear empties the proxy but leaves it usable: the next size query still succeeds and gives 0.
  ASSERT_EQ(gadget->Clear(), S_OK);
  ASSERT_EQ(gadget->GetRawData(nullptr, &size), S_OK);
  EXPECT_EQ(size, 0u);
}

}  // namespace
