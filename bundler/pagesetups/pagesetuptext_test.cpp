// The page-setup text: "template|name;name" split into the template
// path and the trimmed names.
#include <gtest/gtest.h>

#include "bundler/pagesetups/pagesetupsreplacer.h"
#include "standin/common/text.h"

namespace {

// Converts the names to UTF-8 so that they compare with plain literals and print readably when a
// check fails.
std::vector<std::string> u8(const std::vector<std::u16string>& names) {
  std::vector<std::string> out;
  for (const std::u16string& name : names) out.push_back(standin::toUtf8(name));
  return out;
}

// Each row pairs a text with the expected result, path and names; the rows differ in where
// separators, blanks and duplicates stand.
TEST(PageSetupText, SplitsTemplateAndTrimmedNames) {
  struct Case {
    const char16_t* text;
    bool ok;
    std::string templatePath;
    std::vector<std::string> names;
  } cases[] = {
      {u"T:\\t.dwg|A;B", true, "T:\\t.dwg", {"A", "B"}},
      {u"||T:\\t.dwg|| A ;;B |ignored", true, "T:\\t.dwg", {"A", "B"}},  // leading and doubled separators skipped
      {u"T:\\t.dwg", true, "T:\\t.dwg", {}},                             // no "|": no page setups
      {u"T:\\t.dwg|A; ;B", true, "T:\\t.dwg", {"A"}},                    // a blank name ends the list
      {u"T:\\t.dwg|A;A", true, "T:\\t.dwg", {"A", "A"}},                 // twice stays twice
  };
  for (const Case& c : cases) {
    std::u16string templatePath;
    // Starts with an old name, so a row passes only if the parser replaces the list and does not
    // append to it.
    std::vector<std::u16string> names{u"old"};
    EXPECT_EQ(bundler::parsePageSetupSpec(c.text, templatePath, names), c.ok) << standin::toUtf8(c.text);
    EXPECT_EQ(standin::toUtf8(templatePath), c.templatePath);
    EXPECT_EQ(u8(names), c.names) << standin::toUtf8(c.text);
  }
}

// A text with nothing but separators has no first segment, so the parser returns before it writes
// to either output.
TEST(PageSetupText, AnEmptyTemplatePathLeavesTheNames) {
  for (const char16_t* text : {u"", u"|", u"|||"}) {
    // Both outputs hold a value beforehand, which makes any write visible.
    std::u16string templatePath = u"kept";
    std::vector<std::u16string> names{u"old"};
    EXPECT_FALSE(bundler::parsePageSetupSpec(text, templatePath, names));
    EXPECT_EQ(standin::toUtf8(templatePath), "kept");
    EXPECT_EQ(u8(names), std::vector<std::string>{"old"});
  }
}

}  // namespace
