// Curve and surface type ids, curve copies, points, body transforms and NURB
// forms of edge curves.
#include <cmath>
#include <memory>

#include "host/gecurve3d.h"
#include "host/gematrix3d.h"
#include "host/genurbcurve3d.h"
#include "host/gepoint3d.h"
#include "kernel/construct.h"
#include "kernel/curves.h"
#include "kernel/lists.h"
#include "kernel/splines.h"
#include "kernel/topology.h"
#include "topowalk/kernelside/acis_geometry.h"
#include "topowalk/kernelside/acis_queries.h"
#include "topowalk/kernelside/acis_traversers.h"
#include "topowalk/tests/walk_fixture.h"

using namespace topowalk;

namespace {

// Lists each edge of the body once, in the order the kernel gives. The pointers still belong to
// the body and are valid only as long as it is.
std::vector<EDGE*> edgesOf(BODY* b) {
  ENTITY_LIST faces, edges, vertices;
  body_face_edge_vert(b, faces, edges, vertices);
  std::vector<EDGE*> out;
  for (int i = 0; i < edges.count(); ++i) out.push_back(static_cast<EDGE*>(edges[i]));
  return out;
}

// Measures across the two point types: the host point has plain fields, the kernel position has
// accessors.
double distance(const OvGePoint3d& p, const position& q) {
  return std::sqrt((p.x - q.x()) * (p.x - q.x()) + (p.y - q.y()) * (p.y - q.y()) + (p.z - q.z()) * (p.z - q.z()));
}

// A cubic spline edge through four control points.
EDGE* splineEdge() {
  // Degree 3 with four points needs 4 + 3 + 1 = 8 knots. The fourfold end knots clamp the curve,
  // so it starts at (0, 0, 0) and ends at (4, 0, 0). Null weights make it non-rational.
  position pts[] = {position(0, 0, 0), position(1, 2, 0), position(3, 2, 1), position(4, 0, 0)};
  double knots[] = {0, 0, 0, 0, 1, 1, 1, 1};
  bs3_curve c = bs3_curve_from_ctrlpts(3, 4, pts, nullptr, 8, knots);
  EDGE* e = nullptr;
  EXPECT_TRUE(api_mk_ed_bs3_curve(c, e).ok());
  // The spline made here is released once the edge exists. The edge itself belongs to no body, so
  // each caller deletes it.
  bs3_curve_delete(c);
  return e;
}

}  // namespace

TEST_F(WalkTest, CurveTypesByKernelCurve) {
  int id = 0;
  EXPECT_EQ(acisCurveType(box()->lump()->shell()->first_face()->loop()->start()->edge(), id), 0);
  EXPECT_EQ(id, kGeLineSeg3d);
  // With equal radii the side is bounded by circles only, so whichever edge comes first is a
  // circle.
  EXPECT_EQ(acisCurveType(edgesOf(frustum(10, 3, 3))[0], id), 0);
  EXPECT_EQ(id, kGeCircArc3d);

  // A half ellipse with a major radius of 4 and a ratio of 0.5. Circles and ellipses share one
  // kernel curve class, and it is the ratio that separates this from the circular arc above.
  EDGE* ellipse = nullptr;
  ASSERT_TRUE(api_mk_ed_ellipse(position(0, 0, 0), unit_vector(0, 0, 1), vector(4, 0, 0), 0.5, 0, M_PI, ellipse).ok());
  EXPECT_EQ(acisCurveType(ellipse, id), 0);
  EXPECT_EQ(id, kGeEllipArc3d);
  api_del_entity(ellipse);

  EDGE* spline = splineEdge();
  ASSERT_NE(spline, nullptr);
  EXPECT_EQ(acisCurveType(spline, id), 0);
  EXPECT_EQ(id, kGeNurbCurve3d);
  api_del_entity(spline);

  // The cone's apex edge has no curve.
  for (EDGE* e : edgesOf(frustum(10, 3, 0)))
    if (e->geometry() == nullptr) {
      // An edge without a curve has its own status, distinct in meaning from the null edge below.
      EXPECT_EQ(acisCurveType(e, id), kNoGeometry);
    }
  EXPECT_EQ(acisCurveType(nullptr, id), kNoFirstElement);
  // A refused edge still sets the id, to the general external curve type, so no type from an
  // earlier call is left in it.
  EXPECT_EQ(id, kGeExternalCurve3d);
}

TEST_F(WalkTest, SurfaceTypesByKernelSurface) {
  struct Case {
    BODY* body;
    int sideId;  // the id of its faces that are not planes
  };
  const auto splineSheet = [&] {
    // Four poles of three coordinates each, degree 1 both ways. Two opposite corners are at height
    // 0 and the other two at 1, so the sheet is twisted and cannot pass for a plane.
    const double poles[] = {0, 0, 0, 0, 10, 1, 10, 0, 1, 10, 10, 0};
    const double knots[] = {0, 0, 1, 1};
    return keep(standin::kernel::test::make_bspline_sheet(1, 1, 2, 2, poles, knots, knots));
  };
  // The base radii are 4 and 2. A top radius of 4 equals the base and gives an elliptical
  // cylinder, while 1 tapers it to an elliptical cone.
  const auto elliptical = [&](double top) {
    BODY* b = nullptr;
    EXPECT_TRUE(api_make_frustum(10, 4, 2, top, b).ok());
    return keep(b);
  };
  // The first six bodies after the box involve one kernel surface class: the taper separates
  // cylinder from cone, and the ratio separates circular from elliptical. A cone with an apex has
  // the same type as a truncated one.
  const Case cases[] = {{box(), kGePlane},
                        {frustum(10, 3, 3), kGeCylinder},
                        {frustum(10, 3, 1), kGeCone},
                        {frustum(10, 3, 0), kGeCone},
                        {elliptical(4), kGeEllipCylinder},
                        {elliptical(1), kGeEllipCone},
                        {sphere(4), kGeSphere},
                        {torus(8, 2), kGeTorus},
                        {splineSheet(), kGeNurbSurface}};
  for (const Case& c : cases) {
    AcisBrepFaceTraverser faces;
    faces.setRoot(c.body);
    int curved = 0;
    for (ENTITY* f : walk(faces)) {
      int id = 0;
      ASSERT_EQ(acisSurfaceType(static_cast<FACE*>(f), id), 0);
      // Planar end caps are passed over, so only the side counts. For the box, any face that is
      // not a plane enters this branch and fails the comparison with kGePlane.
      if (id != kGePlane) {
        EXPECT_EQ(id, c.sideId);
        ++curved;
      }
    }
    // Each curved body here has exactly one face that is not a plane. The count catches a side
    // face wrongly reported as a plane, which the loop would have passed over.
    if (c.sideId != kGePlane) {
      EXPECT_EQ(curved, 1);
    }
  }
  int id = 0;
  EXPECT_EQ(acisSurfaceType(nullptr, id), kNoFirstElement);
  EXPECT_EQ(id, kGeExternalBoundedSurface);
}

TEST_F(WalkTest, EdgeCurveCopyIsLimitedToTheEdge) {
  EDGE* e = box()->lump()->shell()->first_face()->loop()->start()->edge();
  curve* copy = nullptr;
  ASSERT_EQ(acisEdgeCurveCopy(e, copy), 0);
  ASSERT_NE(copy, nullptr);
  // The copy is compared with the range in the curve's parameter, not with the edge's own range,
  // since the two differ in sign on a reversed edge.
  interval range = acisEdgeParamRange(e);
  EXPECT_NEAR(copy->subset_range().start_pt(), range.start_pt(), 1e-12);
  EXPECT_NEAR(copy->subset_range().end_pt(), range.end_pt(), 1e-12);
  // The copy is the caller's to delete.
  delete copy;
  EXPECT_EQ(acisEdgeCurveCopy(nullptr, copy), kNoFirstElement);
  // A reversed edge's range is a range of its curve's parameter.
  for (EDGE* x : edgesOf(box())) {
    // A reversed edge uses the negated parameter of its curve, so the ends also change places: an
    // edge range of 2 to 7 is a curve range of -7 to -2. Without the swap the interval would run
    // backwards.
    interval r = acisEdgeParamRange(x);
    interval own = x->param_range();
    if (x->sense() == REVERSED) {
      EXPECT_EQ(r.start_pt(), -own.end_pt());
      EXPECT_EQ(r.end_pt(), -own.start_pt());
    } else {
      EXPECT_EQ(r.start_pt(), own.start_pt());
    }
  }
}

TEST_F(WalkTest, VertexPointsAtTheirPositions) {
  VERTEX* v = box()->lump()->shell()->first_face()->loop()->start()->start();
  OvGePoint3d* p = nullptr;
  ASSERT_EQ(acisVertexPoint(v, p), 0);
  ASSERT_NE(p, nullptr);
  EXPECT_LT(distance(*p, v->geometry()->coords()), 1e-12);
  // The point is allocated by the call and owned by the caller.
  delete p;
  EXPECT_EQ(acisVertexPoint(nullptr, p), kNoFirstElement);
}

TEST_F(WalkTest, BodyTransformAsAHostMatrix) {
  BODY* b = box();
  OvGeMatrix3d m;
  m.entry[0][3] = 7;  // left as it is without a transform
  ASSERT_EQ(acisBodyTransform(b, m), 0);
  EXPECT_EQ(m.entry[0][3], 7);
  EXPECT_EQ(acisBodyTransform(nullptr, m), kNoFirstElement);

  // The factors apply from left to right: scale, then rotate, then move. (5, 10, 15) becomes (10,
  // 20, 30), then (-20, 10, 30) after the quarter turn about z, then (-19, 12, 33).
  transf t = Yvk::scale_transf(2) * Yvk::rotate_transf(M_PI / 2, vector(0, 0, 1)) *
             Yvk::translate_transf(vector(1, 2, 3));
  ASSERT_TRUE(api_apply_transf(b, t).ok());
  ASSERT_NE(b->transform(), nullptr);
  OvGeMatrix3d placed;
  ASSERT_EQ(acisBodyTransform(b, placed), 0);
  // The matrix maps a body point as the body transform does.
  position corner(5, 10, 15);
  // The same point goes through the kernel transform and through the host matrix. Comparing the
  // results covers rotation, scale and translation together, so a transposed matrix or a lost
  // scale factor would show.
  position mapped = corner;
  mapped *= b->transform()->transform();
  OvGePoint3d hostCorner(5, 10, 15);
  hostCorner.transformBy(placed);
  EXPECT_LT(distance(hostCorner, mapped), 1e-9);
}

TEST_F(WalkTest, NurbFormsOfEdgeCurves) {
  // A circle edge: exact, every point at the radius.
  BODY* cyl = frustum(10, 3, 3);
  EDGE* circle = edgesOf(cyl)[0];
  OvGeNurbCurve3d nurb;
  double achieved = -1;
  ASSERT_EQ(acisEdgeCurveAsNurb(circle, nurb, 1e-6, achieved, false), 0);
  // A rational NURB can represent a circle exactly, so the error is 0 although 1e-6 was allowed.
  EXPECT_EQ(achieved, 0);
  position centre = static_cast<ELLIPSE*>(circle->geometry())->centre();
  // Seventeen samples including both ends, so points between the control points are tested as
  // well.
  for (int i = 0; i <= 16; ++i) {
    double t = nurb.startParam() + (nurb.endParam() - nurb.startParam()) * i / 16;
    EXPECT_NEAR(distance(nurb.evalPoint(t), centre), 3, 1e-9);
  }

  // A straight edge, reversed on request.
  EDGE* line = box()->lump()->shell()->first_face()->loop()->start()->edge();
  OvGeNurbCurve3d forward, backward;
  ASSERT_EQ(acisEdgeCurveAsNurb(line, forward, 1e-6, achieved, false), 0);
  ASSERT_EQ(acisEdgeCurveAsNurb(line, backward, 1e-6, achieved, true), 0);
  EXPECT_LT(distance(forward.startPoint(), position(backward.endPoint().x, backward.endPoint().y,
                                                    backward.endPoint().z)),
            1e-9);
  // Without a requested reversal the NURB follows the kernel curve, not the edge. On a reversed
  // edge the curve therefore starts where the edge ends.
  position a = line->sense() == REVERSED ? line->end_pos() : line->start_pos();
  EXPECT_LT(distance(forward.startPoint(), a), 1e-9);

  // A spline edge: its own curve, unchanged by a reversed conversion.
  EDGE* spline = splineEdge();
  ASSERT_NE(spline, nullptr);
  OvGeNurbCurve3d first, reversed, again;
  ASSERT_EQ(acisEdgeCurveAsNurb(spline, first, 1e-6, achieved, false), 0);
  EXPECT_EQ(achieved, 0);
  // The reversed conversion sits between two forward ones on purpose. If it turned the edge's own
  // spline round in place, the last result would start at the far end.
  ASSERT_EQ(acisEdgeCurveAsNurb(spline, reversed, 1e-6, achieved, true), 0);
  ASSERT_EQ(acisEdgeCurveAsNurb(spline, again, 1e-6, achieved, false), 0);
  // The four control points of the spline come through as they are, with no refit, which is also
  // why the achieved error is 0.
  EXPECT_EQ(first.numControlPoints(), 4);
  EXPECT_LT(distance(first.startPoint(), position(again.startPoint().x, again.startPoint().y, again.startPoint().z)),
            1e-12);
  EXPECT_LT(distance(first.startPoint(), position(reversed.endPoint().x, reversed.endPoint().y, reversed.endPoint().z)),
            1e-9);
  api_del_entity(spline);

  EXPECT_EQ(acisEdgeCurveAsNurb(nullptr, nurb, 1e-6, achieved, false), kNoFirstElement);
}

// getCurve runs the way the kernel curve does, limited to the edge; the
// oriented curve the way the loop runs.
TEST_F(WalkTest, EdgeCurvesRunWithTheirCurveOrAlongTheLoop) {
  // These count the edges that run against their curve and the coedges that run against their
  // edge, so the final check can tell whether the reversed cases were exercised at all.
  int reversedEdges = 0, againstLoop = 0;
  BODY* bodies[] = {box(), frustum(10, 3, 1)};
  for (BODY* b : bodies) {
    AcisBrepFaceTraverser faces;
    faces.setRoot(b);
    for (ENTITY* f : walk(faces)) {
      AcisLoopEdgeTraverser edges;
      edges.setRoot(static_cast<FACE*>(f)->loop());
      for (; !edges.done(); edges.next()) {
        EDGE* e = static_cast<EDGE*>(edges.current());
        const COEDGE* c = static_cast<COEDGE*>(edges.currentCoedge());
        OvGeCurve3d* plain = nullptr;
        OvGeCurve3d* oriented = nullptr;
        ASSERT_EQ(acisEdgeCurve(e, plain), 0);
        // Takes the traverser and not the edge, because the direction depends on the coedge. Two
        // faces that share an edge usually run along it in opposite directions.
        ASSERT_EQ(acisOrientedEdgeCurve(edges, oriented), 0);
        // Both curves were allocated for the caller and are released at the end of each pass.
        std::unique_ptr<OvGeCurve3d> own1(plain), own2(oriented);
        EXPECT_EQ(plain->type(), OvGe::kExternalCurve3d);
        OvGeInterval range;
        OvGePoint3d start, end;
        plain->getInterval(range, start, end);
        // The curve's start is the edge's end where the edge runs against it.
        const bool reversed = e->sense() == REVERSED;
        EXPECT_LT(distance(start, reversed ? e->end_pos() : e->start_pos()), 1e-9);
        EXPECT_LT(distance(end, reversed ? e->start_pos() : e->end_pos()), 1e-9);
        oriented->getInterval(range, start, end);
        // The ends of the coedge already allow for its sense, so they are the ends in loop
        // direction, whichever way the edge or its curve runs.
        EXPECT_LT(distance(start, c->start()->geometry()->coords()), 1e-9);
        EXPECT_LT(distance(end, c->end()->geometry()->coords()), 1e-9);
        reversedEdges += reversed;
        againstLoop += c->sense() == REVERSED;
      }
    }
  }
  // Both ways occur.
  EXPECT_GT(reversedEdges + againstLoop, 0);
  OvGeCurve3d* none = nullptr;
  // A traverser without a root has no current edge and gives the same status as a null edge. The
  // output pointer stays null in both cases.
  AcisLoopEdgeTraverser unrooted;
  EXPECT_EQ(acisEdgeCurve(nullptr, none), kNoFirstElement);
  EXPECT_EQ(acisOrientedEdgeCurve(unrooted, none), kNoFirstElement);
  EXPECT_EQ(none, nullptr);
}
