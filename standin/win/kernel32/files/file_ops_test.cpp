/*
 * Checks copying, moving and deleting files and making and removing folders through the Windows
 * calls on drive T:. A test lays out its files with the fixture's helpers, makes the calls with
 * Windows paths, then looks at the same files by their host names, so both the reported error and
 * the effect on disk are checked. Refusals are mostly listed in tables that run top to bottom
 * through errorOf, and in the delete and folder tests later rows rely on what earlier rows did.
 * Handles that provoke a conflict stay open until their table has run.
 */
#include <fcntl.h>
#include <unistd.h>

#include <functional>

#include "standin/win/kernel32/files/filetest_fixture.h"

namespace {

// Used for a handle that denies nothing, so a refusal while it is open cannot come from its share
// mode.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// The argument is evaluated first, so GetLastError reads the error of that very call. Success
// gives 0 without asking, because a successful call may leave an older error in place.
DWORD errorOf(BOOL result) { return result ? 0 : GetLastError(); }

}  // namespace

using FileCopy = FileTest;
using FileMove = FileTest;
using FileDelete = FileTest;
using FileFolders = FileTest;

TEST_F(FileCopy, FailIfExistsDecidesAboutAnExistingTarget) {
  struct Case {
    bool targetPresent;
    BOOL failIfExists;
    DWORD error;
    // What dst.txt must hold afterwards: "source" if the copy was made, "target" if the old file
    // was left alone.
    const char* target;
  } cases[] = {
      {false, TRUE, 0, "source"},
      {false, FALSE, 0, "source"},
      {true, TRUE, ERROR_FILE_EXISTS, "target"},
      {true, FALSE, 0, "source"},
  };
  put("src.txt", "source");
  for (const auto& c : cases) {
    // Without this, the copy made by one row would be an existing target for the next. In the
    // first round there is nothing to remove, which is not an error.
    std::filesystem::remove(host("dst.txt"));
    if (c.targetPresent) put("dst.txt", "target");
    // The source is named in another case than on disk, so this also checks that names match
    // without regard to case.
    EXPECT_EQ(errorOf(CopyFileW(u"T:\\SRC.txt", u"T:\\dst.txt", c.failIfExists)), c.error);
    EXPECT_EQ(content("dst.txt"), c.target);
  }
  EXPECT_EQ(content("src.txt"), "source");
}

TEST_F(FileCopy, CopyKeepsAttributesAndLastWriteTime) {
  put("src.txt", "data");
  // UTIME_OMIT leaves the access time alone. The write time is set far in the past, so a copy
  // stamped with the current time would fail the check below.
  struct timespec times[2] = {{0, UTIME_OMIT}, {1000000000, 0}};
  utimensat(AT_FDCWD, host("src.txt").c_str(), times, 0);
  ASSERT_TRUE(SetFileAttributesW(u"T:\\src.txt", FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN));
  ASSERT_TRUE(CopyFileW(u"T:\\src.txt", u"T:\\copy.txt", TRUE));
  // A new file also gets the archive attribute.
  EXPECT_EQ(GetFileAttributesW(u"T:\\copy.txt"),
            static_cast<DWORD>(FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE));
  struct stat st;
  ASSERT_EQ(stat(host("copy.txt").c_str(), &st), 0);
  EXPECT_EQ(st.st_mtime, 1000000000);
  EXPECT_EQ(content("copy.txt"), "data");
}

TEST_F(FileCopy, RefusalsLeaveTheTargetAsItWas) {
  put("src.txt", "source");
  put("ro.txt", "kept");
  makeReadOnly("ro.txt");
  put("busy.txt", "kept");
  makeFolder("dir");
  // This handle lets others read but not write, so copying onto the file has to fail for as long
  // as it is open.
  HANDLE busy = open(u"T:\\busy.txt", GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
  // The third row copies a file onto itself under another case. It must be refused before the
  // target is emptied, or the source would be lost; the content check after the loop covers that.
  struct Case {
    const char16_t* source;
    const char16_t* target;
    DWORD error;
  } cases[] = {
      {u"T:\\src.txt", u"T:\\ro.txt", ERROR_ACCESS_DENIED},
      {u"T:\\src.txt", u"T:\\busy.txt", ERROR_SHARING_VIOLATION},
      {u"T:\\src.txt", u"T:\\SRC.TXT", ERROR_SHARING_VIOLATION},
      {u"T:\\src.txt", u"T:\\dir", ERROR_ACCESS_DENIED},
      {u"T:\\dir", u"T:\\new.txt", ERROR_ACCESS_DENIED},
      {u"T:\\gone.txt", u"T:\\new.txt", ERROR_FILE_NOT_FOUND},
      {u"T:\\gone\\x.txt", u"T:\\new.txt", ERROR_PATH_NOT_FOUND},
      {u"T:\\src.txt", u"T:\\gone\\new.txt", ERROR_PATH_NOT_FOUND},
      {nullptr, u"T:\\new.txt", ERROR_INVALID_PARAMETER},
      {u"T:\\src.txt", nullptr, ERROR_INVALID_PARAMETER},
  };
  // FALSE permits overwriting, so no row is refused merely because its target exists.
  for (const auto& c : cases) {
    EXPECT_EQ(errorOf(CopyFileW(c.source, c.target, FALSE)), c.error)
        << (c.source ? u8(c.source) : "null") << " -> " << (c.target ? u8(c.target) : "null");
  }
  CloseHandle(busy);
  EXPECT_EQ(content("src.txt"), "source");
  EXPECT_EQ(content("ro.txt"), "kept");
  EXPECT_EQ(content("busy.txt"), "kept");
  // The rows with a bad source all aim at new.txt, and none may leave even an empty file behind.
  EXPECT_FALSE(exists("new.txt"));
}

TEST_F(FileCopy, ExclusivelyOpenSourceCannotBeCopied) {
  put("src.txt", "source");
  // A share mode of 0 denies even the read access that a copy needs.
  HANDLE h = open(u"T:\\src.txt", GENERIC_READ | GENERIC_WRITE, 0, OPEN_EXISTING);
  EXPECT_EQ(errorOf(CopyFileW(u"T:\\src.txt", u"T:\\dst.txt", FALSE)), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
  CloseHandle(h);
  EXPECT_FALSE(exists("dst.txt"));
}

TEST_F(FileMove, MoveRefusesAnExistingTargetUnlessAskedToReplace) {
  put("a.txt", "a");
  put("b.txt", "b");
  // B.TXT exists only as b.txt, so the check for an existing target has to ignore case too.
  EXPECT_EQ(errorOf(MoveFileW(u"T:\\a.txt", u"T:\\B.TXT")), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  EXPECT_EQ(errorOf(MoveFileExW(u"T:\\a.txt", u"T:\\b.txt", 0)), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  EXPECT_EQ(content("a.txt"), "a");
  EXPECT_EQ(content("b.txt"), "b");
  EXPECT_TRUE(MoveFileExW(u"T:\\a.txt", u"T:\\b.txt", MOVEFILE_REPLACE_EXISTING));
  EXPECT_FALSE(exists("a.txt"));
  EXPECT_EQ(content("b.txt"), "a");
}

TEST_F(FileMove, MovesFilesAndFoldersAndChangesTheCaseOfAName) {
  put("one.txt", "1");
  makeFolder("dir/inner");
  EXPECT_TRUE(MoveFileW(u"T:\\one.txt", u"T:\\dir\\two.txt"));
  EXPECT_EQ(content("dir/two.txt"), "1");
  // The folder moves with its content: both inner and two.txt are then found under the new name.
  EXPECT_TRUE(MoveFileW(u"T:\\dir", u"T:\\folder"));
  EXPECT_TRUE(exists("folder/inner"));
  // Here the target name already matches a file, but it is the source itself, so this must not
  // fail with ERROR_ALREADY_EXISTS.
  EXPECT_TRUE(MoveFileW(u"T:\\folder\\two.txt", u"T:\\folder\\TWO.TXT"));
  EXPECT_TRUE(exists("folder/TWO.TXT"));
  EXPECT_FALSE(exists("folder/two.txt"));
}

TEST_F(FileMove, ReplacingRefusesTargetsThatCannotGo) {
  put("src.txt", "s");
  put("ro.txt", "r");
  makeReadOnly("ro.txt");
  put("open.txt", "o");
  makeFolder("dir");
  // Although this handle shares everything, deletion included, an open target still cannot be
  // replaced, and the error is access denied rather than a sharing violation.
  HANDLE h = open(u"T:\\open.txt", GENERIC_READ, kShareAll, OPEN_EXISTING);
  struct Case {
    const char16_t* source;
    const char16_t* target;
    DWORD error;
  } cases[] = {
      {u"T:\\src.txt", u"T:\\ro.txt", ERROR_ACCESS_DENIED},
      {u"T:\\src.txt", u"T:\\open.txt", ERROR_ACCESS_DENIED},
      {u"T:\\src.txt", u"T:\\dir", ERROR_ACCESS_DENIED},
      {u"T:\\gone.txt", u"T:\\x.txt", ERROR_FILE_NOT_FOUND},
      {u"T:\\src.txt", u"T:\\gone\\x.txt", ERROR_PATH_NOT_FOUND},
      {nullptr, u"T:\\x.txt", ERROR_INVALID_PARAMETER},
      {u"T:\\src.txt", nullptr, ERROR_INVALID_PARAMETER},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(errorOf(MoveFileExW(c.source, c.target, MOVEFILE_REPLACE_EXISTING)), c.error)
        << (c.source ? u8(c.source) : "null") << " -> " << (c.target ? u8(c.target) : "null");
  }
  CloseHandle(h);
  EXPECT_EQ(content("src.txt"), "s");
  EXPECT_EQ(content("ro.txt"), "r");
  EXPECT_EQ(content("open.txt"), "o");
}

TEST_F(FileMove, AnotherFileSystemNeedsCopyAllowed) {
  // mkdtemp writes the final name over the X characters, so this has to be a writable array.
  char other[] = "/dev/shm/hf_files_XXXXXX";
  if (mkdtemp(other) == nullptr) GTEST_SKIP() << "no second file system";
  struct stat a, b;
  stat(root.c_str(), &a);
  stat(other, &b);
  // Only differing device numbers make the move cross file systems. On the same one the first move
  // below would succeed, so the test is skipped after removing its folder.
  if (a.st_dev == b.st_dev) {
    rmdir(other);
    GTEST_SKIP() << "/dev/shm is on the same file system";
  }
  standin::win::test::mapDrive(u'S', other);
  put("far.txt", "far");
  // With flags of 0 a move may not fall back on copying, so it fails and the file stays.
  // MoveFileW, which takes no flags, does allow the copy.
  EXPECT_EQ(errorOf(MoveFileExW(u"T:\\far.txt", u"S:\\far.txt", 0)), static_cast<DWORD>(ERROR_NOT_SAME_DEVICE));
  EXPECT_TRUE(exists("far.txt"));
  EXPECT_TRUE(MoveFileW(u"T:\\far.txt", u"S:\\far.txt"));
  EXPECT_FALSE(exists("far.txt"));
  EXPECT_EQ(GetFileAttributesW(u"S:\\far.txt"), static_cast<DWORD>(FILE_ATTRIBUTE_ARCHIVE));
  std::filesystem::remove_all(other);
}

TEST_F(FileDelete, DeleteGivesWindowsErrors) {
  put("ro.txt");
  makeReadOnly("ro.txt");
  makeFolder("dir");
  put("ok.txt");
  // Order matters: the first row deletes ok.txt under another case, and the second expects it to
  // be gone.
  struct Case {
    const char16_t* path;
    DWORD error;
  } cases[] = {
      {u"T:\\OK.TXT", 0},
      {u"T:\\ok.txt", ERROR_FILE_NOT_FOUND},
      {u"T:\\gone\\x.txt", ERROR_PATH_NOT_FOUND},
      {u"T:\\ro.txt", ERROR_ACCESS_DENIED},
      {u"T:\\dir", ERROR_ACCESS_DENIED},
      {u"", ERROR_PATH_NOT_FOUND},
      {nullptr, ERROR_PATH_NOT_FOUND},
  };
  for (const auto& c : cases) EXPECT_EQ(errorOf(DeleteFileW(c.path)), c.error) << (c.path ? u8(c.path) : "null");
  EXPECT_TRUE(exists("ro.txt"));
  EXPECT_TRUE(exists("dir"));
}

TEST_F(FileFolders, CreateAndRemoveFollowWindowsRules) {
  // One name of 300 characters, more than the 255 that a single name may have.
  std::u16string tooLong = u"T:\\" + std::u16string(300, u'd');
  put("file.txt");
  struct Step {
    const char* what;
    // Wrapped in a function so that each call runs in the loop, in table order, and not while the
    // table is built. T:\new has to be created, found not empty, emptied and then removed.
    std::function<BOOL()> call;
    DWORD error;
  } steps[] = {
      {"create", [] { return CreateDirectoryW(u"T:\\new", nullptr); }, 0},
      {"create again", [] { return CreateDirectoryW(u"T:\\NEW", nullptr); }, ERROR_ALREADY_EXISTS},
      {"create in a missing folder", [] { return CreateDirectoryW(u"T:\\none\\new", nullptr); }, ERROR_PATH_NOT_FOUND},
      {"create over-long", [&] { return CreateDirectoryW(tooLong.c_str(), nullptr); }, ERROR_FILENAME_EXCED_RANGE},
      {"create null", [] { return CreateDirectoryW(nullptr, nullptr); }, ERROR_PATH_NOT_FOUND},
      {"create inside", [] { return CreateDirectoryW(u"T:\\new\\inner", nullptr); }, 0},
      {"remove a folder with content", [] { return RemoveDirectoryW(u"T:\\new"); }, ERROR_DIR_NOT_EMPTY},
      {"remove a file", [] { return RemoveDirectoryW(u"T:\\file.txt"); }, ERROR_DIRECTORY},
      {"remove a missing folder", [] { return RemoveDirectoryW(u"T:\\none"); }, ERROR_FILE_NOT_FOUND},
      {"remove inside", [] { return RemoveDirectoryW(u"T:\\new\\INNER"); }, 0},
      {"remove", [] { return RemoveDirectoryW(u"T:\\new"); }, 0},
  };
  for (const auto& s : steps) EXPECT_EQ(errorOf(s.call()), s.error) << s.what;
  EXPECT_FALSE(exists("new"));
}
