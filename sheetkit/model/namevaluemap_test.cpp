// The name-value map: names by hash and VarBstrCmp equality (case counts,
// null and "" are one name), null values, and an enumeration that gives each
// pair once.
#include "sheetkit/model/namevaluemap.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// Null and "" both come back as an empty string; a check that has to tell them apart looks at the
// BSTR itself.
std::u16string text(BSTR s) { return s ? std::u16string(s, SysStringLen(s)) : std::u16string(); }

class NameValueMap : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(CNameValueMap::CreateInstance(&map), S_OK); }
  HRESULT set(const char16_t* name, const char16_t* value) {
    // A default-made CComBSTR holds a null BSTR, while one made from u"" holds an empty string, so
    // tests can pass either.
    return map->SetValue(name ? CComBSTR(name) : CComBSTR(), value ? CComBSTR(value) : CComBSTR());
  }
  HRESULT get(const char16_t* name, BSTR* value) { return map->GetValue(name ? CComBSTR(name) : CComBSTR(), value); }
  // Every pair of one enumeration; each name once.
  std::multimap<std::u16string, std::u16string> enumerate() {
    // A multimap, so that a name the enumeration gave twice would show as an extra entry instead
    // of being merged.
    std::multimap<std::u16string, std::u16string> pairs;
    // An empty map makes Reset fail, which here simply means no pairs.
    if (map->Reset() != S_OK) return pairs;
    for (;;) {
      CComBSTR name, value;
      if (map->Next(&name, &value) != S_OK) break;
      pairs.emplace(text(name), value ? text(value) : u"<null>");
    }
    return pairs;
  }
  CComPtr<INameValueMap_Internal> map;
};

TEST_F(NameValueMap, HashRunsOverEveryCodeUnitOfTheString) {
  EXPECT_EQ(CNameValueMap::hashName(nullptr), 0u);
  EXPECT_EQ(CNameValueMap::hashName(CComBSTR(u"")), 0u);
  EXPECT_EQ(CNameValueMap::hashName(CComBSTR(u"ab")), 97u * 33u + 98u);
  const OLECHAR withNul[] = {u'a', 0, u'b'};
  // The length-taking constructor keeps the NUL, so the b after it must count: (97 * 33 + 0) * 33
  // + 98 = 105731.
  EXPECT_EQ(CNameValueMap::hashName(CComBSTR(3, withNul)), (97u * 33u + 0u) * 33u + 98u);
  // 32-bit unsigned arithmetic wraps.
  std::u16string longName(20, u'\xFFFF');
  uint32_t expected = 0;
  for (char16_t c : longName) expected = expected * 33u + c;
  EXPECT_EQ(CNameValueMap::hashName(CComBSTR(longName.c_str())), expected);
}

TEST_F(NameValueMap, OnePairPerNameWithTheLastValueAndCaseDistinctNames) {
  EXPECT_EQ(set(u"gA", u"a.dst"), S_OK);
  EXPECT_EQ(set(u"gA", u"b.dst"), S_OK);
  EXPECT_EQ(set(u"ga", u"lower.dst"), S_OK);
  CComBSTR value;
  EXPECT_EQ(get(u"gA", &value), S_OK);
  EXPECT_EQ(text(value), u"b.dst");
  value.Empty();
  EXPECT_EQ(get(u"ga", &value), S_OK);
  EXPECT_EQ(text(value), u"lower.dst");
  // Three SetValue calls but two pairs: the second gA replaced the first, and ga is a name of its
  // own.
  EXPECT_EQ(enumerate().size(), 2u);

  // A null name and an empty name are the same name.
  EXPECT_EQ(set(nullptr, u"empty"), S_OK);
  value.Empty();
  EXPECT_EQ(get(u"", &value), S_OK);
  EXPECT_EQ(text(value), u"empty");
}

TEST_F(NameValueMap, NullValuesReadBackAsNull) {
  EXPECT_EQ(set(u"gA", u"x"), S_OK);
  EXPECT_EQ(set(u"gA", nullptr), S_OK);
  BSTR value = SysAllocString(u"stale");
  // GetValue overwrites the pointer without freeing what it held, so the stale string is kept here
  // to be freed later.
  BSTR held = value;
  EXPECT_EQ(get(u"gA", &value), S_OK);
  EXPECT_EQ(value, nullptr);
  SysFreeString(held);
  auto pairs = enumerate();
  ASSERT_EQ(pairs.size(), 1u);
  EXPECT_EQ(pairs.begin()->second, u"<null>");
}

TEST_F(NameValueMap, MissingNamesAndEmptyTablesAreRefused) {
  BSTR value = SysAllocString(u"untouched");
  BSTR held = value;
  EXPECT_EQ(get(u"gNone", &value), E_INVALIDARG);
  // Compares pointers, not text: a miss must leave the very same BSTR in place.
  EXPECT_EQ(value, held);
  SysFreeString(held);
  EXPECT_EQ(get(u"gNone", nullptr), E_POINTER);
  EXPECT_EQ(map->RemoveValue(CComBSTR(u"gNone")), E_INVALIDARG);
  EXPECT_EQ(map->Next(nullptr, nullptr), E_FAIL);  // no Reset yet
  EXPECT_EQ(map->Reset(), E_FAIL);                 // empty
  EXPECT_EQ(set(u"gA", u"a"), S_OK);
  EXPECT_EQ(map->Next(nullptr, nullptr), E_FAIL);  // still no Reset
  EXPECT_EQ(map->RemoveValue(CComBSTR(u"gA")), S_OK);
  EXPECT_EQ(get(u"gA", &value), E_INVALIDARG);
}

TEST_F(NameValueMap, EnumerationGivesEveryPairOnceAsTheTableGrows) {
  std::multimap<std::u16string, std::u16string> expected;
  for (int i = 0; i < 200; ++i) {
    // Letter and number of zeros together make each name unique: 0 gives gA0, 26 gives gA00, 199
    // gives gR00000000. The 200 pairs take the table from 17 buckets through 35 and 71 to 143.
    std::u16string name = u"g" + std::u16string(1, static_cast<char16_t>(u'A' + i % 26)) +
                          std::u16string(static_cast<size_t>(i / 26 + 1), u'0');
    std::u16string path = u"C:\\Sets\\" + name + u".dst";
    ASSERT_EQ(set(name.c_str(), path.c_str()), S_OK);
    expected.emplace(name, path);
  }
  EXPECT_EQ(enumerate(), expected);
  EXPECT_EQ(map->Next(nullptr, nullptr), E_FAIL);  // after the last pair

  // Outputs may be null; removing the pair at the cursor goes on after it.
  ASSERT_EQ(map->Reset(), S_OK);
  CComBSTR first;
  ASSERT_EQ(map->Next(&first, nullptr), S_OK);
  ASSERT_EQ(map->Next(nullptr, nullptr), S_OK);
  size_t rest = 0;
  ASSERT_EQ(map->Reset(), S_OK);
  // Nothing has changed the table since the first Reset, so the cursor is back on this pair;
  // removing it must move the cursor on, leaving 200 - 1 = 199 pairs to read.
  ASSERT_EQ(map->RemoveValue(first), S_OK);
  while (map->Next(nullptr, nullptr) == S_OK) ++rest;
  EXPECT_EQ(rest, 199u);
  EXPECT_EQ(map->RemoveAll(), S_OK);
  EXPECT_EQ(map->Reset(), E_FAIL);
}

}  // namespace
