/*
 * Tests the environment, the computer and user names, thread and process ids, the clock, message
 * boxes and cursors through the Win32 and C runtime calls. Most tests walk a table of cases and
 * compare the result, the output buffer and the last error. Much of the state behind these calls
 * outlives a single call, so three fixtures put it back between tests. The hooks in the test
 * namespace replace host names and time, queue message box answers and read back what was
 * recorded.
 */
#include "win/system.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "standin/common/text.h"
#include "standin/win/testing_system.h"
#include "win/errors.h"
#include "win/userui.h"

namespace test = standin::win::test;
using standin::toUtf8;

namespace {

// The high half is widened before the shift, since shifting a 32-bit value by 32 is undefined.
ULONGLONG units(const FILETIME& ft) { return (static_cast<ULONGLONG>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime; }
// The first cast keeps just the low 32 bits, which makes this the inverse of units.
FILETIME fileTime(ULONGLONG v) { return FILETIME{static_cast<DWORD>(v), static_cast<DWORD>(v >> 32)}; }

// Comparing this text checks all eight fields at once, and a failed test prints a readable date.
std::string show(const SYSTEMTIME& st) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%04u-%02u-%02u %02u:%02u:%02u.%03u dow %u", st.wYear, st.wMonth, st.wDay, st.wHour,
                st.wMinute, st.wSecond, st.wMilliseconds, st.wDayOfWeek);
  return buf;
}

// Each test starts with A and B set and MISSING absent. HF_ENV_C belongs to the tests that create
// it, and is removed afterwards with the other two.
class Env : public ::testing::Test {
 protected:
  void SetUp() override {
    SetEnvironmentVariableW(u"HF_ENV_A", u"one");
    SetEnvironmentVariableW(u"HF_ENV_B", u"two");
    SetEnvironmentVariableW(u"HF_ENV_MISSING", nullptr);
  }
  void TearDown() override {
    for (const char16_t* name : {u"HF_ENV_A", u"HF_ENV_B", u"HF_ENV_C"}) SetEnvironmentVariableW(name, nullptr);
    // An empty name ends the override, so the host's own name is reported again.
    test::setComputerName(u"");
    test::setUserName(u"");
  }
};

// A manual clock or an offset left behind would change the time seen by later tests, so both are
// undone even when a test fails.
class Clock : public ::testing::Test {
 protected:
  void TearDown() override {
    test::useRealClock();
    test::setLocalTimeOffset(0);
  }
};

// Resetting before the test as well keeps boxes, queued answers and cursor changes from elsewhere
// out of the counts checked here.
class UserInterface : public ::testing::Test {
 protected:
  void SetUp() override { test::resetUserInterface(); }
  void TearDown() override { test::resetUserInterface(); }
};

}  // namespace

// The result means two things: the length without the terminator when the value fits, or the size
// needed with it when it does not. For "one", size 4 returns 3 and size 3 returns 4, with the
// buffer left alone.
TEST_F(Env, GetEnvironmentVariableFollowsBufferRules) {
  struct Case {
    const char16_t* name;
    DWORD size;
    DWORD result;
    std::u16string buffer;  // what the buffer holds afterwards
  } cases[] = {
      {u"HF_ENV_A", 0, 4, u"untouched"}, {u"HF_ENV_A", 3, 4, u"untouched"},  // no room for the terminator
      {u"HF_ENV_A", 4, 3, u"one"},       {u"hf_env_a", 64, 3, u"one"},      {u"HF_ENV_MISSING", 64, 0, u"untouched"},
  };
  for (const auto& c : cases) {
    WCHAR buffer[64] = u"untouched";
    SetLastError(0);
    EXPECT_EQ(GetEnvironmentVariableW(c.name, buffer, c.size), c.result) << toUtf8(c.name) << " size " << c.size;
    EXPECT_EQ(std::u16string(buffer), c.buffer) << toUtf8(c.name) << " size " << c.size;
    // A buffer that is too small sets no error, so a caller can notice it only by comparing the
    // result with the size.
    EXPECT_EQ(GetLastError(), c.result ? 0u : static_cast<DWORD>(ERROR_ENVVAR_NOT_FOUND)) << toUtf8(c.name);
  }
  EXPECT_EQ(GetEnvironmentVariableW(u"HF_ENV_A", nullptr, 0), 4u);
}

// Windows ignores the case of variable names but getenv does not, so a change made under another
// spelling must land on the existing variable and not create a second one.
TEST_F(Env, SetEnvironmentVariableReachesThePosixEnvironment) {
  ASSERT_TRUE(SetEnvironmentVariableW(u"HF_ENV_C", u"Größe 日本"));
  EXPECT_STREQ(std::getenv("HF_ENV_C"), "Größe 日本");
  ASSERT_TRUE(SetEnvironmentVariableW(u"hf_env_c", u"again"));
  EXPECT_STREQ(std::getenv("HF_ENV_C"), "again") << "the spelling of creation is kept";
  ASSERT_TRUE(SetEnvironmentVariableW(u"Hf_Env_C", nullptr));
  EXPECT_EQ(std::getenv("HF_ENV_C"), nullptr);
  WCHAR buffer[8];
  EXPECT_EQ(GetEnvironmentVariableW(u"HF_ENV_C", buffer, 8), 0u);
  EXPECT_TRUE(SetEnvironmentVariableW(u"HF_ENV_C", nullptr)) << "removing a missing variable succeeds";
  ASSERT_TRUE(SetEnvironmentVariableW(u"HF_ENV_C", u""));
  // This 0 is the length of an empty value, not a failure. The terminator in the buffer and the
  // needed size of 1 below tell it apart from a missing variable.
  EXPECT_EQ(GetEnvironmentVariableW(u"HF_ENV_C", buffer, 8), 0u);
  EXPECT_EQ(buffer[0], 0) << "an empty value is a value";
  EXPECT_EQ(GetEnvironmentVariableW(u"HF_ENV_C", buffer, 0), 1u);

  struct Case {
    const char16_t* name;
    DWORD error;
  } bad[] = {{u"", ERROR_INVALID_PARAMETER}, {u"A=B", ERROR_INVALID_PARAMETER}, {nullptr, ERROR_ENVVAR_NOT_FOUND}};
  // A null name is refused with a different error from an empty name or one containing an equals
  // sign.
  for (const auto& c : bad) {
    SetLastError(0);
    EXPECT_FALSE(SetEnvironmentVariableW(c.name, u"x")) << (c.name ? toUtf8(c.name) : "NULL");
    EXPECT_EQ(GetLastError(), c.error) << (c.name ? toUtf8(c.name) : "NULL");
  }
}

// An unknown name stays in the text with its percent signs, and its closing sign does not open the
// next name. Otherwise the fifth case would end in "one" instead of staying unchanged.
TEST_F(Env, ExpandEnvironmentStringsReplacesKnownNames) {
  struct Case {
    const char16_t* in;
    std::u16string out;
  } cases[] = {
      {u"%HF_ENV_A%\\x", u"one\\x"},
      {u"%hf_env_a%", u"one"},
      {u"a%HF_ENV_A%b%HF_ENV_B%c", u"aonebtwoc"},
      {u"%HF_ENV_MISSING%\\x", u"%HF_ENV_MISSING%\\x"},
      {u"%HF_ENV_MISSING%HF_ENV_A%", u"%HF_ENV_MISSING%HF_ENV_A%"},
      {u"100%", u"100%"},
      {u"%%", u"%%"},
      {u"50% of %HF_ENV_B%", u"50% of %HF_ENV_B%"},  // "% of %" is the name looked up
      {u"", u""},
  };
  for (const auto& c : cases) {
    WCHAR buffer[64];
    // The result counts the terminator, hence one more than the text; even an empty input gives 1.
    EXPECT_EQ(ExpandEnvironmentStringsW(c.in, buffer, 64), c.out.size() + 1) << toUtf8(c.in);
    EXPECT_EQ(std::u16string(buffer), c.out) << toUtf8(c.in);
  }
  // Too small: the size needed, and as much as fits.
  WCHAR small[3] = {u'x', u'x', u'x'};
  // The expansion "one\x" has five characters, so 6 are needed. A buffer of 3 receives "on" and a
  // terminator.
  EXPECT_EQ(ExpandEnvironmentStringsW(u"%HF_ENV_A%\\x", small, 3), 6u);
  EXPECT_EQ(std::u16string(small), u"on");
  EXPECT_EQ(ExpandEnvironmentStringsW(u"%HF_ENV_A%", nullptr, 0), 4u);
}

// A variable written through the C runtime must be visible to the Win32 call and to getenv, and
// the lookup ignores case in both Windows families.
TEST_F(Env, RuntimeFunctionsShareTheTable) {
  ASSERT_EQ(_wputenv_s(u"HF_ENV_C", u"crt"), 0);
  WCHAR buffer[8];
  EXPECT_EQ(GetEnvironmentVariableW(u"hf_env_c", buffer, 8), 3u);
  ASSERT_NE(_wgetenv(u"Hf_Env_C"), nullptr);
  EXPECT_EQ(std::u16string(_wgetenv(u"Hf_Env_C")), u"crt");
  EXPECT_STREQ(std::getenv("HF_ENV_C"), "crt");

  WCHAR* copy = nullptr;
  // A value the call would not produce, so the count of 4 below must have been written by it.
  size_t count = 99;
  ASSERT_EQ(_wdupenv_s(&copy, &count, u"HF_ENV_C"), 0);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(std::u16string(copy), u"crt");
  // Three characters and the terminator.
  EXPECT_EQ(count, 4u);
  // The duplicate belongs to the caller and is released with free.
  std::free(copy);

  ASSERT_EQ(_wputenv_s(u"HF_ENV_C", u""), 0);  // an empty value removes it
  EXPECT_EQ(_wgetenv(u"HF_ENV_C"), nullptr);
  // Starts as a non-null pointer so that the null below proves the call cleared it. A missing
  // variable is a success here, with a null copy and a count of 0.
  copy = reinterpret_cast<WCHAR*>(1);
  ASSERT_EQ(_wdupenv_s(&copy, &count, u"HF_ENV_C"), 0);
  EXPECT_EQ(copy, nullptr);
  EXPECT_EQ(count, 0u);

  EXPECT_EQ(_wdupenv_s(nullptr, &count, u"HF_ENV_A"), EINVAL);
  EXPECT_EQ(_wdupenv_s(&copy, &count, nullptr), EINVAL);
  EXPECT_EQ(_wputenv_s(u"A=B", u"x"), EINVAL);
  // A null value is an error for this function, whereas SetEnvironmentVariableW takes it as a
  // removal.
  EXPECT_EQ(_wputenv_s(u"HF_ENV_C", nullptr), EINVAL);
  EXPECT_EQ(_wgetenv(nullptr), nullptr);
}

// The two functions report sizes differently on success. "DRAFTING-07" has 11 characters, needs 12
// and reports 11; "Jörg" has 4, needs 5 and reports 5. They also use different errors for a short
// buffer.
TEST_F(Env, ComputerAndUserNamesFollowBufferRules) {
  test::setComputerName(u"DRAFTING-07");
  test::setUserName(u"Jörg");
  struct Case {
    bool user;
    DWORD size;
    BOOL ok;
    DWORD sizeAfter;
    DWORD error;
  } cases[] = {
      {false, 0, FALSE, 12, ERROR_BUFFER_OVERFLOW},
      {false, 11, FALSE, 12, ERROR_BUFFER_OVERFLOW},
      {false, 12, TRUE, 11, 0},  // the length without the terminator
      {true, 0, FALSE, 5, ERROR_INSUFFICIENT_BUFFER},
      {true, 4, FALSE, 5, ERROR_INSUFFICIENT_BUFFER},
      {true, 5, TRUE, 5, 0},  // the size with the terminator
  };
  for (const auto& c : cases) {
    WCHAR buffer[64] = {};
    // The calls overwrite the size, so each case works on a copy.
    DWORD size = c.size;
    SetLastError(0);
    const BOOL ok = c.user ? GetUserNameW(buffer, &size) : GetComputerNameW(buffer, &size);
    EXPECT_EQ(ok, c.ok) << (c.user ? "user" : "computer") << " size " << c.size;
    EXPECT_EQ(size, c.sizeAfter) << (c.user ? "user" : "computer") << " size " << c.size;
    EXPECT_EQ(GetLastError(), c.error) << (c.user ? "user" : "computer") << " size " << c.size;
    if (ok) {
      EXPECT_EQ(std::u16string(buffer), c.user ? u"Jörg" : u"DRAFTING-07");
    }
  }

  // The host's names: the computer's in upper case, within the NetBIOS length.
  test::setComputerName(u"");
  test::setUserName(u"");
  WCHAR name[260];
  DWORD size = 260;
  ASSERT_TRUE(GetComputerNameW(name, &size));
  // Using the size as the length works because GetComputerNameW leaves out the terminator.
  const std::u16string computer(name, size);
  EXPECT_FALSE(computer.empty());
  EXPECT_LE(size, static_cast<DWORD>(MAX_COMPUTERNAME_LENGTH));
  EXPECT_EQ(computer, standin::upper(computer));
  size = 260;
  ASSERT_TRUE(GetUserNameW(name, &size));
  // This size includes the terminator, so more than 1 means at least one character.
  EXPECT_GT(size, 1u);
  EXPECT_FALSE(GetUserNameW(name, nullptr));
}

TEST(Thread, IdsAreTheHostsThreadAndProcessIds) {
  EXPECT_EQ(GetCurrentProcessId(), static_cast<DWORD>(getpid()));
  EXPECT_EQ(GetCurrentThreadId(), static_cast<DWORD>(gettid()));
  DWORD other = 0;
  // Joining before the checks makes the write to other complete and visible here.
  std::thread([&] { other = GetCurrentThreadId(); }).join();
  EXPECT_NE(other, 0u);
  EXPECT_NE(other, GetCurrentThreadId());
}

// File times count units of 100 nanoseconds from 1601, so the first case is 0 and 1970 begins at
// 116444736000000000. Day of week 0 is Sunday: 1 January 1970, a Thursday, has 4.
TEST_F(Clock, FileTimeAndSystemTimeConvertKnownDates) {
  struct Case {
    SYSTEMTIME st;  // year, month, day of week, day, hour, minute, second, ms
    ULONGLONG ft;
  } cases[] = {
      {{1601, 1, 1, 1, 0, 0, 0, 0}, 0ULL},
      {{1970, 1, 4, 1, 0, 0, 0, 0}, 116444736000000000ULL},
      {{2000, 2, 2, 29, 12, 34, 56, 789}, 125963012967890000ULL},  // a leap day
      {{2000, 3, 3, 1, 0, 0, 0, 0}, 125963424000000000ULL},
      {{1900, 3, 4, 1, 0, 0, 0, 0}, 94405824000000000ULL},        // 1900 had no 29 February
      {{30828, 9, 4, 14, 2, 48, 5, 477}, 0x7FFFFFFFFFFFFFFFULL},  // the largest
  };
  for (const auto& c : cases) {
    const FILETIME ft = fileTime(c.ft);
    SYSTEMTIME st{};
    ASSERT_TRUE(FileTimeToSystemTime(&ft, &st)) << c.ft;
    EXPECT_EQ(show(st), show(c.st)) << c.ft;
    // The largest file time falls in 30828, a year SystemTimeToFileTime refuses, so that case is
    // checked in one direction only.
    if (c.st.wYear <= 30827) {
      FILETIME back{};
      ASSERT_TRUE(SystemTimeToFileTime(&c.st, &back)) << show(c.st);
      EXPECT_EQ(units(back), c.ft) << show(c.st);
    }
  }
  // The top bit is set, which makes the value negative when read as a signed number.
  const FILETIME negative = fileTime(0x8000000000000000ULL);
  SYSTEMTIME st{};
  SetLastError(0);
  EXPECT_FALSE(FileTimeToSystemTime(&negative, &st));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

// Each row has one field, or one date, out of range: 29 February in 2023 and 1900, months 13 and
// 0, 31 April, day 0, hour 24, and years outside 1601 to 30827.
TEST_F(Clock, SystemTimeToFileTimeRefusesInvalidFields) {
  const SYSTEMTIME bad[] = {
      {2023, 2, 0, 29, 0, 0, 0, 0},   {1900, 2, 0, 29, 0, 0, 0, 0},  {2024, 13, 0, 1, 0, 0, 0, 0},
      {2024, 0, 0, 1, 0, 0, 0, 0},    {2024, 4, 0, 31, 0, 0, 0, 0},  {2024, 1, 0, 0, 0, 0, 0, 0},
      {2024, 1, 0, 1, 24, 0, 0, 0},   {2024, 1, 0, 1, 0, 60, 0, 0},  {2024, 1, 0, 1, 0, 0, 60, 0},
      {2024, 1, 0, 1, 0, 0, 0, 1000}, {1600, 12, 0, 31, 0, 0, 0, 0}, {30828, 1, 0, 1, 0, 0, 0, 0},
  };
  for (const SYSTEMTIME& st : bad) {
    FILETIME ft{1, 1};
    SetLastError(0);
    EXPECT_FALSE(SystemTimeToFileTime(&st, &ft)) << show(st);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER)) << show(st);
  }
  // The day of week is given as 0, Sunday, although this date was a Thursday.
  const SYSTEMTIME leap{2024, 2, 0, 29, 23, 59, 59, 999};
  FILETIME ft{};
  EXPECT_TRUE(SystemTimeToFileTime(&leap, &ft)) << "the day of week is ignored";
}

TEST_F(Clock, ManualClockMovesOnlyBySleepAndAdvance) {
  const ULONGLONG start = 125963012967890000ULL;  // 2000-02-29 12:34:56.789
  // The second argument is the starting tick count in milliseconds, independent of the date.
  test::useManualClock(start, 1000);
  EXPECT_EQ(GetTickCount(), 1000u);
  LARGE_INTEGER freq{}, before{}, after{};
  ASSERT_TRUE(QueryPerformanceFrequency(&freq));
  ASSERT_TRUE(QueryPerformanceCounter(&before));

  // Measured with the host's own clock, since the manual one jumps a full minute during Sleep.
  const auto wallStart = std::chrono::steady_clock::now();
  Sleep(60000);
  EXPECT_LT(std::chrono::steady_clock::now() - wallStart, std::chrono::seconds(1)) << "Sleep waited";
  EXPECT_EQ(GetTickCount64(), 61000u);
  ASSERT_TRUE(QueryPerformanceCounter(&after));
  // The counter must advance by 60 seconds' worth of its own frequency, in step with the ticks and
  // the date.
  EXPECT_EQ(after.QuadPart - before.QuadPart, 60 * freq.QuadPart);
  FILETIME now{};
  GetSystemTimeAsFileTime(&now);
  EXPECT_EQ(units(now), start + 60 * 10'000'000ULL);

  // Three seconds more: 12:34:56.789 plus 60 and 3 seconds is 12:35:59.789, with the milliseconds
  // kept.
  test::advanceClock(3'000);
  SYSTEMTIME st{};
  GetSystemTime(&st);
  EXPECT_EQ(show(st), show(SYSTEMTIME{2000, 2, 2, 29, 12, 35, 59, 789}));
  __time64_t t = 0;
  // Whole seconds since 1970, so the 789 milliseconds are dropped.
  EXPECT_EQ(_time64(&t), 951827759);
  EXPECT_EQ(t, 951827759);

  // The 32-bit tick count wraps after 49.7 days; the 64-bit one does not.
  test::useManualClock(start, 0xFFFFFFFFULL - 10);
  // 4294967285 plus 20 is 4294967305, which is 9 above 2 to the 32nd; the 32-bit count keeps only
  // the 9.
  Sleep(20);
  EXPECT_EQ(GetTickCount(), 9u);
  EXPECT_EQ(GetTickCount64(), 0x100000009ULL);
}

TEST_F(Clock, LocalTimeIsUtcPlusTheOffset) {
  test::useManualClock(116444736000000000ULL);  // 1970-01-01 00:00 UTC
  // The offset is in minutes and added to UTC, so midnight becomes 22:30 of the day before, across
  // the year's end.
  test::setLocalTimeOffset(-90);
  SYSTEMTIME local{};
  GetLocalTime(&local);
  EXPECT_EQ(show(local), show(SYSTEMTIME{1969, 12, 3, 31, 22, 30, 0, 0}));

  const FILETIME utc = fileTime(116444736000000000ULL);
  FILETIME shifted{}, back{};
  ASSERT_TRUE(FileTimeToLocalFileTime(&utc, &shifted));
  // 90 minutes times 60 seconds times 10,000,000 units, taken away because the offset is negative.
  EXPECT_EQ(units(shifted), 116444736000000000ULL - 90ULL * 60 * 10'000'000);
  ASSERT_TRUE(LocalFileTimeToFileTime(&shifted, &back));
  EXPECT_EQ(units(back), units(utc));

  test::setLocalTimeOffset(0);
  GetLocalTime(&local);
  SYSTEMTIME system{};
  GetSystemTime(&system);
  EXPECT_EQ(show(local), show(system));
}

// Years count from 1900 and months from 0, so 100, 1, 29 is 29 February 2000. Month 13 of 1999 and
// day 0 of March 2000 must normalise to that same day. The last row is the final second of the
// year 3000, and the row before it, in 3001, is refused with -1.
TEST_F(Clock, Mktime64ReadsLocalFieldsAndNormalisesThem) {
  struct Case {
    int year, month, day, hour, minute, second;  // tm_year, tm_mon as the C runtime counts them
    LONG offset;
    __time64_t result;
    int wday, yday;  // after normalisation
  } cases[] = {
      {70, 0, 1, 0, 0, 0, 0, 0, 4, 0},
      {100, 1, 29, 0, 0, 0, 0, 951782400, 2, 59},
      {99, 13, 29, 0, 0, 0, 0, 951782400, 2, 59},  // month 13 of 1999
      {100, 2, 0, 0, 0, 0, 0, 951782400, 2, 59},   // day 0 of March
      {70, 0, 1, 1, 0, 0, 60, 0, 4, 0},            // local 01:00 at UTC+1
      {69, 11, 31, 23, 59, 59, 0, -1, 0, 0},
      {1101, 0, 1, 0, 0, 0, 0, -1, 0, 0},
      {1100, 11, 31, 23, 59, 59, 0, 32535215999, 3, 364},
  };
  for (const auto& c : cases) {
    // The fields are local time, so the offset is subtracted: 01:00 with an offset of 60 is second
    // 0.
    test::setLocalTimeOffset(c.offset);
    struct tm tm {};
    tm.tm_year = c.year;
    tm.tm_mon = c.month;
    tm.tm_mday = c.day;
    tm.tm_hour = c.hour;
    tm.tm_min = c.minute;
    tm.tm_sec = c.second;
    // Starts as unknown so that the 0 checked below must have been set by the call.
    tm.tm_isdst = -1;
    EXPECT_EQ(_mktime64(&tm), c.result) << c.year << "-" << c.month << "-" << c.day;
    // The weekday and day of year in the rows that expect -1 are only fillers and are not
    // compared.
    if (c.result >= 0) {
      EXPECT_EQ(tm.tm_wday, c.wday) << c.year << "-" << c.month << "-" << c.day;
      EXPECT_EQ(tm.tm_yday, c.yday) << c.year << "-" << c.month << "-" << c.day;
      EXPECT_EQ(tm.tm_isdst, 0);
    }
  }
  EXPECT_EQ(_mktime64(nullptr), -1);
}

TEST_F(Clock, RealClockFollowsTheHost) {
  FILETIME now{};
  GetSystemTimeAsFileTime(&now);
  const auto hostSeconds = static_cast<long long>(std::time(nullptr));
  // Turns the file time into seconds since 1970. The two clocks are read one after the other and
  // cut to whole seconds, so a small difference is allowed.
  EXPECT_NEAR(static_cast<double>((units(now) - 116444736000000000ULL) / 10'000'000), static_cast<double>(hostSeconds),
              2.0);
  LARGE_INTEGER freq{};
  ASSERT_TRUE(QueryPerformanceFrequency(&freq));
  EXPECT_EQ(freq.QuadPart, 10'000'000);
  const ULONGLONG before = GetTickCount64();
  Sleep(20);
  // Only a lower limit is checked, because a busy host may wake the thread much later.
  EXPECT_GE(GetTickCount64() - before, 20u);
  EXPECT_FALSE(QueryPerformanceCounter(nullptr));
}

// With no answer queued, the box returns its default button, the first unless a flag picks
// another. MB_HELP adds a button at the end, so the second button of an OK box is then Help.
TEST_F(UserInterface, MessageBoxAnswersItsDefaultButton) {
  struct Case {
    UINT type;
    int answer;
  } cases[] = {
      {MB_OK, IDOK},
      {MB_OK | MB_ICONERROR | MB_TOPMOST, IDOK},
      {MB_OKCANCEL, IDOK},
      {MB_YESNO, IDYES},
      {MB_YESNO | MB_DEFBUTTON2, IDNO},
      {MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL},
      {MB_ABORTRETRYIGNORE, IDABORT},
      {MB_RETRYCANCEL, IDRETRY},
      {MB_CANCELTRYCONTINUE | MB_DEFBUTTON2, IDTRYAGAIN},
      {MB_OK | MB_DEFBUTTON3, IDOK},  // no third button: the first
      {MB_OK | MB_HELP | MB_DEFBUTTON2, IDHELP},
  };
  for (const auto& c : cases) EXPECT_EQ(MessageBoxW(nullptr, u"text", u"caption", c.type), c.answer) << c.type;
  SetLastError(0);
  // 7 is one past the highest button set used above.
  EXPECT_EQ(MessageBoxW(nullptr, u"text", u"caption", 7), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_MSGBOX_STYLE));
  // Equal to the number of cases, so the refused box was not recorded.
  EXPECT_EQ(test::messageBoxes().size(), std::size(cases));
}

// Queued answers are used up first and are not matched to the buttons: the OK box returns
// IDCANCEL. The third box finds the queue empty and falls back to its default.
TEST_F(UserInterface, MessageBoxesAreRecordedAndQueuedAnswersUsedInOrder) {
  test::queueMessageBoxAnswer(IDNO);
  test::queueMessageBoxAnswer(IDCANCEL);
  const HWND owner = reinterpret_cast<HWND>(0x1234);
  EXPECT_EQ(MessageBoxW(owner, u"Keep changes?", u"Wizard", MB_YESNOCANCEL), IDNO);
  EXPECT_EQ(MessageBoxW(nullptr, u"Failed to load x.dll (126)!", u"Error", MB_OK), IDCANCEL);
  EXPECT_EQ(MessageBoxW(nullptr, nullptr, nullptr, MB_OK | MB_ICONWARNING), IDOK);
  const auto boxes = test::messageBoxes();
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_EQ(boxes[0].owner, owner);
  EXPECT_EQ(boxes[0].text, u"Keep changes?");
  EXPECT_EQ(boxes[0].caption, u"Wizard");
  EXPECT_EQ(boxes[0].type, static_cast<UINT>(MB_YESNOCANCEL));
  EXPECT_EQ(boxes[0].answer, IDNO);
  EXPECT_EQ(boxes[1].text, u"Failed to load x.dll (126)!");
  // A null text is recorded as an empty string.
  EXPECT_EQ(boxes[2].text, u"");
  EXPECT_EQ(boxes[2].caption, u"Error") << "a NULL caption is titled Error";
  EXPECT_EQ(boxes[2].type, static_cast<UINT>(MB_OK | MB_ICONWARNING));
  test::resetUserInterface();
  EXPECT_TRUE(test::messageBoxes().empty());
}

TEST_F(UserInterface, CursorsAreSharedAndTheirChangesRecorded) {
  const HCURSOR arrow = LoadCursorW(nullptr, IDC_ARROW);
  const HCURSOR wait = LoadCursorW(nullptr, IDC_WAIT);
  ASSERT_NE(wait, nullptr);
  EXPECT_NE(wait, arrow);
  // Loading the same cursor again returns the same handle, so handles can be compared directly.
  EXPECT_EQ(LoadCursorW(nullptr, IDC_WAIT), wait);
  EXPECT_EQ(LoadCursorW(nullptr, MAKEINTRESOURCEW(32514)), wait);
  // The arrow is current before anything has been set.
  EXPECT_EQ(GetCursor(), arrow);

  // SetCursor returns the cursor it replaces, so each call here names the one set before it.
  EXPECT_EQ(SetCursor(wait), arrow);
  EXPECT_EQ(GetCursor(), wait);
  EXPECT_EQ(SetCursor(arrow), wait);
  EXPECT_EQ(SetCursor(nullptr), arrow);
  EXPECT_EQ(GetCursor(), nullptr);
  // Each SetCursor call adds its new cursor, null included; loading a cursor adds nothing.
  EXPECT_EQ(test::cursorHistory(), (std::vector<HCURSOR>{wait, arrow, nullptr}));

  // Four ways to miss: an unknown number, a name given as text, a null name, and a known cursor
  // asked of a module instead of the system.
  struct Case {
    HINSTANCE module;
    LPCWSTR name;
  } missing[] = {{nullptr, MAKEINTRESOURCEW(1)},
                 {nullptr, u"NamedCursor"},
                 {nullptr, nullptr},
                 {reinterpret_cast<HINSTANCE>(0x1000), IDC_ARROW}};
  for (const auto& c : missing) {
    SetLastError(0);
    EXPECT_EQ(LoadCursorW(c.module, c.name), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND));
  }

  // The result is the display count after the change, starting from 0, so hiding gives -1 and
  // showing twice gives 0 and then 1.
  EXPECT_EQ(ShowCursor(FALSE), -1);
  EXPECT_EQ(ShowCursor(TRUE), 0);
  EXPECT_EQ(ShowCursor(TRUE), 1);
  test::resetUserInterface();
  EXPECT_EQ(GetCursor(), arrow);
  EXPECT_TRUE(test::cursorHistory().empty());
}
