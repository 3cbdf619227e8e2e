/*
 * Multiplies in 64 bits, then divides with rounding to the nearest integer, and returns -1 for a
 * zero divisor or a quotient outside int.
 */
#include <climits>
#include <cstdlib>

#include "win/system.h"

int MulDiv(int nNumber, int nNumerator, int nDenominator) {
  if (nDenominator == 0) return -1;
  const long long product = static_cast<long long>(nNumber) * nNumerator;
  const long long d = nDenominator;
  // Halves round away from zero: for -7 * 1 / 2, (7 + 2 / 2) / 2 is 4, and the sign makes it -4.
  long long q = (std::llabs(product) + std::llabs(d) / 2) / std::llabs(d);
  if ((product < 0) != (d < 0)) q = -q;
  return q > INT_MAX || q < INT_MIN ? -1 : static_cast<int>(q);
}
