/*
 * Checks the bounding blocks in space and in the plane through small cases whose results can be
 * worked out by hand. The 3d cases cover growth by points, the tolerance of containment,
 * separation, a turned cube, and the change from box to parallelepiped under a matrix. The last
 * case runs the 2d block through the same kinds of question. Each test builds its own blocks, so
 * none depends on another's order or state.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "host/geboundblock2d.h"
#include "host/geboundblock3d.h"
#include "host/gematrix2d.h"
#include "host/gematrix3d.h"

namespace {

TEST(HostGeBoundBlock3d, ExtendGrowsTheBoxToHoldEveryPoint) {
  // The larger corner is given first, so the test also covers the sorting of corners.
  OvGeBoundBlock3d block(OvGePoint3d(1, 1, 1), OvGePoint3d(0, 0, 0));
  block.extend(OvGePoint3d(-1, 0.5, 3)).extend(OvGePoint3d(0.5, 2, 0.5));
  OvGePoint3d minP, maxP;
  block.getMinMaxPoints(minP, maxP);
  EXPECT_TRUE(minP.isEqualTo({-1, 0, 0}));
  EXPECT_TRUE(maxP.isEqualTo({1, 2, 3}));
  EXPECT_TRUE(block.isBox());
}

TEST(HostGeBoundBlock3d, ContainsWithinEqualPoint) {
  const OvGeBoundBlock3d block(OvGePoint3d(0, 0, 0), OvGePoint3d(2, 2, 2));
  struct Case {
    OvGePoint3d point;
    bool inside;
  };
  // The points at 0.5e-10 and 2e-10 beyond the face bracket the default equalPoint(): the first
  // must still count as inside, the second must not.
  const Case cases[] = {{{1, 1, 1}, true},          {{2, 2, 2}, true},      {{2 + 0.5e-10, 1, 1}, true},
                        {{2 + 2e-10, 1, 1}, false}, {{-1e-9, 1, 1}, false}, {{1, 1, 5}, false}};
  for (const Case& c : cases) EXPECT_EQ(block.contains(c.point), c.inside) << c.point.x << "," << c.point.z;
}

TEST(HostGeBoundBlock3d, DisjointBlocksShareNoPoint) {
  const OvGeBoundBlock3d a(OvGePoint3d(0, 0, 0), OvGePoint3d(1, 1, 1));
  EXPECT_TRUE(a.isDisjoint(OvGeBoundBlock3d(OvGePoint3d(2, 0, 0), OvGePoint3d(3, 1, 1))));
  EXPECT_FALSE(a.isDisjoint(OvGeBoundBlock3d(OvGePoint3d(1, 0, 0), OvGePoint3d(3, 1, 1))));  // touching
  EXPECT_FALSE(a.isDisjoint(OvGeBoundBlock3d(OvGePoint3d(0.5, 0.5, 0.5), OvGePoint3d(0.6, 0.6, 0.6))));
}

TEST(HostGeBoundBlock3d, ParallelepipedGivesTheBoxOfItsCorners) {
  // A unit cube turned 45 degrees about z, from (1, 0, 0).
  const double h = std::sqrt(0.5);
  // Seen from above, the corners are (1, 0), (1 + h, h), (1 - h, h) and (1, 2h), which gives the
  // extremes expected below.
  OvGeBoundBlock3d block(OvGePoint3d(1, 0, 0), OvGeVector3d(h, h, 0), OvGeVector3d(-h, h, 0), OvGeVector3d(0, 0, 1));
  EXPECT_FALSE(block.isBox());
  OvGePoint3d minP, maxP;
  block.getMinMaxPoints(minP, maxP);
  EXPECT_TRUE(minP.isEqualTo({1 - h, 0, 0}));
  EXPECT_TRUE(maxP.isEqualTo({1 + h, 2 * h, 1}));
  EXPECT_TRUE(block.contains(OvGePoint3d(1, h, 0.5)));
  // The offset from the base is about (0.636, 0.05). Along the second edge that comes to h * (0.05
  // - 0.636) = -0.41, which is below 0.
  EXPECT_FALSE(block.contains(OvGePoint3d(1 + 0.9 * h, 0.05, 0.5)));  // in the box, outside the block
  block.swell(0.1);
  // Swelling by 0.1 moves the lowest vertical edge from y = 0 to about y = -0.141, so y = -0.09 is
  // now inside.
  EXPECT_TRUE(block.contains(OvGePoint3d(1, -0.09, 0.5)));
}

TEST(HostGeBoundBlock3d, TransformKeepsABoxOnlyWhileItsEdgesStayOnTheAxes) {
  OvGeBoundBlock3d block(OvGePoint3d(0, 0, 0), OvGePoint3d(1, 2, 3));
  block.transformBy(OvGeMatrix3d::translation({1, 1, 1}) * OvGeMatrix3d::scaling(2));
  EXPECT_TRUE(block.isBox());
  // The scaling acts first and the translation second: (1, 2, 3) becomes (2, 4, 6) and then (3, 5,
  // 7).
  EXPECT_TRUE(block.maxPoint().isEqualTo({3, 5, 7}));
  block.transformBy(OvGeMatrix3d::rotation(0.3, OvGeVector3d::kZAxis));
  EXPECT_FALSE(block.isBox());
}

TEST(HostGeBoundBlock2d, BoxesExtendContainAndSeparate) {
  OvGeBoundBlock2d block;
  EXPECT_TRUE(block.minPoint().isEqualTo(OvGePoint2d::kOrigin));
  // The default block is the single point at the origin, so after this call the box spans x from 0
  // to 2 and y from -1 to 0.
  block.extend(OvGePoint2d(2, -1));
  EXPECT_TRUE(block.contains(OvGePoint2d(1, -0.5)));
  EXPECT_FALSE(block.contains(OvGePoint2d(1, 0.5)));
  EXPECT_TRUE(block.isDisjoint(OvGeBoundBlock2d(OvGePoint2d(3, 3), OvGePoint2d(4, 4))));
  OvGePoint2d minP, maxP;
  // The corners are (0, 0), (1, 1), (1, -1) and (2, 0), so neither minimum nor maximum is itself a
  // corner.
  OvGeBoundBlock2d(OvGePoint2d(0, 0), OvGeVector2d(1, 1), OvGeVector2d(1, -1)).getMinMaxPoints(minP, maxP);
  EXPECT_TRUE(minP.isEqualTo({0, -1}));
  EXPECT_TRUE(maxP.isEqualTo({2, 1}));
}

}  // namespace
