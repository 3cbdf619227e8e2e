// The printf engine with the Windows C runtime's rules, written once for
// narrow and wide results. The digits of each number come from the C
// library's snprintf (in the C locale), which is exact; this file decides what
// each conversion reads from the arguments and how text is padded.
#include "standin/win/crt/wformat.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <type_traits>

namespace standin::win {

locale_t cLocale() {
  static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return c;
}

namespace {

enum class Size { Default, Char, Short, Long, Int64, LongDouble };

struct Spec {
  bool left = false;
  bool plus = false;
  bool space = false;
  bool alt = false;
  bool zero = false;
  int width = 0;
  int precision = -1;
  Size size = Size::Default;
  char conv = 0;
};

// The C library's conversion of one value, in the C locale.
template <class T>
bool cFormat(const std::string& spec, T value, std::string& text) {
  locale_t previous = uselocale(cLocale());
  int n = std::snprintf(nullptr, 0, spec.c_str(), value);
  if (n >= 0) {
    text.resize(static_cast<size_t>(n));
    std::snprintf(text.data(), text.size() + 1, spec.c_str(), value);
  }
  uselocale(previous);
  return n >= 0;
}

template <class Ch>
size_t boundedLength(const Ch* s, int precision) {
  size_t n = 0;
  while ((precision < 0 || n < static_cast<size_t>(precision)) && s[n]) ++n;
  return n;
}

template <class Ch>
class Engine {
 public:
  Engine(std::basic_string<Ch>& out, va_list args) : out_(out) { va_copy(args_, args); }
  ~Engine() { va_end(args_); }
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  bool run(const Ch* format) {
    int error = format ? 0 : EINVAL;
    while (!error && *format) {
      if (*format != '%') {
        out_ += *format++;
        continue;
      }
      ++format;
      Spec spec;
      error = parse(format, spec) ? convert(spec) : EINVAL;
    }
    if (error) errno = error;
    return !error;
  }

 private:
  static constexpr bool kWide = sizeof(Ch) == 2;

  static bool digit(Ch c) { return c >= '0' && c <= '9'; }

  bool number(const Ch*& f, int& value) {
    value = 0;
    for (; digit(*f); ++f) {
      int d = *f - '0';
      if (value > (INT_MAX - d) / 10) return false;
      value = value * 10 + d;
    }
    return true;
  }

  bool parse(const Ch*& f, Spec& s) {
    for (;; ++f) {
      if (*f == '-')
        s.left = true;
      else if (*f == '+')
        s.plus = true;
      else if (*f == ' ')
        s.space = true;
      else if (*f == '#')
        s.alt = true;
      else if (*f == '0')
        s.zero = true;
      else
        break;
    }
    if (*f == '*') {
      ++f;
      int w = va_arg(args_, int);
      if (w == INT_MIN) return false;
      if (w < 0) s.left = true;
      s.width = w < 0 ? -w : w;
    } else if (!number(f, s.width)) {
      return false;
    }
    if (*f == '.') {
      ++f;
      if (*f == '*') {
        ++f;
        int p = va_arg(args_, int);
        s.precision = p < 0 ? -1 : p;
      } else if (!number(f, s.precision)) {
        return false;
      }
    }
    if (*f == 'h') {
      s.size = f[1] == 'h' ? Size::Char : Size::Short;
      f += s.size == Size::Char ? 2 : 1;
    } else if (*f == 'l') {
      s.size = f[1] == 'l' ? Size::Int64 : Size::Long;
      f += s.size == Size::Int64 ? 2 : 1;
    } else if (*f == 'w') {
      s.size = Size::Long;
      ++f;
    } else if (*f == 'L') {
      s.size = Size::LongDouble;
      ++f;
    } else if (*f == 'I') {
      // I64 and I32 name their width; a bare I is the size of a pointer.
      if ((f[1] == '6' && f[2] == '4') || (f[1] == '3' && f[2] == '2')) {
        s.size = f[1] == '6' ? Size::Int64 : Size::Long;
        f += 3;
      } else {
        s.size = Size::Int64;
        ++f;
      }
    } else if (*f == 'z' || *f == 'j' || *f == 't') {
      s.size = Size::Int64;
      ++f;
    }
    if (!*f || *f > 0x7F) return false;
    s.conv = static_cast<char>(*f++);
    return true;
  }

  // The printf flags, width and precision of a spec, for snprintf.
  static std::string cSpec(const Spec& s, int precision) {
    std::string r = "%";
    if (s.left) r += '-';
    if (s.plus) r += '+';
    if (s.space) r += ' ';
    if (s.alt) r += '#';
    if (s.zero) r += '0';
    if (s.width) r += std::to_string(s.width);
    if (precision >= 0) r += "." + std::to_string(precision);
    return r;
  }

  int append(const std::string& text) {
    for (char c : text) out_ += static_cast<Ch>(static_cast<unsigned char>(c));
    return 0;
  }

  int convert(const Spec& s) {
    switch (s.conv) {
      case 'd':
      case 'i':
        return integer(s, true);
      case 'u':
      case 'o':
      case 'x':
      case 'X':
        return integer(s, false);
      case 'p':
        return pointer(s);
      case 'c':
      case 'C':
        return character(s);
      case 's':
      case 'S':
        return string(s);
      case 'e':
      case 'E':
      case 'f':
      case 'F':
      case 'g':
      case 'G':
      case 'a':
      case 'A':
        return floating(s);
      case '%':
        out_ += '%';
        return 0;
      default:
        // %n included: writing through an argument is refused.
        return EINVAL;
    }
  }

  // Integers passed through "..." arrive as int unless they are 64 bits wide.
  long long readSigned(Size size) {
    if (size == Size::Int64) return va_arg(args_, long long);
    int v = va_arg(args_, int);
    if (size == Size::Short) return static_cast<short>(v);
    if (size == Size::Char) return static_cast<signed char>(v);
    return v;
  }

  unsigned long long readUnsigned(Size size) {
    if (size == Size::Int64) return va_arg(args_, unsigned long long);
    auto v = va_arg(args_, unsigned);
    if (size == Size::Short) return static_cast<unsigned short>(v);
    if (size == Size::Char) return static_cast<unsigned char>(v);
    return v;
  }

  int integer(const Spec& s, bool isSigned) {
    std::string text;
    std::string spec = cSpec(s, s.precision) + "ll" + (s.conv == 'i' ? 'd' : s.conv);
    bool ok = isSigned ? cFormat(spec, readSigned(s.size), text) : cFormat(spec, readUnsigned(s.size), text);
    return ok ? append(text) : EINVAL;
  }

  // A pointer is 16 upper-case hex digits.
  int pointer(const Spec& s) {
    auto v = static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(va_arg(args_, void*)));
    std::string text;
    return cFormat(cSpec(s, 16) + "llX", v, text) ? append(text) : EINVAL;
  }

  // Whether a %c or %s argument is wide: l and w say wide, h narrow;
  // otherwise the lower-case conversion is the function's own width and the
  // upper-case one the other width.
  static bool wideArgument(const Spec& s) {
    if (s.size == Size::Long) return true;
    if (s.size == Size::Short) return false;
    return (s.conv == 'c' || s.conv == 's') == kWide;
  }

  // Text padded to the width: with zeros when the 0 flag is given (the
  // Windows C runtime pads text too), after the sign prefix.
  int padded(std::basic_string_view<Ch> prefix, std::basic_string_view<Ch> body, const Spec& s) {
    size_t length = prefix.size() + body.size();
    size_t padding = static_cast<size_t>(s.width) > length ? static_cast<size_t>(s.width) - length : 0;
    if (out_.size() + length + padding > static_cast<size_t>(INT_MAX)) return EINVAL;
    if (!s.left && !s.zero) out_.append(padding, ' ');
    out_ += prefix;
    if (!s.left && s.zero) out_.append(padding, '0');
    out_ += body;
    if (s.left) out_.append(padding, ' ');
    return 0;
  }

  // Appends code units of either width as this result's characters. Narrow
  // text widens byte by byte; wide text above U+00FF cannot be narrowed.
  template <class From>
  bool convertText(const From* text, size_t length, std::basic_string<Ch>& to) {
    for (size_t i = 0; i < length; ++i) {
      auto c = static_cast<std::make_unsigned_t<From>>(text[i]);
      if (!kWide && c > 0xFF) return false;
      to += static_cast<Ch>(c);
    }
    return true;
  }

  int character(const Spec& s) {
    int c = va_arg(args_, int);
    std::basic_string<Ch> body;
    bool ok;
    if (wideArgument(s)) {
      char16_t w = static_cast<char16_t>(c);
      ok = convertText(&w, 1, body);
    } else {
      char n = static_cast<char>(c);
      ok = convertText(&n, 1, body);
    }
    return ok ? padded({}, body, s) : EILSEQ;
  }

  int string(const Spec& s) {
    const void* p = va_arg(args_, const void*);
    std::basic_string<Ch> body;
    bool ok;
    if (wideArgument(s)) {
      auto* w = p ? static_cast<const char16_t*>(p) : u"(null)";
      ok = convertText(w, boundedLength(w, s.precision), body);
    } else {
      auto* n = p ? static_cast<const char*>(p) : "(null)";
      ok = convertText(n, boundedLength(n, s.precision), body);
    }
    return ok ? padded({}, body, s) : EILSEQ;
  }

  // long double is double on Windows, so %Lf reads a double too.
  int floating(const Spec& s) {
    double v = va_arg(args_, double);
    bool upper = s.conv >= 'A' && s.conv <= 'Z';
    if (std::isnan(v) || std::isinf(v)) return special(s, v, upper);
    // Windows prints every hex digit of %a unless a precision is given.
    int precision = (s.conv == 'a' || s.conv == 'A') && s.precision < 0 ? 13 : s.precision;
    std::string text;
    return cFormat(cSpec(s, precision) + s.conv, v, text) ? append(text) : EINVAL;
  }

  // Infinities and NaNs as Windows writes them: "inf", "nan", "nan(snan)" for
  // a signalling NaN and "-nan(ind)" for the indefinite NaN of invalid
  // operations.
  int special(const Spec& s, double v, bool upper) {
    std::string prefix = std::signbit(v) ? "-" : s.plus ? "+" : s.space ? " " : "";
    std::string body = "inf";
    if (std::isnan(v)) {
      uint64_t bits;
      std::memcpy(&bits, &v, sizeof bits);
      const uint64_t quiet = 1ull << 51;
      const uint64_t payload = quiet - 1;
      body = !(bits & quiet) ? "nan(snan)" : (std::signbit(v) && !(bits & payload)) ? "nan(ind)" : "nan";
    }
    if (upper) {
      for (char& c : body) c = static_cast<char>(c - ('a' <= c && c <= 'z' ? 32 : 0));
    }
    std::basic_string<Ch> wprefix, wbody;
    convertText(prefix.data(), prefix.size(), wprefix);
    convertText(body.data(), body.size(), wbody);
    return padded(wprefix, wbody, s);
  }

  std::basic_string<Ch>& out_;
  va_list args_;
};

}  // namespace

bool formatWide(const char16_t* format, va_list args, std::u16string& out) {
  out.clear();
  return Engine<char16_t>(out, args).run(format);
}

bool formatNarrow(const char* format, va_list args, std::string& out) {
  out.clear();
  return Engine<char>(out, args).run(format);
}

}  // namespace standin::win
