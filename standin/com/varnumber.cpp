// Number parsing, rounding and writing for the VARIANT conversions.
#include "standin/com/varnumber.h"

#include <atomic>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "standin/com/testing.h"

namespace standin::com {
namespace {

constexpr int kMaxDigits = 38;  // what an unsigned 128-bit mantissa always holds
constexpr int kMaxScale = 28;

// Shared by all parsing and writing of numbers here; setNumberFormat replaces both.
std::atomic<char16_t> decimalSep{u'.'};
std::atomic<char16_t> thousandsSep{u','};

UInt128 pow10(int n) {
  // n may be at most 38: 10^39 no longer fits in 128 bits. Zero or less gives 1.
  UInt128 p = 1;
  while (n-- > 0) p *= 10;
  return p;
}

std::string digitsOf(UInt128 value) {
  // From the last digit back; 64-bit steps once the value fits in them.
  char buffer[40];
  char* end = buffer + sizeof buffer;
  char* at = end;
  while (value > static_cast<UInt128>(UINT64_MAX)) {
    *--at = static_cast<char>('0' + static_cast<int>(value % 10));
    value /= 10;
  }
  uint64_t small = static_cast<uint64_t>(value);
  // Runs at least once so that zero is written as "0".
  do {
    *--at = static_cast<char>('0' + static_cast<int>(small % 10));
    small /= 10;
  } while (small != 0);
  return std::string(at, end);
}

// q rounded half to even after dividing by 10^n.
UInt128 roundDivide(UInt128 value, int n) {
  if (n <= 0) return value;
  UInt128 divisor = pow10(n);
  UInt128 q = value / divisor;
  UInt128 r = value % divisor;
  UInt128 half = divisor / 2;
  // An exact half goes to the even neighbour: 25 over 10 gives 2, 35 gives 4. The divisor is even
  // here, since n is at least 1, so half is exact.
  if (r > half || (r == half && (q & 1))) ++q;
  return q;
}

double realOf(bool negative, UInt128 mantissa, int scale) {
  // Going through text lets from_chars round once to the nearest double, where dividing by a power
  // of ten could round twice. Mantissa 15 with scale 1 becomes "15e-1", which reads as 1.5.
  std::string text = (negative ? "-" : "") + digitsOf(mantissa) + "e-" + std::to_string(scale);
  double value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

bool isWhite(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == 0xA0; }

std::u16string widen(std::string_view ascii) { return std::u16string(ascii.begin(), ascii.end()); }

}  // namespace

char16_t decimalSeparator() { return decimalSep.load(); }
char16_t thousandsSeparator() { return thousandsSep.load(); }

Number numberFromInteger(Int128 value) {
  Number n;
  n.negative = value < 0;
  n.mantissa = n.negative ? static_cast<UInt128>(-value) : static_cast<UInt128>(value);
  n.real = static_cast<double>(value);
  return n;
}

Number numberFromReal(double value) {
  Number n;
  // Mantissa and scale stay 0 here, so code that uses them has to test exact first.
  n.exact = false;
  n.negative = value < 0;
  n.real = value;
  return n;
}

Number numberFromScaled(bool negative, UInt128 mantissa, int scale) {
  Number n;
  // Zero never carries the negative flag, whatever the caller passes.
  n.negative = negative && mantissa != 0;
  n.mantissa = mantissa;
  n.scale = scale;
  n.real = realOf(n.negative, mantissa, scale);
  return n;
}

namespace {

// A sign and at most 18 digits, nothing else (most number texts): the value
// the general parse gives, read directly.
bool parsePlainInteger(std::u16string_view text, Number& number) {
  size_t i = !text.empty() && (text[0] == u'+' || text[0] == u'-') ? 1 : 0;
  // 18 digits always fit in 64 bits, so the loop needs no overflow test. A sign alone also stops
  // here, and the general parse then refuses it.
  if (text.size() == i || text.size() - i > 18) return false;
  uint64_t value = 0;
  for (size_t k = i; k < text.size(); ++k) {
    char16_t c = text[k];
    if (c < u'0' || c > u'9') return false;
    value = value * 10 + (c - u'0');
  }
  bool negative = i == 1 && text[0] == u'-';
  Number n;
  n.negative = negative && value != 0;
  n.mantissa = value;
  // "-0" clears the negative flag but keeps a real of -0.0, just as the general parse does.
  n.real = negative ? -static_cast<double>(value) : static_cast<double>(value);
  number = n;
  return true;
}

}  // namespace

bool parseNumber(std::u16string_view text, Number& number) {
  if (parsePlainInteger(text, number)) return true;
  size_t i = 0;
  size_t end = text.size();
  while (i < end && isWhite(text[i])) ++i;
  while (end > i && isWhite(text[end - 1])) --end;
  bool negative = false;
  if (i < end && (text[i] == u'+' || text[i] == u'-')) negative = text[i++] == u'-';

  std::string digits;  // significant digits, at most kMaxDigits
  int fractionDigits = 0;
  int droppedIntegerDigits = 0;
  bool dropped = false;
  bool sawDigit = false;
  bool sawPoint = false;
  for (; i < end; ++i) {
    char16_t c = text[i];
    if (c >= u'0' && c <= u'9') {
      sawDigit = true;
      // Leading zeros take no room among the significant digits, but those after the point still
      // move it: "0.05" gives digits "5" and two fraction digits.
      if (digits.empty() && c == u'0') {
        if (sawPoint) ++fractionDigits;
        continue;
      }
      if (static_cast<int>(digits.size()) < kMaxDigits) {
        digits += static_cast<char>(c);
        if (sawPoint) ++fractionDigits;
      } else {
        // Past 38 digits, each further whole digit raises the power instead. Losing zeros costs
        // nothing; losing any other digit makes the number inexact.
        dropped = dropped || c != u'0';
        if (!sawPoint) ++droppedIntegerDigits;
      }
    } else if (c == decimalSeparator() && !sawPoint) {
      sawPoint = true;
    } else if (c == thousandsSeparator() && sawDigit && !sawPoint && i + 1 < end && text[i + 1] >= u'0' &&
               text[i + 1] <= u'9') {
      continue;
    } else {
      break;
    }
  }
  if (!sawDigit) return false;

  long exponent = 0;
  if (i < end && (text[i] == u'e' || text[i] == u'E' || text[i] == u'd' || text[i] == u'D')) {
    ++i;
    bool negativeExponent = false;
    if (i < end && (text[i] == u'+' || text[i] == u'-')) negativeExponent = text[i++] == u'-';
    // An exponent letter needs at least one digit after it, so "1e" and "1e+" are refused.
    if (i == end || text[i] < u'0' || text[i] > u'9') return false;
    // Digits are still consumed once the exponent reaches 100000 but no longer added, so a very
    // long exponent cannot overflow.
    for (; i < end && text[i] >= u'0' && text[i] <= u'9'; ++i)
      if (exponent < 100000) exponent = exponent * 10 + (text[i] - u'0');
    if (negativeExponent) exponent = -exponent;
  }
  if (i != end) return false;

  if (digits.empty()) digits = "0";
  // For "1,234.50e2" the digits are "123450" with two fraction digits, so the power is 2 + 0 - 2 =
  // 0 and the value is 123450.
  long power = exponent + droppedIntegerDigits - fractionDigits;  // value = digits * 10^power
  std::string ascii = (negative ? "-" : "") + digits + "e" + std::to_string(power);
  double real = 0;
  auto parsed = std::from_chars(ascii.data(), ascii.data() + ascii.size(), real);
  // from_chars leaves real unset when out of range, so the size decides: "1e400" has 400 + 1 > 0
  // and becomes infinity, "1e-400" becomes zero.
  if (parsed.ec == std::errc::result_out_of_range) {
    bool huge = power + static_cast<long>(digits.size()) > 0;
    real = huge ? std::numeric_limits<double>::infinity() : 0.0;
    if (negative) real = -real;
  }

  Number n;
  n.negative = negative && digits != "0";
  n.real = real;
  n.exact = !dropped;
  UInt128 mantissa = 0;
  for (char d : digits) mantissa = mantissa * 10 + static_cast<unsigned>(d - '0');
  if (power >= 0) {
    // Exact while the mantissa keeps within 38 digits.
    if (power + static_cast<long>(digits.size()) > kMaxDigits) {
      n.exact = false;
    } else {
      mantissa *= pow10(static_cast<int>(power));
    }
    n.scale = 0;
  } else if (-power > kMaxScale) {
    long excess = -power - kMaxScale;
    // Places beyond the 28th are rounded away: 15 at power -29 becomes 2 at scale 28. With an
    // excess over 38, pow10 would overflow, and the result is below half a unit anyway.
    mantissa = excess > kMaxDigits ? 0 : roundDivide(mantissa, static_cast<int>(excess));
    n.scale = kMaxScale;
  } else {
    n.scale = static_cast<int>(-power);
  }
  n.mantissa = mantissa;
  // Rounding to 28 places may have turned a small negative number into zero.
  if (n.mantissa == 0) n.negative = false;
  number = n;
  return true;
}

HRESULT numberToInteger(const Number& number, Int128 min, Int128 max, Int128& value) {
  Int128 result;
  if (number.exact) {
    UInt128 q = roundDivide(number.mantissa, number.scale);
    // The cap, about 3.7e19, lies above the unsigned 64-bit range and keeps the cast to signed and
    // the negation from overflowing.
    if (q > static_cast<UInt128>(std::numeric_limits<long long>::max()) * 4) return DISP_E_OVERFLOW;
    result = number.negative ? -static_cast<Int128>(q) : static_cast<Int128>(q);
  } else {
    if (!std::isfinite(number.real)) return DISP_E_OVERFLOW;
    double rounded = std::nearbyint(number.real);  // the default rounding: half to even
    // Casting a double too large for the integer type is undefined, so the size is tested before
    // the cast. Infinities and NaN are turned away above for the same reason.
    if (rounded < -1e20 || rounded > 1e20) return DISP_E_OVERFLOW;
    result = static_cast<Int128>(rounded);
  }
  if (result < min || result > max) return DISP_E_OVERFLOW;
  value = result;
  return S_OK;
}

HRESULT numberToCurrency(const Number& number, LONGLONG& value) {
  constexpr Int128 kMin = std::numeric_limits<long long>::min();
  constexpr Int128 kMax = std::numeric_limits<long long>::max();
  if (!number.exact) {
    // Currency counts ten-thousandths, so 1.5 becomes 15000.
    Number scaled = numberFromReal(number.real * 10000.0);
    Int128 v;
    HRESULT hr = numberToInteger(scaled, kMin, kMax, v);
    if (SUCCEEDED(hr)) value = static_cast<LONGLONG>(v);
    return hr;
  }
  UInt128 units;
  if (number.scale <= 4) {
    int grow = 4 - number.scale;
    // Dividing the limit instead of multiplying the mantissa finds an overflow before it can
    // happen. For 1.25, mantissa 125 with scale 2 grows by 10^2 to 12500.
    if (number.mantissa > (static_cast<UInt128>(1) << 100) / pow10(grow)) return DISP_E_OVERFLOW;
    units = number.mantissa * pow10(grow);
  } else {
    units = roundDivide(number.mantissa, number.scale - 4);
  }
  // The negative range reaches one unit further, to -2^63. The negation below is done in 128 bits
  // because 2^63 does not fit in a signed 64-bit value.
  if (units > static_cast<UInt128>(kMax) + (number.negative ? 1 : 0)) return DISP_E_OVERFLOW;
  Int128 signedUnits = number.negative ? -static_cast<Int128>(units) : static_cast<Int128>(units);
  value = static_cast<LONGLONG>(signedUnits);
  return S_OK;
}

HRESULT numberToDecimal(const Number& number, DECIMAL& value) {
  Number exact = number;
  if (!number.exact) {
    if (!std::isfinite(number.real)) return DISP_E_OVERFLOW;
    // As the platform does, a double gives its 15 significant digits.
    char buffer[64];
    auto written = std::to_chars(buffer, buffer + sizeof(buffer), number.real, std::chars_format::general, 15);
    std::u16string text = widen(std::string_view(buffer, static_cast<size_t>(written.ptr - buffer)));
    // to_chars writes a point whatever the locale, while parseNumber expects the current
    // separator.
    for (char16_t& c : text)
      if (c == u'.') c = decimalSeparator();
    // A value such as 1e300 parses but comes back inexact, which means it is far too large for a
    // DECIMAL.
    if (!parseNumber(text, exact) || !exact.exact) return DISP_E_OVERFLOW;
  }
  constexpr UInt128 kLimit = static_cast<UInt128>(1) << 96;
  // A DECIMAL mantissa has 96 bits. Fraction digits are given up one at a time until it fits; if
  // it still does not at scale 0, the whole part is too large.
  while (exact.mantissa >= kLimit && exact.scale > 0) {
    exact.mantissa = roundDivide(exact.mantissa, 1);
    --exact.scale;
  }
  if (exact.mantissa >= kLimit) return DISP_E_OVERFLOW;
  DECIMAL d{};
  d.scale = static_cast<BYTE>(exact.scale);
  d.sign = exact.negative && exact.mantissa != 0 ? DECIMAL_NEG : 0;
  // The top 32 of the 96 bits go to Hi32, and the cast below keeps the low 64.
  d.Hi32 = static_cast<ULONG>(exact.mantissa >> 64);
  d.Lo64 = static_cast<ULONGLONG>(exact.mantissa);
  value = d;
  return S_OK;
}

std::u16string formatInteger(Int128 value) {
  bool negative = value < 0;
  UInt128 magnitude = negative ? static_cast<UInt128>(-value) : static_cast<UInt128>(value);
  return widen((negative ? "-" : "") + digitsOf(magnitude));
}

std::u16string formatReal(double value, int precision) {
  if (value == 0) return u"0";  // also for -0
  char buffer[64];
  auto written = std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::general, precision);
  std::u16string text = widen(std::string_view(buffer, static_cast<size_t>(written.ptr - buffer)));
  for (char16_t& c : text) {
    if (c == u'e') c = u'E';
    if (c == u'.') c = decimalSeparator();
  }
  return text;
}

std::u16string formatScaled(bool negative, UInt128 mantissa, int scale) {
  std::string digits = digitsOf(mantissa);
  // Pads with zeros so that a whole digit always remains: mantissa 5 with scale 2 becomes "005",
  // split into "0" and "05" and written as "0.05" with the default separator.
  if (static_cast<int>(digits.size()) <= scale) digits.insert(0, static_cast<size_t>(scale) + 1 - digits.size(), '0');
  std::string whole = digits.substr(0, digits.size() - static_cast<size_t>(scale));
  std::string fraction = digits.substr(digits.size() - static_cast<size_t>(scale));
  while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
  std::u16string text = widen((negative && mantissa != 0 ? "-" : "") + whole);
  if (!fraction.empty()) text += decimalSeparator() + widen(fraction);
  return text;
}

}  // namespace standin::com

namespace standin::com::test {

// The change lasts for the whole process, so a test that calls this needs resetNumberFormat
// afterwards.
void setNumberFormat(char16_t decimalSeparator, char16_t thousandsSeparator) {
  decimalSep = decimalSeparator;
  thousandsSep = thousandsSeparator;
}

void resetNumberFormat() { setNumberFormat(u'.', u','); }

}  // namespace standin::com::test
