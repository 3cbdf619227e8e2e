/*
 * Checks the coordinate conversions from four sides: the axes the rule must give for chosen
 * normals, the round trip, agreement with the geometry library's plane matrix, and refused input.
 * The axes aren't exposed, so they are read by converting the unit vectors of the ECS to world
 * coordinates.
 */
#include "host/dbcoords.h"

#include <gtest/gtest.h>

#include <cmath>

#include "host/gematrix3d.h"
#include "host/gepoint3d.h"

namespace {

TEST(HostDbCoords, TheArbitraryAxisRuleGivesTheEcsAxes) {
  struct Case {
    OvGeVector3d normal;
    OvGeVector3d xAxis;
  } cases[] = {
      {OvGeVector3d(0, 0, 1), OvGeVector3d(1, 0, 0)},
      {OvGeVector3d(0, 0, -1), OvGeVector3d(-1, 0, 0)},
      {OvGeVector3d(1, 0, 0), OvGeVector3d(0, 1, 0)},  // Wz x N
      {OvGeVector3d(0, 1, 0), OvGeVector3d(-1, 0, 0)},
      {OvGeVector3d(0.01, 0, 1), OvGeVector3d(1, 0, -0.01).normal()},  // near z: Wy x N
  };
  for (const Case& c : cases) {
    OvGeVector3d x;
    // The ECS vector (1, 0, 0) converts to the frame's x axis itself.
    ASSERT_TRUE(ovdbEcs2Wcs(OvGeVector3d::kXAxis, x, c.normal));
    EXPECT_TRUE(x.isEqualTo(c.xAxis)) << c.normal.x << "," << c.normal.y << "," << c.normal.z;
    OvGeVector3d z;
    ovdbEcs2Wcs(OvGeVector3d::kZAxis, z, c.normal);
    EXPECT_TRUE(z.isEqualTo(c.normal.normal()));
  }
}

TEST(HostDbCoords, WorldToEcsAndBackIsTheIdentity) {
  OvGeVector3d normal(0.3, -0.5, 0.8);
  double p[3] = {1.25, -7.5, 3.0}, q[3], r[3], n[3] = {normal.x, normal.y, normal.z};
  ASSERT_TRUE(ovdbWcs2Ecs(p, q, n, false));
  ASSERT_TRUE(ovdbEcs2Wcs(q, r, n, false));
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(r[i], p[i], 1e-12);
  // The ECS z of a point is its distance along the normal.
  OvGePoint3d world(1.25, -7.5, 3.0), ecs;
  ovdbWcs2Ecs(world, ecs, normal);
  EXPECT_NEAR(ecs.z, world.asVector().dotProduct(normal.normal()), 1e-12);
  // The conversion works in place.
  ASSERT_TRUE(ovdbWcs2Ecs(p, p, n, true));
  // p has been overwritten by its own conversion, while q still holds the result computed into a
  // separate array.
  EXPECT_NEAR(p[2], q[2], 1e-12);
}

TEST(HostDbCoords, AgreesWithTheGeometryLibrarysPlaneFrame) {
  // The normals cover both branches of the rule: (0.001, 0.002, -1) is near z, (1, 2, 3) isn't.
  for (OvGeVector3d normal : {OvGeVector3d(0, 0, 1), OvGeVector3d(0, 0, -1), OvGeVector3d(1, 2, 3),
                              OvGeVector3d(0.001, 0.002, -1), OvGeVector3d(-1, 0, 0)}) {
    OvGePoint3d ecs(2, -3, 5), world;
    ovdbEcs2Wcs(ecs, world, normal);
    OvGePoint3d expected = OvGeMatrix3d::planeToWorld(normal) * ecs;
    EXPECT_TRUE(world.isEqualTo(expected)) << normal.x << "," << normal.y << "," << normal.z;
  }
}

TEST(HostDbCoords, AZeroNormalOrNullPointersAreRefused) {
  double p[3] = {1, 2, 3}, q[3] = {9, 9, 9}, zero[3] = {0, 0, 0};
  EXPECT_FALSE(ovdbWcs2Ecs(p, q, zero, false));
  // The 9 put in beforehand shows that a refused call writes nothing.
  EXPECT_EQ(q[0], 9);
  // p doubles as a valid normal here, so the null pointer is the sole reason for refusal.
  EXPECT_FALSE(ovdbEcs2Wcs(nullptr, q, p, false));
  EXPECT_FALSE(ovdbEcs2Wcs(p, nullptr, p, false));
  OvGePoint3d out(4, 4, 4);
  EXPECT_FALSE(ovdbEcs2Wcs(OvGePoint3d(1, 1, 1), out, OvGeVector3d(0, 0, 0)));
  EXPECT_EQ(out, OvGePoint3d(4, 4, 4));
}

}  // namespace
