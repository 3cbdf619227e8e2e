// The wide C runtime functions for WCHAR (char16_t) text, with the Windows C
// runtime's behaviour: secure "_s" functions return an errno_t and, on bad
// arguments or a buffer that is too small, set errno, empty the destination
// and return the error instead of calling an invalid-parameter handler.
//
// These are C++ overloads beside the C library's wchar_t functions, so both
// may be used in one translation unit.
//
// Character classes and case follow fixed Latin-1 rules and comparisons are
// ordinal after that fold ("collation" included), so no result depends on the
// machine's locale. Numbers use the C locale ('.' is the decimal point).
//
// Formatting follows the Windows rules: in the wide functions %s and %c take
// WCHAR text and %S/%hs/%hc narrow text; in the narrow functions %s and %c are
// narrow and %S/%ls/%lc wide. %ld and %lu take a 32-bit LONG/ULONG; I64, ll
// take 64 bits, I, z size_t. %n is rejected. Narrow text becomes wide code
// unit by byte; a wide character above U+00FF cannot be narrowed (EILSEQ).
#pragma once

#include <cerrno>
#include <cstdarg>
#include <cstddef>
// The C library's wide functions come first, so that the names std:: takes
// from them do not include the WCHAR overloads below.
#include <cwchar>
#include <cwctype>

#include "win/types.h"

typedef int errno_t;

// The count that asks a secure function to truncate instead of failing.
#define _TRUNCATE (static_cast<size_t>(-1))
// Returned by wcsncpy_s when it truncated.
#define STRUNCATE 80

#ifndef _MAX_DRIVE
#define _MAX_DRIVE 3
#define _MAX_DIR 256
#define _MAX_FNAME 256
#define _MAX_EXT 256
#endif

extern "C++" {

// Length, copy and concatenation.
size_t wcslen(const WCHAR* s);
size_t wcsnlen(const WCHAR* s, size_t maxCount);
WCHAR* wcscpy(WCHAR* dest, const WCHAR* src);
WCHAR* wcsncpy(WCHAR* dest, const WCHAR* src, size_t count);
WCHAR* wcscat(WCHAR* dest, const WCHAR* src);
WCHAR* wcsncat(WCHAR* dest, const WCHAR* src, size_t count);
errno_t wcscpy_s(WCHAR* dest, size_t destSize, const WCHAR* src);
// count may be _TRUNCATE: copy what fits and return STRUNCATE.
errno_t wcsncpy_s(WCHAR* dest, size_t destSize, const WCHAR* src, size_t count);
errno_t wcscat_s(WCHAR* dest, size_t destSize, const WCHAR* src);
// A copy made with malloc (free it with free); NULL for NULL.
WCHAR* _wcsdup(const WCHAR* s);
char* _strdup(const char* s);

// Comparison. The "coll" forms compare as the others do.
int wcscmp(const WCHAR* a, const WCHAR* b);
int wcsncmp(const WCHAR* a, const WCHAR* b, size_t count);
int _wcsicmp(const WCHAR* a, const WCHAR* b);
int _wcsnicmp(const WCHAR* a, const WCHAR* b, size_t count);
int wcscoll(const WCHAR* a, const WCHAR* b);
int _wcsicoll(const WCHAR* a, const WCHAR* b);
int _wcsncoll(const WCHAR* a, const WCHAR* b, size_t count);
int _wcsnicoll(const WCHAR* a, const WCHAR* b, size_t count);

// Search.
const WCHAR* wcschr(const WCHAR* s, WCHAR c);
WCHAR* wcschr(WCHAR* s, WCHAR c);
const WCHAR* wcsrchr(const WCHAR* s, WCHAR c);
WCHAR* wcsrchr(WCHAR* s, WCHAR c);
const WCHAR* wcsstr(const WCHAR* s, const WCHAR* sub);
WCHAR* wcsstr(WCHAR* s, const WCHAR* sub);
const WCHAR* wcspbrk(const WCHAR* s, const WCHAR* set);
WCHAR* wcspbrk(WCHAR* s, const WCHAR* set);
size_t wcscspn(const WCHAR* s, const WCHAR* set);
size_t wcsspn(const WCHAR* s, const WCHAR* set);
WCHAR* wcstok_s(WCHAR* s, const WCHAR* delimiters, WCHAR** context);

// Case and character classes.
errno_t _wcsupr_s(WCHAR* s, size_t size);
errno_t _wcslwr_s(WCHAR* s, size_t size);
WCHAR towupper(WCHAR c);
WCHAR towlower(WCHAR c);
int iswspace(WCHAR c);
int iswdigit(WCHAR c);
int iswalpha(WCHAR c);
int iswalnum(WCHAR c);

// Numbers. LONG and ULONG are 32 bits; out of range values are clamped with
// errno ERANGE.
int _wtoi(const WCHAR* s);
LONG _wtol(const WCHAR* s);
LONGLONG _wtoi64(const WCHAR* s);
double _wtof(const WCHAR* s);
LONG wcstol(const WCHAR* s, WCHAR** end, int base);
ULONG wcstoul(const WCHAR* s, WCHAR** end, int base);
LONGLONG wcstoll(const WCHAR* s, WCHAR** end, int base);
double wcstod(const WCHAR* s, WCHAR** end);
errno_t _itow_s(int value, WCHAR* buffer, size_t size, int radix);
errno_t _ltow_s(LONG value, WCHAR* buffer, size_t size, int radix);
errno_t _ultow_s(ULONG value, WCHAR* buffer, size_t size, int radix);
errno_t _i64tow_s(LONGLONG value, WCHAR* buffer, size_t size, int radix);
errno_t _itoa_s(int value, char* buffer, size_t size, int radix);

// Path parts: drive ("C:"), folder (with its trailing separator), name and
// extension (with its dot). Each part is a buffer and its size, or NULL and 0.
errno_t _wsplitpath_s(const WCHAR* path, WCHAR* drive, size_t driveSize, WCHAR* dir, size_t dirSize, WCHAR* name,
                      size_t nameSize, WCHAR* ext, size_t extSize);
// The same with buffers of _MAX_DRIVE, _MAX_DIR, _MAX_FNAME and _MAX_EXT.
void _wsplitpath(const WCHAR* path, WCHAR* drive, WCHAR* dir, WCHAR* name, WCHAR* ext);

// Formatting. The secure forms fail with -1 and an empty buffer when the text
// does not fit; with count _TRUNCATE they keep what fits and return -1.
int swprintf_s(WCHAR* buffer, size_t size, const WCHAR* format, ...);
int vswprintf_s(WCHAR* buffer, size_t size, const WCHAR* format, va_list args);
int _snwprintf_s(WCHAR* buffer, size_t size, size_t count, const WCHAR* format, ...);
int _vsnwprintf_s(WCHAR* buffer, size_t size, size_t count, const WCHAR* format, va_list args);
// At most count characters; the terminator only when there is room; -1 when
// the text was cut.
int _snwprintf(WCHAR* buffer, size_t count, const WCHAR* format, ...);
// At most count - 1 characters and a terminator; -1 when the text was cut.
int swprintf(WCHAR* buffer, size_t count, const WCHAR* format, ...);
// The length the text would have.
int _vscwprintf(const WCHAR* format, va_list args);
// To the standard output, as UTF-8.
int wprintf(const WCHAR* format, ...);

int sprintf_s(char* buffer, size_t size, const char* format, ...);
int _snprintf_s(char* buffer, size_t size, size_t count, const char* format, ...);
int _vsnprintf_s(char* buffer, size_t size, size_t count, const char* format, va_list args);
int _scprintf(const char* format, ...);

// The forms that take the size from an array.
template <size_t N>
errno_t wcscpy_s(WCHAR (&dest)[N], const WCHAR* src) {
  return wcscpy_s(dest, N, src);
}
template <size_t N>
errno_t wcsncpy_s(WCHAR (&dest)[N], const WCHAR* src, size_t count) {
  return wcsncpy_s(dest, N, src, count);
}
template <size_t N>
errno_t wcscat_s(WCHAR (&dest)[N], const WCHAR* src) {
  return wcscat_s(dest, N, src);
}
template <size_t N>
errno_t _wcsupr_s(WCHAR (&s)[N]) {
  return _wcsupr_s(s, N);
}
template <size_t N>
errno_t _wcslwr_s(WCHAR (&s)[N]) {
  return _wcslwr_s(s, N);
}
template <size_t N>
errno_t _itow_s(int value, WCHAR (&buffer)[N], int radix) {
  return _itow_s(value, buffer, N, radix);
}
template <size_t N>
errno_t _ltow_s(LONG value, WCHAR (&buffer)[N], int radix) {
  return _ltow_s(value, buffer, N, radix);
}
template <size_t N>
errno_t _ultow_s(ULONG value, WCHAR (&buffer)[N], int radix) {
  return _ultow_s(value, buffer, N, radix);
}
template <size_t N>
errno_t _i64tow_s(LONGLONG value, WCHAR (&buffer)[N], int radix) {
  return _i64tow_s(value, buffer, N, radix);
}
template <size_t N>
errno_t _itoa_s(int value, char (&buffer)[N], int radix) {
  return _itoa_s(value, buffer, N, radix);
}
template <size_t D, size_t P, size_t F, size_t E>
errno_t _wsplitpath_s(const WCHAR* path, WCHAR (&drive)[D], WCHAR (&dir)[P], WCHAR (&name)[F], WCHAR (&ext)[E]) {
  return _wsplitpath_s(path, drive, D, dir, P, name, F, ext, E);
}
template <size_t N>
int vswprintf_s(WCHAR (&buffer)[N], const WCHAR* format, va_list args) {
  return vswprintf_s(buffer, N, format, args);
}
template <size_t N>
int swprintf_s(WCHAR (&buffer)[N], const WCHAR* format, ...) {
  va_list args;
  va_start(args, format);
  int result = vswprintf_s(buffer, N, format, args);
  va_end(args);
  return result;
}
template <size_t N>
int _vsnwprintf_s(WCHAR (&buffer)[N], size_t count, const WCHAR* format, va_list args) {
  return _vsnwprintf_s(buffer, N, count, format, args);
}
template <size_t N>
int _snwprintf_s(WCHAR (&buffer)[N], size_t count, const WCHAR* format, ...) {
  va_list args;
  va_start(args, format);
  int result = _vsnwprintf_s(buffer, N, count, format, args);
  va_end(args);
  return result;
}
template <size_t N>
int _vsnprintf_s(char (&buffer)[N], size_t count, const char* format, va_list args) {
  return _vsnprintf_s(buffer, N, count, format, args);
}
template <size_t N>
int _snprintf_s(char (&buffer)[N], size_t count, const char* format, ...) {
  va_list args;
  va_start(args, format);
  int result = _vsnprintf_s(buffer, N, count, format, args);
  va_end(args);
  return result;
}
template <size_t N>
int sprintf_s(char (&buffer)[N], const char* format, ...) {
  va_list args;
  va_start(args, format);
  // A count of the whole buffer fails as sprintf_s does when the text does not fit.
  int result = _vsnprintf_s(buffer, N, N, format, args);
  va_end(args);
  return result;
}

}  // extern "C++"
