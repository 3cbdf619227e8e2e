/*
 * Checks GUID text in both directions, ProgID lookup, GUID creation and the compile-time parser
 * against fixed ids. Tests that need a class register kRegistered with a counted object and
 * unregister it at the end, so that later tests do not find it. The creation test likewise returns
 * to random GUIDs after using a sequence. Text handed out by the functions is compared first and
 * then released with CoTaskMemFree.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "com/objbase.h"
#include "com/taskmem.h"
#include "standin/com/test_support.h"
#include "standin/com/testing.h"
#include "standin/common/text.h"

namespace {

using standin::com::testing::CountedObject;

// Left unregistered here, so it also serves as the class id for which ProgIDFromCLSID must find
// nothing.
constexpr CLSID kSample = hf::guid("{C55DBA91-3CC5-49AB-97F1-AB3466570D28}");
constexpr CLSID kRegistered = hf::guid("0F3A2C10-0000-4000-8000-00000000AA01");

TEST(ComGuid, TextIsUpperCaseWithBracesAndItsLengthIsCounted) {
  WCHAR buffer[39];
  EXPECT_EQ(StringFromGUID2(kSample, buffer, 39), 39);
  EXPECT_EQ(std::u16string(buffer), u"{C55DBA91-3CC5-49AB-97F1-AB3466570D28}");
  EXPECT_EQ(StringFromGUID2(kSample, buffer, 38), 0);
  EXPECT_EQ(StringFromGUID2(kSample, nullptr, 39), 0);

  LPOLESTR text = nullptr;
  ASSERT_EQ(StringFromCLSID(kSample, &text), S_OK);
  EXPECT_EQ(std::u16string(text), u"{C55DBA91-3CC5-49AB-97F1-AB3466570D28}");
  CoTaskMemFree(text);
  EXPECT_EQ(StringFromCLSID(kSample, nullptr), E_INVALIDARG);
}

// clsid is the expected output even for failing rows, where the function must leave CLSID_NULL.
struct TextCase {
  const char16_t* text;
  HRESULT result;
  CLSID clsid;
};

TEST(ComGuid, ClsidFromStringAcceptsOnlyTheBracedFormOrARegisteredProgId) {
  CountedObject classObject;
  standin::com::test::registerClassObject(kRegistered, u"Test.Guid.1", &classObject);
  const TextCase cases[] = {
      {u"{C55DBA91-3CC5-49AB-97F1-AB3466570D28}", S_OK, kSample},
      {u"{c55dba91-3cc5-49ab-97f1-ab3466570d28}", S_OK, kSample},
      {u"", S_OK, CLSID_NULL},
      {u"C55DBA91-3CC5-49AB-97F1-AB3466570D28", CO_E_CLASSSTRING, CLSID_NULL},
      {u"{C55DBA91-3CC5-49AB-97F1-AB3466570D28}}", CO_E_CLASSSTRING, CLSID_NULL},
      {u"{C55DBA91-3CC5-49AB-97F1-AB3466570D2}", CO_E_CLASSSTRING, CLSID_NULL},
      {u"{C55DBA91+3CC5-49AB-97F1-AB3466570D28}", CO_E_CLASSSTRING, CLSID_NULL},
      {u"{G55DBA91-3CC5-49AB-97F1-AB3466570D28}", CO_E_CLASSSTRING, CLSID_NULL},
      {u"test.guid.1", S_OK, kRegistered},
      {u"Test.Unknown", CO_E_CLASSSTRING, CLSID_NULL},
  };
  for (const TextCase& c : cases) {
    // Starting from a non-null id makes the CLSID_NULL rows prove that the output was cleared, not
    // merely left alone.
    CLSID clsid = kRegistered;
    EXPECT_EQ(CLSIDFromString(c.text, &clsid), c.result) << standin::toUtf8(c.text);
    EXPECT_TRUE(IsEqualCLSID(clsid, c.clsid)) << standin::toUtf8(c.text);
  }
  CLSID clsid = kSample;
  EXPECT_EQ(CLSIDFromString(nullptr, &clsid), S_OK);
  EXPECT_TRUE(IsEqualCLSID(clsid, CLSID_NULL));
  EXPECT_EQ(CLSIDFromString(u"{C55DBA91-3CC5-49AB-97F1-AB3466570D28}", nullptr), E_INVALIDARG);
  standin::com::test::unregisterClass(kRegistered);
  // A count of one shows that the registration has given up whatever it held on the object.
  EXPECT_EQ(classObject.refs, 1u);
}

TEST(ComGuid, ProgIdsMapBothWays) {
  CountedObject classObject;
  standin::com::test::registerClassObject(kRegistered, u"Test.Guid.1", &classObject);
  CLSID clsid;
  EXPECT_EQ(CLSIDFromProgID(u"TEST.GUID.1", &clsid), S_OK);
  EXPECT_TRUE(IsEqualCLSID(clsid, kRegistered));
  EXPECT_EQ(CLSIDFromProgID(u"Test.Other", &clsid), CO_E_CLASSSTRING);
  EXPECT_EQ(CLSIDFromProgID(nullptr, &clsid), E_INVALIDARG);

  LPOLESTR progId = nullptr;
  ASSERT_EQ(ProgIDFromCLSID(kRegistered, &progId), S_OK);
  EXPECT_EQ(std::u16string(progId), u"Test.Guid.1");
  CoTaskMemFree(progId);
  EXPECT_EQ(ProgIDFromCLSID(kSample, &progId), REGDB_E_CLASSNOTREG);
  // progId still held the freed text from above, so a failed lookup has to reset it to null.
  EXPECT_EQ(progId, nullptr);
  EXPECT_EQ(ProgIDFromCLSID(kRegistered, nullptr), E_INVALIDARG);

  // With an empty ProgID the class is registered, yet the lookup must report the same error as for
  // an unknown class.
  standin::com::test::registerClassObject(kRegistered, u"", &classObject);
  EXPECT_EQ(ProgIDFromCLSID(kRegistered, &progId), REGDB_E_CLASSNOTREG);
  standin::com::test::unregisterClass(kRegistered);
}

TEST(ComGuid, NewGuidsAreRandomVersionFourUnlessASequenceIsSet) {
  std::set<std::u16string> seen;
  for (int i = 0; i < 50; ++i) {
    GUID g;
    ASSERT_EQ(CoCreateGuid(&g), S_OK);
    // The version is the top four bits of Data3, and the variant is the top two bits of Data4[0],
    // which must read 10.
    EXPECT_EQ(g.Data3 >> 12, 4);
    EXPECT_EQ(g.Data4[0] & 0xC0, 0x80);
    WCHAR text[39];
    StringFromGUID2(g, text, 39);
    seen.insert(text);
  }
  EXPECT_EQ(seen.size(), 50u);
  EXPECT_EQ(CoCreateGuid(nullptr), E_INVALIDARG);

  // A last byte of FF makes the second GUID depend on a carry: 00FF is followed by 0100.
  standin::com::test::useGuidSequence(hf::guid("00000000-0000-0000-0000-0000000000FF"));
  GUID first, second;
  CoCreateGuid(&first);
  CoCreateGuid(&second);
  standin::com::test::useRandomGuids();
  EXPECT_TRUE(IsEqualGUID(first, hf::guid("00000000-0000-0000-0000-0000000000FF")));
  EXPECT_TRUE(IsEqualGUID(second, hf::guid("00000000-0000-0000-0000-000000000100")));
}

TEST(ComGuid, CompileTimeTextAndInterfaceIdsMatch) {
  EXPECT_EQ(kSample.Data1, 0xC55DBA91u);
  EXPECT_EQ(kSample.Data2, 0x3CC5);
  EXPECT_EQ(kSample.Data3, 0x49AB);
  EXPECT_EQ(kSample.Data4[0], 0x97);
  EXPECT_EQ(kSample.Data4[7], 0x28);
  EXPECT_TRUE(IsEqualIID(iid_of<IUnknown>(), hf::guid("00000000-0000-0000-C000-000000000046")));
  EXPECT_TRUE(IsEqualIID(iid_of<IClassFactory>(), hf::guid("00000001-0000-0000-C000-000000000046")));
  EXPECT_FALSE(kSample == kRegistered);
}

}  // namespace
