// Dates and times as the user's locale writes them.
#pragma once

#include "win/errors.h"
#include "win/types.h"

#define DATE_LONGDATE 0x00000002
#define TIME_NOSECONDS 0x00000002

extern "C++" {
// The date (null: today, local time) in the locale's long form ("Friday,
// March 5, 2021"), with its terminator, in `buffer`;
// size 0 answers the length needed. The weekday comes from the date, not
// from wDayOfWeek. 0 with ERROR_INVALID_PARAMETER for an unknown locale, an
// invalid date or a null buffer, ERROR_INVALID_FLAGS for other flags than
// DATE_LONGDATE or for a picture (`format` not null), and
// ERROR_INSUFFICIENT_BUFFER when the text does not fit. Only English (United
// States) and the default locales are known.
int GetDateFormatW(LCID locale, DWORD flags, const SYSTEMTIME* date, LPCWSTR format, LPWSTR buffer, int size);
// The time (null: now, local time) as the locale writes it ("3:07:09 PM"),
// without seconds under TIME_NOSECONDS (the only flag known). Errors as
// GetDateFormatW.
int GetTimeFormatW(LCID locale, DWORD flags, const SYSTEMTIME* time, LPCWSTR format, LPWSTR buffer, int size);
}
