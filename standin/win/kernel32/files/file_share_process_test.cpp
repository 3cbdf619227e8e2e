// The share rules between processes: an open in a child process refuses the
// opens, deletes and moves here that Windows would refuse, and stops
// refusing when the child ends; moves can be made to fail and write through;
// the delete-on-close files of a killed child go when the next process starts.
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include "standin/win/kernel32/files/filetest_fixture.h"

namespace {

using HeldElsewhere = standin::win::test::FileHeldElsewhere;

class ShareBetweenProcesses : public FileTest {
 protected:
  static DWORD openError(DWORD access, DWORD share) {
    HANDLE file = CreateFileW(u"T:\\f.txt", access, share, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return GetLastError();
    CloseHandle(file);
    return 0;
  }
};

constexpr DWORD kAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

TEST_F(ShareBetweenProcesses, AnOpenElsewhereRefusesWhatItDeniesAndWhatItDoes) {
  struct Case {
    DWORD heldAccess, heldShare, access, share, error;
  };
  const Case cases[] = {
      // A reader that denies writes: others may read, not write.
      {GENERIC_READ, FILE_SHARE_READ, GENERIC_READ, kAll, 0},
      {GENERIC_READ, FILE_SHARE_READ, GENERIC_WRITE, kAll, ERROR_SHARING_VIOLATION},
      // A reader that shares all: an open that denies reading is refused.
      {GENERIC_READ, kAll, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_WRITE, ERROR_SHARING_VIOLATION},
      {GENERIC_READ, kAll, GENERIC_READ | GENERIC_WRITE, kAll, 0},
      // An exclusive writer: nobody else reads.
      {GENERIC_READ | GENERIC_WRITE, 0, GENERIC_READ, kAll, ERROR_SHARING_VIOLATION},
      // An open without data access takes no part.
      {FILE_READ_ATTRIBUTES, 0, GENERIC_READ | GENERIC_WRITE, 0, 0},
  };
  for (const Case& c : cases) {
    put("f.txt", "data");
    HeldElsewhere held(u"T:\\f.txt", c.heldAccess, c.heldShare);
    ASSERT_TRUE(held.opened());
    EXPECT_EQ(openError(c.access, c.share), c.error)
        << std::hex << c.heldAccess << " " << c.heldShare << " " << c.access << " " << c.share;
    held.end();
    EXPECT_EQ(openError(c.access, c.share), 0u);
  }
}

TEST_F(ShareBetweenProcesses, DeletingAndReplacingAFileHeldWithoutDeleteSharingAreRefused) {
  put("f.txt", "data");
  put("new.txt", "new");
  HeldElsewhere held(u"T:\\f.txt", GENERIC_WRITE, FILE_SHARE_READ);
  ASSERT_TRUE(held.opened());
  EXPECT_FALSE(DeleteFileW(u"T:\\f.txt"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
  EXPECT_FALSE(MoveFileExW(u"T:\\new.txt", u"T:\\f.txt", MOVEFILE_REPLACE_EXISTING));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
  EXPECT_FALSE(MoveFileExW(u"T:\\f.txt", u"T:\\g.txt", 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
  EXPECT_EQ(content("f.txt"), "data");
  held.end();
  EXPECT_TRUE(MoveFileExW(u"T:\\new.txt", u"T:\\f.txt", MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH));
  EXPECT_EQ(content("f.txt"), "new");
  EXPECT_TRUE(DeleteFileW(u"T:\\f.txt"));
}

TEST_F(ShareBetweenProcesses, AMoveCanBeMadeToFail) {
  put("a.txt", "a");
  standin::win::test::failMoves(u"T:\\b.txt", 1, ERROR_ACCESS_DENIED);
  EXPECT_FALSE(MoveFileExW(u"T:\\a.txt", u"T:\\b.txt", 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_EQ(content("a.txt"), "a");
  EXPECT_TRUE(MoveFileExW(u"T:\\a.txt", u"T:\\b.txt", 0));
  EXPECT_EQ(content("b.txt"), "a");
}

// A child that opens the file with delete-on-close and waits to be killed.
pid_t holdDeleteOnClose(const char16_t* path) {
  int ready[2];
  if (pipe(ready) != 0) return -1;
  const pid_t pid = fork();
  if (pid == 0) {
    close(ready[0]);
    HANDLE file = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    const char answer = file != INVALID_HANDLE_VALUE ? 'y' : 'n';
    if (write(ready[1], &answer, 1) != 1) _exit(1);
    for (;;) pause();
  }
  close(ready[1]);
  char answer = 'n';
  if (pid < 0 || read(ready[0], &answer, 1) != 1 || answer != 'y') {
    if (pid > 0) kill(pid, SIGKILL), waitpid(pid, nullptr, 0);
    close(ready[0]);
    return -1;
  }
  close(ready[0]);
  return pid;
}

// A process that starts, opens and closes a delete-on-close file, and ends.
void startAnotherProcess(const char16_t* path) {
  const pid_t pid = fork();
  if (pid == 0) {
    HANDLE file = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    _exit(file != INVALID_HANDLE_VALUE && CloseHandle(file) ? 0 : 1);
  }
  int status = -1;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST_F(ShareBetweenProcesses, DeleteOnCloseFilesOfAKilledProcessGoWhenTheNextProcessStarts) {
  const pid_t killed = holdDeleteOnClose(u"T:\\spill1.tmp");
  const pid_t running = holdDeleteOnClose(u"T:\\spill2.tmp");
  ASSERT_GT(killed, 0);
  ASSERT_GT(running, 0);
  ASSERT_TRUE(exists("spill1.tmp") && exists("spill2.tmp"));
  kill(killed, SIGKILL);
  ASSERT_EQ(waitpid(killed, nullptr, 0), killed);
  startAnotherProcess(u"T:\\probe.tmp");
  EXPECT_FALSE(exists("spill1.tmp"));
  EXPECT_TRUE(exists("spill2.tmp"));  // its process still runs
  EXPECT_FALSE(exists("probe.tmp"));
  kill(running, SIGTERM);
  ASSERT_EQ(waitpid(running, nullptr, 0), running);
  startAnotherProcess(u"T:\\probe.tmp");
  EXPECT_FALSE(exists("spill2.tmp"));
}

}  // namespace
