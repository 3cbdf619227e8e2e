// The C runtime's printf family over the format engine, each with the Windows
// rules for what reaches the caller's buffer and what is returned.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "standin/common/text.h"
#include "standin/win/crt/wformat.h"
#include "win/wstring.h"

namespace {

bool format(const char16_t* f, va_list args, std::u16string& out) { return standin::win::formatWide(f, args, out); }
bool format(const char* f, va_list args, std::string& out) { return standin::win::formatNarrow(f, args, out); }

int invalid() {
  errno = EINVAL;
  return -1;
}

// Copies length characters and, when terminate is set, a terminator.
template <class Ch>
void put(Ch* buffer, const std::basic_string<Ch>& text, size_t length, bool terminate) {
  std::memcpy(buffer, text.data(), length * sizeof(Ch));
  if (terminate) buffer[length] = 0;
}

// _vsnprintf_s: at most count characters when count is below the size (more
// are cut and give -1); otherwise the text must fit, except that with count
// _TRUNCATE what fits is kept and -1 returned. A text that does not fit
// leaves the buffer empty with errno ERANGE.
template <class Ch>
int formatLimited(Ch* buffer, size_t size, size_t count, const Ch* fmt, va_list args) {
  if (!fmt) return invalid();
  if (count == 0 && !buffer && size == 0) return 0;
  if (!buffer || size == 0) return invalid();
  std::basic_string<Ch> text;
  if (!format(fmt, args, text)) {
    buffer[0] = 0;
    return -1;
  }
  size_t length = text.size();
  if (size > count) {
    put(buffer, text, std::min(length, count), true);
    return length > count ? -1 : static_cast<int>(length);
  }
  if (length < size) {
    put(buffer, text, length, true);
    return static_cast<int>(length);
  }
  if (count == _TRUNCATE) {
    put(buffer, text, size - 1, true);
    return -1;
  }
  buffer[0] = 0;
  errno = ERANGE;
  return -1;
}

// vsprintf_s: the text and its terminator must fit.
template <class Ch>
int formatFitting(Ch* buffer, size_t size, const Ch* fmt, va_list args) {
  if (!fmt || !buffer || size == 0) return invalid();
  return formatLimited(buffer, size, size, fmt, args);
}

// _vsnprintf: at most count characters, terminated only when shorter.
template <class Ch>
int formatLegacy(Ch* buffer, size_t count, const Ch* fmt, va_list args) {
  if (!fmt || (!buffer && count != 0)) return invalid();
  std::basic_string<Ch> text;
  if (!format(fmt, args, text)) return -1;
  size_t length = text.size();
  if (!buffer) return static_cast<int>(length);
  put(buffer, text, std::min(length, count), length < count);
  return length <= count ? static_cast<int>(length) : -1;
}

// vswprintf with a count: at most count - 1 characters and a terminator.
template <class Ch>
int formatStandard(Ch* buffer, size_t count, const Ch* fmt, va_list args) {
  if (!fmt || (!buffer && count != 0)) return invalid();
  std::basic_string<Ch> text;
  if (!format(fmt, args, text)) return -1;
  size_t length = text.size();
  if (!buffer) return static_cast<int>(length);
  if (length < count) {
    put(buffer, text, length, true);
    return static_cast<int>(length);
  }
  if (count > 0) put(buffer, text, count - 1, true);
  return -1;
}

template <class Ch>
int formatLength(const Ch* fmt, va_list args) {
  if (!fmt) return invalid();
  std::basic_string<Ch> text;
  return format(fmt, args, text) ? static_cast<int>(text.size()) : -1;
}

}  // namespace

int vswprintf_s(WCHAR* buffer, size_t size, const WCHAR* format, va_list args) {
  return formatFitting(buffer, size, format, args);
}

int swprintf_s(WCHAR* buffer, size_t size, const WCHAR* format, ...) {
  va_list args;
  va_start(args, format);
  int result = formatFitting(buffer, size, format, args);
  va_end(args);
  return result;
}

int _vsnwprintf_s(WCHAR* buffer, size_t size, size_t count, const WCHAR* format, va_list args) {
  return formatLimited(buffer, size, count, format, args);
}

int _snwprintf_s(WCHAR* buffer, size_t size, size_t count, const WCHAR* format, ...) {
  va_list args;
  va_start(args, format);
  int result = formatLimited(buffer, size, count, format, args);
  va_end(args);
  return result;
}

int _snwprintf(WCHAR* buffer, size_t count, const WCHAR* format, ...) {
  va_list args;
  va_start(args, format);
  int result = formatLegacy(buffer, count, format, args);
  va_end(args);
  return result;
}

int swprintf(WCHAR* buffer, size_t count, const WCHAR* format, ...) {
  va_list args;
  va_start(args, format);
  int result = formatStandard(buffer, count, format, args);
  va_end(args);
  return result;
}

int _vscwprintf(const WCHAR* format, va_list args) { return formatLength(format, args); }

int wprintf(const WCHAR* format, ...) {
  va_list args;
  va_start(args, format);
  std::u16string text;
  bool ok = format && standin::win::formatWide(format, args, text);
  va_end(args);
  if (!format) return invalid();
  if (!ok) return -1;
  std::string bytes = standin::toUtf8(text);
  if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size()) return -1;
  return static_cast<int>(text.size());
}

int sprintf_s(char* buffer, size_t size, const char* format, ...) {
  va_list args;
  va_start(args, format);
  int result = formatFitting(buffer, size, format, args);
  va_end(args);
  return result;
}

int _vsnprintf_s(char* buffer, size_t size, size_t count, const char* format, va_list args) {
  return formatLimited(buffer, size, count, format, args);
}

int _snprintf_s(char* buffer, size_t size, size_t count, const char* format, ...) {
  va_list args;
  va_start(args, format);
  int result = formatLimited(buffer, size, count, format, args);
  va_end(args);
  return result;
}

int _scprintf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  int result = formatLength(format, args);
  va_end(args);
  return result;
}
