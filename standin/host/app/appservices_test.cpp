/*
 * Tests the application services through the functions an application calls, after the test
 * functions have set what the host should answer. The host's state is shared by the whole process,
 * so the fixture resets it around each test. Several tests also go back to the default at the end,
 * to show that a replacement, an override or an absent value leaves nothing behind. Returned
 * strings are compared as std::u16string, by their text and not by their address.
 */
#include "host/appservices.h"

#include <gtest/gtest.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <string>
#include <thread>

#include "standin/host/rx/testing.h"
#include "standin/win/kernel32/paths/pathmap.h"
#include "standin/win/testing.h"

namespace {

namespace test = standin::host::test;

class HostAppServices : public ::testing::Test {
 protected:
  // Reset before as well as after, so that a test does not depend on what ran earlier in the
  // process.
  void SetUp() override { test::reset(); }
  void TearDown() override {
    test::reset();
    // The drive table has a reset of its own; without it the drive R mapped below would remain for
    // later tests.
    standin::win::test::resetPaths();
  }
};

// An application's own services, as the host installs them.
class RecordingServices : public OvDbHostApplicationServices {
 public:
  // The built-in services answer false after a reset, so true shows that the call reached this
  // object.
  bool userBreak(bool) const override { return true; }
};

TEST_F(HostAppServices, FatalErrorRecordsTheFormattedMessageAndThrows) {
  OvDbHostApplicationServices* services = ovdbHostApplicationServices();
  ASSERT_NE(services, nullptr);
  // The message has to be formatted before the throw, as the recorded text is checked next.
  EXPECT_THROW(services->fatalError(u"Unable to load %s resource file.", u"OvDb"), standin::host::FatalError);
  EXPECT_EQ(test::fatalMessages(), std::vector<std::u16string>{u"Unable to load OvDb resource file."});
}

TEST_F(HostAppServices, CurrentServicesCanBeReplacedOrAbsent) {
  OvDbHostApplicationServices* builtIn = ovdbHostApplicationServices();
  EXPECT_TRUE(builtIn->isKindOf(OvDbHostApplicationServices::desc()));
  RecordingServices own;
  // The object is on the stack and is not owned by the host, so it has to be replaced before the
  // test ends, as happens below.
  test::setHostApplicationServices(&own);
  EXPECT_EQ(ovdbHostApplicationServices(), &own);
  EXPECT_TRUE(ovdbHostApplicationServices()->userBreak(true));
  test::setHostApplicationServices(nullptr);
  EXPECT_EQ(ovdbHostApplicationServices(), nullptr);
  test::useDefaultHostApplicationServices();
  // The same object as at the start, not a new one.
  EXPECT_EQ(ovdbHostApplicationServices(), builtIn);
}

TEST_F(HostAppServices, UserBreakIsAnsweredAfterTheGivenQueries) {
  OvDbHostApplicationServices* services = ovdbHostApplicationServices();
  EXPECT_FALSE(services->userBreak());
  // One query has been made, so the limit becomes 1 + 2 = 3: queries 2 and 3 get false, 4 and 5
  // get true.
  test::answerUserBreak(true, 2);
  EXPECT_FALSE(services->userBreak(true));
  EXPECT_FALSE(services->userBreak(true));
  EXPECT_TRUE(services->userBreak(true));
  EXPECT_TRUE(services->userBreak(true));
  EXPECT_EQ(test::userBreakQueryCount(), 5);
  test::answerUserBreak(false);
  EXPECT_FALSE(services->userBreak());
}

TEST_F(HostAppServices, RootFoldersFailUntilTheHostHasThem) {
  OvDbHostApplicationServices* services = ovdbHostApplicationServices();
  // A marker that shows that a failed call leaves the caller's pointer alone.
  const WCHAR* folder = u"unchanged";
  EXPECT_EQ(services->getLocalRootFolder(folder), Vorn::eNotApplicable);
  EXPECT_EQ(services->getRoamableRootFolder(folder), Vorn::eNotApplicable);
  EXPECT_EQ(std::u16string(folder), u"unchanged");
  test::setRootFolders(u"C:\\Local\\", u"C:\\Roaming\\");
  ASSERT_EQ(services->getLocalRootFolder(folder), Vorn::eOK);
  EXPECT_EQ(std::u16string(folder), u"C:\\Local\\");
  ASSERT_EQ(services->getRoamableRootFolder(folder), Vorn::eOK);
  EXPECT_EQ(std::u16string(folder), u"C:\\Roaming\\");
}

TEST_F(HostAppServices, DatabaseRegistryKeyCanBeChangedOrAbsentUntilReset) {
  EXPECT_EQ(std::u16string(ovrxNucleodbRegistryKey()), u"SOFTWARE\\Orvane\\Nucleodb\\R19.1");
  test::setNucleodbRegistryKey(u"SOFTWARE\\Other");
  EXPECT_EQ(std::u16string(ovrxNucleodbRegistryKey()), u"SOFTWARE\\Other");
  test::setNucleodbRegistryKey(nullptr);
  EXPECT_EQ(ovrxNucleodbRegistryKey(), nullptr);
  test::reset();
  EXPECT_EQ(std::u16string(ovrxNucleodbRegistryKey()), u"SOFTWARE\\Orvane\\Nucleodb\\R19.1");
}

TEST_F(HostAppServices, ResourceFolderIsTheBinFolderInWindowsForm) {
  const std::u16string expected = standin::win::toWindowsPath(HF_BIN_DIR) + u"\\";
  // Copied at once, because the returned pointer lasts only until the next call.
  const std::u16string folder = ovdbGetResourceFolder();
  EXPECT_EQ(folder, expected);
  EXPECT_EQ(folder.substr(0, 3), u"C:\\");
  EXPECT_EQ(folder.back(), u'\\');
}

TEST_F(HostAppServices, ResourceFolderFollowsTheDriveTableAndTheOverride) {
  // The bin folder is now the root of a drive, whose form must end in one backslash and not two.
  standin::win::test::mapDrive(u'R', HF_BIN_DIR);
  EXPECT_EQ(std::u16string(ovdbGetResourceFolder()), u"R:\\");
  test::setResourceFolder(u"D:\\Program Files\\Host\\en-US");
  EXPECT_EQ(std::u16string(ovdbGetResourceFolder()), u"D:\\Program Files\\Host\\en-US\\");
  // An empty folder removes the override, so the mapped drive shows again.
  test::setResourceFolder(u"");
  EXPECT_EQ(std::u16string(ovdbGetResourceFolder()), u"R:\\");
}

// The kernel's thread id, which for the main thread equals the process id.
DWORD currentThreadId() { return static_cast<DWORD>(syscall(SYS_gettid)); }

TEST_F(HostAppServices, MainThreadIsTheProcessThreadUnlessOverridden) {
  EXPECT_EQ(ovdbGetMainThreadId(), currentThreadId());
  DWORD other = 0;
  // Joined at once, so that the id has been written before it is read.
  std::thread([&other] { other = currentThreadId(); }).join();
  EXPECT_NE(ovdbGetMainThreadId(), other);
  test::setMainThreadId(other);
  EXPECT_EQ(ovdbGetMainThreadId(), other);
  // Zero removes the override and is not itself taken as a thread id.
  test::setMainThreadId(0);
  EXPECT_EQ(ovdbGetMainThreadId(), currentThreadId());
}

}  // namespace
