/*
 * Checks the translation between Windows and host paths against a real folder tree. Before each
 * test the fixture maps D: to a fresh temporary folder and \\server\share to its Data subfolder,
 * then makes D:\Data the current directory, so the expected results follow from that setup.
 * Mappings and current directory belong to the whole process, which is why they are reset on both
 * sides of a test.
 */
#include "standin/win/kernel32/paths/pathmap.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "standin/common/text.h"
#include "standin/win/testing.h"
#include "win/errors.h"

namespace sw = standin::win;

class PathMap : public ::testing::Test {
 protected:
  void SetUp() override {
    sw::test::resetPaths();
    // The process id keeps test processes that run at the same time out of each other's folders.
    root = std::filesystem::temp_directory_path() / ("pathmap_" + std::to_string(getpid()));
    std::filesystem::create_directories(root / "Data" / "Sub");
    std::ofstream(root / "Data" / "File.TXT") << "x";
    sw::test::mapDrive(u'D', root.string());
    sw::test::mapShare(u"server", u"share", (root / "Data").string());
    // This comes after mapDrive because the path is on D: and needs that mapping.
    DWORD err = 0;
    ASSERT_TRUE(sw::setCurrentDirectory(u"D:\\Data", err)) << err;
  }
  void TearDown() override {
    sw::test::resetPaths();
    std::filesystem::remove_all(root);
  }
  std::filesystem::path root;
};

// Relative inputs build on D:\Data, so "..\y" gives D:\y, while "E:rel" starts at the root of E:
// because the current directory is on another drive. Surplus ".." stops at the root, and the
// "\\?\" input must come back untouched.
TEST_F(PathMap, CanonicalFormsFollowWindowsRules) {
  struct Case {
    std::u16string in;
    std::u16string out;
  } cases[] = {
      {u"D:\\a\\b\\..\\c", u"D:\\a\\c"},
      {u"D:/a/./b//c", u"D:\\a\\b\\c"},
      {u"D:\\..\\..\\x", u"D:\\x"},
      {u"d:\\a\\", u"d:\\a\\"},
      {u"x.txt", u"D:\\Data\\x.txt"},
      {u"..\\y", u"D:\\y"},
      {u"\\top", u"D:\\top"},
      {u"D:rel", u"D:\\Data\\rel"},
      {u"E:rel", u"E:\\rel"},
      {u"D:\\name. . ", u"D:\\name"},
      {u"\\\\srv\\shr\\a\\..\\b", u"\\\\srv\\shr\\b"},
      {u"\\\\?\\D:\\a\\..\\b", u"\\\\?\\D:\\a\\..\\b"},
  };
  for (const auto& c : cases) {
    std::u16string full;
    DWORD err = 0;
    ASSERT_TRUE(sw::canonicalPath(c.in, full, err)) << standin::toUtf8(c.in);
    EXPECT_EQ(standin::toUtf8(full), standin::toUtf8(c.out)) << "input " << standin::toUtf8(c.in);
  }
}

TEST_F(PathMap, HostPathsMatchNamesWithoutCase) {
  std::string host;
  DWORD err = 0;
  ASSERT_TRUE(sw::toHostPath(u"d:\\DATA\\file.txt", host, err));
  EXPECT_EQ(host, (root / "Data" / "File.TXT").string());
  // "sub" takes the spelling of the existing Sub folder, while new.txt does not exist and keeps
  // the spelling it was given.
  ASSERT_TRUE(sw::toHostPath(u"\\\\SERVER\\Share\\sub\\new.txt", host, err));
  EXPECT_EQ(host, (root / "Data" / "Sub" / "new.txt").string());
  EXPECT_EQ(standin::toUtf8(sw::toWindowsPath((root / "Data" / "File.TXT").string())), "D:\\Data\\File.TXT");
  EXPECT_EQ(standin::toUtf8(sw::toWindowsPath("/usr/lib")), "C:\\usr\\lib");
  EXPECT_EQ(standin::toUtf8(sw::toWindowsPath(root.string())), "D:\\");
}

TEST_F(PathMap, BadPathsGiveWindowsErrors) {
  std::string host;
  DWORD err = 0;
  EXPECT_FALSE(sw::toHostPath(u"Q:\\nothing", host, err));
  EXPECT_EQ(err, static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
  EXPECT_FALSE(sw::toHostPath(u"\\\\nobody\\none\\x", host, err));
  EXPECT_EQ(err, static_cast<DWORD>(ERROR_BAD_NETPATH));
  // The 300 letters alone exceed MAX_PATH, and there is no "\\?\" prefix to lift the limit.
  EXPECT_FALSE(sw::toHostPath(u"D:\\" + std::u16string(300, u'a'), host, err));
  EXPECT_EQ(err, static_cast<DWORD>(ERROR_FILENAME_EXCED_RANGE));
  EXPECT_FALSE(sw::toHostPath(u"", host, err));
  EXPECT_EQ(err, static_cast<DWORD>(ERROR_INVALID_NAME));
  EXPECT_FALSE(sw::setCurrentDirectory(u"D:\\Data\\File.TXT", err));
  EXPECT_EQ(err, static_cast<DWORD>(ERROR_DIRECTORY));
}
