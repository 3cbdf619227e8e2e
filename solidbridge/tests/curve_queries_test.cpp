// Curve entities and their edges, and curve queries: the edge of a curve
// entity, wire ends, parameters brought into range, re-limited edges, wires
// from points and control points; ends, points, closest points, lengths,
// parameters at distances, boxes, curvature and spline data, for edges that
// run with and against their curves.
#include <cmath>
#include <numbers>
#include <vector>

#include "kernel/construct.h"
#include "kernel/intersections.h"
#include "solidbridge/crvacis.h"
#include "solidbridge/crvutil.h"
#include "solidbridge/darray.h"
#include "solidbridge/tests/kernel_bodies.h"

namespace {

using standin::kernel::test::fail_next_call;
constexpr double kPi = std::numbers::pi;

// Fixture for curve entities and their queries. The helpers make lines, ellipse arcs and splines,
// and hand the bodies to keep(). Many tests then flip an edge with set_sense(REVERSED) and repeat
// a query, because on a reversed edge the parameters are the negated curve parameters. SetUp
// collects error reports, so tests can check how many a call makes.
class CurveCore : public KernelBodiesTest {
 protected:
  void SetUp() override {
    KernelBodiesTest::SetUp();
    modelerSetErrFunc(sbtest::reportError);
  }

  // EXPECT_TRUE doesn't stop on failure, so the null check guards the owning_body() call. It is
  // the owning body that is kept, not the bare edge.
  EDGE* line(const position& a, const position& b) {
    EDGE* e = nullptr;
    EXPECT_TRUE(api_mk_ed_line(a, b, e).ok());
    if (e) keep(e->owning_body());
    return e;
  }
  // Centred on the origin in the xy plane with the major axis along +x; ratio gives the minor
  // radius, so 2 and 0.5 mean radii 2 and 1.
  EDGE* ellipseArc(double major, double ratio, double start, double end) {
    EDGE* e = nullptr;
    EXPECT_TRUE(api_mk_ed_ellipse(position(), unit_vector(0, 0, 1), vector(major, 0, 0), ratio, start, end, e).ok());
    if (e) keep(e->owning_body());
    return e;
  }
  // The non-periodic cubic through five points in the xy plane.
  BODY* cubic(double tolerance = 0) {
    const position pts[] = {position(0, 0, 0), position(1, 1, 0), position(2, 0, 0), position(3, -1, 0),
                            position(4, 0, 0)};
    return keep(makeCubicWireBody(5, pts, tolerance, nullptr, nullptr));
  }
  // A clamped cubic with 6 control points over [0, 1].
  BODY* sixPointCubic() {
    const position pts[] = {position(0, 0, 0), position(1, 2, 0), position(2, 2, 0),
                            position(3, 0, 0), position(4, 0, 1), position(5, 1, 1)};
    // Six control points of degree 3 need 6 + 3 + 1 = 10 knots. The end values stand four times,
    // so the curve starts and ends on its outer control points.
    const double knots[] = {0, 0, 0, 0, 1.0 / 3, 2.0 / 3, 1, 1, 1, 1};
    return keep(makeSplineWireFromControlPoints(3, 0, 0, 0, 6, pts, 10, knots, nullptr, 1e-12, 1e-10));
  }
  static double dist(const OvGePoint3d& p, const position& q) {
    return std::sqrt((p.x - q.x()) * (p.x - q.x()) + (p.y - q.y()) * (p.y - q.y()) + (p.z - q.z()) * (p.z - q.z()));
  }
};

// --- edge of a curve entity and wire ends ------------------------------------

TEST_F(CurveCore, EntityToEdgeFindsTheEdgeOfEdgesAndWireBodiesOnly) {
  EDGE* e = line(position(0, 0, 0), position(1, 0, 0));
  BODY* b = box();
  EXPECT_EQ(entityToEdge(nullptr), nullptr);
  EXPECT_EQ(entityToEdge(e), e);
  EXPECT_EQ(entityToEdge(e->owning_body()), e);
  EXPECT_EQ(entityToEdge(b->lump()->shell()->face()), nullptr);
  BODY* poly = polyline({position(0, 0, 0), position(1, 0, 0), position(1, 1, 0)});
  // A wire of several edges is represented by just one, the edge of its first coedge.
  EXPECT_EQ(entityToEdge(poly), poly->wire()->coedge()->edge());
}

TEST_F(CurveCore, WireEndsOfChainsClosedWiresAndSingleEdges) {
  EDGE* first = nullptr;
  EDGE* last = nullptr;
  BODY* open = polyline({position(0, 0, 0), position(1, 0, 0), position(1, 1, 0), position(0, 1, 0)});
  // Four points give three edges. The start of the first and the end of the last must be the two
  // ends of the chain.
  EXPECT_EQ(getWireEnds(open, first, last), 3);
  EXPECT_TRUE(first && last && first != last);
  EXPECT_EQ(first->start_pos().x(), 0);
  EXPECT_EQ(last->end_pos().y(), 1);

  BODY* triangle = polyline({position(0, 0, 0), position(1, 0, 0), position(0, 1, 0), position(0, 0, 0)});
  EXPECT_EQ(getWireEnds(triangle, first, last), 3);
  ASSERT_TRUE(first && last);
  // Adjacent in the loop: the last edge ends where the first starts.
  EXPECT_TRUE(first->start() == last->end() || first->end() == last->start());

  EDGE* c = circle();
  EXPECT_EQ(getWireEnds(c->owning_body(), first, last), 1);
  EXPECT_TRUE(first == c && last == c);
  // A bare edge counts as a wire of one, with itself at both ends.
  EXPECT_EQ(getWireEnds(c, first, last), 1);
  // A face has no wire. The outputs still point at the circle from the previous call, so null
  // afterwards shows that they are cleared.
  EXPECT_EQ(getWireEnds(box()->lump()->shell()->face(), first, last), 0);
  EXPECT_EQ(first, nullptr);
  EXPECT_EQ(getWireEnds(nullptr, first, last), 0);
}

// --- parameters into range ---------------------------------------------------

TEST_F(CurveCore, FixCurveParamShiftsPeriodsClampsSplinesAndLeavesNonFiniteValues) {
  EDGE* full = circle();
  BODY* spline = sixPointCubic();
  ASSERT_TRUE(spline);
  EDGE* open = entityToEdge(spline);
  // The line ends at 1 but has neither a period nor a spline's limits, so its parameter 5 below
  // stays as it is.
  EDGE* straight = line(position(0, 0, 0), position(1, 0, 0));
  struct Case {
    EDGE* edge;
    double in, out;
  } cases[] = {
      {full, -0.5, 2 * kPi - 0.5},
      {full, 7.0, 7.0 - 2 * kPi},
      {full, 1.0, 1.0},
      {full, 1e300, 1e300 - std::floor(1e300 / (2 * kPi)) * 2 * kPi},  // checked loosely below
      {open, 1.5, 1 + 1e-7},
      {open, -3.0, -1e-7},
      {open, 0.25, 0.25},
      {straight, 5.0, 5.0},
  };
  // On the circle -0.5 gains a period and becomes about 5.783, while 7 loses one and becomes about
  // 0.717. The spline over 0 to 1 is clamped, but to 1e-7 beyond its end: 1.5 becomes 1.0000001
  // and -3 becomes -0.0000001.
  for (const Case& c : cases) {
    double t = c.in;
    fixCurveParam(c.edge, t);
    // Near 1e300 neighbouring doubles lie much further apart than 2 pi, so taking off one period
    // at a time would change nothing and never finish. The exact result is therefore left open and
    // only a finite one is asked for.
    if (c.in == 1e300) {
      // A parameter this far off still ends, inside the range or where
      // rounding leaves it.
      EXPECT_TRUE(std::isfinite(t));
      continue;
    }
    EXPECT_NEAR(t, c.out, 1e-12) << c.in;
  }
  double nan = std::nan("");
  // Neither NaN nor infinity can be shifted into a range, so both must come back unchanged, and
  // the call must return.
  fixCurveParam(full, nan);
  EXPECT_TRUE(std::isnan(nan));
  double inf = INFINITY;
  fixCurveParam(full, inf);
  EXPECT_TRUE(std::isinf(inf));
}

// --- re-limited edges ----------------------------------------------------------

TEST_F(CurveCore, SetEdgeParamRangeOpensAClosedEllipseAndClosesItAgain) {
  EDGE* e = ellipseArc(2, 0.5, 0, 2 * kPi);
  // A closed ellipse has one vertex that serves as both start and end.
  ASSERT_TRUE(e && e->start() == e->end());
  // Half the range turns the closed edge into an arc from x = 2 to x = -2, which needs a second
  // vertex.
  setEdgeParamRange(e, 0, kPi);
  ASSERT_TRUE(e->start() && e->end());
  EXPECT_NE(e->start(), e->end());
  EXPECT_NEAR(e->start_pos().x(), 2, 1e-9);
  EXPECT_NEAR(e->end_pos().x(), -2, 1e-9);
  EXPECT_NEAR(e->end_param() - e->start_param(), kPi, 1e-9);
  EXPECT_EQ(standin::kernel::test::count_entities(e->owning_body()).vertices, 2);

  setEdgeParamRange(e, 0, 2 * kPi);
  EXPECT_EQ(e->start(), e->end());
  EXPECT_NEAR(e->end_param() - e->start_param(), 2 * kPi, 1e-9);
  // Closing the edge has to drop the vertex that opening it added; a leftover one would make this
  // count 2.
  EXPECT_EQ(standin::kernel::test::count_entities(e->owning_body()).vertices, 1);
}

TEST_F(CurveCore, SetEdgeParamRangeOnAReversedEdgeTakesEdgeParameters) {
  EDGE* e = line(position(0, 0, 0), position(10, 0, 0));
  e->set_sense(REVERSED);
  // Edge parameters of a reversed edge are negated curve parameters.
  setEdgeParamRange(e, -8, -2);
  EXPECT_EQ(e->sense(), REVERSED);
  // Edge parameters -8 to -2 are 8 to 2 on the line, so the edge now runs from x = 8 back to x =
  // 2.
  EXPECT_NEAR(e->start_pos().x(), 8, 1e-9);
  EXPECT_NEAR(e->end_pos().x(), 2, 1e-9);
}

// --- wires from points, control points, B-splines, edge arrays -------------------

TEST_F(CurveCore, CubicThroughPointsInterpolatesAndShortTangentsAreFree) {
  BODY* b = cubic();
  ASSERT_TRUE(b);
  OvGePoint3d p;
  double t = 0;
  // The query point is one of the five given points. If the curve passes through it, the closest
  // point is that point itself.
  modelerClosestPtToCurve(b, OvGePoint3d(3, -1, 0), p, t, 0);
  EXPECT_NEAR(dist(p, position(3, -1, 0)), 0, 1e-9);

  const position pts[] = {position(0, 0, 0), position(1, 1, 0), position(2, 0, 0)};
  // The first tangent is only 1e-9 long and must count as none, giving the same start derivative
  // as the free curve. The second is long enough to fix the direction.
  const vector tiny(1e-9, 0, 0), up(0, 1, 0);
  BODY* free = keep(makeCubicWireBody(3, pts, 0, nullptr, nullptr));
  BODY* shortStart = keep(makeCubicWireBody(3, pts, 0, &tiny, nullptr));
  BODY* tangent = keep(makeCubicWireBody(3, pts, 0, &up, nullptr));
  ASSERT_TRUE(free && shortStart && tangent);
  OvGePoint3d q0, q1;
  OvGeVector3d d0, d1;
  modelerEvalCurve(free, 0, q0, &d0, nullptr);
  modelerEvalCurve(shortStart, 0, q1, &d1, nullptr);
  EXPECT_NEAR(d0.x, d1.x, 1e-9);
  EXPECT_NEAR(d0.y, d1.y, 1e-9);
  modelerEvalCurve(tangent, 0, q1, &d1, nullptr);
  // Only the direction of the start tangent is checked, +y with no x part; its length is left
  // open.
  EXPECT_NEAR(d1.x, 0, 1e-9);
  EXPECT_GT(d1.y, 0);
}

TEST_F(CurveCore, WireMakersReportKernelFailuresOnceAndGiveNull) {
  const position pts[] = {position(0, 0, 0), position(1, 1, 0), position(2, 0, 0)};
  fail_next_call("api_mk_ed_cubic", get_kernel_api_errmod().message_code(2));
  EXPECT_EQ(makeCubicWireBody(3, pts, 0, nullptr, nullptr), nullptr);
  ASSERT_EQ(sbtest::record().reported.size(), 1u);
  EXPECT_EQ(sbtest::record().reported[0].context, modelerMessageText(8136));
  EXPECT_EQ(sbtest::record().reported[0].file, u"crvacis.cpp");

  // This failure comes one step later, once the edge exists. The result is still null and one more
  // report is added; the reports aren't cleared in this test, so the counts run 1, 2, 3.
  fail_next_call("api_make_ewire", get_kernel_api_errmod().message_code(2));
  EXPECT_EQ(makeCubicWireBody(3, pts, 0, nullptr, nullptr), nullptr);
  ASSERT_EQ(sbtest::record().reported.size(), 2u);
  EXPECT_EQ(sbtest::record().reported[1].context, modelerMessageText(8126));

  const double knots[] = {0, 0, 1, 1};
  fail_next_call("api_mk_ed_int_ctrlpts", get_kernel_api_errmod().message_code(2));
  EXPECT_EQ(makeSplineWireFromControlPoints(1, 0, 0, 0, 2, pts, 4, knots, nullptr, 1e-12, 1e-10), nullptr);
  ASSERT_EQ(sbtest::record().reported.size(), 3u);
  EXPECT_EQ(sbtest::record().reported[2].context, modelerMessageText(8135));

  // No B-spline is not an error: null comes back and the count stays at three.
  EXPECT_EQ(edgeFromBs3Curve(nullptr), nullptr);
  EXPECT_EQ(sbtest::record().reported.size(), 3u);
}

TEST_F(CurveCore, SubentEdgeCopiesAndWiresFromEdgesAndBsplines) {
  BODY* b = box(2, 2, 2);
  EDGE* edge = b->lump()->shell()->face()->loop()->start()->edge();
  BODY* copy = keep(subentEdgeToWireBody(edge));
  ASSERT_TRUE(copy);
  // The wire holds a copy, a different edge at the same place, so the box keeps its own.
  EXPECT_NE(entityToEdge(copy), edge);
  EXPECT_NEAR((entityToEdge(copy)->start_pos() - edge->start_pos()).len(), 0, 1e-12);
  EXPECT_EQ(subentEdgeToWireBody(nullptr), nullptr);
  // A missing edge, unlike a missing B-spline, is reported.
  EXPECT_EQ(sbtest::record().reported.size(), 1u);

  BODY* spline = sixPointCubic();
  const curve& eq = entityToEdge(spline)->geometry()->equation();
  // The cast is unchecked and is valid because this body was made from control points, so its
  // equation is an intcurve.
  bs3_curve own = static_cast<const intcurve&>(eq).cur();
  BODY* fromSpline = keep(wireFromBs3Curve(own, nullptr));
  ASSERT_TRUE(fromSpline);
  EXPECT_NEAR(modelerCurveLength(fromSpline, 0, 1), modelerCurveLength(spline, 0, 1), 1e-9);

  Darray edges;
  EDGE* a = line(position(0, 0, 0), position(1, 0, 0));
  EDGE* c = line(position(1, 0, 0), position(1, 1, 0));
  edges.append(a);
  edges.append(c);
  // The null entry must be skipped: the joined wire has two edges, not three.
  edges.append(nullptr);
  BODY* joined = wireFromEdgeArray(edges);
  ASSERT_TRUE(joined);
  keep(joined);
  EDGE* first = nullptr;
  EDGE* last = nullptr;
  EXPECT_EQ(getWireEnds(joined, first, last), 2);
}

// --- queries ---------------------------------------------------------------------

TEST_F(CurveCore, ReversedLineEvaluatesAtItsOwnParameters) {
  // An edge from (0,0,0) to (10,0,0) on a line running the other way.
  EDGE* e = line(position(10, 0, 0), position(0, 0, 0));
  // The line is built from x = 10 to x = 0 and then flipped, so the edge runs from 0 to 10 with
  // parameters -10 to 0.
  e->set_sense(REVERSED);
  double s = 0, t = 0;
  modelerGetCurveParams(e, s, t);
  EXPECT_LT(s, t);
  OvGePoint3d start, end, p;
  modelerGetCurveEnds(e, start, end);
  EXPECT_NEAR(dist(start, position(0, 0, 0)), 0, 1e-12);
  EXPECT_NEAR(dist(end, position(10, 0, 0)), 0, 1e-12);
  // The second derivative starts as (5, 5, 5), so a zero later can only have been written by the
  // call.
  OvGeVector3d d1, d2(5, 5, 5);
  modelerEvalCurve(e, s, p, &d1, &d2);
  EXPECT_NEAR(dist(p, position(0, 0, 0)), 0, 1e-12);
  // The line itself runs towards -x. The first derivative must be turned round with the edge to
  // point towards +x.
  EXPECT_GT(d1.x, 0);
  EXPECT_NEAR(d2.x, 0, 1e-12);
  // Both derivatives may be left out when only the point is wanted.
  modelerEvalCurve(e, t, p, nullptr, nullptr);
  EXPECT_NEAR(dist(p, position(10, 0, 0)), 0, 1e-12);
  EXPECT_NEAR(modelerCurveLength(e, s, t), 10, 1e-9);
}

TEST_F(CurveCore, ForwardLineEvaluatesFromStartTowardsPlusX) {
  EDGE* e = line(position(0, 0, 0), position(10, 0, 0));
  double s = 0, t = 0;
  modelerGetCurveParams(e, s, t);
  OvGePoint3d p;
  OvGeVector3d d1;
  modelerEvalCurve(e, s, p, &d1, nullptr);
  EXPECT_NEAR(dist(p, position(0, 0, 0)), 0, 1e-12);
  EXPECT_GT(d1.x, 0);
}

TEST_F(CurveCore, LengthsAgainstClosedFormsForBothSenses) {
  EDGE* l = line(position(0, 0, 0), position(10, 0, 0));
  EDGE* c = ellipseArc(2, 1, 0, 2 * kPi);
  EDGE* arc = ellipseArc(3, 0.5, 0, kPi / 2);
  // The ellipse quarter by Simpson's rule on the speed.
  auto speed = [](double t) { return std::sqrt(9 * std::sin(t) * std::sin(t) + 2.25 * std::cos(t) * std::cos(t)); };
  double quarter = 0;
  const int n = 2000;
  for (int i = 0; i <= n; ++i) {
    // Simpson's weights run 1, 4, 2, 4 and so on to 4, 1, which needs an even n. The last factor
    // is a third of the step pi/2 / n.
    double w = i == 0 || i == n ? 1 : i % 2 ? 4 : 2;
    quarter += w * speed(kPi / 2 * i / n);
  }
  quarter *= kPi / 2 / n / 3;
  EXPECT_NEAR(modelerCurveLength(l, 2, 7), 5, 1e-9);
  EXPECT_NEAR(modelerCurveLength(c, 0, kPi), 2 * kPi, 1e-9);
  EXPECT_NEAR(modelerCurveLength(arc, 0, kPi / 2), quarter, 1e-7);
  // A range given backwards or reaching past the edge's ends has length zero. It isn't clamped: 2
  // to 11 would otherwise give 8.
  EXPECT_EQ(modelerCurveLength(l, 7, 2), 0.0);
  EXPECT_EQ(modelerCurveLength(l, -1, 2), 0.0);
  EXPECT_EQ(modelerCurveLength(l, 2, 11), 0.0);
  l->set_sense(REVERSED);
  // Reversed, the edge runs over -10 to 0, so the same stretch from 2 to 7 is now -7 to -2.
  EXPECT_NEAR(modelerCurveLength(l, -7, -2), 5, 1e-9);
  arc->set_sense(REVERSED);
  EXPECT_NEAR(modelerCurveLength(arc, -kPi / 2, 0), quarter, 1e-7);
}

TEST_F(CurveCore, ParamAtDistanceWithinAndPastTheEnds) {
  EDGE* l = line(position(0, 0, 0), position(10, 0, 0));
  double t = 0;
  EXPECT_EQ(modelerCurveParamAtDist(l, 2, 3, t), 1);
  EXPECT_NEAR(t, 5, 1e-9);
  EXPECT_EQ(modelerCurveParamAtDist(l, 2, 0, t), 1);
  EXPECT_NEAR(t, 2, 1e-9);
  // 2 + 30 passes the end at 10: the return value 0 says so, and t is set to that end. Negative
  // distances below walk backwards and stop at 0 in the same way.
  EXPECT_EQ(modelerCurveParamAtDist(l, 2, 30, t), 0);
  EXPECT_NEAR(t, 10, 1e-9);
  EXPECT_EQ(modelerCurveParamAtDist(l, 5, -2, t), 1);
  EXPECT_NEAR(t, 3, 1e-9);
  EXPECT_EQ(modelerCurveParamAtDist(l, 5, -20, t), 0);
  EXPECT_NEAR(t, 0, 1e-9);

  EDGE* c = ellipseArc(2, 1, 0, 2 * kPi);
  EXPECT_EQ(modelerCurveParamAtDist(c, 0, kPi, t), 1);  // half the circumference 4 pi
  EXPECT_NEAR(t, kPi / 2, 1e-7);
  c->set_sense(REVERSED);
  double lo = 0, hi = 0;
  modelerGetCurveParams(c, lo, hi);
  // Starts at curve parameter pi. A distance of pi on radius 2 is an angle of pi/2, and walking
  // forwards raises the edge parameter from -pi to -pi/2.
  EXPECT_EQ(modelerCurveParamAtDist(c, -kPi, kPi, t), 1);
  // Forwards along the reversed edge: curve parameter pi - pi/2.
  EXPECT_NEAR(t, -kPi / 2, 1e-7);
}

TEST_F(CurveCore, ClosestPointOnLineCircleAndSplineInTheEdgesRange) {
  EDGE* l = line(position(0, 0, 0), position(10, 0, 0));
  OvGePoint3d p;
  double t = 0;
  modelerClosestPtToCurve(l, OvGePoint3d(4, 3, 0), p, t, 0);
  EXPECT_NEAR(dist(p, position(4, 0, 0)), 0, 1e-9);
  EXPECT_NEAR(t, 4, 1e-9);
  l->set_sense(REVERSED);
  modelerClosestPtToCurve(l, OvGePoint3d(4, 3, 0), p, t, 0);
  // The same point on the line, but the parameter is given in the reversed edge's terms, so 4
  // becomes -4.
  EXPECT_NEAR(t, -4, 1e-9);

  EDGE* c = ellipseArc(2, 1, 0, 2 * kPi);
  modelerClosestPtToCurve(c, OvGePoint3d(0, -5, 0), p, t, 0);
  EXPECT_NEAR(dist(p, position(0, -2, 0)), 0, 1e-9);
  EXPECT_NEAR(t, 3 * kPi / 2, 1e-9);
  // Here t goes in 0.1 beyond the answer and the last argument is 1 instead of 0. The result must
  // be the same, to 1e-7.
  t = 3 * kPi / 2 + 0.1;
  modelerClosestPtToCurve(c, OvGePoint3d(0, -5, 0), p, t, 1);
  EXPECT_NEAR(t, 3 * kPi / 2, 1e-7);

  BODY* s = cubic();
  modelerClosestPtToCurve(s, OvGePoint3d(2, 5, 0), p, t, 0);
  OvGePoint3d at;
  // The closest point on the spline has no simple formula, so the test checks that the returned
  // point and parameter agree.
  modelerEvalCurve(s, t, at, nullptr, nullptr);
  EXPECT_NEAR(dist(p, position(at.x, at.y, at.z)), 0, 1e-9);
}

TEST_F(CurveCore, BoundsCurvatureAndMaxOrder) {
  EDGE* l = line(position(1, 2, 3), position(4, 0, 5));
  OvGePoint3d lo, hi;
  double s = 0, e = 0;
  modelerGetCurveParams(l, s, e);
  modelerGetCurveBounds(l, s, e, lo, hi);
  // Each corner takes its coordinates from both ends: y falls along this line, so the low corner
  // has x from the start and y from the end.
  EXPECT_NEAR(dist(lo, position(1, 0, 3)), 0, 1e-9);
  EXPECT_NEAR(dist(hi, position(4, 2, 5)), 0, 1e-9);

  EDGE* c = ellipseArc(2, 1, 0, 2 * kPi);
  // The box covers only the stretch asked for. A quarter of the circle fills 0 to 2 in x and y,
  // where the whole would start at -2.
  modelerGetCurveBounds(c, 0, kPi / 2, lo, hi);
  EXPECT_NEAR(dist(lo, position(0, 0, 0)), 0, 1e-6);
  EXPECT_NEAR(dist(hi, position(2, 2, 0)), 0, 1e-6);

  double k[3] = {9, 9, 9};
  EXPECT_EQ(modelerEvalCurveCurvature(c, 0, k), Vorn::eOK);
  EXPECT_NEAR(k[0], -0.5, 1e-9);  // towards the centre, 1 / radius
  EXPECT_NEAR(k[1], 0, 1e-9);
  c->set_sense(REVERSED);
  modelerEvalCurveCurvature(c, 0, k);
  // Reversing flips the first derivative but not the curvature: the vector still points to the
  // centre, with length 1/2.
  EXPECT_NEAR(k[0], -0.5, 1e-9);
  modelerEvalCurveCurvature(l, s, k);
  EXPECT_EQ(k[0], 0);
  EXPECT_EQ(modelerGetMaxOrder(), 26);
}

TEST_F(CurveCore, SplineDefinitionDataOfACubicWithSixControlPointsAppends) {
  BODY* s = sixPointCubic();
  ASSERT_TRUE(s);
  // The flags start at -1, so the zeros expected below must have been written.
  int degree = 0, rational = -1, periodic = -1;
  OvArray<OvGePoint3d> points;
  OvGeKnotVector knots;
  OvArray<double> weights;
  modelerGetSplineDefnData(s, degree, rational, periodic, points, knots, weights);
  EXPECT_EQ(degree, 3);
  EXPECT_EQ(rational, 0);
  EXPECT_EQ(periodic, 0);
  EXPECT_EQ(points.length(), 6);
  EXPECT_EQ(knots.length(), 10);
  // Without rational weights the array stays empty; it isn't filled with ones.
  EXPECT_EQ(weights.length(), 0);
  EXPECT_EQ(knots.tolerance(), bs3_curve_knottol());
  EXPECT_NEAR(knots[4], 1.0 / 3, 1e-12);
  EXPECT_NEAR(dist(points[1], position(1, 2, 0)), 0, 1e-12);
  // A second call appends to the arrays, doubling 6 points to 12 and 10 knots to 20. A caller that
  // wants one curve's data must pass empty arrays.
  modelerGetSplineDefnData(s, degree, rational, periodic, points, knots, weights);
  EXPECT_EQ(points.length(), 12);
  EXPECT_EQ(knots.length(), 20);

  // A line has no spline: only the periodic flag is set.
  degree = 7;
  modelerGetSplineDefnData(line(position(0, 0, 0), position(1, 0, 0)), degree, rational, periodic, points, knots,
                           weights);
  // The degree keeps its preset 7 and the arrays their lengths, so a caller can't rely on these
  // outputs for a line.
  EXPECT_EQ(degree, 7);
  EXPECT_EQ(periodic, 0);
  EXPECT_EQ(points.length(), 12);
}

TEST_F(CurveCore, QueriesOnNullAndNonCurvesLeaveOutputsAlone) {
  // Each output gets its own preset value, so a stray write by one of the calls shows up below.
  OvGePoint3d a(1, 2, 3), b(4, 5, 6);
  double s = 7, e = 8, t = 9;
  modelerGetCurveEnds(nullptr, a, b);
  // A lump is a valid entity but not a curve, and is treated like null.
  modelerGetCurveParams(box()->lump(), s, e);
  modelerClosestPtToCurve(nullptr, OvGePoint3d(), a, t, 0);
  OvGeVector3d d(1, 1, 1);
  modelerEvalCurve(nullptr, 0, a, &d, nullptr);
  modelerGetCurveBounds(nullptr, 0, 1, a, b);
  EXPECT_EQ(a.x, 1);
  EXPECT_EQ(b.z, 6);
  EXPECT_EQ(s, 7);
  EXPECT_EQ(e, 8);
  EXPECT_EQ(t, 9);
  EXPECT_EQ(d.x, 1);
  EXPECT_EQ(modelerCurveLength(nullptr, 0, 1), 0.0);
  EXPECT_EQ(modelerCurveParamAtDist(nullptr, 0, 1, t), 0);
  double k[3] = {1, 2, 3};
  // A missing curve still gives eOK here, so the status doesn't tell whether k was filled.
  EXPECT_EQ(modelerEvalCurveCurvature(nullptr, 0, k), Vorn::eOK);
  EXPECT_EQ(k[0], 1);
}

}  // namespace
