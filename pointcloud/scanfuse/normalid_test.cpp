/*
 * Checks the id scheme from three sides: chosen vectors against expected ids, the ring table
 * against its size formula and running first ids, and a round trip of the ids 0 to 4094 through
 * decoding and encoding. The round trip depends on both directions using the same table and the
 * same rounding.
 */
#include "pointcloud/scanfuse/normalid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

namespace {

using namespace Orvane::PointCloudEngine;

TEST(ScanNormalIds, DirectionsOfTheTableGetTheirIds) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    float x, y, z;
    int id;
  } cases[] = {
      {0, 0, 0, 4095},
      {1e-8f, 0, 0, 4095},
      {nan, 0, 1, 4095},
      {0, 0, 1, 0},
      {0, 0, 5, 0},
      {0, 0, -1, 4094},
      {1, 0, 0, normalRowFirstId(28)},
      {0, 2, 0, normalRowFirstId(28) + 116 / 4},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(normalId(c.x, c.y, c.z), c.id) << c.x << " " << c.y << " " << c.z;
  }
}

TEST(ScanNormalIds, RingsFollowTheirSizeRuleAndNumberAllIds) {
  int total = 0;
  for (int row = 1; row <= 55; ++row) {
    int size = normalRingSize(row);
    // These rows differ from the formula below: for row 28 it gives 114 where the table has 116.
    // Row 3 follows it, as 112 * sin(3 pi / 56) is about 18.8, cut to 18, plus 2 is 20.
    bool fixed = row == 1 || row == 2 || row == 28 || row == 54 || row == 55;
    if (!fixed) {
      EXPECT_EQ(size, 2 + int(112 * std::sin(row * std::numbers::pi / 56))) << "row " << row;
    }
    EXPECT_EQ(normalRowFirstId(row), 1 + total) << "row " << row;
    total += size;
  }
  // The rings hold ids 1 to 4093; with one id for each pole that makes 4095 ids, and 4095 itself
  // stays free for "no normal".
  EXPECT_EQ(total, 4093);
  EXPECT_EQ(normalRingSize(0), 1);
  EXPECT_EQ(normalRowFirstId(56), 4094);
}

TEST(ScanNormalIds, EveryIdEncodesBackFromItsDirection) {
  for (int id = 0; id < 4095; ++id) {
    double x, y, z;
    ASSERT_TRUE(normalOfId(uint16_t(id), x, y, z));
    EXPECT_NEAR(x * x + y * y + z * z, 1.0, 1e-9);
    EXPECT_EQ(normalId(float(x), float(y), float(z)), id);
    // A longer vector in the same direction lands on the same id.
    EXPECT_EQ(normalId(float(3 * x), float(3 * y), float(3 * z)), id);
  }
  double x, y, z;
  EXPECT_FALSE(normalOfId(4095, x, y, z));
}

}  // namespace
