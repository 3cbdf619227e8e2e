// Curve relations: segments through, on and beside a box; arcs and lines
// that give no kernel edge.
#include <cmath>

#include "host/gecircarc3d.h"
#include "host/geexternalcurve3d.h"
#include "host/geline3d.h"
#include "host/gelineseg3d.h"
#include "kernel/api.h"
#include "kernel/curves.h"
#include "kernel/lists.h"
#include "kernel/topology.h"
#include "topowalk/kernelside/acis_containment.h"
#include "topowalk/kernelside/acis_curve_relation.h"
#include "topowalk/kernelside/acis_queries.h"
#include "topowalk/tests/walk_fixture.h"

using namespace topowalk;

// Takes the edge and vertex from the body's own lists, so the test does not depend on which box
// edge comes first. The segments alongEdge and throughVertex are derived from its actual ends.
TEST_F(WalkTest, SegmentRelationsToABoxItsEdgeAndVertex) {
  BODY* b = box(10, 10, 10);
  ENTITY_LIST faces, edges, vertices;
  body_face_edge_vert(b, faces, edges, vertices);
  EDGE* edge = static_cast<EDGE*>(edges[0]);
  position s = edge->start_pos(), e = edge->end_pos();
  VERTEX* v = edge->start();

  // Enters and leaves the box, which spans -5 to 5 in x, so both ends are outside.
  OvGeLineSeg3d through(OvGePoint3d(-20, 0, 0), OvGePoint3d(20, 0, 0));
  OvGeLineSeg3d inside(OvGePoint3d(-1, 0, 0), OvGePoint3d(1, 0, 0));
  OvGeLineSeg3d beside(OvGePoint3d(-20, 50, 0), OvGePoint3d(20, 50, 0));
  OvGeLineSeg3d alongEdge(OvGePoint3d(s.x(), s.y(), s.z()), OvGePoint3d(e.x(), e.y(), e.z()));
  // The vertex is the exact midpoint of this segment. The direction (1, 2, 3) is parallel to no
  // edge or face of the box, so the two meet at the vertex alone.
  OvGeLineSeg3d throughVertex(OvGePoint3d(s.x() - 1, s.y() - 2, s.z() - 3), OvGePoint3d(s.x() + 1, s.y() + 2, s.z() + 3));
  struct Case {
    ENTITY* entity;
    const OvGeCurve3d* curve;
    int relation;
  };
  // A miss reads differently by kind: the segment beside the box is unknown for the body but
  // outside for the vertex. A segment that coincides with the edge is unknown too, so unknown must
  // not be taken to mean that the two are apart.
  const Case cases[] = {
      {b, &through, kRelationInside},       {b, &inside, kRelationInside},    {b, &beside, kRelationUnknown},
      {edge, &alongEdge, kRelationUnknown}, {edge, &through, kRelationUnknown}, {v, &throughVertex, kRelationInside},
      {v, &beside, kRelationOutside},
  };
  // Only labels a failing case in the test output, as the curves have no printable name.
  int i = 0;
  for (const Case& c : cases) {
    int relation = -1;
    // The status is 0 even where the relation is unknown, so callers have to look at both.
    ASSERT_EQ(acisCurveRelation(c.entity, c.curve, relation), 0) << i;
    EXPECT_EQ(relation, c.relation) << i;
    ++i;
  }
}

// Both curves do meet the body: the arc of radius 2 lies within the half width of 5, and the line
// passes through the centre. They are unknown only because no kernel edge can be made from them,
// and that is not reported as an error.
TEST_F(WalkTest, CurvesWithoutAKernelEdgeRelateUndetermined) {
  BODY* b = box(10, 10, 10);
  OvGeCircArc3d arc(OvGePoint3d(0, 0, 0), OvGeVector3d(0, 0, 1), 2);
  OvGeLine3d line(OvGePoint3d(0, 0, 0), OvGeVector3d(1, 0, 0));
  int relation = -1;
  EXPECT_EQ(acisCurveRelation(b, &arc, relation), 0);
  EXPECT_EQ(relation, kRelationUnknown);
  EXPECT_EQ(acisCurveRelation(b, &line, relation), 0);
  EXPECT_EQ(relation, kRelationUnknown);
  EDGE* edge = nullptr;
  // The status differs by cause. A circle or a null curve gives 1, while an unbounded line or an
  // external curve without a kernel curve gives 3. The edge pointer stays null through all five
  // calls, as checked at the end.
  EXPECT_EQ(acisEdgeFromHostCurve(&arc, edge), 1);
  EXPECT_EQ(acisEdgeFromHostCurve(&line, edge), 3);
  EXPECT_EQ(acisEdgeFromHostCurve(nullptr, edge), 1);
  OvGeExternalCurve3d undefined;
  EXPECT_EQ(acisEdgeFromHostCurve(&undefined, edge), 3);
  // The major axis vector (2, 0, 0) with ratio 1 makes this a circle of radius 2, the kernel
  // counterpart of the host arc above.
  ellipse circle(position(0, 0, 0), unit_vector(0, 0, 1), vector(2, 0, 0), 1);
  OvGeExternalCurve3d externalArc(&circle, OvGe::kSolidKernelEntity, true);
  // The kernel curve inside the external curve decides the outcome, so this gives the same status
  // as the host arc.
  EXPECT_EQ(acisEdgeFromHostCurve(&externalArc, edge), 1);
  EXPECT_EQ(edge, nullptr);
  // The same arc gave status 0 with the body, so here it is the lump that is refused.
  EXPECT_EQ(acisCurveRelation(b->lump(), &arc, relation), 3013);
}

// External curves over kernel straights give edges with the ends they
// have: one limited below only is a ray.
TEST_F(WalkTest, RaysAndExternalStraightsRelateThroughTheirEdges) {
  BODY* b = box(10, 10, 10);
  ENTITY_LIST faces, edges, vertices;
  body_face_edge_vert(b, faces, edges, vertices);
  VERTEX* v = static_cast<VERTEX*>(vertices[0]);
  const position at = v->geometry()->coords();
  EDGE* boxEdge = static_cast<EDGE*>(edges[0]);
  const position s = boxEdge->start_pos(), e = boxEdge->end_pos();

  // Builds an external curve over a straight that starts at root and runs along d. The direction
  // is normalised, so the limits are lengths from root, whatever the length of d.
  const auto external = [](const position& root, const vector& d, const interval& limits) {
    straight line(root, unit_vector(d));
    line.limit(limits);
    return OvGeExternalCurve3d(&line, OvGe::kSolidKernelEntity, true);
  };
  // Bounded below at 0 and open above, which makes a ray that begins at the root point.
  const interval fromZero(interval_finite_below, 0, 0);
  const OvGeExternalCurve3d into = external(position(-20, 0, 0), vector(1, 0, 0), fromZero);
  const OvGeExternalCurve3d away = external(position(-20, 0, 0), vector(-1, 0, 0), fromZero);
  // Bounded above only: it comes from minus infinity, crosses the box and stops at x = 20.
  const OvGeExternalCurve3d upTo = external(position(20, 0, 0), vector(1, 0, 0), interval(interval_finite_above, 0, 0));
  // The ray starts off the box and reaches the vertex at parameter sqrt(1 + 4 + 9), about 3.742.
  const OvGeExternalCurve3d atVertex = external(at - vector(1, 2, 3), vector(1, 2, 3), fromZero);
  // Starts at one end of the edge and runs on past the other. Unlike the segment that coincides
  // with the edge in the first test, it relates as inside.
  const OvGeExternalCurve3d alongEdge = external(s, e - s, fromZero);
  const OvGeExternalCurve3d through = external(position(-20, 0, 0), vector(1, 0, 0), interval(0, 40));
  // Stops at x = -15, short of the box face at x = -5, while the limits 0 to 40 above reach x = 20
  // on the far side.
  const OvGeExternalCurve3d shortOfIt = external(position(-20, 0, 0), vector(1, 0, 0), interval(0, 5));
  struct Case {
    ENTITY* entity;
    const OvGeCurve3d* curve;
    int relation;
  };
  // The ray that leads away shows the same split as the segments: a miss is unknown for the body
  // and outside for the vertex.
  const Case cases[] = {
      {b, &into, kRelationInside},          {b, &away, kRelationUnknown},     {b, &upTo, kRelationInside},
      {v, &atVertex, kRelationInside},      {v, &away, kRelationOutside},     {boxEdge, &alongEdge, kRelationInside},
      {b, &through, kRelationInside},       {b, &shortOfIt, kRelationUnknown},
  };
  int i = 0;
  for (const Case& c : cases) {
    int relation = -1;
    ASSERT_EQ(acisCurveRelation(c.entity, c.curve, relation), 0) << i;
    EXPECT_EQ(relation, c.relation) << i;
    ++i;
  }
  // A ray's edge has its start vertex and no end.
  EDGE* ray = nullptr;
  ASSERT_EQ(acisEdgeFromHostCurve(&into, ray), 0);
  ASSERT_NE(ray, nullptr);
  EXPECT_NE(ray->start(), nullptr);
  EXPECT_EQ(ray->end(), nullptr);
  EXPECT_FALSE(ray->param_range().bounded_above());
  EXPECT_LT(distance_to_point(ray->start_pos(), position(-20, 0, 0)), 1e-9);
  // The edge built from the host curve belongs to the caller and is not part of any body, so it is
  // deleted here.
  api_del_entity(ray);
}
