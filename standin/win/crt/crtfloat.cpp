// The floating-point control word over the C library's environment: the
// rounding bits are applied with fesetround, the other bits are kept in a
// per-thread word; the status word is the environment's exception flags.
#include "win/crtfloat.h"

#include <cfenv>

namespace {
thread_local unsigned int controlWord = _CW_DEFAULT;

int roundingOf(unsigned int word) {
  switch (word & _MCW_RC) {
    case _RC_DOWN:
      return FE_DOWNWARD;
    case _RC_UP:
      return FE_UPWARD;
    case _RC_CHOP:
      return FE_TOWARDZERO;
    default:
      return FE_TONEAREST;
  }
}

unsigned int roundingBits() {
  switch (std::fegetround()) {
    case FE_DOWNWARD:
      return _RC_DOWN;
    case FE_UPWARD:
      return _RC_UP;
    case FE_TOWARDZERO:
      return _RC_CHOP;
    default:
      return _RC_NEAR;
  }
}
}  // namespace

unsigned int _control87(unsigned int value, unsigned int mask) {
  // The rounding as the environment has it now (another caller may have set it).
  controlWord = (controlWord & ~_MCW_RC) | roundingBits();
  controlWord = (controlWord & ~mask) | (value & mask);
  if (mask & _MCW_RC) std::fesetround(roundingOf(controlWord));
  return controlWord;
}

unsigned int _clearfp() {
  const int raised = std::fetestexcept(FE_ALL_EXCEPT);
  unsigned int status = 0;
  if (raised & FE_INEXACT) status |= _SW_INEXACT;
  if (raised & FE_UNDERFLOW) status |= _SW_UNDERFLOW;
  if (raised & FE_OVERFLOW) status |= _SW_OVERFLOW;
  if (raised & FE_DIVBYZERO) status |= _SW_ZERODIVIDE;
  if (raised & FE_INVALID) status |= _SW_INVALID;
  std::feclearexcept(FE_ALL_EXCEPT);
  return status;
}
