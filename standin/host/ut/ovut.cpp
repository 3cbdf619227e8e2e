// The host's utility printing: the Windows printf rules (through the shared
// engine, one conversion at a time) plus the %q distance and angle
// conversions, and the record of what was printed.
#include "host/ovut.h"

#include <atomic>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <mutex>
#include <string>

#include "host/dballoc.h"
#include "standin/common/text.h"
#include "standin/host/rx/testing.h"
#include "standin/win/crt/wformat.h"

namespace {

// The text printed so far, together with the mutex that must be held to read or change it.
struct Printed {
  std::mutex mutex;
  std::u16string text;
};

// The record is created on first use and never deleted, so code that runs during static
// destruction can still print.
Printed& printed() {
  static Printed* const instance = new Printed();
  return *instance;
}

// Formats one conversion through the shared engine.
// (The conversion is a pointer: va_start after a reference is undefined.)
bool formatOne(std::u16string& out, const char16_t* directive, ...) {
  va_list args;
  va_start(args, directive);
  std::u16string formatted;
  bool ok = standin::win::formatWide(directive, args, formatted);
  va_end(args);
  // Text is added only on success, so a failed conversion leaves the earlier output as it was.
  if (ok) out += formatted;
  return ok;
}

// A distance or angle in decimal form.
std::u16string quantity(double value, int kind, int precision, int width, bool left) {
  // Kind 2 is an angle, given in radians and printed in degrees. Every other kind prints as a
  // distance.
  const bool angle = kind == 2;
  // A missing precision, or one of 16 and above, selects the default of 0 decimals for angles and
  // 4 for distances. So %.16q0 prints 12.5 as "12.5000".
  int digits = precision < 0 || precision >= 16 ? (angle ? 0 : 4) : precision;
  if (angle) value = value * 180.0 / M_PI;
  std::u16string text;
  formatOne(text, u"%.*f", digits, value);
  // A small negative value can round to zero and print as "-0.0000". The sign goes only when
  // nothing but zeros and the point follow it, so -1e-9 gives "0.0000" while "-0.5000" keeps its
  // minus.
  if (text == u"-0" || (text.size() > 2 && text.rfind(u"-0.", 0) == 0 &&
                        text.find_first_not_of(u"0.", 1) == std::u16string::npos)) {
    text.erase(0, 1);
  }
  // The size is cast to int to keep the comparison signed; an unset width of -1 would otherwise
  // become a huge unsigned number.
  if (static_cast<int>(text.size()) < width) {
    std::u16string pad(static_cast<size_t>(width) - text.size(), u' ');
    text = left ? text + pad : pad + text;
  }
  return text;
}

bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// The whole format with the host's conversions; false when malformed.
bool formatHost(const char16_t* format, va_list args, std::u16string& out) {
  // Clearing comes first, so a null format yields empty text. A later failure leaves the part
  // converted so far in out, and callers must check the result before using it.
  out.clear();
  if (format == nullptr) return false;
  for (const char16_t* f = format; *f != 0;) {
    if (*f != u'%') {
      out += *f++;
      continue;
    }
    // The percent sign and its flags are copied from here unchanged into the directive for the
    // shared engine.
    const char16_t* start = f++;
    bool left = false;
    while (*f == u'-' || *f == u'+' || *f == u' ' || *f == u'#' || *f == u'0') left |= *f++ == u'-';
    // Width and precision, with '*' taken from the arguments and written
    // into the directive handed to the formatter.
    std::u16string directive(start, f);
    int width = -1, precision = -1;
    if (*f == u'*') {
      // Arguments must be taken in the order width, precision, value. A negative width means left
      // alignment: -8 becomes the flag '-' followed by the width 8.
      width = va_arg(args, int);
      if (width < 0) {
        left = true;
        width = -width;
        directive += u'-';
      }
      directive += standin::fromUtf8(std::to_string(width));
      ++f;
    } else {
      const char16_t* w = f;
      while (isDigit(*f)) ++f;
      if (f != w) width = std::stoi(standin::toUtf8(std::u16string(w, f)));
      directive.append(w, f);
    }
    if (*f == u'.') {
      ++f;
      if (*f == u'*') {
        precision = va_arg(args, int);
        ++f;
      } else {
        const char16_t* p = f;
        while (isDigit(*f)) ++f;
        // A point without digits means precision 0, while no point at all leaves -1, the mark for
        // "not given".
        precision = f == p ? 0 : std::stoi(standin::toUtf8(std::u16string(p, f)));
      }
      // A negative precision from '*' is left out of the directive, which then behaves as if none
      // had been written.
      if (precision >= 0) directive += u"." + standin::fromUtf8(std::to_string(precision));
    }
    if (*f == u'q') {
      ++f;
      // The kind digit is checked before the double is taken, so %q without a digit fails here.
      if (!isDigit(*f)) return false;
      const int kind = *f++ - u'0';
      out += quantity(va_arg(args, double), kind, precision, width, left);
      continue;
    }
    // Size prefixes.
    enum class Size { kInt, kLong64, kPointerSize } size = Size::kInt;
    const char16_t* sizeStart = f;
    // The longer prefixes must be tested before the bare 'I'. Otherwise %I64d would be read as
    // pointer-sized with '6' as its conversion.
    if (f[0] == u'I' && f[1] == u'6' && f[2] == u'4') {
      f += 3;
      size = Size::kLong64;
    } else if (f[0] == u'I' && f[1] == u'3' && f[2] == u'2') {
      f += 3;
    } else if (f[0] == u'l' && f[1] == u'l') {
      f += 2;
      size = Size::kLong64;
    } else if (*f == u'I' || *f == u'z') {
      ++f;
      size = Size::kPointerSize;
    } else if (*f == u'h' || *f == u'l' || *f == u'L' || *f == u'w') {
      // These prefixes keep the size at int. Under the Windows rules long has 32 bits, so %ld
      // takes an int from the arguments.
      f += f[0] == u'h' && f[1] == u'h' ? 2 : 1;
    }
    directive.append(sizeStart, f);
    const char16_t conv = *f++;
    // The format ended inside a directive. The pointer is already past the terminator, so the loop
    // must not go on.
    if (conv == 0) return false;
    directive += conv;
    bool ok = true;
    switch (conv) {
      case u'd': case u'i': case u'u': case u'o': case u'x': case u'X':
        // The type taken here must match what the caller passed, or every later argument would be
        // read from the wrong place.
        if (size == Size::kLong64) ok = formatOne(out, directive.c_str(), va_arg(args, long long));
        else if (size == Size::kPointerSize) ok = formatOne(out, directive.c_str(), va_arg(args, size_t));
        else ok = formatOne(out, directive.c_str(), va_arg(args, int));
        break;
      case u'c': case u'C':
        // Character arguments arrive promoted to int, whatever their own width.
        ok = formatOne(out, directive.c_str(), va_arg(args, int));
        break;
      case u's': case u'S': case u'p':
        // Wide and narrow text are both taken as plain pointers; the directive tells the engine
        // which kind it has.
        ok = formatOne(out, directive.c_str(), va_arg(args, void*));
        break;
      case u'e': case u'E': case u'f': case u'F': case u'g': case u'G': case u'a': case u'A':
        ok = formatOne(out, directive.c_str(), va_arg(args, double));
        break;
      case u'%':
        out += u'%';
        break;
      default:
        // Unknown conversions, %n among them, fail without taking an argument.
        return false;
    }
    if (!ok) return false;
  }
  return true;
}

}  // namespace

int ovutPrintf(const WCHAR* format, ...) {
  va_list args;
  va_start(args, format);
  std::u16string text;
  const bool ok = formatHost(format, args, text);
  va_end(args);
  if (!ok) return -1;
  // The lock is taken only after formatting has succeeded, so each message enters the record whole
  // and a failed one adds nothing.
  std::lock_guard lock(printed().mutex);
  printed().text += text;
  return static_cast<int>(text.size());
}

int ovutSPrintf(WCHAR* buffer, size_t size, const WCHAR* format, ...) {
  if (buffer == nullptr || size == 0) return -1;
  va_list args;
  va_start(args, format);
  std::u16string text;
  const bool ok = formatHost(format, args, text);
  va_end(args);
  // The text must fit together with its terminator. There is no truncation: a result that is too
  // long leaves an empty string and returns -1.
  if (!ok || text.size() + 1 > size) {
    buffer[0] = 0;
    return -1;
  }
  // copy() writes no terminator, so the next line adds it.
  text.copy(buffer, text.size());
  buffer[text.size()] = 0;
  return static_cast<int>(text.size());
}

WCHAR ovutToUpper(WCHAR c) { return standin::foldUpper(c); }

namespace {
std::atomic<size_t> gBuffersFreed{0};
}  // namespace

void ovutDelBuffer(void* buffer) {
  // Null is passed on to ovdbFree() but not counted.
  if (buffer != nullptr) ++gBuffersFreed;
  ovdbFree(buffer);
}

size_t standin::host::test::buffersFreed() { return gBuffersFreed.load(); }

std::u16string standin::host::test::printedText() {
  // The lock is held until the returned copy has been made.
  std::lock_guard lock(printed().mutex);
  return printed().text;
}

void standin::host::test::clearPrintedText() {
  std::lock_guard lock(printed().mutex);
  printed().text.clear();
}
