// Blend curves between edges, spline extensions and fillet arcs as host
// NURBS curves.
#include <memory>

#include "host/genurbcurve3d.h"
#include "solidbridge/crvacis_edits.h"
#include "solidbridge/modlcurve.h"
#include "solidbridge/tests/spline_fixture.h"

namespace {

// Builds the edges to be blended, turns returned blend data into a real curve, and measures curves
// by direction and curvature, so that a blend can be compared with its neighbours at the joints.
class SplineBlends : public SplineFixture {
 protected:
  EDGE* line(const position& a, const position& b) { return entityToEdge(polyline({a, b})); }
  // A circular arc edge of radius r about centre in the xy plane.
  EDGE* arc(const position& centre, double r, double from, double to) {
    // Stays null if the kernel call fails. The failure is then recorded, no body is kept and the
    // caller gets null.
    EDGE* e = nullptr;
    EXPECT_TRUE(api_mk_ed_ellipse(centre, unit_vector(0, 0, 1), vector(r, 0, 0), 1, from, to, e).ok());
    if (e) keep(e->owning_body());
    return e;
  }
  // The spline of the blend's data.
  ENTITY* splineOf(int degree, const OvArray<OvGePoint3d>& pts, const OvArray<double>& knots) {
    // The empty weight array makes a non-rational spline, which suits blends that come back
    // without weights.
    OvGeKnotVector k(knots);
    return held(modelerCreateSplineFromControlPts(degree, 0, 0, 0, pts, k, OvArray<double>(), 1e-12));
  }
  static OvGeVector3d curvature(const ENTITY* c, double t) {
    // Zeros are what the caller gets if the evaluation writes nothing, so two failed evaluations
    // would compare as equal. A test that compares curvatures therefore also needs a check against
    // a known non-zero length.
    double k[3] = {0, 0, 0};
    modelerEvalCurveCurvature(c, t, k);
    return OvGeVector3d(k[0], k[1], k[2]);
  }
  static OvGeVector3d tangent(const ENTITY* c, double t) {
    OvGeVector3d d;
    at(c, t, &d);
    // Normalising drops the length of the derivative, so curves with different parameter speeds
    // can be compared by direction alone.
    return d.normal();
  }
};

TEST_F(SplineBlends, TangentBlendOfTwoLinesIsAppended) {
  EDGE* a = line(position(0, 0, 0), position(1, 0, 0));
  EDGE* b = line(position(2, 1, 0), position(3, 1, 0));
  int degree = 0;
  // The flags start as true so that finding them false after the successful call shows they were
  // written.
  bool rational = true, closed = true, periodic = true;
  OvArray<OvGePoint3d> pts;
  OvArray<double> knots, weights;
  // A continuity of 3 and a null edge are both refused as invalid input. The checks after them
  // show that the refusals add no points and leave the degree at 0.
  EXPECT_EQ(modelerCreateBlendCurve(a, b, 3, false, false, degree, rational, closed, periodic, pts, knots, weights),
            Vorn::eInvalidInput);
  EXPECT_EQ(modelerCreateBlendCurve(nullptr, b, 1, false, false, degree, rational, closed, periodic, pts, knots,
                                    weights),
            Vorn::eInvalidInput);
  EXPECT_EQ(pts.length(), 0);
  EXPECT_EQ(degree, 0);
  ASSERT_EQ(modelerCreateBlendCurve(a, b, 1, false, false, degree, rational, closed, periodic, pts, knots, weights),
            Vorn::eOK);
  EXPECT_EQ(degree, 3);
  EXPECT_FALSE(rational || closed || periodic);
  ASSERT_EQ(pts.length(), 4);
  // A cubic with 4 control points needs 4 + 3 + 1 = 8 knots.
  ASSERT_EQ(knots.length(), 8);
  EXPECT_EQ(weights.length(), 0);
  // With both flags false the blend runs from the end of a, (1, 0, 0), to the start of b, (2, 1,
  // 0).
  EXPECT_LT(gap(pts[0], OvGePoint3d(1, 0, 0)), 1e-12);
  EXPECT_LT(gap(pts[3], OvGePoint3d(2, 1, 0)), 1e-12);
  // The curve has to be built before the next call, because the arrays hold a single valid spline
  // only until more data is appended to them.
  ENTITY* blend = splineOf(degree, pts, knots);
  EXPECT_LT((tangent(blend, 0) - OvGeVector3d(1, 0, 0)).length(), 1e-9) << "the first line's tangent";
  EXPECT_LT((tangent(blend, 1) - OvGeVector3d(1, 0, 0)).length(), 1e-9) << "the second line's tangent";
  // The same request again, into arrays that aren't cleared: 4 + 4 points and 8 + 8 knots. A
  // caller that reuses its arrays must empty them first.
  ASSERT_EQ(modelerCreateBlendCurve(a, b, 1, false, false, degree, rational, closed, periodic, pts, knots, weights),
            Vorn::eOK);
  EXPECT_EQ(pts.length(), 8) << "appended";
  EXPECT_EQ(knots.length(), 16);
}

TEST_F(SplineBlends, CurvatureBlendMatchesBothArcs) {
  EDGE* a = arc(position(0, 0, 0), 2, -kPi / 2, 0);   // ends at (2, 0) going up
  EDGE* b = arc(position(6, 0, 0), 2, kPi, 1.5 * kPi);  // starts at (4, 0) going down
  int degree = 0;
  bool rational = false, closed = false, periodic = false;
  OvArray<OvGePoint3d> pts;
  OvArray<double> knots, weights;
  ASSERT_EQ(modelerCreateBlendCurve(a, b, 2, false, false, degree, rational, closed, periodic, pts, knots, weights),
            Vorn::eOK);
  // Position, tangent and curvature at two ends are six conditions, and a curve of degree 5
  // without inner knots has just six control points to meet them.
  ASSERT_EQ(degree, 5);
  ENTITY* blend = splineOf(degree, pts, knots);
  EXPECT_LT(gap(at(blend, 0), OvGePoint3d(2, 0, 0)), 1e-12);
  EXPECT_LT(gap(at(blend, 1), OvGePoint3d(4, 0, 0)), 1e-12);
  EXPECT_LT((tangent(blend, 0) - OvGeVector3d(0, 1, 0)).length(), 1e-9);
  EXPECT_LT((tangent(blend, 1) - OvGeVector3d(0, -1, 0)).length(), 1e-9);
  double lo = 0, hi = 0;
  // The blend leaves a at its upper parameter and meets b at its lower one, so lo and hi are read
  // again for the second arc before it is evaluated.
  modelerGetCurveParams(a, lo, hi);
  EXPECT_LT((curvature(blend, 0) - curvature(a, hi)).length(), 1e-9) << "towards (0, 0), 1/2";
  modelerGetCurveParams(b, lo, hi);
  EXPECT_LT((curvature(blend, 1) - curvature(b, lo)).length(), 1e-9) << "towards (6, 0), 1/2";
  // Radius 2 gives a curvature of 1 / 2. This pins the size, which the comparisons above would not
  // do if both sides were zero.
  EXPECT_NEAR(curvature(blend, 0).length(), 0.5, 1e-9);
}

// Works on the fixture's curve through a reference to its pointer, so the later calls see whatever
// curve an extension leaves there.
TEST_F(SplineBlends, ExtensionByArcLengthAddsIt) {
  ENTITY*& c = cubic();
  double lo = 0, hi = 0;
  modelerGetCurveParams(c, lo, hi);
  const double before = modelerCurveLength(c, lo, hi);
  // The extensions add up: the end grows by 1.5 first, then the start by another 1.5, which is why
  // the second pass expects 3.0 more than the original length.
  for (bool atEnd : {true, false}) {
    ASSERT_EQ(modelerQvrExtendSplineByLength(c, 1.5, 1, 1, atEnd), Vorn::eOK);
    modelerGetCurveParams(c, lo, hi);
    EXPECT_NEAR(modelerCurveLength(c, lo, hi), before + (atEnd ? 1.5 : 3.0), 1e-6);
    OvGePoint3d s, e;
    modelerGetCurveEnds(c, s, e);
    EXPECT_LT(gap(s, at(c, lo)), 1e-9) << "the vertices follow";
    EXPECT_LT(gap(e, at(c, hi)), 1e-9);
  }
  ASSERT_EQ(modelerQvrExtendSplineByLength(c, 0.25, 0, 2, true), Vorn::eOK);
  // lo and hi still hold the range from before this extension, so this measures the old stretch.
  // Reading the range again below takes in the added part. Fetching the new range first would make
  // both lengths equal.
  const double extended = modelerCurveLength(c, lo, hi);
  modelerGetCurveParams(c, lo, hi);
  EXPECT_GT(modelerCurveLength(c, lo, hi), extended) << "a parameter length extends too";
  const double length = modelerCurveLength(c, lo, hi);
  // Two kinds of refusal: an unknown length kind of 2 is invalid input, while an unknown extension
  // type of 7 is a modelling failure.
  EXPECT_EQ(modelerQvrExtendSplineByLength(c, 1, 2, 1, true), Vorn::eInvalidInput);
  EXPECT_EQ(modelerQvrExtendSplineByLength(c, 1, 1, 7, true), Vorn::eGeneralModelingFailure);
  ENTITY* line = polyline({position(0, 0, 0), position(1, 0, 0)});
  EXPECT_EQ(modelerQvrExtendSplineByLength(line, 1, 1, 1, true), Vorn::eInvalidInput);
  modelerGetCurveParams(c, lo, hi);
  EXPECT_NEAR(modelerCurveLength(c, lo, hi), length, 1e-12) << "refusals change nothing";
}

TEST_F(SplineBlends, ExtensionToABoundaryEndsOnIt) {
  OvArray<OvGePoint3d> pts;
  // The last two control points share y = 0.5, so the curve ends heading along x. Its extension
  // runs level and meets the line x = 4 at y = 0.5.
  for (auto p : {OvGePoint3d(0, 0, 0), OvGePoint3d(1, 0.5, 0), OvGePoint3d(2, 0.5, 0)}) pts.append(p);
  const double k[] = {0, 0, 0, 1, 1, 1};
  ENTITY*& c =
      held(modelerCreateSplineFromControlPts(2, 0, 0, 0, pts, OvGeKnotVector(6, k), OvArray<double>(), 1e-12));
  OvArray<void*> none, boundary, missed;
  boundary.append(line(position(4, -5, 0), position(4, 5, 0)));
  // This line starts at y = 5, well above the extension at y = 0.5, so as drawn the two don't
  // meet.
  missed.append(line(position(6, 5, 0), position(6, 9, 0)));  // reached only when unlimited
  EXPECT_EQ(modelerQvrExtendSplineCurve(c, none, none, nullptr, 1, true, false), Vorn::eInvalidInput);
  ENTITY* straight = polyline({position(0, 0, 0), position(1, 0, 0)});
  EXPECT_EQ(modelerQvrExtendSplineCurve(straight, boundary, none, nullptr, 1, true, false), Vorn::eInvalidInput);

  ASSERT_EQ(modelerQvrExtendSplineCurve(c, boundary, missed, nullptr, 1, true, false), Vorn::eOK);
  OvGePoint3d s, e;
  modelerGetCurveEnds(c, s, e);
  EXPECT_NEAR(e.x, 4, 1e-6) << "the first crossing";
  EXPECT_NEAR(e.y, 0.5, 1e-6);
  EXPECT_LT(gap(s, OvGePoint3d(0, 0, 0)), 1e-9);

  // One list may be empty if the other isn't, so this is no input error. The failure comes from
  // the extension not reaching the line.
  EXPECT_EQ(modelerQvrExtendSplineCurve(c, none, missed, nullptr, 1, true, false), Vorn::eGeneralModelingFailure);
  modelerGetCurveEnds(c, s, e);
  EXPECT_NEAR(e.x, 4, 1e-6) << "a failed extension changes nothing";
  const OvGePlane plane(OvGePoint3d(0, 0, 0), OvGeVector3d(0, 0, 1));
  // The same line in the first list, now with a plane and the last flag set, stops the curve at x
  // = 6. The start is the end left at x = 4 by the earlier extension.
  ASSERT_EQ(modelerQvrExtendSplineCurve(c, missed, none, &plane, 1, true, true), Vorn::eOK);
  modelerGetCurveEnds(c, s, e);
  EXPECT_NEAR(e.x, 6, 1e-6) << "the unlimited boundary";
}

TEST_F(SplineBlends, FilletArcOfCrossingLinesIsAHostCurve) {
  // The same geometry is filleted as degree 1 splines over 0 to 1 and as lines over 0 to 10, so
  // the parameters differ by a factor of ten.
  for (bool asSplines : {true, false}) {
    ENTITY* a = asSplines ? nullptr : polyline({position(-5, 0, 0), position(5, 0, 0)});
    ENTITY* b = asSplines ? nullptr : polyline({position(0, -5, 0), position(0, 5, 0)});
    if (asSplines) {
      OvArray<OvGePoint3d> pa, pb;
      pa.append(OvGePoint3d(-5, 0, 0));
      pa.append(OvGePoint3d(5, 0, 0));
      pb.append(OvGePoint3d(0, -5, 0));
      pb.append(OvGePoint3d(0, 5, 0));
      const double k[] = {0, 0, 1, 1};
      a = held(modelerCreateSplineFromControlPts(1, 0, 0, 0, pa, OvGeKnotVector(4, k), OvArray<double>(), 1e-12));
      b = held(modelerCreateSplineFromControlPts(1, 0, 0, 0, pb, OvGeKnotVector(4, k), OvArray<double>(), 1e-12));
    }
    // Crossing lines leave four corners for a fillet, and these parameters pick one. On the spline
    // -5 + 10 * 0.7 = 2, on the line -5 + 7 = 2, which selects the corner where x and y are
    // positive.
    const double near = asSplines ? 0.7 : 7;  // x = 2 and y = 2
    ENTITY* arc = nullptr;
    double t1 = 0, t2 = 0;
    ASSERT_EQ(modelerQvrFilletSplines(a, near, b, near, OvGeVector3d(0, 0, 1), 1, arc, t1, t2), 1) << asSplines;
    // The result is declared as an ENTITY pointer but is a host curve, so it is cast back and
    // freed with delete instead of being held as an entity.
    std::unique_ptr<OvGeNurbCurve3d> nurbs(reinterpret_cast<OvGeNurbCurve3d*>(arc));
    EXPECT_LT(gap(nurbs->startPoint(), OvGePoint3d(1, 0, 0)), 1e-7) << "from the first line's side";
    EXPECT_LT(gap(nurbs->endPoint(), OvGePoint3d(0, 1, 0)), 1e-7);
    const double lo = nurbs->startParam(), hi = nurbs->endParam();
    // Radius 1 in that corner puts the centre at (1, 1, 0). Nine samples at distance 1 from it
    // show that the curve between the ends is the arc.
    for (int i = 0; i <= 8; ++i) EXPECT_NEAR(gap(nurbs->evalPoint(lo + (hi - lo) * i / 8), OvGePoint3d(1, 1, 0)), 1, 1e-7);
    // The touching points lie at x = 1 and y = 1: -5 + 10 * 0.6 for the splines and -5 + 6 for the
    // lines.
    EXPECT_NEAR(t1, asSplines ? 0.6 : 6, 1e-7);
    EXPECT_NEAR(t2, asSplines ? 0.6 : 6, 1e-7);
  }
  // An address that is only compared and not dereferenced. It shows that a refused call, which
  // returns 0, leaves the output pointer alone.
  ENTITY* untouched = reinterpret_cast<ENTITY*>(this);
  double t1 = 0, t2 = 0;
  EXPECT_EQ(modelerQvrFilletSplines(nullptr, 0, nullptr, 0, OvGeVector3d(0, 0, 1), 1, untouched, t1, t2), 0);
  EXPECT_EQ(untouched, reinterpret_cast<ENTITY*>(this));
}

}  // namespace
