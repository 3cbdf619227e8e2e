/*
 * Runs the "ModifyVornCfgPath" custom action on H:\Host\vorn.exe.config and checks the result, the
 * log and the file. The data is a folder and a probing path joined by a semicolon; the action puts
 * the path in front of the privatePath value and then sets gcServer to true. The helpers build the
 * XML before and after from the same pieces, so that an expected text differs from its input just
 * where an edit is due. The tests at the end make the file read-only to tell a failed save of the
 * first edit from one of the second.
 */
#include <string>
#include <vector>

#include "setup/tests/action_fixture.h"
#include "setup/tests/config_fixture.h"

namespace mt = standin::msi::test;
using setuptest::expectLog;

namespace {

// The argument is placed as it stands in front of the closing tag, so it has to bring its own
// indentation and line end.
std::string config(const std::string& runtime) {
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<configuration>\n" + runtime + "</configuration>\n";
}

const std::string kProbing = R"(    <assemblyBinding xmlns="urn:schemas-microsoft-com:asm.v1">
      <probing privatePath="lib"/>
    </assemblyBinding>
)";

const std::string kGcFalse = "    <gcServer enabled=\"false\"/>\n";

std::string runtime(const std::string& content) { return "  <runtime>\n" + content + "  </runtime>\n"; }

struct VornCase {
  const char* name;
  std::u16string data;  // "CustomActionData"
  std::string content;  // of H:\Host\vorn.exe.config
  std::string after;    // afterwards; empty when it is not rewritten
  UINT result;
  std::vector<std::string> log;
};

void PrintTo(const VornCase& c, std::ostream* os) { *os << c.name; }

class CfgActionModifyVornCfgPath : public setuptest::ConfigFixture, public ::testing::WithParamInterface<VornCase> {};

TEST_P(CfgActionModifyVornCfgPath, ExtendsTheProbingPathAndSwitchesOnServerCollection) {
  const VornCase& c = GetParam();
  const std::string file = "Host/vorn.exe.config";
  write(file, c.content);
  mt::Session session{{u"CustomActionData", c.data}};
  EXPECT_EQ(session.run(setuptest::cfgactionsLibrary(), "ModifyVornCfgPath"), std::optional<UINT>(c.result));
  expectLog(session, c.log);
  // An empty after asks for two things: the old date, so no save took place, and the old bytes.
  if (c.after.empty()) {
    EXPECT_FALSE(rewritten(file));
    EXPECT_EQ(read(file), setuptest::crlf(c.content));
  } else {
    EXPECT_EQ(read(file), setuptest::crlf(c.after));
  }
}

// Both edits have work to do on this file: "lib" has to be extended and the collector is off.
const std::string kFull = config(runtime(kProbing + kGcFalse));

// The quote that ends the first raw literal and the one that starts the second belong to the XML
// and enclose the path; probing("lib") would equal kProbing.
std::string probing(const std::string& path) {
  return R"(    <assemblyBinding xmlns="urn:schemas-microsoft-com:asm.v1">
      <probing privatePath=")" +
         path + R"("/>
    </assemblyBinding>
)";
}

const std::string kGcTrue = "    <gcServer enabled=\"true\"/>\n";

// The split is at the first semicolon, so "H:\Host\;x;y" gives the folder "H:\Host\" and the path
// "x;y". The path is joined to the old value with one semicolon whether or not it ends in one:
// "bin" and "bin;" both turn "lib" into "bin;lib". A refusal is logged right after the whole data,
// before the parts. A file without runtime or without privatePath is no failure: a message is
// logged and the result is 0.
INSTANTIATE_TEST_SUITE_P(
    Values, CfgActionModifyVornCfgPath,
    ::testing::Values(
        VornCase{"AddsThePathInFront",
                 u"H:\\Host\\;bin",
                 kFull,
                 config(runtime(probing("bin;lib") + kGcTrue)),
                 0,
                 {"H:\\Host\\;bin", "H:\\Host\\", "bin"}},
        VornCase{"KeepsTheSeparatorOfThePath",
                 u"H:\\Host\\;bin;",
                 kFull,
                 config(runtime(probing("bin;lib") + kGcTrue)),
                 0,
                 {"H:\\Host\\;bin;", "H:\\Host\\", "bin;"}},
        VornCase{"SplitsAtTheFirstSeparator",
                 u"H:\\Host\\;x;y",
                 kFull,
                 config(runtime(probing("x;y;lib") + kGcTrue)),
                 0,
                 {"H:\\Host\\;x;y", "H:\\Host\\", "x;y"}},
        // A new element goes after the parent's last child, its closing white space included.
        VornCase{"AddsTheMissingElementLast",
                 u"H:\\Host\\;bin",
                 config(runtime(kProbing)),
                 config("  <runtime>\n" + probing("bin;lib") + "  <gcServer enabled=\"true\"/></runtime>\n"),
                 0,
                 {"H:\\Host\\;bin", "H:\\Host\\", "bin"}},
        VornCase{"WithoutRuntimeLeavesTheFile",
                 u"H:\\Host\\;bin",
                 config("  <startup/>\n"),
                 "",
                 0,
                 {"H:\\Host\\;bin", "H:\\Host\\", "bin", "XPath didn't exist!"}},
        VornCase{"WithoutPrivatePathStillSetsTheCollector",
                 u"H:\\Host\\;bin",
                 config(runtime("    <assemblyBinding>\n      <probing/>\n    </assemblyBinding>\n" + kGcFalse)),
                 config(runtime("    <assemblyBinding>\n      <probing/>\n    </assemblyBinding>\n" + kGcTrue)),
                 0,
                 {"H:\\Host\\;bin", "H:\\Host\\", "bin", "Exception happened!"}},
        VornCase{"NoSeparatorIsRefused",
                 u"H:\\Host\\",
                 kFull,
                 "",
                 ERROR_INSTALL_FAILURE,
                 {"H:\\Host\\", "The property for ModifyVornCfgPath is NOT correct."}},
        VornCase{"AnEmptyFolderIsRefused",
                 u";bin",
                 kFull,
                 "",
                 ERROR_INSTALL_FAILURE,
                 {";bin", "The property for ModifyVornCfgPath is NOT correct."}},
        VornCase{"AnEmptyPathIsRefused",
                 u"H:\\Host\\;",
                 kFull,
                 "",
                 ERROR_INSTALL_FAILURE,
                 {"H:\\Host\\;", "The property for ModifyVornCfgPath is NOT correct."}},
        VornCase{"AMissingFileFails",
                 u"H:\\Other\\;bin",
                 kFull,
                 "",
                 ERROR_INSTALL_FAILURE,
                 {"H:\\Other\\;bin", "H:\\Other\\", "bin", "The specified file doesn't exist."}},
        VornCase{"MalformedXmlFails",
                 u"H:\\Host\\;bin",
                 "<configuration><runtime></configuration>\n",
                 "",
                 ERROR_INSTALL_FAILURE,
                 {"H:\\Host\\;bin", "H:\\Host\\", "bin", "Failed to load the specified file.", "<reason>"}}),
    [](const auto& info) { return std::string(info.param.name); });

class CfgActionModifyVornCfgPathFiles : public setuptest::ConfigFixture {};

// A probing path that cannot be saved fails the action before the collector
// edit, instead of passing for done.
TEST_F(CfgActionModifyVornCfgPathFiles, AFileThatCannotBeSavedFails) {
  write("Host/vorn.exe.config", kFull);
  makeReadOnly("Host/vorn.exe.config");
  mt::Session session{{u"CustomActionData", u"H:\\Host\\;bin"}};
  EXPECT_EQ(session.run(setuptest::cfgactionsLibrary(), "ModifyVornCfgPath"),
            std::optional<UINT>(ERROR_INSTALL_FAILURE));
  // The same "Exception happened!" goes with result 0 when privatePath is absent; here the save
  // failed, and the result tells the two apart. No line from AddNode follows, so the collector
  // edit was not reached.
  expectLog(session, {"H:\\Host\\;bin", "H:\\Host\\", "bin", "Exception happened!"});
  EXPECT_FALSE(rewritten("Host/vorn.exe.config"));
}

// The collector edit fails on its own save when the probing path has nothing
// to save.
TEST_F(CfgActionModifyVornCfgPathFiles, ACollectorEditThatCannotBeSavedFails) {
  // The probing element has no privatePath, so the first edit logs its exception and saves
  // nothing; gcServer is absent, so the second edit has an element to add and runs into the
  // read-only file.
  const std::string content = config(runtime("    <assemblyBinding>\n      <probing/>\n    </assemblyBinding>\n"));
  write("Host/vorn.exe.config", content);
  makeReadOnly("Host/vorn.exe.config");
  mt::Session session{{u"CustomActionData", u"H:\\Host\\;bin"}};
  EXPECT_EQ(session.run(setuptest::cfgactionsLibrary(), "ModifyVornCfgPath"),
            std::optional<UINT>(ERROR_INSTALL_FAILURE));
  expectLog(session, {"H:\\Host\\;bin", "H:\\Host\\", "bin", "Exception happened!", "Exception happened in AddNode!"});
  EXPECT_EQ(read("Host/vorn.exe.config"), setuptest::crlf(content));
}

}  // namespace
