// The report's resource strings: every id is in bundlerRes, and each
// formatted one takes the arguments the report passes, in their order.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "bundler/module/resourcelib.h"
#include "standin/common/text.h"

namespace {

// The conversion letters of a printf format, in order ("%%" skipped).
std::string conversions(const std::u16string& format) {
  std::string letters;
  for (size_t at = 0; at + 1 < format.size(); ++at) {
    if (format[at] != u'%') continue;
    if (format[at + 1] == u'%') {
      ++at;
      continue;
    }
    letters.push_back(static_cast<char>(format[at + 1]));
    ++at;
  }
  return letters;
}

TEST(ReportStrings, EveryIdIsThereAndTakesItsArguments) {
  // What each formatted string is given; an explanation given the product
  // name may use it or not ("s?"), any other string takes nothing.
  const std::map<unsigned, std::string> formatted = {
      {53, "ss"},  {54, "s"},   {58, "s"},    {68, "s?"},   {74, "ss?"},  {76, "s?"},  {81, "ss"},
      {117, "sss"}, {173, "s"}, {174, "ds"},  {175, "ds"},  {50, "ss"},   {65, "ss"},  {134, "s?"},
      {141, "s?"}, {69, "s?"},  {78, "s?"},   {80, "s?"},   {110, "s?"},  {111, "s?"}, {128, "s?"},
      {129, "s?"}, {131, "s?"}, {132, "s?"},  {169, "s?"},  {170, "s?"},
  };
  std::vector<unsigned> ids;
  const std::pair<unsigned, unsigned> ranges[] = {{7, 9},     {11, 28},   {50, 50},   {53, 62},   {65, 84},
                                                  {104, 104}, {109, 111}, {116, 124}, {127, 134}, {140, 141},
                                                  {150, 150}, {152, 152}, {155, 165}, {168, 170}, {173, 175}};
  for (const auto& [first, last] : ranges) {
    for (unsigned id = first; id <= last; ++id) ids.push_back(id);
  }
  EXPECT_EQ(ids.size(), 94u);
  for (unsigned id : ids) {
    const std::u16string text = OvDwgDepends::loadBundlerString(id);
    EXPECT_FALSE(text.empty()) << id;
    const std::string letters = conversions(text);
    const auto expected = formatted.find(id);
    if (expected == formatted.end()) {
      EXPECT_EQ(letters, "") << id;
    } else if (expected->second.back() == '?') {
      // The optional last argument: all of it or all but the last.
      const std::string all = expected->second.substr(0, expected->second.size() - 1);
      EXPECT_TRUE(letters == all || letters == all.substr(0, all.size() - 1)) << id << " " << letters;
    } else {
      EXPECT_EQ(letters, expected->second) << id;
    }
  }
}

}  // namespace
