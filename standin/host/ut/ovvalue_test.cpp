/*
 * Carries one value through a 3D point, a 16-bit integer, text and a reset, checking the reported
 * type along the way. Reads as another type have to fail and leave the output variable alone.
 */
#include <gtest/gtest.h>

#include "host/ovvalue.h"

TEST(OvValue, HoldsOneTypeAtATimeAndRefusesToReadAnother) {
  OvValue value;
  EXPECT_EQ(value.dataType(), OvValue::kUnknown);
  ASSERT_TRUE(value.set(2.5, -1.0, 4.0));
  EXPECT_EQ(value.dataType(), OvValue::kPoint3d);
  double x = 0, y = 0, z = 0, number = 9;
  // A 3D point cannot be read as a 2D one by leaving out z.
  EXPECT_FALSE(value.get(x, y));
  EXPECT_FALSE(value.get(number));
  EXPECT_EQ(number, 9);  // untouched
  ASSERT_TRUE(value.get(x, y, z));
  EXPECT_EQ(x + y + z, 5.5);

  ASSERT_TRUE(value.set(static_cast<int16_t>(-3)));
  int32_t wide = 0;
  // A 16-bit integer is not widened to 32 bits on reading.
  EXPECT_FALSE(value.get(wide));
  EXPECT_EQ(value.dataType(), OvValue::kInt16);

  EXPECT_FALSE(value.set(static_cast<const WCHAR*>(nullptr)));
  ASSERT_TRUE(value.set(u"text"));
  const WCHAR* text = nullptr;
  ASSERT_TRUE(value.get(text));
  EXPECT_EQ(std::u16string(text), u"text");
  value.reset();
  EXPECT_EQ(value.dataType(), OvValue::kUnknown);
}
