// Kernel-side walkers over primitives, several lumps and shells, closed
// edges, seeks, resets and copies.
#include <algorithm>
#include <set>
#include <string>

#include "kernel/lists.h"
#include "kernel/topology.h"
#include "kernel/vertex_queries.h"
#include "standin/kernel/model/testing_shape_counts.h"
#include "topowalk/kernelside/acis_queries.h"
#include "topowalk/tests/walk_fixture.h"

using namespace topowalk;

namespace {

// Null slots are dropped here, so callers can cast and dereference every element without a check
// of their own.
std::vector<ENTITY*> listed(const ENTITY_LIST& list) {
  std::vector<ENTITY*> out;
  for (int i = 0; i < list.count(); ++i)
    if (list[i] != nullptr) out.push_back(list[i]);
  return out;
}

// Edges of the body's graph that have a curve, and the vertices of its faces.
struct GraphCounts {
  // The middle number leaves out edges without a curve, such as the one at a cone's apex, because
  // the brep edge walker leaves them out too.
  int faces, edgesWithCurve, vertices;
};
// Counts from the kernel's own listing of the body rather than through a walker, so it can serve
// as a second opinion on what the walkers report.
GraphCounts graphCounts(BODY* b) {
  ENTITY_LIST faces, edges, vertices;
  body_face_edge_vert(b, faces, edges, vertices);
  int curved = 0;
  for (ENTITY* e : listed(edges))
    if (static_cast<EDGE*>(e)->geometry() != nullptr) ++curved;
  return {faces.iteration_count(), curved, vertices.iteration_count()};
}

}  // namespace

// One row of expectations. The name both picks the body in make() and becomes the suffix of the
// test's name.
struct BodyCase {
  const char* name;
  int faces, edges, vertices;  // as the brep walkers report them
  // When false, only the face count is compared with OCCT, since edge and vertex counts may differ
  // there for round bodies.
  bool occtEdgesMatch;         // the kernel has an EDGE for every OCCT edge
};

class BrepWalk : public WalkTest, public ::testing::WithParamInterface<BodyCase> {
 protected:
  // The last return serves "hollow box", but any unknown name ends there too, so a new row in the
  // table needs its own line above it.
  BODY* make(const std::string& name) {
    if (name == "box") return box();
    if (name == "cylinder") return frustum(20, 5, 5);
    if (name == "cone") return frustum(20, 5, 0);
    if (name == "sphere") return sphere(5);
    if (name == "torus") return torus(10, 2);
    if (name == "two boxes") return twoBoxes();
    return hollowBox();
  }
};

// Holds three counts against one table row: what the walkers report, what the kernel's graph
// lists, and what the OCCT shape map holds.
TEST_P(BrepWalk, EveryFaceEdgeAndVertexIsReportedOnce) {
  const BodyCase& c = GetParam();
  BODY* b = make(c.name);
  ASSERT_NE(b, nullptr);
  AcisBrepFaceTraverser faces;
  faces.setRoot(b);
  AcisBrepEdgeTraverser edges;
  edges.setRoot(b);
  AcisBrepVertexTraverser vertices;
  vertices.setRoot(b);
  std::vector<ENTITY*> f = walk(faces), e = walk(edges), v = walk(vertices);
  EXPECT_EQ(static_cast<int>(f.size()), c.faces);
  EXPECT_EQ(static_cast<int>(e.size()), c.edges);
  EXPECT_EQ(static_cast<int>(v.size()), c.vertices);
  // The counts alone would not show a repeat that hides an omission. A box edge borders two faces,
  // so a walk down through the faces meets each of the 12 edges twice and has to report it once.
  EXPECT_TRUE(allDistinct(f) && allDistinct(e) && allDistinct(v));
  for (ENTITY* x : f) EXPECT_EQ(acisEntityKind(x), kKindFace);
  for (ENTITY* x : e) EXPECT_EQ(acisEntityKind(x), kKindEdge);
  for (ENTITY* x : v) EXPECT_EQ(acisEntityKind(x), kKindVertex);

  GraphCounts g = graphCounts(b);
  EXPECT_EQ(g.faces, c.faces);
  EXPECT_EQ(g.edgesWithCurve, c.edges);
  EXPECT_EQ(g.vertices, c.vertices);
  // Counted on the OCCT side of the same body, so a mistake shared by the walkers and the graph
  // listing would still show up here.
  standin::kernel::test::shape_counts occt = standin::kernel::test::map_shape_counts(b);
  EXPECT_EQ(occt.faces, c.faces);
  if (c.occtEdgesMatch) {
    EXPECT_EQ(occt.edges, c.edges);
    EXPECT_EQ(occt.vertices, c.vertices);
  }
}

// A cylinder has a side and two caps, and two circles with one vertex each: 3, 2, 2. A cone has a
// side and a base, one circle, and two vertices because the apex counts: 2, 1, 2. Both two-solid
// and hollow bodies double the box's 6, 12, 8.
INSTANTIATE_TEST_SUITE_P(Primitives, BrepWalk,
                         ::testing::Values(BodyCase{"box", 6, 12, 8, true}, BodyCase{"cylinder", 3, 2, 2, false},
                                           BodyCase{"cone", 2, 1, 2, false}, BodyCase{"sphere", 1, 0, 0, false},
                                           BodyCase{"torus", 1, 0, 0, false}, BodyCase{"two boxes", 12, 24, 16, true},
                                           BodyCase{"hollow box", 12, 24, 16, true}),
                         [](const auto& info) {
                           // Test names may not contain spaces, so "two boxes" becomes
                           // "two_boxes".
                           std::string n = info.param.name;
                           std::replace(n.begin(), n.end(), ' ', '_');
                           return n;
                         });

// The two bodies reach a count of two in different ways: the hollow box has one lump with two
// shells, the pair has two lumps with one shell each. The walker has to follow both kinds of link.
TEST_F(WalkTest, ShellWalkerVisitsEveryShellOfEveryLumpInOrder) {
  BODY* hollow = hollowBox();
  AcisBrepShellTraverser shells;
  shells.setRoot(hollow);
  std::vector<ENTITY*> s = walk(shells);
  ASSERT_EQ(s.size(), 2u);
  LUMP* lump = hollow->lump();
  EXPECT_EQ(s[0], lump->shell());
  EXPECT_EQ(s[1], lump->shell()->next());
  EXPECT_EQ(lump->next(), nullptr);

  BODY* two = twoBoxes();
  // The finished walker is given a new root instead of being made afresh, so setRoot must also
  // clear the state of the earlier walk.
  shells.setRoot(two);
  s = walk(shells);
  ASSERT_EQ(s.size(), 2u);
  EXPECT_EQ(s[0], two->lump()->shell());
  EXPECT_EQ(s[1], two->lump()->next()->shell());
  AcisBrepComplexTraverser lumps;
  lumps.setRoot(two);
  EXPECT_EQ(walk(lumps).size(), 2u);
}

// A closed edge starts and ends at the same vertex, so a walker that simply reported both ends
// would give it twice.
TEST_F(WalkTest, ClosedEdgeGivesOneVertexAndItsLoopOneEdge) {
  BODY* cyl = frustum(20, 5, 5);
  AcisBrepEdgeTraverser edges;
  edges.setRoot(cyl);
  EDGE* circle = static_cast<EDGE*>(edges.current());
  ASSERT_TRUE(circle->closed());
  AcisEdgeVertexTraverser ends;
  ends.setRoot(circle);
  EXPECT_EQ(walk(ends), std::vector<ENTITY*>{circle->start()});

  // The circle is the whole boundary of the cap or side it belongs to here, so its loop has a
  // single coedge whose next is itself. The walk has to stop after one step.
  LOOP* loop = circle->coedge()->loop();
  AcisLoopEdgeTraverser loopEdges;
  loopEdges.setRoot(loop);
  EXPECT_EQ(walk(loopEdges), std::vector<ENTITY*>{circle});
  AcisLoopVertexTraverser loopVertices;
  loopVertices.setRoot(loop);
  EXPECT_EQ(walk(loopVertices).size(), 1u);
}

// Expected numbers at a box corner: three edges and three faces meet, so three loops pass through
// it. Each edge lies between two faces, which gives two loops, and each face loop has four edges
// and four vertices.
TEST_F(WalkTest, AroundABoxVertexEdgeAndLoop) {
  BODY* b = box();
  VERTEX* v = b->lump()->shell()->first_face()->loop()->start()->start();
  AcisVertexEdgeTraverser vertexEdges;
  vertexEdges.setRoot(v);
  std::vector<ENTITY*> ve = walk(vertexEdges);
  EXPECT_EQ(ve.size(), 3u);
  EXPECT_TRUE(allDistinct(ve));
  EXPECT_EQ(ve[0], v->edge(0));
  // Either end may be the shared vertex, because an edge's direction does not depend on which
  // corner is asked about.
  for (ENTITY* e : ve) EXPECT_TRUE(static_cast<EDGE*>(e)->start() == v || static_cast<EDGE*>(e)->end() == v);
  EXPECT_EQ(v->edge(3), nullptr);

  AcisVertexLoopTraverser vertexLoops;
  vertexLoops.setRoot(v);
  std::vector<ENTITY*> vl = walk(vertexLoops);
  EXPECT_EQ(vl.size(), 3u);
  EXPECT_TRUE(allDistinct(vl));

  EDGE* e = v->edge(0);
  AcisEdgeLoopTraverser edgeLoops;
  edgeLoops.setRoot(e);
  std::vector<ENTITY*> el = walk(edgeLoops);
  ASSERT_EQ(el.size(), 2u);
  EXPECT_NE(el[0], el[1]);

  LOOP* loop = b->lump()->shell()->first_face()->loop();
  AcisLoopVertexTraverser loopVertices;
  loopVertices.setRoot(loop);
  std::vector<ENTITY*> lv = walk(loopVertices);
  EXPECT_EQ(lv.size(), 4u);
  EXPECT_TRUE(allDistinct(lv));
  AcisLoopEdgeTraverser loopEdges;
  loopEdges.setRoot(loop);
  EXPECT_EQ(walk(loopEdges).size(), 4u);
}

// Seeking moves the start of the walk, not just its position: from the fourth of six faces the
// walk still gives six, going round past the end to the ones before it.
TEST_F(WalkTest, SeekThenNextVisitsEachElementOnceFromTheSoughtOne) {
  BODY* b = box();
  SHELL* shell = b->lump()->shell();
  AcisShellFaceTraverser faces;
  faces.setRoot(shell);
  std::vector<ENTITY*> all = walk(faces);
  ASSERT_EQ(all.size(), 6u);
  ASSERT_EQ(faces.seek(all[3]), 1);
  std::vector<ENTITY*> from = walk(faces);
  ASSERT_EQ(from.size(), 6u);
  EXPECT_EQ(from[0], all[3]);
  // Equal sets together with a size of six on both sides rule out repeats and omissions. The order
  // after the first face is left open.
  EXPECT_EQ(std::set<ENTITY*>(from.begin(), from.end()), std::set<ENTITY*>(all.begin(), all.end()));

  AcisBrepEdgeTraverser edges;
  edges.setRoot(b);
  std::vector<ENTITY*> allEdges = walk(edges);
  // The brep walkers must wrap over the whole body and not only within one face: from the eighth
  // edge all 12 are still expected.
  ASSERT_EQ(edges.seek(allEdges[7]), 1);
  std::vector<ENTITY*> fromEdge = walk(edges);
  EXPECT_EQ(fromEdge.size(), 12u);
  EXPECT_EQ(fromEdge[0], allEdges[7]);
  EXPECT_TRUE(allDistinct(fromEdge));

  AcisBrepVertexTraverser vertices;
  vertices.setRoot(b);
  std::vector<ENTITY*> allVertices = walk(vertices);
  ASSERT_EQ(vertices.seek(allVertices[5]), 1);
  std::vector<ENTITY*> fromVertex = walk(vertices);
  EXPECT_EQ(fromVertex.size(), 8u);
  EXPECT_TRUE(allDistinct(fromVertex));
}

// The second box comes from the same call as the first but has entities of its own, so a seek that
// matched by shape or place instead of identity would wrongly succeed.
TEST_F(WalkTest, SeekOfAnAbsentEntity) {
  BODY* b = box();
  BODY* other = box();
  AcisShellFaceTraverser faces;
  faces.setRoot(b->lump()->shell());
  EXPECT_EQ(faces.seek(other->lump()->shell()->first_face()), 0);
  EXPECT_EQ(faces.current(), nullptr);  // a linear list ends with none

  LOOP* loop = b->lump()->shell()->first_face()->loop();
  AcisLoopRadialedgeTraverser coedges;
  coedges.setRoot(loop);
  EXPECT_EQ(coedges.seek(other->lump()->shell()->first_face()->loop()->start()), 0);
  EXPECT_EQ(coedges.current(), loop->start());  // a ring ends on its first element

  AcisBrepFaceTraverser brepFaces;
  brepFaces.setRoot(b);
  EXPECT_EQ(brepFaces.seek(other->lump()->shell()->first_face()), 0);
  AcisVertexEdgeTraverser vertexEdges;
  vertexEdges.setRoot(b->lump()->shell()->first_face()->loop()->start()->start());
  // A body is not even the kind of entity this walker holds, and the seek still answers 0.
  EXPECT_EQ(vertexEdges.seek(other), 0);
}

// Faces 0 to 5 belong to the first lump and 6 to 11 to the second. Reset goes to the start of the
// shell the walk is in, so it yields face 6, neither the sought face 8 nor the body's face 0.
TEST_F(WalkTest, ResetReturnsToTheFirstElementOfTheParent) {
  BODY* two = twoBoxes();
  AcisBrepFaceTraverser faces;
  faces.setRoot(two);
  std::vector<ENTITY*> all = walk(faces);
  ASSERT_EQ(all.size(), 12u);
  // A walk begun at the third face of the second lump's shell.
  ASSERT_EQ(faces.seek(all[8]), 1);
  faces.next();
  faces.next();
  faces.reset();
  EXPECT_EQ(faces.current(), all[6]);

  AcisShellFaceTraverser shellFaces;
  shellFaces.setRoot(two->lump()->shell());
  // Here, unlike in the brep walker above, the sought face itself becomes the start that reset
  // returns to.
  ASSERT_EQ(shellFaces.seek(all[2]), 1);
  shellFaces.next();
  shellFaces.reset();
  EXPECT_EQ(shellFaces.current(), all[2]);  // a primary walker returns to its start

  AcisVertexEdgeTraverser vertexEdges;
  vertexEdges.setRoot(two->lump()->shell()->first_face()->loop()->start()->start());
  ENTITY* first = vertexEdges.current();
  vertexEdges.next();
  vertexEdges.reset();
  EXPECT_EQ(vertexEdges.current(), first);
}

// A copy must hold its own position. If the two shared state, walking one to its end would leave
// the other finished and the lists would differ.
TEST_F(WalkTest, CopiesWalkOnAsTheOriginal) {
  BODY* b = box();
  AcisBrepEdgeTraverser edges;
  edges.setRoot(b);
  edges.next();
  edges.next();
  AcisBrepEdgeTraverser edgeCopy(edges);
  EXPECT_EQ(walk(edgeCopy), walk(edges));

  AcisVertexLoopTraverser loops;
  loops.setRoot(b->lump()->shell()->first_face()->loop()->start()->start());
  loops.next();
  AcisVertexLoopTraverser loopCopy(loops);
  // Compared before either walker moves, since walk() advances both.
  EXPECT_EQ(loopCopy.current(), loops.current());
  EXPECT_EQ(walk(loopCopy), walk(loops));
}

// A full sphere's single face has no loop, so nothing below it can be walked. The walkers are then
// null and done right after setRoot, while the face itself is still found.
TEST_F(WalkTest, FacesWithoutLoopsArePassedOver) {
  BODY* ball = sphere(5);
  AcisBrepEdgeTraverser edges;
  edges.setRoot(ball);
  EXPECT_EQ(edges.isNull(), 1);
  EXPECT_EQ(edges.done(), 1);
  AcisBrepVertexTraverser vertices;
  vertices.setRoot(ball);
  EXPECT_EQ(vertices.isNull(), 1);
  EXPECT_EQ(vertices.done(), 1);
  EXPECT_EQ(acisTraverserHasFirst(ball, kBrepEdge), kNoFirstElement);
  EXPECT_EQ(acisTraverserHasFirst(ball, kBrepVertex), kNoFirstElement);
  EXPECT_EQ(acisTraverserHasFirst(ball, kBrepFace), 0);

  // A torus before a box in one body: the box's edges are still all found.
  BODY* ring = torus(10, 2);
  BODY* b = nullptr;
  ASSERT_TRUE(api_make_cuboid(4, 4, 4, b).ok());
  ASSERT_TRUE(api_apply_transf(b, Yvk::translate_transf(vector(50, 0, 0))).ok());
  // The box is merged into the ring's body, so from here on ring is the root to use and b is not.
  // The shift by 50 keeps the solids apart, as the torus reaches only 12 from its axis.
  ASSERT_TRUE(api_combine_body(b, ring).ok());
  edges.setRoot(ring);
  EXPECT_EQ(walk(edges).size(), 12u);
  vertices.setRoot(ring);
  EXPECT_EQ(walk(vertices).size(), 8u);
}

TEST_F(WalkTest, ConeApexEdgeIsSkippedAndItsVertexRefusedForEdgeWalks) {
  BODY* cone = frustum(20, 5, 0);
  AcisBrepEdgeTraverser edges;
  edges.setRoot(cone);
  for (ENTITY* e : walk(edges)) EXPECT_NE(static_cast<EDGE*>(e)->geometry(), nullptr);
  ENTITY_LIST faces, allEdges, vertices;
  // The kernel's listing includes the edge without a curve that the walker passes over, which is
  // how the test gets hold of the apex.
  body_face_edge_vert(cone, faces, allEdges, vertices);
  EDGE* apex = nullptr;
  for (ENTITY* e : listed(allEdges))
    if (static_cast<EDGE*>(e)->geometry() == nullptr) apex = static_cast<EDGE*>(e);
  ASSERT_NE(apex, nullptr);
  // The only edge at the apex vertex has no curve, so an edge walk from there has no first
  // element.
  EXPECT_EQ(acisTraverserHasFirst(apex->start(), kVertexEdge), kNoFirstElement);
  // Picks whichever of the first two listed edges is not the apex edge, because the list's order
  // is not known. The base circle does have loops.
  EXPECT_EQ(acisTraverserHasFirst(static_cast<EDGE*>(allEdges[0]) == apex ? allEdges[1] : allEdges[0], kEdgeLoop), 0);
}

TEST_F(WalkTest, VertexWithoutEdgesGivesAnEmptyListWalker) {
  // Belongs to no body, so nothing else will free it; lose() at the end does.
  VERTEX* lone = new VERTEX(new APOINT(position(1, 2, 3)));
  AcisVertexEdgeTraverser edges;
  edges.setRoot(lone);
  EXPECT_EQ(edges.isNull(), 1);
  EXPECT_EQ(edges.done(), 1);
  EXPECT_EQ(edges.current(), nullptr);
  AcisVertexLoopTraverser loops;
  loops.setRoot(lone);
  EXPECT_EQ(loops.isNull(), 1);
  EXPECT_EQ(loops.current(), nullptr);
  ENTITY_LIST around;
  sg_q_edges_around_vertex(lone, &around);
  EXPECT_EQ(around.count(), 0);
  lone->lose();
}

// Without a root each call must give its empty answer instead of failing. Going through the base
// pointer puts four different walkers through the same checks.
TEST_F(WalkTest, UnrootedWalkersAreNullAndDone) {
  AcisBrepFaceTraverser faces;
  AcisLoopEdgeTraverser loopEdges;
  AcisShellFaceTraverser shellFaces;
  AcisVertexEdgeTraverser vertexEdges;
  for (topowalk::AcisTraverser* t :
       std::vector<topowalk::AcisTraverser*>{&faces, &loopEdges, &shellFaces, &vertexEdges}) {
    EXPECT_EQ(t->isNull(), 1);
    EXPECT_EQ(t->done(), 1);
    EXPECT_EQ(t->next(), nullptr);
    EXPECT_EQ(t->seek(nullptr), 0);
  }
  // A root of the wrong kind has nothing to walk.
  BODY* b = box();
  shellFaces.setRoot(b);
  EXPECT_EQ(shellFaces.isNull(), 1);
}
