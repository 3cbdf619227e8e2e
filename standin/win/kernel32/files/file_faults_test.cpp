/*
 * Checks that faults injected through the test hooks surface in Win32 and C runtime calls as real
 * failures would. A test arms a fault, runs file calls, and compares the returned value, the error
 * code and often the bytes left on the host. Open and attribute faults are matched by path pattern
 * and used up by count, while a write limit or disk budget stays in force over several writes.
 */
#include "standin/win/kernel32/files/filetest_fixture.h"
#include "win/crtfile.h"

using FileFaults = FileTest;

namespace {
constexpr DWORD kRW = GENERIC_READ | GENERIC_WRITE;
}

// The pattern matches without case, and a count of 2 means two failed opens before the third
// succeeds.
TEST_F(FileFaults, OpensOfMatchingPathsFailTheGivenNumberOfTimes) {
  makeFolder("out");
  put("out/locked.dwg");
  put("out/other.dwg");
  standin::win::test::failOpens(u"*\\LOCKED.dwg", 2, ERROR_SHARING_VIOLATION);
  // This path does not match, so its open must succeed and leave both failures for the loop below.
  EXPECT_EQ(open(u"T:\\out\\other.dwg", GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING) != INVALID_HANDLE_VALUE, true);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(open(u"T:\\out\\locked.dwg", GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
  }
  HANDLE h = open(u"T:\\out\\locked.dwg", GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
  EXPECT_NE(h, INVALID_HANDLE_VALUE);
  CloseHandle(h);
}

TEST_F(FileFaults, FailedOpensReachCopiesStreamsAndTemporaryFiles) {
  put("src.txt", "s");
  // The target does not exist yet; the fault hits the open that would create it, and no file may
  // remain.
  standin::win::test::failOpens(u"T:\\dst.txt", 1, ERROR_ACCESS_DENIED);
  EXPECT_FALSE(CopyFileW(u"T:\\src.txt", u"T:\\dst.txt", FALSE));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_FALSE(exists("dst.txt"));

  standin::win::test::failOpens(u"T:\\src.txt", 1, ERROR_ACCESS_DENIED);
  FILE* f = nullptr;
  // The runtime returns the errno form of the same fault: ERROR_ACCESS_DENIED becomes EACCES.
  EXPECT_EQ(_wfopen_s(&f, u"T:\\src.txt", u"rb"), EACCES);
  EXPECT_EQ(f, nullptr);

  // With a unique number of 0 the call picks the name and creates the file itself, so the pattern
  // needs a wildcard.
  standin::win::test::failOpens(u"T:\\*.tmp", 1, ERROR_DISK_FULL);
  WCHAR name[MAX_PATH];
  EXPECT_EQ(GetTempFileNameW(u"T:\\", u"abc", 0, name), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DISK_FULL));
}

TEST_F(FileFaults, ShortWritesReportWhatWasWritten) {
  HANDLE h = open(u"T:\\short.bin", kRW, 0, CREATE_NEW);
  standin::win::test::limitWrites(4);
  DWORD written = 0;
  ASSERT_TRUE(WriteFile(h, "0123456789", 10, &written, nullptr));
  EXPECT_EQ(written, 4u);
  // The limit applies to each call, not to the total: the caller resumes at "4" and again gets
  // four bytes through, eight in all.
  ASSERT_TRUE(WriteFile(h, "456789", 6, &written, nullptr));
  EXPECT_EQ(written, 4u);
  CloseHandle(h);
  EXPECT_EQ(content("short.bin"), "01234567");

  // A stream sees the short write as a failure, as the C runtime does.
  FILE* f = _wfopen(u"T:\\stream.bin", u"wb");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(std::fwrite("0123456789", 1, 10, f), 10u);  // still buffered
  EXPECT_NE(std::fflush(f), 0);
  EXPECT_TRUE(std::ferror(f));
  std::fclose(f);
  // Closing after the failed flush must not write the six bytes that were left over.
  EXPECT_EQ(content("stream.bin"), "0123");
}

// With room for 5 bytes, "abc" leaves 2, so "defg" stores "de" and fails with 2 written, and "h"
// then stores nothing.
TEST_F(FileFaults, FullDiskFailsTheWriteThatGoesPastIt) {
  HANDLE h = open(u"T:\\full.bin", kRW, 0, CREATE_NEW);
  standin::win::test::fillDiskAfter(5);
  DWORD written = 0;
  ASSERT_TRUE(WriteFile(h, "abc", 3, &written, nullptr));
  EXPECT_FALSE(WriteFile(h, "defg", 4, &written, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DISK_FULL));
  EXPECT_EQ(written, 2u);
  EXPECT_FALSE(WriteFile(h, "h", 1, &written, nullptr));
  EXPECT_EQ(written, 0u);
  EXPECT_EQ(content("full.bin"), "abcde");

  // The same handle goes on at offset 5, which shows that the failed writes moved it only past the
  // bytes they stored.
  standin::win::test::resetFileFaults();
  EXPECT_TRUE(WriteFile(h, "fg", 2, &written, nullptr));
  CloseHandle(h);
  EXPECT_EQ(content("full.bin"), "abcdefg");
}

TEST_F(FileFaults, FullDiskReachesStreamsAndCopies) {
  standin::win::test::fillDiskAfter(3);
  FILE* f = nullptr;
  ASSERT_EQ(_wfopen_s(&f, u"T:\\s.txt", u"w"), 0);
  std::fputs("too long", f);
  // The eight characters fit the stream's buffer, so the full disk shows only when the close
  // flushes them.
  EXPECT_NE(std::fclose(f), 0);
  EXPECT_EQ(errno, ENOSPC);
  EXPECT_EQ(content("s.txt"), "too");

  put("big.bin", std::string(100, 'b'));
  // Armed once the 100-byte source exists, so the copy runs out of room part-way.
  standin::win::test::fillDiskAfter(50);
  EXPECT_FALSE(CopyFileW(u"T:\\big.bin", u"T:\\copy.bin", FALSE));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DISK_FULL));
  EXPECT_FALSE(exists("copy.bin"));  // a half-written copy is removed
}

TEST_F(FileFaults, AttributeQueriesOfMatchingPathsFailWithTheGivenError) {
  put("a.dwg");
  standin::win::test::failAttributeQueries(u"T:\\A.DWG", 1, ERROR_ACCESS_DENIED);
  // No such file exists, yet the injected error must win over the ordinary file-not-found.
  standin::win::test::failAttributeQueries(u"T:\\missing.dwg", 1, ERROR_BAD_NETPATH);
  EXPECT_EQ(GetFileAttributesW(u"T:\\a.dwg"), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_EQ(GetFileAttributesW(u"T:\\missing.dwg"), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BAD_NETPATH));
  // Each fault is taken once; the next queries see the disk as it is.
  EXPECT_NE(GetFileAttributesW(u"T:\\a.dwg"), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetFileAttributesW(u"T:\\missing.dwg"), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  // The error number is handed through as given, and the extended query takes the fault like the
  // plain one.
  standin::win::test::failAttributeQueries(u"T:\\*", 1, 1808);
  WIN32_FILE_ATTRIBUTE_DATA data;
  EXPECT_FALSE(GetFileAttributesExW(u"T:\\a.dwg", GetFileExInfoStandard, &data));
  EXPECT_EQ(GetLastError(), 1808u);
}
