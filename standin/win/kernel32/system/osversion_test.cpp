/*
 * Checks that GetVersionExW fills both record layouts with the default version and refuses other
 * sizes and null. Nothing here sets a version, so the expected numbers are the built-in ones.
 */
#include <gtest/gtest.h>

#include "win/errors.h"
#include "win/sysinfo.h"

namespace {

TEST(OsVersion, ReportsNtSixPointTwoToEitherRecord) {
  OSVERSIONINFOW info{};
  info.dwOSVersionInfoSize = sizeof info;
  ASSERT_TRUE(GetVersionExW(&info));
  EXPECT_EQ(info.dwPlatformId, static_cast<DWORD>(VER_PLATFORM_WIN32_NT));
  EXPECT_EQ(info.dwMajorVersion, 6u);
  EXPECT_EQ(info.dwMinorVersion, 2u);
  EXPECT_EQ(info.dwBuildNumber, 9200u);
  OSVERSIONINFOEXW extended{};
  extended.dwOSVersionInfoSize = sizeof extended;
  // The size set just above, not the pointer type, makes the call treat this as the extended
  // record.
  ASSERT_TRUE(GetVersionExW(reinterpret_cast<LPOSVERSIONINFOW>(&extended)));
  EXPECT_EQ(extended.wProductType, VER_NT_WORKSTATION);
  EXPECT_EQ(extended.wServicePackMajor, 0);
}

TEST(OsVersion, RefusesARecordOfAnotherSize) {
  OSVERSIONINFOW info{};
  // Four bytes short matches neither layout.
  info.dwOSVersionInfoSize = sizeof info - 4;
  EXPECT_FALSE(GetVersionExW(&info));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_FALSE(GetVersionExW(nullptr));
}

}  // namespace
