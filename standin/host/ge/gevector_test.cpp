/*
 * Checks the default tolerances and the vector classes against results worked out by hand. The
 * tests of equality, zero length and direction place inputs a little inside and outside the
 * default of 1e-10. Degenerate input is covered too: zero vectors, and a projection direction that
 * lies in the plane.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "host/gematrix3d.h"
#include "host/getol.h"
#include "host/gevector2d.h"
#include "host/gevector3d.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

TEST(HostGeTol, DefaultsAreTheHostsAndTheGlobalStartsFromThem) {
  const OvGeTol tol;
  EXPECT_EQ(tol.equalPoint(), 1e-10);
  EXPECT_EQ(tol.equalVector(), 1e-10);
  EXPECT_EQ(OvGeContext::gTol.equalPoint(), 1e-10);
  EXPECT_EQ(OvGeContext::gTol.equalVector(), 1e-10);
  // Pins the size of the object, so a member added to or dropped from its layout shows up here.
  EXPECT_EQ(sizeof(OvGeTol), 48u);
}

TEST(HostGeVector3d, EqualityHoldsUpToTheEqualVectorTolerance) {
  struct Case {
    double offset;  // length of the difference
    double tol;
    bool equal;
  };
  // The cases keep clear of the exact tolerance, because adding an offset to components of up to 3
  // rounds by a few 1e-16.
  const Case cases[] = {
      {0.0, 1e-10, true},    {0.5e-10, 1e-10, true}, {0.9e-10, 1e-10, true}, {1.1e-10, 1e-10, false},
      {2e-10, 1e-10, false}, {1e-3, 1e-2, true},     {1e-1, 1e-2, false},
  };
  const OvGeVector3d base(1.0, 2.0, 3.0);
  const OvGeVector3d direction = OvGeVector3d(1.0, -2.0, 2.0) / 3.0;  // unit
  for (const Case& c : cases) {
    // A point tolerance of 1.0 would make each case equal, so a comparison that used it would fail
    // the test.
    const OvGeTol tol(1.0, c.tol);  // only the vector tolerance matters
    EXPECT_EQ(base.isEqualTo(base + direction * c.offset, tol), c.equal) << c.offset << " at " << c.tol;
  }
}

TEST(HostGeVector3d, ZeroLengthIsWithinTheEqualVectorTolerance) {
  EXPECT_TRUE(OvGeVector3d(0.0, 0.0, 0.0).isZeroLength());
  EXPECT_TRUE(OvGeVector3d(0.6e-10, 0.0, 0.0).isZeroLength());
  EXPECT_FALSE(OvGeVector3d(0.0, 1.1e-10, 0.0).isZeroLength());
  // The second tolerance decides: 1e-5 lies within 1e-4 but not within 1e-10.
  EXPECT_TRUE(OvGeVector3d(0.0, 0.0, 1e-5).isZeroLength(OvGeTol(1e-10, 1e-4)));
}

TEST(HostGeVector3d, NormalizingAZeroVectorLeavesItAndFlagsIt) {
  // Short but not zero, which shows that the tolerance decides and not an exact comparison with
  // zero.
  OvGeVector3d tiny(1e-11, 0.0, 0.0);
  OvGe::ErrorCondition flag = OvGe::kOk;
  tiny.normalize(OvGeContext::gTol, flag);
  EXPECT_EQ(flag, OvGe::k0This);
  EXPECT_EQ(tiny.x, 1e-11);

  OvGeVector3d v(3.0, 0.0, 4.0);
  // The flag still holds k0This from the call above, so this also shows that success resets it.
  v.normalize(OvGeContext::gTol, flag);
  EXPECT_EQ(flag, OvGe::kOk);
  EXPECT_DOUBLE_EQ(v.x, 0.6);
  EXPECT_DOUBLE_EQ(v.z, 0.8);
  EXPECT_EQ(OvGeVector3d::kIdentity.normal().length(), 0.0);
}

TEST(HostGeVector3d, DirectionPredicatesCompareAnglesWithTheTolerance) {
  struct Case {
    OvGeVector3d a, b;
    bool parallel, codirectional, perpendicular;
  };
  const double justOff = 2e-10;  // a sine of 2e-10: beyond the tolerance
  const double within = 0.5e-10;
  // Beside a component of 1, the small component is practically the sine of the angle to (1, 0,
  // 0), or its cosine in the perpendicular rows. The row with -2 separates parallel from
  // codirectional.
  const Case cases[] = {
      {{1, 0, 0}, {5, 0, 0}, true, true, false},
      {{1, 0, 0}, {-2, 0, 0}, true, false, false},
      {{1, 0, 0}, {1, within, 0}, true, true, false},
      {{1, 0, 0}, {1, justOff, 0}, false, false, false},
      {{1, 0, 0}, {0, 3, 0}, false, false, true},
      {{1, 0, 0}, {within, 1, 0}, false, false, true},
      {{1, 0, 0}, {justOff, 1, 0}, false, false, false},
      {{1, 0, 0}, {0, 0, 0}, false, false, false},  // a zero vector has no direction
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.a.isParallelTo(c.b), c.parallel) << c.b.x << "," << c.b.y;
    EXPECT_EQ(c.a.isCodirectionalTo(c.b), c.codirectional) << c.b.x << "," << c.b.y;
    EXPECT_EQ(c.a.isPerpendicularTo(c.b), c.perpendicular) << c.b.x << "," << c.b.y;
  }
}

TEST(HostGeVector3d, AnglesAreUnsignedOrMeasuredAboutAReference) {
  const OvGeVector3d x = OvGeVector3d::kXAxis;
  const OvGeVector3d y = OvGeVector3d::kYAxis;
  EXPECT_DOUBLE_EQ(x.angleTo(y), kPi / 2);
  EXPECT_DOUBLE_EQ(y.angleTo(x), kPi / 2);
  EXPECT_DOUBLE_EQ(x.angleTo(-x), kPi);
  EXPECT_DOUBLE_EQ(x.angleTo(y, OvGeVector3d::kZAxis), kPi / 2);
  // The cross product of y and x points along -z, against the reference, so the result is 2*pi -
  // pi/2.
  EXPECT_DOUBLE_EQ(y.angleTo(x, OvGeVector3d::kZAxis), 3 * kPi / 2);
  EXPECT_DOUBLE_EQ(x.angleTo(OvGeVector3d(1, -1, 0), OvGeVector3d::kZAxis), 7 * kPi / 4);
}

TEST(HostGeVector3d, RotationAndTransformActOnTheDirectionOnly) {
  OvGeVector3d v = OvGeVector3d::kXAxis;
  v.rotateBy(kPi / 2, OvGeVector3d::kZAxis);
  EXPECT_TRUE(v.isEqualTo(OvGeVector3d::kYAxis));
  OvGeVector3d w(1.0, 2.0, 3.0);
  w.transformBy(OvGeMatrix3d::translation({10.0, 20.0, 30.0}));
  EXPECT_TRUE(w.isEqualTo({1.0, 2.0, 3.0}));
  EXPECT_TRUE(OvGeVector3d(1, 2, 3).crossProduct({4, 5, 6}).isEqualTo({-3, 6, -3}));
}

TEST(HostGeVector3d, ProjectionsOntoAPlane) {
  const OvGeVector3d v(1.0, 2.0, 3.0);
  // The normal has length 5, which the projection must divide out to remove exactly z = 3.
  EXPECT_TRUE(v.orthoProject(OvGeVector3d(0, 0, 5)).isEqualTo({1.0, 2.0, 0.0}));
  // Along (1, 0, 1) onto the XY plane: z = 3 goes away by moving -3 in x.
  EXPECT_TRUE(v.project(OvGeVector3d::kZAxis, OvGeVector3d(1, 0, 1)).isEqualTo({-2.0, 2.0, 0.0}));
  OvGe::ErrorCondition flag = OvGe::kOk;
  // The x axis lies in the plane, so no step along it can remove z = 3.
  const OvGeVector3d unchanged = v.project(OvGeVector3d::kZAxis, OvGeVector3d::kXAxis, OvGeContext::gTol, flag);
  EXPECT_EQ(flag, OvGe::kPerpendicularArg1Arg2);
  EXPECT_TRUE(unchanged.isEqualTo(v));
}

TEST(HostGeVector3d, PerpendicularVectorFollowsTheArbitraryAxisRule) {
  struct Case {
    OvGeVector3d normal;
    OvGeVector3d expected;
  };
  const Case cases[] = {
      {{0, 0, 1}, {1, 0, 0}},         // Wy x N
      {{0, 0, -1}, {-1, 0, 0}},       // Wy x N
      {{1, 0, 0}, {0, 1, 0}},         // Wz x N
      {{0.01, 0, 1}, {1, 0, -0.01}},  // |Nx| < 1/64: still Wy x N
  };
  for (const Case& c : cases) {
    const OvGeVector3d p = c.normal.perpVector();
    // The expected vectors are normalised first, as (1, 0, -0.01) is slightly longer than 1.
    EXPECT_TRUE(p.isEqualTo(c.expected.normal(), OvGeTol(1e-10, 1e-9))) << p.x << "," << p.y << "," << p.z;
    EXPECT_TRUE(p.isPerpendicularTo(c.normal));
  }
}

TEST(HostGeVector2d, AnglesRunCounterClockwiseInAFullTurn) {
  EXPECT_DOUBLE_EQ(OvGeVector2d(0, 1).angle(), kPi / 2);
  // atan2 gives -pi/2 here, which the full-turn range turns into 3*pi/2.
  EXPECT_DOUBLE_EQ(OvGeVector2d(0, -1).angle(), 3 * kPi / 2);
  EXPECT_DOUBLE_EQ(OvGeVector2d::kYAxis.angleTo(OvGeVector2d::kXAxis), 3 * kPi / 2);
  EXPECT_TRUE(OvGeVector2d(1, 0).rotateBy(kPi / 2).isEqualTo(OvGeVector2d::kYAxis));
  EXPECT_TRUE(OvGeVector2d(2, 1).mirror(OvGeVector2d::kXAxis).isEqualTo({2, -1}));
}

TEST(HostGeVector2d, NormalizingAZeroVectorLeavesItAndFlagsIt) {
  OvGeVector2d zero;
  OvGe::ErrorCondition flag = OvGe::kOk;
  zero.normalize(OvGeContext::gTol, flag);
  EXPECT_EQ(flag, OvGe::k0This);
  EXPECT_EQ(zero.x, 0.0);
  // The cross product with a zero vector is zero, yet it must not count as parallel.
  EXPECT_FALSE(zero.isParallelTo(OvGeVector2d::kXAxis));
  EXPECT_TRUE(OvGeVector2d(3, 4).normal().isEqualTo({0.6, 0.8}));
}

}  // namespace
