// Free space of a folder as tests set it, failing free-space queries, and
// the current drive.
#include "filetest_fixture.h"
#include "standin/win/kernel32/files/testing_files.h"
#include "win/crtfile.h"

namespace {

namespace test = standin::win::test;

using FreeSpace = FileTest;

TEST_F(FreeSpace, AFigureSetForAFolderHoldsForItAndBelowTheLongestMatchWinning) {
  std::filesystem::create_directories(host("out/deep"));
  std::filesystem::create_directories(host("other"));
  // This is 21474836480 bytes, too large for 32 bits, so a figure cut to its low half would be
  // noticed.
  test::setFreeSpace(u"T:\\out", 5ULL << 32);
  // Other case and a trailing backslash, yet it must apply to T:\out\deep, and there win over the
  // figure for T:\out.
  test::setFreeSpace(u"t:\\OUT\\deep\\", 1000000);
  ULARGE_INTEGER available{}, total{}, free{};
  ASSERT_TRUE(GetDiskFreeSpaceExW(u"T:\\out\\", &available, &total, &free));
  EXPECT_EQ(available.QuadPart, 5ULL << 32);
  EXPECT_EQ(free.QuadPart, 5ULL << 32);
  ASSERT_TRUE(GetDiskFreeSpaceExW(u"T:\\out\\deep", &available, nullptr, nullptr));
  EXPECT_EQ(available.QuadPart, 1000000u);
  // The classic query in clusters of one 512-byte sector, capped at 32 bits.
  DWORD sectors = 0, bytes = 0, freeClusters = 0, clusters = 0;
  ASSERT_TRUE(GetDiskFreeSpaceW(u"T:\\out\\deep", &sectors, &bytes, &freeClusters, &clusters));
  // 1000000 / 512 gives 1953 whole clusters, so the product is 999936 and the last 64 bytes are
  // not reported.
  EXPECT_EQ(static_cast<uint64_t>(sectors) * bytes * freeClusters, 1000000u / 512 * 512);
  ASSERT_TRUE(GetDiskFreeSpaceW(u"T:\\out", &sectors, &bytes, &freeClusters, &clusters));
  // That is 41943040 clusters, which still fits in 32 bits, so the cap does not come into play.
  EXPECT_EQ(freeClusters, (5ULL << 32) / 512);
  // "outer" is not below "out"; a folder that does not exist has no space.
  std::filesystem::create_directories(host("outer"));
  ASSERT_TRUE(GetDiskFreeSpaceExW(u"T:\\outer", &available, nullptr, nullptr));
  EXPECT_NE(available.QuadPart, 5ULL << 32);
  // The figure set for T:\out would cover this path too, but it must not hide that the folder is
  // missing.
  EXPECT_FALSE(GetDiskFreeSpaceExW(u"T:\\out\\missing", &available, nullptr, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
  // The reset also drops the figures set for folders, so the next query answers from the real file
  // system.
  test::resetFileFaults();
  ASSERT_TRUE(GetDiskFreeSpaceExW(u"T:\\out", &available, nullptr, nullptr));
  EXPECT_NE(available.QuadPart, 5ULL << 32);
}

TEST_F(FreeSpace, EitherQueryFailsOnRequestAndTheOtherStillAnswers) {
  std::filesystem::create_directories(host("out"));
  test::setFreeSpace(u"T:\\out", 4096);
  // A count of -1 does not run out, hence the three tries below. The count of 1 used later fails a
  // single call.
  test::failFreeSpaceQueries(test::FreeSpaceQuery::kExtended, u"T:\\out*", -1, ERROR_NOT_SUPPORTED);
  ULARGE_INTEGER available{};
  DWORD sectors = 0, bytes = 0, freeClusters = 0, clusters = 0;
  for (int i = 0; i < 3; ++i) {
    EXPECT_FALSE(GetDiskFreeSpaceExW(u"T:\\out", &available, nullptr, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_SUPPORTED));
  }
  ASSERT_TRUE(GetDiskFreeSpaceW(u"T:\\out", &sectors, &bytes, &freeClusters, &clusters));
  // 4096 bytes in clusters of 512 make 8.
  EXPECT_EQ(freeClusters, 8u);
  test::failFreeSpaceQueries(test::FreeSpaceQuery::kClassic, u"T:\\out", 1, ERROR_ACCESS_DENIED);
  EXPECT_FALSE(GetDiskFreeSpaceW(u"T:\\out", &sectors, &bytes, &freeClusters, &clusters));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_TRUE(GetDiskFreeSpaceW(u"T:\\out", &sectors, &bytes, &freeClusters, &clusters));
}

using CurrentDrive = FileTest;

TEST_F(CurrentDrive, TheDriveNumberFollowsTheCurrentDirectory) {
  // Drives count from A as 1, so T is 20 and C is 3.
  EXPECT_EQ(_getdrive(), 20);  // T:
  test::mapDrive(u'C', root);
  DWORD error = 0;
  ASSERT_TRUE(standin::win::setCurrentDirectory(u"c:\\", error)) << error;
  EXPECT_EQ(_getdrive(), 3);
  test::mapShare(u"srv", u"proj", root);
  ASSERT_TRUE(standin::win::setCurrentDirectory(u"\\\\srv\\proj\\", error)) << error;
  EXPECT_EQ(_getdrive(), 0);  // a share has no drive
}

}  // namespace
