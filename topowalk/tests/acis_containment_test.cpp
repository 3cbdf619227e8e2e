// Point relations and containment against a box, its faces, edges and
// vertices.
#include <cmath>

#include "kernel/lists.h"
#include "kernel/topology.h"
#include "topowalk/kernelside/acis_containment.h"
#include "topowalk/kernelside/acis_entity_queries.h"
#include "topowalk/kernelside/acis_queries.h"
#include "topowalk/tests/walk_fixture.h"

using namespace topowalk;

namespace {

// Searches only the first shell of the first lump. Both xlo and xhi must match x within 1e-9,
// which singles out the face lying in that plane. On a 10 cube centred on the origin, x = 5
// rejects the top face because its box runs from -5 to 5 in x. No match gives nullptr.
FACE* faceAtX(BODY* b, double x) {
  for (FACE* f = b->lump()->shell()->first_face(); f; f = f->next_face()) {
    AcisBox box;
    if (acisEntityBox(f, box) == 0 && std::abs(box.xlo - x) < 1e-9 && std::abs(box.xhi - x) < 1e-9) return f;
  }
  return nullptr;
}

// Returns the first edge whose midpoint, or the first vertex whose point, lies within 1e-9 of p.
// It does not search for the smallest distance, so a point slightly off gives nullptr. T has to
// agree with the flag, EDGE with true and VERTEX with false, because the cast to T* checks
// nothing.
template <class T>
T* nearest(BODY* b, const position& p, bool edges) {
  ENTITY_LIST faces, es, vs;
  body_face_edge_vert(b, faces, es, vs);
  const ENTITY_LIST& list = edges ? es : vs;
  for (int i = 0; i < list.count(); ++i) {
    if (edges) {
      EDGE* e = static_cast<EDGE*>(list[i]);
      if ((e->mid_pos() - p).len() < 1e-9) return reinterpret_cast<T*>(e);
    } else {
      VERTEX* v = static_cast<VERTEX*>(list[i]);
      if ((v->geometry()->coords() - p).len() < 1e-9) return reinterpret_cast<T*>(v);
    }
  }
  return nullptr;
}

}  // namespace

TEST_F(WalkTest, ContainmentInABoxAndOnItsBoundary) {
  BODY* b = box(10, 10, 10);
  FACE* side = faceAtX(b, 5);
  // The upright edge at x = y = 5 runs from z = -5 to 5, so its midpoint is (5, 5, 0).
  EDGE* edge = nearest<EDGE>(b, position(5, 5, 0), true);
  VERTEX* corner = nearest<VERTEX>(b, position(5, 5, 5), false);
  ASSERT_TRUE(side && edge && corner);

  struct Case {
    ENTITY* entity;
    position point;
    int containment;
    // The entity of lowest dimension that the point lies on, or null when it is outside.
    ENTITY* holder;
  };
  // The answer depends on the entity asked as well as on the point. (5, 5, 0) is on the boundary
  // of the body and of the side face, with the edge as holder, but inside the edge itself. (5, 5,
  // 5) gives the corner vertex for all three.
  const Case cases[] = {
      {b, position(0, 0, 0), kContainInside, b},          {b, position(20, 0, 0), kContainOutside, nullptr},
      {b, position(5, 1, 2), kContainBoundary, side},     {b, position(5, 5, 0), kContainBoundary, edge},
      {b, position(5, 5, 5), kContainBoundary, corner},   {side, position(5, 1, 2), kContainInside, side},
      {side, position(5, 5, 0), kContainBoundary, edge},  {side, position(5, 5, 5), kContainBoundary, corner},
      {side, position(20, 0, 0), kContainOutside, nullptr}, {edge, position(5, 5, 0), kContainInside, edge},
      {edge, position(5, 5, 5), kContainBoundary, corner}, {edge, position(0, 0, 0), kContainOutside, nullptr},
  };
  for (const Case& c : cases) {
    int containment = -1;
    // A non-null value that is never dereferenced. The outside cases expect null, so they pass
    // only if the call writes the holder itself.
    ENTITY* holder = reinterpret_cast<ENTITY*>(1);
    ASSERT_EQ(acisPointContainment(c.entity, c.point, containment, holder), 0);
    EXPECT_EQ(containment, c.containment) << c.point.x() << " " << c.point.y() << " " << c.point.z();
    EXPECT_EQ(holder, c.holder) << c.point.x() << " " << c.point.y() << " " << c.point.z();
  }
}

TEST_F(WalkTest, PointRelationsByKind) {
  BODY* b = box(10, 10, 10);
  EDGE* edge = nearest<EDGE>(b, position(5, 5, 0), true);
  ASSERT_NE(edge, nullptr);
  int relation = -1;
  ASSERT_EQ(acisPointRelation(edge, edge->start_pos(), relation), 0);
  EXPECT_EQ(relation, kRelationBoundary);  // at an end vertex
  ASSERT_EQ(acisPointRelation(edge, edge->mid_pos(), relation), 0);
  EXPECT_EQ(relation, kRelationInside);
  ASSERT_EQ(acisPointRelation(b, position(0, 0, 0), relation), 0);
  EXPECT_EQ(relation, kRelationInside);
  // The box reaches from z = -5 to 5, so this point is in the middle of the top face.
  ASSERT_EQ(acisPointRelation(b, position(0, 0, 5), relation), 0);
  EXPECT_EQ(relation, kRelationBoundary);
  ASSERT_EQ(acisPointRelation(b, position(0, 0, 50), relation), 0);
  EXPECT_EQ(relation, kRelationOutside);

  // A vertex is related through its point.
  VERTEX* v = edge->start();
  ASSERT_EQ(acisPointRelation(v, v->geometry()->coords(), relation), 0);
  EXPECT_EQ(relation, kRelationInside);
  ASSERT_EQ(acisPointRelation(v, position(100, 0, 0), relation), 0);
  EXPECT_EQ(relation, kRelationOutside);

  // The relation still holds the outside result of the vertex check, so the next expectation shows
  // that a refused entity resets it as well as returning 3013.
  EXPECT_EQ(acisPointRelation(b->lump(), position(0, 0, 0), relation), 3013);
  EXPECT_EQ(relation, kRelationUnknown);
  EXPECT_EQ(acisPointRelation(nullptr, position(0, 0, 0), relation), 3013);
  int containment = -1;
  ENTITY* holder = nullptr;
  // A shell is refused like a lump, and the outputs become outside and null instead of keeping the
  // -1 set above.
  EXPECT_EQ(acisPointContainment(b->lump()->shell(), position(0, 0, 0), containment, holder), 3013);
  EXPECT_EQ(containment, kContainOutside);
  EXPECT_EQ(holder, nullptr);
}

TEST_F(WalkTest, NotANumberPointIsNeverInside) {
  BODY* b = box(10, 10, 10);
  int containment = -1;
  ENTITY* holder = nullptr;
  const double nan = std::nan("");
  // The call succeeds with a NaN coordinate. Only the inside answer is ruled out, so the test
  // accepts either boundary or outside.
  ASSERT_EQ(acisPointContainment(b, position(nan, 0, 0), containment, holder), 0);
  EXPECT_NE(containment, kContainInside);
}
