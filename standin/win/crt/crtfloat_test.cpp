// The floating-point control word: bits set under a mask, rounding applied
// to arithmetic, and the status word read and cleared.
#include <gtest/gtest.h>

#include <cfenv>

#include "win/crtfloat.h"

namespace {

TEST(FloatControl, MaskedBitsChangeAndRoundingTakesEffect) {
  const unsigned int saved = _control87(0, 0);
  EXPECT_EQ(saved & _MCW_EM, _MCW_EM);  // every exception masked at start
  struct Case {
    unsigned int rc;
    int env;
  };
  for (const Case c : {Case{_RC_DOWN, FE_DOWNWARD}, Case{_RC_UP, FE_UPWARD}, Case{_RC_CHOP, FE_TOWARDZERO},
                       Case{_RC_NEAR, FE_TONEAREST}}) {
    const unsigned int word = _control87(c.rc, _MCW_RC);
    EXPECT_EQ(word & _MCW_RC, c.rc);
    EXPECT_EQ(word & ~_MCW_RC, saved & ~_MCW_RC);  // the other bits stay
    EXPECT_EQ(std::fegetround(), c.env);
  }
  volatile double one = 1, three = 3;
  _control87(_RC_DOWN, _MCW_RC);
  const double down = one / three;
  _control87(_RC_UP, _MCW_RC);
  const double up = one / three;
  EXPECT_LT(down, up);
  // Unmasking an exception is kept in the word; arithmetic still does not trap.
  _control87(0, _EM_ZERODIVIDE);
  EXPECT_EQ(_control87(0, 0) & _EM_ZERODIVIDE, 0u);
  volatile double zero = 0;
  EXPECT_TRUE(one / zero > 1e308);
  EXPECT_EQ(_control87(saved, 0xfffff), saved);
  EXPECT_EQ(std::fegetround(), FE_TONEAREST);
}

TEST(FloatControl, ClearReturnsTheRaisedExceptionsOnce) {
  _clearfp();
  volatile double zero = 0, one = 1, tiny = 1e-308;
  volatile double r = one / zero;
  (void)r;
  EXPECT_NE(_clearfp() & _SW_ZERODIVIDE, 0u);
  EXPECT_EQ(_clearfp(), 0u);
  r = zero / zero;
  r = tiny * tiny;
  const unsigned int status = _clearfp();
  EXPECT_NE(status & _SW_INVALID, 0u);
  EXPECT_NE(status & _SW_UNDERFLOW, 0u);
}

}  // namespace
