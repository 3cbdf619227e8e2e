// Line segments and edge copies; lines, ellipses and splines projected onto
// planes along directions, and ellipses seen edge-on becoming segments.
#include <cmath>

#include "solidbridge/crvacis_edits.h"
#include "solidbridge/crvgeometry.h"
#include "solidbridge/crvutil_projection.h"
#include "solidbridge/modlmessages.h"
#include "solidbridge/tests/spline_fixture.h"

namespace {
using crvutil::pointOf;
using crvutil::positionOf;
using crvutil::vectorOf;

// Makes source curves through the modeler's own creation calls, passes them through held(), and
// reads results back as end points. The projections under test are then compared with values
// worked out by hand or by the point projection below.
class LineProjection : public SplineFixture {
 protected:
  // With asWire 1 the line comes back as a body, with 0 as a bare edge.
  ENTITY* line(OvGePoint3d a, OvGePoint3d b, int asWire = 1) { return held(modelerCreateLineSegment(a, b, asWire)); }
  ENTITY* ellipse(OvGePoint3d c, OvGeVector3d n, OvGeVector3d major, double ratio, double s, double e, int wire = 1) {
    return held(modelerCreateEllipse(c, n, major, ratio, s, e, wire));
  }
  static void ends(const ENTITY* c, OvGePoint3d& s, OvGePoint3d& e) { modelerGetCurveEnds(c, s, e); }
};

// Gives the expected place of a single point, independent of the curve code. Plane normal and
// direction are normalised here, so the cases may give them at any length other than zero.
OvGePoint3d projected(const OvGePoint3d& x, const OvGePoint3d& o, const OvGeVector3d& n, const OvGeVector3d& d) {
  position out;
  projectPointAlongDirection(positionOf(x), positionOf(o), normalise(vectorOf(n)), normalise(vectorOf(d)), out);
  return pointOf(out);
}

TEST_F(LineProjection, LineSegmentsRunFromStartToEndAsEdgeOrWire) {
  for (int asWire : {0, 1}) {
    ENTITY* l = line(OvGePoint3d(1, 2, 3), OvGePoint3d(4, 6, 3), asWire);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(is_BODY(l), asWire == 1);
    // entityToEdge takes either form, a body or the edge itself.
    EXPECT_TRUE(is_STRAIGHT(entityToEdge(l)->geometry()));
    OvGePoint3d s, e;
    ends(l, s, e);
    EXPECT_LT(gap(s, OvGePoint3d(1, 2, 3)), 1e-12);
    EXPECT_LT(gap(e, OvGePoint3d(4, 6, 3)), 1e-12);
  }
  EDGE* copy = static_cast<EDGE*>(held(modelerCurveDataToEdge(line(OvGePoint3d(0, 0, 0), OvGePoint3d(1, 0, 0)))));
  ASSERT_NE(copy, nullptr);
  EXPECT_NEAR(copy->length(), 1, 1e-12);
  EXPECT_EQ(modelerCreateLineSegment(OvGePoint3d(1, 1, 1), OvGePoint3d(1, 1, 1), 0), nullptr);
  EXPECT_EQ(modelerCurveDataToEdge(nullptr), nullptr);
  // One report for the coincident ends and one for the null curve. The total also shows that the
  // successful calls above reported nothing.
  EXPECT_EQ(sbtest::record().reported.size(), 2u);
}

TEST_F(LineProjection, LinesProjectTheirEndsAlongTheDirection) {
  struct Case {
    OvGePoint3d a, b, planePoint;
    OvGeVector3d normal;
    // When false, a null direction is passed and the line is projected along the plane normal.
    bool slanted;
    OvGeVector3d direction;
    OvGePoint3d expectA, expectB;
  };
  // In the second case (0, 0, 5) drops 4 to reach z = 1, and along (1, 0, -1) that also moves it 4
  // in x, giving (4, 0, 1); the normal of length 2 makes no difference. In the third, (1, 1, 1)
  // goes back half of (2, 1, 0) to reach x = 0, giving (0, 0.5, 1), so the plane may lie on either
  // side along the direction.
  const Case cases[] = {
      {{0, 0, 5}, {10, 0, 5}, {0, 0, 0}, {0, 0, 1}, false, {}, {0, 0, 0}, {10, 0, 0}},
      {{0, 0, 5}, {10, 0, 5}, {0, 0, 1}, {0, 0, 2}, true, {1, 0, -1}, {4, 0, 1}, {14, 0, 1}},
      {{1, 1, 1}, {2, 3, 4}, {0, 0, 0}, {1, 0, 0}, true, {2, 1, 0}, {0, 0.5, 1}, {0, 2, 4}},
  };
  for (const Case& c : cases) {
    ENTITY* source = line(c.a, c.b);
    ENTITY* p = held(modelerCreateLineSegmentProjection(source, c.planePoint, c.normal, c.slanted ? &c.direction : nullptr));
    ASSERT_NE(p, nullptr);
    EXPECT_NE(p, source);
    OvGePoint3d s, e;
    ends(p, s, e);
    EXPECT_LT(gap(s, c.expectA), 1e-9);
    EXPECT_LT(gap(e, c.expectB), 1e-9);
    // The curve runs through the new ends: its point at the range's middle.
    double lo = 0, hi = 0;
    modelerGetCurveParams(p, lo, hi);
    EXPECT_LT(gap(at(p, 0.5 * (lo + hi)), OvGePoint3d((s.x + e.x) / 2, (s.y + e.y) / 2, (s.z + e.z) / 2)), 1e-9);
    // The source stays.
    ends(source, s, e);
    // Projection works on a copy, so the source must still start where it did.
    EXPECT_LT(gap(s, c.a), 1e-12);
  }
}

TEST_F(LineProjection, ZeroLengthProjectionKeepsADirectionInThePlane) {
  struct Case {
    OvGeVector3d normal;
    OvGeVector3d direction;
  };
  for (const Case c : {Case{{0, 0, 1}, {0, 1, 0}}, Case{{1, 0, 0}, {0, 0, -1}}}) {
    const OvGeVector3d n = c.normal;
    // The line runs along the normal, so both ends land on the same point. Creating such a line
    // directly is refused, but projecting onto one is allowed.
    ENTITY* source = line(OvGePoint3d(1, 1, 1), OvGePoint3d(1, 1, 1) + n * 3);
    ENTITY* p = held(modelerCreateLineSegmentProjection(source, OvGePoint3d(0, 0, 0), n, nullptr));
    ASSERT_NE(p, nullptr);
    const STRAIGHT* s = static_cast<const STRAIGHT*>(entityToEdge(p)->geometry());
    // No direction can be derived from two equal ends, yet the straight still needs a unit one. It
    // has to be perpendicular to the plane normal: y for a normal along z, and -z for a normal
    // along x.
    EXPECT_LT((s->direction() - vectorOf(c.direction)).len(), 1e-12);
    OvGePoint3d a, b;
    ends(p, a, b);
    EXPECT_LT(gap(a, b), 1e-12);
  }
}

TEST_F(LineProjection, DirectionsInThePlaneAndFailedEditsGiveNull) {
  ENTITY* source = line(OvGePoint3d(0, 0, 5), OvGePoint3d(10, 0, 5));
  // A direction in the plane never meets it. One that leaves the plane by just 1e-8 is refused as
  // well, as it would throw the points extremely far away.
  const OvGeVector3d along(1, 0, 0), nearly(1, 0, 1e-8), zero(0, 0, 0);
  EXPECT_EQ(modelerCreateLineSegmentProjection(source, OvGePoint3d(), OvGeVector3d(0, 0, 1), &along), nullptr);
  EXPECT_EQ(modelerCreateLineSegmentProjection(source, OvGePoint3d(), OvGeVector3d(0, 0, 1), &nearly), nullptr);
  EXPECT_EQ(modelerCreateLineSegmentProjection(source, OvGePoint3d(), zero, nullptr), nullptr);
  EXPECT_EQ(modelerCreateLineSegmentProjection(nullptr, OvGePoint3d(), OvGeVector3d(0, 0, 1), nullptr), nullptr);
  ENTITY* circle = ellipse(OvGePoint3d(), OvGeVector3d(0, 0, 1), OvGeVector3d(1, 0, 0), 1, 0, 2 * kPi);
  EXPECT_EQ(modelerCreateEllipseProjection(circle, OvGePoint3d(), OvGeVector3d(0, 0, 1), &along), nullptr);
  // A failed edit of the copy: the copy goes and nothing is handed back.
  for (const char* failing : {"STRAIGHT::set_root_point", "STRAIGHT::set_direction"}) {
    // Recording starts before the projection so that the copy and its deletion are both seen. One
    // of each means that the copy was removed after the failed edit and nothing else was deleted.
    standin::kernel::test::record_calls(true);
    fail_next_call(failing, 2);
    EXPECT_EQ(modelerCreateLineSegmentProjection(source, OvGePoint3d(), OvGeVector3d(0, 0, 1), nullptr), nullptr);
    const auto calls = standin::kernel::test::recorded_calls();
    standin::kernel::test::record_calls(false);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "api_copy_entity"), 1);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "api_del_entity"), 1);
  }
}

TEST_F(LineProjection, CircleSeenEdgeOnBecomesItsDiameter) {
  ENTITY* circle = ellipse(OvGePoint3d(0, 0, 0), OvGeVector3d(0, 0, 1), OvGeVector3d(1, 0, 0), 1, 0, 2 * kPi);
  // The same circle is given as a body and as its edge, and the result must come back in the form
  // of its source.
  for (ENTITY* source : {circle, static_cast<ENTITY*>(entityToEdge(circle))}) {
    ENTITY* p = held(modelerProjectCurve(source, OvGePoint3d(3, 0, 0), OvGeVector3d(1, 0, 0), nullptr));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(is_BODY(p), source == circle);
    EXPECT_TRUE(is_STRAIGHT(entityToEdge(p)->geometry()));
    OvGePoint3d s, e;
    ends(p, s, e);
    // Seen along x, the unit circle in z = 0 covers y from -1 to 1, a segment of length 2 on the
    // plane x = 3. Which end comes first is left open, hence the absolute value of y below.
    EXPECT_NEAR(gap(s, e), 2, 1e-9);
    EXPECT_NEAR(s.x, 3, 1e-12);
    EXPECT_NEAR(std::fabs(s.y), 1, 1e-9);
  }
}

TEST_F(LineProjection, EdgeOnArcIsCutAtItsProjectedEnds) {
  struct Case {
    double start, end;
    double y1, y2;  // the segment's ends (x = 0, z = 0)
  };
  // A point of the unit arc at angle t lands at y = sin t. From 0.3 to 1.2 this rises steadily,
  // from about 0.296 to 0.932. From 0.3 to 2.0 it passes the top at about 1.571, so the segment
  // runs from 1 to 0.296; the other end, sin 2.0 or about 0.909, lies inside it.
  const Case cases[] = {
      {0.3, 1.2, std::sin(0.3), std::sin(1.2)},  // no extreme in range: the projected ends
      {0.3, 2.0, 1, std::sin(0.3)},              // the top in range: the far projected end
  };
  for (const Case& c : cases) {
    ENTITY* arc = ellipse(OvGePoint3d(0, 0, 0), OvGeVector3d(0, 0, 1), OvGeVector3d(1, 0, 0), 1, c.start, c.end);
    ENTITY* p = held(modelerProjectCurve(arc, OvGePoint3d(0, 0, 0), OvGeVector3d(1, 0, 0), nullptr));
    ASSERT_NE(p, nullptr);
    OvGePoint3d s, e;
    ends(p, s, e);
    EXPECT_LT(gap(s, OvGePoint3d(0, c.y1, 0)), 1e-9);
    EXPECT_LT(gap(e, OvGePoint3d(0, c.y2, 0)), 1e-9);
  }
}

TEST_F(LineProjection, EllipseProjectsToTheEllipseOfItsProjectedAxesAndEnds) {
  struct Case {
    OvGePoint3d centre;
    OvGeVector3d normal, major;
    double ratio, start, end;
    OvGePoint3d planePoint;
    OvGeVector3d planeNormal, direction;
  };
  // In the first case the plane is parallel to the ellipse, so its shape stays and the centre (1,
  // 2, 3) moves along (1, 0, -2) to (2.5, 2, 0). In the last, a circle of radius 3 falls on a
  // tilted plane: the major radius grows to about 4.243 and the ratio becomes about 0.707.
  const Case cases[] = {
      {{1, 2, 3}, {0, 0, 1}, {2, 0, 0}, 0.5, 0.5, 2.5, {0, 0, 0}, {0, 0, 1}, {1, 0, -2}},
      {{1, 2, 3}, {0, 0, 1}, {2, 0, 0}, 0.5, 0.5, 2.5, {0, 0, -1}, {0, 1, 1}, {0, 0, 1}},
      {{0, 0, 0}, {0, 1, 1}, {1, 0, 0}, 0.7, -1.0, 1.0, {0, 0, 2}, {0, 0, 1}, {0.2, 0.3, 1}},
      {{0, 0, 0}, {0, 0, 1}, {3, 0, 0}, 1.0, 0.0, 2 * kPi, {0, 0, 0}, {1, 0, 1}, {0, 0, 1}},
  };
  for (const Case& c : cases) {
    ENTITY* source = ellipse(c.centre, c.normal, c.major, c.ratio, c.start, c.end);
    ENTITY* p = held(modelerProjectCurve(source, c.planePoint, c.planeNormal, &c.direction));
    ASSERT_NE(p, nullptr);
    ASSERT_TRUE(is_ELLIPSE(entityToEdge(p)->geometry()));
    // Centre and axes as the ellipse data projection gives them.
    position centre = positionOf(c.centre);
    const vector n = normalise(vectorOf(c.normal)), major = vectorOf(c.major);
    // Between vectors, * is the cross product and % the dot product. With n of unit length, b is
    // the minor axis in the ellipse's plane. The call below replaces centre, a and b with the
    // projected ones.
    vector a = major, b = c.ratio * (n * major);
    projectEllipseData(positionOf(c.planePoint), normalise(vectorOf(c.planeNormal)), normalise(vectorOf(c.direction)),
                       centre, a, b);
    OvGePoint3d gotCentre;
    OvGeVector3d gotNormal, gotMajor;
    double gotRatio = 0, s = 0, e = 0;
    modelerGetEllipseDefnData(p, gotCentre, gotNormal, gotMajor, gotRatio, s, e);
    EXPECT_LT(gap(gotCentre, pointOf(centre)), 1e-9);
    EXPECT_NEAR(gotMajor.length(), a.len(), 1e-9);
    // The major axis may point either way along its line, so the sign of the dot product is
    // ignored.
    EXPECT_NEAR(std::fabs(vectorOf(gotMajor) % normalise(a)), a.len(), 1e-9);
    EXPECT_NEAR(gotRatio, b.len() / a.len(), 1e-9);
    // The arc ends at the projected ends of the source; a full one stays full.
    OvGePoint3d s0, e0, s1, e1;
    ends(source, s0, e0);
    ends(p, s1, e1);
    // A full ellipse may start anywhere on its outline, so its ends are not compared and just the
    // range is checked.
    if (c.end - c.start >= 2 * kPi) {
      EXPECT_NEAR(e - s, 2 * kPi, 1e-9);
    } else {
      EXPECT_LT(gap(s1, projected(s0, c.planePoint, c.planeNormal, c.direction)), 1e-7);
      EXPECT_LT(gap(e1, projected(e0, c.planePoint, c.planeNormal, c.direction)), 1e-7);
      // The middle of the arc is the projected middle of the source.
      double ls = 0, le = 0;
      modelerGetCurveParams(source, ls, le);
      const OvGePoint3d mid = projected(at(source, 0.5 * (ls + le)), c.planePoint, c.planeNormal, c.direction);
      // This loose test tells the arc from the rest of the ellipse, whose middle lies on the
      // opposite side. The exact test follows: the projected middle must be on the curve, at a
      // parameter strictly inside the arc's range.
      EXPECT_LT(gap(at(p, 0.5 * (s + e)), mid), 2e-2);
      OvGePoint3d closest;
      double t = 0;
      modelerClosestPtToCurve(p, mid, closest, t, 0);
      EXPECT_LT(gap(closest, mid), 1e-7);
      EXPECT_GT(t, s);
      EXPECT_LT(t, e);
    }
  }
  // The message about flat ellipses must not appear for these ordinary shapes.
  EXPECT_TRUE(sbtest::record().printed.empty());
}

TEST_F(LineProjection, NearlyEdgeOnEllipseKeepsTheSmallestRatioAndSaysSo) {
  ENTITY* circle = ellipse(OvGePoint3d(0, 0, 0), OvGeVector3d(0, 1, 0), OvGeVector3d(1, 0, 0), 1, 0, 2 * kPi);
  // The circle stands upright in the plane y = 0, and the direction leans out of that plane by
  // 5e-7. Its z axis therefore shrinks to a length of 5e-7 while the x axis stays 1. That ratio is
  // raised to get_resabs(), and the result remains an ellipse instead of becoming a segment.
  const OvGeVector3d d(0, 5e-7, 1);
  ENTITY* p = held(modelerProjectCurve(circle, OvGePoint3d(0, 0, 0), OvGeVector3d(0, 0, 1), &d));
  ASSERT_NE(p, nullptr);
  EXPECT_NEAR(modelerGetEllipseRadiusRatio(p), get_resabs(), 1e-15);
  ASSERT_EQ(sbtest::record().printed.size(), 1u);
  EXPECT_EQ(sbtest::record().printed[0].format, u"%s");
  EXPECT_EQ(sbtest::record().printed[0].text, modelerMessageText(modlmsg::kFlatEllipse));
}

TEST_F(LineProjection, ProjectionGoesByTheCurveKind) {
  const OvGeVector3d n(0, 0, 1);
  ENTITY* spline = cubic();
  ENTITY* bySpline = held(modelerProjectCurve(spline, OvGePoint3d(0, 0, -1), n, nullptr));
  ENTITY* direct = held(modelerCreateSplineCurveProjection(spline, OvGePoint3d(0, 0, -1), n, nullptr));
  ASSERT_NE(bySpline, nullptr);
  ASSERT_NE(direct, nullptr);
  for (double t : {0.0, 0.4, 1.0}) {
    // The general call must give the same curve as the spline projection called directly, compared
    // at equal parameters, so the parametrisation has to agree as well as the shape.
    EXPECT_LT(gap(at(bySpline, t), at(direct, t)), 1e-12);
    EXPECT_NEAR(at(bySpline, t).z, -1, 1e-9);
  }
  ENTITY* byLine = held(modelerProjectCurve(line(OvGePoint3d(0, 0, 5), OvGePoint3d(1, 0, 5)), OvGePoint3d(), n, nullptr));
  ASSERT_NE(byLine, nullptr);
  EXPECT_TRUE(is_STRAIGHT(entityToEdge(byLine)->geometry()));
  // A null curve has no kind to choose by and gives null.
  EXPECT_EQ(modelerProjectCurve(nullptr, OvGePoint3d(), n, nullptr), nullptr);
}

}  // namespace
