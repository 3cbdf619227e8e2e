// The shell's string helpers (StrToIntW lives with the string API). The
// case-insensitive ones use the fixed Latin-1 fold, so no answer depends on
// the machine's locale.
#include <string_view>

#include "standin/common/text.h"
#include "win/errors.h"
#include "win/shlwapi.h"

// -1, 0 or 1. A null string is refused as the platform's comparison refuses
// it: -2 with ERROR_INVALID_PARAMETER.
int StrCmpIW(LPCWSTR a, LPCWSTR b) {
  if (a == nullptr || b == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return -2;
  }
  int order = standin::compareNoCase(a, b);
  return order < 0 ? -1 : order > 0 ? 1 : 0;
}

// First occurrence without case; null for an empty or null search text.
LPWSTR StrStrIW(LPCWSTR text, LPCWSTR search) {
  if (text == nullptr || search == nullptr || search[0] == 0) return nullptr;
  std::u16string_view haystack(text);
  std::u16string_view needle(search);
  for (size_t i = 0; i + needle.size() <= haystack.size(); ++i) {
    if (standin::equalNoCase(haystack.substr(i, needle.size()), needle)) return const_cast<LPWSTR>(text + i);
  }
  return nullptr;
}

// The terminator itself is never found.
LPWSTR StrChrW(LPCWSTR text, WCHAR c) {
  if (text == nullptr) return nullptr;
  for (; *text != 0; ++text) {
    if (*text == c) return const_cast<LPWSTR>(text);
  }
  return nullptr;
}

// Last occurrence before end (the terminator when end is null).
LPWSTR StrRChrW(LPCWSTR text, LPCWSTR end, WCHAR c) {
  if (text == nullptr) return nullptr;
  if (end == nullptr) end = text + std::u16string_view(text).size();
  LPCWSTR found = nullptr;
  for (; text < end && *text != 0; ++text) {
    if (*text == c) found = text;
  }
  return const_cast<LPWSTR>(found);
}
