// Where curves meet lines, arcs, other curves and themselves, against closed
// forms; the kinds of the segments beside each point on a line; failures.
#include <algorithm>
#include <cmath>

#include "solidbridge/crvgeometry.h"
#include "solidbridge/tests/spline_fixture.h"

namespace {

// Fixture for intersection tests. The helpers build circles and splines whose crossings can be
// worked out by hand, and the tests compare points, parameters on both curves and the kinds of the
// segments beside each point. The intersection calls append to the list they are given and return
// how many points they added, so most tests check both numbers.
class CurveIntersections : public SplineFixture {
 protected:
  // A full circle of radius r about the point, in the xy plane, as a wire body.
  ENTITY* circleAt(double r, OvGePoint3d centre = OvGePoint3d(0, 0, 0)) {
    // The major axis lies along +x and the ratio is 1, so the parameter of a point is its angle
    // from +x about the centre. The expected parameters throughout rely on this.
    return held(modelerCreateEllipse(centre, OvGeVector3d(0, 0, 1), OvGeVector3d(r, 0, 0), 1, 0, 2 * kPi, 1));
  }
  // The parabola y = x^2 for x in [-1, 1]: a quadratic over [0, 1].
  ENTITY* parabola() {
    // These are control points, not points on the curve: the middle one is at y = -1. With x = 2t
    // - 1 the three quadratic terms add up to 4t^2 - 4t + 1, which is x^2.
    OvArray<OvGePoint3d> pts;
    for (auto p : {OvGePoint3d(-1, 1, 0), OvGePoint3d(0, -1, 0), OvGePoint3d(1, 1, 0)}) pts.append(p);
    const double k[] = {0, 0, 0, 1, 1, 1};
    return held(modelerCreateSplineFromControlPts(2, 0, 0, 0, pts, OvGeKnotVector(6, k), OvArray<double>(), 1e-12));
  }
  // Degree 1 needs two more knots than points: four for two points, five for three.
  ENTITY* polylineSpline(std::initializer_list<OvGePoint3d> points, std::initializer_list<double> knots) {
    OvArray<OvGePoint3d> pts;
    for (auto p : points) pts.append(p);
    std::vector<double> k(knots);
    return held(modelerCreateSplineFromControlPts(1, 0, 0, 0, pts, OvGeKnotVector(static_cast<int>(k.size()), k.data()),
                                                  OvArray<double>(), 1e-12));
  }
  int reports() const { return static_cast<int>(sbtest::record().reported.size()); }
};

// Brings atan2 into the circle's range from 0 to 2 pi. Straight down, (0, -1), gives -pi/2 and so
// becomes 3 pi/2.
double angleOf(double x, double y) {
  double a = std::atan2(y, x);
  return a < 0 ? a + 2 * kPi : a;
}

TEST_F(CurveIntersections, LineAcrossACircleMeetsItWhereTheClosedFormSays) {
  struct Case {
    double r, b;
  };
  // Each |b| is below r, so there are two crossings. The last case almost touches: x is only about
  // 0.126.
  for (const Case c : {Case{1, 0.5}, Case{2, -1.2}, Case{3.5, 0}, Case{0.8, 0.79}}) {
    SCOPED_TRACE(testing::Message() << "r " << c.r << " b " << c.b);
    ENTITY* circle = circleAt(c.r);
    CurveIntxnPtList list;
    const OvGePoint3d from(-2 * c.r, c.b, 0), to(2 * c.r, c.b, 0);
    ASSERT_EQ(modelerIntersectCurveLine(circle, from, to, list, nullptr), 2);
    ASSERT_EQ(list.length(), 2);
    const double x = std::sqrt(c.r * c.r - c.b * c.b);
    for (int i = 0; i < 2; ++i) {
      const auto& e = list.at(i);
      // Points come in the order of the circle's parameter, not of x. For b = 0.5 the right point
      // has the smaller angle and comes first; for b = -1.2 the left one does, at about 3.79
      // against 5.64.
      const double expectX = (angleOf(x, c.b) < angleOf(-x, c.b)) == (i == 0) ? x : -x;
      EXPECT_NEAR(e.point.x, expectX, 1e-7);
      EXPECT_NEAR(e.point.y, c.b, 1e-7);
      EXPECT_NEAR(e.param1, angleOf(expectX, c.b), 1e-7);
      EXPECT_NEAR(e.param2, expectX + 2 * c.r, 1e-7);  // the line's length from its start
      // No normal was passed, so there is no side to judge by and neither curve gets segment
      // kinds.
      EXPECT_FALSE(e.hasTypes1);
      EXPECT_FALSE(e.hasTypes2);
    }
    EXPECT_LT(list.at(0).param1, list.at(1).param1);
  }
  EXPECT_EQ(reports(), 0);
}

TEST_F(CurveIntersections, TwoCirclesMeetOnTheirRadicalLine) {
  struct Case {
    double r1, r2, d;
  };
  for (const Case c : {Case{1, 1, 1}, Case{2, 1.5, 3}, Case{1, 3, 2.5}}) {
    SCOPED_TRACE(testing::Message() << c.r1 << " " << c.r2 << " " << c.d);
    ENTITY* a = circleAt(c.r1);
    ENTITY* b = circleAt(c.r2, OvGePoint3d(c.d, 0, 0));
    // Subtracting one circle's equation from the other leaves this x. Radii 2 and 1.5 at distance
    // 3 give 10.75 / 6, about 1.79.
    const double x = (c.d * c.d - c.r2 * c.r2 + c.r1 * c.r1) / (2 * c.d);
    const double y = std::sqrt(c.r1 * c.r1 - x * x);
    // Both functions must give the same answers here, though only the first reports kernel
    // failures, as a later test shows.
    for (auto intersect : {&modelerIntersectCurveCurve, &modelerIntersectCurveCurve2}) {
      CurveIntxnPtList list;
      ASSERT_EQ(intersect(a, b, list), 2);
      double ys[2];
      for (int i = 0; i < 2; ++i) {
        const auto& e = list.at(i);
        EXPECT_NEAR(e.point.x, x, 1e-7);
        ys[i] = e.point.y;
        EXPECT_NEAR(e.param1, angleOf(x, e.point.y), 1e-7);
        // The second circle measures its angle from its own centre, so x is taken relative to d.
        EXPECT_NEAR(e.param2, angleOf(x - c.d, e.point.y), 1e-7);
      }
      // The order of the two points isn't assumed; the larger and smaller y are compared instead.
      EXPECT_NEAR(std::max(ys[0], ys[1]), y, 1e-7);
      EXPECT_NEAR(std::min(ys[0], ys[1]), -y, 1e-7);
    }
  }
}

TEST_F(CurveIntersections, ParabolaSplineCrossesAHorizontalLineAtRootsOfC) {
  ENTITY* p = parabola();
  // With c below 1 both roots lie inside the parabola's range. For c = 0.25 they are x = -0.5 and
  // 0.5, at t = 0.25 and 0.75.
  for (double c : {0.04, 0.25, 0.81}) {
    CurveIntxnPtList list;
    ASSERT_EQ(modelerIntersectCurveLine(p, OvGePoint3d(-2, c, 0), OvGePoint3d(2, c, 0), list, nullptr), 2);
    EXPECT_NEAR(list.at(0).point.x, -std::sqrt(c), 1e-7);
    EXPECT_NEAR(list.at(1).point.x, std::sqrt(c), 1e-7);
    // x = 2t - 1 on the spline.
    EXPECT_NEAR(list.at(0).param1, (1 - std::sqrt(c)) / 2, 1e-7);
    EXPECT_NEAR(list.at(1).param1, (1 + std::sqrt(c)) / 2, 1e-7);
  }
}

TEST_F(CurveIntersections, FigureEightCrossesItselfAtItsCentre) {
  OvArray<OvGePoint3d> fit;
  for (int i = 0; i <= 40; ++i) {
    // t runs from -0.5 to pi + 0.5 and the curve passes the origin at t = 0 and again at t = pi.
    // The extra half at each end makes those two passes a real crossing, not a meeting of end
    // points.
    const double t = -0.5 + i * (kPi + 1) / 40;
    fit.append(OvGePoint3d(std::sin(t), std::sin(2 * t) / 2, 0));
  }
  ENTITY* eight = held(modelerCreateSplineFromFitPts(fit, 0, 0, OvGeVector3d(), OvGeVector3d()));
  ASSERT_NE(eight, nullptr);
  CurveIntxnPtList list;
  ASSERT_EQ(modelerIntersectCurveWithSelf(eight, list), 1);
  const auto& e = list.at(0);
  // The loose tolerance allows for the spline only approximating the sine curve between its fit
  // points.
  EXPECT_NEAR(e.point.x, 0, 1e-3);
  EXPECT_NEAR(e.point.y, 0, 1e-3);
  EXPECT_LT(e.param1, e.param2);
  // Much tighter than the check against the origin: wherever the crossing lies, both parameters
  // must lead to the same point.
  EXPECT_LT(gap(at(eight, e.param1), at(eight, e.param2)), 1e-6);
  EXPECT_EQ(e.types1[0], kCurveSegUndecided);
  EXPECT_EQ(e.types1[1], kCurveSegUndecided);
  // A spline that does not cross itself, and curves that are no splines.
  CurveIntxnPtList none;
  // The same list is used for all three calls, so the length check at the end covers them
  // together.
  EXPECT_EQ(modelerIntersectCurveWithSelf(parabola(), none), 0);
  EXPECT_EQ(modelerIntersectCurveWithSelf(circleAt(1), none), 0);
  EXPECT_EQ(modelerIntersectCurveWithSelf(nullptr, none), 0);
  EXPECT_EQ(none.length(), 0);
}

TEST_F(CurveIntersections, OverlapsAreSkippedBetweenCurvesAndKeptAsCoincidentWithinOne) {
  // The first spline covers x from 0 to 2 and the second 1 to 3. They share a whole stretch and no
  // isolated point, which between two curves gives nothing.
  ENTITY* a = polylineSpline({OvGePoint3d(0, 0, 0), OvGePoint3d(2, 0, 0)}, {0, 0, 1, 1});
  ENTITY* b = polylineSpline({OvGePoint3d(1, 0, 0), OvGePoint3d(3, 0, 0)}, {0, 0, 1, 1});
  CurveIntxnPtList list;
  EXPECT_EQ(modelerIntersectCurveCurve(a, b, list), 0);
  EXPECT_EQ(list.length(), 0);
  // A spline that runs out and back over its own stretch from x = 1 to 2.
  ENTITY* fold = polylineSpline({OvGePoint3d(0, 0, 0), OvGePoint3d(2, 0, 0), OvGePoint3d(1, 0, 0)}, {0, 0, 1, 2, 2});
  // The list is still empty here, so the number returned must equal its length.
  const int n = modelerIntersectCurveWithSelf(fold, list);
  ASSERT_EQ(n, list.length());
  // The overlap's ends (1, 0) and (2, 0), each with its coincident side.
  std::vector<double> ends;
  // How many entries the overlap gives is left open; each must be marked coincident on at least
  // one side, and repeated ends are merged below.
  for (int i = 0; i < list.length(); ++i) {
    const auto& e = list.at(i);
    EXPECT_EQ(e.types1[0] == kCurveSegCoincident || e.types1[1] == kCurveSegCoincident, true);
    EXPECT_EQ(e.types1[0], e.types2[0]);
    EXPECT_EQ(e.types1[1], e.types2[1]);
    ends.push_back(e.point.x);
  }
  // Sorting comes first because unique only drops neighbours; values closer than 1e-7 count as the
  // same end.
  std::sort(ends.begin(), ends.end());
  ends.erase(std::unique(ends.begin(), ends.end(), [](double a, double b) { return std::fabs(a - b) < 1e-7; }),
             ends.end());
  ASSERT_EQ(ends.size(), 2u);
  EXPECT_NEAR(ends[0], 1, 1e-7);
  EXPECT_NEAR(ends[1], 2, 1e-7);
}

TEST_F(CurveIntersections, SidesOfALineFollowTheCrossingDirection) {
  ENTITY* circle = circleAt(1);
  const OvGeVector3d normal(0, 0, 1);  // side = z x (line direction +x) = +y
  struct Case {
    double y;
    // Index 0 is the segment before the point and index 1 the one after it, in the circle's
    // direction.
    CurveSegIntType first[2], second[2];
  };
  // Counter-clockwise: the right point is entered from below and left above.
  for (const Case c : {Case{0.5, {kCurveSegOnOtherSide, kCurveSegOnSide}, {kCurveSegOnSide, kCurveSegOnOtherSide}},
                       Case{-0.5, {kCurveSegOnOtherSide, kCurveSegOnSide}, {kCurveSegOnSide, kCurveSegOnOtherSide}}}) {
    CurveIntxnPtList list;
    ASSERT_EQ(modelerIntersectCurveLine(circle, OvGePoint3d(-2, c.y, 0), OvGePoint3d(2, c.y, 0), list, &normal), 2);
    // Picked by the sign of x because the order changes: at y = -0.5 the left point, at 7 pi/6,
    // precedes the right one at 11 pi/6.
    const auto& right = list.at(0).point.x > 0 ? list.at(0) : list.at(1);
    const auto& left = list.at(0).point.x > 0 ? list.at(1) : list.at(0);
    EXPECT_TRUE(right.hasTypes1);
    // The kinds describe the curve relative to the line, so the line's own entry stays without
    // any.
    EXPECT_FALSE(right.hasTypes2);
    EXPECT_EQ(right.types1[0], c.first[0]);
    EXPECT_EQ(right.types1[1], c.first[1]);
    EXPECT_EQ(left.types1[0], c.second[0]);
    EXPECT_EQ(left.types1[1], c.second[1]);
  }
}

TEST_F(CurveIntersections, TangentLineGetsTouchingSidesFromTheBending) {
  ENTITY* circle = circleAt(1);
  const OvGeVector3d normal(0, 0, 1);
  struct Case {
    double y;
    CurveSegIntType kind;
  };
  // Below the top the circle bends away from +y; above the bottom towards it.
  for (const Case c : {Case{1, kCurveSegOnOtherSideTouching}, Case{-1, kCurveSegOnSideTouching}}) {
    CurveIntxnPtList list;
    ASSERT_EQ(modelerIntersectCurveLine(circle, OvGePoint3d(-2, c.y, 0), OvGePoint3d(2, c.y, 0), list, &normal), 1);
    // Near a tangent point the circle's height changes by about x^2 / 2, so an x that is off by
    // 1e-5 changes y by only 5e-11. That is why x gets a looser tolerance than y.
    EXPECT_NEAR(list.at(0).point.x, 0, 1e-5);
    EXPECT_NEAR(list.at(0).point.y, c.y, 1e-7);
    EXPECT_EQ(list.at(0).types1[0], c.kind);
    EXPECT_EQ(list.at(0).types1[1], c.kind);
  }
}

TEST_F(CurveIntersections, EndsOfCurvesLeaveNoSegmentUnlessClosed) {
  const OvGeVector3d normal(0, 0, 1);
  // Through the open parabola's start (-1, 1): nothing before it.
  CurveIntxnPtList open;
  ASSERT_EQ(modelerIntersectCurveLine(parabola(), OvGePoint3d(-1, 2, 0), OvGePoint3d(-1, 0, 0), open, &normal), 1);
  EXPECT_NEAR(open.at(0).param1, 0, 1e-7);
  EXPECT_EQ(open.at(0).types1[0], kCurveSegNone);
  // Only the presence of a segment after the start is required; its kind is not fixed.
  EXPECT_NE(open.at(0).types1[1], kCurveSegNone);
  // The closed circle at parameter 0: the segment before lies at the range's end.
  CurveIntxnPtList closed;
  // The line starts at the centre, so it meets the circle once, at (1, 0). Just before that point
  // the circle lies below the line, and just after it above.
  ASSERT_EQ(modelerIntersectCurveLine(circleAt(1), OvGePoint3d(0, 0, 0), OvGePoint3d(2, 0, 0), closed, &normal), 1);
  EXPECT_EQ(closed.at(0).types1[0], kCurveSegOnOtherSide);
  EXPECT_EQ(closed.at(0).types1[1], kCurveSegOnSide);
}

TEST_F(CurveIntersections, ArcKeepsOnlyThePointsWithinItsAngles) {
  ENTITY* circle = circleAt(1);
  CurveIntxnPtList list;
  // The arc is the upper half of a unit circle about (1, 0). The full circles also meet at y =
  // -0.866, but that point lies outside 0 to pi.
  const int n = modelerIntersectCurveArc(circle, OvGePoint3d(1, 0, 0), OvGeVector3d(0, 0, 1), OvGeVector3d(1, 0, 0),
                                         1.0, 0.0, kPi, list);
  ASSERT_EQ(n, 1);
  EXPECT_NEAR(list.at(0).point.x, 0.5, 1e-7);
  EXPECT_NEAR(list.at(0).point.y, std::sqrt(3.0) / 2, 1e-7);
  EXPECT_NEAR(list.at(0).param1, kPi / 3, 1e-7);
  // Seen from the arc's centre the point is at (-0.5, 0.866), hence 2 pi/3 where the first circle
  // has pi/3.
  EXPECT_NEAR(list.at(0).param2, 2 * kPi / 3, 1e-7);
}

TEST_F(CurveIntersections, CurvesThatDoNotMeetAddNothing) {
  ENTITY* circle = circleAt(1);
  ENTITY* far = circleAt(1, OvGePoint3d(5, 0, 0));
  CurveIntxnPtList list;
  // An entry put in beforehand shows that calls which find nothing neither add to the list nor
  // clear it.
  list.addPoint(9, 9, 9, 1, 2, nullptr, nullptr, 0);
  EXPECT_EQ(modelerIntersectCurveCurve(circle, far, list), 0);
  EXPECT_EQ(modelerIntersectCurveCurve2(circle, far, list), 0);
  EXPECT_EQ(modelerIntersectCurveLine(circle, OvGePoint3d(-2, 3, 0), OvGePoint3d(2, 3, 0), list, nullptr), 0);
  EXPECT_EQ(modelerIntersectCurveArc(circle, OvGePoint3d(5, 0, 0), OvGeVector3d(0, 0, 1), OvGeVector3d(1, 0, 0), 1, 0,
                                     kPi, list),
            0);
  ASSERT_EQ(list.length(), 1);
  EXPECT_EQ(list.at(0).point.x, 9);
  EXPECT_EQ(reports(), 0);
}

TEST_F(CurveIntersections, InjectedFailuresReportOnceAndDeleteTheTemporaryEdge) {
  ENTITY* circle = circleAt(1);
  struct Case {
    const char* failing;
    bool arc;
    // Tells whether the failing step comes after the temporary edge was made, and so whether a
    // deletion is due.
    bool temporaryMade;
  };
  for (const Case c : {Case{"api_mk_ed_line", false, false}, Case{"api_inter_ed_ed", false, true},
                       Case{"api_mk_ed_ellipse", true, false}, Case{"api_inter_ed_ed", true, true}}) {
    SCOPED_TRACE(c.failing);
    sbtest::record().reported.clear();
    CurveIntxnPtList list;
    // Recording covers just the intersection call, so a counted deletion can only be its own.
    standin::kernel::test::record_calls(true);
    fail_next_call(c.failing, 2);
    const int n = c.arc ? modelerIntersectCurveArc(circle, OvGePoint3d(1, 0, 0), OvGeVector3d(0, 0, 1),
                                                   OvGeVector3d(1, 0, 0), 1, 0, kPi, list)
                        : modelerIntersectCurveLine(circle, OvGePoint3d(-2, 0, 0), OvGePoint3d(2, 0, 0), list, nullptr);
    const auto calls = standin::kernel::test::recorded_calls();
    standin::kernel::test::record_calls(false);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(list.length(), 0);
    ASSERT_EQ(reports(), 1);
    EXPECT_EQ(sbtest::record().reported[0].file, u"crvacis.cpp");
    // When making the edge fails there is nothing to delete; when the intersection fails, the edge
    // made for it must go.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "api_del_entity"), c.temporaryMade ? 1 : 0);
  }
  // The zero-distance form stays silent.
  sbtest::record().reported.clear();
  CurveIntxnPtList list;
  fail_next_call("api_intersect_curves", 2);
  // These circles would meet in two points, so the zero comes from the injected failure.
  EXPECT_EQ(modelerIntersectCurveCurve2(circle, circleAt(1, OvGePoint3d(1, 0, 0)), list), 0);
  EXPECT_EQ(reports(), 0);
}

TEST_F(CurveIntersections, NullCurvesGiveNoPointsAndNoCrash) {
  CurveIntxnPtList list;
  ENTITY* circle = circleAt(1);
  EXPECT_EQ(modelerIntersectCurveCurve(nullptr, circle, list), 0);
  EXPECT_EQ(modelerIntersectCurveCurve2(circle, nullptr, list), 0);
  EXPECT_EQ(modelerIntersectCurveLine(nullptr, OvGePoint3d(0, 0, 0), OvGePoint3d(1, 0, 0), list, nullptr), 0);
  // A line whose ends coincide has no direction and gives no points, even with a valid circle.
  EXPECT_EQ(modelerIntersectCurveLine(circle, OvGePoint3d(0, 0, 0), OvGePoint3d(0, 0, 0), list, nullptr), 0);
  EXPECT_EQ(list.length(), 0);
}

}  // namespace
