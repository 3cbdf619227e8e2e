// The XML filer and the data-file format: what is written and left out, the
// refused values, object-id references, class resolution with the proxy
// fallback, the revision peek, raw data, separate-file mode, round trips and
// bad input.
#include "sheetkit/persistence/xmlfiler.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <vector>

#include "com/taskmem.h"
#include "sheetkit/model/persistproxy.h"
#include "sheetkit/persistence/custompropertybag.h"
#include "sheetkit/persistence/filerattribute.h"
#include "sheetkit/persistence/scramble.h"
#include "sheetkit/persistence/xmlfiler_util.h"
#include "standin/common/text.h"
#include "sheetkit/persistence/filer_testkit.h"
#include "standin/com/testing.h"
#include "standin/host/rx/testing.h"
#include "standin/win/testing.h"
#include "win/errors.h"
#include "win/registry.h"

namespace {

using testkit::CLSID_TestPlain;
using testkit::CTestDatabase;
using testkit::CTestPlain;
using testkit::ITestPlain;

// These ids belong to this test program. A class with one of them can be created from a file only
// after it has been registered and also allowed for reading, and SetUp does both.
constexpr CLSID CLSID_TestSheet = hf::guid("5E7D0001-0000-4000-8000-0000000000D4");
constexpr CLSID CLSID_TestFiltering = hf::guid("5E7D0001-0000-4000-8000-0000000000D5");
constexpr CLSID CLSID_TestSeparate = hf::guid("5E7D0001-0000-4000-8000-0000000000D7");

// A persisted class whose Load says its content lives in a file of its own.
class CTestSeparate : public IOvSmPersistImpl<IOvSmPersist, CLSID_TestSeparate>,
                      public CComCoClass<CTestSeparate, CLSID_TestSeparate> {
 public:
  using ComMap = ::ComMap<IOvSmPersist, IOvSmPersistImpl_Internal>;
  HRESULT STDMETHODCALLTYPE Load(IOvSmFiler* filer) override {
    // A failed load keeps its own code. Only a plain S_OK turns into S_FALSE, so a caller that
    // tests with SUCCEEDED still sees a success.
    HRESULT hr = IOvSmPersistImpl::Load(filer);
    return hr == S_OK ? S_FALSE : hr;
  }
};

// A persisted class that answers the sheet interface id (for "Version").
class CTestSheet : public IOvSmPersistImpl<IOvSmPersist, CLSID_TestSheet>,
                   public CComCoClass<CTestSheet, CLSID_TestSheet> {
 public:
  using ComMap = ::ComMap<IOvSmPersist, ComEntryIid<IID_IOvSmSheet, IOvSmPersist>, IOvSmPersistImpl_Internal>;
};

// A persisted class whose children of property "Swap" are made as components.
class CTestFiltering : public IOvSmPersistImpl<IOvSmPersist, CLSID_TestFiltering>,
                       public CComCoClass<CTestFiltering, CLSID_TestFiltering>,
                       public IOvSmClassIdFilter {
 public:
  using ComMap = ::ComMap<IOvSmPersist, IOvSmPersistImpl_Internal, IOvSmClassIdFilter>;
  // The class id proposed by the caller is left unnamed and ignored, so the property name alone
  // decides.
  HRESULT STDMETHODCALLTYPE FilterClassId(const OLECHAR* name, const GUID*, GUID* classId) override {
    if (!classId) return E_POINTER;
    *classId = GUID_NULL;
    // The null test has to come first, because building a string view from a null pointer is
    // undefined. The result was already set to GUID_NULL, so a refusal leaves no stale class id
    // behind.
    if (!name || std::u16string_view(name) != u"Swap") return E_FAIL;
    *classId = testkit::CLSID_TestComponent;
    return S_OK;
  }
};

// The plain text of stored bytes, as the test database writes it.
std::string plainOf(const std::string& stored) {
  // Unscrambling comes first, then the text is brought into the form of the test database, so one
  // expected string such as "<TestDatabase ..." serves both kinds of database.
  return testkit::asTestDatabaseWrites(ovsm::datafile::unscrambled(stored));
}

// Gives the form in which the file spells class ids and handles: a "g" followed by the GUID
// without braces, as in g0A0A0000-0000-4000-8000-00000000000A.
std::string gText(const CLSID& clsid) {
  CComBSTR text;
  // Attach takes over the returned string without copying it, so the wrapper frees it on return.
  // Assigning it instead would make a copy and leak the first string.
  text.Attach(ovsm::guidToGText(clsid));
  return standin::toUtf8(std::u16string_view(text.m_str, text.Length()));
}

// Shared setup and helpers for the filer tests: it adds the three local classes to the base
// fixture's environment and offers short ways to load a text and to look up the "Root" object.
class XmlFiler : public testkit::FilerFixture {
 protected:
  void SetUp() override {
    FilerFixture::SetUp();
    registerClass<CTestSheet>(CLSID_TestSheet, u"Sheetkit.TestSheet.1");
    registerClass<CTestFiltering>(CLSID_TestFiltering, u"Sheetkit.TestFiltering.1");
    registerClass<CTestSeparate>(CLSID_TestSeparate, u"Sheetkit.TestSeparate.1");
    // Registration alone does not let the reader create a class. Without these three calls,
    // elements of the local classes would be kept as proxies.
    ovsm::test::allowClassForReading(CLSID_TestSeparate);
    ovsm::test::allowClassForReading(CLSID_TestSheet);
    ovsm::test::allowClassForReading(CLSID_TestFiltering);
  }
  void TearDown() override {
    standin::com::test::unregisterClass(CLSID_TestSheet);
    standin::com::test::unregisterClass(CLSID_TestFiltering);
    standin::com::test::unregisterClass(CLSID_TestSeparate);
    // Undone here as well as in the locale test, because a failed ASSERT there returns early and
    // would leave the decimal comma in force.
    standin::com::test::resetNumberFormat();
    FilerFixture::TearDown();
  }

  static CComPtr<ITestPlain> rootOf(IOvSmDatabase* database) {
    // With false the slot is only looked up. A missing property gives a null slot and so a null
    // result, which is also what an object of another type gives, so callers must test the
    // pointer.
    VARIANT* slot = testkit::seam(database).propertyValue(CComBSTR(u"Root"), false, nullptr);
    CComQIPtr<ITestPlain> root(slot ? ovsm::heldObject(slot) : nullptr);
    return CComPtr<ITestPlain>(root);
  }

  // Loads a plain fixture text into a new database.
  CComPtr<IOvSmDatabase> loaded(const std::string& text, HRESULT expected = S_OK) {
    CComPtr<IOvSmDatabase> database = newDatabase();
    // EXPECT is needed here because ASSERT can only return from a void function. The database is
    // handed back even when the load was expected to fail.
    EXPECT_EQ(loadTree(text, database), expected);
    return database;
  }

  // The text stops after the closing quote of the ID, so the caller adds "/>" for an empty root or
  // ">" and the content for a filled one.
  std::string rootElement(IOvSmDatabase* database) {
    return "<TestDatabase clsid=\"" + gText(testkit::CLSID_TestDatabase) + "\" ID=\"" +
           standin::toUtf8(handleOf(database)) + "\"";
  }
};

// These run on the test database and on the sheet-set database.
using XmlFilerOnBothDatabases = testkit::OnBothDatabases<XmlFiler>;
// Each TEST_P below runs once for every database kind, so its expectations must hold for all of
// them. Anything that depends on the root's own name goes through plainOf or rootElement.
INSTANTIATE_TEST_SUITE_P(Databases, XmlFilerOnBothDatabases, testkit::bothDatabases(), testkit::databaseKindName);

// Compares whole files, not fragments, so an unexpected property, attribute or line break fails
// the test as well.
TEST_P(XmlFilerOnBothDatabases, ZeroEmptyAndFalseValuesAreLeftOutButAByteZeroIsWritten) {
  CComPtr<IOvSmDatabase> database = newDatabase();
  put(database, u"Count", CComVariant(0));
  put(database, u"Name", CComVariant(u""));
  put(database, u"Flag", CComVariant(false));
  put(database, u"Small", CComVariant(0.0f));
  std::string stored = saveTree(database);
  testkit::expectWrittenFile(stored);
  // Four properties are set, yet the root is closed as an empty element: 0, "", false and 0.0f
  // each leave no trace in the file.
  EXPECT_EQ(plainOf(stored), std::string(ovsm::scramble::kPlainMarker) + "\r\n" + rootElement(database) + "/>\r\n");

  // The four earlier values are still in the database and still left out. The byte is the
  // exception to the zero rule: type 17 is VT_UI1, and its 0 is written out.
  put(database, u"Byte", CComVariant(static_cast<BYTE>(0)));
  put(database, u"True", CComVariant(true));
  stored = saveTree(database);
  testkit::expectWrittenFile(stored);
  // True appears as -1 under type 11 because VARIANT_TRUE is -1, not 1.
  EXPECT_EQ(plainOf(stored), std::string(ovsm::scramble::kPlainMarker) + "\r\n" + rootElement(database) +
                                 "><OvSmProp propname=\"Byte\" vt=\"17\">0</OvSmProp>"
                                 "<OvSmProp propname=\"True\" vt=\"11\">-1</OvSmProp></TestDatabase>\r\n");
}

TEST_P(XmlFilerOnBothDatabases, RefusesArraysReferencesRecordsForeignObjectsAndDuplicates) {
  CComPtr<IOvSmDatabase> database = newDatabase();
  CComPtr<IOvSmFiler> filer = testkit::newFiler();
  CComPtr<IStream> stream = testkit::memoryStream();
  // VARIANT_TRUE opens the filer for writing; the reading tests pass VARIANT_FALSE.
  ASSERT_EQ(filer->Init(stream, database, VARIANT_TRUE), S_OK);
  // Opens the root element, which stays open until EndWriteObject. The property calls in between
  // act on this element.
  ASSERT_EQ(filer->WriteObject(database), S_OK);
  CComBSTR name(u"P");
  VARIANT value;
  VariantInit(&value);
  // Only the type is filled in and the data stays empty from VariantInit, so the refusal has to be
  // made on the type, before the data is looked at.
  value.vt = VT_ARRAY | VT_I4;
  EXPECT_EQ(filer->WriteProperty(name, &value), E_NOTIMPL);
  value.vt = VT_BYREF | VT_I4;
  EXPECT_EQ(filer->WriteProperty(name, &value), E_NOTIMPL);
  value.vt = VT_RECORD;
  EXPECT_EQ(filer->WriteProperty(name, &value), E_NOTIMPL);
  // A stream is a valid COM object but not one that can be persisted, so the filer answers
  // E_NOINTERFACE, unlike the E_NOTIMPL for types it does not handle at all.
  CComVariant foreign(static_cast<IUnknown*>(stream.p));
  EXPECT_EQ(filer->WriteProperty(name, &foreign), E_NOINTERFACE);
  EXPECT_EQ(filer->WriteProperty(nullptr, &foreign), E_POINTER);
  EXPECT_EQ(filer->WriteProperty(name, nullptr), E_POINTER);

  // The same object twice in one file: refused before anything is written.
  CComPtr<ITestPlain> child = newPlain(database);
  ASSERT_EQ(child->SetTitle(CComBSTR(u"once")), S_OK);
  CComVariant held(static_cast<IUnknown*>(child.p));
  EXPECT_EQ(filer->WriteProperty(CComBSTR(u"First"), &held), S_OK);
  EXPECT_EQ(filer->WriteProperty(CComBSTR(u"Second"), &held), TYPE_E_DUPLICATEID);
  // The database is the root that is still open, so it counts as already written and may not be
  // nested in itself.
  EXPECT_EQ(filer->WriteObject(database), TYPE_E_DUPLICATEID);
  // Closing and flushing must still work after all the refusals: a refused call may not leave a
  // half-open element or spoil the file.
  ASSERT_EQ(filer->EndWriteObject(VARIANT_TRUE), S_OK);
  ASSERT_EQ(filer->Flush(VARIANT_TRUE), S_OK);
  std::string plain = plainOf(testkit::storedBytes(stream));
  EXPECT_NE(plain.find("propname=\"First\""), std::string::npos);
  EXPECT_EQ(plain.find("propname=\"Second\""), std::string::npos);
}

TEST_P(XmlFilerOnBothDatabases, ATreeSavesLoadsAndSavesAgainToTheSameBytes) {
  // Fixes the sequence from which new GUIDs are taken, so the handles in the saved text do not
  // change from run to run.
  standin::com::test::useGuidSequence(hf::guid("0123ABCD-0000-4000-8000-000000000100"));
  CComPtr<IOvSmDatabase> database = newDatabase();
  CComPtr<ITestPlain> root = withRoot(database);
  // Leading and trailing spaces, markup characters and quotes in one value: all must survive
  // escaping on the way out and parsing on the way in.
  ASSERT_EQ(root->SetTitle(CComBSTR(u"  spaced <&> \"text\"  ")), S_OK);
  ASSERT_EQ(root->SetCount(42), S_OK);
  ASSERT_EQ(root->SetFlag(-1), S_OK);
  CComVariant half(1.5);
  ASSERT_EQ(root->SetAny(&half), S_OK);
  CComPtr<IOvSmComponent> component;
  ASSERT_EQ(testkit::CTestComponent::CreateInstance(&component), S_OK);
  ASSERT_EQ(component->InitNew(root), S_OK);
  // XML readers often drop text that consists only of white space, so such a name would come back
  // empty if the filer did not take care of it.
  ASSERT_EQ(component->SetName(CComBSTR(u" ")), S_OK);  // a value of spaces
  ASSERT_EQ(root->SetChild(component), S_OK);
  CComPtr<ITestPlain> part;
  // The part is obtained from the root instead of being attached by the test. Its count of -7
  // gives it content of its own to be saved.
  ASSERT_EQ(root->GetPart(&part), S_OK);
  ASSERT_EQ(part->SetCount(-7), S_OK);

  std::string first = saveTree(database);
  testkit::expectWrittenFile(first);
  CComPtr<IOvSmDatabase> again = loaded(first);
  std::string second = saveTree(again);
  // The plain texts are compared, so the result does not depend on how the stored bytes are
  // scrambled.
  EXPECT_EQ(plainOf(second), plainOf(first));

  // Equal texts prove only that the second save agrees with the first. A value lost already in the
  // first save would be missing from both, so the loaded values are checked one by one.
  CComPtr<ITestPlain> read = rootOf(again);
  ASSERT_TRUE(read);
  CComBSTR title;
  ASSERT_EQ(read->GetTitle(&title), S_OK);
  EXPECT_EQ(testkit::text(title), u"  spaced <&> \"text\"  ");
  LONG count = 0;
  EXPECT_EQ(read->GetCount(&count), S_OK);
  EXPECT_EQ(count, 42);
  CComVariant any;
  ASSERT_EQ(read->GetAny(&any), S_OK);
  EXPECT_EQ(any.vt, VT_R8);
  EXPECT_EQ(any.dblVal, 1.5);
  CComPtr<IUnknown> childObject;
  ASSERT_EQ(read->GetChild(&childObject), S_OK);
  CComQIPtr<IOvSmComponent> readComponent(childObject);
  ASSERT_TRUE(readComponent);
  CComBSTR name;
  ASSERT_EQ(readComponent->GetName(&name), S_OK);
  EXPECT_EQ(testkit::text(name), u" ");
  CComPtr<IOvSmPersist> owner;
  ASSERT_EQ(readComponent->GetOwner(&owner), S_OK);
  // Ownership has to be rebuilt on loading: the component must point to the root object of the new
  // tree.
  EXPECT_TRUE(ovsm::sameObject(owner, read));
  // A component gets its bag after the load.
  CComPtr<IOvSmCustomPropertyBag> bag;
  EXPECT_EQ(readComponent->GetCustomPropertyBag(&bag), S_OK);
  EXPECT_TRUE(bag);
}

TEST_P(XmlFilerOnBothDatabases, AnObjectIdReferenceMayPrecedeTheElementOfItsObject) {
  CComPtr<IOvSmDatabase> database = newDatabase();
  CComPtr<ITestPlain> target = newPlain(database);
  ASSERT_EQ(target->SetTitle(CComBSTR(u"target")), S_OK);
  IUnknown* object = target;
  // With true, propertyValue creates the slot when it is missing, and exchangeObject then puts the
  // object into it. The database now holds the target itself under "B".
  ASSERT_EQ(testkit::seam(database).exchangeObject(true, &object,
                                           testkit::seam(database).propertyValue(CComBSTR(u"B"), true, nullptr)),
            S_OK);
  CComPtr<IOvSmObjectId> id;
  ASSERT_EQ(target->GetObjectId(&id), S_OK);
  // The value is the id object, not the target. It is therefore written as a reference with type
  // -1 and the target's handle as text, and does not collide with the rule against writing an
  // object twice.
  put(database, u"A", CComVariant(static_cast<IUnknown*>(id.p)));
  std::string stored = saveTree(database);
  testkit::expectWrittenFile(stored);
  std::string plain = plainOf(stored);
  EXPECT_NE(plain.find("<OvSmProp propname=\"A\" vt=\"-1\">" + standin::toUtf8(handleOf(target)) + "</OvSmProp>"),
            std::string::npos);

  CComPtr<IOvSmDatabase> again = loaded(stored);
  VARIANT* reference = testkit::seam(again).propertyValue(CComBSTR(u"A"), false, nullptr);
  ASSERT_TRUE(reference);
  CComQIPtr<IOvSmObjectId> readId(ovsm::heldObject(reference));
  ASSERT_TRUE(readId);
  CComPtr<IOvSmPersist> found;
  // The id is turned into an object only now, after the whole tree is loaded, so the order of the
  // two elements in the file does not matter. It must give the very instance held under "B", not a
  // second copy.
  ASSERT_EQ(readId->GetPersistObject(&found), S_OK);
  VARIANT* held = testkit::seam(again).propertyValue(CComBSTR(u"B"), false, nullptr);
  EXPECT_TRUE(ovsm::sameObject(found, ovsm::heldObject(held)));

  // An empty reference is refused.
  std::string empty = std::string(ovsm::scramble::kPlainMarker) + "<TestDatabase clsid=\"" +
                      gText(testkit::CLSID_TestDatabase) +
                      "\" ID=\"gABCDEF00-0000-4000-8000-000000000001\"><OvSmProp propname=\"A\" vt=\"-1\"></OvSmProp>"
                      "</TestDatabase>";
  // An element without text carries no handle, and the load as a whole fails with E_POINTER
  // instead of leaving a dangling reference.
  loaded(empty, E_POINTER);
}

TEST_P(XmlFilerOnBothDatabases, ResolvesClassesByClassIdThenProgIdAndKeepsUnknownOnesAsProxies) {
  std::string text = testkit::readFile(testkit::fixturePath("progid_fallback.xml"));
  ASSERT_FALSE(text.empty());
  CComPtr<IOvSmDatabase> database = loaded(text);
  // Gives the class id an object reports and whether it is a proxy. A missing property gives
  // GUID_NULL and false.
  auto classOf = [&](const char16_t* name) {
    VARIANT* slot = testkit::seam(database).propertyValue(CComBSTR(name), false, nullptr);
    CComQIPtr<IOvSmPersist> object(slot ? ovsm::heldObject(slot) : nullptr);
    CLSID clsid = GUID_NULL;
    if (object) object->GetClassID(&clsid);
    bool proxy = static_cast<bool>(CComQIPtr<IOvSmPersistProxy>(object));
    return std::make_pair(clsid, proxy);
  };
  EXPECT_TRUE(IsEqualCLSID(classOf(u"ByClassId").first, testkit::CLSID_TestComponent));
  EXPECT_TRUE(IsEqualCLSID(classOf(u"ByProgId").first, CLSID_TestPlain));
  EXPECT_FALSE(classOf(u"ByProgId").second);
  EXPECT_TRUE(IsEqualCLSID(classOf(u"Braced").first, CLSID_TestPlain));  // falls back to its name
  // Both checks are needed: a GUID_NULL class id would also come from a missing property, and only
  // the proxy flag shows that the element was kept.
  EXPECT_TRUE(classOf(u"Unregistered").second);
  EXPECT_TRUE(IsEqualCLSID(classOf(u"Unregistered").first, GUID_NULL));
  // The filter of the current object replaces the class of its "Swap" child.
  VARIANT* slot = testkit::seam(database).propertyValue(CComBSTR(u"Filtering"), false, nullptr);
  CComQIPtr<IOvSmPersist> filtering(slot ? ovsm::heldObject(slot) : nullptr);
  ASSERT_TRUE(filtering);
  SAFEARRAY* children = nullptr;
  ASSERT_EQ(filtering->GetChildObjects(&children), S_OK);
  CComPtr<IUnknown> swapped;
  LONG first = 0;
  // The array returns the interface with a reference of its own, stored directly in the empty
  // smart pointer. The object therefore outlives SafeArrayDestroy on the next line.
  ASSERT_EQ(SafeArrayGetElement(children, &first, &swapped.p), S_OK);
  SafeArrayDestroy(children);
  EXPECT_TRUE(CComQIPtr<IOvSmComponent>(swapped));
}

TEST_P(XmlFilerOnBothDatabases, ReadsOnlyTheModulesOwnClassesAndAllowedOnes) {
  // Without the test hook the registered test class is not instantiated.
  ovsm::test::resetClassesForReading();
  std::string text = testkit::readFile(testkit::fixturePath("progid_fallback.xml"));
  CComPtr<IOvSmDatabase> database = loaded(text);
  VARIANT* slot = testkit::seam(database).propertyValue(CComBSTR(u"ByClassId"), false, nullptr);
  CComQIPtr<IOvSmPersistProxy> proxy(slot ? ovsm::heldObject(slot) : nullptr);
  ASSERT_TRUE(proxy);
  CLSID clsid;
  // The proxy answers with the class id of the element it stands for, which is what lets the
  // element be saved again under its own class.
  ASSERT_EQ(proxy->GetClassID(&clsid), S_OK);
  EXPECT_TRUE(IsEqualCLSID(clsid, testkit::CLSID_TestComponent));
  // Saved again, the element comes back as it was read.
  std::string stored = saveTree(database);
  EXPECT_NE(plainOf(stored).find("<TestComponent clsid=\"" + gText(testkit::CLSID_TestComponent) + "\""),
            std::string::npos);
}

TEST_P(XmlFilerOnBothDatabases, TheCompatibilityChainMapsOldClassesOnReadingAndWriting) {
  ASSERT_EQ(standin::win::test::loadRegistry(testkit::fixturePath("filer_compatmap.reg")), ERROR_SUCCESS)
      << standin::win::test::registryFileMessage();
  // The map is read once per process (each test runs in a process of its own).
  ovsm::loadCompatibilityClassMap();
  // The map cannot be read a second time, so the test first asks whether the fixture's mapping is
  // in force. If another test in this process loaded the map earlier, the test is skipped rather
  // than failed.
  if (!IsEqualCLSID(ovsm::compatibilityClassMap().forReading(hf::guid("0A0A0000-0000-4000-8000-00000000000A")),
                    CLSID_TestPlain))
    GTEST_SKIP() << "this process read its compatibility class map before";
  std::string text = testkit::readFile(testkit::fixturePath("compat_chain.xml"));
  CComPtr<IOvSmDatabase> database = loaded(text);
  CComPtr<ITestPlain> root = rootOf(database);
  ASSERT_TRUE(root);  // stored as the oldest class, created as the newest
  // Writing applies the mapping in reverse: the object is of the newest class, but the file names
  // the 0A0A0000 id again, and the newest id occurs nowhere in the text.
  std::string plain = plainOf(saveTree(database));
  EXPECT_NE(plain.find("clsid=\"g0A0A0000-0000-4000-8000-00000000000A\""), std::string::npos);
  EXPECT_EQ(plain.find(gText(CLSID_TestPlain)), std::string::npos);
  standin::win::test::resetRegistry();
}

TEST_P(XmlFilerOnBothDatabases, NumbersAreWrittenAndReadInTheUsersLocale) {
  // Sets a decimal comma, so that 1.5 is spelled "1,5" when written and the fixture's text is
  // understood when read.
  standin::com::test::setNumberFormat(u',', u'.');
  CComPtr<IOvSmDatabase> database = loaded(testkit::readFile(testkit::fixturePath("comma_locale.xml")));
  CComPtr<ITestPlain> root = rootOf(database);
  ASSERT_TRUE(root);
  CComVariant any;
  ASSERT_EQ(root->GetAny(&any), S_OK);
  EXPECT_EQ(any.vt, VT_R8);
  EXPECT_EQ(any.dblVal, 1.5);
  EXPECT_NE(plainOf(saveTree(database)).find(">1,5</OvSmProp>"), std::string::npos);
  // Read by a user with "." as separator, the same file gives another number.
  standin::com::test::resetNumberFormat();
  CComPtr<IOvSmDatabase> elsewhere = loaded(testkit::readFile(testkit::fixturePath("comma_locale.xml")));
  CComVariant other;
  ASSERT_EQ(rootOf(elsewhere)->GetAny(&other), S_OK);
  EXPECT_NE(other.dblVal, 1.5);
}

TEST_P(XmlFilerOnBothDatabases, TheRevisionPeekReadsTheFirst4095BytesBeforeParsing) {
  // Uses a new filer for each call and never starts reading objects, because the peek works only
  // before the document is parsed.
  auto peek = [&](const std::string& stored, LONG* revision) {
    CComPtr<IOvSmFiler> filer = testkit::newFiler();
    CComPtr<IStream> stream = testkit::memoryStream(stored);
    EXPECT_EQ(filer->Init(stream, newDatabase(), VARIANT_FALSE), S_OK);
    return filer->GetFileRevision(revision);
  };
  CComPtr<IOvSmDatabase> database = newDatabase();
  put(database, u"FileRevision", CComVariant(17));
  LONG revision = 0;
  EXPECT_EQ(peek(saveTree(database), &revision), S_OK);
  EXPECT_EQ(revision, 17);
  std::string beyond = testkit::readFile(testkit::fixturePath("revision_beyond_4k.xml"));
  // Makes sure the fixture really places the name past the peeked range. Otherwise the failure
  // expected next could have another cause.
  ASSERT_GT(beyond.find("FileRevision"), 4095u);
  EXPECT_EQ(peek(beyond, &revision), E_FAIL);
  // The limit holds for the scrambled form of the same file too.
  EXPECT_EQ(peek(ovsm::datafile::scrambled(beyond), &revision), E_FAIL);
  std::string otherType = plainOf(saveTree(database));
  // Turns VT_I4 into VT_I2 by swapping six characters for six. The peek accepts the revision only
  // with type 3 and does not convert other integers.
  otherType.replace(otherType.find("vt=\"3\""), 6, "vt=\"2\"");
  EXPECT_EQ(peek(otherType, &revision), E_FAIL);
  EXPECT_EQ(peek(otherType, nullptr), E_POINTER);

  // After parsing the peek is refused.
  CComPtr<IOvSmFiler> filer = testkit::newFiler();
  CComPtr<IOvSmDatabase> reader = newDatabase();
  ASSERT_EQ(filer->Init(testkit::memoryStream(saveTree(database)), reader, VARIANT_FALSE), S_OK);
  // This call parses the document, and from then on GetFileRevision refuses.
  ASSERT_EQ(filer->BeginReadObject(reader), S_OK);
  EXPECT_EQ(filer->GetFileRevision(&revision), E_FAIL);
}

TEST_P(XmlFilerOnBothDatabases, RawDataIsWrittenBackAndIllFormedTextIsRefused) {
  CComPtr<IOvSmDatabase> database = newDatabase();
  CComPtr<IOvSmFiler> filer = testkit::newFiler();
  CComPtr<IStream> stream = testkit::memoryStream();
  ASSERT_EQ(filer->Init(stream, database, VARIANT_TRUE), S_OK);
  ASSERT_EQ(filer->WriteObject(database), S_OK);
  std::u16string raw = u"<a x=\"1\">t<b/></a>text";
  // The filer takes UTF-16 text as bytes, so the length is twice the number of code units. Here 22
  // units give 44 bytes, and the extra "Z" makes 45, of which the last is dropped.
  std::string bytes(reinterpret_cast<const char*>(raw.data()), raw.size() * 2);
  bytes += 'Z';  // an odd last byte is ignored
  EXPECT_EQ(filer->WriteRawData(reinterpret_cast<BYTE*>(bytes.data()), static_cast<LONG>(bytes.size())), S_OK);
  std::u16string broken = u"<a><b></a>";
  // The tags are closed in the wrong order. The final check finds the root's end tag right after
  // the good data, so nothing of this text reached the file.
  EXPECT_EQ(filer->WriteRawData(reinterpret_cast<BYTE*>(broken.data()), static_cast<LONG>(broken.size() * 2)), E_FAIL);
  // A null pointer or a length of zero is no error: the call answers S_FALSE and writes nothing.
  EXPECT_EQ(filer->WriteRawData(nullptr, 4), S_FALSE);
  EXPECT_EQ(filer->WriteRawData(reinterpret_cast<BYTE*>(broken.data()), 0), S_FALSE);
  // One byte is less than one UTF-16 unit, so no text is left after halving. This is reported as a
  // failure, unlike the length of zero above.
  EXPECT_EQ(filer->WriteRawData(reinterpret_cast<BYTE*>(broken.data()), 1), E_OUTOFMEMORY);
  ASSERT_EQ(filer->EndWriteObject(VARIANT_TRUE), S_OK);
  ASSERT_EQ(filer->Flush(VARIANT_TRUE), S_OK);
  std::string plain = plainOf(testkit::storedBytes(stream));
  // The search text starts with the end of the root's start tag, so it also proves that nothing
  // was written before the raw data. Text beside the element shows that a fragment need not have a
  // single root.
  EXPECT_NE(plain.find("\"><a x=\"1\">t<b/></a>text</TestDatabase>"), std::string::npos) << plain;
}

TEST_P(XmlFilerOnBothDatabases, TheVersionIsWrittenOnlyOnASeparateFilesRootSheet) {
  CComPtr<IOvSmDatabase> database = newDatabase();
  // Both settings are made on the database, not on the filer, and stay in force for the second
  // half of the test.
  testkit::seam(database).setSeparateDataFiles(true);
  testkit::seam(database).setDbVersion(u"2.5");
  CComPtr<IOvSmPersist> sheet;
  ASSERT_EQ(CTestSheet::CreateInstance(&sheet), S_OK);
  ASSERT_EQ(sheet->InitNew(database), S_OK);
  // Gives the sheet one property, so that its element has content and the check below can tie the
  // end of the start tag to the first OvSmProp.
  put(static_cast<CTestSheet*>(sheet.p), u"Title", CComVariant(u"s"));

  // The sheet as the root of its own file.
  CComPtr<IOvSmFiler> filer = testkit::newFiler();
  CComPtr<IStream> stream = testkit::memoryStream();
  ASSERT_EQ(filer->Init(stream, database, VARIANT_TRUE), S_OK);
  // WriteObject only opens the element with its attributes. The properties come from the Save
  // call, EndWriteObject closes the element, and Flush brings the text to the stream, so this
  // order must be kept.
  ASSERT_EQ(filer->WriteObject(sheet), S_OK);
  ASSERT_EQ(sheet->Save(filer), S_OK);
  ASSERT_EQ(filer->EndWriteObject(VARIANT_TRUE), S_OK);
  ASSERT_EQ(filer->Flush(VARIANT_TRUE), S_OK);
  ovsm::datafile::CheckOptions separate;
  separate.separateFile = true;
  std::string stored = testkit::storedBytes(stream);
  testkit::expectWrittenFile(stored, separate);
  EXPECT_NE(plainOf(stored).find("\" Version=\"2.5\"><OvSmProp"), std::string::npos);

  // The same sheet as a child element carries none.
  IUnknown* object = sheet;
  // The database is still in separate-file mode, so the only thing that changes is the sheet's
  // place in the tree: now it is a child of the root.
  ASSERT_EQ(testkit::seam(database).exchangeObject(true, &object,
                                           testkit::seam(database).propertyValue(CComBSTR(u"Sheet"), true, nullptr)),
            S_OK);
  std::string whole = saveTree(database);
  testkit::expectWrittenFile(whole);
  EXPECT_EQ(plainOf(whole).find("Version"), std::string::npos);
}

TEST_P(XmlFilerOnBothDatabases, AChildWhoseLoadGivesSFalseIsDroppedOnlyInSeparateFileMode) {
  // The text is given unscrambled behind the plain marker, which the reader accepts as it is.
  std::string text = std::string(ovsm::scramble::kPlainMarker) + "<TestDatabase clsid=\"" +
                     gText(testkit::CLSID_TestDatabase) + "\" ID=\"gABCDEF00-0000-4000-8000-000000000001\">" +
                     "<TestSeparate clsid=\"" + gText(CLSID_TestSeparate) +
                     "\" ID=\"gABCDEF00-0000-4000-8000-000000000002\"/></TestDatabase>";
  for (bool separate : {false, true}) {
    CComPtr<IOvSmDatabase> database = newDatabase();
    testkit::seam(database).setSeparateDataFiles(separate);
    CComPtr<IOvSmFiler> filer = testkit::newFiler();
    ASSERT_EQ(filer->Init(testkit::memoryStream(text), database, VARIANT_FALSE), S_OK);
    ASSERT_EQ(filer->BeginReadObject(database), S_OK);
    CComPtr<IOvSmPersist> child;
    // Success is reported in both modes. Whether the child was dropped shows only in the pointer,
    // so a caller must test it before use and may not take null for the end of the children.
    EXPECT_EQ(filer->ReadChildObject(&child), S_OK);
    EXPECT_EQ(static_cast<bool>(child), !separate);
    if (child) {
      CComPtr<IOvSmPersist> owner;
      EXPECT_EQ(child->GetOwner(&owner), S_OK);
      EXPECT_TRUE(ovsm::sameObject(owner, database));
    }
    // The smart pointer must be empty before its address is passed again, or the reference it
    // holds would be lost.
    child.Release();
    // The end is reported in both modes, so a dropped child has been consumed and is not offered a
    // second time.
    EXPECT_EQ(filer->ReadChildObject(&child), S_FALSE);  // no more children
    EXPECT_EQ(filer->EndReadObject(VARIANT_FALSE), S_OK);
  }
}

TEST_P(XmlFilerOnBothDatabases, BadInputFailsTheLoadAndChangesNothing) {
  CComPtr<IOvSmDatabase> database = newDatabase();
  CComPtr<ITestPlain> root = withRoot(database);
  ASSERT_EQ(root->SetTitle(CComBSTR(u"kept")), S_OK);
  // The valid text from which several bad ones are made below. The title gives it the vt="8" that
  // those edits look for.
  std::string good = plainOf(saveTree(database));
  // Objects nested as the "Child" of one another, `depth` levels below the root.
  auto nested = [&](int depth) {
    std::string text = std::string(ovsm::scramble::kPlainMarker) + "<TestDatabase clsid=\"" +
                       gText(testkit::CLSID_TestDatabase) + "\" ID=\"gABCDEF00-0000-4000-8000-000000000000\">";
    for (int i = 1; i <= depth; ++i) {
      char id[40];
      // The number fills the last twelve hex digits, so level 1 ends in 000000000001 and the root
      // keeps twelve zeros. All handles differ unless a test changes one.
      std::snprintf(id, sizeof id, "gABCDEF00-0000-4000-8000-%012X", i);
      text += "<TestPlain clsid=\"" + gText(CLSID_TestPlain) + "\" ID=\"" + id + "\" propname=\"Child\" vt=\"13\">";
    }
    for (int i = 1; i <= depth; ++i) text += "</TestPlain>";
    return text + "</TestDatabase>";
  };
  // With the root this makes 1,002 elements, above the limit of 1,000.
  std::string deep = nested(1001);
  std::string twice = nested(2);
  // The quote in the search text ties the match to the end of an attribute value. Twelve
  // characters are replaced and the quote stays, so the inner object gets the handle of the outer
  // one.
  twice.replace(twice.find("000000000002\""), 12, "000000000001");
  CComPtr<IOvSmDatabase> shallow = newDatabase();
  // The last depth that is accepted, which pins the limit from below and shows that deep nesting
  // as such is not refused.
  EXPECT_EQ(loadTree(nested(999), shallow), S_OK);  // 1,000 elements with the root
  std::string missingType = good;
  // Removes exactly the seven characters of the attribute, including the space before it, so the
  // element stays well formed and only the type is missing.
  missingType.replace(missingType.find(" vt=\"8\""), 7, "");
  std::string badType = good;
  badType.replace(badType.find(" vt=\"8\""), 7, " vt=\"x\"");
  std::string record = good;
  // Type 36 is VT_RECORD, refused with E_NOTIMPL on reading just as on writing.
  record.replace(record.find(" vt=\"8\""), 7, " vt=\"36\"");
  const struct {
    const char* what;
    std::string text;
    HRESULT expected;
    bool unparsed;  // refused before the database is touched
  } cases[] = {
      {"truncated", good.substr(0, good.size() / 2), E_FAIL, true},
      {"not XML", "this is not a data file", E_FAIL, true},
      {"empty", "", E_FAIL, true},
      {"DTD", std::string(ovsm::scramble::kPlainMarker) + "<!DOCTYPE r [<!ENTITY e \"x\">]><r>&e;</r>", E_FAIL, true},
      {"external entity",
       std::string(ovsm::scramble::kPlainMarker) + "<!DOCTYPE r [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><r>&e;</r>",
       E_FAIL, true},
      {"scrambled garbage", ovsm::datafile::scrambled("<r><unclosed></r>"), E_FAIL, true},
      {"nested deeper than 1000", deep, E_FAIL, false},
      {"no vt", missingType, E_FAIL, false},
      {"vt not a number", badType, E_FAIL, false},
      {"vt 36", record, E_NOTIMPL, false},
      {"one handle on two objects", twice, TYPE_E_DUPLICATEID, false},
  };
  for (const auto& c : cases) {
    // Every case gets a database of its own with known content, so one failed load cannot affect
    // the next.
    CComPtr<IOvSmDatabase> target = newDatabase();
    CComPtr<ITestPlain> held = withRoot(target);
    ASSERT_EQ(held->SetTitle(CComBSTR(u"before")), S_OK);
    CComPtr<IOvSmFiler> filer = testkit::newFiler();
    ASSERT_EQ(filer->Init(testkit::memoryStream(c.text), target, VARIANT_FALSE), S_OK);
    HRESULT hr = filer->BeginReadObject(target);
    // Text that cannot be parsed already fails in BeginReadObject, while errors in types or
    // handles appear only in Load. Both end up in one result, so the table need not tell the steps
    // apart.
    if (SUCCEEDED(hr)) hr = target->Load(filer);
    EXPECT_EQ(hr, c.expected) << c.what;
    if (c.unparsed) {
      // The parse failed before the database was touched.
      CComBSTR title;
      EXPECT_EQ(held->GetTitle(&title), S_OK);
      EXPECT_EQ(testkit::text(title), u"before") << c.what;
      // The title was read through a pointer the test holds, which would work even if the database
      // had replaced its root. Comparing identity rules that out.
      EXPECT_TRUE(ovsm::sameObject(rootOf(target), held)) << c.what;
    }
  }
}

TEST_P(XmlFilerOnBothDatabases, TheStackAnswersCurrentAndParentObjectsAndAttributes) {
  CComPtr<IOvSmDatabase> database = newDatabase();
  CComPtr<IOvSmFiler> filer = testkit::newFiler();
  CComQIPtr<IOvSmFiler_Internal> internal(filer);
  ASSERT_TRUE(internal);
  CComPtr<IOvSmPersist> object;
  SAFEARRAY *names = nullptr, *values = nullptr;
  // Before Init there is nothing to ask, which is an error. After Init with no element open, the
  // same question for the current object gives S_FALSE.
  EXPECT_EQ(filer->GetCurrentObject(&object), E_FAIL);
  EXPECT_EQ(internal->GetParentObject(&object), E_FAIL);
  EXPECT_EQ(filer->GetCurrentAttributes(&names, &values), E_FAIL);
  EXPECT_EQ(filer->GetCurrentObject(nullptr), E_INVALIDARG);
  // A refused Init leaves the filer usable: the complete call that follows on the same object
  // succeeds.
  EXPECT_EQ(filer->Init(nullptr, database, VARIANT_TRUE), E_POINTER);
  EXPECT_EQ(filer->Init(testkit::memoryStream(), nullptr, VARIANT_TRUE), E_POINTER);
  ASSERT_EQ(filer->Init(testkit::memoryStream(), database, VARIANT_TRUE), S_OK);
  EXPECT_EQ(filer->GetCurrentObject(&object), S_FALSE);
  EXPECT_EQ(filer->GetCurrentAttributes(&names, &values), E_FAIL);
  ASSERT_EQ(filer->WriteObject(database), S_OK);
  // The root is the current object but has nothing above it, so the parent is reported as absent,
  // not as a failure.
  EXPECT_EQ(internal->GetParentObject(&object), S_FALSE);
  ASSERT_EQ(filer->GetCurrentObject(&object), S_OK);
  EXPECT_TRUE(ovsm::sameObject(object, database));
  ASSERT_EQ(filer->GetCurrentAttributes(&names, &values), S_OK);
  EXPECT_EQ(names->rgsabound[0].cElements, 2u);
  // The arrays run in parallel and start at index 0. Of the two attributes the class id comes
  // first, so the ID is at 1.
  LONG i = 1;
  CComBSTR name, value;
  // SafeArrayGetElement copies the string, so the wrappers own their text and both arrays can be
  // destroyed afterwards.
  SafeArrayGetElement(names, &i, &name.m_str);
  SafeArrayGetElement(values, &i, &value.m_str);
  EXPECT_EQ(testkit::text(name), u"ID");
  EXPECT_EQ(testkit::text(value), handleOf(database));
  SafeArrayDestroy(names);
  SafeArrayDestroy(values);
  CComPtr<IOvSmDatabase> held;
  EXPECT_EQ(filer->GetDatabase(&held), S_OK);
  EXPECT_EQ(filer->ReadExtra(nullptr), E_NOTIMPL);
  EXPECT_EQ(filer->WriteExtra(nullptr), E_NOTIMPL);
}

// The persistence base reads an attribute of the current element straight
// from the element; over elements with several, entity-escaped, empty and no
// attributes and names in other case, empty, with a NUL or absent, it gives
// what GetCurrentAttributes and a search of its names give.
TEST_P(XmlFilerOnBothDatabases, ADirectAttributeReadAgreesWithTheAttributeArrays) {
  CComPtr<IOvSmDatabase> database = newDatabase();
  // The samples cover an empty ID beside names that differ only in case, escaped characters, and
  // an "ID" that is merely the value of a property of a child element and must not be found.
  const std::string roots[] = {
      R"(<OvSmDatabase clsid="g5E7D0001-0000-4000-8000-000000000000" ID="gAB"/>)",
      R"(<OvSmDatabase ID="" id="lower" Id="mixed" a="&lt;&amp;&quot;" b="caf&#xE9;" c="  "/>)",
      R"(<OvSmDatabase><OvSmProp propname="ID" vt="8">not an attribute</OvSmProp></OvSmDatabase>)",
      R"(<OvSmDatabase x="1" ID="g1" x2="2">text</OvSmDatabase>)",
  };
  const std::u16string names[] = {u"ID", u"id", u"Id", u"iD", u"clsid", u"a", u"b", u"c", u"x2", u"none", u"",
                                  std::u16string(u"\0ID", 3), std::u16string(u"I\0D", 3)};
  for (const std::string& root : roots) {
    CComPtr<IOvSmFiler> filer = testkit::newFiler();
    CComQIPtr<IOvSmFilerAttribute> direct(filer);
    ASSERT_TRUE(direct);
    CComBSTR before;
    EXPECT_EQ(direct->FindCurrentAttribute(CComBSTR(u"ID"), &before), E_FAIL);
    std::string text = std::string(ovsm::scramble::kPlainMarker) + root;
    ASSERT_EQ(filer->Init(testkit::memoryStream(text), database, VARIANT_FALSE), S_OK);
    ASSERT_EQ(filer->BeginReadObject(database), S_OK) << root;
    for (const std::u16string& name : names) {
      // Again built with an explicit length, so that embedded NULs reach both lookups.
      CComBSTR wanted(static_cast<int>(name.size()), name.data());
      CComBSTR fast, arrays;
      HRESULT fastResult = direct->FindCurrentAttribute(wanted, &fast);
      HRESULT arraysResult = ovsm::currentAttributeFromArrays(filer, wanted, &arrays);
      EXPECT_EQ(fastResult, arraysResult) << root << " " << name.size();
      // Null against null is checked apart from the text, so that one lookup giving no string and
      // the other an empty one counts as a difference.
      EXPECT_EQ(!fast, !arrays) << root << " " << name.size();
      EXPECT_EQ(testkit::text(fast), testkit::text(arrays)) << root << " " << name.size();
    }
    EXPECT_EQ(direct->FindCurrentAttribute(CComBSTR(u"ID"), nullptr), E_POINTER);
    EXPECT_EQ(filer->EndReadObject(VARIANT_FALSE), S_OK);
  }
}

TEST_P(XmlFilerOnBothDatabases, ValueElementsRoundTrip) {
  CComPtr<IOvSmDatabase> database = newDatabase();
  CComPtr<IOvSmFiler> filer = testkit::newFiler();
  CComPtr<IStream> stream = testkit::memoryStream();
  ASSERT_EQ(filer->Init(stream, database, VARIANT_TRUE), S_OK);
  ASSERT_EQ(filer->WriteObject(database), S_OK);
  const GUID guid = hf::guid("C55DBA91-3CC5-49AB-97F1-AB3466570D28");
  // These elements carry no names, only values, so the reader has to ask for the same types in the
  // same order.
  ASSERT_EQ(filer->WriteGuid(&guid), S_OK);
  ASSERT_EQ(filer->WriteInt(-12), S_OK);
  ASSERT_EQ(filer->WriteDouble(2.25), S_OK);
  ASSERT_EQ(filer->WriteString(CComBSTR(u"v")), S_OK);
  ASSERT_EQ(filer->EndWriteObject(VARIANT_TRUE), S_OK);
  ASSERT_EQ(filer->Flush(VARIANT_TRUE), S_OK);
  std::string stored = testkit::storedBytes(stream);
  testkit::expectWrittenFile(stored);
  EXPECT_NE(plainOf(stored).find("<OvSmGuid val=\"gC55DBA91-3CC5-49AB-97F1-AB3466570D28\"/><OvSmInt val=\"-12\"/>"),
            std::string::npos);

  CComPtr<IOvSmFiler> reader = testkit::newFiler();
  ASSERT_EQ(reader->Init(testkit::memoryStream(stored), database, VARIANT_FALSE), S_OK);
  ASSERT_EQ(reader->BeginReadObject(database), S_OK);
  GUID readGuid{};
  LONG readInt = 0;
  double readDouble = 0;
  CComBSTR readString;
  EXPECT_EQ(reader->ReadGuid(&readGuid), S_OK);
  EXPECT_TRUE(IsEqualGUID(readGuid, guid));
  EXPECT_EQ(reader->ReadInt(&readInt), S_OK);
  EXPECT_EQ(readInt, -12);
  EXPECT_EQ(reader->ReadDouble(&readDouble), S_OK);
  EXPECT_EQ(readDouble, 2.25);
  EXPECT_EQ(reader->ReadString(&readString), S_OK);
  EXPECT_EQ(testkit::text(readString), u"v");
  // Running out of value elements gives E_POINTER here, whereas ReadProperty reports the end with
  // S_FALSE.
  EXPECT_EQ(reader->ReadString(&readString), E_POINTER);  // past the end
  BSTR name = nullptr;
  CComVariant value;
  EXPECT_EQ(reader->ReadProperty(&name, &value), S_FALSE);
}

}  // namespace

namespace {

// The objects of the fallback fixture by property: class id, whether a
// proxy holds it, and its title or name; the "Swap" child of "Filtering".
std::vector<std::string> fallbackContent(IOvSmDatabase* database) {
  // Builds one line per object, for example its class id followed by " title b". An object that is
  // null or cannot be persisted gives "none", so a lost object shows up as a difference and does
  // not crash the test.
  auto describe = [](IUnknown* object) {
    CComQIPtr<IOvSmPersist> persist(object);
    if (!persist) return std::string("none");
    CLSID clsid = GUID_NULL;
    persist->GetClassID(&clsid);
    std::string out = gText(clsid) + (CComQIPtr<IOvSmPersistProxy>(persist) ? " proxy" : "");
    CComBSTR text;
    // The plain interface is tried first and the component interface only if that gives no title.
    // An object with neither text, such as a proxy, keeps just its class id and flag.
    if (CComQIPtr<ITestPlain> plain = persist.p; plain && plain->GetTitle(&text) == S_OK)
      out += " title " + standin::toUtf8(testkit::text(text));
    else if (CComQIPtr<IOvSmComponent> component = persist.p; component && component->GetName(&text) == S_OK)
      out += " name " + standin::toUtf8(testkit::text(text));
    return out;
  };
  std::vector<std::string> out;
  // The order of this list is the order of the lines in the result. The "Swap" line follows
  // directly after its parent "Filtering", and the expected list in the test relies on that.
  for (const char16_t* name : {u"Braced", u"ByClassId", u"ByProgId", u"Filtering", u"Unregistered"}) {
    VARIANT* slot = testkit::seam(database).propertyValue(CComBSTR(name), false, nullptr);
    IUnknown* object = slot ? ovsm::heldObject(slot) : nullptr;
    out.push_back(standin::toUtf8(name) + ": " + describe(object));
    CComQIPtr<IOvSmPersist> persist(object);
    SAFEARRAY* children = nullptr;
    if (std::u16string_view(name) == u"Filtering" && persist && persist->GetChildObjects(&children) == S_OK) {
      CComPtr<IUnknown> child;
      LONG first = 0;
      if (SafeArrayGetElement(children, &first, &child.p) == S_OK) out.push_back("Swap: " + describe(child));
      SafeArrayDestroy(children);
    }
  }
  return out;
}

}  // namespace

TEST_P(XmlFilerOnBothDatabases, AFileWithProxiesAndFallbacksSavesAndLoadsAgain) {
  std::string text = testkit::readFile(testkit::fixturePath("progid_fallback.xml"));
  CComPtr<IOvSmDatabase> database = loaded(text);
  const std::vector<std::string> content = fallbackContent(database);
  const std::string plain = gText(CLSID_TestPlain), component = gText(testkit::CLSID_TestComponent);
  EXPECT_EQ(content, (std::vector<std::string>{"Braced: " + plain + " title b", "ByClassId: " + component + " name c",
                                               "ByProgId: " + plain + " title p",
                                               "Filtering: " + gText(CLSID_TestFiltering),
                                               "Swap: " + component + " name swapped",
                                               "Unregistered: " + gText(GUID_NULL) + " proxy"}));
  // Starts as a failure, so the check below passes only if saveTree really stored a success.
  HRESULT saved = E_FAIL;
  std::string stored = saveTree(database, &saved);
  ASSERT_EQ(saved, S_OK);
  // The reloaded tree holds the same objects, and the proxy its element:
  // saved again it gives the same text.
  CComPtr<IOvSmDatabase> again = loaded(stored);
  EXPECT_EQ(fallbackContent(again), content);
  // This element is part of what the proxy holds, so its presence shows that the content of an
  // unknown element is written back and not just its start tag.
  EXPECT_NE(plainOf(stored).find("<x/>"), std::string::npos);
  EXPECT_EQ(plainOf(saveTree(again)), plainOf(stored));
}

namespace {

// The zero test of written numbers against its definition: the value as
// VT_R8 equals 0.0.
TEST(ZeroOmittedNumbers, DirectTestAgreesWithTheValueAsDouble) {
  std::vector<VARIANT> values;
  auto add = [&](VARTYPE vt, auto set) {
    VARIANT v;
    // Clears the whole union before one member is set, so the unused bytes are zero and the bits
    // printed on a failure are well defined.
    std::memset(&v, 0, sizeof v);
    v.vt = vt;
    set(v);
    values.push_back(v);
  };
  // Several numbers are meant to be cut down by the casts: 65536 becomes 0 in the 16-bit types but
  // stays nonzero in the 32-bit ones, and 255 becomes -1 as a signed char. The zero test must
  // therefore look only at the member that belongs to the type.
  for (LONGLONG n : {0LL, 1LL, -1LL, 255LL, 32767LL, -32768LL, 65536LL, 2147483647LL}) {
    add(VT_I1, [&](VARIANT& v) { v.cVal = static_cast<CHAR>(n); });
    add(VT_I2, [&](VARIANT& v) { v.iVal = static_cast<SHORT>(n); });
    add(VT_I4, [&](VARIANT& v) { v.lVal = static_cast<LONG>(n); });
    add(VT_INT, [&](VARIANT& v) { v.intVal = static_cast<INT>(n); });
    add(VT_UI2, [&](VARIANT& v) { v.uiVal = static_cast<USHORT>(n); });
    add(VT_UI4, [&](VARIANT& v) { v.ulVal = static_cast<ULONG>(n); });
    add(VT_UINT, [&](VARIANT& v) { v.uintVal = static_cast<UINT>(n); });
    add(VT_BOOL, [&](VARIANT& v) { v.boolVal = static_cast<VARIANT_BOOL>(n); });
  }
  // Negative zero equals 0.0 and counts as zero, while NaN equals nothing and does not. The
  // smallest double, 4.9e-324, is nonzero as VT_R8 but becomes 0 as a float, so the two types give
  // different answers.
  for (double d : {0.0, -0.0, 1.0, -1e-300, 4.9e-324, 1e300, std::numeric_limits<double>::infinity(),
                   std::numeric_limits<double>::quiet_NaN()}) {
    add(VT_R4, [&](VARIANT& v) { v.fltVal = static_cast<float>(d); });
    add(VT_R8, [&](VARIANT& v) { v.dblVal = d; });
    add(VT_DATE, [&](VARIANT& v) { v.date = d; });
  }
  for (const VARIANT& value : values) {
    ASSERT_TRUE(ovsm::isZeroOmittedType(value.vt));
    CComVariant number;
    // A value that cannot be converted counts as not zero, so it would be written and not silently
    // left out.
    bool literal = SUCCEEDED(VariantChangeType(&number, &value, 0, VT_R8)) && number.dblVal == 0.0;
    EXPECT_EQ(ovsm::isZeroNumber(&value), literal) << "vt " << value.vt << " bits " << value.llVal;
  }
}

TEST(WrittenNumbers, TextAgreesWithTheConvertedValue) {
  // Covers the sign, the change from one digit to two, and both ends of the range. The lowest
  // value is written as a difference because its positive counterpart does not fit in a 32-bit
  // LONG.
  for (LONG n : {0L, 1L, -1L, 9L, 10L, -10L, 8192L, 123456789L, -2147483647L - 1L, 2147483647L}) {
    CComVariant number(n), converted;
    ASSERT_EQ(VariantChangeType(&converted, &number, 0, VT_BSTR), S_OK);
    const std::u16string expected(converted.bstrVal, SysStringLen(converted.bstrVal));
    CComBSTR fast;
    fast.Attach(ovsm::longText(n));
    EXPECT_EQ(std::u16string(fast.m_str, fast.Length()), expected) << n;
    CComBSTR written;
    // valueText must give the same text for a VT_I4 as longText and the system conversion, so the
    // direct route cannot change what ends up in a file.
    ASSERT_EQ(ovsm::valueText(&number, written), S_OK);
    EXPECT_EQ(std::u16string(written.m_str, written.Length()), expected) << n;
  }
}

}  // namespace
