/*
 * Keeps a date as one Julian day number and a time of day as milliseconds since midnight. The
 * setters pack the parts into these two numbers and the accessors compute them again on each call.
 * A day number of 0 means no date, and year, month and day then read as 0.
 */
#include "host/dbdate.h"

#include "win/system.h"

namespace {

// Julian day number of a Gregorian date, and back.
int32_t julianFromCivil(int year, int month, int day) {
  // Counting years from March puts the leap day last. 1 January 2000 gives a = 1, y = 6799, m = 10
  // and day number 2451545.
  const int a = (14 - month) / 12;
  const int y = year + 4800 - a;
  const int m = month + 12 * a - 3;
  return day + (153 * m + 2) / 5 + 365 * y + y / 4 - y / 100 + y / 400 - 32045;
}

void civilFromJulian(int32_t julian, int& year, int& month, int& day) {
  const int a = julian + 32044;
  const int b = (4 * a + 3) / 146097;
  const int c = a - 146097 * b / 4;
  const int d = (4 * c + 3) / 1461;
  const int e = c - 1461 * d / 4;
  const int m = (5 * e + 2) / 153;
  day = e - (153 * m + 2) / 5 + 1;
  month = m + 3 - 12 * (m / 10);
  year = 100 * b + d - 4800 + m / 10;
}

}  // namespace

OvDbDate::OvDbDate() = default;

OvDbDate::OvDbDate(InitialValue initial) {
  if (initial == kInitZero) return;
  SYSTEMTIME now{};
  if (initial == kInitLocalTime) {
    GetLocalTime(&now);
  } else {
    // Any other initial value takes the time in UTC.
    GetSystemTime(&now);
  }
  setDate(now.wMonth, now.wDay, now.wYear);
  setTime(now.wHour, now.wMinute, now.wSecond, now.wMilliseconds);
}

int OvDbDate::year() const {
  int y = 0, m = 0, d = 0;
  if (mJulianDay > 0) civilFromJulian(mJulianDay, y, m, d);
  return y;
}
int OvDbDate::month() const {
  int y = 0, m = 0, d = 0;
  if (mJulianDay > 0) civilFromJulian(mJulianDay, y, m, d);
  return m;
}
int OvDbDate::day() const {
  int y = 0, m = 0, d = 0;
  if (mJulianDay > 0) civilFromJulian(mJulianDay, y, m, d);
  return d;
}
int OvDbDate::hour() const { return mMsecs / 3600000; }
int OvDbDate::minute() const { return mMsecs / 60000 % 60; }
int OvDbDate::second() const { return mMsecs / 1000 % 60; }
int OvDbDate::millisecond() const { return mMsecs % 1000; }

void OvDbDate::setDate(int month, int day, int year) {
  mJulianDay = month >= 1 && month <= 12 && day >= 1 && day <= 31 ? julianFromCivil(year, month, day) : 0;
}

void OvDbDate::setTime(int hour, int minute, int second, int millisecond) {
  const bool valid = hour >= 0 && hour < 24 && minute >= 0 && minute < 60 && second >= 0 && second < 60 &&
                     millisecond >= 0 && millisecond < 1000;
  // One part out of range turns the whole time into midnight; 13:05:07.250 is stored as 47107250.
  mMsecs = valid ? ((hour * 60 + minute) * 60 + second) * 1000 + millisecond : 0;
}
