// Periodic and open forms of splines, and the two control-point stubs.
#include "solidbridge/crvacis_edits.h"
#include "solidbridge/modlcurve.h"
#include "solidbridge/tests/spline_fixture.h"

namespace {

// Turns clamped splines into their periodic form and back, and checks control points, knots,
// parameter range and fit data on the way. The splines live in slots of the fixture's list and are
// handled as references to pointers, because a conversion may put a new entity into the slot.
// Teardown then deletes whatever the slot holds at the end. Status alone does not tell whether a
// curve changed, so the tests also compare the pointer and ask for periodicity.
class SplineForms : public SplineFixture {
 protected:
  ENTITY*& clamped(int degree, std::initializer_list<OvGePoint3d> points) {
    OvArray<OvGePoint3d> pts;
    for (const OvGePoint3d& p : points) pts.append(p);
    OvGeKnotVector knots;
    const int n = pts.length();
    // Gives n + degree + 1 knots with both ends repeated degree + 1 times and steps of 1 between
    // them. Five points of degree 3 give 0, 0, 0, 0, 1, 2, 2, 2, 2. There must be more points than
    // the degree, or the range is empty.
    for (int i = 0; i < n + degree + 1; ++i) knots.append(std::clamp(i - degree, 0, n - degree));
    return held(modelerCreateSplineFromControlPts(degree, 0, 0, 0, pts, knots, OvArray<double>(), 1e-12));
  }
  static OvArray<OvGePoint3d> controlPoints(ENTITY*& c) {
    OvArray<OvGePoint3d> pts;
    EXPECT_EQ(modelerSplineGetControlPoints(c, pts), Vorn::eOK);
    return pts;
  }
};

TEST_F(SplineForms, WrappedControlPointsAndUnclampedKnots) {
  const OvGePoint3d p0(0, 0, 0), p1(2, 0, 0), p2(2, 2, 0), p3(0, 2, 1);
  struct Case {
    int degree;
    // The wrapped list is the points followed by the first `degree` of them again: 4 points of
    // degree 3 become 7, and 3 points of degree 2 become 5.
    std::vector<OvGePoint3d> points, wrapped;
    double first, last;  // of the periodic parameter range, and its knots
    // Knots run on evenly past both ends of the range. For degree 3 there are 7 + 3 + 1 = 11, and
    // the range goes from index 3 (value 0) to index 7 (value 4).
    std::vector<double> knots;
  };
  const Case cases[] = {
      {3, {p0, p1, p2, p3}, {p0, p1, p2, p3, p0, p1, p2}, 0, 4, {-3, -2, -1, 0, 1, 2, 3, 4, 5, 6, 7}},
      {2, {p0, p1, p2}, {p0, p1, p2, p0, p1}, 0, 3, {-2, -1, 0, 1, 2, 3, 4, 5}},
  };
  for (const Case& k : cases) {
    ENTITY*& c = k.degree == 3 ? clamped(3, {p0, p1, p2, p3}) : clamped(2, {p0, p1, p2});
    ENTITY* old = c;
    ASSERT_EQ(modelerSplineMakePeriodic(c), Vorn::eOK);
    // The old pointer is kept for comparison only; after the conversion the curve is reached
    // through c.
    EXPECT_NE(c, old);
    EXPECT_EQ(modelerSplineCurveIsPeriodic(c), 1);
    const OvArray<OvGePoint3d> pts = controlPoints(c);
    ASSERT_EQ(pts.length(), static_cast<int>(k.wrapped.size()));
    for (int i = 0; i < pts.length(); ++i) EXPECT_LT(gap(pts[i], k.wrapped[static_cast<size_t>(i)]), 1e-12) << i;
    OvGeKnotVector knots;
    modelerSplineGetKnots(c, knots);
    ASSERT_EQ(knots.length(), static_cast<int>(k.knots.size()));
    for (int i = 0; i < knots.length(); ++i) EXPECT_NEAR(knots[i], k.knots[static_cast<size_t>(i)], 1e-12) << i;
    double lo = 0, hi = 0;
    modelerGetCurveParams(c, lo, hi);
    EXPECT_NEAR(lo, k.first, 1e-12);
    EXPECT_NEAR(hi, k.last, 1e-12);
  }
}

TEST_F(SplineForms, PeriodicRefusalsAndNoChanges) {
  ENTITY*& linear = clamped(1, {OvGePoint3d(0, 0, 0), OvGePoint3d(1, 0, 0), OvGePoint3d(2, 0, 0)});
  ENTITY* before = linear;
  // Degree 1 is refused with a failure status, and the slot keeps its entity.
  EXPECT_EQ(modelerSplineMakePeriodic(linear), Vorn::eGeneralModelingFailure);
  EXPECT_EQ(linear, before);
  ENTITY* none = nullptr;
  EXPECT_EQ(modelerSplineMakePeriodic(none), Vorn::eGeneralModelingFailure);
  EXPECT_EQ(modelerSplineMakeNonPeriodic(none), Vorn::eGeneralModelingFailure);

  ENTITY*& c = clamped(3, {OvGePoint3d(0, 0, 0), OvGePoint3d(2, 0, 0), OvGePoint3d(2, 2, 0), OvGePoint3d(0, 2, 0)});
  ASSERT_EQ(modelerSplineMakePeriodic(c), Vorn::eOK);
  ENTITY* periodic = c;
  EXPECT_EQ(modelerSplineMakePeriodic(c), Vorn::eOK);
  EXPECT_EQ(c, periodic) << "periodic already";
  ENTITY*& open = cubic();
  ENTITY* openBefore = open;
  EXPECT_EQ(modelerSplineMakeNonPeriodic(open), Vorn::eOK);
  EXPECT_EQ(open, openBefore) << "open already";
  // Refusals and calls with nothing to do are silent, unlike the tangent break in the next test.
  EXPECT_TRUE(sbtest::record().printed.empty());
}

TEST_F(SplineForms, TangentBreakIsReportedByMessageOnly) {
  ENTITY*& c = cornerCubic();
  ENTITY* before = c;
  // The call reports success although nothing was converted, so a caller has to look at the curve
  // or the message to learn of it.
  EXPECT_EQ(modelerSplineMakePeriodic(c), Vorn::eOK);
  EXPECT_EQ(c, before);
  EXPECT_EQ(modelerSplineCurveIsPeriodic(c), 0);
  ASSERT_EQ(sbtest::record().printed.size(), 1u);
  EXPECT_EQ(sbtest::record().printed[0].format, u"%s");
  EXPECT_EQ(sbtest::record().printed[0].text, modelerMessageText(8138));
}

TEST_F(SplineForms, OpenFormIsClampedAtItsEndAndTakesTheFirstAttribute) {
  OvArray<OvGePoint3d> fit;
  for (auto p : {OvGePoint3d(0, 0, 0), OvGePoint3d(2, 1, 0), OvGePoint3d(4, 0, 0), OvGePoint3d(5, 3, 0),
                 OvGePoint3d(2, 4, 0)})
    fit.append(p);
  ENTITY*& c = held(modelerCreateSplineFromFitPts(fit, 0, 0, OvGeVector3d(), OvGeVector3d()));
  ASSERT_EQ(modelerHasFitData(c), 1);
  ASSERT_EQ(modelerSplineMakePeriodic(c), Vorn::eOK);
  EXPECT_EQ(modelerHasFitData(c), 1) << "the first attribute moved over";
  // Taken before the curve is opened, since the conversion below changes what c refers to.
  const OvArray<OvGePoint3d> wrapped = controlPoints(c);
  ASSERT_EQ(modelerSplineMakeNonPeriodic(c), Vorn::eOK);
  EXPECT_EQ(modelerSplineCurveIsPeriodic(c), 0);
  EXPECT_EQ(modelerHasFitData(c), 1);
  int degree = 0, rational = 0, periodic = 0;
  OvArray<OvGePoint3d> pts;
  OvGeKnotVector knots;
  OvArray<double> weights;
  modelerGetSplineDefnData(c, degree, rational, periodic, pts, knots, weights);
  ASSERT_EQ(degree, 3);
  ASSERT_EQ(pts.length(), wrapped.length() - 2) << "the first and last control points go";
  for (int i = 0; i < pts.length(); ++i) EXPECT_LT(gap(pts[i], wrapped[i + 1]), 1e-12);
  // The usual count of control points + degree + 1, with degree 3.
  ASSERT_EQ(knots.length(), pts.length() + 4);
  // Compares the three knots before the last with the last one, so the final value must occur four
  // times. Nothing is asserted about the first knots.
  for (int i = 1; i <= degree; ++i)
    EXPECT_DOUBLE_EQ(knots[knots.length() - 1 - i], knots[knots.length() - 1]) << "clamped at the end";
  OvGePoint3d s, e;
  modelerGetCurveEnds(c, s, e);
  EXPECT_GT(gap(s, e), 1e-3) << "open";
}

TEST_F(SplineForms, ControlPointStubsChangeNothing) {
  ENTITY*& c = cubic();
  const OvGePoint3d before = at(c, 0.3);
  EXPECT_EQ(modelerSplineInsertControlPointAt(c, 0.3, OvGePoint3d(9, 9, 9), 1), Vorn::eOK);
  EXPECT_EQ(modelerSplineRemoveControlPointAt(c, 2), Vorn::eOK);
  EXPECT_EQ(modelerGetNumControlPoints(c), 6);
  // Compared exactly and without a tolerance, as the curve must not have been touched at all.
  EXPECT_EQ(at(c, 0.3), before);
}

}  // namespace
