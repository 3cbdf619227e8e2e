// OvDbDate: a date and time of the drawing header (or a duration, counted
// from day 0), to the millisecond.
#pragma once

#include <cstdint>

class OvDbDate {
 public:
  // How a new date starts: zero (a zero duration), the current local time
  // or the current universal time (both from the system clock).
  enum InitialValue { kInitZero = 1, kInitLocalTime = 2, kInitUniversalTime = 3 };

  OvDbDate();  // zero
  explicit OvDbDate(InitialValue initial);

  // Calendar parts; a zero date has year, month and day 0.
  int year() const;
  int month() const;
  int day() const;
  int hour() const;
  int minute() const;
  int second() const;
  int millisecond() const;
  void setDate(int month, int day, int year);
  void setTime(int hour, int minute, int second, int millisecond);

  // Whole days since 1 January 4713 BC (Julian day number; 0 for zero) and
  // milliseconds since midnight: the stored form.
  int32_t julianDay() const { return mJulianDay; }
  int32_t msecsPastMidnight() const { return mMsecs; }
  void setJulianDay(int32_t day) { mJulianDay = day; }
  void setMsecsPastMidnight(int32_t msecs) { mMsecs = msecs; }

  bool operator==(const OvDbDate& other) const {
    return mJulianDay == other.mJulianDay && mMsecs == other.mMsecs;
  }
  bool operator!=(const OvDbDate& other) const { return !(*this == other); }

 private:
  int32_t mJulianDay = 0;
  int32_t mMsecs = 0;
};
