/*
 * Loads a small library from the test program's own folder, runs its exports against a fresh
 * session and checks the result, the properties and the log.
 */
#include <gtest/gtest.h>

#include "standin/msi/test_paths.h"
#include "standin/msi/testing.h"

namespace mt = standin::msi::test;

namespace {

const std::u16string library = mt::besideTestProgram("msitestaction.dll");

TEST(MsiRunAction, CallsTheExportWithTheSessionAndReturnsItsResult) {
  mt::Session session{{u"Source", u"C:\\Host\\"}};
  EXPECT_EQ(session.run(library, "CopySource"), std::optional<UINT>(0));
  EXPECT_EQ(session.property(u"Target"), u"C:\\Host\\");
  EXPECT_EQ(session.log(), std::vector<std::u16string>{u"copied C:\\Host\\"});
  // An action that ran and failed gives its error code, unlike nullopt for one that never ran.
  EXPECT_EQ(session.run(library, "Fail"), std::optional<UINT>(ERROR_INSTALL_FAILURE));
}

TEST(MsiRunAction, AMissingLibraryOrExportRunsNothing) {
  // With "Source" set, CopySource would write "Target" and a log line if it ran, so their absence
  // shows that it didn't.
  mt::Session session{{u"Source", u"x"}};
  EXPECT_EQ(session.run(library, "NoSuchAction"), std::nullopt);
  EXPECT_EQ(session.run(mt::besideTestProgram("nosuchlibrary.dll"), "CopySource"), std::nullopt);
  EXPECT_FALSE(session.hasProperty(u"Target"));
  EXPECT_TRUE(session.log().empty());
}

}  // namespace
