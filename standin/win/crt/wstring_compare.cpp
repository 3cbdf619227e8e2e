// Comparison, case and character classes of wide C strings. Everything is
// ordinal over the fixed Latin-1 rules: collation is the same comparison, and
// the case-insensitive forms compare lower-cased code units as the Windows C
// runtime does (so '_' sorts before letters).
#include "standin/common/text.h"
#include "win/wstring.h"

namespace {

int sign(int a, int b) { return a < b ? -1 : (a > b ? 1 : 0); }

template <class Fold>
int compare(const WCHAR* a, const WCHAR* b, size_t count, Fold fold) {
  for (size_t i = 0; i < count; ++i) {
    int x = fold(a[i]);
    int y = fold(b[i]);
    if (x != y || x == 0) return sign(x, y);
  }
  return 0;
}

WCHAR same(WCHAR c) { return c; }
WCHAR folded(WCHAR c) { return towlower(c); }

errno_t mapInPlace(WCHAR* s, size_t size, WCHAR (*map)(WCHAR)) {
  if (!s) {
    errno = EINVAL;
    return EINVAL;
  }
  size_t n = wcsnlen(s, size);
  if (n == size) {
    // Not terminated within its size: the text is emptied, as Windows does.
    if (size > 0) s[0] = 0;
    errno = EINVAL;
    return EINVAL;
  }
  for (size_t i = 0; i < n; ++i) s[i] = map(s[i]);
  return 0;
}

}  // namespace

int wcscmp(const WCHAR* a, const WCHAR* b) { return compare(a, b, _TRUNCATE, same); }
int wcsncmp(const WCHAR* a, const WCHAR* b, size_t count) { return compare(a, b, count, same); }
int _wcsicmp(const WCHAR* a, const WCHAR* b) { return compare(a, b, _TRUNCATE, folded); }
int _wcsnicmp(const WCHAR* a, const WCHAR* b, size_t count) { return compare(a, b, count, folded); }
int wcscoll(const WCHAR* a, const WCHAR* b) { return wcscmp(a, b); }
int _wcsicoll(const WCHAR* a, const WCHAR* b) { return _wcsicmp(a, b); }
int _wcsncoll(const WCHAR* a, const WCHAR* b, size_t count) { return wcsncmp(a, b, count); }
int _wcsnicoll(const WCHAR* a, const WCHAR* b, size_t count) { return _wcsnicmp(a, b, count); }

errno_t _wcsupr_s(WCHAR* s, size_t size) { return mapInPlace(s, size, towupper); }
errno_t _wcslwr_s(WCHAR* s, size_t size) { return mapInPlace(s, size, towlower); }

WCHAR towupper(WCHAR c) { return standin::foldUpper(c); }
WCHAR towlower(WCHAR c) { return standin::foldLower(c); }

// Unicode's White_Space within Latin-1.
int iswspace(WCHAR c) { return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0; }

int iswdigit(WCHAR c) { return c >= u'0' && c <= u'9'; }

// Unicode's letters within Latin-1.
int iswalpha(WCHAR c) {
  if ((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z')) return 1;
  if (c == 0xAA || c == 0xB5 || c == 0xBA) return 1;
  return c >= 0xC0 && c <= 0xFF && c != 0xD7 && c != 0xF7;
}

int iswalnum(WCHAR c) { return iswalpha(c) || iswdigit(c); }
