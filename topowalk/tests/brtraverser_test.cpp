// Public topology traversers: whole-body walks against the kernel's own
// counts, circular walks and restarts, the setting operations and their
// failures.
#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <string>

#include "host/gecurve2d.h"
#include "host/gecurve3d.h"
#include "host/genurbcurve2d.h"
#include "host/genurbcurve3d.h"
#include "host/gepoint2d.h"
#include "host/gesurface.h"
#include "kernel/topology.h"
#include "standin/kernel/model/testing.h"
#include "topowalk/imp/brdata.h"
#include "topowalk/imp/brimpentity.h"
#include "topowalk/kernelside/acis_geometry.h"
#include "topowalk/tests/host_fixture.h"

using namespace topowalk;

namespace {

// The kernel entities a traverser reports from where it stands until done.
template <class Element, class Traverser>
std::vector<ENTITY*> walk(Traverser& t) {
  std::vector<ENTITY*> seen;
  // The guard ends a walk that never reports done, such as a ring that misses its start, after
  // 100000 steps, so the caller's count check fails where the test would otherwise hang.
  for (int guard = 0; !t.done() && guard < 100000; ++guard) {
    Element e;
    EXPECT_EQ(t.getElementOf(e), OvBr::eOk);
    // The kernel entity is recorded and not the element e, because e is a new wrapper at each step
    // while the entity's address shows whether two steps met the same thing.
    seen.push_back(static_cast<ENTITY*>(e.getEntity()));
    EXPECT_EQ(t.next(), OvBr::eOk);
  }
  return seen;
}

// A set drops repeats, so its size falls below the vector's as soon as one entity was visited
// twice.
bool distinct(const std::vector<ENTITY*>& v) { return std::set<ENTITY*>(v.begin(), v.end()).size() == v.size(); }

}  // namespace

// Element access of each traverser under one name, for the walk helper.
#define ELEMENT_OF(Traverser, Element, getter) \
  struct Traverser##Walk : Traverser {         \
    OvBr::ErrorStatus getElementOf(Element& e) const { return getter(e); } \
  }
// Each use defines a struct named after the traverser with Walk appended.
// OvBrBrepFaceTraverserWalk, for instance, is an OvBrBrepFaceTraverser whose getElementOf forwards
// to getFace, so walk can call one name whatever the element type.
ELEMENT_OF(OvBrBrepFaceTraverser, OvBrFace, getFace);
ELEMENT_OF(OvBrBrepEdgeTraverser, OvBrEdge, getEdge);
ELEMENT_OF(OvBrBrepVertexTraverser, OvBrVertex, getVertex);
ELEMENT_OF(OvBrBrepShellTraverser, OvBrShell, getShell);
ELEMENT_OF(OvBrBrepComplexTraverser, OvBrComplex, getComplex);
ELEMENT_OF(OvBrFaceLoopTraverser, OvBrLoop, getLoop);
ELEMENT_OF(OvBrLoopEdgeTraverser, OvBrEdge, getEdge);
ELEMENT_OF(OvBrEdgeLoopTraverser, OvBrLoop, getLoop);
ELEMENT_OF(OvBrVertexEdgeTraverser, OvBrEdge, getEdge);
ELEMENT_OF(OvBrShellFaceTraverser, OvBrFace, getFace);
#undef ELEMENT_OF

// The number of entities of each kind that a whole-body walk must report for the body built under
// this name.
struct PublicWalkCase {
  const char* name;
  int lumps, shells, faces, edges, vertices;
};

class TraverserWalk : public HostTest, public ::testing::WithParamInterface<PublicWalkCase> {
 protected:
  // Builds the body that belongs to a case name. An unknown name matches no branch and gives null,
  // which the test asserts against, so a new row in the case table needs a branch here too.
  BODY* make(const std::string& name) {
    BODY* b = nullptr;
    if (name == "box") api_make_cuboid(10, 20, 30, b);
    // The last argument is the top radius: equal to the base radius it gives a cylinder, and 0 on
    // the next line closes the top to a point, which leaves the cone one face and one edge fewer.
    if (name == "cylinder") api_make_frustum(20, 5, 5, 5, b);
    if (name == "cone") api_make_frustum(20, 5, 5, 0, b);
    if (name == "sphere") api_make_sphere(5, b);
    if (name == "torus") api_make_torus(10, 2, b);
    if (name == "two_boxes") {
      BODY* other = nullptr;
      api_make_cuboid(10, 10, 10, b);
      api_make_cuboid(10, 10, 10, other);
      // The shift of 50 moves the second 10-wide box clear of the first, so the combined body
      // keeps two separate lumps and exactly twice the faces, edges and vertices of one box.
      api_apply_transf(other, Yvk::translate_transf(vector(50, 0, 0)));
      api_combine_body(other, b);
    }
    if (name == "hollow_box") {
      BODY* inner = nullptr;
      api_make_cuboid(20, 20, 20, b);
      api_make_cuboid(10, 10, 10, inner);
      // The smaller box is cut out of the larger one without breaking its outside. The cavity
      // becomes a second shell in the same lump: 1 lump, 2 shells and 6 + 6 faces.
      api_subtract(inner, b);
    }
    return b;
  }
};

TEST_P(TraverserWalk, EveryElementOnceAsTheKernelCountsThem) {
  const PublicWalkCase& c = GetParam();
  BODY* body = make(c.name);
  ASSERT_NE(body, nullptr);
  OvDbObjectId id = add(body);
  OvBrBrep brep;
  ASSERT_EQ(brep.set(path(id)), OvBr::eOk);

  OvBrBrepComplexTraverserWalk lumps;
  OvBrBrepShellTraverserWalk shells;
  OvBrBrepFaceTraverserWalk faces;
  OvBrBrepEdgeTraverserWalk edges;
  OvBrBrepVertexTraverserWalk vertices;
  ASSERT_EQ(lumps.setBrep(brep), OvBr::eOk);
  ASSERT_EQ(shells.setBrep(brep), OvBr::eOk);
  ASSERT_EQ(faces.setBrep(brep), OvBr::eOk);
  std::vector<ENTITY*> l = walk<OvBrComplex>(lumps), s = walk<OvBrShell>(shells), f = walk<OvBrFace>(faces);
  std::vector<ENTITY*> e, v;
  // The sphere and torus have no edges, and an edge traverser refuses such a body instead of
  // starting out done. The vectors e and v then stay empty and match the zeros of the case.
  if (c.edges > 0) {
    ASSERT_EQ(edges.setBrep(brep), OvBr::eOk);
    ASSERT_EQ(vertices.setBrep(brep), OvBr::eOk);
    e = walk<OvBrEdge>(edges);
    v = walk<OvBrVertex>(vertices);
  } else {
    EXPECT_EQ(edges.setBrep(brep), OvBr::eNoKernelEntity);
  }
  EXPECT_EQ(static_cast<int>(l.size()), c.lumps);
  EXPECT_EQ(static_cast<int>(s.size()), c.shells);
  EXPECT_EQ(static_cast<int>(f.size()), c.faces);
  EXPECT_EQ(static_cast<int>(e.size()), c.edges);
  EXPECT_EQ(static_cast<int>(v.size()), c.vertices);
  EXPECT_TRUE(distinct(l) && distinct(s) && distinct(f) && distinct(e) && distinct(v));
  // The kernel's own count is checked against the same table, so an error in the table is not
  // mistaken for an error in the traversers.
  standin::kernel::test::entity_counts k = standin::kernel::test::count_entities(body);
  EXPECT_EQ(k.lumps, c.lumps);
  EXPECT_EQ(k.shells, c.shells);
  EXPECT_EQ(k.faces, c.faces);

  // Each face's loops and each loop's edges, through parent traversers.
  int loopCount = 0, coedgeCount = 0;
  // The walk above left this traverser done, so without the restart the loop below would not run
  // and loopCount would stay 0.
  faces.restart();
  for (; !faces.done(); faces.next()) {
    OvBrShellFaceTraverser dummy;
    OvBrFace face;
    ASSERT_EQ(faces.getFace(face), OvBr::eOk);
    OvBrFaceLoopTraverserWalk loops;
    // A face without loops, such as that of the sphere, refuses the traverser and adds nothing to
    // either total.
    if (loops.setFace(face) != OvBr::eOk) continue;
    for (; !loops.done(); loops.next()) {
      ++loopCount;
      OvBrLoopEdgeTraverserWalk ring;
      // The parent traverser hands over the loop it currently stands on. That loop is already
      // counted, so one without an edge to walk still appears in loopCount.
      if (ring.setLoop(loops) != OvBr::eOk) continue;
      coedgeCount += static_cast<int>(walk<OvBrEdge>(ring).size());
    }
  }
  EXPECT_EQ(loopCount, k.loops);
  // Only an upper bound, because a loop skipped above adds none of its coedges to the sum.
  EXPECT_LE(coedgeCount, k.coedges);
}

// Every closed box brings 6 faces, 12 edges and 8 vertices, so two_boxes and hollow_box agree on
// those and differ only in lumps. The last argument names each test after its body.
INSTANTIATE_TEST_SUITE_P(Bodies, TraverserWalk,
                         ::testing::Values(PublicWalkCase{"box", 1, 1, 6, 12, 8}, PublicWalkCase{"cylinder", 1, 1, 3, 2, 2},
                                           PublicWalkCase{"cone", 1, 1, 2, 1, 2}, PublicWalkCase{"sphere", 1, 1, 1, 0, 0},
                                           PublicWalkCase{"torus", 1, 1, 1, 0, 0}, PublicWalkCase{"two_boxes", 2, 2, 12, 24, 16},
                                           PublicWalkCase{"hollow_box", 1, 2, 12, 24, 16}),
                         [](const auto& info) { return std::string(info.param.name); });

// Starts each test with a 10 x 20 x 30 box in the host and brep_ bound to it. The face, loop and
// edge members stay unset until a test calls firstFaceRing.
class TraverserTest : public HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    id_ = add(cuboid(10, 20, 30));
    ASSERT_EQ(brep_.set(path(id_)), OvBr::eOk);
  }
  // The first face of the box with its loop walk, and the loop's edge walk.
  void firstFaceRing() {
    ASSERT_EQ(face_.set(path(id_, OvDb::kFaceSubentType, 1)), OvBr::eOk);
    ASSERT_EQ(loops_.setFace(face_), OvBr::eOk);
    // The edge walk takes the loop at which loops_ stands, so the three calls must run in this
    // order. An ASSERT here returns only from this helper, and the calling test would go on with
    // an unset ring_.
    ASSERT_EQ(ring_.setLoop(loops_), OvBr::eOk);
  }
  OvDbObjectId id_;
  OvBrBrep brep_;
  OvBrFace face_;
  OvBrFaceLoopTraverser loops_;
  OvBrLoopEdgeTraverser ring_;
};

TEST_F(TraverserTest, FaceWithOneLoopIsDoneAfterOneStep) {
  OvBrFace face;
  ASSERT_EQ(face.set(path(id_, OvDb::kFaceSubentType, 1)), OvBr::eOk);
  OvBrFaceLoopTraverser loops;
  ASSERT_EQ(loops.setFace(face), OvBr::eOk);
  OvBrLoop loop;
  ASSERT_EQ(loops.getLoop(loop), OvBr::eOk);
  // The walk must start at the face's first loop as the kernel links it, compared by address.
  EXPECT_EQ(loop.getEntity(), static_cast<FACE*>(face.getEntity())->loop());
  EXPECT_FALSE(loops.done());
  EXPECT_EQ(loops.next(), OvBr::eOk);
  EXPECT_TRUE(loops.done());
  // Even when done, the traverser still knows the face it was set from.
  OvBrFace root;
  ASSERT_EQ(loops.getFace(root), OvBr::eOk);
  EXPECT_TRUE(root.isEqualTo(&face));
}

TEST_F(TraverserTest, WalkAllFacesThenRestartOnTheFirst) {
  OvBrBrepFaceTraverserWalk faces;
  ASSERT_EQ(faces.setBrep(brep_), OvBr::eOk);
  OvBrFace first;
  // The starting face is taken before the walk moves on, to have something to compare with after
  // the restart.
  ASSERT_EQ(faces.getFace(first), OvBr::eOk);
  std::vector<ENTITY*> seen = walk<OvBrFace>(faces);
  EXPECT_EQ(seen.size(), 6u);
  EXPECT_TRUE(faces.done());
  ASSERT_EQ(faces.restart(), OvBr::eOk);
  EXPECT_FALSE(faces.done());
  OvBrFace again;
  ASSERT_EQ(faces.getFace(again), OvBr::eOk);
  EXPECT_TRUE(again.isEqualTo(&first));
  // Faces handed out carry their host sub-entity path.
  OvDbFullSubentPath p;
  ASSERT_EQ(again.get(p), OvBr::eOk);
  EXPECT_EQ(p.subentId().type(), OvDb::kFaceSubentType);
  EXPECT_GE(p.subentId().index(), 1);
}

TEST_F(TraverserTest, PositionOnAFaceOfAnotherBodyIsRefused) {
  OvDbObjectId other = add(cuboid(1, 1, 1));
  OvBrFace foreign;
  ASSERT_EQ(foreign.set(path(other, OvDb::kFaceSubentType, 2)), OvBr::eOk);
  OvBrBrepFaceTraverser faces;
  ASSERT_EQ(faces.setBrep(brep_), OvBr::eOk);
  // One step away from the start, so that a refused setFace which reset the walk to the first face
  // would show up as a changed position.
  ASSERT_EQ(faces.next(), OvBr::eOk);
  OvBrFace before;
  ASSERT_EQ(faces.getFace(before), OvBr::eOk);
  // The foreign face belongs to a different body than the one being walked. The call must fail and
  // leave the position alone, which before and after check.
  EXPECT_EQ(faces.setFace(foreign), OvBr::eNotInRoot);
  OvBrFace after;
  ASSERT_EQ(faces.getFace(after), OvBr::eOk);
  EXPECT_TRUE(after.isEqualTo(&before));
  // A face of the same body moves the walk onto it.
  OvBrFace own;
  ASSERT_EQ(own.set(path(id_, OvDb::kFaceSubentType, 5)), OvBr::eOk);
  ASSERT_EQ(faces.setFace(own), OvBr::eOk);
  ASSERT_EQ(faces.getFace(after), OvBr::eOk);
  EXPECT_TRUE(after.isEqualTo(&own));
}

TEST_F(TraverserTest, BodyWithoutHostIdNeverReportsAChange) {
  // This solid is never added to the database, so it has no object id through which a change could
  // be noticed.
  auto* solid = new OvDb3dSolid();
  solid->assignBody(cuboid(1, 1, 1));
  OvBrBrep free;
  ASSERT_EQ(free.set(*solid), OvBr::eOk);
  OvBrBrepEdgeTraverser edges;
  ASSERT_EQ(edges.setBrep(free), OvBr::eOk);
  BODY* body = nullptr;
  // Opening the body for change would count as a modification on a solid with an id; here
  // brepChanged must stay false and the walk must go on.
  solid->bodyForChange(body);
  EXPECT_FALSE(edges.brepChanged());
  EXPECT_EQ(edges.next(), OvBr::eOk);
  // The solid was never handed to the host, so the test has to delete it.
  delete solid;
}

TEST_F(TraverserTest, ChangedBodyExhaustsTheWalkUntilSetAgain) {
  OvBrBrepFaceTraverser faces;
  ASSERT_EQ(faces.setBrep(brep_), OvBr::eOk);
  // The change comes after setBrep, so both brep_ and the traverser still refer to the earlier
  // state of the body. From here on next, restart and getFace all answer eBrepChanged, and done()
  // turns true so that ordinary walk loops end.
  modify(id_);
  EXPECT_TRUE(faces.brepChanged());
  EXPECT_EQ(faces.next(), OvBr::eBrepChanged);
  EXPECT_TRUE(faces.done());
  EXPECT_EQ(faces.restart(), OvBr::eBrepChanged);
  OvBrFace face;
  EXPECT_EQ(faces.getFace(face), OvBr::eBrepChanged);
  // A stale root no longer sets a traverser.
  OvBrBrepFaceTraverser fresh;
  // Here the stale argument is at fault and not the traverser, hence eInvalidInput where the walk
  // itself gave eBrepChanged.
  EXPECT_EQ(fresh.setBrep(brep_), OvBr::eInvalidInput);
}

TEST_F(TraverserTest, DataHandedOutDoesNotKeepTheRecord) {
  // Made on the heap so that it can be deleted in mid-test, while the data it handed out is still
  // there.
  auto* faces = new OvBrBrepFaceTraverser();
  ASSERT_EQ(faces->setBrep(brep_), OvBr::eOk);
  OvBrTraverserData* data = nullptr;
  ASSERT_EQ(faces->get(data), OvBr::eOk);
  ASSERT_NE(data, nullptr);
  ASSERT_NE(data->walker, nullptr);
  OvBrBrepData* record = nullptr;
  brep_.get(record);
  EXPECT_EQ(data->brepData, record);
  // Read while the traverser is alive, so its reference is included. Deleting it must lower the
  // count by exactly one. The record can still be read afterwards because brep_ holds it too.
  const int counted = record->refCount();
  delete faces;
  EXPECT_EQ(record->refCount(), counted - 1);
  // The data object belongs to the caller of get and is deleted separately from the traverser.
  delete data;
  EXPECT_EQ(faces == nullptr, false);
  OvBrTraverserData* ignored = nullptr;
  OvBrBrepFaceTraverser other;
  EXPECT_EQ(other.set(ignored), OvBr::eNotApplicable);
}

TEST_F(TraverserTest, PartnerSwapWalksTheLoopsAroundTheCurrentEdge) {
  firstFaceRing();
  OvBrLoopEdgeTraverser& ring = ring_;
  // Moves off the first edge, so the traverser set below must take over the current edge and not
  // just the start of the ring.
  ASSERT_EQ(ring.next(), OvBr::eOk);
  OvBrEdge edge;
  ASSERT_EQ(ring.getEdge(edge), OvBr::eOk);
  OvBrLoop loop;
  ASSERT_EQ(ring.getLoop(loop), OvBr::eOk);

  OvBrEdgeLoopTraverserWalk around;
  // Swaps the roles: the ring walks edges with a fixed loop, while around keeps the current edge
  // fixed and walks the loops that use it, starting at the loop the ring was in.
  ASSERT_EQ(around.setEdgeAndLoop(ring), OvBr::eOk);
  OvBrLoop start;
  ASSERT_EQ(around.getLoop(start), OvBr::eOk);
  EXPECT_TRUE(start.isEqualTo(&loop));
  OvBrEdge root;
  ASSERT_EQ(around.getEdge(root), OvBr::eOk);
  EXPECT_TRUE(root.isEqualTo(&edge));
  std::vector<ENTITY*> seen = walk<OvBrLoop>(around);
  EXPECT_EQ(seen.size(), 2u);  // a box edge joins two faces
  EXPECT_TRUE(distinct(seen));

  // And back: the edges of the other loop, starting at the same edge.
  ASSERT_EQ(around.restart(), OvBr::eOk);
  // With two loops at the edge, one step from the start lands on the loop of the neighbouring
  // face, so back walks a different loop than ring did.
  ASSERT_EQ(around.next(), OvBr::eOk);
  OvBrLoopEdgeTraverser back;
  ASSERT_EQ(back.setLoopAndEdge(around), OvBr::eOk);
  OvBrEdge current;
  ASSERT_EQ(back.getEdge(current), OvBr::eOk);
  EXPECT_TRUE(current.isEqualTo(&edge));
  // Starts at neither valid answer, so the check shows that it was written. Both 0 and 1 are
  // accepted because the direction depends on how the neighbouring face runs along the edge.
  int forward = -1;
  EXPECT_EQ(back.getEdgeOrientToLoop(forward), OvBr::eOk);
  EXPECT_TRUE(forward == 0 || forward == 1);
}

TEST_F(TraverserTest, OrientedCurveRunsAlongTheLoop) {
  firstFaceRing();
  OvBrLoopEdgeTraverser& ring = ring_;
  // Each curve ends where the next begins.
  std::vector<std::pair<OvGePoint3d, OvGePoint3d>> ends;
  for (; !ring.done(); ring.next()) {
    OvGeNurbCurve3d nurb;
    double achieved = 0;
    ASSERT_EQ(ring.getOrientedCurveAsNurb(nurb, nullptr, achieved), OvBr::eOk);
    OvGeInterval range;
    nurb.getInterval(range);
    // The start and end are taken in the curve's own direction. An edge handed out against the
    // loop would swap the two points and break the chain checked below.
    ends.emplace_back(nurb.evalPoint(range.lowerBound()), nurb.evalPoint(range.upperBound()));
  }
  ASSERT_EQ(ends.size(), 4u);
  // The modulo closes the ring: with four edges, the end of edge 3 is compared with the start of
  // edge 0.
  for (size_t i = 0; i < ends.size(); ++i)
    EXPECT_NEAR(ends[i].second.distanceTo(ends[(i + 1) % ends.size()].first), 0, 1e-9) << i;
  const double negative = -1;
  OvGeNurbCurve3d nurb;
  double achieved = 0;
  // The ring is already done here, yet the answer is eNegativeValue, so the tolerance is rejected
  // ahead of the walk's position.
  EXPECT_EQ(ring.getOrientedCurveAsNurb(nurb, &negative, achieved), OvBr::eNegativeValue);
}

TEST_F(TraverserTest, SettingFailures) {
  OvBrBrepFaceTraverser faces;
  OvBrBrep unbound;
  // An element bound to nothing gives eNullObject, while a parent traverser that was never set
  // gives eInvalidInput further down.
  EXPECT_EQ(faces.setBrep(unbound), OvBr::eNullObject);
  OvBrFace noFace;
  EXPECT_EQ(faces.setFace(noFace), OvBr::eNullObject);  // the traverser itself is not set
  EXPECT_TRUE(faces.isNull());
  EXPECT_TRUE(faces.done());
  OvBrFaceLoopTraverser loops;
  OvBrShellFaceTraverser parent;
  EXPECT_EQ(loops.setFace(parent), OvBr::eInvalidInput);  // a parent that is not set
  OvBrVertexEdgeTraverser spokes;
  OvBrEdgeLoopTraverser fromSpokes;
  EXPECT_EQ(fromSpokes.setEdge(spokes), OvBr::eInvalidInput);

  // A sphere has a face but no loop to walk.
  BODY* ball = nullptr;
  ASSERT_TRUE(api_make_sphere(3, ball).ok());
  OvBrBrep sphere;
  ASSERT_EQ(sphere.set(path(add(ball))), OvBr::eOk);
  // The earlier failed calls left this traverser unset but still usable, and a valid brep now sets
  // it.
  ASSERT_EQ(faces.setBrep(sphere), OvBr::eOk);
  OvBrFace round;
  ASSERT_EQ(faces.getFace(round), OvBr::eOk);
  EXPECT_EQ(loops.setFace(round), OvBr::eNoKernelEntity);
}

TEST_F(TraverserTest, CopiesWalkOnTheirOwn) {
  OvBrBrepVertexTraverser a;
  ASSERT_EQ(a.setBrep(brep_), OvBr::eOk);
  OvBrBrepVertexTraverser b = a;
  EXPECT_TRUE(b.isEqualTo(&a));
  // Stepping the copy must not move the original, so the two compare unequal until the assignment
  // brings a to b's position.
  ASSERT_EQ(b.next(), OvBr::eOk);
  EXPECT_FALSE(b.isEqualTo(&a));
  a = b;
  EXPECT_TRUE(a.isEqualTo(&b));
  OvBrVertexEdgeTraverser spokes;
  OvBrVertex v;
  ASSERT_EQ(a.getVertex(v), OvBr::eOk);
  ASSERT_EQ(spokes.setVertex(v), OvBr::eOk);
  int n = 0;
  // The cap of 10 only matters if the walk round the vertex never closes; n would then be 10 and
  // fail the check for 3.
  for (; !spokes.done() && n < 10; spokes.next()) ++n;
  EXPECT_EQ(n, 3);  // three box edges meet at a corner
}

TEST_F(TraverserTest, FacesReachedFromASurfaceHaveNoSubentityId) {
  // The same kind of body as elsewhere, but held by a surface object instead of a solid.
  OvDbObjectId id = add<OvDbSurface>(cuboid(1, 1, 1));
  OvBrBrep sheet;
  ASSERT_EQ(sheet.set(path(id)), OvBr::eOk);
  OvBrBrepFaceTraverser faces;
  ASSERT_EQ(faces.setBrep(sheet), OvBr::eOk);
  OvBrFace face;
  // The body can be walked, but no sub-entity path can be given for the face, so getFace fails and
  // leaves its argument null instead of half bound.
  EXPECT_EQ(faces.getFace(face), OvBr::eMissingTopology);
  EXPECT_TRUE(face.isNull());
  // Bound by its own path, the face works.
  ASSERT_EQ(face.set(path(id, OvDb::kFaceSubentType, 1)), OvBr::eOk);
  double area = 0;
  EXPECT_EQ(face.getSurfaceArea(area), OvBr::eOk);
  EXPECT_NEAR(area, 1, 1e-9);
  EXPECT_FALSE(face.brepChanged());
}

namespace {

// Gives the points at the lower and upper bound of the curve's interval, in that order, so that
// comparing two results also compares direction. The curve has to be bounded.
std::pair<OvGePoint3d, OvGePoint3d> ends3d(const OvGeCurve3d& c) {
  OvGeInterval r;
  c.getInterval(r);
  return {c.evalPoint(r.lowerBound()), c.evalPoint(r.upperBound())};
}

std::pair<OvGePoint2d, OvGePoint2d> ends2d(const OvGeCurve2d& c) {
  OvGeInterval r;
  c.getInterval(r);
  return {c.evalPoint(r.lowerBound()), c.evalPoint(r.upperBound())};
}

}  // namespace

// Each coedge's parameter curve, mapped through the face's surface, runs
// where the edge's curve oriented along the loop runs; the vertex
// parameters map onto the vertices.
TEST_F(TraverserTest, ParameterGeometryMapsOntoTheLoop) {
  // Sub-entity indices start at 1, so 1 to 6 covers the six faces of the box.
  for (int index = 1; index <= 6; ++index) {
    OvBrFace face;
    ASSERT_EQ(face.set(path(id_, OvDb::kFaceSubentType, index)), OvBr::eOk);
    OvGeSurface* surface = nullptr;
    ASSERT_EQ(face.getSurface(surface), OvBr::eOk);
    // getSurface, getOrientedCurve and getParamCurve hand out objects that the caller must delete.
    // Each goes straight into a unique_ptr, so a later ASSERT that leaves the test does not leak
    // it.
    std::unique_ptr<OvGeSurface> ownedSurface(surface);
    OvBrFaceLoopTraverser loops;
    ASSERT_EQ(loops.setFace(face), OvBr::eOk);
    OvBrLoopEdgeTraverser ring;
    ASSERT_EQ(ring.setLoop(loops), OvBr::eOk);
    int coedges = 0;
    for (; !ring.done(); ring.next(), ++coedges) {
      OvGeCurve3d* oriented = nullptr;
      ASSERT_EQ(ring.getOrientedCurve(oriented), OvBr::eOk);
      std::unique_ptr<OvGeCurve3d> ownedOriented(oriented);
      OvGeCurve2d* param = nullptr;
      ASSERT_EQ(ring.getParamCurve(param), OvBr::eOk);
      std::unique_ptr<OvGeCurve2d> ownedParam(param);
      OvGeNurbCurve2d nurb;
      // Starts negative so that the check for at least 0 fails if the achieved tolerance is never
      // written.
      double achieved = -1;
      ASSERT_EQ(ring.getParamCurveAsNurb(nurb, nullptr, achieved), OvBr::eOk);
      EXPECT_GE(achieved, 0);
      const auto e3 = ends3d(*oriented);
      // Both forms of the parameter curve are held to the same standard. First is compared with
      // first, so a curve running against the loop fails even though it covers the same edge.
      for (const auto& e2 : {ends2d(*param), ends2d(nurb)}) {
        EXPECT_LT(surface->evalPoint(e2.first).distanceTo(e3.first), 1e-6) << index << " " << coedges;
        EXPECT_LT(surface->evalPoint(e2.second).distanceTo(e3.second), 1e-6) << index << " " << coedges;
      }
    }
    EXPECT_EQ(coedges, 4);
    OvBrLoopVertexTraverser corners;
    ASSERT_EQ(corners.setLoop(loops), OvBr::eOk);
    for (; !corners.done(); corners.next()) {
      OvBrVertex v;
      ASSERT_EQ(corners.getVertex(v), OvBr::eOk);
      OvGePoint3d p;
      ASSERT_EQ(v.getPoint(p), OvBr::eOk);
      OvGePoint2d* uv = nullptr;
      ASSERT_EQ(corners.getParamPoint(uv), OvBr::eOk);
      std::unique_ptr<OvGePoint2d> ownedUv(uv);
      OvGePoint2d same;
      ASSERT_EQ(corners.getParamPoint(same), OvBr::eOk);
      // The overload that allocates a point and the one that fills the caller's must give the same
      // parameters.
      EXPECT_LT(same.distanceTo(*uv), 1e-12);
      EXPECT_LT(surface->evalPoint(*uv).distanceTo(p), 1e-6) << index;
    }
  }
  const double negative = -1;
  OvGeNurbCurve2d nurb;
  double achieved = 0;
  // Puts ring_ on a valid edge, so the negative tolerance is the only thing wrong with the call.
  firstFaceRing();
  EXPECT_EQ(ring_.getParamCurveAsNurb(nurb, &negative, achieved), OvBr::eNegativeValue);
}

// Under a block reference, the oriented curves follow the placement and
// still chain round the loop; parameter points stay as they are.
TEST_F(TraverserTest, PlacementCarriesOrientedCurvesButNotParameters) {
  // One even scale and one uneven scale, because oriented curves can only be had under the first.
  for (const OvGeScale3d& scale : {OvGeScale3d(2), OvGeScale3d(1, 2, 3)}) {
    OvDbObjectIdArray ids;
    // The path runs from the block reference down to the solid, so the insert's id has to come
    // before id_.
    ids.append(addInsert(OvGePoint3d(100, 50, 0), M_PI / 2, scale));
    ids.append(id_);
    OvBrFace face, plain;
    ASSERT_EQ(face.set(OvDbFullSubentPath(ids, OvDbSubentId(OvDb::kFaceSubentType, 1))), OvBr::eOk);
    ASSERT_EQ(plain.set(path(id_, OvDb::kFaceSubentType, 1)), OvBr::eOk);
    OvBrFaceLoopTraverser loops, plainLoops;
    ASSERT_EQ(loops.setFace(face), OvBr::eOk);
    ASSERT_EQ(plainLoops.setFace(plain), OvBr::eOk);
    OvBrLoopEdgeTraverser ring;
    ASSERT_EQ(ring.setLoop(loops), OvBr::eOk);
    // Comparing y with x is enough to tell these two scales apart; it would not notice one that
    // differs only in z.
    const bool even = scale.sy == scale.sx;
    std::vector<std::pair<OvGePoint3d, OvGePoint3d>> ends;
    for (; !ring.done(); ring.next()) {
      OvGeCurve3d* oriented = nullptr;
      if (!even) {
        // The uneven scale is refused at each edge and the output pointer stays null, so there is
        // nothing to delete.
        EXPECT_EQ(ring.getOrientedCurve(oriented), OvBr::eUnsuitableTransform);
        EXPECT_EQ(oriented, nullptr);
        continue;
      }
      ASSERT_EQ(ring.getOrientedCurve(oriented), OvBr::eOk);
      std::unique_ptr<OvGeCurve3d> owned(oriented);
      ends.push_back(ends3d(*oriented));
      OvBrEdge edge;
      ASSERT_EQ(ring.getEdge(edge), OvBr::eOk);
      double length = 0;
      ASSERT_EQ(edge.getPerimeterLength(length), OvBr::eOk);
      // Box edges are straight, so the distance between the ends equals the length. Both must
      // include the scale: an edge of 10 measures 20 under the factor 2.
      EXPECT_NEAR(ends.back().first.distanceTo(ends.back().second), length, 1e-6);
    }
    // In the uneven case ends is empty and this loop does not run.
    for (size_t i = 0; i < ends.size(); ++i)
      EXPECT_LT(ends[i].second.distanceTo(ends[(i + 1) % ends.size()].first), 1e-6) << i;
    OvBrLoopVertexTraverser corners, plainCorners;
    ASSERT_EQ(corners.setLoop(loops), OvBr::eOk);
    ASSERT_EQ(plainCorners.setLoop(plainLoops), OvBr::eOk);
    OvGePoint2d uv, plainUv;
    ASSERT_EQ(corners.getParamPoint(uv), OvBr::eOk);
    ASSERT_EQ(plainCorners.getParamPoint(plainUv), OvBr::eOk);
    // Parameters belong to the surface and not to space, so the placed and the plain corner must
    // agree however the block is moved, turned or scaled.
    EXPECT_LT(uv.distanceTo(plainUv), 1e-12);
  }
}

TEST_F(TraverserTest, UnsetTraversersHandOutNoGeometry) {
  OvBrLoopEdgeTraverser ring;
  OvBrLoopVertexTraverser corners;
  OvGeCurve2d* param = nullptr;
  OvGeCurve3d* oriented = nullptr;
  OvGeNurbCurve2d nurb;
  OvGePoint2d* uv = nullptr;
  OvGePoint2d point;
  double achieved = 0;
  EXPECT_EQ(ring.getParamCurve(param), OvBr::eNullObject);
  EXPECT_EQ(ring.getParamCurveAsNurb(nurb, nullptr, achieved), OvBr::eNullObject);
  EXPECT_EQ(ring.getOrientedCurve(oriented), OvBr::eNullObject);
  EXPECT_EQ(corners.getParamPoint(uv), OvBr::eNullObject);
  EXPECT_EQ(corners.getParamPoint(point), OvBr::eNullObject);
  // The failed calls must leave the output pointers as they were, so a caller has nothing to
  // delete.
  EXPECT_EQ(param, nullptr);
  EXPECT_EQ(oriented, nullptr);
  EXPECT_EQ(uv, nullptr);
}

// The entities a walk hands out for a body bound without a host object share
// the walk's placement while a placement of their own would equal it; once
// the body's transform changed they get one, equal to what binding them
// alone gives.
TEST_F(TraverserTest, ElementsShareTheWalksPlacementOnlyWhileItIsTheirOwn) {
  // No host object owns this body, so the test deletes it, and does so after the inner scope has
  // ended and the breps, faces and traverser bound to it are gone.
  BODY* body = cuboid(1, 2, 3);
  {
    // Counted records delete themselves: this one lives on the heap.
    auto* made = new OvBrBrepData();
    made->addRef();
    ASSERT_EQ(made->set(body, nullptr), OvBr::eOk);
    OvBrBrep free;
    ASSERT_EQ(free.set(made), OvBr::eOk);
    // The test gives up its own reference once the brep has taken one, so the record lives as long
    // as something bound to it does. It is fetched again through free.
    made->removeRef();
    OvBrBrepData* brepRecord = nullptr;
    ASSERT_EQ(free.get(brepRecord), OvBr::eOk);
    const OvBrBrepData& bound = *brepRecord;
    OvBrBrepFaceTraverser faces;
    ASSERT_EQ(faces.setBrep(free), OvBr::eOk);
    auto checkFaces = [&](bool shared) {
      int seen = 0;
      // The walk is restarted on each call, because the lambda runs twice over the same traverser.
      for (faces.restart(); !faces.done(); faces.next(), ++seen) {
        OvBrFace face;
        ASSERT_EQ(faces.getFace(face), OvBr::eOk);
        OvBrBrepData* record = nullptr;
        ASSERT_EQ(face.get(record), OvBr::eOk);
        // Binds the face's entity independently of the walk. It can sit on the stack because
        // nothing here adds a counted reference to it.
        OvBrBrepData alone;
        ASSERT_EQ(alone.set(record->entity, nullptr), OvBr::eOk);
        // Compares pointers: shared says whether face and brep use the very same placement object.
        // The checks after it compare values and must hold in both cases.
        EXPECT_EQ(record->insertData == bound.insertData, shared);
        EXPECT_TRUE(*record == alone);
        EXPECT_FALSE(*record != alone);
        EXPECT_TRUE(record->insertData->transform.isEqualTo(alone.insertData->transform));
        EXPECT_EQ(record->insertData->dbData, alone.insertData->dbData);
      }
      EXPECT_EQ(seen, 6);
    };
    checkFaces(true);
    // Moves the body after it was bound. The brep's record keeps the placement it read earlier, so
    // elements fetched from now on can no longer share it.
    ASSERT_TRUE(api_apply_transf(body, Yvk::translate_transf(vector(5, 0, 0))).ok());
    OvGeMatrix3d moved;
    ASSERT_EQ(acisBodyTransform(body, moved), 0);
    // Makes sure that the bound placement really is out of date; otherwise the second round would
    // expect separate placements without cause.
    ASSERT_FALSE(moved.isEqualTo(bound.insertData->transform));
    checkFaces(false);
  }
  api_del_entity(body);
}
