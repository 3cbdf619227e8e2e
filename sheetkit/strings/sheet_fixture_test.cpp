/*
 * Builds the simulated machine in a temporary host folder and registers it with the test
 * framework, which calls SetUp before the first test and TearDown after the last. SetUp works from
 * the bottom up: host folders, then drives and shares on top of them, then special folders and
 * environment variables that name paths there, and finally clock and network. TearDown resets
 * those registries and then deletes the folders.
 */
#include "sheetkit/strings/sheet_fixture.h"
#include "sheetkit/strings/reachability.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "host/appservices.h"
#include "sheetkit/strings/knownfolders.h"
#include "standin/host/rx/testing.h"
#include "standin/win/testing.h"
#include "win/fileapi.h"
#include "win/shlobj.h"
#include "win/system.h"

namespace {

namespace test = standin::win::test;

// Filled by SetUp; until then driveD() and otherShare() return empty texts.
std::string root;
std::string folderD;
std::string folderOther;

// Registration happens during static initialisation, before main runs the tests. The framework
// owns the object and deletes it, so nothing here may do so.
[[maybe_unused]] auto* machine = ::testing::AddGlobalTestEnvironment(new SheetMachine);

}  // namespace

void putHostFile(const std::string& path, const std::string& content) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  // The temporary stream closes at the end of the statement, so the content is written when the
  // function returns. An existing file is replaced.
  std::ofstream(path, std::ios::binary) << content;
}

const std::string& SheetMachine::driveD() { return folderD; }
const std::string& SheetMachine::otherShare() { return folderOther; }

void SheetMachine::removeFolders() {
  // With an error code remove_all reports failure without throwing, and folders already gone are
  // no error.
  std::error_code ignored;
  std::filesystem::remove_all(root, ignored);
}

void SheetMachine::SetUp() {
  // mkdtemp writes the generated name over the X's, so this must be a writable array.
  char folder[] = "/tmp/hf_sheet_XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  root = folder;
  folderD = root + "/d";
  folderOther = root + "/other";
  for (const char* sub : {"/d/Data/Sets", "/d/Users/a/Documents/sets", "/d/Users/a/AppData/Local",
                          "/d/Users/a/AppData/Roaming", "/d/Host/Roaming", "/d/Temp", "/d/Proj", "/e", "/other"})
    std::filesystem::create_directories(root + sub);
  putHostFile(folderD + "/Proj/a.dwg");

  test::setComputerName(u"PC");
  // The process takes its own computer name once, as a real process would:
  // fixtures that rename the computer later do not change it.
  isComputerReachable(u"PC");
  // The drives come before the current directory and the published shares, which are given as D:
  // paths.
  test::mapDrive(u'D', folderD);
  test::mapDrive(u'E', root + "/e");
  ASSERT_TRUE(SetCurrentDirectoryW(u"D:\\"));
  ASSERT_TRUE(test::publishShare(u"Data", u"D:\\Data"));
  ASSERT_TRUE(test::publishShare(u"Docs", u"D:\\Users\\a\\Documents"));
  // The share is mapped to its host folder before Y: and Z: are connected to it.
  test::mapShare(u"OTHER", u"s", folderOther);
  ASSERT_TRUE(test::mapNetworkDrive(u'Y', u"\\\\OTHER\\s"));
  ASSERT_TRUE(test::mapNetworkDrive(u'Z', u"\\\\OTHER\\s"));

  test::setSpecialFolder(CSIDL_PROFILE, u"D:\\Users\\a");
  test::setSpecialFolder(CSIDL_PERSONAL, u"D:\\Users\\a\\Documents");
  test::setSpecialFolder(CSIDL_LOCAL_APPDATA, u"D:\\Users\\a\\AppData\\Local");
  test::setSpecialFolder(CSIDL_APPDATA, u"D:\\Users\\a\\AppData\\Roaming");
  test::setSpecialFolder(CSIDL_DESKTOP, u"");
  standin::host::test::setRootFolders(u"D:\\Users\\a\\AppData\\Local\\", u"D:\\Host\\Roaming\\");
  // The module registered the host's roots at load, when the host had none.
  registerHostRootFolders();

  SetEnvironmentVariableW(u"TMP", u"D:\\Temp");
  SetEnvironmentVariableW(u"TEMP", u"D:\\Temp");
  SetEnvironmentVariableW(u"PROJ", u"D:\\Proj");
  SetEnvironmentVariableW(u"PROJLIST", u"D:\\Proj;D:\\Other");
  SetEnvironmentVariableW(u"PROJFILE", u"D:\\Proj\\a.dwg");

  // Tests that set another clock return to these values.
  test::useManualClock(0x01D5000000000000ULL, 100000);
  test::useSimulatedEcho(true);
  test::addHostName("OTHER", "192.0.2.7");
  // QUIET resolves, but no echo answer is set for its address, so requests to it time out.
  test::addHostName("QUIET", "192.0.2.8");
  test::setEchoAnswer("192.0.2.7", test::EchoAnswer::Reply);
}

void SheetMachine::TearDown() {
  test::resetWinsock();
  test::resetNetwork();
  test::resetSpecialFolders();
  test::useRealClock();
  standin::host::test::reset();
  test::resetPaths();
  removeFolders();
}
