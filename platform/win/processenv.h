// The process environment as one block of "name=value" strings.
#pragma once

#include "win/types.h"

typedef WCHAR* LPWCH;

extern "C++" {

// A copy of the environment: "name=value" strings, each ending in NUL, the
// block ending in one more NUL; names are unique without regard to case.
// Free it with FreeEnvironmentStringsW. NULL when memory cannot be had.
LPWCH GetEnvironmentStringsW();
BOOL FreeEnvironmentStringsW(LPWCH penv);

}  // extern "C++"
