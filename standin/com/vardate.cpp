// Conversions between DATE, SYSTEMTIME and MS-DOS dates and times.
#include "com/vardate.h"

#include "standin/com/datetext.h"

using standin::com::DateParts;

INT SystemTimeToVariantTime(LPSYSTEMTIME lpSystemTime, DOUBLE* pvtime) {
  if (!lpSystemTime || !pvtime) return FALSE;
  DateParts parts;
  parts.year = lpSystemTime->wYear;
  parts.month = lpSystemTime->wMonth;
  parts.day = lpSystemTime->wDay;
  parts.hour = lpSystemTime->wHour;
  parts.minute = lpSystemTime->wMinute;
  parts.second = lpSystemTime->wSecond;
  return standin::com::partsToDate(parts, *pvtime) ? TRUE : FALSE;
}

INT VariantTimeToSystemTime(DOUBLE vtime, LPSYSTEMTIME lpSystemTime) {
  DateParts parts;
  // Nothing is written to lpSystemTime until dateToParts has succeeded, so a FALSE leaves the
  // caller's structure as it was.
  if (!lpSystemTime || !standin::com::dateToParts(vtime, parts)) return FALSE;
  lpSystemTime->wYear = static_cast<WORD>(parts.year);
  lpSystemTime->wMonth = static_cast<WORD>(parts.month);
  lpSystemTime->wDayOfWeek = static_cast<WORD>(parts.dayOfWeek);
  lpSystemTime->wDay = static_cast<WORD>(parts.day);
  lpSystemTime->wHour = static_cast<WORD>(parts.hour);
  lpSystemTime->wMinute = static_cast<WORD>(parts.minute);
  lpSystemTime->wSecond = static_cast<WORD>(parts.second);
  lpSystemTime->wMilliseconds = 0;
  return TRUE;
}

INT DosDateTimeToVariantTime(USHORT wDosDate, USHORT wDosTime, DOUBLE* pvtime) {
  if (!pvtime) return FALSE;
  DateParts parts;
  // The date packs the year since 1980 above bit 9, the month in bits 5 to 8 and the day in bits 0
  // to 4. 0x2821 gives 20 + 1980 = 2000, month 1, day 1.
  parts.year = (wDosDate >> 9) + 1980;
  parts.month = (wDosDate >> 5) & 0xF;
  parts.day = wDosDate & 0x1F;
  parts.hour = wDosTime >> 11;
  parts.minute = (wDosTime >> 5) & 0x3F;
  // Five bits count steps of two seconds, so 23 means 46. The raw values 30 and 31 give 60 and 62
  // and are left to partsToDate to judge.
  parts.second = (wDosTime & 0x1F) * 2;
  return standin::com::partsToDate(parts, *pvtime) ? TRUE : FALSE;
}

INT VariantTimeToDosDateTime(DOUBLE vtime, USHORT* pwDosDate, USHORT* pwDosTime) {
  DateParts parts;
  if (!pwDosDate || !pwDosTime || !standin::com::dateToParts(vtime, parts)) return FALSE;
  // Seven bits hold a year offset of 0 to 127, hence 1980 to 2107. The test comes before both
  // writes, so a refusal changes neither output.
  if (parts.year < 1980 || parts.year > 2107) return FALSE;
  *pwDosDate = static_cast<USHORT>(((parts.year - 1980) << 9) | (parts.month << 5) | parts.day);
  *pwDosTime = static_cast<USHORT>((parts.hour << 11) | (parts.minute << 5) | (parts.second / 2));
  return TRUE;
}
