// Line containment: hits of lines, segments and rays on bodies, faces and
// edges against analytic intersections, the entity between hits, coincident
// hits thinned, hit counts asked of the kernel, and refused entities.
#include <cmath>
#include <memory>
#include <vector>

#include "host/geline3d.h"
#include "host/gelineseg3d.h"
#include "host/geray3d.h"
#include "kernel/queries.h"
#include "topowalk/imp/brimphit.h"
#include "topowalk/kernelside/acis_line_containment.h"
#include "topowalk/public/brhit.h"
#include "topowalk/tests/host_fixture.h"

using namespace topowalk;

namespace {

// One hit as the caller sees it.
struct Seen {
  // The values are copied out, so a Seen stays usable after the hits and their entities have been
  // deleted.
  OvGePoint3d point;
  unsigned hitKind = 0;      // kind of the entity hit
  unsigned enteredKind = 0;  // kind of the entity entered (0: none)
};

unsigned kindOfPublic(const OvBrEntity* e) {
  if (e == nullptr) return 0;
  // Asks the kernel entity behind the public object, so the kinds can be compared with the kernel
  // side's constants.
  return acisEntityKind(static_cast<ENTITY*>(e->getEntity()));
}

// Takes over the array: it is freed here, and the caller must not touch it afterwards.
std::vector<Seen> read(OvBrHit* hits, unsigned long count) {
  std::vector<Seen> out;
  for (unsigned long i = 0; i < count; ++i) {
    Seen s;
    EXPECT_EQ(hits[i].getPoint(s.point), OvBr::eOk);
    OvBrEntity* hit = nullptr;
    // Each getter gives an entity object that the caller deletes, here as soon as its kind has
    // been read.
    EXPECT_EQ(hits[i].getEntityHit(hit), OvBr::eOk);
    s.hitKind = kindOfPublic(hit);
    delete hit;
    OvBrEntity* entered = nullptr;
    // Succeeds with a null entity when the line enters nothing after the hit, as on leaving the
    // body; this becomes kind 0.
    EXPECT_EQ(hits[i].getEntityEntered(entered), OvBr::eOk);
    s.enteredKind = kindOfPublic(entered);
    delete entered;
    out.push_back(s);
  }
  // Also right for no hits, where the array is null.
  delete[] hits;
  return out;
}

}  // namespace

class LineContainment : public HostTest {
 protected:
  OvBrBrep brepOf(BODY* body) {
    OvBrBrep b;
    // The body goes over to a solid in the database, which frees it at tear-down, so callers must
    // not delete it.
    EXPECT_EQ(b.set(path(add(body))), OvBr::eOk);
    return b;
  }
  // The default of 40000 is above the limit from which the kernel is asked for all hits, so tests
  // that don't pass a count see the complete list.
  std::vector<Seen> hitsOf(const OvBrEntity& e, const OvGeLinearEnt3d& line, unsigned long wanted = 40000) {
    unsigned long found = 0;
    OvBrHit* hits = nullptr;
    EXPECT_EQ(e.getLineContainment(line, wanted, found, hits), OvBr::eOk);
    return read(hits, found);
  }
  static void expectPoint(const Seen& s, double x, double y, double z) {
    EXPECT_NEAR(s.point.x, x, 1e-6);
    EXPECT_NEAR(s.point.y, y, 1e-6);
    EXPECT_NEAR(s.point.z, z, 1e-6);
  }
};

TEST_F(LineContainment, LineThroughBoxHitsTwoFacesWithTheBodyBetween) {
  const double a = 5, b = 7, c = 9;
  OvBrBrep brep = brepOf(cuboid(2 * a, 2 * b, 2 * c));
  // The base point lies inside the box and the direction isn't a unit vector. A line has no start,
  // so the face behind the base point is hit as well, and the hits come in the line's direction: x
  // = -5 first, then 5.
  std::vector<Seen> hits = hitsOf(brep, OvGeLine3d(OvGePoint3d(0, 1, 2), OvGeVector3d(3, 0, 0)));
  ASSERT_EQ(hits.size(), 2u);
  expectPoint(hits[0], -a, 1, 2);
  expectPoint(hits[1], a, 1, 2);
  EXPECT_EQ(hits[0].hitKind, kKindFace);
  EXPECT_EQ(hits[1].hitKind, kKindFace);
  // Between the two hits the line runs inside the body; after the second it has left it, so
  // nothing is entered.
  EXPECT_EQ(hits[0].enteredKind, kKindBody);
  EXPECT_EQ(hits[1].enteredKind, 0u);
}

TEST_F(LineContainment, ChordsOfSphereAndCylinderAreSymmetricAboutTheFoot) {
  const double r = 4, d = 1.5;
  BODY* ball = nullptr;
  ASSERT_TRUE(api_make_sphere(r, ball).ok());
  BODY* can = nullptr;
  // Equal radii make the frustum a cylinder of height 10. The line runs at z = 0, well away from
  // its ends, so the same chord fits both bodies.
  ASSERT_TRUE(api_make_frustum(10, r, r, r, can).ok());
  // Half the chord by Pythagoras: sqrt(16 - 2.25), about 3.71.
  const double half = std::sqrt(r * r - d * d);
  for (BODY* body : {ball, can}) {
    OvBrBrep brep = brepOf(body);
    // Across the axis (z) at distance d from the centre.
    std::vector<Seen> hits = hitsOf(brep, OvGeLine3d(OvGePoint3d(d, 0, 0), OvGeVector3d(0, 1, 0)));
    ASSERT_EQ(hits.size(), 2u);
    expectPoint(hits[0], d, -half, 0);
    expectPoint(hits[1], d, half, 0);
    EXPECT_EQ(hits[0].enteredKind, kKindBody);
  }
}

TEST_F(LineContainment, SegmentsStartingOrEndingInsideAreCutAtTheBody) {
  OvBrBrep brep = brepOf(cuboid(10, 10, 10));
  // From inside out: a body hit at the start, then the face.
  std::vector<Seen> out = hitsOf(brep, OvGeLineSeg3d(OvGePoint3d(0, 1, 1), OvGePoint3d(20, 1, 1)));
  ASSERT_EQ(out.size(), 2u);
  expectPoint(out[0], 0, 1, 1);
  EXPECT_EQ(out[0].hitKind, kKindBody);
  EXPECT_EQ(out[0].enteredKind, kKindBody);
  expectPoint(out[1], 5, 1, 1);
  EXPECT_EQ(out[1].hitKind, kKindFace);
  // From outside in: the face, then a body hit at the end; the far face
  // beyond the end is gone.
  std::vector<Seen> in = hitsOf(brep, OvGeLineSeg3d(OvGePoint3d(-20, 1, 1), OvGePoint3d(1, 1, 1)));
  ASSERT_EQ(in.size(), 2u);
  expectPoint(in[0], -5, 1, 1);
  EXPECT_EQ(in[0].hitKind, kKindFace);
  EXPECT_EQ(in[0].enteredKind, kKindBody);
  expectPoint(in[1], 1, 1, 1);
  EXPECT_EQ(in[1].hitKind, kKindBody);
  // A ray from inside: the start hit and the face ahead only.
  std::vector<Seen> ahead = hitsOf(brep, OvGeRay3d(OvGePoint3d(0, 1, 1), OvGeVector3d(0, 0, 1)));
  ASSERT_EQ(ahead.size(), 2u);
  EXPECT_EQ(ahead[0].hitKind, kKindBody);
  expectPoint(ahead[1], 0, 1, 5);
}

TEST_F(LineContainment, EdgesAndCornersKeepTheLowerEntity) {
  OvBrBrep brep = brepOf(cuboid(10, 10, 10));
  // The line meets the vertical edge at x = y = 5, where two faces join. Those faces are hit at
  // the same point, and one hit on the edge must remain. The direction is negative, so (5, 5, 1)
  // comes first.
  std::vector<Seen> edge = hitsOf(brep, OvGeLine3d(OvGePoint3d(5, 5, 1), OvGeVector3d(-1, -1, 0)));
  ASSERT_EQ(edge.size(), 2u);
  EXPECT_EQ(edge[0].hitKind, kKindEdge);
  expectPoint(edge[0], 5, 5, 1);
  EXPECT_EQ(edge[0].enteredKind, kKindBody);
  expectPoint(edge[1], -5, -5, 1);
  EXPECT_EQ(edge[1].hitKind, kKindEdge);
  // A space diagonal passes through two opposite corners, where faces, edges and a vertex
  // coincide; the vertex is the one kept.
  std::vector<Seen> corner = hitsOf(brep, OvGeLine3d(OvGePoint3d(0, 0, 0), OvGeVector3d(1, 1, 1)));
  ASSERT_EQ(corner.size(), 2u);
  EXPECT_EQ(corner[0].hitKind, kKindVertex);
  EXPECT_EQ(corner[1].hitKind, kKindVertex);
  expectPoint(corner[1], 5, 5, 5);
  EXPECT_EQ(corner[0].enteredKind, kKindBody);
}

TEST_F(LineContainment, LineInThePlaneOfAFaceHitsItsEdgesAndVertices) {
  const OvDbObjectId id = add(cuboid(10, 10, 10));
  // Faces are numbered in body order; find the one at z = 5.
  OvBrFace top;
  // Face numbers in a subentity path start at 1, and a box has six of them.
  for (int i = 1; i <= 6; ++i) {
    OvBrFace f;
    ASSERT_EQ(f.set(path(id, OvDb::kFaceSubentType, i)), OvBr::eOk);
    OvGeBoundBlock3d block;
    ASSERT_EQ(f.getBoundBlock(block), OvBr::eOk);
    // The top is the one face whose lowest z is 5; the sides reach down to -5.
    if (std::fabs(block.minPoint().z - 5) < 1e-9) top = f;
  }
  ASSERT_FALSE(top.isNull());
  // The line lies in the face's plane, so there is no single crossing point. It is reported where
  // it cuts the boundary, at x = -5 and x = 5, with the face entered between.
  std::vector<Seen> across = hitsOf(top, OvGeLine3d(OvGePoint3d(0, 1, 5), OvGeVector3d(1, 0, 0)));
  ASSERT_EQ(across.size(), 2u);
  EXPECT_EQ(across[0].hitKind, kKindEdge);
  EXPECT_EQ(across[1].hitKind, kKindEdge);
  expectPoint(across[0], -5, 1, 5);
  expectPoint(across[1], 5, 1, 5);
  EXPECT_EQ(across[0].enteredKind, kKindFace);
  std::vector<Seen> diagonal = hitsOf(top, OvGeLine3d(OvGePoint3d(0, 0, 5), OvGeVector3d(1, 1, 0)));
  ASSERT_EQ(diagonal.size(), 2u);
  EXPECT_EQ(diagonal[0].hitKind, kKindVertex);
  EXPECT_EQ(diagonal[1].hitKind, kKindVertex);
  // Crossing the face: the face itself.
  std::vector<Seen> down = hitsOf(top, OvGeLine3d(OvGePoint3d(1, 2, 0), OvGeVector3d(0, 0, -1)));
  ASSERT_EQ(down.size(), 1u);
  EXPECT_EQ(down[0].hitKind, kKindFace);
  expectPoint(down[0], 1, 2, 5);
}

TEST_F(LineContainment, AnEdgeIsHitWhereTheLinePassesIt) {
  const OvDbObjectId id = add(cuboid(10, 10, 10));
  OvBrEdge edge;
  ASSERT_EQ(edge.set(path(id, OvDb::kEdgeSubentType, 1)), OvBr::eOk);
  OvBrVertex v1, v2;
  ASSERT_EQ(edge.getVertex1(v1), OvBr::eOk);
  ASSERT_EQ(edge.getVertex2(v2), OvBr::eOk);
  OvGePoint3d p, q;
  ASSERT_EQ(v1.getPoint(p), OvBr::eOk);
  ASSERT_EQ(v2.getPoint(q), OvBr::eOk);
  const OvGePoint3d mid = p + (q - p) * 0.5;
  // Towards the middle of the edge from the body's centre and beyond.
  std::vector<Seen> hits = hitsOf(edge, OvGeLine3d(OvGePoint3d::kOrigin, mid - OvGePoint3d::kOrigin));
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0].hitKind, kKindEdge);
  expectPoint(hits[0], mid.x, mid.y, mid.z);
  // Its end vertex, on its own: one hit there.
  std::vector<Seen> atVertex = hitsOf(v1, OvGeLine3d(OvGePoint3d::kOrigin, p - OvGePoint3d::kOrigin));
  ASSERT_EQ(atVertex.size(), 1u);
  EXPECT_EQ(atVertex[0].hitKind, kKindVertex);
  expectPoint(atVertex[0], p.x, p.y, p.z);
  // A line through the middle of the edge misses its end vertex by far. A miss is a success with
  // no hits, not an error.
  EXPECT_TRUE(hitsOf(v1, OvGeLine3d(OvGePoint3d::kOrigin, mid - OvGePoint3d::kOrigin)).empty());
}

TEST(HitOwners, CommonOwnersAndAboveFollowTheTopology) {
  // There is no fixture here, so the test resets the kernel itself and deletes the body and its
  // history at the end.
  standin::kernel::test::reset();
  BODY* body = nullptr;
  ASSERT_TRUE(api_make_cuboid(10, 10, 10, body).ok());
  // The faces at z = 5 and z = -5, two edges of the top in a row with their
  // vertices, and an edge of the bottom.
  ENTITY_LIST faces, edges;
  api_get_faces(body, faces);
  api_get_edges(body, edges);
  FACE* top = nullptr;
  FACE* bottom = nullptr;
  for (int i = 0; i < faces.count(); ++i) {
    // Picks the faces by their boxes: only the top has its lowest z at 5, and only the bottom has
    // its highest z at -5.
    const double z = get_face_box(static_cast<FACE*>(faces[i])).low().z();
    if (std::fabs(z - 5) < 1e-9) top = static_cast<FACE*>(faces[i]);
    if (std::fabs(get_face_box(static_cast<FACE*>(faces[i])).high().z() + 5) < 1e-9) bottom = static_cast<FACE*>(faces[i]);
  }
  ASSERT_NE(top, nullptr);
  ASSERT_NE(bottom, nullptr);
  // Walks the top's loop: e1 runs from a to b and e2 goes on from b to the corner diagonally
  // opposite a. So a and b share an edge, while a and diagonal share only the face.
  COEDGE* c = top->loop()->start();
  EDGE* e1 = c->edge();
  EDGE* e2 = c->next()->edge();
  EDGE* below = bottom->loop()->start()->edge();
  VERTEX* a = c->start();
  VERTEX* b = c->end();
  VERTEX* diagonal = c->next()->end();
  struct Case {
    ENTITY* first;
    ENTITY* second;
    ENTITY* owner;
  };
  // The owner is the lowest entity that contains both: e1 for its two ends, the top for
  // neighbouring edges or diagonal corners, the body as soon as the bottom meets something of the
  // top. An entity paired with itself or with a part of its own is the owner. Several pairs appear
  // in both orders, as the order must not matter there.
  const Case cases[] = {
      {top, bottom, top}, {top, e1, top}, {top, below, body}, {e1, top, top}, {below, top, body},
      {e1, e1, e1},       {e1, e2, top},  {e1, a, e1},        {a, e1, e1},   {a, b, e1},
      {a, diagonal, top}, {a, a, a},      {top, a, top},      {a, top, top}, {bottom, a, body},
  };
  for (const Case& k : cases) EXPECT_EQ(acisCommonOwner(k.first, k.second), k.owner);
  // With the body as the first argument there is no owner to give, although the face belongs to
  // it.
  EXPECT_EQ(acisCommonOwner(body, top), nullptr);
  EXPECT_TRUE(acisIsAbove(body, top));
  // The relation is strict: an entity isn't above itself, nor above another of its own kind.
  EXPECT_FALSE(acisIsAbove(body, body));
  EXPECT_FALSE(acisIsAbove(top, top));
  EXPECT_TRUE(acisIsAbove(top, e1));
  EXPECT_TRUE(acisIsAbove(e1, a));
  EXPECT_FALSE(acisIsAbove(e1, e2));
  // With the body as the second argument the answer is true even for a vertex or for null; only
  // the body itself gives false. Callers can't read this case as plain containment.
  EXPECT_TRUE(acisIsAbove(a, body));
  EXPECT_TRUE(acisIsAbove(nullptr, body));
  api_del_entity(body);
  delete_all_delta_states(get_default_stream(true), 0);
}

TEST_F(LineContainment, HitsWantedAskTheKernelForOneOrForAll) {
  BODY* body = loose(cuboid(10, 10, 10));
  const OvGeLine3d line(OvGePoint3d(-20, 0, 0), OvGeVector3d(1, 0, 0));
  // Counts up to 32766 are passed on as they are. From 32767 the kernel is asked for 0, which
  // means all hits.
  for (auto [wanted, asked] : {std::pair<unsigned long, int>{1, 1}, {2, 2}, {32766, 32766}, {32767, 0}, {40000, 0}}) {
    ray* r = nullptr;
    // Returns 0 on success and gives a new ray, which the caller deletes.
    ASSERT_EQ(acisMakeRay(body, line, wanted, r), 0);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->hits_wanted(), asked) << wanted;
    // An unbounded line is rooted where it enters the box.
    EXPECT_NEAR(r->root_point().x(), -5, 2 * get_resabs());
    EXPECT_EQ(r->radius(), get_resabs());
    delete r;
  }
  // A second box, because the first is freed by the fixture and this one by the database; one body
  // in both places would be freed twice.
  OvBrBrep brep = brepOf(cuboid(10, 10, 10));
  // The limit holds through the public call as well: the line crosses two faces, but only one hit
  // comes back.
  EXPECT_EQ(hitsOf(brep, line, 1).size(), 1u);
  EXPECT_EQ(hitsOf(brep, line, 40000).size(), 2u);
}

TEST_F(LineContainment, LoopsGiveNoHitsComplexesAndShellsAreRefused) {
  OvBrBrep brep = brepOf(cuboid(10, 10, 10));
  OvBrBrepFaceTraverser faces;
  ASSERT_EQ(faces.setBrep(brep), OvBr::eOk);
  OvBrFace face;
  ASSERT_EQ(faces.getFace(face), OvBr::eOk);
  OvBrFaceLoopTraverser loops;
  ASSERT_EQ(loops.setFace(face), OvBr::eOk);
  OvBrLoop loop;
  ASSERT_EQ(loops.getLoop(loop), OvBr::eOk);
  OvBrShell shell;
  ASSERT_EQ(face.getShell(shell), OvBr::eOk);
  OvBrComplex complex;
  ASSERT_EQ(shell.getComplex(complex), OvBr::eOk);
  const OvGeLine3d line(OvGePoint3d(0, 0, 0), OvGeVector3d(1, 1, 1));
  // A nonzero start value, so the zero checked below must have been written by the call.
  unsigned long found = 7;
  OvBrHit* hits = nullptr;
  // A loop is accepted and reports nothing, while a shell or a complex is refused with an error
  // status; callers have to tell these two outcomes apart.
  EXPECT_EQ(loop.getLineContainment(line, 40000, found, hits), OvBr::eOk);
  EXPECT_EQ(found, 0u);
  EXPECT_EQ(hits, nullptr);
  EXPECT_EQ(shell.getLineContainment(line, 40000, found, hits), OvBr::eNotImplemented);
  EXPECT_EQ(complex.getLineContainment(line, 40000, found, hits), OvBr::eNotImplemented);
}

TEST_F(LineContainment, BadInputGivesItsStatus) {
  OvBrBrep brep = brepOf(cuboid(10, 10, 10));
  unsigned long found = 0;
  OvBrHit* hits = nullptr;
  // No direction: no ray.
  EXPECT_EQ(brep.getLineContainment(OvGeLineSeg3d(OvGePoint3d(1, 1, 1), OvGePoint3d(1, 1, 1)), 40000, found, hits),
            OvBr::eGeneralFailure);
  EXPECT_EQ(hits, nullptr);
  // A failed kernel ray test: no hits, and the ray and its list are gone.
  standin::kernel::test::fail_next_call("raytest_body", 2);
  // A leftover count would make a caller read hits that don't exist, so a failed test must set it
  // to zero along with the null array.
  found = 9;
  EXPECT_EQ(brep.getLineContainment(OvGeLine3d(OvGePoint3d(0, 1, 1), OvGeVector3d(1, 0, 0)), 40000, found, hits),
            OvBr::eGeneralFailure);
  EXPECT_EQ(found, 0u);
  EXPECT_EQ(hits, nullptr);
  OvBrFace unbound;
  EXPECT_EQ(unbound.getLineContainment(OvGeLine3d(), 40000, found, hits), OvBr::eNullObject);
  // With no entities to test there is nothing to do, and the status is 0 for success.
  EXPECT_EQ(acisLineContainment(nullptr, 0, OvGeLine3d(), 40000, found, hits), 0);
  EXPECT_EQ(found, 0u);
}

TEST_F(LineContainment, AnInsertScaledByTwoMovesTheHitPoints) {
  OvDbObjectIdArray inserts;
  inserts.append(addInsert(OvGePoint3d(100, 50, 0), 0, OvGeScale3d(2)));
  // The path runs from the outermost insert inward and ends with the solid, so the solid's id goes
  // last.
  OvDbObjectIdArray ids = inserts;
  ids.append(add(cuboid(2, 4, 6)));
  OvBrBrep placed;
  ASSERT_EQ(placed.set(OvDbFullSubentPath(ids, OvDbSubentId())), OvBr::eOk);
  // The box's half extent of 1 in x becomes 2 about x = 100, giving 98 and 102. The line's y = 51
  // and z = 1 lie inside the placed box, which reaches 4 from y = 50 and 6 from z = 0.
  std::vector<Seen> hits = hitsOf(placed, OvGeLine3d(OvGePoint3d(0, 51, 1), OvGeVector3d(1, 0, 0)));
  ASSERT_EQ(hits.size(), 2u);
  expectPoint(hits[0], 98, 51, 1);
  expectPoint(hits[1], 102, 51, 1);
}

TEST(HitThinning, OfTwoHitsAtOnePlaceTheLowerDimensionStays) {
  standin::kernel::test::reset();
  BODY* body = nullptr;
  ASSERT_TRUE(api_make_cuboid(10, 10, 10, body).ok());
  // Face, edge and vertex are taken from one another, so they meet at one place as real coincident
  // hits do.
  FACE* face = body->lump()->shell()->first_face();
  EDGE* edge = face->loop()->start()->edge();
  VERTEX* vertex = edge->start();
  struct Case {
    ENTITY* first;
    ENTITY* second;
    ENTITY* kept;
  };
  const double r = get_resabs();
  // Each mixed pair of face with edge or body is given in both orders, since the kernel may list
  // coincident hits either way. The vertex paired with itself covers a plain duplicate.
  for (const Case& c : {Case{face, edge, edge}, Case{edge, face, edge}, Case{edge, vertex, vertex},
                        Case{body, face, face}, Case{face, body, face}, Case{vertex, vertex, vertex}}) {
    ray along(position(0, 0, 0), unit_vector(1, 0, 0), r);
    // The inner hit is the later one in the list. The two lie half a radius apart, within the
    // limit of twice the radius, so one must go.
    hit* list = new hit(new hit(nullptr, c.second, 3 + 0.5 * r, hit_touching), c.first, 3, hit_touching);
    acisThinHits(along, list);
    ASSERT_NE(list, nullptr);
    // When the second entity is the one kept, the head of the list has changed, so the list has to
    // be read again after thinning.
    EXPECT_EQ(list->entity_hit, c.kept);
    EXPECT_EQ(list->next, nullptr);
    // The ray's own count must follow the thinned list, because the two are used together.
    EXPECT_EQ(along.hits_found(), 1);
    delete_hit_list(list);
  }
  // Apart by more than twice the radius both stay; a later one at an
  // earlier parameter goes.
  ray along(position(0, 0, 0), unit_vector(1, 0, 0), r);
  // In list order the parameters are 3, 3 + 3r and 2. The first two are 3r apart, more than 2r, so
  // both stay although they are on the same face; the third steps back to 2 and is dropped, even
  // though an edge would win over a face at one place.
  hit* list = new hit(new hit(new hit(nullptr, edge, 2, hit_touching), face, 3 + 3 * r, hit_touching), face, 3,
                      hit_crossing);
  acisThinHits(along, list);
  EXPECT_EQ(along.hits_found(), 2);
  // The ray's last parameter is that of the last hit kept, not of the one dropped.
  EXPECT_EQ(along.last_param(), 3 + 3 * r);
  delete_hit_list(list);
  api_del_entity(body);
  delete_all_delta_states(get_default_stream(true), 0);
}
