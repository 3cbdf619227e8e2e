// The string functions of the Windows API (kernel32, user32, shlwapi). A null
// pointer is answered as Windows answers it, never dereferenced.
#include <cstdint>

#include "standin/common/text.h"
#include "win/stringapi.h"

int lstrlenW(LPCWSTR s) { return s ? static_cast<int>(wcslen(s)) : 0; }

LPWSTR lstrcpyW(LPWSTR dest, LPCWSTR src) {
  if (!dest || !src) return nullptr;
  return wcscpy(dest, src);
}

int lstrcmpW(LPCWSTR a, LPCWSTR b) {
  if (!a || !b) return (a ? 1 : 0) - (b ? 1 : 0);
  return wcscmp(a, b);
}

int lstrcmpiW(LPCWSTR a, LPCWSTR b) {
  if (!a || !b) return (a ? 1 : 0) - (b ? 1 : 0);
  return standin::compareNoCase(a, b);
}

int StrToIntW(LPCWSTR s) {
  if (!s || (*s != u'-' && !iswdigit(*s))) return 0;
  bool negative = *s == u'-';
  if (negative) ++s;
  // The value wraps around in 32 bits as Windows' does.
  uint32_t value = 0;
  for (; iswdigit(*s); ++s) value = value * 10u + static_cast<uint32_t>(*s - u'0');
  return static_cast<int>(negative ? 0u - value : value);
}

DWORD CharLowerBuffW(LPWSTR s, DWORD length) {
  if (!s) return 0;
  for (DWORD i = 0; i < length; ++i) s[i] = standin::foldLower(s[i]);
  return length;
}
