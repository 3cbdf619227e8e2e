// The utility library's file status: 64-bit sizes, the last-write time in
// seconds, the attribute byte and the full name.
#include "host/ovutfilestatus.h"

#include <fcntl.h>
#include <unistd.h>

#include "standin/host/db/files/drawing_fixture.h"
#include "win/errors.h"
#include "win/fileapi.h"

namespace {

using FileStatus = DrawingTest;

TEST_F(FileStatus, SizeTimeAndAttributesOfAFile) {
  put("a.dwg", std::string(1023, 'x'));
  FILETIME written{};
  // 2026-03-14 09:26:54 UTC as a file time.
  const uint64_t seconds = 1773480414ULL;
  // Adds the seconds between 1601 and 1970 and scales to 100-nanosecond steps, the reverse of what
  // GetFileStatus() computes.
  const uint64_t ticks = (seconds + 11644473600ULL) * 10000000ULL;
  written.dwLowDateTime = static_cast<DWORD>(ticks);
  written.dwHighDateTime = static_cast<DWORD>(ticks >> 32);
  HANDLE file = CreateFileW(u"T:\\a.dwg", GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  // Only the last-write time is set; the null pointers leave the creation and access times alone.
  ASSERT_TRUE(SetFileTime(file, nullptr, nullptr, &written));
  CloseHandle(file);
  // The read-only attribute is set after the write handle has done its work, since it would block
  // opening the file for writing.
  ASSERT_TRUE(SetFileAttributesW(u"T:\\a.dwg", FILE_ATTRIBUTE_READONLY));

  OvUtFileStatus status;
  ASSERT_TRUE(OvUt::GetFileStatus(u"T:\\a.dwg", status));
  EXPECT_EQ(status.size, 1023u);
  EXPECT_EQ(status.modificationTime, static_cast<int64_t>(seconds));
  EXPECT_NE(status.attribute & FILE_ATTRIBUTE_READONLY, 0);
  EXPECT_EQ(status.attribute & FILE_ATTRIBUTE_DIRECTORY, 0);
  EXPECT_EQ(std::u16string(status.fullName), u"T:\\a.dwg");
  // Takes the read-only attribute off again once the checks are done.
  SetFileAttributesW(u"T:\\a.dwg", FILE_ATTRIBUTE_NORMAL);
}

TEST_F(FileStatus, AFileOfFiveGibibytesKeepsItsWholeSize) {
  put("big.bin", "");
  const int fd = open(host("big.bin").c_str(), O_WRONLY);
  ASSERT_GE(fd, 0);
  // 5 GiB is 5368709120 bytes, more than 32 bits can hold: the high half is 1 and the low half
  // 1073741824. Losing the high half would report 1 GiB.
  ASSERT_EQ(ftruncate(fd, 5LL << 30), 0);  // sparse: no disk space taken
  close(fd);
  OvUtFileStatus status;
  ASSERT_TRUE(OvUt::GetFileStatus(u"T:\\big.bin", status));
  EXPECT_EQ(status.size, 5ULL << 30);
}

TEST_F(FileStatus, MissingNamesAndFailingQueriesGiveNoStatus) {
  std::filesystem::create_directories(host("folder"));
  put("there.txt", "x");
  OvUtFileStatus status;
  EXPECT_FALSE(OvUt::GetFileStatus(u"T:\\missing.txt", status));
  EXPECT_FALSE(OvUt::GetFileStatus(u"", status));
  EXPECT_FALSE(OvUt::GetFileStatus(nullptr, status));
  // The size is still zero after three failed calls, because each of them resets the status.
  EXPECT_EQ(status.size, 0u);
  // A folder counts as a success and is told apart by its attribute bit.
  ASSERT_TRUE(OvUt::GetFileStatus(u"T:\\folder", status));
  EXPECT_NE(status.attribute & FILE_ATTRIBUTE_DIRECTORY, 0);
  // Makes just one query fail, so the first call below gives no status and the second succeeds on
  // the same file.
  standin::win::test::failAttributeQueries(u"T:\\there.txt", 1, ERROR_ACCESS_DENIED);
  EXPECT_FALSE(OvUt::GetFileStatus(u"T:\\there.txt", status));
  EXPECT_TRUE(OvUt::GetFileStatus(u"T:\\there.txt", status));
}

}  // namespace
