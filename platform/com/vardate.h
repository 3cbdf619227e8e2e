// Conversions between automation dates (DATE), calendar times (SYSTEMTIME)
// and MS-DOS dates and times. They return TRUE on success, FALSE for values
// outside the range of the target (years 100 to 9999 for DATE, 1980 to 2107
// for MS-DOS dates) or for invalid fields.
#pragma once

#include "com/wtypes.h"

extern "C++" {
// Milliseconds are ignored; wDayOfWeek is not read.
INT SystemTimeToVariantTime(LPSYSTEMTIME lpSystemTime, DOUBLE* pvtime);
// Rounded to the second; wDayOfWeek is filled in, wMilliseconds is 0.
INT VariantTimeToSystemTime(DOUBLE vtime, LPSYSTEMTIME lpSystemTime);
// MS-DOS date: day (bits 0-4), month (5-8), years since 1980 (9-15); time:
// seconds / 2 (0-4), minutes (5-10), hours (11-15).
INT DosDateTimeToVariantTime(USHORT wDosDate, USHORT wDosTime, DOUBLE* pvtime);
INT VariantTimeToDosDateTime(DOUBLE vtime, USHORT* pwDosDate, USHORT* pwDosTime);
}
