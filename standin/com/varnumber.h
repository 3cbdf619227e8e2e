// Numbers on their way between VARIANT types: an exact decimal (integers,
// currency, DECIMAL, most texts) or a double (reals, dates), with the parsing
// and writing of number text by the user's default locale.
#pragma once

#include <string>
#include <string_view>

#include "com/wtypes.h"

namespace standin::com {

using Int128 = __int128;
using UInt128 = unsigned __int128;

struct Number {
  bool exact = true;  // sign, mantissa and scale hold the value
  bool negative = false;
  UInt128 mantissa = 0;  // |value| * 10^scale
  int scale = 0;         // 0 to 28
  double real = 0;       // the value as a double, always set
};

Number numberFromInteger(Int128 value);
Number numberFromReal(double value);
Number numberFromScaled(bool negative, UInt128 mantissa, int scale);

// Leading and trailing white space, a leading sign, digits with thousands
// separators, a decimal separator and an exponent (E or D). False for
// anything else.
bool parseNumber(std::u16string_view text, Number& number);

// Rounded half to even; DISP_E_OVERFLOW outside [min, max].
HRESULT numberToInteger(const Number& number, Int128 min, Int128 max, Int128& value);
// DISP_E_OVERFLOW outside the range of the type.
HRESULT numberToCurrency(const Number& number, LONGLONG& value);
HRESULT numberToDecimal(const Number& number, DECIMAL& value);

std::u16string formatInteger(Int128 value);
// The shortest of %.<precision>G: "1.5", "1E+20", "1E-05".
std::u16string formatReal(double value, int precision);
// Trailing zeros of the fraction dropped: "1.5", "-0.0001", "12".
std::u16string formatScaled(bool negative, UInt128 mantissa, int scale);

char16_t decimalSeparator();
char16_t thousandsSeparator();

}  // namespace standin::com
