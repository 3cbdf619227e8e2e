// GetDateFormatW and GetTimeFormatW in the forms of English (United States).
#include <array>
#include <string>
#include <string_view>

#include "standin/win/kernel32/system/locale_names.h"
#include "win/datetimeapi.h"
#include "win/system.h"
#include "win/winnls.h"

namespace {

// weekday() counts from 0 for Sunday and its result is the index here, so the order must stay.
constexpr std::array<std::u16string_view, 7> kWeekdays = {u"Sunday",   u"Monday", u"Tuesday", u"Wednesday",
                                                          u"Thursday", u"Friday", u"Saturday"};
constexpr std::array<std::u16string_view, 12> kMonths = {u"January", u"February", u"March",     u"April",
                                                         u"May",     u"June",     u"July",      u"August",
                                                         u"September", u"October", u"November", u"December"};

bool knownLocale(LCID locale) {
  return locale == LOCALE_USER_DEFAULT || locale == LOCALE_SYSTEM_DEFAULT || locale == 0x0409;
}

bool leapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// Needs month in 1 to 12, as it indexes kDays; validDate() tests the month before it calls this.
int daysInMonth(int year, int month) {
  constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && leapYear(year) ? 29 : kDays[month - 1];
}

// wDayOfWeek is not looked at, so a wrong one does not make a date fail.
bool validDate(const SYSTEMTIME& date) {
  return date.wYear >= 1601 && date.wYear <= 30827 && date.wMonth >= 1 && date.wMonth <= 12 && date.wDay >= 1 &&
         date.wDay <= daysInMonth(date.wYear, date.wMonth);
}

bool validTime(const SYSTEMTIME& time) {
  return time.wHour < 24 && time.wMinute < 60 && time.wSecond < 60 && time.wMilliseconds < 1000;
}

// Day of the week, 0 for Sunday (Sakamoto's method).
int weekday(int year, int month, int day) {
  // For 2021-03-05 the sum is 2021 + 505 - 20 + 5 + 2 + 5 = 2518, and 2518 % 7 = 5, a Friday.
  constexpr int kOffsets[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
  // January and February count with the year before, so that a leap day affects only the dates
  // after it.
  if (month < 3) year -= 1;
  return (year + year / 4 - year / 100 + year / 400 + kOffsets[month - 1] + day) % 7;
}

// Digits come off the low end and go in at the front. The loop runs at least once, so 0 gives "0";
// width only pads, so 7 at width 2 gives "07" and 2021 stays whole.
std::u16string number(unsigned value, size_t width = 1) {
  std::u16string text;
  do {
    text.insert(text.begin(), static_cast<char16_t>(u'0' + value % 10));
    value /= 10;
  } while (value != 0);
  if (text.size() < width) text.insert(0, width - text.size(), u'0');
  return text;
}

int fail(DWORD error) {
  SetLastError(error);
  return 0;
}

// A null pointer means the current local time, not UTC.
SYSTEMTIME nowOr(const SYSTEMTIME* given) {
  SYSTEMTIME value{};
  if (given != nullptr) return *given;
  GetLocalTime(&value);
  return value;
}

}  // namespace

int GetDateFormatW(LCID locale, DWORD flags, const SYSTEMTIME* date, LPCWSTR format, LPWSTR buffer, int size) {
  // A null buffer is accepted only with size 0, the call that asks for the size needed.
  if (!knownLocale(locale) || size < 0 || (size > 0 && buffer == nullptr)) return fail(ERROR_INVALID_PARAMETER);
  // The flags must equal DATE_LONGDATE exactly, so 0 is refused too.
  if (format != nullptr || flags != DATE_LONGDATE) return fail(ERROR_INVALID_FLAGS);
  const SYSTEMTIME value = nowOr(date);
  // Must come before the text is built, because wMonth - 1 indexes kMonths.
  if (!validDate(value)) return fail(ERROR_INVALID_PARAMETER);
  // "dddd, MMMM d, yyyy"
  const std::u16string text =
      std::u16string(kWeekdays[static_cast<size_t>(weekday(value.wYear, value.wMonth, value.wDay))]) + u", " +
      std::u16string(kMonths[value.wMonth - 1u]) + u" " + number(value.wDay) + u", " + number(value.wYear);
  return standin::win::copyLocaleText(text, buffer, size);
}

int GetTimeFormatW(LCID locale, DWORD flags, const SYSTEMTIME* time, LPCWSTR format, LPWSTR buffer, int size) {
  if (!knownLocale(locale) || size < 0 || (size > 0 && buffer == nullptr)) return fail(ERROR_INVALID_PARAMETER);
  if (format != nullptr || (flags & ~static_cast<DWORD>(TIME_NOSECONDS)) != 0) return fail(ERROR_INVALID_FLAGS);
  const SYSTEMTIME value = nowOr(time);
  // Only the time fields are checked; the date fields may hold anything.
  if (!validTime(value)) return fail(ERROR_INVALID_PARAMETER);
  // "h:mm:ss tt": a 12-hour clock, the hour without a leading zero.
  std::u16string text = number(value.wHour % 12 == 0 ? 12u : value.wHour % 12u) + u":" + number(value.wMinute, 2);
  if ((flags & TIME_NOSECONDS) == 0) text += u":" + number(value.wSecond, 2);
  // Hours 0 and 12 both show as 12, so this suffix alone tells 12:30 AM from 12:30 PM.
  text += value.wHour < 12 ? u" AM" : u" PM";
  return standin::win::copyLocaleText(text, buffer, size);
}
