// Solitary vertices: the one vertex of a closed periodic edge alone in its
// loops; every other vertex is not.
#include "kernel_bodies.h"
#include "solidbridge/collectors.h"
#include "solidbridge/grips.h"

namespace {

using SolitaryVertex = KernelBodiesTest;

// Adds up the results of isSolitaryVertex over the collected vertices, so a true result counts as
// one. A failed collection is recorded but doesn't stop the helper, which still counts what the
// array holds.
int solitaryCount(BODY* b) {
  Darray vertices;
  EXPECT_EQ(getAllVertices(b, vertices), Vorn::eOK);
  int n = 0;
  for (int i = 0; i < vertices.count(); ++i) n += isSolitaryVertex(static_cast<VERTEX*>(vertices[i]));
  return n;
}

TEST_F(SolitaryVertex, TheVertexOfAFullCircleWireIsSolitary) {
  EDGE* e = circle();
  ASSERT_NE(e, nullptr);
  EXPECT_TRUE(isSolitaryVertex(e->start()));
}

// Each row gives the vertex total beside the solitary count, so a wrong count can be told from a
// wrong collection. The closed polyline lists four positions but has three vertices, because its
// last position repeats the first.
TEST_F(SolitaryVertex, CountsOnBodies) {
  struct Case {
    const char* name;
    BODY* body;
    int vertices, solitary;
  } cases[] = {
      {"box corners", box(), 8, 0},
      {"cylinder rims, alone in their loops", cylinder(), 2, 2},
      {"cone: the rim, not the apex without a curve", cone(), 2, 1},
      {"swept cylinder: rims joined by the seam", sweptCylinder(), 2, 0},
      {"closed polyline", polyline({position(0, 0, 0), position(1, 0, 0), position(0, 1, 0), position(0, 0, 0)}), 3, 0},
  };
  for (const Case& c : cases) {
    Darray vertices;
    ASSERT_EQ(getAllVertices(c.body, vertices), Vorn::eOK);
    EXPECT_EQ(vertices.count(), c.vertices) << c.name;
    EXPECT_EQ(solitaryCount(c.body), c.solitary) << c.name;
  }
}

TEST_F(SolitaryVertex, AnOpenArcIsNotSolitary) {
  // From 0 to 3 radians is short of a full turn, so the arc has two separate end vertices.
  EDGE* arc = nullptr;
  ASSERT_TRUE(api_mk_ed_ellipse(position(), unit_vector(0, 0, 1), vector(1, 0, 0), 1, 0, 3, arc).ok());
  keep(arc->owning_body());
  EXPECT_FALSE(isSolitaryVertex(arc->start()));
  EXPECT_FALSE(isSolitaryVertex(arc->end()));
}

TEST_F(SolitaryVertex, NullIsNotSolitary) { EXPECT_FALSE(isSolitaryVertex(nullptr)); }

}  // namespace
