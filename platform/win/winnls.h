// Locale information: the few locale values that callers ask by locale id.
#pragma once

#include "win/datetimeapi.h"
#include "win/errors.h"
#include "win/types.h"

typedef DWORD LCTYPE;

#define LOCALE_SYSTEM_DEFAULT 0x0800
#define LOCALE_USER_DEFAULT 0x0400
// The three-letter abbreviated language name ("ENU").
#define LOCALE_SABBREVLANGNAME 0x00000003
// The ISO 639 language name ("en") and the ISO 3166 country name ("US").
#define LOCALE_SISO639LANGNAME 0x00000059
#define LOCALE_SISO3166CTRYNAME 0x0000005A

#define LOCALE_NAME_MAX_LENGTH 85

// LocaleNameToLCID of "kernel32.dll" (and DownlevelLocaleNameToLCID of
// "Nlsdl.dll" on older Windows), looked up with GetProcAddress: the LCID of
// a locale name such as "en-US", or 0 when the name is unknown.
typedef LCID (*LocaleNameToLcidFunction)(LPCWSTR lpName, DWORD dwFlags);

extern "C++" {
// The value of `type` for `locale`, with its terminator, in `data`; size 0
// answers the length needed. 0 with ERROR_INVALID_PARAMETER for an unknown
// locale or a null buffer, ERROR_INVALID_FLAGS for an unknown type and
// ERROR_INSUFFICIENT_BUFFER when the value does not fit. The default locales
// are English (United States).
int GetLocaleInfoW(LCID locale, LCTYPE type, LPWSTR data, int size);
}
