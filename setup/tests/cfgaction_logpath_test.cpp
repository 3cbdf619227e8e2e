#include <string>
#include <vector>

#include "setup/tests/action_fixture.h"
#include "setup/tests/config_fixture.h"

namespace mt = standin::msi::test;
using setuptest::expectLog;

namespace {

// The first value holds "..\" twice and the second appender holds it again, so replacing more than
// the first match in the first node would show in the comparison.
const std::string kLog4net = R"(<?xml version="1.0" encoding="utf-8"?>
<log4net>
  <appender name="Main" type="RollingFileAppender">
    <file value="..\logs\..\host.log"/>
    <appendToFile value="true"/>
  </appender>
  <appender name="Second" type="FileAppender">
    <file value="..\second.log"/>
  </appender>
</log4net>
)";

// The path has no "..\" in it, which the action reports but does not treat as a failure.
const std::string kLog4netNoPattern = R"(<log4net>
  <appender name="Main">
    <file value="logs\host.log"/>
  </appender>
</log4net>
)";

// The pattern stands in a layout element instead of a file element, so a replacement across the
// whole text would be noticed.
const std::string kLog4netNoFile = R"(<log4net>
  <appender name="Main">
    <layout value="..\pattern"/>
  </appender>
</log4net>
)";

// The pattern sits in the name attribute and there is no value attribute: the node is found, but
// there is nothing to edit.
const std::string kLog4netNoValue = R"(<log4net>
  <appender name="Main">
    <file name="..\logs\host.log"/>
  </appender>
</log4net>
)";

// The appender element is not closed, so the text is not well-formed XML.
const std::string kLog4netMalformed = R"(<log4net>
  <appender name="Main">
    <file value="..\logs\host.log"/>
</log4net>
)";

// The MaxFileSize parameter comes first and carries the pattern too, so the action has to choose
// the param element by its name attribute and not by position.
const std::string kLog4cxx = R"(<?xml version="1.0" encoding="UTF-8"?>
<log4j:configuration xmlns:log4j="http://jakarta.apache.org/log4j/">
  <appender name="Host" class="org.apache.log4j.RollingFileAppender">
    <param name="MaxFileSize" value="..\5MB"/>
    <param name="File" value="..\logs\host.log"/>
  </appender>
</log4j:configuration>
)";

// Replaces the first occurrence only. The text must contain it, since replace() throws
// std::out_of_range when find() returns npos. Callers include the quotes in the search text, so
// that a whole attribute value is matched.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
  text.replace(text.find(from), from.size(), to);
  return text;
}

struct LogConfigCase {
  const char* name;
  const char* action;
  std::string file;     // below H:, empty for none
  std::string content;  // of the file
  std::string after;    // the file afterwards, empty when it is not rewritten
  UINT result;
  std::vector<std::string> log;
};

void PrintTo(const LogConfigCase& c, std::ostream* os) { *os << c.name; }

class CfgActionLogPath : public setuptest::ConfigFixture, public ::testing::WithParamInterface<LogConfigCase> {};

// The install folder is H:\Host\; the configuration files lie below it.
TEST_P(CfgActionLogPath, PointsTheLogFileAtTheInstallFolder) {
  const LogConfigCase& c = GetParam();
  // Without a file name nothing is written, which is how a case sets up a missing file.
  if (!c.file.empty()) write(c.file, c.content);
  mt::Session session{{u"CustomActionData", u"H:\\Host\\"}};
  EXPECT_EQ(session.run(setuptest::cfgactionsLibrary(), c.action), std::optional<UINT>(c.result));
  expectLog(session, c.log);
  EXPECT_EQ(mt::openRecords(), 0u);
  if (c.file.empty()) return;
  // An empty text means two things are checked: no rewrite took place, and the content is still
  // the input. The constants have bare line feeds while the file reads back with CRLF, hence
  // crlf() on the expected side.
  if (c.after.empty()) {
    EXPECT_FALSE(rewritten(c.file));
    EXPECT_EQ(read(c.file), setuptest::crlf(c.content));
  } else {
    EXPECT_EQ(read(c.file), setuptest::crlf(c.after));
  }
}

const char* const kNetFile = "Host/config/log4net.conf";

std::vector<std::string> log4net(std::vector<std::string> more) {
  std::vector<std::string> lines = {"H:\\Host\\", "H:\\Host\\config\\log4net.conf"};
  lines.insert(lines.end(), more.begin(), more.end());
  return lines;
}

// In the first case "..\logs\..\host.log" becomes "H:\Host\logs\..\host.log": the leading three
// characters give way to the folder and the inner "..\" stays. A missing pattern or node still
// ends with result 0 and the success line, whereas a node without a value stops right after
// loading, with neither.
INSTANTIATE_TEST_SUITE_P(
    Log4net, CfgActionLogPath,
    ::testing::Values(
        LogConfigCase{"ReplacesTheFirstPatternOfTheFirstNodeOnly", "AddLog4netPath", kNetFile, kLog4net,
                      replaced(kLog4net, R"("..\logs\..\host.log")", R"("H:\Host\logs\..\host.log")"), 0,
                      log4net({"Load the specified file successful.", "..\\logs\\..\\host.log", "Found the pattern.",
                               "H:\\Host\\logs\\..\\host.log", "Append install path successful."})},
        LogConfigCase{
            "WithoutThePatternLeavesTheFile", "AddLog4netPath", kNetFile, kLog4netNoPattern, "", 0,
            log4net({"Load the specified file successful.", "logs\\host.log",
                     "Didn't find the pattern in old attribute.", "..\\", "Append install path successful."})},
        LogConfigCase{"WithoutTheNodeLeavesTheFile", "AddLog4netPath", kNetFile, kLog4netNoFile, "", 0,
                      log4net({"Load the specified file successful.", "Using xpath select single node failed.",
                               "log4net/appender/file", "Append install path successful."})},
        LogConfigCase{"ANodeWithoutValueFails", "AddLog4netPath", kNetFile, kLog4netNoValue, "", ERROR_INSTALL_FAILURE,
                      log4net({"Load the specified file successful."})},
        LogConfigCase{"AMissingFileFails", "AddLog4netPath", "", "", "", ERROR_INSTALL_FAILURE,
                      log4net({"The specified file doesn't exist."})},
        LogConfigCase{"MalformedXmlFails", "AddLog4netPath", kNetFile, kLog4netMalformed, "", ERROR_INSTALL_FAILURE,
                      log4net({"Failed to load the specified file.", "<reason>"})}),
    [](const auto& info) { return std::string(info.param.name); });

// The second case does write a file, but under the log4net name, so the action must miss its own
// file and leave the other one alone.
INSTANTIATE_TEST_SUITE_P(
    Log4cxx, CfgActionLogPath,
    ::testing::Values(LogConfigCase{"ReplacesThePatternOfTheFileParameter",
                                    "AddLog4cxxPath",
                                    "Host/config/log4cxx.xml",
                                    kLog4cxx,
                                    replaced(kLog4cxx, R"("..\logs\host.log")", R"("H:\Host\logs\host.log")"),
                                    0,
                                    {"H:\\Host\\", "H:\\Host\\config\\log4cxx.xml",
                                     "Load the specified file successful.", "..\\logs\\host.log", "Found the pattern.",
                                     "H:\\Host\\logs\\host.log", "Append install path successful."}},
                      LogConfigCase{
                          "AMissingFileFails",
                          "AddLog4cxxPath",
                          "Host/config/log4net.conf",
                          kLog4cxx,
                          "",
                          ERROR_INSTALL_FAILURE,
                          {"H:\\Host\\", "H:\\Host\\config\\log4cxx.xml", "The specified file doesn't exist."}}),
    [](const auto& info) { return std::string(info.param.name); });

class CfgActionLogPathFiles : public setuptest::ConfigFixture {};

TEST_F(CfgActionLogPathFiles, AnUnreadableFileFailsAndStaysAsItWas) {
  write(kNetFile, kLog4net);
  // The file is there, so the action gets past its existence check and fails on loading, with
  // another message than for a missing file.
  standin::win::test::failOpens(u"H:\\Host\\config\\log4net.conf", 1, ERROR_ACCESS_DENIED);
  mt::Session session{{u"CustomActionData", u"H:\\Host\\"}};
  EXPECT_EQ(session.run(setuptest::cfgactionsLibrary(), "AddLog4netPath"), std::optional<UINT>(ERROR_INSTALL_FAILURE));
  expectLog(session, log4net({"Failed to load the specified file.", "<reason>"}));
  EXPECT_FALSE(rewritten(kNetFile));
}

TEST_F(CfgActionLogPathFiles, AFileThatCannotBeSavedFailsWithoutTheSuccessLine) {
  write(kNetFile, kLog4net);
  // Must follow the write above. The file can still be read, so the run fails only on saving.
  makeReadOnly(kNetFile);
  mt::Session session{{u"CustomActionData", u"H:\\Host\\"}};
  EXPECT_EQ(session.run(setuptest::cfgactionsLibrary(), "AddLog4netPath"), std::optional<UINT>(ERROR_INSTALL_FAILURE));
  // The new value is logged before the save, so its line appears although the file keeps the old
  // one; only the success line is missing.
  expectLog(session, log4net({"Load the specified file successful.", "..\\logs\\..\\host.log", "Found the pattern.",
                              "H:\\Host\\logs\\..\\host.log"}));
  EXPECT_FALSE(rewritten(kNetFile));
  EXPECT_EQ(read(kNetFile), setuptest::crlf(kLog4net));
}

// The folder is joined to the relative name as it stands.
TEST_F(CfgActionLogPathFiles, AFolderWithoutBackslashIsJoinedAsItStands) {
  write(kNetFile, kLog4net);
  // "H:\Host" and "config\log4net.conf" give "H:\Hostconfig\log4net.conf", so the file written
  // above is not found. Whoever sets the data must end the folder with a backslash.
  mt::Session session{{u"CustomActionData", u"H:\\Host"}};
  EXPECT_EQ(session.run(setuptest::cfgactionsLibrary(), "AddLog4netPath"), std::optional<UINT>(ERROR_INSTALL_FAILURE));
  expectLog(session, {"H:\\Host", "H:\\Hostconfig\\log4net.conf", "The specified file doesn't exist."});
}

}  // namespace
