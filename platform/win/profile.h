// Initialisation files: reading one value of a section.
#pragma once

#include "win/types.h"

// The value of `keyName` in section `appName` of the file (names compared
// without case; the file read in the ANSI code page, lines ended by any run
// of CR and LF), with the blanks around it and one pair of enclosing quotes
// removed; else the default (null: empty) without its trailing blanks. At
// most size - 1 code units are copied and a terminator added; the result is
// the number copied. A null section or key (the enumerations) is not offered:
// the default is given.
DWORD GetPrivateProfileStringW(LPCWSTR appName, LPCWSTR keyName, LPCWSTR defaultValue, LPWSTR returnedString,
                               DWORD size, LPCWSTR fileName);
