/*
 * Checks the Win32 attribute calls on files and folders that the fixture makes under drive T:. The
 * tests set or read attributes through the wide-character functions and compare the result with
 * the value read back, the last error or the host's permission bits. Two tests run a table of
 * cases through the same calls; the rest follow one file or folder through steps that build on the
 * state left before.
 */
#include "standin/win/kernel32/files/filetest_fixture.h"

using FileAttributes = FileTest;

// The error separates a missing last name from a missing folder: T:\gone.txt is a file not found,
// while T:\gone\x.txt, or a file used as a folder, is a path not found.
TEST_F(FileAttributes, MissingOrBadPathsGiveWindowsErrors) {
  put("here.txt");
  struct Case {
    const char16_t* path;
    DWORD error;
  } cases[] = {
      {u"T:\\gone.txt", ERROR_FILE_NOT_FOUND},
      {u"T:\\gone\\x.txt", ERROR_PATH_NOT_FOUND},
      {u"T:\\here.txt\\x.txt", ERROR_PATH_NOT_FOUND},
      {u"Q:\\x.txt", ERROR_PATH_NOT_FOUND},
      {u"T:\\a*.txt", ERROR_INVALID_NAME},
      {u"", ERROR_PATH_NOT_FOUND},
      {nullptr, ERROR_PATH_NOT_FOUND},
  };
  for (const auto& c : cases) {
    // Cleared so that the code left by the previous case, often the same one, cannot satisfy the
    // check.
    SetLastError(0);
    EXPECT_EQ(GetFileAttributesW(c.path), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), c.error) << (c.path ? u8(c.path) : "null");
    WIN32_FILE_ATTRIBUTE_DATA data;
    EXPECT_FALSE(GetFileAttributesExW(c.path, GetFileExInfoStandard, &data));
    EXPECT_FALSE(SetFileAttributesW(c.path, FILE_ATTRIBUTE_NORMAL));
    EXPECT_EQ(GetLastError(), c.error);
  }
}

// FILE_ATTRIBUTE_NORMAL stands for no other attribute, so setting 0 reads back as it. The cases
// share one file, so read-only from one case must not block the next set.
TEST_F(FileAttributes, SetAttributesReadBackAsSet) {
  put("a.txt");
  struct Case {
    DWORD set;
    DWORD get;
  } cases[] = {
      {FILE_ATTRIBUTE_READONLY, FILE_ATTRIBUTE_READONLY},
      {FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE, FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE},
      {FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM,
       FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM},
      {FILE_ATTRIBUTE_NORMAL, FILE_ATTRIBUTE_NORMAL},
      {0, FILE_ATTRIBUTE_NORMAL},
      {FILE_ATTRIBUTE_TEMPORARY, FILE_ATTRIBUTE_TEMPORARY},
      {FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_ARCHIVE, FILE_ATTRIBUTE_ARCHIVE},  // cannot be set
  };
  for (const auto& c : cases) {
    // Set by the upper-case name and read by the lower-case one, so each case also needs the match
    // without case.
    ASSERT_TRUE(SetFileAttributesW(u"T:\\A.TXT", c.set)) << std::hex << c.set;
    EXPECT_EQ(GetFileAttributesW(u"T:\\a.txt"), c.get) << std::hex << c.set;
    WIN32_FIND_DATAW found;
    HANDLE find = FindFirstFileW(u"T:\\a.txt", &found);
    ASSERT_NE(find, INVALID_HANDLE_VALUE);
    EXPECT_EQ(found.dwFileAttributes, c.get);
    FindClose(find);
  }
}

TEST_F(FileAttributes, ReadOnlyIsTheOwnerWritePermission) {
  put("ro.txt");
  chmod(host("ro.txt").c_str(), 0664);
  EXPECT_EQ(GetFileAttributesW(u"T:\\ro.txt"), static_cast<DWORD>(FILE_ATTRIBUTE_ARCHIVE));
  ASSERT_TRUE(SetFileAttributesW(u"T:\\ro.txt", FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE));
  struct stat st;
  ASSERT_EQ(stat(host("ro.txt").c_str(), &st), 0);
  // Read-only takes the write bit from owner, group and others: 0664 becomes 0444.
  EXPECT_EQ(st.st_mode & 0777, 0444u);
  ASSERT_TRUE(SetFileAttributesW(u"T:\\ro.txt", FILE_ATTRIBUTE_ARCHIVE));
  ASSERT_EQ(stat(host("ro.txt").c_str(), &st), 0);
  // Clearing it gives back the owner's write bit alone, 0444 to 0644; the group's earlier one is
  // not restored.
  EXPECT_EQ(st.st_mode & 0777, 0644u);
  chmod(host("ro.txt").c_str(), 0555);
  EXPECT_EQ(GetFileAttributesW(u"T:\\ro.txt"), static_cast<DWORD>(FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE));
}

TEST_F(FileAttributes, WritingBackTheAttributesJustReadChangesNothing) {
  put("same.txt");
  ASSERT_TRUE(SetFileAttributesW(u"T:\\same.txt", FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN));
  DWORD before = GetFileAttributesW(u"T:\\same.txt");
  // The file is read-only by now, and that must not make the second set fail.
  ASSERT_TRUE(SetFileAttributesW(u"T:\\same.txt", before));
  EXPECT_EQ(GetFileAttributesW(u"T:\\same.txt"), before);
}

TEST_F(FileAttributes, FoldersReportTheDirectoryAttribute) {
  makeFolder("dir");
  EXPECT_EQ(GetFileAttributesW(u"T:\\DIR"), static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY));
  EXPECT_EQ(GetFileAttributesW(u"T:\\dir\\"), static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY));
  EXPECT_EQ(GetFileAttributesW(u"T:\\"), static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY));
  // A read-only folder stays writable for its files, as on Windows.
  ASSERT_TRUE(SetFileAttributesW(u"T:\\dir", FILE_ATTRIBUTE_READONLY));
  // The directory attribute is still reported although the set call did not pass it.
  EXPECT_EQ(GetFileAttributesW(u"T:\\dir"), static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY));
  HANDLE h = open(u"T:\\dir\\inside.txt", GENERIC_WRITE, 0, CREATE_NEW);
  EXPECT_NE(h, INVALID_HANDLE_VALUE);
  CloseHandle(h);
}

TEST_F(FileAttributes, ExtendedDataHasSizeAndTimes) {
  put("data.bin", std::string(70000, 'x'));
  WIN32_FILE_ATTRIBUTE_DATA data{};
  ASSERT_TRUE(GetFileAttributesExW(u"T:\\data.bin", GetFileExInfoStandard, &data));
  EXPECT_EQ(data.dwFileAttributes, static_cast<DWORD>(FILE_ATTRIBUTE_ARCHIVE));
  EXPECT_EQ(data.nFileSizeHigh, 0u);
  EXPECT_EQ(data.nFileSizeLow, 70000u);
  // The high half counts steps of 2^32 times 100 ns, about 429.5 seconds, from 1601; 0x01D00000
  // steps are about 413.9 years.
  EXPECT_GT(data.ftLastWriteTime.dwHighDateTime, 0x01D00000u);  // after 2014
  // The path and the buffer are good here, so the info level alone causes the error.
  EXPECT_FALSE(GetFileAttributesExW(u"T:\\data.bin", GetFileExMaxInfoLevel, &data));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_FALSE(GetFileAttributesExW(u"T:\\data.bin", GetFileExInfoStandard, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}
