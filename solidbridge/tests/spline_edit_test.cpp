// Spline edits through the kernel's B-spline objects: rebuilds, point
// drags, control points and knots, periodic fits.
#include <cmath>
#include <numbers>
#include <vector>

#include "kernel/construct.h"
#include "solidbridge/crvacis.h"
#include "solidbridge/crvutil.h"
#include "solidbridge/modlcurve.h"
#include "solidbridge/tests/spline_fixture.h"

namespace {


using SplineEdits = SplineFixture;

// These knots can hold the original curve exactly. Raising a cubic to degree 4 needs its inner
// knots 1/3 and 2/3 twice to keep the same smoothness, and 1/6 and 0.5 only add freedom. The shape
// must therefore stay the same to within rounding.
TEST_F(SplineEdits, RebuildToRefiningKnotsKeepsEverySampledPoint) {
  ENTITY*& c = cubic();
  std::vector<OvGePoint3d> before;
  // The samples are taken before the rebuild, since afterwards c no longer gives the old curve.
  for (int i = 0; i <= 100; ++i) before.push_back(at(c, i / 100.0));
  const double k[] = {0, 0, 0, 0, 0, 1.0 / 6, 1.0 / 3, 1.0 / 3, 0.5, 2.0 / 3, 2.0 / 3, 1, 1, 1, 1, 1};
  ASSERT_EQ(modelerSplineRebuild(c, 4, OvGeKnotVector(16, k)), Vorn::eOK);
  EXPECT_EQ(modelerGetOrder(c), 5);
  // Sixteen knots less the order of 5 leave 11 control points.
  EXPECT_EQ(modelerGetNumControlPoints(c), 11);
  for (int i = 0; i <= 100; ++i) {
    EXPECT_LT(gap(at(c, i / 100.0), before[static_cast<size_t>(i)]), 1e-9) << "at " << i / 100.0;
    EXPECT_LT(gap(shapeAt(c, i / 100.0), before[static_cast<size_t>(i)]), 1e-9) << "the edge holds the rebuild";
  }
}

TEST_F(SplineEdits, RebuildToOtherKnotsFitsTheCurveWithItsEnds) {
  ENTITY*& c = cubic();
  const OvGePoint3d s = at(c, 0), e = at(c, 1), mid = at(c, 0.5);
  // The inner knots 1/3 and 2/3 are missing and the degree drops to 2, so the curve can only be
  // approximated. The ends are still held to 1e-9, while the middle may move by up to 0.1.
  const double k[] = {0, 0, 0, 0.25, 0.5, 0.75, 1, 1, 1};
  ASSERT_EQ(modelerSplineRebuild(c, 2, OvGeKnotVector(9, k)), Vorn::eOK);
  EXPECT_EQ(modelerGetOrder(c), 3);
  EXPECT_EQ(modelerGetNumControlPoints(c), 6);
  EXPECT_LT(gap(at(c, 0), s), 1e-9);
  EXPECT_LT(gap(at(c, 1), e), 1e-9);
  EXPECT_LT(gap(at(c, 0.5), mid), 0.1);
  // Bad knots: refused, the curve as it was.
  const double bad[] = {0, 0, 1, 1};
  EXPECT_EQ(modelerSplineRebuild(c, 2, OvGeKnotVector(4, bad)), Vorn::eGeneralModelingFailure);
  EXPECT_EQ(modelerGetOrder(c), 3);
}

TEST_F(SplineEdits, CurvesWithoutBSplineGiveInvalidInput) {
  ENTITY* line = polyline({position(0, 0, 0), position(1, 0, 0)});
  ENTITY* ellipse = held(modelerCreateEllipse(OvGePoint3d(0, 0, 0), OvGeVector3d(0, 0, 1), OvGeVector3d(2, 0, 0),
                                              0.5, 0, 2 * kPi, 1));
  for (ENTITY* c : {line, ellipse, static_cast<ENTITY*>(nullptr)}) {
    // The calls may swap the pointer they are given, so each gets this copy, and the last check in
    // the loop shows that no swap took place.
    ENTITY* e = c;
    // Valid knots for degree 1, so the refusal comes from the curve and not from them.
    const double k[] = {0, 0, 1, 1};
    OvArray<OvGePoint3d> points;
    OvGeKnotVector knots;
    knots.append(5);
    EXPECT_EQ(modelerSplineRebuild(e, 1, OvGeKnotVector(4, k)), Vorn::eInvalidInput);
    EXPECT_EQ(modelerSplineEditPoint(e, 0, OvGePoint3d(), nullptr), Vorn::eInvalidInput);
    EXPECT_EQ(modelerSplineGetControlPoints(e, points), Vorn::eInvalidInput);
    EXPECT_EQ(modelerSplineGetKnots(e, knots), Vorn::eInvalidInput);
    EXPECT_EQ(points.length(), 0);
    EXPECT_EQ(knots.length(), 1) << "untouched";
    EXPECT_EQ(e, c);
  }
  EXPECT_EQ(edgeBs3Curve(nullptr), nullptr);
}

// Checks a drag without a tangent, then one with a tangent on the curve the first drag left. Only
// the latest target is checked after each drag.
TEST_F(SplineEdits, PointDragsPassThroughThePointWithTheTangent) {
  ENTITY*& c = cubic();
  const OvGePoint3d target(2.5, 3, 0.5);
  ASSERT_EQ(modelerSplineEditPoint(c, 0.4, target, nullptr), Vorn::eOK);
  EXPECT_LT(gap(at(c, 0.4), target), get_resabs());
  EXPECT_LT(gap(shapeAt(c, 0.4), target), get_resabs()) << "the edge holds the drag";

  const OvGePoint3d second(1, 1, 1);
  const OvGeVector3d tangent(1, 1, 0);
  ASSERT_EQ(modelerSplineEditPoint(c, 0.7, second, &tangent), Vorn::eOK);
  OvGeVector3d d;
  EXPECT_LT(gap(at(c, 0.7, &d), second), get_resabs());
  // The tangent fixes direction but not length: the cross product shows that the two are parallel,
  // and the positive dot product that they don't point opposite ways.
  EXPECT_LT(d.normal().crossProduct(tangent.normal()).length(), 1e-9);
  EXPECT_GT(d.dotProduct(tangent), 0);
}

TEST_F(SplineEdits, DragAtAnEndMovesTheVertex) {
  ENTITY*& c = cubic();
  // Parameter 1 is the end of the curve, so the end vertex has to move with it while the start
  // stays put.
  ASSERT_EQ(modelerSplineEditPoint(c, 1, OvGePoint3d(6, 1, 1), nullptr), Vorn::eOK);
  OvGePoint3d s, e;
  modelerGetCurveEnds(c, s, e);
  EXPECT_LT(gap(e, OvGePoint3d(6, 1, 1)), get_resabs());
  EXPECT_LT(gap(s, OvGePoint3d(0, 0, 0)), get_resabs());
}

TEST_F(SplineEdits, RefusedOrFailedDragsLeaveTheCurve) {
  ENTITY*& c = cubic();
  // One sample covers all the attempts below: if one of them had changed the curve there, the
  // final comparison would show it.
  const OvGePoint3d before = at(c, 0.5);
  // Parameter 2 lies outside the range 0 to 1. The cases after it are a tangent without direction,
  // values that aren't numbers and a failure inside the kernel edit.
  EXPECT_EQ(modelerSplineEditPoint(c, 2.0, OvGePoint3d(9, 9, 9), nullptr), Vorn::eGeneralModelingFailure);
  const OvGeVector3d zero(0, 0, 0);
  EXPECT_EQ(modelerSplineEditPoint(c, 0.5, OvGePoint3d(9, 9, 9), &zero), Vorn::eGeneralModelingFailure);
  EXPECT_EQ(modelerSplineEditPoint(c, std::nan(""), OvGePoint3d(9, 9, 9), nullptr), Vorn::eGeneralModelingFailure);
  EXPECT_EQ(modelerSplineEditPoint(c, 0.5, OvGePoint3d(std::nan(""), 9, 9), nullptr), Vorn::eGeneralModelingFailure);
  fail_next_call("QVR_BS3_CURVE_EDIT::edit", get_kernel_api_errmod().message_code(2));
  EXPECT_EQ(modelerSplineEditPoint(c, 0.5, OvGePoint3d(9, 9, 9), nullptr), Vorn::eGeneralModelingFailure);
  EXPECT_LT(gap(at(c, 0.5), before), 1e-12);
  EXPECT_LT(gap(shapeAt(c, 0.5), before), 1e-12);
  EXPECT_TRUE(sbtest::record().reported.empty()) << "the edits report nothing";
}

TEST_F(SplineEdits, ControlPointsAreAppendedAndKnotsReplaced) {
  ENTITY*& c = cubic();
  OvArray<OvGePoint3d> points;
  // The point already in the array stays first and the six control points follow it, making seven.
  // The knot vector, which starts with two values, ends with just the curve's ten.
  points.append(OvGePoint3d(7, 7, 7));
  ASSERT_EQ(modelerSplineGetControlPoints(c, points), Vorn::eOK);
  ASSERT_EQ(points.length(), 7);
  EXPECT_EQ(points[0], OvGePoint3d(7, 7, 7));
  EXPECT_EQ(points[2], OvGePoint3d(1, 2, 0));
  OvGeKnotVector knots;
  knots.append(-5);
  knots.append(-4);
  ASSERT_EQ(modelerSplineGetKnots(c, knots), Vorn::eOK);
  ASSERT_EQ(knots.length(), 10);
  EXPECT_DOUBLE_EQ(knots[0], 0);
  EXPECT_DOUBLE_EQ(knots[4], 1.0 / 3);
  EXPECT_DOUBLE_EQ(knots[9], 1);
}

// Eight points on a circle of radius 2, the last repeating the first when closing.
OvArray<OvGePoint3d> circlePoints(bool closing) {
  OvArray<OvGePoint3d> pts;
  // When closing, seven distinct points 2 * pi / 7 apart are followed by a copy of the first.
  // Copying makes the ends exactly equal, where computing the sine and cosine of a full turn would
  // leave a rounding difference.
  const int n = closing ? 7 : 8;
  for (int i = 0; i < n; ++i)
    pts.append(OvGePoint3d(2 * std::cos(i * 2 * kPi / n), 2 * std::sin(i * 2 * kPi / n), 0));
  if (closing) pts.append(pts[0]);
  return pts;
}

// Measures from the nearest point of the curve, so a test needs no knowledge of the parameter at
// which the curve passes a point.
double distanceTo(const ENTITY* c, const OvGePoint3d& p) {
  OvGePoint3d foot;
  double t = 0;
  modelerClosestPtToCurve(c, p, foot, t, 0);
  return gap(foot, p);
}

TEST_F(SplineEdits, ClosingPointsFitAPeriodicCurveThroughEachOne) {
  const OvArray<OvGePoint3d> pts = circlePoints(true);
  // The choice of parameterisation changes how the curve runs between the points, but with a
  // tolerance of 0 it must pass through them in all four cases.
  for (auto kind : {OvGe::kChord, OvGe::kSqrtChord, OvGe::kUniform, OvGe::kCustomParameterization}) {
    ENTITY* result = nullptr;
    ASSERT_EQ(modelerSplineFitPeriodic(pts, 3, 0, kind, result), Vorn::eOK) << kind;
    held(result);
    EXPECT_EQ(modelerSplineCurveIsPeriodic(result), 1);
    for (int i = 0; i < pts.length(); ++i) EXPECT_LT(distanceTo(result, pts[i]), 1e-7) << kind << " point " << i;
  }
}

TEST_F(SplineEdits, ApproximationStaysWithinItsTolerance) {
  OvArray<OvGePoint3d> pts;
  for (int i = 0; i <= 20; ++i) pts.append(OvGePoint3d(i * 0.5, std::sin(i * 0.5), 0.1 * i));
  ENTITY* result = nullptr;
  ASSERT_EQ(modelerSplineFitPeriodic(pts, 3, 0.01, OvGe::kChord, result), Vorn::eOK);
  held(result);
  // The first and last points differ, so the fit comes out open although the function can make
  // periodic curves.
  EXPECT_EQ(modelerSplineCurveIsPeriodic(result), 0);
  // The extra 1e-9 leaves room for rounding in the closest point search.
  for (int i = 0; i < pts.length(); ++i) EXPECT_LE(distanceTo(result, pts[i]), 0.01 + 1e-9) << i;
}

TEST_F(SplineEdits, FitRefusalsAndFailingStepsReportedOnce) {
  ENTITY* result = nullptr;
  OvArray<OvGePoint3d> two;
  two.append(OvGePoint3d(0, 0, 0));
  two.append(OvGePoint3d(1, 0, 0));
  // Two points are refused as invalid input without an error report, whereas the failures below
  // are reported.
  EXPECT_EQ(modelerSplineFitPeriodic(two, 3, 0, OvGe::kChord, result), Vorn::eInvalidInput);
  EXPECT_TRUE(sbtest::record().reported.empty());

  struct Case {
    const char* failing;
    int degree;
    unsigned contextId;  // 0: "Failed to fit"
  };
  const Case cases[] = {
      {"QVR_BS3_CURVE_FIT::fit", 3, 0},
      {nullptr, 2, 0},  // periodic fits are cubic
      {"QVR_BS3_CURVE_FIT::get_bs3_curve", 3, 0},
      {"api_mk_ed_bs3_curve", 3, 8136},
      {"api_make_ewire", 3, 8126},
  };
  for (const Case& k : cases) {
    // Cleared for each case, as the check for exactly one report would otherwise count those of
    // earlier cases.
    sbtest::record().reported.clear();
    // The case without a name needs no forced failure, because its degree of 2 makes the fit fail.
    if (k.failing) fail_next_call(k.failing, get_kernel_api_errmod().message_code(2));
    result = nullptr;
    EXPECT_EQ(modelerSplineFitPeriodic(circlePoints(true), k.degree, 0, OvGe::kChord, result),
              Vorn::eGeneralModelingFailure);
    EXPECT_EQ(result, nullptr);
    ASSERT_EQ(sbtest::record().reported.size(), 1u) << (k.failing ? k.failing : "degree");
    EXPECT_EQ(sbtest::record().reported[0].context, k.contextId ? modelerMessageText(k.contextId) : u"Failed to fit");
    EXPECT_EQ(sbtest::record().reported[0].file, u"modlCurve.cpp");
    EXPECT_TRUE(sbtest::record().reported[0].flag);
  }
}

}  // namespace
