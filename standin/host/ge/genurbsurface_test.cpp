// NURB surfaces: evaluation of plain and rational patches, refusal of bad
// data, parameters of points and transforms.
#include "host/genurbsurface.h"

#include <gtest/gtest.h>

#include <cmath>

#include "host/gematrix3d.h"

namespace {

// The quarter cylinder of radius 1 and height 2: rational quadratic in u,
// linear in v.
OvGeNurbSurface quarterCylinder() {
  // The square root of 0.5 is cos(45 degrees), the cosine of half the sweep. This weight on the
  // middle point makes the quadratic an exact quarter circle.
  const double w = std::sqrt(0.5);
  // The points come in pairs along v, bottom then top, for each of the three u rows. The weights
  // follow the same order.
  const OvGePoint3d points[] = {{1, 0, 0}, {1, 0, 2}, {1, 1, 0}, {1, 1, 2}, {0, 1, 0}, {0, 1, 2}};
  const double weights[] = {1, 1, w, w, 1, 1};
  // End knots repeated degree + 1 times make the patch start and end on its corner control points.
  const double ku[] = {0, 0, 0, 1, 1, 1};
  const double kv[] = {0, 0, 1, 1};
  return OvGeNurbSurface(2, 1, OvGeNurbSurface::kOpen | OvGeNurbSurface::kRational,
                         OvGeNurbSurface::kOpen | OvGeNurbSurface::kNoPoles, 3, 2, points, weights,
                         OvGeKnotVector(6, ku), OvGeKnotVector(4, kv));
}

}  // namespace

TEST(NurbSurface, EvaluatesPlainAndRationalPatches) {
  // Only one corner is lifted, to z = 2, so the centre of the patch lies at a quarter of that, z =
  // 0.5.
  const OvGePoint3d bilinear[] = {{0, 0, 0}, {0, 4, 0}, {2, 0, 0}, {2, 4, 2}};
  const double k[] = {0, 0, 1, 1};
  OvGeNurbSurface plain(1, 1, OvGeNurbSurface::kOpen, OvGeNurbSurface::kOpen, 2, 2, bilinear, nullptr,
                        OvGeKnotVector(4, k), OvGeKnotVector(4, k));
  OvGeNurbSurface cylinder = quarterCylinder();
  struct Case {
    const OvGeNurbSurface* surface;
    OvGePoint2d uv;
    OvGePoint3d want;
  };
  // Halfway in u is the 45 degree direction by symmetry, where x and y both equal the square root
  // of 0.5.
  const double h = std::sqrt(0.5);
  const Case cases[] = {
      {&plain, {0, 0}, {0, 0, 0}},    {&plain, {1, 1}, {2, 4, 2}},    {&plain, {0.5, 0.5}, {1, 2, 0.5}},
      {&cylinder, {0, 0}, {1, 0, 0}}, {&cylinder, {1, 1}, {0, 1, 2}}, {&cylinder, {0.5, 0.5}, {h, h, 1}},
  };
  for (const Case& c : cases) EXPECT_LT(c.surface->evalPoint(c.uv).distanceTo(c.want), 1e-12) << c.uv.x;
  // Every point of the rational patch lies on the cylinder.
  for (double u = 0; u <= 1; u += 0.125) {
    // The steps of 0.125 are exact in binary, so u = 1 is reached. With the weights ignored, u =
    // 0.5 would give (0.75, 0.75), at distance 1.06 from the axis.
    OvGePoint3d p = cylinder.evalPoint(OvGePoint2d(u, 0.3));
    EXPECT_NEAR(std::hypot(p.x, p.y), 1, 1e-12) << u;
  }
  EXPECT_EQ(cylinder.numControlPointsInU(), 3);
  EXPECT_TRUE(cylinder.isRationalInU());
  EXPECT_EQ(cylinder.propertiesInV(), OvGeNurbSurface::kOpen | OvGeNurbSurface::kNoPoles);
}

// The surface starts out valid with three points in u, while the refused calls pass two, so the
// count at the end shows whether a failed set changed anything.
TEST(NurbSurface, RefusesDataThatMakeNoSurface) {
  OvGeNurbSurface s = quarterCylinder();
  const OvGePoint3d points[] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
  const double k[] = {0, 0, 1, 1};
  // Two points of degree 1 need 2 + 1 + 1 = 4 knots, one more than given here.
  const double shortKnots[] = {0, 1, 1};
  // A single zero weight is enough for refusal.
  const double badWeights[] = {1, 0, 1, 1};
  EXPECT_FALSE(s.set(1, 1, 1, 1, 2, 2, points, nullptr, OvGeKnotVector(3, shortKnots), OvGeKnotVector(4, k)));
  EXPECT_FALSE(s.set(1, 1, 1, 1, 2, 2, points, badWeights, OvGeKnotVector(4, k), OvGeKnotVector(4, k)));
  EXPECT_FALSE(s.set(1, 1, 1, 1, 2, 2, nullptr, nullptr, OvGeKnotVector(4, k), OvGeKnotVector(4, k)));
  EXPECT_EQ(s.numControlPointsInU(), 3);  // left as it was
  EXPECT_TRUE(OvGeNurbSurface().isEmpty());
}

TEST(NurbSurface, ParametersOfPointsAndTransforms) {
  OvGeNurbSurface s = quarterCylinder();
  const OvGePoint2d uv(0.3, 0.7);
  const OvGePoint3d p = s.evalPoint(uv);
  // The points are compared, not the parameters, since the search is judged by how near it lands
  // in space.
  EXPECT_LT(s.evalPoint(s.paramOf(p)).distanceTo(p), 1e-9);
  EXPECT_TRUE(s.isOn(p));
  // This point is on the cylinder's axis, a full radius from the patch.
  EXPECT_FALSE(s.isOn(OvGePoint3d(0, 0, 1)));
  const OvGeMatrix3d m = OvGeMatrix3d::translation(OvGeVector3d(0, 0, 5)) * OvGeMatrix3d::scaling(2);
  OvGePoint3d moved = p;
  moved.transformBy(m);
  // Moving the surface and then evaluating must match evaluating and then moving, at unchanged
  // parameters.
  s.transformBy(m);
  EXPECT_LT(s.evalPoint(uv).distanceTo(moved), 1e-12);
}
