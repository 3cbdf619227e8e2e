#include <gtest/gtest.h>

#include <cmath>

#include "host/geboundblock2d.h"
#include "host/geboundblock3d.h"
#include "host/gematrix2d.h"
#include "host/gematrix3d.h"

namespace {

// Boxes, extension, containment and separation in both dimensions:
// gedims_test.cpp.

TEST(HostGeBoundBlock3d, ContainsTestsTheThirdAxis) {
  const OvGeBoundBlock3d block(OvGePoint3d(0, 0, 0), OvGePoint3d(2, 2, 2));
  EXPECT_FALSE(block.contains(OvGePoint3d(1, 1, 5)));
}

TEST(HostGeBoundBlock3d, ParallelepipedGivesTheBoxOfItsCorners) {
  // A unit cube turned 45 degrees about z, from (1, 0, 0).
  const double h = std::sqrt(0.5);
  OvGeBoundBlock3d block(OvGePoint3d(1, 0, 0), OvGeVector3d(h, h, 0), OvGeVector3d(-h, h, 0), OvGeVector3d(0, 0, 1));
  EXPECT_FALSE(block.isBox());
  OvGePoint3d minP, maxP;
  block.getMinMaxPoints(minP, maxP);
  EXPECT_TRUE(minP.isEqualTo({1 - h, 0, 0}));
  EXPECT_TRUE(maxP.isEqualTo({1 + h, 2 * h, 1}));
  EXPECT_TRUE(block.contains(OvGePoint3d(1, h, 0.5)));
  EXPECT_FALSE(block.contains(OvGePoint3d(1 + 0.9 * h, 0.05, 0.5)));  // in the box, outside the block
  block.swell(0.1);
  EXPECT_TRUE(block.contains(OvGePoint3d(1, -0.09, 0.5)));
}

}  // namespace
