/*
 * Checks CreateFileW and the life of the handles it gives: how files are opened, created or
 * refused, which opens may exist side by side, and when a file marked for deletion goes. FileOpen
 * and FileShare are two names for one fixture, used to group the tests. Sharing is first checked
 * between handles of this process. The last tests fork children that use flock on the host file,
 * because share modes are also shown to other processes as locks. There the order of fork, open,
 * lock and close decides the result.
 */
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include "standin/win/kernel32/files/filetest_fixture.h"

namespace {

constexpr DWORD kRW = GENERIC_READ | GENERIC_WRITE;
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// A nonzero last error set before an open, so that a row expecting 0 proves that the open cleared
// it.
constexpr DWORD kSentinel = 0xDEAD;

// Runs `probe` on the file's host path in a child process and returns its
// exit status.
template <class Probe>
int inChild(const std::string& path, Probe probe) {
  pid_t pid = fork();
  if (pid == 0) {
    // The child opens the file itself. An flock lock belongs to the open file description, so a
    // descriptor inherited from the parent would share the parent's lock and never conflict with
    // it.
    int fd = ::open(path.c_str(), O_RDWR);
    // _exit skips the exit handlers and static destructors copied from the parent. 99 marks a
    // failed open, apart from the 0 and 1 that the probes here return.
    _exit(fd >= 0 ? probe(fd) : 99);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  // -1 means that the child did not end by itself, for example because a signal killed it.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

using FileOpen = FileTest;
using FileShare = FileTest;

TEST_F(FileOpen, DispositionsFollowWindowsRules) {
  struct Case {
    DWORD disposition;
    bool present;
    bool opens;
    // Checked on success too: CREATE_ALWAYS and OPEN_ALWAYS on a present file give a valid handle
    // and still set ERROR_ALREADY_EXISTS.
    DWORD error;
    std::string after;  // content afterwards, "-" for no file
  } cases[] = {
      {CREATE_NEW, false, true, 0, ""},
      {CREATE_NEW, true, false, ERROR_FILE_EXISTS, "old"},
      {CREATE_ALWAYS, false, true, 0, ""},
      {CREATE_ALWAYS, true, true, ERROR_ALREADY_EXISTS, ""},
      {OPEN_EXISTING, false, false, ERROR_FILE_NOT_FOUND, "-"},
      {OPEN_EXISTING, true, true, 0, "old"},
      {OPEN_ALWAYS, false, true, 0, ""},
      {OPEN_ALWAYS, true, true, ERROR_ALREADY_EXISTS, "old"},
      {TRUNCATE_EXISTING, false, false, ERROR_FILE_NOT_FOUND, "-"},
      {TRUNCATE_EXISTING, true, true, 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "disposition " << c.disposition << (c.present ? " on a file" : " on nothing"));
    // Each row starts from a known state, whatever the row before left behind.
    std::filesystem::remove(host("f.txt"));
    if (c.present) put("f.txt", "old");
    SetLastError(kSentinel);
    HANDLE h = open(u"T:\\f.txt", kRW, 0, c.disposition);
    EXPECT_EQ(h != INVALID_HANDLE_VALUE, c.opens);
    EXPECT_EQ(GetLastError(), c.error);
    if (h != INVALID_HANDLE_VALUE) {
      EXPECT_TRUE(CloseHandle(h));
    }
    // Shows what the open did to the data: over "old", CREATE_ALWAYS leaves an empty file and
    // OPEN_ALWAYS leaves "old".
    EXPECT_EQ(exists("f.txt") ? content("f.txt") : "-", c.after);
  }
}

// Dispositions that create a file do not create the folders above it.
TEST_F(FileOpen, MissingFolderGivesPathNotFoundForEveryDisposition) {
  for (DWORD disposition : {CREATE_NEW, CREATE_ALWAYS, OPEN_EXISTING, OPEN_ALWAYS, TRUNCATE_EXISTING}) {
    EXPECT_EQ(open(u"T:\\none\\f.txt", kRW, 0, disposition), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND)) << "disposition " << disposition;
  }
}

// A read-only file refuses writing and also deletion on close, even when opened for reading. A
// hidden file can be written, but CREATE_ALWAYS may replace it only when the call names the hidden
// attribute too.
TEST_F(FileOpen, ReadOnlyAndHiddenFilesRefuseWhatWindowsRefuses) {
  put("ro.txt", "keep");
  makeReadOnly("ro.txt");
  put("hidden.txt", "keep");
  ASSERT_TRUE(SetFileAttributesW(u"T:\\hidden.txt", FILE_ATTRIBUTE_HIDDEN));
  struct Case {
    const char16_t* path;
    DWORD access;
    DWORD disposition;
    DWORD flags;
    bool opens;
  } cases[] = {
      {u"T:\\ro.txt", GENERIC_READ, OPEN_EXISTING, 0, true},
      {u"T:\\ro.txt", GENERIC_WRITE, OPEN_EXISTING, 0, false},
      {u"T:\\ro.txt", GENERIC_WRITE, CREATE_ALWAYS, 0, false},
      {u"T:\\ro.txt", GENERIC_READ, OPEN_EXISTING, FILE_FLAG_DELETE_ON_CLOSE, false},
      {u"T:\\hidden.txt", GENERIC_WRITE, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, false},
      {u"T:\\hidden.txt", GENERIC_WRITE, CREATE_ALWAYS, FILE_ATTRIBUTE_HIDDEN, true},
      {u"T:\\hidden.txt", GENERIC_WRITE, OPEN_EXISTING, 0, true},
  };
  for (const auto& c : cases) {
    HANDLE h = open(c.path, c.access, FILE_SHARE_READ, c.disposition, c.flags);
    EXPECT_EQ(h != INVALID_HANDLE_VALUE, c.opens) << u8(c.path) << " disposition " << c.disposition;
    if (h == INVALID_HANDLE_VALUE) {
      EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    }
    // For a refused row this passes INVALID_HANDLE_VALUE, which CloseHandle accepts as the current
    // process's pseudo handle. The error has been read before.
    CloseHandle(h);
  }
  EXPECT_EQ(content("ro.txt"), "keep");
}

TEST_F(FileOpen, NewFileTakesTheGivenAttributesAndStaysWritableThroughItsHandle) {
  HANDLE h = open(u"T:\\made.txt", GENERIC_WRITE, 0, CREATE_NEW, FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  // The read-only attribute holds for later opens; the handle that created the file keeps the
  // access it asked for.
  EXPECT_TRUE(WriteFile(h, "abc", 3, &written, nullptr));
  CloseHandle(h);
  EXPECT_EQ(content("made.txt"), "abc");
  EXPECT_EQ(GetFileAttributesW(u"T:\\made.txt"),
            static_cast<DWORD>(FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE));
}

TEST_F(FileOpen, FoldersOpenOnlyWithBackupSemantics) {
  makeFolder("dir");
  EXPECT_EQ(open(u"T:\\dir", GENERIC_READ, kShareAll, OPEN_EXISTING), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  // The flag lets an existing folder be opened, but the name is taken, so CREATE_NEW still fails.
  EXPECT_EQ(open(u"T:\\dir", GENERIC_READ, kShareAll, CREATE_NEW, FILE_FLAG_BACKUP_SEMANTICS), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_EXISTS));
  HANDLE h = open(u"T:\\dir", GENERIC_READ, kShareAll, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetFileType(h), static_cast<DWORD>(FILE_TYPE_DISK));
  char byte;
  DWORD read = 0;
  // A folder handle has no bytes to read, even with GENERIC_READ.
  EXPECT_FALSE(ReadFile(h, &byte, 1, &read, nullptr));
  EXPECT_TRUE(CloseHandle(h));
}

TEST_F(FileOpen, BadArgumentsGiveWindowsErrors) {
  standin::win::test::mapShare(u"srv", u"shr", root);
  // 303 characters, more than MAX_PATH allows. The string must live as long as the table, which
  // keeps just its pointer.
  std::u16string longName = u"T:\\" + std::u16string(300, u'a');
  struct Case {
    const char16_t* path;
    DWORD share;
    // Valid dispositions run from 1 to 5, so the rows with 0 and 6 lie just outside. In the same
    // way, share mode 8 is none of the three sharing bits 1, 2 and 4.
    DWORD disposition;
    DWORD access;
    DWORD error;
  } cases[] = {
      {nullptr, 0, OPEN_ALWAYS, kRW, ERROR_PATH_NOT_FOUND},
      {u"", 0, OPEN_ALWAYS, kRW, ERROR_PATH_NOT_FOUND},
      {longName.c_str(), 0, OPEN_ALWAYS, kRW, ERROR_FILENAME_EXCED_RANGE},
      {u"T:\\a*b.txt", 0, OPEN_ALWAYS, kRW, ERROR_INVALID_NAME},
      {u"T:\\a?b.txt", 0, OPEN_ALWAYS, kRW, ERROR_INVALID_NAME},
      {u"T:\\a<b.txt", 0, OPEN_ALWAYS, kRW, ERROR_INVALID_NAME},
      {u"T:\\a:b.txt", 0, OPEN_ALWAYS, kRW, ERROR_INVALID_NAME},
      {u"T:\\a|b.txt", 0, OPEN_ALWAYS, kRW, ERROR_INVALID_NAME},
      {u"Q:\\x.txt", 0, OPEN_ALWAYS, kRW, ERROR_PATH_NOT_FOUND},
      {u"\\\\nobody\\none\\x.txt", 0, OPEN_ALWAYS, kRW, ERROR_BAD_NETPATH},
      {u"T:\\x.txt", 0, 0, kRW, ERROR_INVALID_PARAMETER},
      {u"T:\\x.txt", 0, 6, kRW, ERROR_INVALID_PARAMETER},
      {u"T:\\x.txt", 8, OPEN_ALWAYS, kRW, ERROR_INVALID_PARAMETER},
      {u"T:\\x.txt", 0, TRUNCATE_EXISTING, GENERIC_READ, ERROR_INVALID_PARAMETER},
  };
  for (const auto& c : cases) {
    // Called directly so that path, access and share mode go in just as the table has them, null
    // included.
    HANDLE h = CreateFileW(c.path, c.access, c.share, nullptr, c.disposition, 0, nullptr);
    EXPECT_EQ(h, INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), c.error) << (c.path ? u8(c.path).substr(0, 40) : "null");
  }
  // The rows with wrong arguments must fail before anything is created, although some use
  // OPEN_ALWAYS.
  EXPECT_FALSE(exists("x.txt"));
  // Through the share table a file opens.
  HANDLE h = open(u"\\\\SRV\\shr\\via.txt", kRW, 0, CREATE_NEW);
  EXPECT_NE(h, INVALID_HANDLE_VALUE);
  CloseHandle(h);
  EXPECT_TRUE(exists("via.txt"));
}

TEST_F(FileOpen, LongPathPrefixLiftsTheLengthLimit) {
  std::string folders;
  std::u16string wide = u"T:";
  // Builds the same six nested folders as a host path and as a Windows path. "T:" and six parts of
  // 51 characters make 308, and "\f.txt" brings the file to 314, while each single name stays
  // short.
  for (int i = 0; i < 6; ++i) {
    folders += (folders.empty() ? "" : "/") + std::string(50, char('a' + i));
    wide += u"\\" + std::u16string(50, char16_t(u'a' + i));
  }
  makeFolder(folders);
  std::u16string file = wide + u"\\f.txt";
  ASSERT_GT(file.size(), static_cast<size_t>(MAX_PATH));
  // The folders exist, so the length is the one reason for the refusal; the same path with the
  // prefix opens below.
  EXPECT_EQ(open(file, kRW, 0, CREATE_NEW), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILENAME_EXCED_RANGE));
  HANDLE h = open(u"\\\\?\\" + file, kRW, 0, CREATE_NEW);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  CloseHandle(h);
  EXPECT_TRUE(exists(folders + "/f.txt"));
}

TEST_F(FileOpen, CloseHandleRefusesHandlesThatAreNotOpen) {
  HANDLE h = open(u"T:\\c.txt", kRW, 0, CREATE_NEW);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_TRUE(CloseHandle(h));
  // A handle closed already, null, and a number that no open here returned.
  for (HANDLE bad : {h, static_cast<HANDLE>(nullptr), reinterpret_cast<HANDLE>(0x1234)}) {
    SetLastError(0);
    EXPECT_FALSE(CloseHandle(bad));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  }
  EXPECT_TRUE(CloseHandle(INVALID_HANDLE_VALUE));  // the current process's pseudo handle
}

// The check goes both ways: the second access must be allowed by the first share mode, and the
// first access by the second. In the fourth row the reader is refused because it does not share
// writing with the writer already there. Access 0 or FILE_READ_ATTRIBUTES takes no part, and
// DELETE needs FILE_SHARE_DELETE on the other side.
TEST_F(FileShare, SecondOpenMustFitTheShareModesOfTheFirst) {
  put("s.txt");
  struct Case {
    DWORD access1, share1, access2, share2;
    bool opens;
  } cases[] = {
      {GENERIC_READ, FILE_SHARE_READ, GENERIC_READ, FILE_SHARE_READ, true},
      {GENERIC_READ, FILE_SHARE_READ, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, false},
      {GENERIC_WRITE, FILE_SHARE_READ, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, true},
      {GENERIC_WRITE, FILE_SHARE_READ, GENERIC_READ, FILE_SHARE_READ, false},
      {kRW, 0, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, false},
      {kRW, FILE_SHARE_READ | FILE_SHARE_WRITE, kRW, FILE_SHARE_READ | FILE_SHARE_WRITE, true},
      {0, 0, kRW, 0, true},
      {kRW, 0, 0, 0, true},
      {kRW, 0, FILE_READ_ATTRIBUTES, 0, true},
      {DELETE, kShareAll, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, false},
      {GENERIC_READ, kShareAll, DELETE, kShareAll, true},
      {GENERIC_READ, FILE_SHARE_READ, DELETE, kShareAll, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << "first " << c.access1 << "/" << c.share1 << ", second " << c.access2
                                    << "/" << c.share2);
    HANDLE first = open(u"T:\\s.txt", c.access1, c.share1, OPEN_EXISTING);
    ASSERT_NE(first, INVALID_HANDLE_VALUE);
    // Another spelling of the path, so the check has to go by the file and not by the text of its
    // name.
    HANDLE second = open(u"t:\\S.TXT", c.access2, c.share2, OPEN_EXISTING);
    EXPECT_EQ(second != INVALID_HANDLE_VALUE, c.opens);
    if (second == INVALID_HANDLE_VALUE) {
      EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    }
    CloseHandle(second);
    // Both handles must be closed before the next row, or this row's share modes would decide that
    // one too.
    CloseHandle(first);
  }
  // Once the first handle is closed, nothing is refused.
  HANDLE again = open(u"T:\\s.txt", kRW, 0, OPEN_EXISTING);
  EXPECT_NE(again, INVALID_HANDLE_VALUE);
  CloseHandle(again);
}

TEST_F(FileShare, DeletingOrMovingAnOpenFileNeedsDeleteSharing) {
  put("open.txt", "data");
  // FILE_SHARE_DELETE is left out, which blocks both deleting and renaming, since a move takes the
  // old name away.
  HANDLE h = open(u"T:\\open.txt", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_FALSE(DeleteFileW(u"T:\\open.txt"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
  EXPECT_FALSE(MoveFileW(u"T:\\open.txt", u"T:\\moved.txt"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
  EXPECT_TRUE(exists("open.txt"));
  CloseHandle(h);

  h = open(u"T:\\open.txt", GENERIC_READ, kShareAll, OPEN_EXISTING);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_TRUE(DeleteFileW(u"T:\\open.txt"));
  // DeleteFileW removes the name at once, although a handle is open. Delete on close, in the next
  // test, waits for the last handle.
  EXPECT_FALSE(exists("open.txt"));
  char buffer[8] = {};
  DWORD read = 0;
  EXPECT_TRUE(ReadFile(h, buffer, sizeof buffer, &read, nullptr));  // the open handle still reads
  EXPECT_EQ(std::string(buffer, read), "data");
  CloseHandle(h);
}

TEST_F(FileShare, DeleteOnCloseRemovesTheFileWithItsLastHandle) {
  HANDLE first = open(u"T:\\temp.bin", kRW, kShareAll, CREATE_NEW, FILE_FLAG_DELETE_ON_CLOSE);
  ASSERT_NE(first, INVALID_HANDLE_VALUE);
  // FILE_FLAG_DELETE_ON_CLOSE counts as delete access, so a second open must share deletion even
  // though the first handle shares everything.
  EXPECT_EQ(open(u"T:\\temp.bin", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING),
            INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
  HANDLE second = open(u"T:\\temp.bin", GENERIC_READ, kShareAll, OPEN_EXISTING);
  ASSERT_NE(second, INVALID_HANDLE_VALUE);

  EXPECT_TRUE(CloseHandle(first));
  // Closing the handle with the flag just marks the file; the second handle keeps it in place.
  EXPECT_TRUE(exists("temp.bin"));
  // The file waits to be deleted: no new open is allowed.
  EXPECT_EQ(open(u"T:\\temp.bin", GENERIC_READ, kShareAll, OPEN_EXISTING), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_TRUE(CloseHandle(second));
  EXPECT_FALSE(exists("temp.bin"));
}

TEST_F(FileShare, DeleteOnCloseFilesGoWhenTheProcessEnds) {
  pid_t pid = fork();
  if (pid == 0) {
    // The child works in the same test folder, so the parent can look at what it left.
    HANDLE h = open(u"T:\\left.tmp", kRW, 0, CREATE_NEW, FILE_FLAG_DELETE_ON_CLOSE);
    HANDLE kept = open(u"T:\\kept.tmp", kRW, 0, CREATE_NEW);
    // std::exit runs the exit handlers and static destructors, which _exit would skip. The status
    // tells the parent that both files were really opened, as a left.tmp that never existed would
    // also be absent.
    std::exit(h != INVALID_HANDLE_VALUE && kept != INVALID_HANDLE_VALUE ? 0 : 1);  // no handle closed
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_FALSE(exists("left.tmp"));
  // The counterpart without the flag: ending the process must not remove ordinary files.
  EXPECT_TRUE(exists("kept.tmp"));
}

TEST_F(FileShare, DeleteOnCloseFollowsAMovedFile) {
  // Sharing deletion is needed here, or the move below would be refused while the handle is open.
  HANDLE h = open(u"T:\\a.tmp", kRW, kShareAll, CREATE_NEW, FILE_FLAG_DELETE_ON_CLOSE);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  ASSERT_TRUE(MoveFileW(u"T:\\a.tmp", u"T:\\b.tmp"));
  // The file must be deleted under its new name; a path remembered from the open would miss it and
  // leave b.tmp behind.
  CloseHandle(h);
  EXPECT_FALSE(exists("a.tmp"));
  EXPECT_FALSE(exists("b.tmp"));
}

TEST_F(FileShare, WriterRefusingWriteSharingIsLockedForOtherProcesses) {
  put("locked.dwg");
  HANDLE h = open(u"T:\\locked.dwg", kRW, FILE_SHARE_READ, OPEN_EXISTING);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  // Returns a probe that gives 0 if the lock was obtained and 1 if not. LOCK_NB makes it answer at
  // once instead of waiting for the parent, which is itself waiting for the child.
  auto tryLock = [](int op) { return [op](int fd) { return flock(fd, op | LOCK_NB) == 0 ? 0 : 1; }; };
  // Even a shared lock is refused, so the handle holds an exclusive one.
  EXPECT_EQ(inChild(host("locked.dwg"), tryLock(LOCK_SH)), 1);
  CloseHandle(h);
  // An exclusive lock can be had now, so closing the handle released everything.
  EXPECT_EQ(inChild(host("locked.dwg"), tryLock(LOCK_EX)), 0);

  // A writer that shares writing takes a shared lock: others may share it, not take it alone.
  h = open(u"T:\\locked.dwg", kRW, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_EQ(inChild(host("locked.dwg"), tryLock(LOCK_SH)), 0);
  EXPECT_EQ(inChild(host("locked.dwg"), tryLock(LOCK_EX)), 1);
  CloseHandle(h);
}

TEST_F(FileShare, OpenFailsWhenAnotherProcessHoldsTheLock) {
  put("theirs.dwg");
  int fd = ::open(host("theirs.dwg").c_str(), O_RDWR);
  pid_t pid = fork();
  if (pid == 0) {
    // Opened anew after the fork. Through the inherited fd, parent and child would share one lock,
    // and the parent's wait below would never see a conflict.
    int own = ::open(host("theirs.dwg").c_str(), O_RDWR);
    flock(own, LOCK_EX);
    // Keeps the lock until the parent kills this process.
    pause();
    _exit(0);
  }
  // Wait until the child holds its lock.
  while (flock(fd, LOCK_SH | LOCK_NB) == 0) {
    // The parent got the lock, so the child does not hold its own yet. It must be given back,
    // since the child cannot take an exclusive lock while a shared one exists.
    flock(fd, LOCK_UN);
    usleep(1000);
  }
  EXPECT_EQ(open(u"T:\\theirs.dwg", kRW, FILE_SHARE_READ, OPEN_EXISTING), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
  kill(pid, SIGKILL);
  // The lock goes when the child ends, so the parent waits for that before it opens the file
  // again.
  waitpid(pid, nullptr, 0);
  close(fd);
  // The same open as above now succeeds, which shows that the child's lock was the one obstacle.
  HANDLE h = open(u"T:\\theirs.dwg", kRW, FILE_SHARE_READ, OPEN_EXISTING);
  EXPECT_NE(h, INVALID_HANDLE_VALUE);
  CloseHandle(h);
}
