// The path mapping's cache of folders whose names were matched without case:
// it answers as the walk does, through changes made by another process (seen
// by the folders' times) and by the stand-in itself (dropped at once).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "standin/win/foldercache.h"
#include "standin/win/pathmap.h"
#include "standin/win/testing.h"
#include "win/fileapi.h"

extern char** environ;

namespace sw = standin::win;
namespace fs = std::filesystem;

namespace {

// Runs a program of the machine as a process of its own; true on exit 0.
bool runElsewhere(std::vector<std::string> arguments) {
  std::vector<char*> argv;
  for (std::string& a : arguments) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t child = 0;
  if (posix_spawnp(&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return false;
  int status = 0;
  return waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Sets a folder's modification time a minute back, as a folder last changed
// long before it is looked at.
void ageFolder(const fs::path& folder) {
  timespec times[2] = {{0, UTIME_OMIT}, {time(nullptr) - 60, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, folder.c_str(), times, 0), 0);
}

class PathCache : public ::testing::Test {
 protected:
  void SetUp() override {
    sw::test::resetPaths();
    sw::test::usePathCache(false);
    sw::test::usePathCache(true);
    root = fs::temp_directory_path() / ("pathcache_" + std::to_string(getpid()));
    fs::create_directories(root / "Data" / "Sub");
    sw::test::mapDrive(u'D', root.string());
    ageFolder(root);
    ageFolder(root / "Data");
  }
  void TearDown() override {
    sw::test::resetPaths();
    sw::test::usePathCache(true);
    fs::remove_all(root);
  }
  // The host path now, and the same through the walk alone.
  std::string mapped(const std::u16string& path) {
    std::string host;
    DWORD error = 0;
    EXPECT_TRUE(sw::toHostPath(path, host, error)) << error;
    return host;
  }
  std::string walked(const std::u16string& path) {
    sw::test::usePathCache(false);
    std::string host = mapped(path);
    sw::test::usePathCache(true);
    return host;
  }
  fs::path root;
};

TEST_F(PathCache, AnotherProcessChangingADecidingFolderIsSeen) {
  const std::u16string path = u"D:\\DATA\\SUB\\new.txt";
  EXPECT_EQ(mapped(path), (root / "Data" / "Sub" / "new.txt").string());
  EXPECT_EQ(sw::test::cachedFolders(), 1u);
  EXPECT_EQ(mapped(path), (root / "Data" / "Sub" / "new.txt").string());

  // A folder spelled as asked appears beside the one matched without case:
  // the name now means it, though the old folder is still there.
  ASSERT_TRUE(runElsewhere({"mkdir", "-p", (root / "DATA" / "Sub").string()}));
  EXPECT_EQ(mapped(path), (root / "DATA" / "Sub" / "new.txt").string());
  EXPECT_EQ(mapped(path), walked(path));

  // The folder it resolved to replaced by another of the same names.
  ageFolder(root);
  ageFolder(root / "DATA");
  const std::u16string other = u"D:\\data\\SUB\\x";
  EXPECT_EQ(mapped(other), walked(other));
  ASSERT_TRUE(runElsewhere({"mv", (root / "DATA" / "Sub").string(), (root / "DATA" / "Old").string()}));
  ASSERT_TRUE(runElsewhere({"mkdir", (root / "DATA" / "sub").string()}));
  EXPECT_EQ(mapped(other), walked(other));
}

TEST_F(PathCache, TheStandInsOwnChangesDropWhatTheyDecide) {
  const std::u16string path = u"D:\\data\\sub\\f.txt";
  EXPECT_EQ(mapped(path), (root / "Data" / "Sub" / "f.txt").string());
  ASSERT_EQ(sw::test::cachedFolders(), 1u);
  // Made through the stand-in in a folder that decided the entry.
  ASSERT_TRUE(CreateDirectoryW(u"D:\\Other", nullptr));
  EXPECT_EQ(sw::test::cachedFolders(), 0u);
  // A folder changed a moment ago cannot tell a change within the same tick
  // of its clock by its time: nothing is kept for it.
  EXPECT_EQ(mapped(path), (root / "Data" / "Sub" / "f.txt").string());
  EXPECT_EQ(sw::test::cachedFolders(), 0u);
  ageFolder(root);
  EXPECT_EQ(mapped(path), (root / "Data" / "Sub" / "f.txt").string());
  EXPECT_EQ(sw::test::cachedFolders(), 1u);
  // Changes elsewhere leave it.
  ASSERT_TRUE(CreateDirectoryW(u"D:\\Data\\Sub\\Inner", nullptr));
  EXPECT_EQ(sw::test::cachedFolders(), 1u);
  ASSERT_TRUE(MoveFileW(u"D:\\Other", u"D:\\Moved"));
  EXPECT_EQ(sw::test::cachedFolders(), 0u);
}

TEST_F(PathCache, FoldersSpelledAsAskedNeedNoEntry) {
  EXPECT_EQ(mapped(u"D:\\Data\\Sub\\missing.txt"), (root / "Data" / "Sub" / "missing.txt").string());
  std::ofstream(root / "Data" / "Sub" / "Named.TXT") << "x";
  EXPECT_EQ(mapped(u"D:\\Data\\Sub\\named.txt"), (root / "Data" / "Sub" / "Named.TXT").string());
  EXPECT_EQ(sw::test::cachedFolders(), 0u);
}

}  // namespace
