// Curve relations: segments through, on and beside a box; arcs and lines
// that give no kernel edge.
#include <cmath>

#include "host/gecircarc3d.h"
#include "host/geline3d.h"
#include "host/gelineseg3d.h"
#include "kernel/lists.h"
#include "kernel/topology.h"
#include "topowalk/kernelside/acis_containment.h"
#include "topowalk/kernelside/acis_curve_relation.h"
#include "topowalk/kernelside/acis_queries.h"
#include "topowalk/tests/walk_fixture.h"

using namespace topowalk;

TEST_F(WalkTest, SegmentRelationsToABoxItsEdgeAndVertex) {
  BODY* b = box(10, 10, 10);
  ENTITY_LIST faces, edges, vertices;
  body_face_edge_vert(b, faces, edges, vertices);
  EDGE* edge = static_cast<EDGE*>(edges[0]);
  position s = edge->start_pos(), e = edge->end_pos();
  VERTEX* v = edge->start();

  OvGeLineSeg3d through(OvGePoint3d(-20, 0, 0), OvGePoint3d(20, 0, 0));
  OvGeLineSeg3d inside(OvGePoint3d(-1, 0, 0), OvGePoint3d(1, 0, 0));
  OvGeLineSeg3d beside(OvGePoint3d(-20, 50, 0), OvGePoint3d(20, 50, 0));
  OvGeLineSeg3d alongEdge(OvGePoint3d(s.x(), s.y(), s.z()), OvGePoint3d(e.x(), e.y(), e.z()));
  OvGeLineSeg3d throughVertex(OvGePoint3d(s.x() - 1, s.y() - 2, s.z() - 3), OvGePoint3d(s.x() + 1, s.y() + 2, s.z() + 3));
  struct Case {
    ENTITY* entity;
    const OvGeCurve3d* curve;
    int relation;
  };
  const Case cases[] = {
      {b, &through, kRelationInside},       {b, &inside, kRelationInside},    {b, &beside, kRelationUnknown},
      {edge, &alongEdge, kRelationUnknown}, {edge, &through, kRelationUnknown}, {v, &throughVertex, kRelationInside},
      {v, &beside, kRelationOutside},
  };
  int i = 0;
  for (const Case& c : cases) {
    int relation = -1;
    ASSERT_EQ(acisCurveRelation(c.entity, c.curve, relation), 0) << i;
    EXPECT_EQ(relation, c.relation) << i;
    ++i;
  }
}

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
  EXPECT_EQ(acisEdgeFromHostCurve(&arc, edge), 1);
  EXPECT_EQ(acisEdgeFromHostCurve(&line, edge), 3);
  EXPECT_EQ(edge, nullptr);
  EXPECT_EQ(acisCurveRelation(b->lump(), &arc, relation), 3013);
}
