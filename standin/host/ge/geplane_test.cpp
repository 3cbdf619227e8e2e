/*
 * Checks plane distances, projections, line crossings, comparisons and frames against values
 * worked out by hand. Each test builds its own planes, so the tests do not depend on their order.
 * Refusals are tested beside successes, and the projection test also checks that a refused call
 * keeps the earlier result. The last test passes degenerate input through four ways of building a
 * plane and expects the same refusals from each.
 */
#include "host/geplane.h"

#include <gtest/gtest.h>

#include <cmath>

#include "host/geline3d.h"
#include "host/gelineseg3d.h"
#include "host/gematrix3d.h"

namespace {

// The plane x + 2y + 2z = 9 (unit normal (1, 2, 2) / 3, distance 3 from the origin).
OvGePlane tiltedPlane() { return OvGePlane(1.0, 2.0, 2.0, -9.0); }

// The expected values follow from (x + 2y + 2z - 9) / 3: (2, 4, 4) gives (18 - 9) / 3 = 3 and (-1,
// -2, -2) gives -18 / 3 = -6.
TEST(HostGePlane, SignedDistancesArePositiveOnTheNormalSide) {
  const OvGePlane plane = tiltedPlane();
  struct Case {
    OvGePoint3d point;
    double signedDistance;
  };
  const Case cases[] = {
      {{0, 0, 0}, -3.0}, {{1, 2, 2}, 0.0}, {{2, 4, 4}, 3.0}, {{3, 0, 3}, 0.0}, {{9, 0, 0}, 0.0}, {{-1, -2, -2}, -6.0},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(plane.signedDistanceTo(c.point), c.signedDistance, 1e-12);
    EXPECT_NEAR(plane.distanceTo(c.point), std::fabs(c.signedDistance), 1e-12);
    // The exact comparison with zero is on the table's literal, not on a computed distance, so
    // rounding does not affect it.
    EXPECT_EQ(plane.isOn(c.point), c.signedDistance == 0.0);
    EXPECT_TRUE(plane.isOn(plane.closestPointTo(c.point)));
  }
  double a, b, c, d;
  plane.getCoefficients(a, b, c, d);
  EXPECT_NEAR(a, 1.0 / 3, 1e-15);
  // The -9 passed in is divided by the normal's length, 3.
  EXPECT_NEAR(d, -3.0, 1e-12);
}

TEST(HostGePlane, ProjectionAlongADirection) {
  // The normal has length 2 on purpose: a plane that failed to normalise it would give wrong
  // distances.
  const OvGePlane plane(OvGePoint3d(0, 0, 1), OvGeVector3d(0, 0, 2));
  OvGePoint3d result(9, 9, 9);
  ASSERT_TRUE(plane.project(OvGePoint3d(1, 1, 4), OvGeVector3d(1, 0, -1), result));
  EXPECT_TRUE(result.isEqualTo({4, 1, 1}));
  // This direction points away from the plane, yet the projection succeeds, because it follows the
  // whole line through the point.
  ASSERT_TRUE(plane.project(OvGePoint3d(1, 1, 4), OvGeVector3d(0, 0, 5), result));
  EXPECT_TRUE(result.isEqualTo({1, 1, 1}));
  // A direction in the plane, or none, cannot reach it: refused, untouched.
  EXPECT_FALSE(plane.project(OvGePoint3d(1, 1, 4), OvGeVector3d(1, 1, 0), result));
  EXPECT_FALSE(plane.project(OvGePoint3d(1, 1, 4), OvGeVector3d(), result));
  // Still the result of the last successful projection.
  EXPECT_TRUE(result.isEqualTo({1, 1, 1}));
}

TEST(HostGePlane, LinesCrossItOnceUnlessParallelOrTooShort) {
  const OvGePlane plane = OvGePlane::kXYPlane;
  OvGePoint3d p;
  EXPECT_TRUE(plane.intersectWith(OvGeLine3d(OvGePoint3d(1, 1, 5), OvGeVector3d(1, 0, -1)), p));
  // From z = 5 the line falls by 1 per unit of parameter, so it crosses at t = 5, where x = 1 + 5
  // = 6.
  EXPECT_TRUE(p.isEqualTo({6, 1, 0}));
  EXPECT_FALSE(plane.intersectWith(OvGeLine3d(OvGePoint3d(0, 0, 5), OvGeVector3d(1, 1, 0)), p));
  // A line lying in the plane has no single crossing and is refused like any other parallel line.
  EXPECT_FALSE(plane.intersectWith(OvGeLine3d(OvGePoint3d(0, 0, 0), OvGeVector3d(1, 1, 0)), p));  // in the plane
  EXPECT_TRUE(plane.intersectWith(OvGeLineSeg3d(OvGePoint3d(0, 0, -1), OvGePoint3d(0, 0, 1)), p));
  // The line through this segment would cross at z = 0, but the segment itself starts at z = 1.
  EXPECT_FALSE(plane.intersectWith(OvGeLineSeg3d(OvGePoint3d(0, 0, 1), OvGePoint3d(0, 0, 2)), p));
  // A segment ending within equalPoint() of the plane still meets it.
  EXPECT_TRUE(plane.intersectWith(OvGeLineSeg3d(OvGePoint3d(0, 0, 0.5e-10), OvGePoint3d(0, 0, 2)), p));
}

TEST(HostGePlane, CoplanarAndParallelPlanes) {
  const OvGePlane a(OvGePoint3d(0, 0, 1), OvGeVector3d::kZAxis);
  // Same plane z = 1, described by another origin and an opposite normal of length 3. Neither may
  // matter to the comparison.
  const OvGePlane flipped(OvGePoint3d(5, 5, 1), OvGeVector3d(0, 0, -3));
  // The gap of 0.001 leaves the normals parallel but is far wider than the default tolerance.
  const OvGePlane above(OvGePoint3d(0, 0, 1.001), OvGeVector3d::kZAxis);
  const OvGePlane tilted(OvGePoint3d(0, 0, 1), OvGeVector3d(0, 1, 1));
  EXPECT_TRUE(a.isCoplanarTo(flipped));
  EXPECT_TRUE(a.isParallelTo(above));
  EXPECT_FALSE(a.isCoplanarTo(above));
  EXPECT_FALSE(a.isParallelTo(tilted));
}

TEST(HostGePlane, FramesFollowTheArbitraryAxisRuleAndTransforms) {
  const OvGePlane plane(OvGePoint3d(1, 2, 3), OvGeVector3d(0, 0, 4));
  OvGePoint3d origin;
  OvGeVector3d u, v;
  plane.getCoordSystem(origin, u, v);
  EXPECT_TRUE(u.isEqualTo(OvGeVector3d::kXAxis));
  EXPECT_TRUE(v.isEqualTo(OvGeVector3d::kYAxis));
  OvGePlane moved = plane;
  // A quarter turn about X takes (x, y, z) to (x, -z, y), so the origin (1, 2, 3) goes to (1, -3,
  // 2) and the normal +Z to -Y.
  moved.transformBy(OvGeMatrix3d::rotation(3.14159265358979323846 / 2, OvGeVector3d::kXAxis));
  EXPECT_TRUE(moved.normal().isEqualTo({0, -1, 0}));
  EXPECT_TRUE(moved.pointOnPlane().isEqualTo({1, -3, 2}));
}

TEST(HostGePlane, DegenerateAxesMakeAnInvalidPlane) {
  // In order: a zero normal, parallel axes, three points on one line, and coefficients whose
  // normal is zero.
  const OvGePlane planes[] = {
      OvGePlane(OvGePoint3d(0, 0, 0), OvGeVector3d()),
      OvGePlane(OvGePoint3d(0, 0, 0), OvGeVector3d(1, 0, 0), OvGeVector3d(2, 0, 0)),
      OvGePlane(OvGePoint3d(0, 0, 0), OvGePoint3d(1, 1, 1), OvGePoint3d(2, 2, 2)),
      OvGePlane(0.0, 0.0, 0.0, 1.0),
  };
  for (const OvGePlane& plane : planes) {
    EXPECT_FALSE(plane.isValid());
    // This point is the very origin of the first two planes, so the refusal has to come from the
    // validity flag and not from the distance.
    EXPECT_FALSE(plane.isOn(OvGePoint3d(0, 0, 0)));
    OvGePoint3d p;
    EXPECT_FALSE(plane.project(OvGePoint3d(1, 1, 1), OvGeVector3d::kZAxis, p));
    EXPECT_FALSE(plane.intersectWith(OvGeLine3d(), p));
  }
}

}  // namespace
