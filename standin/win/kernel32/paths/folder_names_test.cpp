// The folder name index against listing the folder on every lookup: both
// must give the same entry for every name, whatever changed the folder.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <vector>

#include "standin/win/kernel32/files/filetest_fixture.h"
#include "standin/win/kernel32/paths/foldernames.h"

namespace sw = standin::win;
namespace fs = std::filesystem;

// Asks each question twice, through the index and through a fresh listing, so the listing supplies
// the expected answer and the tests need not spell it out for each step.
class FolderNames : public FileTest {
 protected:
  // The switch outlives a single test. Turning it on again here covers tests that switch it off
  // and an ASSERT that leaves expectSameHostPaths while it is off.
  void TearDown() override {
    sw::test::useFolderIndex(true);
    FileTest::TearDown();
  }

  // Every query answered the same with the index and by listing, and the
  // index really serving the folder.
  void expectSameAnswers(const std::string& folder, const char* step) {
    for (const char* name : kQueries) {
      EXPECT_EQ(sw::folderEntryNoCase(folder, name), sw::listFolderEntryNoCase(folder, name))
          << "name " << name << " after " << step;
      EXPECT_EQ(sw::folderEntriesNoCase(folder, name), sw::listFolderEntriesNoCase(folder, name))
          << "name " << name << " after " << step;
    }
    // Without this the comparisons would also pass if each lookup quietly fell back to listing.
    // The count takes no folder, so it shows only that something is indexed.
    EXPECT_GT(sw::test::indexedFolders(), 0u) << step;
  }
  // Host paths of Windows paths, with and without the index.
  void expectSameHostPaths(const char* step) {
    // Some of these files and folders do not exist, at least at first; the conversion must still
    // succeed for them, and both ways must agree on the spelling.
    const char16_t* paths[] = {u"T:\\data\\FILE.TXT", u"T:\\DATA\\sub\\deeper\\x.bin", u"t:\\Data\\SUB\\New.txt",
                               u"T:\\data\\ärger.DAT", u"T:\\nothing\\here.txt", u"T:\\DATA"};
    for (const char16_t* path : paths) {
      std::string indexed, listed;
      DWORD error = 0;
      ASSERT_TRUE(sw::toHostPath(path, indexed, error)) << error;
      // Off for the second conversion only, so that the next path goes through the index again.
      sw::test::useFolderIndex(false);
      ASSERT_TRUE(sw::toHostPath(path, listed, error)) << error;
      sw::test::useFolderIndex(true);
      EXPECT_EQ(indexed, listed) << u8(path) << " after " << step;
    }
  }

  // The escapes are UTF-8 spellings of Ä, ä, Ÿ and ÿ, whose case pairs lie outside ASCII.
  // "missing" is never created, and names such as "child.txt" match only after a later step.
  static constexpr const char* kQueries[] = {
      "file.txt", "FILE.TXT", "File.Txt", "missing",   "sub",      "SUB",     "\xc3\x84RGER.dat", "\xc3\xa4rger.dat",
      "\xc5\xb8",  "\xc3\xbf", ".",        "..",        "new.tmp",  "NEW.TMP", "twin.txt",          "TWIN.TXT",
      "moved.TXT", "MOVED.txt", "deeper",  "DEEPER",   "child.txt"};
};

// The steps build on each other: each changes the folder as the previous one left it, so
// reordering or removing one can break those after it.
TEST_F(FolderNames, IndexAnswersAsListingThroughEveryKindOfChange) {
  makeFolder("Data/Sub/Deeper");
  put("Data/File.TXT");
  const std::string data = host("Data");
  expectSameAnswers(data, "first listing");
  expectSameHostPaths("first listing");

  struct Step {
    const char* what;
    // A plain function pointer, so the lambdas cannot capture the fixture and get the folder as an
    // argument instead.
    void (*change)(const std::string& data);
  } steps[] = {
      {"a file made behind the stand-in", [](const std::string& d) { std::ofstream(d + "/\xc3\xa4rger.dat") << 1; }},
      {"a file made through CreateFileW",
       [](const std::string&) {
         HANDLE h = CreateFileW(u"T:\\data\\New.Tmp", GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
         ASSERT_NE(h, INVALID_HANDLE_VALUE);
         CloseHandle(h);
       }},
      {"the same name in another case, opened through CreateFileW",
       [](const std::string&) {
         // OPEN_ALWAYS opens New.Tmp if the name is matched without case; a missed match would
         // create a second entry beside it.
         HANDLE h = CreateFileW(u"T:\\DATA\\NEW.TMP", GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS, 0, nullptr);
         ASSERT_NE(h, INVALID_HANDLE_VALUE);
         CloseHandle(h);
       }},
      {"a rename", [](const std::string& d) { fs::rename(d + "/New.Tmp", d + "/Moved.txt"); }},
      {"a file removed", [](const std::string& d) { fs::remove(d + "/File.TXT"); }},
      {"the file made again in another case", [](const std::string& d) { std::ofstream(d + "/file.TXT") << 2; }},
      {"a folder made and removed",
       [](const std::string& d) {
         // Changes two folders in one step, one gaining an entry and the other losing one, which
         // is why the loop below checks Sub as well.
         fs::create_directory(d + "/DEEPER");
         fs::remove(d + "/Sub/Deeper");
       }},
      {"a second upper-case ÿ", [](const std::string& d) { std::ofstream(d + "/\xc5\xb8") << 3; }},
      {"two entries whose names differ only in case",
       [](const std::string& d) {
         // The queries "twin.txt" and "TWIN.TXT" equal neither spelling, so the index has to pick
         // the same twin as the listing does.
         std::ofstream(d + "/Twin.txt") << 4;
         std::ofstream(d + "/TWIN.txt") << 5;
       }},
      {"a change while two names differ only in case", [](const std::string& d) { std::ofstream(d + "/other") << 6; }},
      {"one of the twins removed", [](const std::string& d) { fs::remove(d + "/Twin.txt"); }},
      {"a file moved in from elsewhere",
       [](const std::string& d) {
         // Created outside and renamed in, so the entry appears in the folder without a file being
         // created there.
         std::ofstream(d + "/../Outside") << 7;
         fs::rename(d + "/../Outside", d + "/Child.TXT");
       }},
      {"a file moved out", [](const std::string& d) { fs::rename(d + "/Child.TXT", d + "/../Outside"); }},
  };
  for (const Step& step : steps) {
    step.change(data);
    expectSameAnswers(data, step.what);
    expectSameAnswers(data + "/Sub", step.what);
    expectSameHostPaths(step.what);
  }
}

TEST_F(FolderNames, FolderMovedOrReplacedUnderItsPath) {
  makeFolder("Data");
  put("Data/A.txt");
  const std::string data = host("Data");
  // This first lookup gives the index a chance to take in the folder before it is moved.
  EXPECT_EQ(sw::folderEntryNoCase(data, "a.TXT"), "A.txt");
  // The indexed folder moves away; a new one with other entries takes its path.
  fs::rename(data, host("Old"));
  makeFolder("Data");
  put("Data/b.TXT");
  // A name without a match comes back as it was asked, so an answer equal to the query means that
  // A.txt is no longer seen here.
  EXPECT_EQ(sw::folderEntryNoCase(data, "a.TXT"), "a.TXT");
  EXPECT_EQ(sw::folderEntryNoCase(data, "B.txt"), "b.TXT");
  EXPECT_EQ(sw::folderEntryNoCase(host("Old"), "A.TXT"), "A.txt");
  // Removed and made again.
  fs::remove_all(data);
  makeFolder("Data");
  put("Data/C.txt");
  EXPECT_EQ(sw::folderEntryNoCase(data, "b.txt"), "b.txt");
  EXPECT_EQ(sw::folderEntryNoCase(data, "c.TXT"), "C.txt");
  // A folder that is gone, and a file in place of a folder.
  fs::remove_all(data);
  EXPECT_EQ(sw::folderEntryNoCase(data, "c.txt"), "c.txt");
  // Now a plain file has the folder's path; the lookup must still hand the name back.
  put("Data");
  EXPECT_EQ(sw::folderEntryNoCase(data, "c.txt"), "c.txt");
}

TEST_F(FolderNames, ChangesOfAForkedChildReachTheParent) {
  makeFolder("Data");
  const std::string data = host("Data");
  // Looked up before the fork, so the child starts with whatever index state the parent has built.
  EXPECT_EQ(sw::folderEntryNoCase(data, "child.txt"), "child.txt");
  pid_t child = fork();
  if (child == 0) {
    // The child reads no notification meant for its parent.
    bool ok = sw::folderEntryNoCase(data, "CHILD.TXT") == "CHILD.TXT";
    std::ofstream(data + "/Child.txt") << 1;
    ok = ok && sw::folderEntryNoCase(data, "CHILD.TXT") == "Child.txt";
    // _exit skips the exit handlers and stream buffers inherited from the parent. The exit code
    // carries the verdict, because a failed EXPECT in the child would not be recorded in the
    // parent.
    _exit(ok ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(sw::folderEntryNoCase(data, "child.TXT"), "Child.txt");
}

TEST_F(FolderNames, MoreChangesThanTheQueueHoldsStillGiveTheListing) {
  int queued = 0;
  std::ifstream("/proc/sys/fs/inotify/max_queued_events") >> queued;
  // The limit bounds the number of files made below; an unreadable setting leaves 0 and skips the
  // test too.
  if (queued <= 0 || queued > 100000) GTEST_SKIP() << "notification queue of " << queued << " events";
  makeFolder("Data");
  const std::string data = host("Data");
  EXPECT_EQ(sw::folderEntryNoCase(data, "f0"), "f0");
  // The `<=` makes one file more than the queue holds: a limit of 16384 gives F0 to F16384. No
  // lookup runs inside the loop.
  for (int i = 0; i <= queued; ++i) {
    std::string name = data + "/F" + std::to_string(i);
    close(::open(name.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644));
  }
  const std::string last = "f" + std::to_string(queued);
  // Checks the last file, then the first, then a name never made, so losing either end of the
  // changes would show.
  EXPECT_EQ(sw::folderEntryNoCase(data, last), "F" + std::to_string(queued));
  EXPECT_EQ(sw::folderEntryNoCase(data, "f0"), "F0");
  EXPECT_EQ(sw::folderEntryNoCase(data, "f-1"), "f-1");
}

TEST_F(FolderNames, IndexTurnedOffListsEveryTime) {
  makeFolder("Data");
  put("Data/Name.txt");
  EXPECT_EQ(sw::folderEntryNoCase(host("Data"), "NAME.TXT"), "Name.txt");
  EXPECT_GT(sw::test::indexedFolders(), 0u);
  sw::test::useFolderIndex(false);
  // Switching off drops what was indexed at once, and the lookup below must not build it again.
  EXPECT_EQ(sw::test::indexedFolders(), 0u);
  put("Data/Other.txt");
  EXPECT_EQ(sw::folderEntryNoCase(host("Data"), "other.TXT"), "Other.txt");
  EXPECT_EQ(sw::test::indexedFolders(), 0u);
}
