// Length, copy, concatenation, search and tokens of wide C strings, with the
// Windows C runtime's rules for the secure forms.
#include "win/wstring.h"

#include <cstdlib>
#include <cstring>

namespace {

// The secure functions report an error by errno as well as by their result.
errno_t fail(errno_t error) {
  errno = error;
  return error;
}

// The loop ends before it compares the set's terminator, so a zero character is never found in a
// set.
bool contains(const WCHAR* set, WCHAR c) {
  for (; *set; ++set) {
    if (*set == c) return true;
  }
  return false;
}

}  // namespace

size_t wcslen(const WCHAR* s) {
  const WCHAR* p = s;
  while (*p) ++p;
  return static_cast<size_t>(p - s);
}

// The bound is tested before the character is read, so s need not be terminated within maxCount.
size_t wcsnlen(const WCHAR* s, size_t maxCount) {
  size_t n = 0;
  while (n < maxCount && s[n]) ++n;
  return n;
}

WCHAR* wcscpy(WCHAR* dest, const WCHAR* src) {
  WCHAR* p = dest;
  while ((*p++ = *src++) != 0) {
  }
  return dest;
}

// Short text is filled up with zeros to count, but text of count or more characters gets no
// terminator: "abc" with count 3 writes just the three letters.
WCHAR* wcsncpy(WCHAR* dest, const WCHAR* src, size_t count) {
  size_t i = 0;
  for (; i < count && src[i]; ++i) dest[i] = src[i];
  for (; i < count; ++i) dest[i] = 0;
  return dest;
}

WCHAR* wcscat(WCHAR* dest, const WCHAR* src) {
  wcscpy(dest + wcslen(dest), src);
  return dest;
}

// Unlike wcsncpy this adds a terminator after the copied characters, so dest needs room for up to
// count + 1 beyond its present text.
WCHAR* wcsncat(WCHAR* dest, const WCHAR* src, size_t count) {
  WCHAR* p = dest + wcslen(dest);
  for (size_t i = 0; i < count && src[i]; ++i) *p++ = src[i];
  *p = 0;
  return dest;
}

errno_t wcscpy_s(WCHAR* dest, size_t destSize, const WCHAR* src) {
  if (!dest || destSize == 0) return fail(EINVAL);
  if (!src) {
    dest[0] = 0;
    return fail(EINVAL);
  }
  // The search stops at destSize. Finding no terminator by then means the text cannot fit: "hello"
  // needs a size of 6, and with 5 the result equals the size.
  size_t n = wcsnlen(src, destSize);
  if (n == destSize) {
    dest[0] = 0;
    return fail(ERANGE);
  }
  std::memcpy(dest, src, (n + 1) * sizeof(WCHAR));
  return 0;
}

errno_t wcsncpy_s(WCHAR* dest, size_t destSize, const WCHAR* src, size_t count) {
  if (count == 0 && !dest && destSize == 0) return 0;
  if (!dest || destSize == 0) return fail(EINVAL);
  // Checked before src, so a null src is accepted when nothing is to be copied.
  if (count == 0) {
    dest[0] = 0;
    return 0;
  }
  if (!src) {
    dest[0] = 0;
    return fail(EINVAL);
  }
  size_t n = wcsnlen(src, count == _TRUNCATE ? destSize : count);
  // Here n is how much would be copied, and it must leave room for the terminator. A count of 3
  // into a size of 3 fails with ERANGE for "hello", while _TRUNCATE keeps "he".
  if (n >= destSize) {
    if (count == _TRUNCATE) {
      std::memcpy(dest, src, (destSize - 1) * sizeof(WCHAR));
      dest[destSize - 1] = 0;
      // Truncation was asked for, so it is reported by the result alone and errno stays as it was.
      return STRUNCATE;
    }
    dest[0] = 0;
    return fail(ERANGE);
  }
  // The terminator is written separately because count may have cut src before its own.
  std::memcpy(dest, src, n * sizeof(WCHAR));
  dest[n] = 0;
  return 0;
}

errno_t wcscat_s(WCHAR* dest, size_t destSize, const WCHAR* src) {
  if (!dest || destSize == 0) return fail(EINVAL);
  if (!src) {
    dest[0] = 0;
    return fail(EINVAL);
  }
  size_t used = wcsnlen(dest, destSize);
  if (used == destSize) {
    // The destination is not terminated within its size.
    dest[0] = 0;
    return fail(EINVAL);
  }
  // The room left is at least 1 here. With "ab" in a size of 6 it is 4: "cde" fits with its
  // terminator, but "cdef" fills the room and fails, which also discards the "ab".
  size_t n = wcsnlen(src, destSize - used);
  if (used + n == destSize) {
    dest[0] = 0;
    return fail(ERANGE);
  }
  std::memcpy(dest + used, src, (n + 1) * sizeof(WCHAR));
  return 0;
}

// The copy comes from malloc, so the caller releases it with free. Null gives null, as does a
// failed allocation.
WCHAR* _wcsdup(const WCHAR* s) {
  if (!s) return nullptr;
  size_t bytes = (wcslen(s) + 1) * sizeof(WCHAR);
  auto* copy = static_cast<WCHAR*>(std::malloc(bytes));
  if (copy) std::memcpy(copy, s, bytes);
  return copy;
}

char* _strdup(const char* s) {
  if (!s) return nullptr;
  size_t bytes = std::strlen(s) + 1;
  auto* copy = static_cast<char*>(std::malloc(bytes));
  if (copy) std::memcpy(copy, s, bytes);
  return copy;
}

const WCHAR* wcschr(const WCHAR* s, WCHAR c) {
  for (;; ++s) {
    // Comparing before testing for the end lets a search for 0 return the terminator's position.
    if (*s == c) return s;
    if (!*s) return nullptr;
  }
}
// The cast to const selects the other overload; without it this function would call itself.
WCHAR* wcschr(WCHAR* s, WCHAR c) { return const_cast<WCHAR*>(wcschr(static_cast<const WCHAR*>(s), c)); }

const WCHAR* wcsrchr(const WCHAR* s, WCHAR c) {
  const WCHAR* found = nullptr;
  for (;; ++s) {
    if (*s == c) found = s;
    if (!*s) return found;
  }
}
WCHAR* wcsrchr(WCHAR* s, WCHAR c) { return const_cast<WCHAR*>(wcsrchr(static_cast<const WCHAR*>(s), c)); }

const WCHAR* wcsstr(const WCHAR* s, const WCHAR* sub) {
  if (!*sub) return s;
  for (; *s; ++s) {
    size_t i = 0;
    while (sub[i] && s[i] == sub[i]) ++i;
    // Reaching the end of sub means every character matched. The inner loop cannot run past the
    // end of s, whose terminator differs from any character left in sub.
    if (!sub[i]) return s;
  }
  return nullptr;
}
WCHAR* wcsstr(WCHAR* s, const WCHAR* sub) { return const_cast<WCHAR*>(wcsstr(static_cast<const WCHAR*>(s), sub)); }

const WCHAR* wcspbrk(const WCHAR* s, const WCHAR* set) {
  for (; *s; ++s) {
    if (contains(set, *s)) return s;
  }
  return nullptr;
}
WCHAR* wcspbrk(WCHAR* s, const WCHAR* set) { return const_cast<WCHAR*>(wcspbrk(static_cast<const WCHAR*>(s), set)); }

size_t wcscspn(const WCHAR* s, const WCHAR* set) {
  size_t n = 0;
  while (s[n] && !contains(set, s[n])) ++n;
  return n;
}

size_t wcsspn(const WCHAR* s, const WCHAR* set) {
  size_t n = 0;
  while (s[n] && contains(set, s[n])) ++n;
  return n;
}

WCHAR* wcstok_s(WCHAR* s, const WCHAR* delimiters, WCHAR** context) {
  if (!context || !delimiters || (!s && !*context)) {
    errno = EINVAL;
    return nullptr;
  }
  WCHAR* p = s ? s : *context;
  // Leading delimiters are skipped, so a run of them yields no empty tokens: ",a,,b" split at
  // commas gives "a" and then "b".
  p += wcsspn(p, delimiters);
  if (!*p) {
    *context = p;
    return nullptr;
  }
  WCHAR* token = p;
  p += wcscspn(p, delimiters);
  // The delimiter is overwritten in the caller's string and the context moves past it. At the end
  // of the text p stays on the terminator, so the next call with a null s returns null.
  if (*p) *p++ = 0;
  *context = p;
  return token;
}
