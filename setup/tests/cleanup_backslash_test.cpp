#include <string>
#include <vector>

#include "setup/tests/action_fixture.h"

namespace mt = standin::msi::test;
using setuptest::logOf;

namespace {

struct BackslashCase {
  const char* name;
  std::u16string value;    // "KPAdminLocation" before; empty for not set
  std::u16string written;  // after; empty for not set
  std::string line;
};

void PrintTo(const BackslashCase& c, std::ostream* os) { *os << c.name; }

class CleanupRemoveLastBackslash : public ::testing::TestWithParam<BackslashCase> {
 protected:
  void TearDown() override { mt::resetFaults(); }
};

TEST_P(CleanupRemoveLastBackslash, StripsOneTrailingBackslash) {
  const BackslashCase& c = GetParam();
  mt::Session session;
  // An empty value leaves the property unset; the action then logs a failure but still returns 0.
  if (!c.value.empty()) session.setProperty(u"KPAdminLocation", c.value);
  EXPECT_EQ(session.run(setuptest::cleanupactionsLibrary(), "RemoveLastBackslash"), std::optional<UINT>(0));
  EXPECT_EQ(setuptest::utf8(session.property(u"KPAdminLocation")), setuptest::utf8(c.written));
  EXPECT_EQ(logOf(session), std::vector<std::string>{c.line});
  EXPECT_EQ(mt::openRecords(), 0u) << "every log record is closed";
}

// At most one backslash goes: two at the end leave "C:\Admin\". A value without one is logged as a
// success as well.
INSTANTIATE_TEST_SUITE_P(
    Values, CleanupRemoveLastBackslash,
    ::testing::Values(BackslashCase{"Trailing", u"C:\\Admin\\", u"C:\\Admin", "Succeed to remove \\ from C:\\Admin."},
                      BackslashCase{"None", u"C:\\Admin", u"C:\\Admin", "Succeed to remove \\ from C:\\Admin."},
                      BackslashCase{"Two", u"C:\\Admin\\\\", u"C:\\Admin\\", "Succeed to remove \\ from C:\\Admin\\."},
                      BackslashCase{"Only", u"\\", u"", "Succeed to remove \\ from ."},
                      BackslashCase{"Empty", u"", u"", "Fail to execute 'RemoveLastBackslash' !"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CleanupRemoveLastBackslashLine, IsCutTo255Characters) {
  const std::u16string folder = u"C:\\" + std::u16string(300, u'a') + u"\\";
  mt::Session session{{u"KPAdminLocation", folder}};
  EXPECT_EQ(session.run(setuptest::cleanupactionsLibrary(), "RemoveLastBackslash"), std::optional<UINT>(0));
  EXPECT_EQ(session.property(u"KPAdminLocation"), folder.substr(0, folder.size() - 1));
  // The folder has 3 + 300 + 1 = 304 characters, and 303 without its last backslash. With 25
  // characters in front and the full stop the line has 329, of which the log keeps the first 255;
  // the property itself is not shortened.
  const std::u16string full = u"Succeed to remove \\ from " + folder.substr(0, folder.size() - 1) + u".";
  ASSERT_EQ(session.log().size(), 1u);
  EXPECT_EQ(session.log()[0], full.substr(0, 255));
}

struct FaultCase {
  const char* name;
  mt::Call call;
  // Calls of this kind that pass before one fails: 0 hits the first GetProperty, 1 the second.
  unsigned skip;
  UINT error;
  std::string line;
};

void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

class CleanupRemoveLastBackslashFaults : public ::testing::TestWithParam<FaultCase> {
 protected:
  void TearDown() override { mt::resetFaults(); }
};

TEST_P(CleanupRemoveLastBackslashFaults, ReturnTheInstallersErrorAndKeepTheValue) {
  const FaultCase& c = GetParam();
  mt::Session session{{u"KPAdminLocation", u"C:\\Admin\\"}};
  mt::failCall(c.call, c.error, c.skip);
  EXPECT_EQ(session.run(setuptest::cleanupactionsLibrary(), "RemoveLastBackslash"), std::optional<UINT>(c.error));
  EXPECT_EQ(session.property(u"KPAdminLocation"), u"C:\\Admin\\");
  // For the failed write the line shows the stripped "C:\Admin" while the property still holds
  // "C:\Admin\".
  EXPECT_EQ(logOf(session), std::vector<std::string>{c.line});
}

INSTANTIATE_TEST_SUITE_P(Calls, CleanupRemoveLastBackslashFaults,
                         ::testing::Values(FaultCase{"Probe", mt::Call::GetProperty, 0, ERROR_INVALID_HANDLE,
                                                     "Fail to execute 'RemoveLastBackslash' !"},
                                           FaultCase{"Read", mt::Call::GetProperty, 1, ERROR_FUNCTION_FAILED,
                                                     "Fail to execute 'RemoveLastBackslash' !"},
                                           FaultCase{"Write", mt::Call::SetProperty, 0, ERROR_FUNCTION_FAILED,
                                                     "Fail to remove \\ from C:\\Admin."}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
