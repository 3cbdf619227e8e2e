// Fitting circles and circular arcs to NURBS curves: full circles and arcs
// with their extents, tolerances on the radial deviation, limits, frames,
// and the floating-point control word around the solver.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "solidbridge/crvgeometry.h"
#include "standin/kernel/model/testing.h"
#include "win/crtfloat.h"

namespace {
constexpr double kPi = std::numbers::pi;

// Goes through an exact circular arc, so the curve handed to the fit lies on the circle up to
// rounding. Angles run from ref about normal; with the defaults that means from +X in the XY
// plane.
OvGeNurbCurve3d nurbsArc(double r, double start, double end, OvGePoint3d centre = OvGePoint3d(0, 0, 0),
                         OvGeVector3d normal = OvGeVector3d(0, 0, 1), OvGeVector3d ref = OvGeVector3d(1, 0, 0)) {
  return OvGeNurbCurve3d(OvGeCircArc3d(centre, normal, ref, r, start, end));
}

// A closed degree-1 spline through points round a circle, point i at radius
// r * (1 + offsets(i)); its knots are the point numbers.
template <class F>
OvGeNurbCurve3d polygonCircle(double r, int count, F offsets) {
  OvArray<OvGePoint3d> pts;
  // The first and last knot are each there twice, as a degree-1 spline needs two more knots than
  // points. With count = 36 there are 37 points and 39 knots: 0, 0, 1, ..., 36, 36.
  std::vector<double> k = {0};
  for (int i = 0; i <= count; ++i) {
    // The last point takes the angle and offset of point 0, so the curve closes exactly and not
    // just up to the rounding of cos(2 pi).
    const int j = i % count;
    const double a = 2 * kPi * j / count, ri = r * (1 + offsets(j));
    pts.append(OvGePoint3d(ri * std::cos(a), ri * std::sin(a), 0));
    k.push_back(i);
  }
  k.push_back(count);
  return OvGeNurbCurve3d(1, OvGeKnotVector(static_cast<int>(k.size()), k.data()), pts, false);
}

double dist(const OvGePoint3d& a, const OvGePoint3d& b) { return a.distanceTo(b); }

class CircleFit : public ::testing::Test {
 protected:
  // Reset runs before and after each test because faults are armed in state outside the fixture;
  // one left over would make a later test's fit fail.
  void SetUp() override { standin::kernel::test::reset(); }
  void TearDown() override { standin::kernel::test::reset(); }
  // Outputs of modelerFitCircle. Within one test they keep the values of the last call that wrote
  // them, which is how results of refused fits are checked.
  OvGeCircArc3d arc;
  double deviation = 0;
};

TEST_F(CircleFit, FullCircleIsFoundWithItsRadius) {
  for (bool useKnots : {false, true}) {
    ASSERT_TRUE(modelerFitCircle(nurbsArc(2, 0, 2 * kPi), OvGeMatrix3d::kIdentity, arc, deviation, 40, useKnots));
    EXPECT_NEAR(arc.radius(), 2, 1e-12);
    EXPECT_LT(dist(arc.center(), OvGePoint3d(0, 0, 0)), 1e-12);
    EXPECT_NEAR(arc.endAng() - arc.startAng(), 2 * kPi, 1e-12);
    EXPECT_GE(deviation, 0);
    EXPECT_LT(deviation, 1e-12);  // a rational quadratic circle is exact
  }
}

TEST_F(CircleFit, OpenArcsKeepTheirExtent) {
  struct Case {
    double start, end;
  };
  // A half circle, a quarter, three quarters, and a range from -2.0 to 0.5 that crosses angle 0,
  // where a wrapped angle would give the wrong extent.
  for (const Case c : {Case{0, kPi}, Case{0.3, 0.3 + kPi / 2}, Case{1.0, 1.0 + 1.5 * kPi}, Case{-2.0, 0.5}}) {
    const OvGeNurbCurve3d curve = nurbsArc(2, c.start, c.end, OvGePoint3d(1, -1, 0));
    ASSERT_TRUE(modelerFitCircle(curve, OvGeMatrix3d::kIdentity, arc, deviation, 40, false));
    EXPECT_NEAR(arc.radius(), 2, 1e-9);
    // Only the difference of the angles is compared, since the fitted arc may count them from
    // another reference direction. The end points below fix where it lies.
    EXPECT_NEAR(arc.endAng() - arc.startAng(), c.end - c.start, 1e-9);
    EXPECT_LT(dist(arc.startPoint(), curve.startPoint()), 1e-9);
    EXPECT_LT(dist(arc.endPoint(), curve.endPoint()), 1e-9);
    // The half circle needs this check: the other half has the same end points and the same extent
    // of pi, and only the point in the middle tells them apart.
    const double mid = 0.5 * (arc.startAng() + arc.endAng());
    EXPECT_LT(dist(arc.evalPoint(mid), curve.evalPoint(0.5 * (curve.knotAt(0) + curve.knotAt(curve.numKnots() - 1)))),
              1e-6);
  }
}

TEST_F(CircleFit, RadialDeviationDecides) {
  // Points lie 10 degrees apart, so at radius 3 a chord's middle is 3 * (1 - cos 5 deg), about
  // 0.011, inside the circle. The sample count below equals the number of control points, 37.
  const int count = 36;
  // Up to r/200 off the circle: accepted, with the deviation reported.
  const OvGeNurbCurve3d near = polygonCircle(3, count, [](int i) { return (i % 3 - 1) / 200.0; });
  ASSERT_TRUE(modelerFitCircle(near, OvGeMatrix3d::kIdentity, arc, deviation, count + 1, false));
  EXPECT_NEAR(arc.radius(), 3, 3.0 / 200);
  // The offsets cycle through -1/200, 0 and +1/200, which is 0.015 either way at radius 3. The
  // reported deviation must therefore be of that size: above 0.0075 and below 0.03.
  EXPECT_GT(deviation, 0.5 * 3.0 / 200);
  EXPECT_LT(deviation, 3.0 / 100);
  // One point r/50 out: refused.
  const OvGeNurbCurve3d bump = polygonCircle(3, count, [](int i) { return i == 7 ? 1 / 50.0 : 0.0; });
  EXPECT_FALSE(modelerFitCircle(bump, OvGeMatrix3d::kIdentity, arc, deviation, count + 1, false));
  // The deviation is written on refusal too. Point 7 stands 3/50 = 0.06 out, and even if the fit
  // leans towards it, more than 0.03 remains.
  EXPECT_GT(deviation, 3.0 / 100);
  // An ellipse is no circle.
  OvGeNurbCurve3d ellipse = nurbsArc(2, 0, 2 * kPi);
  OvGeMatrix3d squash = OvGeMatrix3d::kIdentity;
  // Halving y turns the circle of radius 2 into an ellipse with half axes 2 and 1. The curve
  // itself would pass, so the refusal shows that the matrix is applied before fitting.
  squash(1, 1) = 0.5;
  EXPECT_FALSE(modelerFitCircle(ellipse, squash, arc, deviation, 40, false));
}

TEST_F(CircleFit, CurveTurningBackCoversTheArcBetweenItsTurns) {
  // Round from 0 to 180 degrees in steps of 10, then back to 90.
  OvArray<OvGePoint3d> pts;
  std::vector<double> k = {0};
  int i = 0;
  auto add = [&](double degrees) {
    const double a = degrees * kPi / 180;
    pts.append(OvGePoint3d(2 * std::cos(a), 2 * std::sin(a), 0));
    k.push_back(i++);
  };
  // Nineteen points out and nine back make i = 28, with 30 knots once the closing one is added.
  // The same i serves as the sample count.
  for (int d = 0; d <= 180; d += 10) add(d);
  for (int d = 170; d >= 90; d -= 10) add(d);
  k.push_back(i - 1);
  const OvGeNurbCurve3d back(1, OvGeKnotVector(static_cast<int>(k.size()), k.data()), pts, false);
  ASSERT_TRUE(modelerFitCircle(back, OvGeMatrix3d::kIdentity, arc, deviation, i, false));
  EXPECT_NEAR(arc.radius(), 2, 1e-9);
  EXPECT_LT(dist(arc.startPoint(), OvGePoint3d(2, 0, 0)), 1e-9);
  // The curve itself ends at 90 degrees, at (0, 2, 0). The arc has to run to the farthest angle
  // reached, 180 degrees, and not to the curve's last point.
  EXPECT_LT(dist(arc.endPoint(), OvGePoint3d(-2, 0, 0)), 1e-9);
  EXPECT_NEAR(arc.endAng() - arc.startAng(), kPi, 1e-9);
}

TEST_F(CircleFit, LimitsAndTooFewSamplesRefuse) {
  // The same shape passes at radius 2, so the size alone causes the refusal. The arc is filled in
  // all the same.
  EXPECT_FALSE(modelerFitCircle(nurbsArc(60, 0, 2 * kPi), OvGeMatrix3d::kIdentity, arc, deviation, 40, false));
  EXPECT_NEAR(arc.radius(), 60, 1e-9);  // the rejected fit's full circle
  for (int samples : {0, 1, -3})
    EXPECT_FALSE(modelerFitCircle(nurbsArc(2, 0, 2 * kPi), OvGeMatrix3d::kIdentity, arc, deviation, samples, false));
  EXPECT_FALSE(modelerFitCircle(OvGeNurbCurve3d(), OvGeMatrix3d::kIdentity, arc, deviation, 40, false));
  // A curve at one point has no scale.
  OvArray<OvGePoint3d> same;
  same.append(OvGePoint3d(1, 1, 0));
  same.append(OvGePoint3d(1, 1, 0));
  // Degree, knots and sample count are all valid here; the only thing wrong is that both control
  // points coincide.
  const double k[] = {0, 0, 1, 1};
  EXPECT_FALSE(modelerFitCircle(OvGeNurbCurve3d(1, OvGeKnotVector(4, k), same, false), OvGeMatrix3d::kIdentity, arc,
                                deviation, 10, false));
}

TEST_F(CircleFit, ArcInATiltedPlaneComesBackInWorldCoordinates) {
  // This is (1, 2, 2) / 3, a direction with no zero component, so mixed-up axes cannot cancel out.
  const OvGeVector3d normal = OvGeVector3d(1, 2, 2).normal();
  const OvGeVector3d ref = normal.perpVector();
  const OvGePoint3d centre(4, -2, 7);
  const OvGeNurbCurve3d curve = nurbsArc(1.5, 0.2, 2.2, centre, normal, ref);
  OvGeMatrix3d toWorld;
  toWorld.setCoordSystem(centre, ref, normal.crossProduct(ref), normal);
  // The fit takes the matrix from world to the circle's plane, hence the inverse. The results
  // below are compared in world coordinates, so the fit must map them back.
  ASSERT_TRUE(modelerFitCircle(curve, toWorld.inverse(), arc, deviation, 30, false));
  EXPECT_LT(dist(arc.center(), centre), 1e-9);
  EXPECT_NEAR(arc.radius(), 1.5, 1e-9);
  // The fitted normal may point either way, so only its line is compared. The start and end points
  // must match regardless.
  EXPECT_NEAR(std::fabs(arc.normal().dotProduct(normal)), 1, 1e-12);
  EXPECT_LT(dist(arc.startPoint(), curve.startPoint()), 1e-9);
  EXPECT_LT(dist(arc.endPoint(), curve.endPoint()), 1e-9);
}

TEST_F(CircleFit, ControlWordIsTheSameAfterwardsAlsoAfterASolverFault) {
  // A mask of 0 changes nothing and just returns the current word.
  const unsigned int before = _control87(0, 0);
  // A set exception bit masks that exception, so leaving out _EM_ZERODIVIDE lets division by zero
  // trap. The word must differ from the one found at the start, or a fit that merely restored a
  // default would pass.
  _control87(_RC_NEAR | (_MCW_EM & ~_EM_ZERODIVIDE), _MCW_EM | _MCW_RC);
  const unsigned int word = _control87(0, 0);
  ASSERT_NE(word, before);
  EXPECT_TRUE(modelerFitCircle(nurbsArc(2, 0, 2 * kPi), OvGeMatrix3d::kIdentity, arc, deviation, 20, false));
  EXPECT_EQ(_control87(0, 0), word);
  // Arms a single fault in the least squares solver. The fit must fail and still put the word back
  // on that path; the fit after it succeeds because the fault is used up.
  standin::kernel::test::fail_next_call("MinNormLeastSquares", 2);
  EXPECT_FALSE(modelerFitCircle(nurbsArc(2, 0, 2 * kPi), OvGeMatrix3d::kIdentity, arc, deviation, 20, false));
  EXPECT_EQ(_control87(0, 0), word);
  EXPECT_TRUE(modelerFitCircle(nurbsArc(2, 0, 2 * kPi), OvGeMatrix3d::kIdentity, arc, deviation, 20, false));
  // Gives the word back as it was on entry, since it outlives this test and would affect those
  // that follow.
  _control87(before, 0xfffff);
}

}  // namespace
