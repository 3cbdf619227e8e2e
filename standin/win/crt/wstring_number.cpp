// Numbers read from and written to wide text with the Windows C runtime's
// rules: LONG is 32 bits, values out of range are clamped with errno ERANGE,
// '.' is the decimal point whatever the machine's locale.
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>

#include "standin/win/crt/wformat.h"
#include "win/wstring.h"

namespace {

int digitValue(WCHAR c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'z') return c - u'a' + 10;
  if (c >= u'A' && c <= u'Z') return c - u'A' + 10;
  return 99;
}

// An integer as strtoull reads it: white space, a sign, a base prefix and the
// digits; the magnitude saturates when it does not fit in 64 bits.
struct Parsed {
  uint64_t magnitude = 0;
  bool negative = false;
  bool overflow = false;
  bool valid = false;
};

Parsed parseInteger(const WCHAR* s, WCHAR** end, int base) {
  Parsed r;
  if (end) *end = const_cast<WCHAR*>(s);
  if (!s || base < 0 || base == 1 || base > 36) {
    errno = EINVAL;
    return r;
  }
  const WCHAR* p = s;
  while (iswspace(*p)) ++p;
  if (*p == u'-' || *p == u'+') r.negative = *p++ == u'-';
  if ((base == 0 || base == 16) && p[0] == u'0' && (p[1] == u'x' || p[1] == u'X') && digitValue(p[2]) < 16) {
    p += 2;
    base = 16;
  } else if (base == 0) {
    base = p[0] == u'0' ? 8 : 10;
  }
  const uint64_t max = std::numeric_limits<uint64_t>::max();
  const WCHAR* digits = p;
  for (int d; (d = digitValue(*p)) < base; ++p) {
    if (r.magnitude > (max - static_cast<uint64_t>(d)) / static_cast<uint64_t>(base)) r.overflow = true;
    if (!r.overflow) r.magnitude = r.magnitude * static_cast<uint64_t>(base) + static_cast<uint64_t>(d);
  }
  if (p == digits) return r;
  r.valid = true;
  if (end) *end = const_cast<WCHAR*>(p);
  return r;
}

// The value as a signed integer of the given range, clamped with ERANGE.
int64_t toSigned(const Parsed& r, int64_t min, int64_t max) {
  if (!r.valid) return 0;
  const uint64_t limit = r.negative ? static_cast<uint64_t>(-(min + 1)) + 1 : static_cast<uint64_t>(max);
  if (r.overflow || r.magnitude > limit) {
    errno = ERANGE;
    return r.negative ? min : max;
  }
  return r.negative ? static_cast<int64_t>(0 - r.magnitude) : static_cast<int64_t>(r.magnitude);
}

// Writes magnitude in radix (with '-' when negative) as the _itow_s family
// does: the buffer is emptied first and stays empty on an error.
template <class Ch>
errno_t writeInteger(uint64_t magnitude, bool negative, Ch* buffer, size_t size, int radix) {
  if (!buffer || size == 0) {
    errno = EINVAL;
    return EINVAL;
  }
  buffer[0] = 0;
  if (size <= (negative ? 2u : 1u)) {
    errno = ERANGE;
    return ERANGE;
  }
  if (radix < 2 || radix > 36) {
    errno = EINVAL;
    return EINVAL;
  }
  Ch digits[65];
  size_t n = 0;
  do {
    int d = static_cast<int>(magnitude % static_cast<unsigned>(radix));
    digits[n++] = static_cast<Ch>(d < 10 ? '0' + d : 'a' + d - 10);
    magnitude /= static_cast<unsigned>(radix);
  } while (magnitude);
  size_t length = n + (negative ? 1 : 0);
  if (length >= size) {
    errno = ERANGE;
    return ERANGE;
  }
  size_t i = 0;
  if (negative) buffer[i++] = '-';
  while (n) buffer[i++] = digits[--n];
  buffer[i] = 0;
  return 0;
}

template <class Ch>
errno_t writeSigned(int64_t value, uint64_t unsignedBits, Ch* buffer, size_t size, int radix) {
  bool negative = radix == 10 && value < 0;
  uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(value) : unsignedBits;
  return writeInteger(magnitude, negative, buffer, size, radix);
}

}  // namespace

LONG wcstol(const WCHAR* s, WCHAR** end, int base) {
  return static_cast<LONG>(toSigned(parseInteger(s, end, base), INT32_MIN, INT32_MAX));
}

LONGLONG wcstoll(const WCHAR* s, WCHAR** end, int base) {
  return toSigned(parseInteger(s, end, base), INT64_MIN, INT64_MAX);
}

ULONG wcstoul(const WCHAR* s, WCHAR** end, int base) {
  Parsed r = parseInteger(s, end, base);
  if (!r.valid) return 0;
  if (r.overflow || r.magnitude > UINT32_MAX) {
    errno = ERANGE;
    return UINT32_MAX;
  }
  // A negative value is the negation in 32 bits, as strtoul gives it.
  uint32_t v = static_cast<uint32_t>(r.magnitude);
  return r.negative ? 0u - v : v;
}

int _wtoi(const WCHAR* s) { return wcstol(s, nullptr, 10); }
LONG _wtol(const WCHAR* s) { return wcstol(s, nullptr, 10); }
LONGLONG _wtoi64(const WCHAR* s) { return wcstoll(s, nullptr, 10); }

double wcstod(const WCHAR* s, WCHAR** end) {
  if (end) *end = const_cast<WCHAR*>(s);
  if (!s) {
    errno = EINVAL;
    return 0.0;
  }
  const WCHAR* p = s;
  while (iswspace(*p)) ++p;
  // Every character of a number is printable ASCII, so the narrow copy has
  // the same positions.
  std::string narrow;
  for (const WCHAR* q = p; *q > 0x20 && *q < 0x7F; ++q) narrow += static_cast<char>(*q);
  char* stop = nullptr;
  double value = strtod_l(narrow.c_str(), &stop, standin::win::cLocale());
  if (stop != narrow.c_str() && end) *end = const_cast<WCHAR*>(p + (stop - narrow.c_str()));
  return value;
}

double _wtof(const WCHAR* s) { return wcstod(s, nullptr); }

errno_t _itow_s(int value, WCHAR* buffer, size_t size, int radix) {
  return writeSigned(value, static_cast<uint32_t>(value), buffer, size, radix);
}
errno_t _ltow_s(LONG value, WCHAR* buffer, size_t size, int radix) {
  return writeSigned(value, static_cast<uint32_t>(value), buffer, size, radix);
}
errno_t _ultow_s(ULONG value, WCHAR* buffer, size_t size, int radix) {
  return writeInteger(value, false, buffer, size, radix);
}
errno_t _i64tow_s(LONGLONG value, WCHAR* buffer, size_t size, int radix) {
  return writeSigned(value, static_cast<uint64_t>(value), buffer, size, radix);
}
errno_t _itoa_s(int value, char* buffer, size_t size, int radix) {
  return writeSigned(value, static_cast<uint32_t>(value), buffer, size, radix);
}
