// The ellipse through three points about a centre, and the geometry under
// it: planes through points, triangle and convexity tests, the centred and
// diameter fits.
#include <cmath>

#include "solidbridge/crvgeometry.h"
#include "solidbridge/crvutil_ellipsefit.h"
#include "solidbridge/tests/spline_fixture.h"

namespace {
using crvutil::pointOf;
using crvutil::vectorOf;

// Tests the ellipse fit from the bottom up: planes through points, triangle and convexity checks,
// the centred and diameter fits, and then the export that joins them into a curve entity. The
// low-level fits fill an ellipse with a start and end parameter and may return a ratio above one.
// The entity made from them is read back through the modeler, where the ratio is at most one.
// Three points about a centre count together with their mirror images through it, which is why
// opposite points form a diameter pair and need a fit of their own.
TEST(EllipseFitGeometry, PlaneThroughPointsFindsPlanesAndLines) {
  struct Case {
    std::vector<position> points;
    // 1 means one plane holds the points, 0 that none does, and 2 that they lie on a line or
    // coincide, so the normal is one choice among many.
    int expected;
    vector normal;  // up to sign
  };
  // The second row lifts one point by 2e-7, which is already enough to lose the plane.
  const Case cases[] = {
      {{position(0, 0, 3), position(1, 0, 3), position(1, 1, 3), position(0, 1, 3)}, 1, vector(0, 0, 1)},
      {{position(0, 0, 3), position(1, 0, 3), position(1, 1, 3 + 2e-7), position(0, 1, 3)}, 0, vector()},
      {{position(0, 0, 0), position(1, 0, 0), position(3, 0, 0)}, 2, vector(0, 1, 0)},
      {{position(0, 0, 0), position(0, 0, 2), position(0, 0, 5)}, 2, vector(0, 1, 0)},
      {{position(1, 1, 1), position(1, 1, 1)}, 2, vector(1, 0, 0)},
      {{position(0, 0, 0), position(1, 2, 3), position(2, 0, 1)}, 1, normalise(vector(1, 2, 3) * vector(2, 0, 1))},
  };
  for (const Case& c : cases) {
    position root;
    unit_vector normal;
    EXPECT_EQ(planeThroughPoints(static_cast<int>(c.points.size()), c.points.data(), root, normal), c.expected);
    // The sign of the normal is left open, hence the absolute value. With result 0 there is no
    // normal to compare.
    if (c.expected != 0) { EXPECT_NEAR(std::fabs(normal % c.normal), 1, 1e-12); }
    // The root has to be one of the given points exactly, not a mean or a projection.
    EXPECT_TRUE(std::any_of(c.points.begin(), c.points.end(), [&](const position& p) { return (p - root).len() == 0; }));
  }
}

TEST(EllipseFitGeometry, TrianglesHoldOnlyPointsStrictlyInside) {
  const position a(0, 0, 0), b(4, 0, 0), c(0, 4, 0);
  struct Case {
    position p;
    bool inside;
  };
  // The first point is inside. (2, 0) and (2, 2) lie on sides, the latter on x + y = 4, and the
  // last two lie outside.
  for (const Case k : {Case{position(1, 1, 0), true}, Case{position(2, 0, 0), false}, Case{position(2, 2, 0), false},
                       Case{position(3, 3, 0), false}, Case{position(-1, 1, 0), false}}) {
    EXPECT_EQ(isInsideTriangle(k.p, a, b, c), k.inside);
    EXPECT_EQ(isInsideTriangle(k.p, a, c, b), k.inside);  // either way round
  }
}

TEST(EllipseFitGeometry, ConcavePointIsTheOneInsideItsNeighbours) {
  // Fills q with three points and then their mirror images through the origin, so q[3 + i] is
  // always -q[i]. This is the layout findConcavePoint is given.
  auto six = [](position p0, position p1, position p2, position q[6]) {
    const position p[3] = {p0, p1, p2};
    for (int i = 0; i < 3; ++i) {
      q[i] = p[i];
      q[3 + i] = position(-p[i].x(), -p[i].y(), -p[i].z());
    }
  };
  position q[6];
  int idx[3];
  double angles[3];
  six(position(2, 0, 0), position(0, 1, 0), position(-0.5, 0.1, 0), q);
  // 0 means a concave point was found and idx[0] names it. At x = -0.5 the chord from (0, 1) to
  // the mirror point (-2, 0) has height 0.75, so a point at height 0.1 is inside.
  ASSERT_EQ(findConcavePoint(q, idx, angles), 0);
  EXPECT_EQ(idx[0], 2);
  // The other points come with their polar angles: (2, 0) at 0 and (0, 1) at pi/2.
  EXPECT_NEAR(angles[0], 0, 1e-15);
  EXPECT_NEAR(angles[1], kPi / 2, 1e-15);
  // Points of one ellipse lie in convex position.
  six(position(2 * std::cos(0.3), std::sin(0.3), 0), position(2 * std::cos(1.2), std::sin(1.2), 0),
      position(2 * std::cos(2.0), std::sin(2.0), 0), q);
  EXPECT_EQ(findConcavePoint(q, idx, angles), 1);
}

TEST(EllipseFitGeometry, CentredFitPassesThroughThePointsInOrder) {
  // The radii along x and y, and the parameters of the three points on that ellipse.
  struct Case {
    double a, b, t0, t1, t2;
  };
  // The second row passes through 2 pi between its first two points. The third is a circle whose
  // points come in falling order, so its arc has to start at the third point.
  for (const Case c : {Case{2, 1, 0.3, 1.2, 2.0}, Case{1, 3, 5.0, 0.5, 2.0}, Case{1.5, 1.5, 3.0, 2.0, 1.0}}) {
    SCOPED_TRACE(testing::Message() << c.a << " " << c.b << " " << c.t0);
    const position p[3] = {position(c.a * std::cos(c.t0), c.b * std::sin(c.t0), 0),
                           position(c.a * std::cos(c.t1), c.b * std::sin(c.t1), 0),
                           position(c.a * std::cos(c.t2), c.b * std::sin(c.t2), 0)};
    ellipse e(position(), unit_vector(0, 0, 1), vector(1, 0, 0), 1);
    double start = 0, end = 0;
    int idx[3];
    ASSERT_EQ(fitCentredEllipse(position(0, 0, 0), p, e, start, end, idx), Vorn::eOK);
    // The arc runs between the first and the third point in increasing
    // parameter (from the third when they come that way round).
    const position s = e.eval_position(start), f = e.eval_position(end);
    EXPECT_LT(std::min((s - p[0]).len() + (f - p[2]).len(), (s - p[2]).len() + (f - p[0]).len()), 1e-9);
    // How far t lies ahead of t0, from 0 up to a full turn; adding 4 pi keeps the argument of fmod
    // positive. For 3, 2, 1 the second point is about 5.28 ahead and the third 4.28, so the arc
    // cannot start at the first.
    auto ahead = [&](double t) { return std::fmod(t - c.t0 + 4 * kPi, 2 * kPi); };
    EXPECT_EQ((s - p[0]).len() < 1e-9, ahead(c.t1) < ahead(c.t2));
    // The second point lies on the arc between them.
    position foot;
    unit_vector tangent;
    double t = 0;
    // Projects the second point on the fitted ellipse: the foot shows that it lies on the curve,
    // and t where it lies.
    e.point_perp(p[1], foot, tangent, nullptr, t);
    EXPECT_LT((foot - p[1]).len(), 1e-9);
    while (t < start) t += 2 * kPi;
    // t has been raised by whole turns to at least start, so being below end puts the point inside
    // the arc.
    EXPECT_LT(t, end);
    const double r1 = e.major_axis().len(), r2 = r1 * e.radius_ratio();
    // Compared as larger and smaller radius, because the fit may name either one as major.
    EXPECT_NEAR(std::max(r1, r2), std::max(c.a, c.b), 1e-9);
    EXPECT_NEAR(std::min(r1, r2), std::min(c.a, c.b), 1e-9);
  }
  // x^2/4 + y^2 = 1: the first radius found is the minor one, along y.
  const position p[3] = {position(2 * std::cos(0.3), std::sin(0.3), 0), position(2 * std::cos(1.2), std::sin(1.2), 0),
                         position(2 * std::cos(2.0), std::sin(2.0), 0)};
  ellipse e(position(), unit_vector(0, 0, 1), vector(1, 0, 0), 1);
  double start = 0, end = 0;
  int idx[3];
  ASSERT_EQ(fitCentredEllipse(position(0, 0, 0), p, e, start, end, idx), Vorn::eOK);
  EXPECT_LT((e.major_axis() - vector(0, 1, 0)).len(), 1e-9);
  // The major axis has length 1, so a ratio of 2 gives the radius 2 along x.
  EXPECT_NEAR(e.radius_ratio(), 2, 1e-9);
}

TEST(EllipseFitGeometry, CentredFitRefusesLinesAndConcavePoints) {
  const position o(0, 0, 0);
  const position cases[][3] = {
      {position(1, 0, 0), position(2, 0, 0), position(3, 0, 0)},     // on one line
      {position(1, 0, 0), position(0, 1, 0), position(-1, 0, 0)},    // two on a line through the centre
      {position(2, 0, 0), position(0, 1, 0), position(-0.5, 0.1, 0)},  // the third inside
  };
  for (const auto& p : cases) {
    // Each case gets a fresh ellipse, so nothing carries over from the one before.
    ellipse e(o, unit_vector(0, 0, 1), vector(1, 0, 0), 1);
    double start = 0, end = 0;
    int idx[3];
    EXPECT_EQ(fitCentredEllipse(o, p, e, start, end, idx), Vorn::eGeneralModelingFailure);
  }
}

TEST(EllipseFitGeometry, DiameterFitTakesTheSecondPointAsTheAxisEnd) {
  const position p[3] = {position(-2, 0, 0), position(0, 1, 0), position(2, 0, 0)};
  ellipse e(position(), unit_vector(0, 0, 1), vector(1, 0, 0), 1);
  double start = 0, end = 0;
  // Indices 0 and 2 are the ends of the diameter; the remaining point supplies the other axis.
  ASSERT_EQ(fitEllipseToDiameter(p, 0, 2, e, start, end), Vorn::eOK);
  EXPECT_LT((e.major_axis() - vector(0, 1, 0)).len(), 1e-12);
  EXPECT_NEAR(e.radius_ratio(), 2, 1e-12);
  EXPECT_NEAR(end - start, kPi, 1e-12);
  // With the major axis along y and the normal along z, rising parameter runs from p[2] over p[1]
  // to p[0]. The diameter ends are therefore swapped against their input order.
  EXPECT_LT((e.eval_position(start) - p[2]).len(), 1e-9);
  EXPECT_LT((e.eval_position(0.5 * (start + end)) - p[1]).len(), 1e-9);
  EXPECT_LT((e.eval_position(end) - p[0]).len(), 1e-9);
  // The pair (0, 1): the first point lies on the axis line.
  const position q[3] = {position(0, -1, 0), position(0, 1, 0), position(2, 0, 0)};
  // The fit takes point 1 as the axis end. Here the diameter lies on that same line, so it gives
  // no radius across the axis.
  EXPECT_EQ(fitEllipseToDiameter(q, 0, 1, e, start, end), Vorn::eGeneralModelingFailure);
}

class EllipseFromCentre : public SplineFixture {
 protected:
  // Every given point on the result's arc within 1e-9: the ellipse's point
  // at the point's own parameter is the point, inside the edge's range.
  void expectThrough(const ENTITY* result, const double points[3][3]) {
    OvGePoint3d c;
    OvGeVector3d n, m;
    double ratio = 0, s = 0, e = 0;
    modelerGetEllipseDefnData(result, c, n, m, ratio, s, e);
    // The ellipse's own frame: u along the major axis, w at right angles to it in the plane. Both
    // are unit vectors, so the products below are lengths along the axes.
    const vector u = normalise(vectorOf(m)), w = normalise(vectorOf(n) * vectorOf(m));
    const double ra = m.length(), rb = ra * ratio;
    for (int i = 0; i < 3; ++i) {
      const OvGePoint3d p(points[i][0], points[i][1], points[i][2]);
      const vector d = vectorOf(p - c);
      // Dividing by the radii turns the offsets into sine and cosine. With radii 2 and 1, the
      // point (0, 1) about the origin gives atan2(1, 0) = pi/2.
      double t = std::atan2((d % w) / rb, (d % u) / ra);
      const OvGePoint3d on = c + vectorOf(std::cos(t) * ra * u + std::sin(t) * rb * w);
      EXPECT_LT(gap(on, p), 1e-9) << "point " << i;
      while (t < s - 1e-9) t += 2 * kPi;
      // The small tolerance matters at both ends. Without it a start point that rounding puts just
      // below s would be raised by a full turn and land beyond e.
      EXPECT_LE(t, e + 1e-9) << "point " << i;
    }
    // The arc ends at the first and the third point (a diameter fit may run
    // from the third).
    OvGePoint3d a, b;
    modelerGetCurveEnds(result, a, b);
    const OvGePoint3d p0(points[0][0], points[0][1], points[0][2]), p2(points[2][0], points[2][1], points[2][2]);
    EXPECT_LT(std::min(gap(a, p0) + gap(b, p2), gap(a, p2) + gap(b, p0)), 1e-9);
  }
};

TEST_F(EllipseFromCentre, DiameterPairGivesTheHalfEllipseThroughTheThird) {
  double c[3] = {0, 0, 0};
  double p[3][3] = {{2, 0, 0}, {0, 1, 0}, {-2, 0, 0}};
  ENTITY* result = nullptr;
  ASSERT_EQ(modelerEllipseFromCenterAnd3Pts(nullptr, c, p, result), Vorn::eOK);
  held(result);
  ASSERT_TRUE(is_BODY(result));
  OvGePoint3d centre;
  OvGeVector3d normal, major;
  double ratio = 0, s = 0, e = 0;
  modelerGetEllipseDefnData(result, centre, normal, major, ratio, s, e);
  // The normal points down although the three points run anticlockwise seen from +z, so the arc
  // runs from the third point at pi, through (0, 1) at 3 pi/2, to the first at 2 pi.
  EXPECT_LT((vectorOf(normal) - vector(0, 0, -1)).len(), 1e-12);
  EXPECT_LT((vectorOf(major) - vector(2, 0, 0)).len(), 1e-12);
  EXPECT_NEAR(ratio, 0.5, 1e-12);
  EXPECT_NEAR(s, kPi, 1e-12);
  EXPECT_NEAR(e, 2 * kPi, 1e-12);
  expectThrough(result, p);
}

TEST_F(EllipseFromCentre, EveryGivenPointLiesOnTheArc) {
  struct Case {
    double c[3];
    double p[3][3];
  };
  // Writes c + cos(t) * a + sin(t) * b, so a and b must be perpendicular radius vectors for the
  // points to lie on an ellipse with those axes.
  auto onEllipse = [](const position& c, const vector& a, const vector& b, double t, double out[3]) {
    const position x = c + std::cos(t) * a + std::sin(t) * b;
    out[0] = x.x(), out[1] = x.y(), out[2] = x.z();
  };
  std::vector<Case> cases = {
      {{0, 0, 0}, {{2, 0, 0}, {0, 1, 0}, {-1.4, -0.714, 0}}},  // no pair
      {{1, 2, 3}, {{3, 2, 3}, {1, 2.5, 3}, {-1, 2, 3}}},        // a pair, off the origin
  };
  // Planes whose normals lie on both sides of the frame rule's 1/64.
  for (double tilt : {0.01, 0.015, 0.02, 0.5}) {
    // 1/64 is 0.015625, so the first two tilts give a normal with an x component below it and the
    // last two one above it.
    const unit_vector n = normalise(vector(tilt, -tilt / 2, 1));
    const vector a = 2.5 * normalise(n * vector(0, 1, 0)), b = 0.8 * normalise(n * a);
    Case k{{0.5, -1, 2}, {}};
    // The parameters are 0.4, 1.5 and 2.6. No two differ by pi, so none of these cases holds a
    // diameter pair.
    for (int i = 0; i < 3; ++i) onEllipse(position(0.5, -1, 2), a, b, 0.4 + 1.1 * i, k.p[i]);
    cases.push_back(k);
  }
  for (Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.p[0][0] << " " << c.p[0][1] << " " << c.p[0][2]);
    ENTITY* result = nullptr;
    ASSERT_EQ(modelerEllipseFromCenterAnd3Pts(nullptr, c.c, c.p, result), Vorn::eOK);
    held(result);
    expectThrough(result, c.p);
    OvGePoint3d centre;
    OvGeVector3d normal, major;
    double ratio = 0, s = 0, e = 0;
    modelerGetEllipseDefnData(result, centre, normal, major, ratio, s, e);
    EXPECT_LT(gap(centre, OvGePoint3d(c.c[0], c.c[1], c.c[2])), 1e-9);
    // The fits alone can return a ratio of 2, but the curve handed out has its longer radius as
    // the major axis.
    EXPECT_LE(ratio, 1.0);
  }
}

TEST_F(EllipseFromCentre, ExistingEllipseGuidesThePlaneAndTheAxis) {
  // The same points as in the half-ellipse test, which gave the normal (0, 0, -1) without a guide.
  // Here the existing ellipse's normal decides the side.
  ENTITY* existing = held(modelerCreateEllipse(OvGePoint3d(0, 0, 0), OvGeVector3d(0, 0, 1), OvGeVector3d(2, 0, 0),
                                               0.5, 0, 2 * kPi, 1));
  double c[3] = {0, 0, 0};
  double p[3][3] = {{2, 0, 0}, {0, 1, 0}, {-2, 0, 0}};
  ENTITY* result = nullptr;
  ASSERT_EQ(modelerEllipseFromCenterAnd3Pts(existing, c, p, result), Vorn::eOK);
  held(result);
  OvGePoint3d centre;
  OvGeVector3d normal, major;
  double ratio = 0, s = 0, e = 0;
  modelerGetEllipseDefnData(result, centre, normal, major, ratio, s, e);
  EXPECT_LT((vectorOf(normal) - vector(0, 0, 1)).len(), 1e-12);
  expectThrough(result, p);
  // An arc that starts off the quarter points: the second diameter point
  // gives way to the existing axis end, and the fit keeps that ellipse.
  ENTITY* arc = held(modelerCreateEllipse(OvGePoint3d(0, 0, 0), OvGeVector3d(0, 0, 1), OvGeVector3d(2, 0, 0), 0.5, 0.5,
                                          5.0, 1));
  // The points lie on the guide's ellipse at 0.7, 2.0 and 0.7 + pi. The first and third are
  // opposite each other, so the resulting arc spans half a turn.
  double q[3][3] = {{2 * std::cos(0.7), std::sin(0.7), 0},
                    {2 * std::cos(2.0), std::sin(2.0), 0},
                    {-2 * std::cos(0.7), -std::sin(0.7), 0}};
  ASSERT_EQ(modelerEllipseFromCenterAnd3Pts(arc, c, q, result), Vorn::eOK);
  held(result);
  modelerGetEllipseDefnData(result, centre, normal, major, ratio, s, e);
  EXPECT_NEAR(ratio, 0.5, 1e-9);
  EXPECT_NEAR(major.length(), 2, 1e-9);
  EXPECT_NEAR(e - s, kPi, 1e-9);
  expectThrough(result, q);
}

TEST_F(EllipseFromCentre, BadInputGivesFailureAndLeavesTheResult) {
  double c[3] = {0, 0, 0};
  const double nan = std::nan("");
  struct Case {
    double c[3];
    double p[3][3];
  };
  const Case cases[] = {
      {{0, 0, 1e-6}, {{2, 0, 0}, {0, 1, 0}, {-2, 0, 0}}},  // centre off the plane
      {{0, 0, 0}, {{1, 1, 0}, {2, 2, 0}, {3, 3, 0}}},      // on one line
      {{0, 0, 0}, {{2, 0, 0}, {2, 0, 0}, {0, 1, 0}}},      // coincident points
      {{0, 0, 0}, {{2, 0, 0}, {nan, 1, 0}, {0, 1, 0}}},    // not a number
      {{nan, 0, 0}, {{2, 0, 0}, {0, 1, 0}, {-2, 0, 0}}},
      {{0, 0, 0}, {{0, -1, 0}, {0, 1, 0}, {2, 0.5, 0}}},   // the pair (0, 1)
  };
  // An address borrowed as a marker. It is compared and never followed, and shows that a failure
  // leaves the result pointer alone.
  ENTITY* const untouched = reinterpret_cast<ENTITY*>(&c);
  for (const Case& k : cases) {
    Case copy = k;
    ENTITY* result = untouched;
    EXPECT_EQ(modelerEllipseFromCenterAnd3Pts(nullptr, copy.c, copy.p, result), Vorn::eGeneralModelingFailure);
    EXPECT_EQ(result, untouched);
  }
  double p[3][3] = {{2, 0, 0}, {0, 1, 0}, {-2, 0, 0}};
  ENTITY* result = untouched;
  EXPECT_EQ(modelerEllipseFromCenterAnd3Pts(nullptr, nullptr, p, result), Vorn::eGeneralModelingFailure);
  EXPECT_EQ(modelerEllipseFromCenterAnd3Pts(nullptr, c, nullptr, result), Vorn::eGeneralModelingFailure);
  // A guide that is not an ellipse makes the call fail, although the points themselves are good.
  EXPECT_EQ(modelerEllipseFromCenterAnd3Pts(box(), c, p, result), Vorn::eGeneralModelingFailure);
  EXPECT_EQ(result, untouched);
}

// The range is above -pi and up to pi. Unlike std::atan2, which gives -pi for a y of -0.0 with a
// negative x, atan2Angle gives pi there, so a direction along negative x has one angle whatever
// the sign of its zero. Two zeros give 0.
TEST(EllipseFitGeometry, Atan2AngleLiesInTheHalfOpenRange) {
  struct Case {
    double y, x, expected;
  };
  for (const Case c : {Case{0, -1, kPi}, Case{-0.0, -1, kPi}, Case{1, 0, kPi / 2}, Case{-1, 0, -kPi / 2},
                       Case{0, 0, 0}, Case{-1, -1, -3 * kPi / 4}, Case{1, 1, kPi / 4}, Case{0.5, -0.0, kPi / 2}})
    EXPECT_DOUBLE_EQ(atan2Angle(c.y, c.x), c.expected) << c.y << " " << c.x;
}

}  // namespace
