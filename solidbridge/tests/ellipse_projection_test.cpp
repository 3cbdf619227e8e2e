// Projection of points and ellipses onto planes along directions: the
// projected principal axes against points sampled on the projected curve,
// and the segment of an ellipse seen edge-on.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "solidbridge/crvutil_projection.h"

namespace {

constexpr double kPi = std::numbers::pi;

// The checks are non-fatal EXPECTs, so one wrong component does not stop the remaining rows of a
// table; `what` names the row that failed. The tolerance is absolute and per component, so a
// vector with the right length but the opposite sign fails.
void expectNear(const vector& got, const vector& want, const char* what) {
  EXPECT_NEAR(got.x(), want.x(), 1e-12) << what;
  EXPECT_NEAR(got.y(), want.y(), 1e-12) << what;
  EXPECT_NEAR(got.z(), want.z(), 1e-12) << what;
}
// Subtracting the origin turns each position into a vector, which selects the overload above.
void expectNear(const position& got, const position& want, const char* what) {
  expectNear(got - position(0, 0, 0), want - position(0, 0, 0), what);
}

// The wanted point is p + t d, with t chosen so that the result satisfies (result - origin) . n =
// 0. The direction acts as a full line, not a ray: in the oblique row p = (0, 0, 2) and d has z =
// 0.707, so t is about -2.83 and the point lands at (-2, 0, 0).
TEST(PointProjection, MovesAlongTheDirectionOntoThePlane) {
  struct Case {
    const char* what;
    position p, origin;
    vector n, d;
    position want;
  } cases[] = {
      {"straight down onto z = 0", {1, 2, 3}, {0, 0, 0}, {0, 0, 1}, {0, 0, 1}, {1, 2, 0}},
      {"onto a raised plane", {1, 2, 3}, {7, 7, 5}, {0, 0, 1}, {0, 0, 1}, {1, 2, 5}},
      {"obliquely", {0, 0, 2}, {0, 0, 0}, {0, 0, 1}, {1 / std::sqrt(2.0), 0, 1 / std::sqrt(2.0)}, {-2, 0, 0}},
      {"a point on the plane stays", {3, -1, 0}, {0, 0, 0}, {0, 0, 1}, {0, 0.6, 0.8}, {3, -1, 0}},
  };
  for (const Case& k : cases) {
    position out;
    projectPointAlongDirection(k.p, k.origin, k.n, k.d, out);
    expectNear(out, k.want, k.what);
  }
}

// The wanted axes are compared with their signs. In the parallel row the conjugates project to (1,
// 0, 0) and (0.5, 0, 0), so the curve cos t + 0.5 sin t swings between plus and minus sqrt(1 +
// 0.25), which is the wanted major; the minor collapses to zero.
TEST(EllipseProjection, GivesTheAxesOfSimpleCases) {
  const double h = 0.5;
  struct Case {
    const char* what;
    position origin;
    unit_vector n, d;
    position centre;
    vector major, minor;
    position wantCentre;
    vector wantMajor, wantMinor;
  } cases[] = {
      {"a circle in its own plane", {0, 0, 0}, {0, 0, 1}, {0, 0, 1}, {0, 0, 0}, {1, 0, 0}, {0, 1, 0},
       {0, 0, 0}, {1, 0, 0}, {0, 1, 0}},
      {"a circle standing edge-on", {0, 0, 0}, {0, 0, 1}, {0, 0, 1}, {0, 0, 0}, {1, 0, 0}, {0, 0, 1},
       {0, 0, 0}, {1, 0, 0}, {0, 0, 0}},
      {"a circle onto the plane x + z = 0", {0, 0, 0}, {1, 0, 1}, {0, 0, 1}, {0, 0, 0}, {1, 0, 0}, {0, 1, 0},
       {0, 0, 0}, {1, 0, -1}, {0, 1, 0}},
      {"the centre lands on a raised plane", {0, 0, 5}, {0, 0, 1}, {0, 0, 1}, {1, 2, 3}, {2, 0, 0}, {0, 1, 0},
       {1, 2, 5}, {2, 0, 0}, {0, 1, 0}},
      {"a longer minor input is exchanged", {0, 0, 0}, {0, 0, 1}, {0, 0, 1}, {0, 0, 0}, {0, 1, 0}, {3, 0, 0},
       {0, 0, 0}, {3, 0, 0}, {0, 1, 0}},
      {"parallel conjugates give the segment's half-length", {0, 0, 0}, {0, 0, 1}, {0, 0, 1}, {0, 0, 0},
       {1, 0, 1}, {h, 0, -h}, {0, 0, 0}, {std::sqrt(1.25), 0, 0}, {0, 0, 0}},
      {"the same with the conjugates opposed", {0, 0, 0}, {0, 0, 1}, {0, 0, 1}, {0, 0, 0}, {1, 0, 1},
       {-h, 0, h}, {0, 0, 0}, {std::sqrt(1.25), 0, 0}, {0, 0, 0}},
  };
  for (const Case& k : cases) {
    // Centre and axes are both input and output of projectEllipseData, so it works on copies and
    // the const row stays intact.
    position centre = k.centre;
    vector major = k.major, minor = k.minor;
    projectEllipseData(k.origin, k.n, k.d, centre, major, minor);
    expectNear(centre, k.wantCentre, k.what);
    expectNear(major, k.wantMajor, k.what);
    expectNear(minor, k.wantMinor, k.what);
  }
}

// Oblique projections of tilted ellipses given by skewed conjugate
// diameters: the result's axes are perpendicular, lie in the plane, and the
// projected curve, sampled point by point, is exactly the ellipse they span.
TEST(EllipseProjection, PrincipalAxesSpanTheProjectedCurve) {
  struct Case {
    position origin;
    unit_vector n, d;
    position centre;
    // The curve is centre + a cos t + b sin t, and a and b need not be perpendicular: in the
    // second row a . b = 6.
    vector a, b;
  } cases[] = {
      {{0, 0, 0}, {0.2, 0.1, 1}, {0.3, -0.2, 1}, {0.5, -1, 2}, {2, 0.5, 0.3}, {0.4, 1, -0.2}},
      {{1, 1, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 4}, {3, 0, 0}, {2, 1, 0}},
      {{0, 0, -3}, {1, 1, 1}, {0, 1, 2}, {2, 2, 2}, {1, 0, 1}, {0, 1, 0.5}},
      {{0, 0, 0}, {0, 1, 0}, {0.2, 1, 0.1}, {0, 0, 0}, {0.1, 0.3, 5}, {4, 0, 0.2}},
  };
  for (const Case& k : cases) {
    position centre = k.centre;
    vector major = k.a, minor = k.b;
    projectEllipseData(k.origin, k.n, k.d, centre, major, minor);
    const double big = major.len(), small = minor.len();
    // This has to be fatal, because the checks below divide by the length of the minor axis.
    ASSERT_GT(small, 1e-3);
    EXPECT_GE(big, small);
    // Dividing by both lengths gives the cosine of the angle, so the tolerance does not depend on
    // the ellipse's size.
    EXPECT_NEAR((major % minor) / (big * small), 0, 1e-9);
    EXPECT_NEAR(major % k.n, 0, 1e-9);
    EXPECT_NEAR(minor % k.n, 0, 1e-9);
    double farthest = 0, nearest = 1e300;
    for (int i = 0; i < 64; ++i) {
      const double t = 2 * kPi * i / 64;
      position p;
      // Each sample is taken on the unprojected curve and moved by the point projection, which
      // gives a reference apart from projectEllipseData.
      projectPointAlongDirection(k.centre + k.a * std::cos(t) + k.b * std::sin(t), k.origin, k.n, k.d, p);
      const vector r = p - centre;
      // x and y are coordinates in units of the two semi-axes: r = major gives x = 1, y = 0. A
      // point on the ellipse therefore satisfies x * x + y * y = 1.
      const double x = (r % major) / (big * big), y = (r % minor) / (small * small);
      EXPECT_NEAR(x * x + y * y, 1, 1e-9) << "sample " << i;
      farthest = std::max(farthest, r.len());
      nearest = std::min(nearest, r.len());
    }
    // The bounds are one-sided because 64 samples need not hit the axis ends exactly, so the
    // farthest one may fall a little short of the major length.
    EXPECT_LE(farthest, big + 1e-9);
    EXPECT_GE(nearest, small - 1e-9);
  }
}

// The projection direction lies in the ellipse's plane, so the curve flattens to a segment. For
// conjugates projecting to 1 and 0.5 along x, the extreme is where tan t = 0.5, t about 0.464, and
// there cos t + 0.5 sin t = sqrt(1.25).
TEST(EllipseProjection, EdgeOnGivesTheSegmentEnds) {
  const double h = 0.5, s = std::sqrt(1.25);
  struct Case {
    const char* what;
    vector major, minor;
    position centre, wantEnd1, wantEnd2;
  } cases[] = {
      {"a unit circle with normal (0, 1, 0)", {1, 0, 0}, {0, 0, 1}, {0, 0, 0}, {1, 0, 0}, {-1, 0, 0}},
      {"a raised circle keeps its projected centre", {1, 0, 0}, {0, 0, 1}, {2, 3, 7}, {3, 3, 0}, {1, 3, 0}},
      {"skew conjugates pointing the same way", {1, 0, 1}, {h, 0, -h}, {0, 0, 0}, {s, 0, 0}, {-s, 0, 0}},
      {"skew conjugates pointing opposite ways", {1, 0, 1}, {-h, 0, h}, {0, 0, 0}, {s, 0, 0}, {-s, 0, 0}},
  };
  for (const Case& k : cases) {
    position centre = k.centre, end1, end2;
    // A start value the call has to replace: cos 99 is about 0.04, so an unwritten t would miss
    // the end point in the check below.
    double t = 99;
    ASSERT_EQ(projectEllipseEdgeOn(position(0, 0, 0), vector(0, 0, 1), vector(0, 0, 1), centre, k.major, k.minor,
                                   end1, end2, t),
              1)
        << k.what;
    expectNear(end1, k.wantEnd1, k.what);
    expectNear(end2, k.wantEnd2, k.what);
    // end1 is the ellipse's own point at t, projected.
    const vector onCurve = k.major * std::cos(t) + k.minor * std::sin(t);
    // Projecting along z leaves x and y alone, so they can be compared with the unprojected curve;
    // z is already covered by the wanted ends.
    EXPECT_NEAR((end1 - centre).x(), onCurve.x(), 1e-12) << k.what;
    EXPECT_NEAR((end1 - centre).y(), onCurve.y(), 1e-12) << k.what;
  }
}

TEST(EllipseProjection, EdgeOnRefusesOtherCasesAndWritesNothing) {
  struct Case {
    const char* what;
    // In the second row d lies in the ellipse's plane, but n . d = 0, so a line along d never
    // crosses the target plane at a single point.
    vector n, d;
  } cases[] = {
      {"direction across the ellipse's plane", {0, 0, 1}, {0, 1, 0}},
      {"direction along the target plane", {0, 1, 0}, {1, 0, 0}},
  };
  for (const Case& k : cases) {
    // Each output starts with its own value, so a partial write or a mix-up between them shows.
    position centre(1, 2, 3), end1(9, 9, 9), end2(8, 8, 8);
    double t = 42;
    EXPECT_EQ(projectEllipseEdgeOn(position(0, 0, 0), k.n, k.d, centre, vector(1, 0, 0), vector(0, 0, 1), end1,
                                   end2, t),
              0)
        << k.what;
    expectNear(centre, position(1, 2, 3), k.what);
    expectNear(end1, position(9, 9, 9), k.what);
    expectNear(end2, position(8, 8, 8), k.what);
    EXPECT_EQ(t, 42) << k.what;
  }
}

}  // namespace
