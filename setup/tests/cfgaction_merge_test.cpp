#include <string>
#include <vector>

#include "setup/tests/action_fixture.h"
#include "setup/tests/config_fixture.h"

namespace mt = standin::msi::test;
using setuptest::expectLog;

namespace {

// The root's first child is the white space before the first provider, a line end and two spaces.
// In the merge it lands behind the line end that closes the children of kSecond, which gives the
// blank line in kMerged.
const std::string kFirst = R"(<?xml version="1.0" encoding="utf-8"?>
<providers>
  <provider name="A"/>
  <!-- the second one -->
  <provider name="B"><option value="1"/></provider>
</providers>
)";

const std::string kSecond = R"(<?xml version="1.0" encoding="utf-8"?>
<providers>
  <provider name="Own"/>
</providers>
)";

// The first file's children, white space and comment included, follow the
// second file's own children in their order.
const std::string kMerged = R"(<?xml version="1.0" encoding="utf-8"?>
<providers>
  <provider name="Own"/>

  <provider name="A"/>
  <!-- the second one -->
  <provider name="B"><option value="1"/></provider>
</providers>
)";

// The log up to the start of the merge: the data as passed, its two parts, then the message. The
// cases refused for their data do not use it, because there the refusal follows the first line at
// once.
const std::vector<std::string> kBegin = {"H:\\a.xml;H:\\b.xml", "H:\\a.xml", "H:\\b.xml", "MergeXmls begins."};

// begun({}) is the bare start, so a successful merge is expected to log nothing after "MergeXmls
// begins."
std::vector<std::string> begun(std::vector<std::string> more) {
  std::vector<std::string> lines = kBegin;
  lines.insert(lines.end(), more.begin(), more.end());
  return lines;
}

struct MergeCase {
  const char* name;
  std::u16string data;
  std::string first;   // content of H:\a.xml, empty for no file
  std::string second;  // content of H:\b.xml, empty for no file
  std::string merged;  // H:\b.xml afterwards, empty when it is not rewritten
  UINT result;
  std::vector<std::string> log;
};

void PrintTo(const MergeCase& c, std::ostream* os) { *os << c.name; }

class CfgActionMergeProvidersXml : public setuptest::ConfigFixture, public ::testing::WithParamInterface<MergeCase> {};

TEST_P(CfgActionMergeProvidersXml, MovesTheFirstRootsChildrenIntoTheSecond) {
  const MergeCase& c = GetParam();
  // An empty string stands for a missing file, so a case cannot ask for a file of zero length.
  if (!c.first.empty()) write("a.xml", c.first);
  if (!c.second.empty()) write("b.xml", c.second);
  mt::Session session{{u"CustomActionData", c.data}};
  EXPECT_EQ(session.run(setuptest::cfgactionsLibrary(), "MergeProvidersXml"), std::optional<UINT>(c.result));
  expectLog(session, c.log);
  // last_write_time throws for a missing path, so the checks of a file that was not written are
  // skipped, here and by the early return for b.xml.
  if (!c.first.empty()) {
    EXPECT_FALSE(rewritten("a.xml")) << "the first file is never written";
    EXPECT_EQ(read("a.xml"), setuptest::crlf(c.first));
  }
  if (c.second.empty()) return;
  if (c.merged.empty()) {
    EXPECT_FALSE(rewritten("b.xml"));
    EXPECT_EQ(read("b.xml"), setuptest::crlf(c.second));
  } else {
    EXPECT_EQ(read("b.xml"), setuptest::crlf(c.merged));
  }
}

// The log tells two kinds of failure apart: data that lacks a second part is refused before
// "MergeXmls begins.", while a missing, malformed or mismatched file is reported after it.
INSTANTIATE_TEST_SUITE_P(
    Values, CfgActionMergeProvidersXml,
    ::testing::Values(MergeCase{"KeepsTheChildOrder", u"H:\\a.xml;H:\\b.xml", kFirst, kSecond, kMerged, 0, begun({})},
                      MergeCase{"AnEmptyFirstRootAddsNothing", u"H:\\a.xml;H:\\b.xml", "<providers/>\n", kSecond,
                                kSecond, 0, begun({})},
                      MergeCase{"RootNamesDifferingInCaseFail", u"H:\\a.xml;H:\\b.xml", kFirst,
                                "<Providers>\n  <provider name=\"Own\"/>\n</Providers>\n", "", ERROR_INSTALL_FAILURE,
                                begun({"The root node names of two xml files are not identical"})},
                      MergeCase{"AMissingFirstFileFails", u"H:\\a.xml;H:\\b.xml", "", kSecond, "",
                                ERROR_INSTALL_FAILURE, begun({"The specified file doesn't exist."})},
                      MergeCase{"AMissingSecondFileFails", u"H:\\a.xml;H:\\b.xml", kFirst, "", "",
                                ERROR_INSTALL_FAILURE, begun({"The specified file doesn't exist."})},
                      MergeCase{"AMalformedFirstFileFails", u"H:\\a.xml;H:\\b.xml", "<providers>\n", kSecond, "",
                                ERROR_INSTALL_FAILURE, begun({"Failed to load the specified file.", "<reason>"})},
                      MergeCase{"AMalformedSecondFileFails", u"H:\\a.xml;H:\\b.xml", kFirst,
                                "<providers><x></providers>\n", "", ERROR_INSTALL_FAILURE,
                                begun({"Failed to load the specified file.", "<reason>"})},
                      MergeCase{"NoSeparatorIsRefused",
                                u"H:\\a.xml",
                                kFirst,
                                kSecond,
                                "",
                                ERROR_INSTALL_FAILURE,
                                {"H:\\a.xml", "The property for MergeProvidersXml is NOT correct."}},
                      MergeCase{"AnEmptySecondPartIsRefused",
                                u"H:\\a.xml;",
                                kFirst,
                                kSecond,
                                "",
                                ERROR_INSTALL_FAILURE,
                                {"H:\\a.xml;", "The property for MergeProvidersXml is NOT correct."}}),
    [](const auto& info) { return std::string(info.param.name); });

class CfgActionMergeProvidersXmlFiles : public setuptest::ConfigFixture {};

TEST_F(CfgActionMergeProvidersXmlFiles, AnUnreadableSecondFileFails) {
  write("a.xml", kFirst);
  write("b.xml", kSecond);
  // The file exists here, so the expected log has the load message and not the one for a missing
  // file.
  standin::win::test::failOpens(u"H:\\b.xml", 1, ERROR_SHARING_VIOLATION);
  mt::Session session{{u"CustomActionData", u"H:\\a.xml;H:\\b.xml"}};
  EXPECT_EQ(session.run(setuptest::cfgactionsLibrary(), "MergeProvidersXml"),
            std::optional<UINT>(ERROR_INSTALL_FAILURE));
  expectLog(session, begun({"Failed to load the specified file.", "<reason>"}));
  EXPECT_FALSE(rewritten("a.xml"));
  EXPECT_FALSE(rewritten("b.xml"));
}

TEST_F(CfgActionMergeProvidersXmlFiles, ASecondFileThatCannotBeSavedFails) {
  write("a.xml", kFirst);
  write("b.xml", kSecond);
  // Has to follow write(), which opens the file for output. Both files still load, so the failure
  // comes at the save, and the second file's content must survive it.
  makeReadOnly("b.xml");
  mt::Session session{{u"CustomActionData", u"H:\\a.xml;H:\\b.xml"}};
  EXPECT_EQ(session.run(setuptest::cfgactionsLibrary(), "MergeProvidersXml"),
            std::optional<UINT>(ERROR_INSTALL_FAILURE));
  expectLog(session, begun({"Exception happened in MergeXmls."}));
  EXPECT_EQ(read("b.xml"), setuptest::crlf(kSecond));
  EXPECT_FALSE(rewritten("a.xml"));
}

}  // namespace
