// Spline trimming, reversal, joining, fillets, offsets and projection.
#include "solidbridge/crvacis_edits.h"
#include "solidbridge/modlcurve.h"
#include "solidbridge/tests/spline_fixture.h"

namespace {

// Cuts, reverses, joins, fillets, offsets and projects small splines whose results can be worked
// out by hand. The helpers build curves over the range 0 to 1 and put them in the fixture's list,
// and tests add the curves they get back to it so that teardown deletes them. Results are mostly
// checked by sampling points, since the parameters of a new curve need not match those of its
// sources. Several tests also set an output pointer beforehand to tell outputs left alone from
// outputs set to null.
class SplineTrims : public SplineFixture {
 protected:
  // A straight spline (degree 1) between the points.
  ENTITY*& segment(const OvGePoint3d& a, const OvGePoint3d& b) {
    OvArray<OvGePoint3d> pts;
    pts.append(a);
    pts.append(b);
    // Makes the parameter run linearly from a to b, so the point at t is a + (b - a) * t. The
    // fillet test relies on this to turn parameters into coordinates.
    const double k[] = {0, 0, 1, 1};
    return held(modelerCreateSplineFromControlPts(1, 0, 0, 0, pts, OvGeKnotVector(4, k), OvArray<double>(), 1e-12));
  }
  // A quadratic spline through a, a bulge and b.
  ENTITY*& arcLike(const OvGePoint3d& a, const OvGePoint3d& mid, const OvGePoint3d& b) {
    OvArray<OvGePoint3d> pts;
    pts.append(a);
    pts.append(mid);
    pts.append(b);
    // A single quadratic span without interior knots. The middle point is a control point, and the
    // curve only bends towards it: at t = 0.5 it lies at a / 4 + mid / 2 + b / 4.
    const double k[] = {0, 0, 0, 1, 1, 1};
    return held(modelerCreateSplineFromControlPts(2, 0, 0, 0, pts, OvGeKnotVector(6, k), OvArray<double>(), 1e-12));
  }
};

TEST_F(SplineTrims, TrimKeepsTheChosenPartAndMovesItsVertex) {
  for (int keepStart : {1, 0}) {
    ENTITY*& c = cubic();
    // The cut and both ends are read before the trim, which changes c in place.
    const OvGePoint3d cut = at(c, 0.5), s0 = at(c, 0), e0 = at(c, 1);
    modelerTrimSplineCurveAtParam(c, keepStart, 0.5);
    double lo = 0, hi = 0;
    modelerGetCurveParams(c, lo, hi);
    // The kept part retains its old parameters: cutting at 0.5 leaves 0 to 0.5 or 0.5 to 1, not a
    // range stretched back to 0 to 1.
    EXPECT_NEAR(lo, keepStart ? 0 : 0.5, 1e-12);
    EXPECT_NEAR(hi, keepStart ? 0.5 : 1, 1e-12);
    OvGePoint3d s, e;
    modelerGetCurveEnds(c, s, e);
    EXPECT_LT(gap(s, keepStart ? s0 : cut), 1e-9);
    EXPECT_LT(gap(e, keepStart ? cut : e0), 1e-9);
    // Evaluates a copy made from the edge, so the trim must have reached the shape that copies are
    // built from.
    EXPECT_LT(gap(shapeAt(c, 0.5), cut), 1e-9);
  }
  // Nothing happens to curves without a B-spline.
  ENTITY* line = polyline({position(0, 0, 0), position(1, 0, 0)});
  modelerTrimSplineCurveAtParam(line, 1, 0.5);
  modelerTrimSplineCurveAtParam(nullptr, 1, 0.5);
  OvGePoint3d s, e;
  modelerGetCurveEnds(line, s, e);
  EXPECT_EQ(e, OvGePoint3d(1, 0, 0));
}

TEST_F(SplineTrims, ReversalNegatesTheCurveOnly) {
  ENTITY*& c = cubic();
  OvGePoint3d s0, e0;
  modelerGetCurveEnds(c, s0, e0);
  EDGE* edge = entityToEdge(c);
  const curve& eq = edge->geometry()->equation();
  // Stored as a point before the reversal, because the equation is read afresh afterwards.
  const position before = eq.eval_position(0.3);
  EXPECT_EQ(modelerReverseSpline(c), 1);
  // The reversed curve runs through negated parameters, so the point once at 0.3 is now at -0.3.
  EXPECT_LT((edge->geometry()->equation().eval_position(-0.3) - before).len(), 1e-12);
  OvGePoint3d s, e;
  modelerGetCurveEnds(c, s, e);
  EXPECT_EQ(s, s0);
  EXPECT_EQ(e, e0);
  // The edge's sense stays as it was, and the ends reported by the modeler do not swap either.
  EXPECT_EQ(edge->sense(), FORWARD);
  EXPECT_EQ(modelerReverseSpline(nullptr), 1);
}

TEST_F(SplineTrims, FusesInEveryEndOrder) {
  const OvGePoint3d a0(0, 0, 0), a1(2, 0, 0), far(3, 2, 0);
  struct Case {
    OvGePoint3d b0, b1;
    // 1 when the curves share an end, and 0 when they do not, in which case no joined curve is
    // given.
    int result;
    OvGePoint3d start;  // of the joined curve
  };
  const Case cases[] = {
      {a1, far, 1, a0},                            // b after a
      {far, a0, 1, far},                           // b before a
      {a0, far, 1, far},                           // b reversed, then a
      {far, a1, 1, a0},                            // a, then b reversed
      {OvGePoint3d(2 + 1e-6, 0, 0), far, 0, a0},  // 1e-6 apart
  };
  for (const Case& k : cases) {
    ENTITY* a = arcLike(a0, OvGePoint3d(1, 1, 0), a1);
    ENTITY* b = arcLike(k.b0, OvGePoint3d(2.5, -1, 0), k.b1);
    ENTITY* joined = nullptr;
    ASSERT_EQ(modelerFuseSplines(a, b, joined), k.result);
    if (!k.result) {
      EXPECT_EQ(joined, nullptr);
      continue;
    }
    held(joined);
    ASSERT_NE(joined, nullptr);
    OvGePoint3d s, e;
    modelerGetCurveEnds(joined, s, e);
    EXPECT_LT(gap(s, k.start), 1e-9);
    for (ENTITY* part : {a, b})
      for (int i = 0; i <= 10; ++i) {
        // Takes 11 points of each source and looks for the closest point on the joined curve. This
        // needs no knowledge of how the joined curve is parameterized, and shows that both parts
        // are covered.
        const OvGePoint3d p = at(part, i / 10.0);
        OvGePoint3d foot;
        double t = 0;
        modelerClosestPtToCurve(joined, p, foot, t, 0);
        EXPECT_LT(gap(foot, p), 1e-9);
      }
  }
  ENTITY* joined = nullptr;
  ENTITY* line = polyline({position(2, 0, 0), position(3, 0, 0)});
  // The polyline does touch the arc at (2, 0, 0), so it is refused for being no spline and not for
  // a gap.
  EXPECT_EQ(modelerFuseSplines(arcLike(a0, OvGePoint3d(1, 1, 0), a1), line, joined), 0);
  EXPECT_EQ(modelerFuseSplines(nullptr, line, joined), 0);
  EXPECT_EQ(joined, nullptr);
}

TEST_F(SplineTrims, FilletOfCrossingLinesTouchesBothAtTheRadius) {
  const double r = 1;
  ENTITY* a = segment(OvGePoint3d(-5, 0, 0), OvGePoint3d(5, 0, 0));
  ENTITY* b = segment(OvGePoint3d(0, -5, 0), OvGePoint3d(0, 5, 0));
  ENTITY* fillet = nullptr;
  // The parameters go in as hints for which of the four corners to round and come back as the
  // touching points. On these lines t = 0.7 is -5 + 10 * 0.7 = 2, which picks the corner with
  // positive x and y.
  double ta = 0.7, tb = 0.7;  // near x = 2 and y = 2
  // The normal has length 2, so the call must cope with normals that are not unit vectors.
  ASSERT_EQ(modelerFilletSplines(a, 0, b, 0, OvGeVector3d(0, 0, 2), r, fillet, ta, tb), 1);
  held(fillet);
  // The arc of radius 1 has its centre at (1, 1, 0) and touches the lines at (1, 0, 0) and (0, 1,
  // 0), where t = (1 + 5) / 10 = 0.6.
  EXPECT_NEAR(ta, 0.6, 1e-7);
  EXPECT_NEAR(tb, 0.6, 1e-7);
  OvGePoint3d s, e;
  modelerGetCurveEnds(fillet, s, e);
  EXPECT_LT(gap(s, OvGePoint3d(1, 0, 0)), 1e-7) << "from the first line's side";
  EXPECT_LT(gap(e, OvGePoint3d(0, 1, 0)), 1e-7) << e.x << " " << e.y << " start " << s.x << " " << s.y;
  double lo = 0, hi = 0;
  modelerGetCurveParams(fillet, lo, hi);
  for (int i = 0; i <= 10; ++i) EXPECT_NEAR(gap(at(fillet, lo + (hi - lo) * i / 10), OvGePoint3d(1, 1, 0)), r, 1e-7);

  ENTITY* untouched = a;
  EXPECT_EQ(modelerFilletSplines(a, 0, b, 0, OvGeVector3d(0, 0, 0), r, untouched, ta, tb), 0);
  EXPECT_EQ(modelerFilletSplines(nullptr, 0, b, 0, OvGeVector3d(0, 0, 1), r, untouched, ta, tb), 0);
  EXPECT_EQ(untouched, a) << "outputs untouched for bad input";
  // A negative radius fails as well, but sets the output to null, whereas a zero normal or a null
  // curve leaves it alone.
  EXPECT_EQ(modelerFilletSplines(a, 0, b, 0, OvGeVector3d(0, 0, 1), -1, untouched, ta, tb), 0);
  EXPECT_EQ(untouched, nullptr);
}

TEST_F(SplineTrims, OffsetCircleLiesAtTheOffsetRadius) {
  const double r = 2, d = 0.5;
  ENTITY* circle = held(modelerCreateSplineEllipse(OvGePoint3d(0, 0, 0), OvGeVector3d(0, 0, 1),
                                                   OvGeVector3d(r, 0, 0), 1, 0, 2 * kPi));
  // Flag 0 offsets outwards to radius 2.5 and flag 1 inwards to 1.5. The offset is an
  // approximation, so the samples are held to the kernel's fitting tolerance.
  for (int flag : {0, 1}) {
    ENTITY* offset = nullptr;
    ASSERT_EQ(modelerOffsetSpline(circle, d, flag, offset), 1);
    held(offset);
    double lo = 0, hi = 0;
    modelerGetCurveParams(offset, lo, hi);
    for (int i = 0; i <= 40; ++i)
      EXPECT_NEAR(at(offset, lo + (hi - lo) * i / 40).distanceTo(OvGePoint3d()), flag ? r - d : r + d, get_resfit());
  }
  ENTITY* offset = circle;
  EXPECT_EQ(modelerOffsetSpline(nullptr, d, 0, offset), 0);
  EXPECT_EQ(offset, circle);
  // A distance of zero fails and clears the output, while the null curve above left it as it was.
  EXPECT_EQ(modelerOffsetSpline(circle, 0, 0, offset), 0);
  EXPECT_EQ(offset, nullptr);
}

TEST_F(SplineTrims, ProjectionPutsEveryControlPointOnThePlane) {
  ENTITY*& c = cubic();
  const OvGeVector3d slant(1, 0, 1);
  ENTITY* p = held(modelerCreateSplineCurveProjection(c, OvGePoint3d(0, 0, 2), OvGeVector3d(0, 0, 3), &slant));
  ASSERT_NE(p, nullptr);
  ASSERT_EQ(modelerGetNumControlPoints(p), 6);
  for (int i = 0; i < 6; ++i) {
    OvGePoint3d q, orig;
    modelerGetControlPoint(p, i, q);
    modelerGetControlPoint(c, i, orig);
    EXPECT_NEAR(q.z, 2, 1e-12);
    // The direction (1, 0, 1) moves a point as far in x as in z: the control point (4, 0, 1) rises
    // by 1 to the plane z = 2 and lands at (5, 0, 2).
    EXPECT_NEAR(q.x - orig.x, 2 - orig.z, 1e-12) << "moved along the direction";
  }
  // A planar spline onto its own plane along the normal stays as it is.
  ENTITY* flat = arcLike(OvGePoint3d(0, 0, 1), OvGePoint3d(1, 1, 1), OvGePoint3d(2, 0, 1));
  ENTITY* same = held(modelerCreateSplineCurveProjection(flat, OvGePoint3d(5, 5, 1), OvGeVector3d(0, 0, 1), nullptr));
  for (int i = 0; i <= 10; ++i) EXPECT_LT(gap(at(same, i / 10.0), at(flat, i / 10.0)), 1e-12);
  const OvGeVector3d along(1, 0, 0), zero(0, 0, 0);
  // A direction lying in the plane never meets it, so there is no projection to give.
  EXPECT_EQ(modelerCreateSplineCurveProjection(c, OvGePoint3d(), OvGeVector3d(0, 0, 1), &along), nullptr);
  EXPECT_EQ(modelerCreateSplineCurveProjection(c, OvGePoint3d(), zero, nullptr), nullptr);
  EXPECT_EQ(modelerCreateSplineCurveProjection(nullptr, OvGePoint3d(), OvGeVector3d(0, 0, 1), nullptr), nullptr);
}

}  // namespace
