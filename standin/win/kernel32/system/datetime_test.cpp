/*
 * Checks the long date and 12-hour time texts by formatting fixed SYSTEMTIME values and comparing
 * whole strings. Small helpers build the values and turn a failed call into a marker text, so the
 * table tests need a single comparison per case. The null-date test replaces the clock and the
 * local offset, which are shared state, and puts both back at its end. The last test calls the
 * functions directly to check returned sizes, error codes and an untouched buffer.
 */
#include <gtest/gtest.h>

#include <string>

#include "standin/win/testing_system.h"
#include "win/system.h"
#include "win/winnls.h"

namespace {

SYSTEMTIME at(WORD year, WORD month, WORD day, WORD hour = 0, WORD minute = 0, WORD second = 0) {
  SYSTEMTIME time{};
  time.wYear = year;
  time.wMonth = month;
  time.wDay = day;
  time.wHour = hour;
  time.wMinute = minute;
  time.wSecond = second;
  time.wDayOfWeek = 6;  // wrong on purpose: the weekday comes from the date
  return time;
}

// A result of 0 becomes "<failed>", which matches no expected text, so a failed call shows up as a
// plain mismatch.
std::u16string longDate(const SYSTEMTIME* date) {
  WCHAR buffer[64] = {};
  return GetDateFormatW(LOCALE_USER_DEFAULT, DATE_LONGDATE, date, nullptr, buffer, 64) > 0 ? buffer : u"<failed>";
}

std::u16string timeText(const SYSTEMTIME* time, DWORD flags) {
  WCHAR buffer[64] = {};
  return GetTimeFormatW(LOCALE_USER_DEFAULT, flags, time, nullptr, buffer, 64) > 0 ? buffer : u"<failed>";
}

TEST(DateFormat, LongDatesNameTheWeekdayOfTheDate) {
  struct Case {
    SYSTEMTIME date;
    std::u16string expected;
  };
  // 2000 is a leap year although it divides by 100, and 1601-01-01 is the earliest date accepted;
  // both also take the path that counts January and February with the year before.
  for (const Case& c : {Case{at(2021, 3, 5), u"Friday, March 5, 2021"},
                        Case{at(2000, 2, 29), u"Tuesday, February 29, 2000"},
                        Case{at(1601, 1, 1), u"Monday, January 1, 1601"},
                        Case{at(2026, 12, 31), u"Thursday, December 31, 2026"}}) {
    EXPECT_EQ(longDate(&c.date), c.expected);
  }
}

TEST(TimeFormat, TwelveHourClockWithAndWithoutSeconds) {
  struct Case {
    SYSTEMTIME time;
    DWORD flags;
    std::u16string expected;
  };
  // Hours 0 and 12 are the cases where hour % 12 is 0 and 12 must be shown instead. 9:59:59 shows
  // that dropping the seconds does not round up.
  for (const Case& c : {Case{at(2021, 3, 5, 15, 7, 9), 0, u"3:07:09 PM"},
                        Case{at(2021, 3, 5, 15, 7, 9), TIME_NOSECONDS, u"3:07 PM"},
                        Case{at(2021, 3, 5, 0, 30, 0), TIME_NOSECONDS, u"12:30 AM"},
                        Case{at(2021, 3, 5, 12, 0, 0), TIME_NOSECONDS, u"12:00 PM"},
                        Case{at(2021, 3, 5, 9, 59, 59), TIME_NOSECONDS, u"9:59 AM"}}) {
    EXPECT_EQ(timeText(&c.time, c.flags), c.expected);
  }
}

TEST(DateFormat, NullDateIsTheLocalClock) {
  // 2021-03-05 23:30 UTC is already the next day two hours east.
  SYSTEMTIME utc = at(2021, 3, 5, 23, 30);
  FILETIME file{};
  // Stops the test before the clock is replaced if the conversion fails, so no manual clock is
  // left behind.
  ASSERT_TRUE(SystemTimeToFileTime(&utc, &file));
  // The clock takes the FILETIME as one 64-bit value, so the two 32-bit halves are joined.
  standin::win::test::useManualClock((static_cast<ULONGLONG>(file.dwHighDateTime) << 32) | file.dwLowDateTime);
  // The offset is in minutes east of UTC: 23:30 plus 120 minutes is 1:30 on March 6.
  standin::win::test::setLocalTimeOffset(120);
  EXPECT_EQ(longDate(nullptr), u"Saturday, March 6, 2021");
  EXPECT_EQ(timeText(nullptr, TIME_NOSECONDS), u"1:30 AM");
  standin::win::test::setLocalTimeOffset(0);
  standin::win::test::useRealClock();
}

TEST(DateFormat, SizesAndErrors) {
  const SYSTEMTIME date = at(2021, 3, 5, 15, 7);
  // "Friday, March 5, 2021" has 21 characters, and the terminator makes 22; "3:07 PM" has 7, which
  // makes 8.
  EXPECT_EQ(GetDateFormatW(0x0409, DATE_LONGDATE, &date, nullptr, nullptr, 0), 22);
  EXPECT_EQ(GetTimeFormatW(0x0409, TIME_NOSECONDS, &date, nullptr, nullptr, 0), 8);
  struct Case {
    int (*call)(LCID, DWORD, const SYSTEMTIME*, LPCWSTR, LPWSTR, int);
    LCID locale;
    DWORD flags;
    SYSTEMTIME value;
    const WCHAR* picture;
    int size;
    DWORD error;
  };
  const SYSTEMTIME badDay = at(2021, 2, 29);
  const SYSTEMTIME badHour = at(2021, 3, 5, 24);
  // Sizes 21 and 7 are each one short of what the texts need with their terminators.
  for (const Case& c : {Case{GetDateFormatW, 0x1234, DATE_LONGDATE, date, nullptr, 64, ERROR_INVALID_PARAMETER},
                        Case{GetDateFormatW, 0x0409, DATE_LONGDATE, badDay, nullptr, 64, ERROR_INVALID_PARAMETER},
                        Case{GetDateFormatW, 0x0409, 0x40, date, nullptr, 64, ERROR_INVALID_FLAGS},
                        Case{GetDateFormatW, 0x0409, DATE_LONGDATE, date, u"yyyy", 64, ERROR_INVALID_FLAGS},
                        Case{GetDateFormatW, 0x0409, DATE_LONGDATE, date, nullptr, 21, ERROR_INSUFFICIENT_BUFFER},
                        Case{GetTimeFormatW, 0x0409, TIME_NOSECONDS, badHour, nullptr, 64, ERROR_INVALID_PARAMETER},
                        Case{GetTimeFormatW, 0x0409, 0x80, date, nullptr, 64, ERROR_INVALID_FLAGS},
                        Case{GetTimeFormatW, 0x0409, TIME_NOSECONDS, date, nullptr, 7, ERROR_INSUFFICIENT_BUFFER},
                        Case{GetTimeFormatW, 0x0409, TIME_NOSECONDS, date, nullptr, -1, ERROR_INVALID_PARAMETER}}) {
    WCHAR buffer[64] = {u'x'};
    // Cleared for each case, so an error left by the case before cannot pass for this one's.
    SetLastError(0);
    EXPECT_EQ(c.call(c.locale, c.flags, &c.value, c.picture, buffer, c.size), 0) << c.error;
    EXPECT_EQ(GetLastError(), c.error);
    EXPECT_EQ(buffer[0], u'x') << "nothing is written on failure";
  }
}

}  // namespace
