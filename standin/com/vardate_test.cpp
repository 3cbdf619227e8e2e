/*
 * Checks the conversions between DATE, SYSTEMTIME and DOS dates against fixed values. A table of
 * known dates is run in both directions, then separate tests cover rounding to whole seconds,
 * refusal of fields and dates out of range, and the two-second steps of DOS times. Failures are
 * checked for their return value, and for SYSTEMTIME input also for leaving the output alone.
 */
#include "com/vardate.h"

#include <gtest/gtest.h>

namespace {

// Builds a time without checking it, so the refusal test can pass in month 13 or hour 24. The day
// of week and the milliseconds stay zero.
SYSTEMTIME at(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
  SYSTEMTIME st{};
  st.wYear = static_cast<WORD>(year);
  st.wMonth = static_cast<WORD>(month);
  st.wDay = static_cast<WORD>(day);
  st.wHour = static_cast<WORD>(hour);
  st.wMinute = static_cast<WORD>(minute);
  st.wSecond = static_cast<WORD>(second);
  return st;
}

struct KnownDate {
  SYSTEMTIME time;
  DATE date;
  WORD dayOfWeek;
};

TEST(VariantDate, KnownDatesConvertBothWays) {
  // Day 0 is 1899-12-30. Below zero the whole part counts days back while the fraction still runs
  // forward through the day, so -1.25 is 06:00 on 1899-12-29. The entries for the years 100 and
  // 9999 are the first and last days accepted; the refusal test steps one day past each.
  const KnownDate cases[] = {
      {at(1899, 12, 30), 0.0, 6},
      {at(2000, 1, 1), 36526.0, 6},
      {at(2000, 1, 1, 18), 36526.75, 6},
      {at(1900, 1, 1), 2.0, 1},
      {at(1899, 12, 29, 6), -1.25, 5},
      {at(100, 1, 1), -657434.0, 5},
      {at(9999, 12, 31), 2958465.0, 5},
      {at(2024, 2, 29, 12, 30, 15), 45351.0 + (12 * 3600 + 30 * 60 + 15) / 86400.0, 4},
  };
  for (const KnownDate& c : cases) {
    SYSTEMTIME time = c.time;
    time.wMilliseconds = 999;  // ignored
    DATE date = -1;
    ASSERT_TRUE(SystemTimeToVariantTime(&time, &date)) << c.date;
    EXPECT_DOUBLE_EQ(date, c.date);
    SYSTEMTIME back{};
    ASSERT_TRUE(VariantTimeToSystemTime(c.date, &back)) << c.date;
    EXPECT_EQ(back.wYear, c.time.wYear);
    EXPECT_EQ(back.wMonth, c.time.wMonth);
    EXPECT_EQ(back.wDay, c.time.wDay);
    EXPECT_EQ(back.wHour, c.time.wHour);
    EXPECT_EQ(back.wMinute, c.time.wMinute);
    EXPECT_EQ(back.wSecond, c.time.wSecond);
    EXPECT_EQ(back.wMilliseconds, 0);
    // Compared with its own column because at() leaves wDayOfWeek zero. Sunday is 0, so 6 is a
    // Saturday.
    EXPECT_EQ(back.wDayOfWeek, c.dayOfWeek) << c.date;
  }
}

TEST(VariantDate, TimesRoundToTheSecondAndCarryIntoTheNextDay) {
  SYSTEMTIME st{};
  ASSERT_TRUE(VariantTimeToSystemTime(36526.0 + 0.4 / 86400, &st));
  EXPECT_EQ(st.wSecond, 0);
  ASSERT_TRUE(VariantTimeToSystemTime(36526.0 + 0.6 / 86400, &st));
  EXPECT_EQ(st.wSecond, 1);
  // This is about 0.0009 seconds before midnight. Rounding the seconds gives a full day, which has
  // to appear as 00:00 on January 2, not as hour 24 of January 1.
  ASSERT_TRUE(VariantTimeToSystemTime(36526.99999999, &st));
  EXPECT_EQ(st.wDay, 2);
  EXPECT_EQ(st.wHour, 0);
}

TEST(VariantDate, FieldsAndDatesOutOfRangeAreRefused) {
  // Each entry breaks a single field. 2001 is not a leap year, April has 30 days, and the years 99
  // and 10000 lie just outside the range.
  const SYSTEMTIME bad[] = {at(2000, 13, 1),    at(2000, 0, 1),        at(2001, 2, 29), at(2000, 4, 31),
                            at(2000, 1, 1, 24), at(2000, 1, 1, 0, 60), at(99, 12, 31),  at(10000, 1, 1)};
  for (const SYSTEMTIME& time : bad) {
    SYSTEMTIME copy = time;
    // A marker value that shows a refused conversion does not write its output.
    DATE date = 7;
    EXPECT_FALSE(SystemTimeToVariantTime(&copy, &date)) << time.wYear << "-" << time.wMonth << "-" << time.wDay;
    EXPECT_EQ(date, 7);
  }
  SYSTEMTIME st{};
  EXPECT_FALSE(VariantTimeToSystemTime(-657435.0, &st));
  EXPECT_FALSE(VariantTimeToSystemTime(2958466.0, &st));
  EXPECT_FALSE(VariantTimeToSystemTime(0.0, nullptr));
  EXPECT_FALSE(SystemTimeToVariantTime(nullptr, nullptr));
}

TEST(VariantDate, DosDatesAndTimesConvertBothWays) {
  // 2000-01-01 12:30:46: date (20 << 9) | (1 << 5) | 1, time (12 << 11) | (30 << 5) | 23.
  const USHORT dosDate = (20 << 9) | (1 << 5) | 1;
  const USHORT dosTime = (12 << 11) | (30 << 5) | 23;
  DATE date = 0;
  ASSERT_TRUE(DosDateTimeToVariantTime(dosDate, dosTime, &date));
  EXPECT_DOUBLE_EQ(date, 36526.0 + (12 * 3600 + 30 * 60 + 46) / 86400.0);
  USHORT backDate = 0, backTime = 0;
  ASSERT_TRUE(VariantTimeToDosDateTime(date, &backDate, &backTime));
  EXPECT_EQ(backDate, dosDate);
  EXPECT_EQ(backTime, dosTime);
  // Odd seconds fall to the even second below.
  ASSERT_TRUE(VariantTimeToDosDateTime(36526.0 + 47 / 86400.0, &backDate, &backTime));
  // 47 / 2 is 23 in whole numbers, which reads back as 46 seconds.
  EXPECT_EQ(backTime & 0x1F, 23);

  EXPECT_FALSE(DosDateTimeToVariantTime((20 << 9) | (13 << 5) | 1, 0, &date));  // month 13
  EXPECT_FALSE(DosDateTimeToVariantTime(dosDate, 24 << 11, &date));             // hour 24
  EXPECT_FALSE(DosDateTimeToVariantTime(dosDate, dosTime, nullptr));
  EXPECT_FALSE(VariantTimeToDosDateTime(2.0, &backDate, &backTime));  // 1900 is before 1980
  EXPECT_FALSE(VariantTimeToDosDateTime(36526.0, nullptr, &backTime));
}

}  // namespace
