// Circles and lines tangent to splines.
#include "solidbridge/crvacis_edits.h"
#include "solidbridge/tests/spline_fixture.h"

namespace {

class TangentCurves : public SplineFixture {
 protected:
  // A full circle in the plane z = 0: the axis ratio is 1 and the angles run from 0 to 2 pi,
  // starting on the +x side of the centre.
  ENTITY* circle(double cx, double r) {
    return held(modelerCreateSplineEllipse(OvGePoint3d(cx, 0, 0), OvGeVector3d(0, 0, 1), OvGeVector3d(r, 0, 0), 1, 0,
                                           2 * kPi));
  }
  // Degree 1 with two control points needs 2 + 1 + 1 = 4 knots. With knots 0, 0, 1, 1 the
  // parameter is the fraction of the way from a to b, which is how the tests choose their starting
  // parameters.
  ENTITY* side(const OvGePoint3d& a, const OvGePoint3d& b) {
    OvArray<OvGePoint3d> pts;
    pts.append(a);
    pts.append(b);
    const double k[] = {0, 0, 1, 1};
    return held(modelerCreateSplineFromControlPts(1, 0, 0, 0, pts, OvGeKnotVector(4, k), OvArray<double>(), 1e-12));
  }
  // The point need not lie on the curve: the parameter is that of the closest point.
  static double paramOf(const ENTITY* c, const OvGePoint3d& p) {
    OvGePoint3d foot;
    double t = 0;
    modelerClosestPtToCurve(c, p, foot, t, 0);
    return t;
  }
  static OvGePoint3d point(const double* p) { return OvGePoint3d(p[0], p[1], p[2]); }
};

// Two separate circles have four common tangents, and the starting parameters choose among them.
// Starting near the tops gives the line y = 1. The parameters go in as guesses and come back as
// the solution, and the normal need not have length one.
TEST_F(TangentCurves, LineOverTheTopsOfTwoCircles) {
  ENTITY* a = circle(0, 1);
  ENTITY* b = circle(4, 1);
  double t1 = paramOf(a, OvGePoint3d(0.3, 1.2, 0)), t2 = paramOf(b, OvGePoint3d(3.7, 1.2, 0));
  double q1[3] = {}, q2[3] = {}, normal[3] = {0, 0, 3};
  ASSERT_EQ(modelerLineTangentTo2Curves(a, &t1, q1, b, &t2, q2, normal), Vorn::eOK);
  EXPECT_LT(gap(point(q1), OvGePoint3d(0, 1, 0)), 1e-7);
  EXPECT_LT(gap(point(q2), OvGePoint3d(4, 1, 0)), 1e-7);
  EXPECT_NEAR(t1, paramOf(a, OvGePoint3d(0, 1, 0)), 1e-6);
  EXPECT_NEAR(t2, paramOf(b, OvGePoint3d(4, 1, 0)), 1e-6);
}

TEST_F(TangentCurves, ReversedEdgesTakeAndGiveEdgeParameters) {
  ENTITY* a = circle(0, 1);
  ENTITY* b = circle(4, 1);
  // Measured before the edge is reversed, so these are parameters in the curve's own direction.
  const double top1 = paramOf(a, OvGePoint3d(0, 1, 0)), near1 = paramOf(a, OvGePoint3d(0.3, 1.2, 0));
  const double near2 = paramOf(b, OvGePoint3d(3.7, 1.2, 0));
  ASSERT_TRUE(kernel_frame(bb_normal, [&] { entityToEdge(a)->set_sense(REVERSED, true); }).ok());
  // A reversed edge runs through its curve with the parameter negated. Only the first edge is
  // reversed, so only its parameter changes sign.
  double t1 = -near1, t2 = near2;
  double q1[3] = {}, q2[3] = {}, normal[3] = {0, 0, 1};
  ASSERT_EQ(modelerLineTangentTo2Curves(a, &t1, q1, b, &t2, q2, normal), Vorn::eOK);
  EXPECT_NEAR(t1, -top1, 1e-6) << "negated again for the reversed edge";
  EXPECT_LT(gap(point(q1), OvGePoint3d(0, 1, 0)), 1e-7);
}

TEST_F(TangentCurves, LineRefusalsLeaveTheArguments) {
  ENTITY* a = circle(0, 1);
  double t1 = 0.25, t2 = 0.5, q1[3] = {7, 7, 7}, q2[3] = {8, 8, 8}, normal[3] = {0, 0, 1};
  // Two missing curves count as nothing to do and succeed, while a single missing one is a
  // failure.
  EXPECT_EQ(modelerLineTangentTo2Curves(nullptr, &t1, q1, nullptr, &t2, q2, normal), Vorn::eOK);
  EXPECT_EQ(modelerLineTangentTo2Curves(nullptr, &t1, q1, a, &t2, q2, normal), Vorn::eGeneralModelingFailure);
  EXPECT_EQ(modelerLineTangentTo2Curves(a, nullptr, q1, a, &t2, q2, normal), Vorn::eGeneralModelingFailure);
  double zero[3] = {0, 0, 0}, bad[3] = {std::nan(""), 0, 1};
  EXPECT_EQ(modelerLineTangentTo2Curves(a, &t1, q1, circle(4, 1), &t2, q2, zero), Vorn::eGeneralModelingFailure);
  EXPECT_EQ(modelerLineTangentTo2Curves(a, &t1, q1, circle(4, 1), &t2, q2, bad), Vorn::eGeneralModelingFailure);
  ENTITY* line = polyline({position(0, 0, 0), position(1, 0, 0)});
  EXPECT_EQ(modelerLineTangentTo2Curves(a, &t1, q1, line, &t2, q2, normal), Vorn::eGeneralModelingFailure);
  // The odd starting values make a write by a refused call visible.
  EXPECT_EQ(t1, 0.25);
  EXPECT_EQ(t2, 0.5);
  EXPECT_EQ(q1[0], 7);
  EXPECT_EQ(q2[0], 8);
}

// The sides are 3, 4 and 5 long, so the incircle has radius (3 + 4 - 5) / 2 = 1 and centre (1, 1).
// It touches the long side at (1, 1) + (0.6, 0.8) = (1.6, 1.8).
TEST_F(TangentCurves, TriangleSidesGiveTheIncircle) {
  ENTITY* s1 = side(OvGePoint3d(0, 0, 0), OvGePoint3d(4, 0, 0));
  ENTITY* s2 = side(OvGePoint3d(4, 0, 0), OvGePoint3d(0, 3, 0));
  ENTITY* s3 = side(OvGePoint3d(0, 3, 0), OvGePoint3d(0, 0, 0));
  // Each point matches its parameter: 0.3 * 4 = 1.2 on the first side, 0.55 along the second is
  // (1.8, 1.65), and 0.6 down the third is 3 - 1.8 = 1.2.
  double p1[3] = {1.2, 0, 0}, p2[3] = {1.8, 1.65, 0}, p3[3] = {0, 1.2, 0};
  double centre[3] = {}, normal[3] = {0, 0, 1}, radius = 0.8;
  ASSERT_EQ(modelerCircleTangentTo3Curves(s1, 0.3, p1, s2, 0.55, p2, s3, 0.6, p3, centre, normal, radius), Vorn::eOK);
  EXPECT_LT(gap(point(centre), OvGePoint3d(1, 1, 0)), 1e-7);
  EXPECT_NEAR(radius, 1, 1e-7);
  EXPECT_LT(gap(point(p1), OvGePoint3d(1, 0, 0)), 1e-7);
  EXPECT_LT(gap(point(p2), OvGePoint3d(1.6, 1.8, 0)), 1e-7);
  EXPECT_LT(gap(point(p3), OvGePoint3d(0, 1, 0)), 1e-7);

  // A missing curve is its point, which the circle passes through.
  double q1[3] = {1.2, 0, 0}, q2[3] = {0, 1.2, 0}, through[3] = {1, 2, 0};
  // Circles touching both axes and passing through (1, 2) have r * r - 6r + 5 = 0, so r is 1 or 5.
  // The starting points near 1.2 belong to the smaller one.
  ASSERT_EQ(modelerCircleTangentTo3Curves(s1, 0.3, q1, s3, 0.6, q2, nullptr, 0, through, centre, normal, radius),
            Vorn::eOK);
  EXPECT_LT(gap(point(centre), OvGePoint3d(1, 1, 0)), 1e-7);
  EXPECT_LT(gap(point(through), OvGePoint3d(1, 2, 0)), 1e-12);
}

TEST_F(TangentCurves, CircleRefusals) {
  ENTITY* s1 = side(OvGePoint3d(0, 0, 0), OvGePoint3d(4, 0, 0));
  double p[3] = {1, 0, 0}, centre[3] = {5, 5, 5}, normal[3] = {0, 0, 1}, zero[3] = {0, 0, 0}, radius = 2;
  EXPECT_EQ(modelerCircleTangentTo3Curves(s1, 0.3, nullptr, s1, 0.3, p, s1, 0.3, p, centre, normal, radius),
            Vorn::eGeneralModelingFailure);
  EXPECT_EQ(modelerCircleTangentTo3Curves(s1, 0.3, p, s1, 0.3, p, s1, 0.3, p, centre, zero, radius),
            Vorn::eGeneralModelingFailure);
  EXPECT_EQ(centre[0], 5) << "untouched for bad input";
  // Three points on one line: no circle; the outputs are written back all the same.
  double a[3] = {0, 0, 0}, b[3] = {1, 0, 0}, c[3] = {2, 0, 0};
  EXPECT_EQ(modelerCircleTangentTo3Curves(nullptr, 0, a, nullptr, 0, b, nullptr, 0, c, centre, normal, radius),
            Vorn::eGeneralModelingFailure);
  // The earlier refusals left 5 here, so a 0 shows that this call got as far as writing back.
  EXPECT_EQ(centre[0], 0) << "the centre position as the solver left it";
  EXPECT_EQ(b[0], 1);
}

}  // namespace
