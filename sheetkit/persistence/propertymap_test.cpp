// The property map against a plain ordered map of the same names under
// VarBstrCmp: the same entries in the same order and the same finds, however
// the names arrive and whether or not the map keeps its hash index.
#include "sheetkit/persistence/propertymap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

// Twenty fixed names mix case, prefixes, accents and embedded NULs; the rest are P, a letter and a
// digit, so i = 0 gives PA0 and i = 27 gives PB1. The generated names repeat after 260, more than
// the tests ask for. A count below twenty cuts the fixed list short.
std::vector<std::u16string> variedNames(size_t count) {
  std::vector<std::u16string> names = {u"Name",    u"name",    u"NAME",    u"nAme",    u"Na", u"Nam", u"Name ",
                                       u"N\u00e9", u"N\u00c9", u"n\u00ff", u"N\u0178", u"",   u"\0x", u"Na\0me",
                                       u"Z",       u"a",       u"_",       u"1",       u"10", u"9"};
  // Built from a bare literal, these two would end at their NUL, so they are set again with
  // explicit lengths.
  names[12] = std::u16string(u"\0x", 2);
  names[13] = std::u16string(u"Na\0me", 5);
  for (size_t i = 0; names.size() < count; ++i)
    names.push_back(u"P" + std::u16string(1, static_cast<char16_t>(u'A' + i % 26)) +
                    std::u16string(1, static_cast<char16_t>(u'0' + i / 26 % 10)));
  names.resize(count);
  return names;
}

CComBSTR bstrOf(const std::u16string& text) { return CComBSTR(static_cast<int>(text.size()), text.data()); }

// Inserts in the given order into both; values are told apart by their lVal.
void expectSameAsLiteral(const std::vector<std::u16string>& order, const std::vector<std::u16string>& probes) {
  ovsm::PropertyMap map;
  std::map<CComBSTR, LONG, ovsm::BstrLess> literal;
  LONG next = 0;
  for (const std::u16string& name : order) {
    CComBSTR key = bstrOf(name);
    VARIANT* value = ovsm::newValue();
    value->vt = VT_I4;
    value->lVal = ++next;
    map.insert(key, value);
    literal.insert_or_assign(key, next);
  }
  // The loop below advances both maps together, and equal sizes keep expected from running past
  // its end.
  ASSERT_EQ(map.size(), literal.size());
  auto expected = literal.begin();
  for (const auto& [name, value] : map) {
    EXPECT_EQ(ovsm::bstrEqual(name, expected->first), true);
    EXPECT_EQ(value->lVal, expected->second);
    ++expected;
  }
  for (const std::u16string& probe : probes) {
    CComBSTR key = bstrOf(probe);
    VARIANT* found = map.find(key);
    auto want = literal.find(key);
    ASSERT_EQ(found != nullptr, want != literal.end()) << probe.size();
    if (found) {
      EXPECT_EQ(found->lVal, want->second);
    }
  }
  // Erasing every other name keeps both in step.
  bool odd = false;
  for (const std::u16string& probe : probes) {
    // Skips the first, third and fifth probe and erases the ones between. Probes that were never
    // inserted must be reported as absent by both maps.
    if ((odd = !odd)) continue;
    CComBSTR key = bstrOf(probe);
    EXPECT_EQ(map.erase(key), literal.erase(key) == 1);
  }
  for (const std::u16string& probe : probes) {
    CComBSTR key = bstrOf(probe);
    EXPECT_EQ(map.find(key) != nullptr, literal.count(key) == 1);
  }
  EXPECT_EQ(map.size(), literal.size());
}

TEST(PropertyMap, AgreesWithAnOrderedMapInAnyArrivalOrderSmallOrLarge) {
  // The fixed seed gives the same shuffles on each run, so a failing order comes back.
  std::mt19937 random(7);
  for (size_t count : {size_t{5}, ovsm::PropertyMap::kIndexedSize, ovsm::PropertyMap::kIndexedSize + 1, size_t{200}}) {
    std::vector<std::u16string> names = variedNames(count);
    // These begin with the same names and go on for thirty more, so finds are tried for present
    // and for missing names.
    std::vector<std::u16string> probes = variedNames(count + 30);
    probes.push_back(u"absent");
    std::vector<std::u16string> sorted = names;
    std::sort(sorted.begin(), sorted.end(),
              [](const std::u16string& a, const std::u16string& b) { return ovsm::BstrLess()(bstrOf(a), bstrOf(b)); });
    std::vector<std::u16string> reversed(sorted.rbegin(), sorted.rend());
    std::vector<std::u16string> shuffled = names;
    std::shuffle(shuffled.begin(), shuffled.end(), random);
    // Names given twice replace their values.
    std::vector<std::u16string> twice = shuffled;
    twice.insert(twice.end(), sorted.begin(), sorted.begin() + static_cast<long>(count / 2));
    for (const auto* order : {&sorted, &reversed, &shuffled, &twice}) expectSameAsLiteral(*order, probes);
  }
}

TEST(PropertyMap, EraseValueAndClearFreeExactlyTheirEntries) {
  ovsm::PropertyMap map;
  std::vector<VARIANT*> values;
  for (const std::u16string& name : variedNames(40)) {
    values.push_back(ovsm::newValue());
    map.insert(bstrOf(name), values.back());
  }
  // The empty name and one starting with NUL are the same name.
  ASSERT_EQ(map.size(), 39u);
  // Slot 25 holds PF0 and slot 26 PG0, both still owned by the map. Slot 11, the empty name, was
  // freed when the name starting with NUL replaced it, so its pointer must not be used.
  EXPECT_TRUE(map.eraseValue(values[25]));
  // The search compares addresses without reading the value, so a pointer freed by the first call
  // simply finds no match.
  EXPECT_FALSE(map.eraseValue(values[25]));
  EXPECT_EQ(map.find(bstrOf(variedNames(40)[25])), nullptr);
  EXPECT_EQ(map.find(bstrOf(variedNames(40)[26])), values[26]);
  map.clear();
  EXPECT_TRUE(map.empty());
  EXPECT_EQ(map.find(bstrOf(variedNames(40)[26])), nullptr);
  // A cleared map must take names again, now without the index that its 39 entries had built.
  VARIANT* again = ovsm::newValue();
  map.insert(bstrOf(u"Name"), again);
  EXPECT_EQ(map.find(bstrOf(u"Name")), again);
}

}  // namespace
