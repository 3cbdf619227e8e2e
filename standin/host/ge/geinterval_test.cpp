/*
 * Checks intervals against hand-worked values, covering bounded, half-bounded and open ones.
 * Values just inside and just outside the tolerance show how far containment, equality and single
 * values stretch. The intersections reuse one result object, which each successful call
 * overwrites.
 */
#include "host/geinterval.h"

#include <gtest/gtest.h>

namespace {

TEST(HostGeInterval, ContainsWithinItsOwnTolerance) {
  const OvGeInterval bounded(1.0, 2.0, 1e-6);
  struct Case {
    double value;
    bool inside;
  };
  // With a tolerance of 1e-6, values up to 0.9e-6 past a bound still count as inside and those
  // 2e-6 past it do not.
  const Case cases[] = {{1.0, true},          {1.5, true},         {2.0, true},        {1.0 - 0.5e-6, true},
                        {2.0 + 0.9e-6, true}, {1.0 - 2e-6, false}, {2.0 + 2e-6, false}};
  for (const Case& c : cases) EXPECT_EQ(bounded.contains(c.value), c.inside) << c.value;
  EXPECT_EQ(OvGeInterval().tolerance(), 1e-12);
}

TEST(HostGeInterval, BoundsAndLengths) {
  const OvGeInterval reversed(5.0, 2.0);
  EXPECT_TRUE(reversed.isBounded());
  EXPECT_EQ(reversed.lowerBound(), 2.0);
  EXPECT_EQ(reversed.upperBound(), 5.0);
  EXPECT_EQ(reversed.length(), 3.0);
  EXPECT_EQ(reversed.element(), 3.5);

  const OvGeInterval below(true, 1.0);
  EXPECT_TRUE(below.isBoundedBelow());
  EXPECT_FALSE(below.isBoundedAbove());
  EXPECT_FALSE(below.isBounded());
  EXPECT_EQ(below.length(), -1.0);
  EXPECT_TRUE(below.contains(1e300));
  EXPECT_FALSE(below.contains(0.5));

  OvGeInterval open;
  EXPECT_TRUE(open.isUnBounded());
  EXPECT_TRUE(open.contains(-1e300));
  // Setting one bound on an open interval closes that side only; 4.1 is then outside.
  open.setUpper(4.0);
  EXPECT_TRUE(open.isBoundedAbove());
  EXPECT_FALSE(open.contains(4.1));
  // The width of 1e-13 is below the default tolerance of 1e-12.
  EXPECT_TRUE(OvGeInterval(1.0, 1.0 + 1e-13).isSingleton());
}

TEST(HostGeInterval, DisjointAndCommonParts) {
  const OvGeInterval a(0.0, 1.0);
  OvGeInterval common;
  EXPECT_TRUE(a.isDisjoint(OvGeInterval(1.5, 2.0)));
  EXPECT_FALSE(a.isDisjoint(OvGeInterval(1.0, 2.0)));  // touching
  ASSERT_TRUE(a.intersectWith(OvGeInterval(0.5, 3.0), common));
  EXPECT_EQ(common.lowerBound(), 0.5);
  EXPECT_EQ(common.upperBound(), 1.0);
  // The false flag makes 0.25 an upper bound, so the lower bound 0 comes from a.
  ASSERT_TRUE(a.intersectWith(OvGeInterval(false, 0.25), common));
  EXPECT_EQ(common.lowerBound(), 0.0);
  EXPECT_EQ(common.upperBound(), 0.25);
  EXPECT_FALSE(a.intersectWith(OvGeInterval(true, 7.0), common));
  EXPECT_TRUE(a.contains(OvGeInterval(0.2, 0.3)));
  EXPECT_FALSE(a.contains(OvGeInterval(true, 0.2)));
  EXPECT_TRUE(a == OvGeInterval(0.0, 1.0 + 1e-13));
  EXPECT_TRUE(a.isEqualAtUpper(1.0));
}

}  // namespace
