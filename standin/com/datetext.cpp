// Calendar arithmetic (days from the civil calendar) and date text.
#include "standin/com/datetext.h"

#include <cmath>
#include <string>
#include <vector>

namespace standin::com {
namespace {

constexpr double kFirstDay = -657434.0;  // 0100-01-01
constexpr double kLastDay = 2958465.0;   // 9999-12-31

// Days since 1970-01-01 of a proleptic Gregorian date.
constexpr long long daysFromCivil(long long y, int m, int d) {
  // Years are counted from March, so January and February belong to the year before and a leap day
  // comes last in its year.
  y -= m <= 2;
  // Rounds down for negative years too, which keeps yoe within 0 to 399.
  long long era = (y >= 0 ? y : y - 399) / 400;
  long long yoe = y - era * 400;
  // The 153/5 formula gives the days before a month counted from March: March 2/5 = 0, April 155/5
  // = 31, May 308/5 = 61.
  long long doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // 400 years have 146097 days; 719468 moves the origin from 0000-03-01 to 1970-01-01.
  return era * 146097 + doe - 719468;
}

// The inverse of daysFromCivil, by the same March-based years and 400-year eras.
void civilFromDays(long long z, int& y, int& m, int& d) {
  z += 719468;
  long long era = (z >= 0 ? z : z - 146096) / 146097;
  long long doe = z - era * 146097;
  // The corrections take out leap days before dividing by 365. Day 1460 of an era is the leap day
  // ending year 3: (1460 - 1) / 365 = 3, where a plain division would give 4.
  long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  long long mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  y = static_cast<int>(yoe + era * 400 + (m <= 2));
}

// Day 0 of a DATE, as days since 1970-01-01: -25569.
constexpr long long kEpoch = daysFromCivil(1899, 12, 30);

// The month indexes the table unchecked, so callers must have it within 1 to 12.
int daysInMonth(int year, int month) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[month - 1];
}

// Decimal text of a non-negative value, padded with zeros: number(5, 2) gives "05". The do loop
// makes 0 come out as "0" and not as empty text.
std::u16string number(int value, int width = 1) {
  std::u16string digits;
  do {
    digits.insert(digits.begin(), static_cast<char16_t>(u'0' + value % 10));
    value /= 10;
  } while (value > 0);
  while (static_cast<int>(digits.size()) < width) digits.insert(digits.begin(), u'0');
  return digits;
}

// A cursor over date text.
struct Reader {
  std::u16string_view text;
  size_t at = 0;

  void skipSpaces() {
    while (at < text.size() && (text[at] == u' ' || text[at] == u'\t')) ++at;
  }
  bool done() const { return at >= text.size(); }
  // Digits; their count goes to `digits`.
  bool readNumber(int& value, int& digits) {
    value = 0;
    digits = 0;
    // Stopping after five digits keeps the value far from overflowing an int; a sixth digit stays
    // unread for the next step.
    while (at < text.size() && text[at] >= u'0' && text[at] <= u'9' && digits < 5) {
      value = value * 10 + (text[at++] - u'0');
      ++digits;
    }
    return digits > 0;
  }
  bool take(char16_t c) {
    if (at < text.size() && text[at] == c) {
      ++at;
      return true;
    }
    return false;
  }
  // The word must be given in upper case, since only the text is folded. The cursor moves only on
  // a full match.
  bool takeWord(std::u16string_view word) {
    if (text.size() - at < word.size()) return false;
    for (size_t i = 0; i < word.size(); ++i) {
      char16_t c = text[at + i];
      if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 32);
      if (c != word[i]) return false;
    }
    at += word.size();
    return true;
  }
};

// On failure the cursor goes back to the start and parts stays untouched, so the same text can be
// tried as a time: "10:30" reads 10, meets the colon and rewinds.
bool readDatePart(Reader& r, DateParts& parts) {
  int a, b, c, da, db, dc;
  size_t start = r.at;
  if (!r.readNumber(a, da)) return false;
  char16_t sep = r.at < r.text.size() ? r.text[r.at] : 0;
  if (sep != u'/' && sep != u'-' && sep != u'.') {
    r.at = start;
    return false;
  }
  ++r.at;
  // The second separator must equal the first: "1/2-2020" is no date.
  if (!r.readNumber(b, db) || !r.take(sep) || !r.readNumber(c, dc)) {
    r.at = start;
    return false;
  }
  // The digit count of the first number decides the order: "2024-03-05" is year first, "3/5/2024"
  // month first.
  if (da == 4) {
    parts.year = a;
    parts.month = b;
    parts.day = c;
  } else {
    parts.month = a;
    parts.day = b;
    // The digit count decides here, not the value: "29" becomes 2029 and "30" 1930, while "150"
    // stays the year 150.
    parts.year = dc <= 2 ? (c < 30 ? 2000 + c : 1900 + c) : c;
  }
  return true;
}

bool readTimePart(Reader& r, DateParts& parts) {
  int h, m, s = 0, dh, dm, ds;
  if (!r.readNumber(h, dh) || dh > 2 || !r.take(u':') || !r.readNumber(m, dm) || dm != 2) return false;
  if (r.take(u':') && (!r.readNumber(s, ds) || ds != 2)) return false;
  r.skipSpaces();
  bool am = r.takeWord(u"AM");
  bool pm = !am && r.takeWord(u"PM");
  if (am || pm) {
    if (h < 1 || h > 12) return false;
    // 12 AM becomes 0 and 12 PM stays 12, because 12 % 12 is 0; 1 PM becomes 13.
    h = h % 12 + (pm ? 12 : 0);
  }
  parts.hour = h;
  parts.minute = m;
  parts.second = s;
  return true;
}

}  // namespace

bool dateToParts(DATE date, DateParts& parts) {
  // Written as a negated range so that NaN, which fails both comparisons, is refused before the
  // conversion to an integer. The extra day at each end admits the times of the first and last
  // day.
  if (!(date > kFirstDay - 1.0 && date < kLastDay + 1.0)) return false;
  double whole = std::trunc(date);
  // The fraction is the time of day even in a negative date: -1.25 is day -1 (1899-12-29) at 6:00,
  // not 18:00 of the day before.
  double fraction = std::fabs(date - whole);
  long long days = static_cast<long long>(whole);
  long long seconds = std::llround(fraction * 86400.0);
  // Rounding can reach a full day: 0.999999 is 86399.9 seconds, which becomes midnight of the next
  // day.
  if (seconds >= 86400) {
    seconds -= 86400;
    ++days;
  }
  civilFromDays(kEpoch + days, parts.year, parts.month, parts.day);
  // Checked again because that carry can push the last day of 9999 into the year 10000.
  if (parts.year < 100 || parts.year > 9999) return false;
  parts.hour = static_cast<int>(seconds / 3600);
  parts.minute = static_cast<int>(seconds / 60 % 60);
  parts.second = static_cast<int>(seconds % 60);
  // Day 0 was a Saturday (6). Adding 7 keeps the remainder positive for days before it: day 1
  // gives 14 % 7 = 0, day -1 gives 12 % 7 = 5.
  parts.dayOfWeek = static_cast<int>(((days % 7) + 7 + 6) % 7);
  return true;
}

bool partsToDate(const DateParts& p, DATE& date) {
  if (p.year < 100 || p.year > 9999 || p.month < 1 || p.month > 12) return false;
  // Relies on the month check above, since daysInMonth indexes its table with it.
  if (p.day < 1 || p.day > daysInMonth(p.year, p.month)) return false;
  if (p.hour < 0 || p.hour > 23 || p.minute < 0 || p.minute > 59 || p.second < 0 || p.second > 59) return false;
  double days = static_cast<double>(daysFromCivil(p.year, p.month, p.day) - kEpoch);
  double time = (p.hour * 3600 + p.minute * 60 + p.second) / 86400.0;
  // Before day 0 the time is subtracted, matching how dateToParts reads the fraction: 1899-12-29
  // 6:00 is -1 - 0.25 = -1.25.
  date = days >= 0 ? days + time : days - time;
  return true;
}

bool formatDate(DATE date, std::u16string& text) {
  DateParts p;
  if (!dateToParts(date, p)) return false;
  double whole = std::trunc(date);
  bool timeOnly = whole == 0;
  // Judged by the rounded time, so a few milliseconds past midnight still print as the date alone.
  // Midnight of day 0 counts as a time and prints "12:00:00 AM".
  bool dateOnly = !timeOnly && p.hour == 0 && p.minute == 0 && p.second == 0;
  text.clear();
  if (!timeOnly) text = number(p.month) + u"/" + number(p.day) + u"/" + number(p.year);
  if (!dateOnly) {
    if (!text.empty()) text += u' ';
    int hour12 = p.hour % 12 == 0 ? 12 : p.hour % 12;
    text += number(hour12) + u":" + number(p.minute, 2) + u":" + number(p.second, 2) + (p.hour < 12 ? u" AM" : u" PM");
  }
  return true;
}

bool parseDate(std::u16string_view text, DATE& date) {
  Reader r{text};
  r.skipSpaces();
  DateParts parts;
  // Day 0 is the default date, so a time alone becomes a pure fraction: "6:00 AM" gives 0.25.
  parts.year = 1899;
  parts.month = 12;
  parts.day = 30;
  bool haveDate = readDatePart(r, parts);
  if (haveDate) {
    if (!r.take(u'T')) r.skipSpaces();
  }
  bool haveTime = !r.done() && readTimePart(r, parts);
  r.skipSpaces();
  if ((!haveDate && !haveTime) || !r.done()) return false;
  return partsToDate(parts, date);
}

}  // namespace standin::com
