// Splines: made from fit points, control points, ellipses and spline bodies;
// their fit data read, edited, re-read, purged and used again; their control
// data read and edited by rebuilding; and splines split where their tangent
// breaks.
#include <cmath>
#include <numbers>
#include <vector>

#include "host/genurbcurve3d.h"
#include "kernel/construct.h"
#include "solidbridge/attsplin.h"
#include "solidbridge/crvacis.h"
#include "solidbridge/crvutil.h"
#include "solidbridge/iswhat.h"
#include "solidbridge/tests/kernel_bodies.h"

namespace {

using standin::kernel::test::fail_next_call;
constexpr double kPi = std::numbers::pi;

// The x of each point equals its index, so a test can tell from x alone which point it was given.
// The last point leaves the xy plane.
OvArray<OvGePoint3d> fivePoints() {
  OvArray<OvGePoint3d> pts;
  pts.append(OvGePoint3d(0, 0, 0));
  pts.append(OvGePoint3d(1, 1, 0));
  pts.append(OvGePoint3d(2, 0, 0));
  pts.append(OvGePoint3d(3, -1, 0));
  pts.append(OvGePoint3d(4, 0, 1));
  return pts;
}

double gap(const OvGePoint3d& a, const OvGePoint3d& b) {
  return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

// Shared ground for the spline tests. Curves given to held are owned by the fixture, and errors go
// to a record that tests read back.
class Splines : public KernelBodiesTest {
 protected:
  void SetUp() override {
    KernelBodiesTest::SetUp();
    // Routes modeller errors into sbtest::record(), where the failure tests count them and look at
    // their context.
    modelerSetErrFunc(sbtest::reportError);
  }
  // Curves the test swaps are deleted at its end through this pointer.
  ENTITY*& held(ENTITY* e) {
    // The reference points into held_, so a curve swapped through it is the one TearDown deletes.
    // Another push_back may move the elements and leave the reference dangling, so a test must
    // finish with one reference before it holds the next curve.
    held_.push_back(e);
    return held_.back();
  }
  void TearDown() override {
    // Held curves go before the base fixture is torn down. Null entries, left by a failed
    // creation, are skipped.
    for (ENTITY* e : held_)
      if (e) modelerDeleteEntity(e);
    held_.clear();
    KernelBodiesTest::TearDown();
  }
  ENTITY* sixPointCubic() {
    OvArray<OvGePoint3d> pts;
    for (auto p : {OvGePoint3d(0, 0, 0), OvGePoint3d(1, 2, 0), OvGePoint3d(2, 2, 0), OvGePoint3d(3, 0, 0),
                   OvGePoint3d(4, 0, 1), OvGePoint3d(5, 1, 1)})
      pts.append(p);
    // Six points of degree 3 need 6 + 3 + 1 = 10 knots. Four equal knots at each end make the
    // curve start at the first point and end at the last, and the single knots at 1/3 and 2/3 give
    // three spans. The caller has to hold the result.
    const double k[] = {0, 0, 0, 0, 1.0 / 3, 2.0 / 3, 1, 1, 1, 1};
    OvGeKnotVector knots(10, k);
    return modelerCreateSplineFromControlPts(3, 0, 0, 0, pts, knots, OvArray<double>(), 1e-12);
  }
  std::vector<ENTITY*> held_;
};

// --- fit data -------------------------------------------------------------------

TEST_F(Splines, FitDataLifeCycle) {
  ENTITY*& c = held(modelerCreateSplineFromFitPts(fivePoints(), 0, 0, OvGeVector3d(0, 0, 0), OvGeVector3d(1, 0, 0)));
  ASSERT_TRUE(c);
  EXPECT_EQ(modelerHasFitData(c), 1);
  EXPECT_EQ(modelerGetNumFitPoints(c), 5);
  // Starts away from zero, so that reading zeros afterwards shows the tangent was written.
  OvGeVector3d start(9, 9, 9), end;
  EXPECT_EQ(modelerGetFitTangents(c, start, end), 1);
  EXPECT_EQ(start.x, 0);  // the zero start tangent is kept
  EXPECT_EQ(start.y, 0);
  EXPECT_EQ(end.x, 1);
  OvGePoint3d p(7, 7, 7);
  // One past the last index returns the count, 5, just as a good index does, but leaves p alone. A
  // negative index returns 0. The return value by itself thus doesn't prove that a point was read.
  EXPECT_EQ(modelerGetInterpPoint(c, 5, p), 5);
  EXPECT_EQ(p.x, 7);
  EXPECT_EQ(modelerGetInterpPoint(c, -1, p), 0);
  EXPECT_EQ(p.x, 7);
  EXPECT_EQ(modelerGetInterpPoint(c, 2, p), 5);
  EXPECT_EQ(p.x, 2);
  OvArray<OvGePoint3d> all;
  double tol = -1;
  int given = 0;
  EXPECT_EQ(modelerGetAllFitData(c, all, tol, given, start, end), 5);
  // The second call appends its five points to the first five, giving ten, while still returning
  // 5.
  EXPECT_EQ(modelerGetAllFitData(c, all, tol, given, start, end), 5);
  EXPECT_EQ(all.length(), 10);
  EXPECT_EQ(given, 1);
  EXPECT_EQ(tol, 0);

  // Edits, with bad indices refused.
  EXPECT_EQ(modelerSetInterpPoint(c, 5, OvGePoint3d(1, 2, 3)), 0);
  EXPECT_EQ(modelerSetInterpPoint(c, -1, OvGePoint3d(1, 2, 3)), 0);
  EXPECT_EQ(modelerSetFitTolerance(c, 0.25), 1);
  modelerGetFitTolerance(c, tol);
  EXPECT_EQ(tol, 0.25);
  // The tolerance goes back to 0 before the curve is interpolated again, since the new curve is
  // expected to hit the edited point to within 1e-9.
  EXPECT_EQ(modelerSetFitTolerance(c, 0), 1);
  EXPECT_EQ(modelerSetInterpPoint(c, 1, OvGePoint3d(1, 3, 0)), 1);

  // Re-interpolation makes a new curve through the edited point, the old one deleted.
  ENTITY* before = c;
  // The call replaces the pointer in place. As c refers to the fixture's entry, the new curve is
  // the one deleted at the end.
  EXPECT_EQ(modelerReInterpSplineCurve(c), 1);
  EXPECT_NE(c, before);
  EXPECT_EQ(modelerHasFitData(c), 1);
  OvGePoint3d closest;
  double t = 0;
  modelerClosestPtToCurve(c, OvGePoint3d(1, 3, 0), closest, t, 0);
  EXPECT_LT(gap(closest, OvGePoint3d(1, 3, 0)), 1e-9);

  // Update from the curve: the points at its distinct knots and its end derivatives.
  EXPECT_EQ(modelerSetInterpPoint(c, 3, OvGePoint3d(50, 50, 50)), 1);
  EXPECT_EQ(modelerUpdateSplineDefnData(c), 1);
  // The getter appends, so without this the indices below would read points from the earlier
  // calls.
  all.setLogicalLength(0);
  modelerGetAllFitData(c, all, tol, given, start, end);
  EXPECT_LT(gap(all[3], OvGePoint3d(3, -1, 0)), 1e-9);
  EXPECT_LT(gap(all[1], OvGePoint3d(1, 3, 0)), 1e-9);
  double lo = 0, hi = 0;
  modelerGetCurveParams(c, lo, hi);
  OvGePoint3d at;
  OvGeVector3d d0, d1;
  // The tangents read back must be the curve's own first derivatives at its two ends, in length as
  // well as direction.
  modelerEvalCurve(c, lo, at, &d0, nullptr);
  modelerEvalCurve(c, hi, at, &d1, nullptr);
  EXPECT_NEAR(start.x, d0.x, 1e-9);
  EXPECT_NEAR(end.y, d1.y, 1e-9);

  // Purge, then the queries find nothing (and print 8133 where they say so).
  EXPECT_EQ(modelerPurgeSplineDefnData(c), 1);
  EXPECT_EQ(modelerHasFitData(c), 0);
  // Purging again still succeeds with nothing left to purge, whereas interpolating again fails
  // because there are no points to work from.
  EXPECT_EQ(modelerPurgeSplineDefnData(c), 1);
  EXPECT_EQ(modelerReInterpSplineCurve(c), 0);
}

TEST_F(Splines, MissingFitDataGivesZeroWithTheMessageOnlyFromTheGetters) {
  // A spline made from control points has no fit data, so it serves as the curve for which these
  // calls find nothing.
  ENTITY*& c = held(sixPointCubic());
  ASSERT_TRUE(c);
  // Clears earlier output so that the counts below cover only the calls in this test.
  sbtest::record().printed.clear();
  EXPECT_EQ(modelerGetNumFitPoints(c), 0);
  EXPECT_EQ(modelerHasFitData(c), 0);
  EXPECT_TRUE(sbtest::record().printed.empty());
  double tol = 3;
  // This getter prints one message and leaves tol at 3. The count and presence queries above print
  // nothing.
  EXPECT_EQ(modelerGetFitTolerance(c, tol), 0);
  EXPECT_EQ(tol, 3);
  ASSERT_EQ(sbtest::record().printed.size(), 1u);
  EXPECT_EQ(sbtest::record().printed[0].format, u"%s");
  EXPECT_EQ(sbtest::record().printed[0].text, modelerMessageText(8133));
  // The setter and the update also return 0, but silently, so the printed count stays at one.
  EXPECT_EQ(modelerSetFitTolerance(c, 1), 0);
  EXPECT_EQ(modelerUpdateSplineDefnData(c), 0);
  EXPECT_EQ(sbtest::record().printed.size(), 1u);
  EXPECT_EQ(modelerHasFitData(nullptr), 0);
}

TEST_F(Splines, EndTangentFromFourPoints) {
  OvGeVector3d t(5, 5, 5);
  // Points on a line at equal steps: the tangent is the line's direction times its length.
  EXPECT_EQ(modelerCalculateEndTangent(OvGePoint3d(0, 0, 0), OvGePoint3d(1, 0, 0), OvGePoint3d(2, 0, 0),
                                       OvGePoint3d(3, 0, 0), t),
            Vorn::eOK);
  // Three steps of length 1 give a tangent of length 3, the span of all four points and not of a
  // single step.
  EXPECT_NEAR(t.x, 3, 1e-9);
  EXPECT_NEAR(t.y, 0, 1e-12);
  // Reset so that the check after the failure can tell an untouched vector from a written one.
  // Here the first two points coincide.
  t = OvGeVector3d(5, 5, 5);
  EXPECT_EQ(modelerCalculateEndTangent(OvGePoint3d(0, 0, 0), OvGePoint3d(0, 0, 0), OvGePoint3d(2, 0, 0),
                                       OvGePoint3d(3, 0, 0), t),
            Vorn::eGeneralModelingFailure);
  EXPECT_EQ(t.x, 5);
}

TEST_F(Splines, UnshareKeepsTheCurveAndReportsAFailure) {
  ENTITY*& c = held(sixPointCubic());
  const double before = modelerCurveLength(c, 0, 1);
  modelerUnshareSplineData(c);
  EXPECT_NEAR(modelerCurveLength(c, 0, 1), before, 1e-12);
  // Makes the named kernel call fail once. The result of the unshare call isn't looked at here, so
  // the failure is seen through the error record. The single entry also shows that the first,
  // successful call reported nothing.
  fail_next_call("api_mk_ed_bs3_curve", get_kernel_api_errmod().message_code(2));
  modelerUnshareSplineData(c);
  ASSERT_EQ(sbtest::record().reported.size(), 1u);
  EXPECT_EQ(sbtest::record().reported[0].context, modelerMessageText(8137));
}

// --- creation -----------------------------------------------------------------------

TEST_F(Splines, CreationFromControlPointsEllipsesAndBodies) {
  OvArray<OvGePoint3d> pts;
  pts.append(OvGePoint3d(0, 0, 0));
  pts.append(OvGePoint3d(1, 1, 0));
  pts.append(OvGePoint3d(2, 0, 0));
  const double k[] = {0, 0, 0, 1, 1, 1};
  OvArray<double> tooFew;
  // One weight for three control points. The six knots are right for degree 2, 3 + 2 + 1, so the
  // weights are what makes the creation return null.
  tooFew.append(1);
  EXPECT_EQ(modelerCreateSplineFromControlPts(2, 1, 0, 0, pts, OvGeKnotVector(6, k), tooFew, 1e-12), nullptr);

  // The major axis is 2 along x and the ratio 0.5 makes the minor axis 1 along y, so a quarter
  // turn runs from (2, 0, 0) to (0, 1, 0).
  ENTITY*& arc = held(modelerCreateSplineEllipse(OvGePoint3d(0, 0, 0), OvGeVector3d(0, 0, 1), OvGeVector3d(2, 0, 0),
                                                 0.5, 0, kPi / 2));
  ASSERT_TRUE(arc);
  OvGePoint3d s, e;
  modelerGetCurveEnds(arc, s, e);
  EXPECT_LT(gap(s, OvGePoint3d(2, 0, 0)), 1e-9);
  EXPECT_LT(gap(e, OvGePoint3d(0, 1, 0)), 1e-9);

  // A line body is no spline: null, the body left alone.
  EDGE* l = nullptr;
  ASSERT_TRUE(api_mk_ed_line(position(0, 0, 0), position(1, 0, 0), l).ok());
  keep(l->owning_body());
  EXPECT_EQ(modelerCreateSplineFromBody(l->owning_body(), 1, 0, 0), nullptr);
  EXPECT_FALSE(l->owning_body()->is_lost());

  // A copy of a fitted spline takes its fit data along.
  ENTITY* fitted = modelerCreateSplineFromFitPts(fivePoints(), 0, 0, OvGeVector3d(), OvGeVector3d());
  ASSERT_TRUE(fitted);
  EXPECT_EQ(isSpline(fitted), 1);
  ENTITY*& copy = held(modelerCreateSplineFromBody(static_cast<BODY*>(fitted), 1, 0, 0));
  ASSERT_TRUE(copy);
  EXPECT_EQ(modelerGetNumFitPoints(copy), 5);

  // As a host NURBS curve trimmed to the source's vertices.
  auto* nurbs = reinterpret_cast<OvGeNurbCurve3d*>(modelerCreateSplineFromBody(static_cast<BODY*>(copy), 0, 1, -1.0));
  ASSERT_TRUE(nurbs);
  EXPECT_LT(gap(nurbs->startPoint(), OvGePoint3d(0, 0, 0)), 1e-9);
  EXPECT_LT(gap(nurbs->endPoint(), OvGePoint3d(4, 0, 1)), 1e-9);
  delete nurbs;
}

// --- control data --------------------------------------------------------------------

TEST_F(Splines, ControlDataQueries) {
  ENTITY*& c = held(sixPointCubic());
  EXPECT_EQ(modelerGetOrder(c), 4);
  EXPECT_EQ(modelerGetNumControlPoints(c), 6);
  OvGePoint3d p(9, 9, 9);
  // A successful read returns the index plus one, so index 1 gives 2. Index 6 is past the end, yet
  // it yields the last point and returns 6. A negative index returns 0 and leaves p as it was.
  EXPECT_EQ(modelerGetControlPoint(c, 1, p), 2);
  EXPECT_LT(gap(p, OvGePoint3d(1, 2, 0)), 1e-12);
  EXPECT_EQ(modelerGetControlPoint(c, 6, p), 6);
  EXPECT_LT(gap(p, OvGePoint3d(5, 1, 1)), 1e-12);
  p = OvGePoint3d(9, 9, 9);
  EXPECT_EQ(modelerGetControlPoint(c, -1, p), 0);
  EXPECT_EQ(p.x, 9);
  // The spline is non-rational, and -1 tells that apart from a real weight.
  EXPECT_EQ(modelerGetWeight(c, 0), -1.0);
  EXPECT_EQ(modelerSplineCurveIsPeriodic(c), 0);
  // A body that is no spline gives a count of zero.
  EXPECT_EQ(modelerGetNumControlPoints(box()), 0);
}

TEST_F(Splines, EditsRebuildAndSwapTheCurve) {
  ENTITY*& c = held(sixPointCubic());
  ENTITY* old = c;
  // Writing is stricter than reading: index 6 is refused with -1 here, although the getter accepts
  // it as the last point.
  EXPECT_EQ(modelerSetControlPoint(c, 6, OvGePoint3d()), -1);
  EXPECT_EQ(c, old);
  EXPECT_EQ(modelerSetControlPoint(c, 2, OvGePoint3d(2, 5, 0)), 1);
  EXPECT_NE(c, old);
  OvGePoint3d p;
  modelerGetControlPoint(c, 2, p);
  EXPECT_LT(gap(p, OvGePoint3d(2, 5, 0)), 1e-12);

  EXPECT_EQ(modelerSetWeight(c, -1, 2), -1);
  // Giving one point a weight makes the curve rational, and the other points then read 1 where
  // they read -1 before.
  EXPECT_EQ(modelerSetWeight(c, 3, 2.5), 1);
  const double expected[] = {1, 1, 1, 2.5, 1, 1};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(modelerGetWeight(c, i), expected[i]) << i;

  // Knot insertion keeps the shape; at an existing knot through the second try.
  OvGePoint3d before, after;
  // Sampled after the edits above, because those change the shape. The steps from here on must
  // keep it.
  modelerEvalCurve(c, 0.4, before, nullptr, nullptr);
  // Each insertion adds one control point, so the count goes from 6 to 7 to 8.
  EXPECT_EQ(modelerInsertKnotAtParam(c, 0.5), 1);
  EXPECT_EQ(modelerGetNumControlPoints(c), 7);
  EXPECT_EQ(modelerInsertKnotAtParam(c, 1.0 / 3), 1);
  EXPECT_EQ(modelerGetNumControlPoints(c), 8);
  modelerEvalCurve(c, 0.4, after, nullptr, nullptr);
  EXPECT_LT(gap(before, after), 1e-9);

  // Elevation: below the order refused; to the same order an equal new curve.
  EXPECT_EQ(modelerElevateOrder(c, 3), -1);
  // Taken again so that the next check shows that asking for the present order still swaps in a
  // new entity.
  old = c;
  EXPECT_EQ(modelerElevateOrder(c, 4), 1);
  EXPECT_NE(c, old);
  EXPECT_EQ(modelerGetNumControlPoints(c), 8);
  EXPECT_EQ(modelerElevateOrder(c, 6), 1);
  EXPECT_EQ(modelerGetOrder(c), 6);
  modelerEvalCurve(c, 0.4, after, nullptr, nullptr);
  EXPECT_LT(gap(before, after), 1e-9);
}

TEST_F(Splines, FailedRebuildKeepsTheCurveAndGivesOne) {
  ENTITY*& c = held(sixPointCubic());
  ENTITY* old = c;
  // The rebuild fails inside the kernel. The edit still returns 1, the old curve stays with its
  // point at (2, 2, 0), and one error is reported, so a return of 1 doesn't prove that the edit
  // took effect.
  fail_next_call("api_mk_ed_int_ctrlpts", get_kernel_api_errmod().message_code(2));
  EXPECT_EQ(modelerSetControlPoint(c, 2, OvGePoint3d(2, 5, 0)), 1);
  EXPECT_EQ(c, old);
  OvGePoint3d p;
  modelerGetControlPoint(c, 2, p);
  EXPECT_LT(gap(p, OvGePoint3d(2, 2, 0)), 1e-12);
  EXPECT_EQ(sbtest::record().reported.size(), 1u);
}

// --- C1 splits -------------------------------------------------------------------------

class C1Splits : public Splines {
 protected:
  // Two cubic segments meeting at a right angle at parameter 0.5.
  ENTITY* corner() {
    OvArray<OvGePoint3d> pts;
    for (auto p : {OvGePoint3d(0, 0, 0), OvGePoint3d(1, 0, 0), OvGePoint3d(2, 0, 0), OvGePoint3d(3, 0, 0),
                   OvGePoint3d(3, 1, 0), OvGePoint3d(3, 2, 0), OvGePoint3d(3, 3, 0)})
      pts.append(p);
    // The knot 0.5 appears three times in a cubic, which leaves the curve joined but not smooth
    // there. It passes through the fourth point, (3, 0, 0), arriving along x and leaving along y.
    // Seven points need 7 + 3 + 1 = 11 knots.
    const double k[] = {0, 0, 0, 0, 0.5, 0.5, 0.5, 1, 1, 1, 1};
    return modelerCreateSplineFromControlPts(3, 0, 0, 0, pts, OvGeKnotVector(11, k), OvArray<double>(), 1e-12);
  }
};

TEST_F(C1Splits, CornerSplitsIntoTwoSmoothPieces) {
  ENTITY*& c = held(corner());
  int discontinuous = 0;
  BODY* wire = nullptr;
  EXPECT_EQ(modelerC1DiscontinuousEdgeToWireBody(entityToEdge(c), 0, discontinuous, wire), Vorn::eOK);
  EXPECT_EQ(discontinuous, 1);
  ASSERT_TRUE(wire);
  keep(wire);
  EDGE* first = nullptr;
  EDGE* last = nullptr;
  ASSERT_EQ(getWireEnds(wire, first, last), 2);
  // The pieces keep the parameters of the source curve, 0 to 0.5 and 0.5 to 1, rather than each
  // starting from zero.
  EXPECT_NEAR(first->start_param(), 0, 1e-12);
  EXPECT_NEAR(first->end_param(), 0.5, 1e-12);
  EXPECT_NEAR(last->start_param(), 0.5, 1e-12);
  EXPECT_NEAR(last->end_param(), 1, 1e-12);

  // With the flag set the call reports the break but builds nothing, and it resets wire to null
  // although it held the earlier body.
  EXPECT_EQ(modelerC1DiscontinuousEdgeToWireBody(entityToEdge(c), 1, discontinuous, wire), Vorn::eOK);
  EXPECT_EQ(discontinuous, 1);
  EXPECT_EQ(wire, nullptr);
}

TEST_F(C1Splits, SmoothSplinesAndFailures) {
  ENTITY*& smooth = held(sixPointCubic());
  // Both outputs start with the opposite of what is expected, so the checks show that a smooth
  // curve resets them.
  int discontinuous = 1;
  BODY* wire = box();
  EXPECT_EQ(modelerC1DiscontinuousEdgeToWireBody(entityToEdge(smooth), 0, discontinuous, wire), Vorn::eOK);
  EXPECT_EQ(discontinuous, 0);
  EXPECT_EQ(wire, nullptr);
  ENTITY* result = smooth;
  EXPECT_EQ(modelerFixWireIfC1Discontinuous(smooth, result, 1), Vorn::eOK);
  EXPECT_EQ(result, smooth);

  ENTITY*& c = held(corner());
  // A failed smoothness check is returned as an error, unlike the failed wire below, which returns
  // eOK. A caller therefore has to test wire as well as the status.
  fail_next_call("api_check_cur_smoothness", get_kernel_api_errmod().message_code(2));
  EXPECT_EQ(modelerC1DiscontinuousEdgeToWireBody(entityToEdge(c), 0, discontinuous, wire),
            Vorn::eGeneralModelingFailure);
  ASSERT_EQ(sbtest::record().reported.size(), 1u);
  EXPECT_EQ(sbtest::record().reported[0].context, u"");
  // A failed wire: 0 with no wire, the pieces deleted.
  fail_next_call("api_make_ewire", get_kernel_api_errmod().message_code(2));
  EXPECT_EQ(modelerC1DiscontinuousEdgeToWireBody(entityToEdge(c), 0, discontinuous, wire), Vorn::eOK);
  EXPECT_EQ(discontinuous, 1);
  EXPECT_EQ(wire, nullptr);
}

TEST_F(C1Splits, FixWireReplacesTheCurveWhenAskedTo) {
  // The curve isn't held at creation because the call may put another entity in its place. Only
  // the result is given to the fixture.
  ENTITY* c = corner();
  ENTITY* result = nullptr;
  EXPECT_EQ(modelerFixWireIfC1Discontinuous(c, result, 1), Vorn::eOK);
  ASSERT_TRUE(result);
  held(result);
  EDGE* first = nullptr;
  EDGE* last = nullptr;
  EXPECT_EQ(getWireEnds(result, first, last), 2);
}

}  // namespace
