/*
 * Checks point equality, transforms, plane coordinates and projections on values that can be
 * worked out by hand. Most results are compared with isEqualTo, so the first test, which pins its
 * tolerance, underlies the others.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "host/gematrix2d.h"
#include "host/gematrix3d.h"
#include "host/geplane.h"
#include "host/gepoint2d.h"
#include "host/gepoint3d.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

TEST(HostGePoint3d, PointsAreEqualWithinTheEqualPointDistance) {
  struct Case {
    double distance;
    double tol;
    bool equal;
  };
  // The cases lie on both sides of each tolerance but not on it, since adding an offset to
  // coordinates as large as 10 rounds by around 1e-15.
  const Case cases[] = {
      {0.0, 1e-10, true}, {0.9e-10, 1e-10, true}, {1.2e-10, 1e-10, false}, {5e-4, 1e-3, true}, {2e-3, 1e-3, false},
  };
  const OvGePoint3d p(10.0, -4.0, 7.0);
  // (2, 3, 6) has length 7, so the distance of a case is the true length of its offset.
  const OvGeVector3d unit = OvGeVector3d(2.0, 3.0, 6.0) / 7.0;
  for (const Case& c : cases) {
    EXPECT_EQ(p.isEqualTo(p + unit * c.distance, OvGeTol(c.tol, 1.0)), c.equal) << c.distance << " at " << c.tol;
  }
  // The operators use the global tolerance.
  EXPECT_TRUE(p == p + unit * 0.5e-10);
  EXPECT_TRUE(p != p + unit * 2e-10);
}

TEST(HostGePoint3d, TransformsApplyTranslationAndRotation) {
  OvGePoint3d p(1.0, 0.0, 0.0);
  // The offset from the centre, (0, -1), turns counterclockwise to (1, 0), which lands on (2, 1).
  p.rotateBy(kPi / 2, OvGeVector3d::kZAxis, OvGePoint3d(1.0, 1.0, 0.0));
  EXPECT_TRUE(p.isEqualTo({2.0, 1.0, 0.0}));
  p.transformBy(OvGeMatrix3d::translation({0.0, 0.0, 5.0}));
  EXPECT_TRUE(p.isEqualTo({2.0, 1.0, 5.0}));
  p.scaleBy(2.0, OvGePoint3d(2.0, 1.0, 0.0));
  EXPECT_TRUE(p.isEqualTo({2.0, 1.0, 10.0}));
  EXPECT_DOUBLE_EQ(OvGePoint3d(1, 2, 3).distanceTo({4, 6, 3}), 5.0);
}

TEST(HostGePoint3d, PlaneCoordinatesRoundTrip) {
  // The axes are neither perpendicular nor both of unit length, so plain dot products would not
  // bring the local coordinates back.
  const OvGePlane plane(OvGePoint3d(1, 2, 3), OvGeVector3d(2, 0, 0), OvGeVector3d(1, 1, 0));
  const OvGePoint2d local(0.25, -3.0);
  const OvGePoint3d model(plane, local);
  EXPECT_TRUE(model.isEqualTo(OvGePoint3d(1 + 0.5 - 3.0, 2 - 3.0, 3)));
  EXPECT_TRUE(model.convert2d(plane).isEqualTo(local));
}

TEST(HostGePoint3d, ProjectionsOntoAPlane) {
  const OvGePlane plane(OvGePoint3d(0, 0, 2), OvGeVector3d::kZAxis);
  const OvGePoint3d p(1.0, 1.0, 5.0);
  EXPECT_TRUE(p.orthoProject(plane).isEqualTo({1.0, 1.0, 2.0}));
  // Reaching z = 2 from z = 5 takes -3 steps of (1, 0, 1), which also moves x from 1 to -2.
  EXPECT_TRUE(p.project(plane, OvGeVector3d(1, 0, 1)).isEqualTo({-2.0, 1.0, 2.0}));
  EXPECT_TRUE(p.project(plane, OvGeVector3d::kXAxis).isEqualTo(p));  // parallel: unchanged
  OvGePoint3d q = p;
  EXPECT_TRUE(q.mirror(plane).isEqualTo({1.0, 1.0, -1.0}));
}

TEST(HostGePoint2d, TransformsAndEquality) {
  OvGePoint2d p(2.0, 0.0);
  p.rotateBy(kPi, OvGePoint2d(1.0, 0.0));
  EXPECT_TRUE(p.isEqualTo({0.0, 0.0}));
  p.transformBy(OvGeMatrix2d::translation({3.0, 4.0}));
  EXPECT_TRUE(p.isEqualTo({3.0, 4.0}));
  EXPECT_DOUBLE_EQ(p.distanceTo(OvGePoint2d::kOrigin), 5.0);
  EXPECT_TRUE(p.isEqualTo({3.0, 4.0 + 0.5e-10}));
  EXPECT_FALSE(p.isEqualTo({3.0, 4.0 + 2e-10}));
  EXPECT_TRUE(OvGePoint2d(1, 1).mirror({2, 2}).isEqualTo({3, 3}));
}

}  // namespace
