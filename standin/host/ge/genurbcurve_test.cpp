/*
 * Checks NURBS curves against shapes whose points, derivatives and lengths are known in closed
 * form. Circular and elliptical arcs are converted and sampled, and the samples must satisfy the
 * equation of the source curve, because the NURBS parameter matches the arc's angle at the ends
 * but not in general between them. Derivatives are compared with the Bezier formulas or with
 * central differences of the next lower order. Polylines with uneven knots cover evaluation,
 * length, distance and projection, and the remaining cases cover stored data, refused weights and
 * definitions that must come out invalid.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "host/gecircarc2d.h"
#include "host/gecircarc3d.h"
#include "host/geellipArc3d.h"
#include "host/gelineseg3d.h"
#include "host/gematrix3d.h"
#include "host/genurbcurve2d.h"
#include "host/genurbcurve3d.h"
#include "standin/host/ge/testing_ge.h"

namespace {

using standin::host::test::knotsOf;
using standin::host::test::weightsOf;

constexpr double kPi = 3.14159265358979323846;
// For comparisons with exact formulas; the difference quotients below carry an error of their own
// and use looser tolerances.
const OvGeTol kTight(1e-9, 1e-9);

// Lets the tests write control points as a braced list.
OvArray<OvGePoint3d> pointsOf(std::initializer_list<OvGePoint3d> values) {
  OvArray<OvGePoint3d> points;
  for (const OvGePoint3d& p : values) points.append(p);
  return points;
}

TEST(HostGeNurbCurve3d, ArcsBecomeRationalQuadraticsOnTheirCircle) {
  struct Case {
    double start, end;
    int pieces;  // of at most a quarter turn
  };
  // The piece count is the sweep divided by a quarter turn, rounded up: 2.0 - 0.3 = 1.7 exceeds
  // pi/2, about 1.571, and takes two pieces, while -1 to pi sweeps about 4.14 and takes three.
  const Case cases[] = {{0.0, kPi / 2, 1}, {0.3, 2.0, 2}, {-1.0, kPi, 3}, {0.0, 2 * kPi, 4}, {1.0, 1.1, 1}};
  const OvGePoint3d center(1, -2, 3);
  const OvGeVector3d normal = OvGeVector3d(1, 1, 1).normal();
  for (const Case& c : cases) {
    const OvGeCircArc3d arc(center, normal, normal.perpVector(), 2.5, c.start, c.end);
    const OvGeNurbCurve3d nurb(arc);
    ASSERT_TRUE(nurb.isValid());
    EXPECT_EQ(nurb.degree(), 2);
    EXPECT_TRUE(nurb.isRational());
    // Neighbouring quadratic pieces share an end point, so each piece adds two points to the first
    // one: a full circle has 2 * 4 + 1 = 9.
    EXPECT_EQ(nurb.numControlPoints(), 2 * c.pieces + 1);
    // The curve keeps the arc's start and end angles as its parameter range.
    EXPECT_NEAR(nurb.startParam(), c.start, 1e-15);
    EXPECT_NEAR(nurb.endParam(), c.end, 1e-15);
    EXPECT_TRUE(nurb.evalPoint(c.start).isEqualTo(arc.startPoint(), kTight));
    EXPECT_TRUE(nurb.evalPoint(c.end).isEqualTo(arc.endPoint(), kTight));
    // Samples are tested for lying on the arc, not for equality with the arc's point at the same
    // parameter, since a rational quadratic does not run at constant angular speed.
    for (int i = 0; i <= 50; ++i) {
      const OvGePoint3d p = nurb.evalPoint(c.start + (c.end - c.start) * i / 50);
      EXPECT_NEAR(p.distanceTo(center), 2.5, 1e-12) << i;             // on the sphere of the circle
      EXPECT_NEAR((p - center).dotProduct(normal), 0.0, 1e-12) << i;  // in its plane
      EXPECT_TRUE(arc.isOn(p, kTight)) << i;                          // inside the arc's sweep
    }
    // The exact arc length, radius times sweep.
    EXPECT_NEAR(nurb.length(nurb.startParam(), nurb.endParam()), 2.5 * (c.end - c.start), 1e-8);
  }
}

TEST(HostGeNurbCurve3d, TheDerivativeIsTangentToTheCircle) {
  // With the center at the origin the position vector is also the radius, so the tangent must be
  // perpendicular to p.
  const OvGeNurbCurve3d nurb(OvGeCircArc3d(OvGePoint3d(0, 0, 0), OvGeVector3d::kZAxis, 1.0));
  for (double t : {0.1, 0.9, 2.0, 3.3, 5.9}) {
    const OvGePoint3d p = nurb.evalPoint(t);
    const OvGeVector3d d = nurb.evalDerivative(t);
    EXPECT_NEAR(d.dotProduct(p.asVector()), 0.0, 1e-12) << t;
    EXPECT_GT(p.asVector().crossProduct(d).z, 0.0) << t;  // counter-clockwise
    // Against a central difference of the evaluation.
    const double h = 1e-6;
    // The error of a central difference shrinks with the square of h, which leaves rounding in the
    // subtraction as the main part; hence the tolerance of 1e-6.
    const OvGeVector3d fd = (nurb.evalPoint(t + h) - nurb.evalPoint(t - h)) / (2 * h);
    EXPECT_TRUE(d.isEqualTo(fd, OvGeTol(1e-6, 1e-6))) << t;
  }
}

TEST(HostGeNurbCurve3d, HigherDerivativesOfAPolynomialCurveAreExact) {
  // The cubic Bezier P0..P3 over [0, 1].
  const OvGePoint3d p0(0, 0, 0), p1(1, 3, 0), p2(3, 3, 1), p3(4, 0, 2);
  // Four equal knots at each end and none between them make a cubic spline with a single span,
  // which is a plain Bezier curve.
  const OvGeNurbCurve3d bezier(3, knotsOf({0, 0, 0, 0, 1, 1, 1, 1}), pointsOf({p0, p1, p2, p3}));
  // Second differences of the control points. They are (1, -3, 1) at the start and (-1, -3, 0) at
  // the end, and six times their blend is the second derivative.
  const OvGeVector3d second0 = (p2 - p1) - (p1 - p0);
  const OvGeVector3d second1 = (p3 - p2) - (p2 - p1);
  for (double t : {0.0, 0.3, 0.8, 1.0}) {
    OvArray<OvGeVector3d> d;
    // Asks for one order more than the degree, so that the zero beyond the third derivative is
    // covered too. The array starts with the first derivative; the point itself is the return
    // value.
    const OvGePoint3d p = bezier.evalPoint(t, 4, d);
    ASSERT_EQ(d.length(), 4);
    EXPECT_TRUE(p.isEqualTo(bezier.evalPoint(t)));
    const OvGeVector3d first =
        ((p1 - p0) * ((1 - t) * (1 - t)) + (p2 - p1) * (2 * t * (1 - t)) + (p3 - p2) * (t * t)) * 3;
    EXPECT_TRUE(d[0].isEqualTo(first, kTight)) << t;
    EXPECT_TRUE(d[1].isEqualTo((second0 * (1 - t) + second1 * t) * 6, kTight)) << t;
    // Constant along a cubic: 6 * (-2, 0, -1) = (-12, 0, -6) for every t.
    EXPECT_TRUE(d[2].isEqualTo((second1 - second0) * 6, kTight)) << t;
    EXPECT_TRUE(d[3].isZeroLength()) << t;
  }
}

TEST(HostGeNurbCurve3d, RationalSecondDerivativeMatchesDifferences) {
  // Unequal radii and true weights, so the quotient rule in evalPoint takes part; the Bezier test
  // above leaves it idle because its weights are all 1.
  const OvGeNurbCurve3d nurb(
      OvGeEllipArc3d(OvGePoint3d(1, 0, 0), OvGeVector3d::kXAxis, OvGeVector3d::kZAxis, 3.0, 1.0, 0.0, 5.0));
  for (double t : {0.4, 1.3, 2.2, 4.4}) {
    OvArray<OvGeVector3d> d;
    nurb.evalPoint(t, 2, d);
    const double h = 1e-5;
    // Differences the first derivative rather than the points, which avoids dividing by h squared
    // and losing digits.
    const OvGeVector3d fd = (nurb.evalDerivative(t + h) - nurb.evalDerivative(t - h)) / (2 * h);
    EXPECT_TRUE(d[0].isEqualTo(nurb.evalDerivative(t), kTight)) << t;
    EXPECT_TRUE(d[1].isEqualTo(fd, OvGeTol(1e-5, 1e-5))) << t;
  }
  OvArray<OvGeVector3d> none;
  // A negative count is treated as zero and leaves the array empty.
  nurb.evalPoint(1.0, -1, none);
  EXPECT_EQ(none.length(), 0);
}

TEST(HostGeNurbCurve3d, EllipseArcsStayOnTheirEllipse) {
  const OvGeEllipArc3d ellipse(OvGePoint3d(0, 0, 1), OvGeVector3d::kXAxis, OvGeVector3d::kYAxis, 4.0, 1.5, 0.5, 5.0);
  const OvGeNurbCurve3d nurb(ellipse);
  for (int i = 0; i <= 40; ++i) {
    // Steps evenly over the whole parameter range from 0.5 to 5.0.
    const OvGePoint3d p = nurb.evalPoint(0.5 + 4.5 * i / 40);
    // The ellipse equation with the squared radii, 4 * 4 = 16 and 1.5 * 1.5 = 2.25.
    EXPECT_NEAR(p.x * p.x / 16 + p.y * p.y / 2.25, 1.0, 1e-12) << i;
    EXPECT_NEAR(p.z, 1.0, 1e-15);
  }
  EXPECT_TRUE(nurb.evalPoint(nurb.endParam()).isEqualTo(ellipse.endPoint(), kTight));
}

TEST(HostGeNurbCurve3d, DegreeOneCurvesAreTheirPolylines) {
  const OvArray<OvGePoint3d> points = pointsOf({{0, 0, 0}, {2, 0, 0}, {2, 3, 0}, {2, 3, 4}});
  // Four points of degree 1 need 4 + 1 + 1 = 6 knots. The end knots are doubled, so the vertices
  // are reached at 0, 2, 5 and 9, and the spacing equals the edge lengths 2, 3 and 4.
  const OvGeNurbCurve3d polyline(1, knotsOf({0, 0, 2, 5, 9, 9}), points);
  ASSERT_TRUE(polyline.isValid());
  EXPECT_FALSE(polyline.isRational());
  struct Case {
    double t;
    OvGePoint3d expected;  // linear between the vertices at knots 0, 2, 5, 9
  };
  // At 3.5 the curve is halfway between the knots 2 and 5, hence y = 1.5. The parameters -4 and 20
  // lie outside the range and are clamped to the end points.
  const Case cases[] = {{0, {0, 0, 0}}, {1, {1, 0, 0}}, {2, {2, 0, 0}},  {3.5, {2, 1.5, 0}}, {5, {2, 3, 0}},
                        {8, {2, 3, 3}}, {9, {2, 3, 4}}, {-4, {0, 0, 0}}, {20, {2, 3, 4}}};
  for (const Case& c : cases) EXPECT_TRUE(polyline.evalPoint(c.t).isEqualTo(c.expected, kTight)) << c.t;
  EXPECT_NEAR(polyline.length(0, 9), 9.0, 1e-12);
  // The nearest point is (2, 1, 0), inside the second edge.
  EXPECT_NEAR(polyline.distanceTo(OvGePoint3d(3, 1, 0)), 1.0, 1e-9);
  // The point projects to (2, 3, 2), halfway up the last edge and so halfway between the knots 5
  // and 9.
  EXPECT_NEAR(polyline.paramOf(OvGePoint3d(2.5, 3, 2)), 7.0, 1e-9);

  const OvGeNurbCurve3d segment(OvGeLineSeg3d(OvGePoint3d(1, 1, 1), OvGePoint3d(3, 1, 1)));
  EXPECT_EQ(segment.degree(), 1);
  // The converted segment runs over 0 to 1, so a quarter of the way from x = 1 to x = 3 is 1.5.
  EXPECT_TRUE(segment.evalPoint(0.25).isEqualTo({1.5, 1, 1}));
}

TEST(HostGeNurbCurve3d, DefinitionDataTransformsAndAccessors) {
  // The last argument marks the curve as periodic although its ends (0, 0, 0) and (2, 0, 0) do not
  // meet: the flag is stored as given, and the period is the length of the knot range.
  OvGeNurbCurve3d curve(2, knotsOf({0, 0, 0, 1, 1, 1}), pointsOf({{0, 0, 0}, {1, 1, 0}, {2, 0, 0}}),
                        weightsOf({1, 0.5, 1}), true);
  double period = 0.0;
  EXPECT_TRUE(curve.isPeriodic(period));
  EXPECT_EQ(period, 1.0);
  curve.transformBy(OvGeMatrix3d::translation({0, 0, 5}));
  int degree = 0;
  bool rational = false, periodic = false;
  OvGeKnotVector knots;
  OvArray<OvGePoint3d> points;
  OvArray<double> weights;
  curve.getDefinitionData(degree, rational, periodic, knots, points, weights);
  EXPECT_EQ(degree, 2);
  EXPECT_TRUE(rational);
  EXPECT_TRUE(periodic);
  EXPECT_EQ(knots.length(), 6);
  // The transformation moves the control points and leaves the weights alone.
  EXPECT_TRUE(points[1].isEqualTo({1, 1, 5}));
  EXPECT_EQ(weights[1], 0.5);
  EXPECT_EQ(curve.weightAt(7), 1.0);  // out of range: no change, no crash
  curve.setWeightAt(1, -2.0);         // refused
  EXPECT_EQ(curve.weightAt(1), 0.5);
}

TEST(HostGeNurbCurve2d, CircularArcsAndPolylinesInThePlane) {
  const OvGeCircArc2d arc(OvGePoint2d(0, 0), OvGePoint2d(2, 2), 0.7, false);  // clockwise arcs too
  // Same end points with the opposite sign of the third argument. A perpendicular vector taken on
  // the wrong side in the conversion would put the end point and the samples off the arc.
  const OvGeCircArc2d clockwise(OvGePoint2d(0, 0), OvGePoint2d(2, 2), -0.7, false);
  for (const OvGeCircArc2d& a : {arc, clockwise}) {
    const OvGeNurbCurve2d nurb(a);
    ASSERT_TRUE(nurb.isValid());
    EXPECT_TRUE(nurb.evalPoint(nurb.startParam()).isEqualTo(OvGePoint2d(0, 0), kTight));
    EXPECT_TRUE(nurb.evalPoint(nurb.endParam()).isEqualTo(OvGePoint2d(2, 2), kTight));
    for (int i = 0; i <= 20; ++i) {
      const OvGePoint2d p = nurb.evalPoint(nurb.startParam() + (nurb.endParam() - nurb.startParam()) * i / 20);
      // Distance to the center checks the circle alone; isOn also requires the sample to lie
      // within the sweep.
      EXPECT_NEAR(p.distanceTo(a.center()), a.radius(), 1e-12);
      EXPECT_TRUE(a.isOn(p, kTight));
    }
  }
  // An arc without sweep has no NURBS form.
  EXPECT_FALSE(OvGeNurbCurve3d(
                   OvGeEllipArc3d(OvGePoint3d(0, 0, 0), OvGeVector3d::kXAxis, OvGeVector3d::kYAxis, 1.0, 1.0, 1.0, 1.0))
                   .isValid());
  OvArray<OvGePoint2d> points;
  points.append({0, 0});
  points.append({1, 1});
  // Two points of degree 1 need 2 + 1 + 1 = 4 knots, so a vector of two does not define a curve.
  OvGeKnotVector twoKnots = knotsOf({0, 1});
  EXPECT_FALSE(OvGeNurbCurve2d(1, twoKnots, points).isValid());
}

}  // namespace
