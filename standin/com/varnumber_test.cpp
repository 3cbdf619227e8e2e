/*
 * Checks how integer texts are read and written. Reading compares two routes through parseNumber,
 * the direct one for short plain integers and the general one, field by field. Writing checks
 * formatInteger around the limit of 64 bits, where its way of producing digits changes.
 */
#include "standin/com/varnumber.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>

#include "standin/common/text.h"

namespace {

using standin::com::Int128;
using standin::com::Number;
using standin::com::UInt128;

// Plain integer texts are read directly; with spaces around they take the
// general parse, which must give the same number.
TEST(NumberText, PlainIntegersReadAsTheGeneralParseReadsThem) {
  // The last text has 19 digits, one more than the direct route takes, so it goes through the
  // general parse both times.
  const char16_t* texts[] = {u"0",    u"-0",  u"+0", u"7", u"-7", u"007", u"+42", u"2147483648", u"-2147483649",
                             u"123456789012345678", u"-999999999999999999", u"1234567890123456789"};
  for (const char16_t* text : texts) {
    Number plain, general;
    ASSERT_TRUE(standin::com::parseNumber(text, plain)) << standin::toUtf8(text);
    ASSERT_TRUE(standin::com::parseNumber(u" " + std::u16string(text) + u" ", general));
    EXPECT_EQ(plain.exact, general.exact) << standin::toUtf8(text);
    EXPECT_EQ(plain.negative, general.negative) << standin::toUtf8(text);
    EXPECT_TRUE(plain.mantissa == general.mantissa) << standin::toUtf8(text);
    EXPECT_EQ(plain.scale, general.scale) << standin::toUtf8(text);
    EXPECT_EQ(plain.real, general.real) << standin::toUtf8(text);
    // -0.0 and 0.0 compare equal, so the sign of "-0" needs a check of its own.
    EXPECT_EQ(std::signbit(plain.real), std::signbit(general.real)) << standin::toUtf8(text);
  }
  Number none;
  EXPECT_FALSE(standin::com::parseNumber(u"-", none));
  EXPECT_FALSE(standin::com::parseNumber(u"+", none));
  EXPECT_FALSE(standin::com::parseNumber(u"1-", none));
}

TEST(NumberText, IntegersAreWrittenInFullOnEitherSideOfSixtyFourBits) {
  for (int64_t value : {INT64_C(0), INT64_C(-1), INT64_C(9), INT64_C(10), INT64_C(-2147483648), INT64_MAX, INT64_MIN})
    EXPECT_EQ(standin::toUtf8(standin::com::formatInteger(value)), std::to_string(value));
  // UINT64_MAX is the largest value written with 64-bit steps alone; one more needs a 128-bit
  // division first.
  const UInt128 twoTo64 = static_cast<UInt128>(UINT64_MAX) + 1;
  EXPECT_EQ(standin::com::formatInteger(static_cast<Int128>(UINT64_MAX)), u"18446744073709551615");
  EXPECT_EQ(standin::com::formatInteger(static_cast<Int128>(twoTo64)), u"18446744073709551616");
  EXPECT_EQ(standin::com::formatInteger(-static_cast<Int128>(twoTo64)), u"-18446744073709551616");
  EXPECT_EQ(standin::com::formatInteger(static_cast<Int128>(twoTo64 * 10)), u"184467440737095516160");
}

}  // namespace
