/*
 * Checks the 2D and 3D matrices against results worked out by hand. Most tests build a matrix
 * through the static factories, apply it to a point or vector and compare with the expected image;
 * others look at determinants, scale and orthogonality flags. The convertToLocal test is a chain:
 * normal and elevation are both input and output, so its steps depend on their order. The
 * conformality test rebuilds the meaning of the reported values by applying the matrix to the
 * reflex axis and to the vector across it.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "host/gematrix2d.h"
#include "host/gematrix3d.h"
#include "host/geplane.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// Adds k times y to x. Setting one entry is enough because a default matrix is the identity.
OvGeMatrix3d shear3d(double k) {
  OvGeMatrix3d m;
  m.entry[0][1] = k;
  return m;
}

// Inversion and singularity, with the cases only space has: gedims_test.cpp.

TEST(HostGeMatrix3d, ScaleAndOrthogonalityOfTheLinearPart) {
  struct Case {
    OvGeMatrix3d m;
    bool uniScaledOrtho;
    bool scaledOrtho;
    double scale;
  };
  OvGeMatrix3d stretch;
  stretch.entry[1][1] = 3.0;
  // The rows separate the two flags: the stretch keeps its axes perpendicular but of unequal
  // length, and the shear loses both properties. The shear's scale is the length of its second
  // column (0.5, 1, 0), the root of 1.25.
  const Case cases[] = {
      {OvGeMatrix3d::rotation(1.1, OvGeVector3d(0, 1, 1)), true, true, 1.0},
      {OvGeMatrix3d::scaling(2.5) * OvGeMatrix3d::rotation(0.3, OvGeVector3d::kXAxis), true, true, 2.5},
      {OvGeMatrix3d::mirroring(OvGePoint3d(1, 2, 3)), true, true, 1.0},
      {stretch, false, true, 3.0},
      {shear3d(0.5), false, false, std::sqrt(1.25)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.m.isUniScaledOrtho(), c.uniScaledOrtho);
    EXPECT_EQ(c.m.isScaledOrtho(), c.scaledOrtho);
    EXPECT_NEAR(c.m.scale(), c.scale, 1e-12);
  }
  // Volume grows with the cube of the scale, 2 * 2 * 2 = 8; a mirror keeps volume and reverses
  // orientation, hence -1.
  EXPECT_NEAR(OvGeMatrix3d::scaling(2.0).det(), 8.0, 1e-12);
  EXPECT_NEAR(OvGeMatrix3d::mirroring(OvGePlane::kXYPlane).det(), -1.0, 1e-12);
}

TEST(HostGeMatrix3d, StandardTransformsMovePointsAsNamed) {
  const OvGePoint3d p(1, 2, 3);
  EXPECT_TRUE((OvGeMatrix3d::rotation(kPi / 2, OvGeVector3d::kZAxis) * p).isEqualTo({-2, 1, 3}));
  // Scaling about a base point doubles the offset from it: (0, 1, 2) becomes (0, 2, 4), measured
  // again from (1, 1, 1).
  EXPECT_TRUE((OvGeMatrix3d::scaling(2, OvGePoint3d(1, 1, 1)) * p).isEqualTo({1, 3, 5}));
  EXPECT_TRUE(
      (OvGeMatrix3d::mirroring(OvGePlane(OvGePoint3d(0, 0, 1), OvGeVector3d::kZAxis)) * p).isEqualTo({1, 2, -1}));
  EXPECT_TRUE((OvGeMatrix3d::mirroring(OvGePoint3d(0, 0, 0)) * p).isEqualTo({-1, -2, -3}));
  EXPECT_TRUE((OvGeMatrix3d::projection(OvGePlane::kXYPlane, OvGeVector3d(0, 1, 1)) * p).isEqualTo({1, -1, 0}));
  // (m1 * m2) applies m2 first; preMultBy and postMultBy order the same way.
  OvGeMatrix3d m = OvGeMatrix3d::translation({1, 0, 0});
  // The scaling acts first here: (1, 2, 3) becomes (2, 4, 6) and is then moved to (3, 4, 6).
  m.postMultBy(OvGeMatrix3d::scaling(2));
  EXPECT_TRUE((m * p).isEqualTo({3, 4, 6}));
  // Now the move acts first: (2, 2, 3), doubled to (4, 4, 6).
  m.setToTranslation({1, 0, 0}).preMultBy(OvGeMatrix3d::scaling(2));
  EXPECT_TRUE((m * p).isEqualTo({4, 4, 6}));
}

TEST(HostGeMatrix3d, AlignCoordSysCarriesOneFrameOntoAnother) {
  const OvGePoint3d fromOrigin(1, 1, 1);
  const OvGePoint3d toOrigin(-2, 0, 5);
  const OvGeMatrix3d m = OvGeMatrix3d::alignCoordSys(fromOrigin, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, toOrigin, {0, 1, 0},
                                                     {-1, 0, 0}, {0, 0, 1});
  EXPECT_TRUE((m * fromOrigin).isEqualTo(toOrigin));
  // This point is one step along the source x axis, so it must land one step along the target x
  // axis, which is (0, 1, 0).
  EXPECT_TRUE((m * OvGePoint3d(2, 1, 1)).isEqualTo(toOrigin + OvGeVector3d(0, 1, 0)));
  OvGePoint3d origin;
  OvGeVector3d x, y, z;
  // The source axes are the world axes, so the columns are the target axes themselves. The origin
  // read back is the image of the world origin, (-1, -1, 4), and not toOrigin.
  m.getCoordSystem(origin, x, y, z);
  EXPECT_TRUE(x.isEqualTo({0, 1, 0}));
  EXPECT_TRUE(y.isEqualTo({-1, 0, 0}));
}

TEST(HostGeMatrix3d, PlaneToWorldUsesTheArbitraryAxisFrame) {
  // Both directions of the z axis, an oblique normal that is not of unit length, and one that
  // leans only slightly from z.
  const OvGeVector3d normals[] = {{0, 0, 1}, {0, 0, -1}, {1, 1, 1}, {0.001, 0.002, 1}};
  for (const OvGeVector3d& n : normals) {
    const OvGeMatrix3d w = OvGeMatrix3d::planeToWorld(n);
    EXPECT_TRUE((w * OvGeVector3d::kZAxis).isEqualTo(n.normal()));
    EXPECT_TRUE((w * OvGeVector3d::kXAxis).isEqualTo(n.perpVector()));
    EXPECT_TRUE(w.isUniScaledOrtho());
    // A determinant of 1 rules out a left-handed frame, which the orthogonality test alone would
    // let through.
    EXPECT_NEAR(w.det(), 1.0, 1e-12);
    EXPECT_TRUE((OvGeMatrix3d::worldToPlane(n) * w).isEqualTo(OvGeMatrix3d::kIdentity));
  }
  EXPECT_TRUE(OvGeMatrix3d::planeToWorld(OvGeVector3d::kZAxis).isEqualTo(OvGeMatrix3d::kIdentity));
}

TEST(HostGeMatrix3d, ConvertToLocalGivesTheInPlaneMatrix) {
  // A move within the plane z = 2 of normal (0, 0, 1).
  OvGeVector3d normal = OvGeVector3d::kZAxis;
  // This value and the normal are carried from step to step: each call below starts from the plane
  // that the call before it left behind.
  double elevation = 2.0;
  OvGeMatrix2d local = OvGeMatrix3d::translation({5, 5, 0}).convertToLocal(normal, elevation);
  EXPECT_TRUE(local.isEqualTo(OvGeMatrix2d::translation({5, 5})));
  EXPECT_TRUE(normal.isEqualTo(OvGeVector3d::kZAxis));
  EXPECT_DOUBLE_EQ(elevation, 2.0);

  // A lift along the normal changes only the elevation.
  local = OvGeMatrix3d::translation({0, 0, 3}).convertToLocal(normal, elevation);
  // The local frame rises with the plane, so nothing is left of the lift in the 2D matrix; it
  // appears as 2 + 3 = 5 in the elevation.
  EXPECT_TRUE(local.isEqualTo(OvGeMatrix2d::kIdentity));
  EXPECT_DOUBLE_EQ(elevation, 5.0);

  // A rotation about the normal through the origin is the same rotation in 2D.
  local = OvGeMatrix3d::rotation(0.4, OvGeVector3d::kZAxis).convertToLocal(normal, elevation);
  EXPECT_TRUE(local.isEqualTo(OvGeMatrix2d::rotation(0.4)));

  // Mirroring in the YZ plane keeps the normal and mirrors x.
  local = OvGeMatrix3d::mirroring(OvGePlane::kYZPlane).convertToLocal(normal, elevation);
  // Without the sign correction for mirrors the normal would come back as (0, 0, -1).
  EXPECT_TRUE(normal.isEqualTo(OvGeVector3d::kZAxis));
  EXPECT_TRUE((local * OvGePoint2d(1, 2)).isEqualTo({-1, 2}));
}

TEST(HostGeMatrix2d, ConformalMatricesReportScaleAngleAndMirror) {
  struct Case {
    OvGeMatrix2d m;
    bool conformal;
    double scale, angle;
    bool mirror;
  };
  OvGeMatrix2d shear;
  shear.entry[0][1] = 0.25;
  OvGeMatrix2d stretch;
  stretch.entry[0][0] = 2.0;
  OvGeMatrix2d flipY;  // reflection in the x axis
  flipY.entry[1][1] = -1.0;
  // Rotation by -pi/2 is expected back as 3 * pi / 2, so angles are reported from zero up to a
  // full turn. The last mirror has columns (0, 1) and (1, 0): it exchanges x and y, and its axis
  // lies at 45 degrees, half the reported pi/2.
  const Case cases[] = {
      {OvGeMatrix2d::kIdentity, true, 1.0, 0.0, false},
      {OvGeMatrix2d::scaling(3.0) * OvGeMatrix2d::rotation(kPi / 3), true, 3.0, kPi / 3, false},
      {OvGeMatrix2d::rotation(-kPi / 2, OvGePoint2d(4, 4)) * OvGeMatrix2d::translation({1, 1}), true, 1.0, 3 * kPi / 2,
       false},
      {OvGeMatrix2d::scaling(0.5) * flipY, true, 0.5, 0.0, true},
      {OvGeMatrix2d::rotation(kPi / 2) * flipY, true, 1.0, kPi / 2, true},
      {shear, false, 0, 0, false},
      {stretch, false, 0, 0, false},
  };
  for (const Case& c : cases) {
    // Starting values that no conformal row expects, so an output left unwritten would fail the
    // comparisons.
    double scale = -1.0, angle = -1.0;
    bool mirror = false;
    OvGeVector2d reflex;
    ASSERT_EQ(c.m.isConformal(scale, angle, mirror, reflex), c.conformal);
    // The zeros in the rows for shear and stretch are fillers; a refused matrix reports no values
    // to compare.
    if (!c.conformal) continue;
    EXPECT_NEAR(scale, c.scale, 1e-12);
    EXPECT_NEAR(angle, c.angle, 1e-12);
    EXPECT_EQ(mirror, c.mirror);
    if (mirror) {
      // The linear part is scale times the reflection in the reflex axis:
      // the axis stays, its normal turns over.
      const OvGeVector2d axis = c.m * reflex;
      const OvGeVector2d across = c.m * OvGeVector2d(-reflex.y, reflex.x);
      EXPECT_TRUE(axis.isEqualTo(reflex * scale, OvGeTol(1e-10, 1e-9)));
      EXPECT_TRUE(across.isEqualTo(OvGeVector2d(reflex.y, -reflex.x) * scale, OvGeTol(1e-10, 1e-9)));
    }
  }
}

// Inversion and singularity in both dimensions: gedims_test.cpp.
TEST(HostGeMatrix2d, DeterminantOfAScalingIsItsAreaFactor) {
  EXPECT_NEAR(OvGeMatrix2d::scaling(3.0).det(), 9.0, 1e-12);
}

TEST(HostGeMatrix2d, AlignCoordSysAndMirroring) {
  // The target axes have length 2 and are turned by a quarter, so the matrix scales as well: (1,
  // 0) goes to (3, 3) + (0, 2) = (3, 5).
  const OvGeMatrix2d m =
      OvGeMatrix2d::alignCoordSys(OvGePoint2d(0, 0), {1, 0}, {0, 1}, OvGePoint2d(3, 3), {0, 2}, {-2, 0});
  EXPECT_TRUE((m * OvGePoint2d(1, 0)).isEqualTo({3, 5}));
  // Mirroring in a point gives 2 * (1, 1) - (3, 0) = (-1, 2).
  EXPECT_TRUE((OvGeMatrix2d::mirroring(OvGePoint2d(1, 1)) * OvGePoint2d(3, 0)).isEqualTo({-1, 2}));
  OvGePoint2d origin;
  OvGeVector2d e0, e1;
  m.getCoordSystem(origin, e0, e1);
  EXPECT_TRUE(origin.isEqualTo({3, 3}));
  EXPECT_TRUE(e1.isEqualTo({-2, 0}));
}

}  // namespace
