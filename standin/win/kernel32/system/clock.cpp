// One replaceable clock behind every tick count, Sleep and calendar time:
// the host's clocks by default, or a manual clock that tests move.
#include <sched.h>
#include <time.h>
#include <unistd.h>

#include <cstdint>
#include <mutex>

#include "standin/win/testing_system.h"
#include "win/errors.h"
#include "win/system.h"

namespace {

// Answers the Windows time calls from two counts in 100 ns units: UTC as a FILETIME, and monotonic
// time for ticks and the performance counter. Readings go through nowUtc and nowMonotonic, which
// pick the host's clock or the manual values under one mutex. Calendar conversions split units
// into days and seconds and share a pair of civil-date functions that count days from 1970. The
// local offset applies in both modes. The test functions at the end change the shared state, and
// in manual mode Sleep moves it forward instead of blocking.
constexpr uint64_t kUnitsPerSecond = 10'000'000;  // FILETIME and performance counter: 100 ns
constexpr uint64_t kUnitsPerMs = 10'000;
constexpr uint64_t kUnixEpoch = 116'444'736'000'000'000ULL;  // 1970-01-01 as a FILETIME
constexpr int64_t kDaysFrom1601To1970 = 134'774;
constexpr int64_t kSecondsPerDay = 86'400;

struct Clock {
  bool manual = false;
  uint64_t utc = 0;         // manual: FILETIME units
  uint64_t monotonic = 0;   // manual: 100 ns units since an arbitrary start
  int64_t localOffset = 0;  // 100 ns units added to UTC for local time
};

// Guards clockState. It is not recursive and nowUtc, nowMonotonic and localOffset lock it
// themselves, so code that holds it must not call them.
std::mutex clockMutex;
Clock clockState;

uint64_t hostClock(clockid_t id) {
  timespec ts{};
  clock_gettime(id, &ts);
  return static_cast<uint64_t>(ts.tv_sec) * kUnitsPerSecond + static_cast<uint64_t>(ts.tv_nsec) / 100;
}

uint64_t nowUtc() {
  std::lock_guard lock(clockMutex);
  // The host counts from 1970 and needs the epoch added; the manual value is already a FILETIME.
  return clockState.manual ? clockState.utc : hostClock(CLOCK_REALTIME) + kUnixEpoch;
}

uint64_t nowMonotonic() {
  std::lock_guard lock(clockMutex);
  return clockState.manual ? clockState.monotonic : hostClock(CLOCK_MONOTONIC);
}

int64_t localOffset() {
  std::lock_guard lock(clockMutex);
  return clockState.localOffset;
}

uint64_t toUnits(const FILETIME& ft) { return (static_cast<uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime; }

FILETIME toFileTime(uint64_t units) {
  return FILETIME{static_cast<DWORD>(units & 0xFFFFFFFFu), static_cast<DWORD>(units >> 32)};
}

// Days since 1970-01-01 of a proleptic Gregorian date, and back.
int64_t daysFromCivil(int64_t y, int64_t m, int64_t d) {
  // Years start in March here, so January and February belong to the year before and a leap day
  // falls at the year's end.
  y -= m <= 2;
  // An era is 400 years, or 146097 days. The adjustment makes the division round down for negative
  // years.
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  // Days before the month, counted from March: April is month 1 and gives (153 + 2) / 5 = 31. For
  // 1601-01-01 the year is 1600, era 4, doy 306, and the result is 4 * 146097 + 306 - 719468 =
  // -134774, the negative of kDaysFrom1601To1970.
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

void civilFromDays(int64_t z, int64_t& y, int64_t& m, int64_t& d) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  // Takes the leap days out before dividing by 365. The last term matters on the final day of an
  // era: 146096 - 100 + 4 - 1 = 145999 gives year 399, where 146000 would give 400.
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp < 10 ? mp + 3 : mp - 9;
  // January and February were counted in the previous March-based year, so they get the year back.
  y = yoe + era * 400 + (m <= 2);
}

bool isLeap(int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int daysInMonth(int64_t y, int m) {
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && isLeap(y) ? 29 : days[m - 1];
}

// Fields of a FILETIME below 2^63, as FileTimeToSystemTime gives them.
SYSTEMTIME toSystemTime(uint64_t units) {
  const uint64_t ms = units / kUnitsPerMs;
  const uint64_t seconds = ms / 1000;
  const int64_t days = static_cast<int64_t>(seconds / kSecondsPerDay);
  const uint64_t secondOfDay = seconds % kSecondsPerDay;
  int64_t y = 0, m = 0, d = 0;
  // The days so far count from 1601, while civilFromDays expects them from 1970.
  civilFromDays(days - kDaysFrom1601To1970, y, m, d);
  SYSTEMTIME st{};
  st.wYear = static_cast<WORD>(y);
  st.wMonth = static_cast<WORD>(m);
  st.wDayOfWeek = static_cast<WORD>((days + 1) % 7);  // 1601-01-01 was a Monday
  st.wDay = static_cast<WORD>(d);
  st.wHour = static_cast<WORD>(secondOfDay / 3600);
  st.wMinute = static_cast<WORD>(secondOfDay / 60 % 60);
  st.wSecond = static_cast<WORD>(secondOfDay % 60);
  st.wMilliseconds = static_cast<WORD>(ms % 1000);
  return st;
}

}  // namespace

// Keeps the low 32 bits, so the count wraps to 0 after 2^32 ms, about 49.7 days.
DWORD GetTickCount() { return static_cast<DWORD>(GetTickCount64()); }

ULONGLONG GetTickCount64() { return nowMonotonic() / kUnitsPerMs; }

void Sleep(DWORD dwMilliseconds) {
  {
    // The lock covers only the manual branch. Held through a real sleep, it would block every
    // other clock reading until the sleep ended.
    std::lock_guard lock(clockMutex);
    if (clockState.manual) {
      // Both counts move together and the call returns at once, even for INFINITE, which advances
      // them by 4294967295 ms.
      clockState.utc += dwMilliseconds * kUnitsPerMs;
      clockState.monotonic += dwMilliseconds * kUnitsPerMs;
      return;
    }
  }
  if (dwMilliseconds == 0) {
    sched_yield();
    return;
  }
  if (dwMilliseconds == INFINITE) {
    // pause returns after a signal handler has run, so the loop is what makes the wait endless.
    for (;;) pause();
  }
  timespec ts{static_cast<time_t>(dwMilliseconds / 1000), static_cast<long>(dwMilliseconds % 1000) * 1'000'000};
  // An interrupted nanosleep stores the time left in ts, and the loop sleeps just that remainder.
  while (nanosleep(&ts, &ts) != 0) {
  }
}

BOOL QueryPerformanceCounter(LARGE_INTEGER* lpPerformanceCount) {
  if (!lpPerformanceCount) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  lpPerformanceCount->QuadPart = static_cast<LONGLONG>(nowMonotonic());
  return TRUE;
}

BOOL QueryPerformanceFrequency(LARGE_INTEGER* lpFrequency) {
  if (!lpFrequency) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Must match the unit of nowMonotonic: 10,000 counts are one millisecond, the same step as one
  // tick of GetTickCount64.
  lpFrequency->QuadPart = static_cast<LONGLONG>(kUnitsPerSecond);
  return TRUE;
}

void GetSystemTimeAsFileTime(LPFILETIME lpSystemTimeAsFileTime) {
  if (lpSystemTimeAsFileTime) *lpSystemTimeAsFileTime = toFileTime(nowUtc());
}

void GetSystemTime(LPSYSTEMTIME lpSystemTime) {
  if (lpSystemTime) *lpSystemTime = toSystemTime(nowUtc());
}

void GetLocalTime(LPSYSTEMTIME lpSystemTime) {
  // A negative offset becomes a large unsigned number, and the addition wraps around to the
  // intended subtraction.
  if (lpSystemTime) *lpSystemTime = toSystemTime(nowUtc() + static_cast<uint64_t>(localOffset()));
}

BOOL FileTimeToSystemTime(const FILETIME* lpFileTime, LPSYSTEMTIME lpSystemTime) {
  // The top bit marks values from 2^63 up, which toSystemTime does not take.
  if (!lpFileTime || !lpSystemTime || (lpFileTime->dwHighDateTime & 0x80000000u)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *lpSystemTime = toSystemTime(toUnits(*lpFileTime));
  return TRUE;
}

BOOL SystemTimeToFileTime(const SYSTEMTIME* lpSystemTime, LPFILETIME lpFileTime) {
  if (!lpSystemTime || !lpFileTime) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const SYSTEMTIME& st = *lpSystemTime;
  // The month is checked before daysInMonth uses it as an index. wDayOfWeek is not looked at. Year
  // 30827 is the last that lies wholly below 2^63 units, so FileTimeToSystemTime can read back
  // whatever is accepted here.
  if (st.wYear < 1601 || st.wYear > 30827 || st.wMonth < 1 || st.wMonth > 12 || st.wDay < 1 ||
      st.wDay > daysInMonth(st.wYear, st.wMonth) || st.wHour > 23 || st.wMinute > 59 || st.wSecond > 59 ||
      st.wMilliseconds > 999) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const int64_t days = daysFromCivil(st.wYear, st.wMonth, st.wDay) + kDaysFrom1601To1970;
  const uint64_t seconds =
      static_cast<uint64_t>(days) * kSecondsPerDay + st.wHour * 3600u + st.wMinute * 60u + st.wSecond;
  *lpFileTime = toFileTime(seconds * kUnitsPerSecond + st.wMilliseconds * kUnitsPerMs);
  return TRUE;
}

// Both shift by the current offset and wrap around as Windows' signed
// arithmetic does; FileTimeToSystemTime then refuses a wrapped value.
BOOL FileTimeToLocalFileTime(const FILETIME* lpFileTime, LPFILETIME lpLocalFileTime) {
  if (!lpFileTime || !lpLocalFileTime) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *lpLocalFileTime = toFileTime(toUnits(*lpFileTime) + static_cast<uint64_t>(localOffset()));
  return TRUE;
}

BOOL LocalFileTimeToFileTime(const FILETIME* lpLocalFileTime, LPFILETIME lpFileTime) {
  if (!lpLocalFileTime || !lpFileTime) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *lpFileTime = toFileTime(toUnits(*lpLocalFileTime) - static_cast<uint64_t>(localOffset()));
  return TRUE;
}

__time64_t _time64(__time64_t* timer) {
  const __time64_t now = static_cast<__time64_t>((nowUtc() - kUnixEpoch) / kUnitsPerSecond);
  if (timer) *timer = now;
  return now;
}

// The local zone is a fixed offset without daylight saving, so tm_isdst
// comes back 0 whatever it was.
__time64_t _mktime64(struct tm* timeptr) {
  if (!timeptr) return -1;
  constexpr int64_t kMaxTime = 32'535'215'999;  // 3000-12-31 23:59:59 UTC
  // 64-bit arithmetic: no int field, however far out of range, can overflow it.
  const int64_t month = timeptr->tm_mon;
  // Rounds down so that monthInYear lands in 0..11: month -1 gives carry -1 and month 11, December
  // of the year before; month 12 gives carry 1 and month 0.
  const int64_t carry = month >= 0 ? month / 12 : (month - 11) / 12;
  const int64_t year = 1900 + static_cast<int64_t>(timeptr->tm_year) + carry;
  const int64_t monthInYear = month - carry * 12;
  // The day is added to the first of the month, so a day outside the month simply runs over: day 0
  // is the last day of the previous month.
  const int64_t days = daysFromCivil(year, monthInYear + 1, 1) + timeptr->tm_mday - 1;
  const int64_t local = days * kSecondsPerDay + static_cast<int64_t>(timeptr->tm_hour) * 3600 +
                        static_cast<int64_t>(timeptr->tm_min) * 60 + timeptr->tm_sec;
  const int64_t utc = local - localOffset() / static_cast<int64_t>(kUnitsPerSecond);
  // Returns before anything is written, so a refused time leaves the caller's fields unchanged.
  if (utc < 0 || utc > kMaxTime) return -1;

  // Local time can be negative although utc is not. With an offset of -60 minutes, utc 0 is local
  // -3600, which must round down to day -1 and second 82800, that is 23:00 on 1969-12-31.
  const int64_t localDays = (local >= 0 ? local : local - (kSecondsPerDay - 1)) / kSecondsPerDay;
  const int64_t secondOfDay = local - localDays * kSecondsPerDay;
  int64_t y = 0, m = 0, d = 0;
  civilFromDays(localDays, y, m, d);
  timeptr->tm_year = static_cast<int>(y - 1900);
  timeptr->tm_mon = static_cast<int>(m - 1);
  timeptr->tm_mday = static_cast<int>(d);
  timeptr->tm_hour = static_cast<int>(secondOfDay / 3600);
  timeptr->tm_min = static_cast<int>(secondOfDay / 60 % 60);
  timeptr->tm_sec = static_cast<int>(secondOfDay % 60);
  timeptr->tm_wday = static_cast<int>((localDays % 7 + 7 + 4) % 7);  // 1970-01-01 was a Thursday
  timeptr->tm_yday = static_cast<int>(localDays - daysFromCivil(y, 1, 1));
  timeptr->tm_isdst = 0;
  return utc;
}

namespace standin::win::test {

void useManualClock(ULONGLONG utcFileTime, ULONGLONG tickCount) {
  std::lock_guard lock(clockMutex);
  clockState.manual = true;
  clockState.utc = utcFileTime;
  // Ticks come in as milliseconds and are stored in 100 ns units. The local offset keeps its
  // value.
  clockState.monotonic = tickCount * kUnitsPerMs;
}

void advanceClock(ULONGLONG milliseconds) {
  std::lock_guard lock(clockMutex);
  // Shows only while the manual clock is in use; useManualClock overwrites both counts.
  clockState.utc += milliseconds * kUnitsPerMs;
  clockState.monotonic += milliseconds * kUnitsPerMs;
}

void useRealClock() {
  std::lock_guard lock(clockMutex);
  clockState.manual = false;
}

void setLocalTimeOffset(LONG minutes) {
  std::lock_guard lock(clockMutex);
  // Whole minutes keep the offset a multiple of a second, so _mktime64 can divide it without a
  // remainder.
  clockState.localOffset = static_cast<int64_t>(minutes) * 60 * static_cast<int64_t>(kUnitsPerSecond);
}

}  // namespace standin::win::test
