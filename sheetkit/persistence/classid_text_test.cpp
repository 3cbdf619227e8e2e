// Class ids in their "g" form, type names from ProgIDs, element classes, and
// the compatibility class map read from the machine registry.
#include "sheetkit/persistence/classid_text.h"

#include <gtest/gtest.h>

#include "com/objbase.h"
#include "com/taskmem.h"
#include "standin/common/text.h"
#include "host/appservices.h"
#include "sheetkit/persistence/persist_testkit.h"
#include "standin/host/rx/testing.h"
#include "standin/win/testing.h"
#include "win/errors.h"
#include "win/registry.h"

namespace {

using testkit::text;

constexpr GUID kFilerClass = hf::guid("C55DBA91-3CC5-49AB-97F1-AB3466570D28");

TEST(ClassIdText, GFormGoesBothWays) {
  CComBSTR form;
  form.Attach(ovsm::guidToGText(kFilerClass));
  EXPECT_EQ(text(form), u"gC55DBA91-3CC5-49AB-97F1-AB3466570D28");
  GUID back{};
  EXPECT_EQ(ovsm::gTextToGuid(form, &back), S_OK);
  EXPECT_TRUE(IsEqualGUID(back, kFilerClass));
  // Whatever the first character, the rest is the GUID.
  EXPECT_EQ(ovsm::gTextToGuid(u"xc55dba91-3cc5-49ab-97f1-ab3466570d28", &back), S_OK);
  EXPECT_TRUE(IsEqualGUID(back, kFilerClass));
}

// The "g" form is the text StringFromCLSID gives with a "g" for its braces.
TEST(ClassIdText, GFormIsTheBracedTextWithoutItsBraces) {
  for (unsigned seed = 0; seed < 64; ++seed) {
    GUID guid{};
    auto* bytes = reinterpret_cast<unsigned char*>(&guid);
    // The cast keeps the low 8 bits: for seed 0 byte 3 is 303, stored as 47. Each seed fills all
    // 16 bytes, so every field of the GUID is tried with many values.
    for (size_t i = 0; i < sizeof guid; ++i)
      bytes[i] = static_cast<unsigned char>(seed * 37 + i * 101 + (seed >> 2) * i);
    LPOLESTR braced = nullptr;
    ASSERT_EQ(StringFromCLSID(guid, &braced), S_OK);
    std::u16string expected = u"g" + std::u16string(braced + 1, 36);
    CoTaskMemFree(braced);
    CComBSTR form;
    form.Attach(ovsm::guidToGText(guid));
    EXPECT_EQ(text(form), expected);
  }
}

TEST(ClassIdText, TextsThatAreNoGFormFail) {
  const char16_t* bad[] = {
      u"gC55DBA91-3CC5-49AB-97F1-AB3466570D280",    // one character too many
      u"g{C55DBA91-3CC5-49AB-97F1-AB3466570D28}",   // braced
      u"gC55DBA91-3CC5-49AB-97F1-AB3466570D2",      // one short
      u"gC55DBA91+3CC5-49AB-97F1-AB3466570D28",     // no hyphen
      u"g",
      u"",
  };
  for (const char16_t* t : bad) {
    // Starts as a real class id, so GUID_NULL afterwards shows that the failure overwrote it.
    GUID parsed = kFilerClass;
    EXPECT_TRUE(FAILED(ovsm::gTextToGuid(t, &parsed))) << standin::toUtf8(t);
    EXPECT_TRUE(IsEqualGUID(parsed, GUID_NULL));
  }
  GUID parsed;
  EXPECT_EQ(ovsm::gTextToGuid(nullptr, &parsed), E_POINTER);
  EXPECT_EQ(ovsm::gTextToGuid(u"gC55DBA91-3CC5-49AB-97F1-AB3466570D28", nullptr), E_POINTER);
}

// Registers four classes whose ProgIDs have two dots, one dot, no dot and no text at all, and
// unregisters them before the base's TearDown. All four share one class object, a member of the
// fixture, which therefore outlives the registrations.
class TypeNames : public testkit::PersistFixture {
 protected:
  void SetUp() override {
    PersistFixture::SetUp();
    for (const auto& [clsid, progId] : classes) standin::com::test::registerClassObject(clsid, progId, &dummy);
  }
  void TearDown() override {
    for (const auto& [clsid, progId] : classes) standin::com::test::unregisterClass(clsid);
    PersistFixture::TearDown();
  }
  static constexpr CLSID kThree = hf::guid("7E000001-0000-4000-8000-000000000003");
  static constexpr CLSID kTwo = hf::guid("7E000001-0000-4000-8000-000000000002");
  static constexpr CLSID kOne = hf::guid("7E000001-0000-4000-8000-000000000001");
  static constexpr CLSID kNone = hf::guid("7E000001-0000-4000-8000-000000000000");
  const std::vector<std::pair<CLSID, const char16_t*>> classes = {
      {kThree, u"Sheetkit.OvSmSheet.1"}, {kTwo, u"Sheetkit.Plain"}, {kOne, u"NoDots"}, {kNone, u""}};

  // A class object that is never asked for anything.
  struct Dummy : IUnknown {
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** ppv) override {
      *ppv = nullptr;
      return E_NOINTERFACE;
    }
    // Fixed counts: the fixture owns the object, so no Release may delete it.
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
  } dummy;
};

TEST_F(TypeNames, TypeNameIsTheMiddleComponentOfTheProgId) {
  struct Case {
    CLSID clsid;
    HRESULT result;
    const char16_t* name;
  };
  // A name needs a dot before it: "Sheetkit.OvSmSheet.1" gives the part between its dots,
  // "Sheetkit.Plain" the rest after its one dot, while "NoDots" and the empty ProgID fail and
  // leave the cache empty.
  const Case cases[] = {
      {kThree, S_OK, u"OvSmSheet"}, {kTwo, S_OK, u"Plain"}, {kOne, E_FAIL, u""}, {kNone, E_FAIL, u""}};
  for (const Case& c : cases) {
    CComBSTR cached;
    EXPECT_EQ(ovsm::typeNameFromProgId(cached, c.clsid), c.result);
    EXPECT_EQ(text(cached), c.name);
  }
  // A cached name is kept without asking again.
  CComBSTR cached(u"Kept");
  // kNone would fail if it were looked up, so S_OK shows that the cached text alone decided.
  EXPECT_EQ(ovsm::typeNameFromProgId(cached, kNone), S_OK);
  EXPECT_EQ(text(cached), u"Kept");
}

TEST_F(TypeNames, ElementNamesAndElementClassesComeFromProgIds) {
  CComBSTR element;
  element.Attach(ovsm::elementNameFromClassId(kThree));
  EXPECT_EQ(text(element), u"Sheetkit_OvSmSheet_1");
  // An empty ProgID counts as none: the result is null, not an empty name.
  EXPECT_EQ(ovsm::elementNameFromClassId(kNone), nullptr);

  // The "clsid" attribute decides; a braced one does not parse and the name does.
  EXPECT_TRUE(IsEqualCLSID(ovsm::resolveElementClassId(u"g7E000001-0000-4000-8000-000000000002", u"Sheetkit_OvSmSheet_1"), kTwo));
  // Only the first character is replaced, so the text gets two braces at each end and fails to
  // parse.
  EXPECT_TRUE(IsEqualCLSID(ovsm::resolveElementClassId(u"g{7E000001-0000-4000-8000-000000000002}", u"Sheetkit_OvSmSheet_1"), kThree));
  EXPECT_TRUE(IsEqualCLSID(ovsm::resolveElementClassId(u"", u"Sheetkit_Plain"), kTwo));
  EXPECT_TRUE(IsEqualCLSID(ovsm::resolveElementClassId(nullptr, u"Sheetkit_Unknown_1"), GUID_NULL));
}

// Runs against registry values loaded from a data file. A test may change them, or the host's root
// key, since TearDown resets both.
class CompatibilityMap : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(standin::win::test::loadRegistry(std::string(SHEETKIT_SOURCE_DIR) + "/persistence/testdata/compatmap.reg"),
              static_cast<DWORD>(ERROR_SUCCESS))
        << standin::win::test::registryFileMessage();
  }
  void TearDown() override {
    standin::win::test::resetRegistry();
    standin::host::test::reset();
  }
  // Builds the ids these tests use from one hexadecimal digit: 'A' is 10, which goes into the top
  // byte of Data1 and the last byte of Data4, giving 0A000000-0000-4000-8000-00000000000A.
  static CLSID id(char digit) {
    GUID g = hf::guid("00000000-0000-4000-8000-000000000000");
    int n = digit >= 'A' ? digit - 'A' + 10 : digit - '0';
    g.Data1 = static_cast<DWORD>(n) << 24;
    g.Data4[7] = static_cast<BYTE>(n);
    return g;
  }
  // An ASSERT inside a helper leaves only the helper, so callers wrap the call in
  // ASSERT_NO_FATAL_FAILURE to stop the test as well.
  static void setValue(const char16_t* name, const std::u16string& data) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Orvane\\Nucleodb\\R19.1\\OvSm\\OvSmCompatibilityClassMap",
                              0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    // The size is in bytes and includes the NUL: a braced id of 38 characters takes (38 + 1) * 2 =
    // 78.
    RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()),
                   static_cast<DWORD>((data.size() + 1) * sizeof(char16_t)));
    RegCloseKey(key);
  }
};

// A chain A to B to C is checked in both directions: reading ends at C from each older id, while
// writing turns the steps round and ends at A.
TEST_F(CompatibilityMap, ChainsResolveBothWaysAndBadValuesAreSkipped) {
  ovsm::CompatibilityClassMap map;
  map.read();
  // Reading: A and B create C; D creates E.
  EXPECT_TRUE(IsEqualCLSID(map.forReading(id('A')), id('C')));
  EXPECT_TRUE(IsEqualCLSID(map.forReading(id('B')), id('C')));
  EXPECT_TRUE(IsEqualCLSID(map.forReading(id('D')), id('E')));
  EXPECT_TRUE(IsEqualCLSID(map.forReading(id('C')), id('C')));  // not mapped: kept
  // Writing: B and C are stored as A; E as D.
  EXPECT_TRUE(IsEqualCLSID(map.forWriting(id('B')), id('A')));
  EXPECT_TRUE(IsEqualCLSID(map.forWriting(id('C')), id('A')));
  EXPECT_TRUE(IsEqualCLSID(map.forWriting(id('E')), id('D')));
  EXPECT_TRUE(IsEqualCLSID(map.forWriting(id('A')), id('A')));
  // The 256-character name ended the reading: F is not mapped.
  EXPECT_TRUE(IsEqualCLSID(map.forReading(id('F')), id('F')));
}

TEST_F(CompatibilityMap, DataLongerThanItsBufferEndsTheReading) {
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Orvane\\Nucleodb\\R19.1\\OvSm\\OvSmCompatibilityClassMap",
                          0, KEY_ALL_ACCESS, &key),
            ERROR_SUCCESS);
  // Remove the long name so that only long data can end the reading.
  std::u16string longName = u"{" + std::u16string(254, u'0') + u"}";
  // The name has 1 + 254 + 1 = 256 characters, which leaves no room for the NUL in the 256-unit
  // name buffer of read.
  RegDeleteValueW(key, longName.c_str());
  // F is removed here and set again after the long value, so that it comes behind it in the
  // enumeration.
  RegDeleteValueW(key, u"{0F000000-0000-4000-8000-00000000000F}");
  RegCloseKey(key);
  // 300 characters and the NUL take 602 bytes, more than the 512 of read's data buffer.
  ASSERT_NO_FATAL_FAILURE(setValue(u"{01000000-0000-4000-8000-000000000001}", std::u16string(300, u'{')));
  // Maps F to 1, so F would come out as 1 if the reading went on.
  ASSERT_NO_FATAL_FAILURE(setValue(u"{0F000000-0000-4000-8000-00000000000F}", u"{01000000-0000-4000-8000-000000000001}"));
  ovsm::CompatibilityClassMap map;
  map.read();
  EXPECT_TRUE(IsEqualCLSID(map.forReading(id('D')), id('E')));  // before the long data
  EXPECT_TRUE(IsEqualCLSID(map.forReading(id('F')), id('F')));  // after it
}

TEST_F(CompatibilityMap, NoRootOrNoKeyLeavesTheMapEmpty) {
  // Without a root, read returns right after clearing its tables; with a root that lacks the key,
  // it returns when the key does not open.
  standin::host::test::setNucleodbRegistryKey(nullptr);
  ovsm::CompatibilityClassMap map;
  map.read();
  EXPECT_TRUE(IsEqualCLSID(map.forReading(id('A')), id('A')));
  standin::host::test::setNucleodbRegistryKey(u"SOFTWARE\\Elsewhere");
  map.read();
  EXPECT_TRUE(IsEqualCLSID(map.forReading(id('A')), id('A')));
}

TEST_F(CompatibilityMap, TheProcessReadsTheMapOnlyOnce) {
  ovsm::loadCompatibilityClassMap();
  // Kept as found and not compared with a fixed id: another test in this process may have caused
  // the one reading earlier, from other registry contents.
  CLSID before = ovsm::compatibilityClassMap().forReading(id('D'));
  ASSERT_NO_FATAL_FAILURE(setValue(u"{0D000000-0000-4000-8000-00000000000D}", u"{01000000-0000-4000-8000-000000000001}"));
  ovsm::loadCompatibilityClassMap();
  EXPECT_TRUE(IsEqualCLSID(ovsm::compatibilityClassMap().forReading(id('D')), before));
  ovsm::CompatibilityClassMap fresh;
  fresh.read();
  EXPECT_TRUE(IsEqualCLSID(fresh.forReading(id('D')), id('1')));  // the registry did change
}

}  // namespace
