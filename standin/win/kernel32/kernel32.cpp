// The system library "kernel32.dll" for the functions callers look up by
// name with GetProcAddress.
#include "standin/win/kernel32/system/locale_names.h"
#include "win/errors.h"
#include "win/winnls.h"

extern "C" LCID LocaleNameToLCID(LPCWSTR lpName, DWORD dwFlags) {
  const LCID lcid = lpName && dwFlags == 0 ? standin::win::lcidOfLocaleName(lpName) : 0;
  if (lcid == 0) SetLastError(ERROR_INVALID_PARAMETER);
  return lcid;
}
