// Vertex parameters and coedge curves in their face's parameter plane.
#include <cmath>
#include <memory>

#include "host/geexternalcurve2d.h"
#include "host/genurbcurve2d.h"
#include "host/gepoint2d.h"
#include "kernel/curves.h"
#include "kernel/pcurves.h"
#include "kernel/topology.h"
#include "topowalk/kernelside/acis_geometry.h"
#include "topowalk/kernelside/acis_queries.h"
#include "topowalk/kernelside/acis_traversers.h"
#include "topowalk/tests/walk_fixture.h"

using namespace topowalk;

namespace {

// One bound serves for distances in space, distances in the parameter plane and the reported NURB
// fit error.
constexpr double kTol = 1e-6;

// Evaluates the whole surface without regard to the face's boundary, so it maps parameters to a
// point but does not tell whether that point lies within the face.
position onFace(const FACE* face, const OvGePoint2d& uv) {
  return face->geometry()->equation().eval_position(par_pos(uv.x, uv.y));
}

// Collects by two nested walks: the traverser gives the faces, and each face's loops are followed
// through next() until null. A face whose loop() is null adds nothing.
std::vector<LOOP*> loopsOf(BODY* b) {
  std::vector<LOOP*> out;
  AcisBrepFaceTraverser faces;
  faces.setRoot(b);
  for (; !faces.done(); faces.next())
    for (LOOP* l = static_cast<FACE*>(faces.current())->loop(); l; l = l->next()) out.push_back(l);
  return out;
}

// The coedge's start and end points the way it runs.
position coedgeStart(const COEDGE* c) { return c->start()->geometry()->coords(); }
// Both helpers read the coedge's own start() and end() rather than the edge's, so a reversed
// coedge gives its points in loop order.
position coedgeEnd(const COEDGE* c) { return c->end()->geometry()->coords(); }

}  // namespace

TEST_F(WalkTest, VertexParametersMapBackToTheVertex) {
  // The frustums are a cylinder (radius 3 throughout), a cone cut off at radius 1 and a cone that
  // closes in an apex, where the edge has no curve.
  BODY* bodies[] = {box(), frustum(10, 3, 3), frustum(10, 3, 1), frustum(10, 3, 0)};
  for (BODY* b : bodies) {
    for (LOOP* loop : loopsOf(b)) {
      AcisLoopVertexTraverser vertices;
      vertices.setRoot(loop);
      for (; !vertices.done(); vertices.next()) {
        ENTITY* v = vertices.current();
        OvGePoint2d* uv = nullptr;
        ASSERT_EQ(acisVertexParamPoint(vertices, uv), 0);
        // The pointer form hands a new point to the caller, so it is owned here before a later
        // ASSERT can leave the test.
        std::unique_ptr<OvGePoint2d> own(uv);
        // The start value 99, 99 is there to be overwritten. Both overloads must then agree
        // exactly, not just within tolerance.
        OvGePoint2d byRef(99, 99);
        ASSERT_EQ(acisVertexParamPoint(vertices, byRef), 0);
        EXPECT_EQ(byRef.x, uv->x);
        EXPECT_EQ(byRef.y, uv->y);
        // The parameters are checked in space and not against fixed numbers, since the same vertex
        // has different parameters on each face that meets there.
        EXPECT_LT(distance_to_point(onFace(loop->face(), *uv), static_cast<VERTEX*>(v)->geometry()->coords()), kTol);
      }
    }
  }
  AcisLoopVertexTraverser unrooted;
  // Without a root, both forms must report the missing element, and the pointer form must leave
  // its argument null so that the caller has nothing to delete.
  OvGePoint2d* uv = nullptr;
  OvGePoint2d byRef;
  EXPECT_EQ(acisVertexParamPoint(unrooted, uv), kNoFirstElement);
  EXPECT_EQ(acisVertexParamPoint(unrooted, byRef), kNoFirstElement);
  EXPECT_EQ(uv, nullptr);
}

TEST_F(WalkTest, CoedgeParamCurvesRunAlongTheirCoedges) {
  BODY* bodies[] = {box(), frustum(10, 3, 3), frustum(10, 3, 1), frustum(10, 3, 0)};
  int checked = 0;
  for (BODY* b : bodies) {
    for (LOOP* loop : loopsOf(b)) {
      AcisLoopEdgeTraverser edges;
      edges.setRoot(loop);
      for (; !edges.done(); edges.next()) {
        COEDGE* c = static_cast<COEDGE*>(edges.currentCoedge());
        // With no edge curve there is nothing to run along, so such coedges are passed over and
        // not counted in checked.
        if (c->edge()->geometry() == nullptr) continue;  // the apex
        OvGeCurve2d* curve = nullptr;
        ASSERT_EQ(acisCoedgeParamCurve(edges, curve), 0);
        std::unique_ptr<OvGeCurve2d> own(curve);
        ASSERT_EQ(curve->type(), OvGe::kExternalCurve2d);
        // The parameter curve computed for the call is not left on the coedge.
        EXPECT_EQ(c->geometry(), nullptr);
        OvGeInterval range;
        curve->getInterval(range);
        ASSERT_TRUE(range.isBounded());
        // The lower bound must land on the coedge's start, not the edge's. On a coedge that runs
        // against its edge, a curve that merely followed the edge would fail here and at the upper
        // bound.
        EXPECT_LT(distance_to_point(onFace(loop->face(), curve->evalPoint(range.lowerBound())), coedgeStart(c)), kTol);
        EXPECT_LT(distance_to_point(onFace(loop->face(), curve->evalPoint(range.upperBound())), coedgeEnd(c)), kTol);

        OvGeNurbCurve2d nurb;
        // Starting from -1 shows that the call really writes the error, because the next checks
        // want it between 0 and kTol.
        double achieved = -1;
        ASSERT_EQ(acisCoedgeParamCurveAsNurb(edges, nurb, achieved), 0);
        EXPECT_GE(achieved, 0);
        EXPECT_LT(achieved, kTol);
        // Both curves are evaluated at the same t, so the NURB must keep the parametrization as
        // well as the shape. A curve with the right trace but another speed would fail at 0.3 or
        // 0.7.
        for (double f : {0.0, 0.3, 0.7, 1.0}) {
          const double t = range.lowerBound() + f * (range.upperBound() - range.lowerBound());
          EXPECT_LT(nurb.evalPoint(t).distanceTo(curve->evalPoint(t)), kTol) << t;
        }
        ++checked;
      }
    }
  }
  // Guards against a pass in which the loops were empty or nearly every coedge was skipped.
  EXPECT_GT(checked, 12);
  AcisLoopEdgeTraverser unrooted;
  OvGeCurve2d* curve = nullptr;
  OvGeNurbCurve2d nurb;
  double achieved = 0;
  EXPECT_EQ(acisCoedgeParamCurve(unrooted, curve), kNoFirstElement);
  EXPECT_EQ(acisCoedgeParamCurveAsNurb(unrooted, nurb, achieved), kNoFirstElement);
}

// A coedge's own parameter curve: its offsets move the external curve but
// not the NURB form; a longer curve is cut to the edge.
TEST_F(WalkTest, CoedgeParamCurveUsesTheCoedgesOwnCurve) {
  BODY* b = box();
  LOOP* loop = b->lump()->shell()->first_face()->loop();
  COEDGE* c = loop->start();
  AcisLoopEdgeTraverser edges;
  edges.setRoot(loop);
  ASSERT_EQ(edges.currentCoedge(), c);

  // Longer than the edge, on the coedge's own parameters.
  const interval curveRange = acisEdgeParamRange(c->edge());
  // Two reversals cancel: the coedge runs against the curve only when exactly one of the edge and
  // the coedge is REVERSED.
  const bool against = (c->edge()->sense() == REVERSED) != (c->sense() == REVERSED);
  const double a = curveRange.start_pt(), l = curveRange.end_pt() - curveRange.start_pt();
  // The line spans three edge lengths, with the edge in the middle third. From (-1, -2) to (3, 4)
  // it passes (1/3, 0) at a and (5/3, 2) at a + l, so an uncut curve would show the wrong bounds.
  par_pos ends[] = {par_pos(-1, -2), par_pos(3, 4)};
  double knots[] = {a - l, a - l, a + 2 * l, a + 2 * l};
  bs2_curve line = bs2_curve_from_ctrlpts(1, 2, ends, nullptr, 4, knots);
  pcurve own(line, 0.25, loop->face()->geometry()->equation());
  bs2_curve_delete(line);
  // Negating maps parameter t to -t, so the curve runs the way of the coedge. This is why lo and
  // hi below swap and change sign.
  if (against) own.negate();
  // Two offsets on different axes keep their sources apart: 10 in u belongs to the pcurve, 20 in v
  // to the PCURVE entity that holds it.
  own.set_offset(par_vec(10, 0));
  PCURVE* p = new PCURVE(own);
  p->set_offset(par_vec(0, 20));
  c->set_geometry(p);

  OvGeCurve2d* curve = nullptr;
  ASSERT_EQ(acisCoedgeParamCurve(edges, curve), 0);
  std::unique_ptr<OvGeCurve2d> ownCurve(curve);
  OvGeInterval range;
  curve->getInterval(range);
  // For a coedge running against the curve, an edge range of 2 to 7 becomes -7 to -2, still in
  // rising order.
  const double lo = against ? -curveRange.end_pt() : curveRange.start_pt();
  const double hi = against ? -curveRange.start_pt() : curveRange.end_pt();
  EXPECT_NEAR(range.lowerBound(), lo, 1e-9);
  EXPECT_NEAR(range.upperBound(), hi, 1e-9);
  OvGeNurbCurve2d nurb;
  double achieved = 0;
  ASSERT_EQ(acisCoedgeParamCurveAsNurb(edges, nurb, achieved), 0);
  // The value is the 0.25 given to the pcurve's constructor, passed on as it stands rather than
  // measured anew.
  EXPECT_EQ(achieved, 0.25);
  for (double t : {lo, hi}) {
    // own carries the offset of 10 but not the entity's 20. The external curve therefore adds 20
    // in v, while the NURB, which has neither offset, takes 10 off in u. For a forward coedge at
    // lo these are (10 1/3, 20) and (1/3, 0).
    const par_pos raw = own.eval_position(t);
    EXPECT_NEAR(curve->evalPoint(t).x, raw.u, 1e-9);
    EXPECT_NEAR(curve->evalPoint(t).y, raw.v + 20, 1e-9);
    EXPECT_NEAR(nurb.evalPoint(t).x, raw.u - 10, 1e-9);
    EXPECT_NEAR(nurb.evalPoint(t).y, raw.v, 1e-9);
  }
  // The coedge keeps the curve it had.
  EXPECT_EQ(c->geometry(), p);
}

// A parameter curve that refers to its edge curve's own curve on a surface
// is taken whole.
TEST_F(WalkTest, CoedgeParamCurveReferringToItsEdgeCurveIsWhole) {
  BODY* b = box();
  LOOP* loop = b->lump()->shell()->first_face()->loop();
  COEDGE* c = loop->start();
  par_pos ends[] = {par_pos(0, 0), par_pos(1, 1)};
  // The range 0 to 50 is chosen here independently of the box edge, so getting it back shows that
  // the curve was not cut to the edge.
  double knots2[] = {0, 0, 50, 50};
  position ends3[] = {position(0, 0, 0), position(1, 1, 0)};
  double knots3[] = {0, 0, 50, 50};
  bs2_curve uv = bs2_curve_from_ctrlpts(1, 2, ends, nullptr, 4, knots2);
  bs3_curve xyz = bs3_curve_from_ctrlpts(1, 2, ends3, nullptr, 4, knots3);
  // The intcurve carries both the curve in space and its parameter curve on the face's surface.
  // The PCURVE below is built from this intcurve, not from a pcurve of its own.
  intcurve on(new par_int_cur(xyz, 0, loop->face()->geometry()->equation(), uv, 0));
  c->set_geometry(new PCURVE(on, 1));
  AcisLoopEdgeTraverser edges;
  edges.setRoot(loop);
  OvGeCurve2d* curve = nullptr;
  ASSERT_EQ(acisCoedgeParamCurve(edges, curve), 0);
  std::unique_ptr<OvGeCurve2d> own(curve);
  OvGeInterval range;
  curve->getInterval(range);
  EXPECT_EQ(range.lowerBound(), 0);
  EXPECT_EQ(range.upperBound(), 50);
  // The curve is linear from (0, 0) to (1, 1) over 0 to 50, so 25 is halfway and u is 0.5.
  EXPECT_NEAR(curve->evalPoint(25).x, 0.5, 1e-12);
}
