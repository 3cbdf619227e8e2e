// The share rules between processes: an open in a child process refuses the
// opens, deletes and moves here that Windows would refuse, and stops
// refusing when the child ends; moves can be made to fail and write through.
#include <sys/wait.h>
#include <unistd.h>

#include "standin/win/filetest_fixture.h"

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

}  // namespace
