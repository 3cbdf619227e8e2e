/*
 * Checks how the configuration actions read and log CustomActionData, and which names their
 * library exports. The parameterised test pairs each action with each fault, arms the fault with
 * failCall and expects the action to stop with an empty log and untouched files. The plain tests
 * run without the property and look names up in the loaded library.
 */
#include <string>
#include <vector>

#include "setup/tests/action_fixture.h"
#include "setup/tests/config_fixture.h"
#include "win/libloader.h"

namespace mt = standin::msi::test;

namespace {

// One installer call that is made to fail, where skip is how many calls of that kind succeed
// first. With GetProperty, 0 fails the size probe and 1 lets the probe pass and fails the read
// after it.
struct ReadFault {
  const char* name;
  mt::Call call;
  unsigned skip;
};

void PrintTo(const ReadFault& c, std::ostream* os) { *os << c.name; }

struct ActionCase {
  const char* action;
  std::u16string data;
};

void PrintTo(const ActionCase& c, std::ostream* os) { *os << c.action; }

class CfgActionCustomActionData : public setuptest::ConfigFixture,
                                  public ::testing::WithParamInterface<std::tuple<ActionCase, ReadFault>> {};

// Every action reads its parameters the same way: a value that cannot be
// read, or cannot be logged, fails before any file is looked at.
TEST_P(CfgActionCustomActionData, AValueThatCannotBeReadOrLoggedFails) {
  const auto& [action, fault] = GetParam();
  // Every file the four actions need is present and the data is well formed, which leaves the
  // armed fault as the only reason to fail.
  write("Host/config/log4net.conf", "<log4net><appender><file value=\"..\\x\"/></appender></log4net>\n");
  write("Host/config/log4cxx.xml", "<log4j:configuration><appender/></log4j:configuration>\n");
  write("Host/vorn.exe.config", "<configuration><runtime/></configuration>\n");
  write("a.xml", "<p><x/></p>\n");
  write("b.xml", "<p/>\n");
  mt::Session session{{u"CustomActionData", action.data}};
  mt::failCall(fault.call, ERROR_FUNCTION_FAILED, fault.skip);
  EXPECT_EQ(session.run(setuptest::cfgactionsLibrary(), action.action), std::optional<UINT>(ERROR_INSTALL_FAILURE));
  // The value is the first thing an action logs, so a failed read leaves nothing to write and a
  // failed record loses that first line as well.
  EXPECT_TRUE(session.log().empty());
  // Matters most for RecordSetString: the record exists by then and must be closed on the failing
  // path too.
  EXPECT_EQ(mt::openRecords(), 0u);
  for (const char* file : {"Host/config/log4net.conf", "Host/config/log4cxx.xml", "Host/vorn.exe.config", "b.xml"}) {
    EXPECT_FALSE(rewritten(file)) << file;
  }
}

INSTANTIATE_TEST_SUITE_P(Faults, CfgActionCustomActionData,
                         ::testing::Combine(::testing::Values(ActionCase{"AddLog4netPath", u"H:\\Host\\"},
                                                              ActionCase{"AddLog4cxxPath", u"H:\\Host\\"},
                                                              ActionCase{"ModifyVornCfgPath", u"H:\\Host\\;bin"},
                                                              ActionCase{"MergeProvidersXml", u"H:\\a.xml;H:\\b.xml"}),
                                            ::testing::Values(ReadFault{"SizeProbe", mt::Call::GetProperty, 0},
                                                              ReadFault{"SecondRead", mt::Call::GetProperty, 1},
                                                              ReadFault{"LogRecord", mt::Call::CreateRecord, 0},
                                                              ReadFault{"LogText", mt::Call::RecordSetString, 0})),
                         [](const auto& info) {
                           // Joins both parts, as in "AddLog4netPath_SizeProbe"; test names must
                           // be unique and may hold only letters, digits and underscores.
                           return std::string(std::get<0>(info.param).action) + "_" + std::get<1>(info.param).name;
                         });

class CfgActionEntry : public setuptest::ConfigFixture {};

// Without "CustomActionData" the value reads as empty: the relative name
// alone is looked for, and a two-part value lacks its parts.
TEST_F(CfgActionEntry, AMissingPropertyReadsAsEmpty) {
  mt::Session session;
  EXPECT_EQ(session.run(setuptest::cfgactionsLibrary(), "AddLog4netPath"), std::optional<UINT>(ERROR_INSTALL_FAILURE));
  setuptest::expectLog(session, {"", "config\\log4net.conf", "The specified file doesn't exist."});
  // A second session keeps the log of this run apart from the first.
  mt::Session other;
  EXPECT_EQ(other.run(setuptest::cfgactionsLibrary(), "MergeProvidersXml"), std::optional<UINT>(ERROR_INSTALL_FAILURE));
  setuptest::expectLog(other, {"", "The property for MergeProvidersXml is NOT correct."});
}

TEST_F(CfgActionEntry, ExportsOnlyTheActionsAndTheEntryPoint) {
  HMODULE module = LoadLibraryW(setuptest::cfgactionsLibrary().c_str());
  ASSERT_NE(module, nullptr);
  for (const char* name : {"AddLog4netPath", "AddLog4cxxPath", "ModifyVornCfgPath", "MergeProvidersXml", "DllMain"}) {
    EXPECT_NE(GetProcAddress(module, name), nullptr) << name;
  }
  // The Itanium-mangled name of cfgactions::WriteMsiLog(unsigned int, const char16_t*). Keep it in
  // step with the helper's signature, because a name that matches nothing gives null as well.
  EXPECT_EQ(GetProcAddress(module, "_ZN10cfgactions11WriteMsiLogEjPKDs"), nullptr) << "helpers stay inside";
  FreeLibrary(module);
}

}  // namespace
