// Edge blends: smooth chains and their validity, implicit rounds, chamfers
// and vertex blends carried out on the body, and the edge blend object with
// its previews, measured against closed forms.
#include <cmath>
#include <set>
#include <vector>

#include "host/dbassocpersubent.h"
#include "host/gechamferparam.h"
#include "kernel/blends.h"
#include "kernel/faceter.h"
#include "solidbridge/modlblend.h"
#include "solidbridge/modlmessages.h"
#include "solidbridge/tests/attrib_family.h"
#include "solidbridge/tests/modeler_fixture.h"

namespace {

using namespace sbtest;
constexpr double kPi = 3.14159265358979323846;

// Marks edges and vertices of kernel bodies with rounds, chamfers and vertex blends, has them
// carried out, and compares the resulting volume with a formula. Marking and carrying out are
// separate steps: the set calls attach attributes, and the perform calls turn the marks of the
// listed entities into geometry. Printed messages, reported errors and break queries are read back
// from the shared record(). The later tests drive a blend object instead, which takes its edges
// and sizes directly and can also return previews.
class Blends : public ModelerTest {
 protected:
  // The error function is set only once the modeler is known to be initialised; the tests count
  // its calls through record().reported.
  void SetUp() override {
    ModelerTest::SetUp();
    startModeler();
    ASSERT_TRUE(modlintf::session().initialised);
    modelerSetErrFunc(reportError);
  }
  // The bodies are deleted before the base fixture is torn down. A body made outside block has to
  // pass through keep, or be deleted by its test.
  void TearDown() override {
    for (BODY* b : owned_) api_del_entity(b);
    ModelerTest::TearDown();
  }
  BODY* keep(BODY* b) {
    owned_.push_back(b);
    return b;
  }
  BODY* block(double x, double y, double z) { return keep(box(x, y, z)); }

  static std::vector<EDGE*> edgesOf(const BODY* b) {
    ENTITY_LIST faces, edges, vertices;
    body_face_edge_vert(b, faces, edges, vertices);
    std::vector<EDGE*> out;
    for (int i = 0; i < edges.count(); ++i) out.push_back(static_cast<EDGE*>(edges[i]));
    return out;
  }
  // The edge whose mid-point is at p.
  static EDGE* edgeAt(const BODY* b, const position& p) {
    // Boxes are centred on the origin, so in a 10 x 8 x 6 block the point (0, 4, 3) names the top
    // edge along x. The result is null if no mid-point lies within 1e-6.
    for (EDGE* e : edgesOf(b))
      if ((e->mid_pos() - p).len() < 1e-6) return e;
    return nullptr;
  }
  // The planar face facing along n whose plane lies at offset along n.
  static FACE* faceAt(const BODY* b, const vector& n, double offset) {
    std::vector<FACE*> faces = attribtest::facesAt(b, n, offset);
    // Null stands both for no such face and for several faces on the same plane, so a result is
    // never an arbitrary pick.
    return faces.size() == 1 ? faces[0] : nullptr;
  }
  // Entries are untyped, so edges, faces, vertices and nulls can share one array, as the tests
  // with bad lists need.
  static Darray darray(std::initializer_list<void*> items) {
    Darray a;
    for (void* p : items) a.append(p);
    return a;
  }
  static Darray darray(const std::vector<EDGE*>& items) {
    Darray a;
    for (EDGE* p : items) a.append(p);
    return a;
  }
  // Only the first two attribute levels are given, so this finds a round, a chamfer or a vertex
  // blend alike.
  static ATTRIB* blendMark(const ENTITY* e) { return find_attrib(e, ATTRIB_SYS_TYPE, ATTRIB_BLEND_TYPE); }

  // Rounds the edges of the body through the marks.
  static Vorn::ErrorStatus roundEdges(const std::vector<EDGE*>& edges, double r) {
    // The marks must be on the edges before the blend is performed. A failed marking is recorded
    // as a test failure, but the status returned is that of the blend.
    Darray list = darray(edges);
    EXPECT_EQ(modelerSetEntityRounds(list, r, 0, 0), Vorn::eOK);
    return modelerPerformBlend(list, Darray());
  }

  std::vector<BODY*> owned_;
};

// --- Chains ------------------------------------------------------------------

TEST_F(Blends, ABoxEdgeIsItsOwnChainAndChainsAreAppended) {
  BODY* b = block(10, 8, 6);
  EDGE* e = edgeAt(b, position(0, 4, 3));
  ASSERT_NE(e, nullptr);
  Darray chain;
  ASSERT_EQ(modelerGetSmoothEdgeChain(e, chain), Vorn::eOK);
  ASSERT_EQ(chain.count(), 1);
  EXPECT_EQ(chain[0], e);
  // The second call neither clears the array nor skips an edge already in it, so a caller that
  // wants a fresh chain must pass an empty array.
  ASSERT_EQ(modelerGetSmoothEdgeChain(e, chain), Vorn::eOK);
  EXPECT_EQ(chain.count(), 2);
  EXPECT_EQ(chain[1], e);
}

TEST_F(Blends, TheTopOutlineOfABoxWithRoundedSidesIsOneChainOfEightFromAnyOfIt) {
  BODY* b = block(10, 10, 10);
  std::vector<EDGE*> vertical;
  for (double x : {-5.0, 5.0})
    for (double y : {-5.0, 5.0}) vertical.push_back(edgeAt(b, position(x, y, 0)));
  // Rounding the four vertical edges turns the square top outline into four lines and four arcs
  // that meet tangentially, which is what joins all eight into one smooth chain.
  ASSERT_EQ(roundEdges(vertical, 1), Vorn::eOK);
  std::vector<EDGE*> top;
  for (EDGE* e : edgesOf(b))
    if (std::fabs(e->start_pos().z() - 5) < 1e-9 && std::fabs(e->end_pos().z() - 5) < 1e-9) top.push_back(e);
  // Both ends must be at z = 5, half the height, which leaves out the vertical edges that have
  // only one end there.
  ASSERT_EQ(top.size(), 8u);
  for (EDGE* from : top) {
    Darray chain;
    ASSERT_EQ(modelerGetSmoothEdgeChain(from, chain), Vorn::eOK);
    ASSERT_EQ(chain.count(), 8);
    std::set<void*> seen;
    for (int i = 0; i < 8; ++i) seen.insert(chain[i]);
    // Comparing sets leaves the starting edge free to change the order but not the members; with a
    // count of 8 it also rules out duplicates.
    EXPECT_EQ(seen, std::set<void*>(top.begin(), top.end()));
    // In order: each edge shares a vertex with the next.
    for (int i = 0; i + 1 < 8; ++i) {
      auto* a = static_cast<EDGE*>(chain[i]);
      auto* c = static_cast<EDGE*>(chain[i + 1]);
      EXPECT_TRUE(a->start() == c->start() || a->start() == c->end() || a->end() == c->start() ||
                  a->end() == c->end());
    }
  }
  Darray all = darray(top);
  EXPECT_EQ(modelerValidEdgesForBlend(all), 1);
}

TEST_F(Blends, ASetMissingChainEdgesIsInvalidWithOneMessage) {
  BODY* b = block(10, 10, 10);
  std::vector<EDGE*> vertical;
  for (double x : {-5.0, 5.0})
    for (double y : {-5.0, 5.0}) vertical.push_back(edgeAt(b, position(x, y, 0)));
  ASSERT_EQ(roundEdges(vertical, 1), Vorn::eOK);
  // Rounding shortens this line from 10 to 8 but trims both ends equally, so its mid-point is
  // still (0, 5, 5).
  EDGE* line = edgeAt(b, position(0, 5, 5));
  ASSERT_NE(line, nullptr);
  Darray picked = darray({line});
  record().printed.clear();
  EXPECT_EQ(modelerValidEdgesForBlend(picked), 0);
  // Seven edges of the chain are missing, yet the user is told once, not once per edge.
  ASSERT_EQ(record().printed.size(), 1u);
  EXPECT_EQ(record().printed[0].format, u"%s");
  EXPECT_EQ(record().printed[0].text, modelerMessageText(modlmsg::kEdgeChainNotSelected));
  EXPECT_FALSE(record().printed[0].text.empty());
}

TEST_F(Blends, EmptyOrNullOnlySetsAreValid) {
  EXPECT_EQ(modelerValidEdgesForBlend(Darray()), 1);
  Darray nulls = darray({nullptr, nullptr});
  EXPECT_EQ(modelerValidEdgesForBlend(nulls), 1);
  EXPECT_TRUE(record().printed.empty());
}

TEST_F(Blends, ChainFailuresAreReportedAndLeaveTheArray) {
  // The fixture's own address is just a non-null entry whose survival shows that a failed call
  // does not clear the array.
  Darray chain = darray({this});
  EXPECT_EQ(modelerGetSmoothEdgeChain(nullptr, chain), Vorn::eGeneralModelingFailure);
  EXPECT_EQ(chain.count(), 1);
  ASSERT_EQ(record().reported.size(), 1u);
  EXPECT_EQ(record().reported[0].file, u"blend.cpp");
  EXPECT_TRUE(record().reported[0].context.empty());
  EXPECT_FALSE(record().reported[0].flag);
  BODY* b = block(2, 2, 2);
  Darray faceOnly = darray({b->lump()->shell()->first_face()});
  EXPECT_EQ(modelerValidEdgesForBlend(faceOnly), 0);
}

TEST_F(Blends, ConnectedEntitiesArePolledAndPollingIsReleased) {
  BODY* b = block(10, 8, 6);
  EDGE* e = edgeAt(b, position(0, 4, 3));
  // The comma expression counts the query and then returns 0, which lets the operation go on.
  modelerRegisterQusrbrkFunc([]() -> int { return ++record().breakQueries, 0; });
  Darray ents;
  ASSERT_EQ(modelerGetConnectedEntsForBlend(e, ents), Vorn::eOK);
  EXPECT_GE(record().breakQueries, 1);
  // A box edge has no smooth neighbour, so the result is the edge followed by its start and end
  // vertices, in that order.
  ASSERT_EQ(ents.count(), 3);
  EXPECT_EQ(ents[0], e);
  EXPECT_EQ(ents[1], e->start());
  EXPECT_EQ(ents[2], e->end());
  // Released: a poll after the call asks nothing.
  const int queries = record().breakQueries;
  modelerProgressPoll();
  EXPECT_EQ(record().breakQueries, queries);

  // A vertex: its three edges (each its own chain) and their vertices.
  Darray around;
  ASSERT_EQ(modelerGetConnectedEntsForBlend(e->start(), around), Vorn::eOK);
  // The three edges share the corner, so there are 1 + 3 = 4 different vertices; listing both ends
  // of each edge without the check for repeats would give 6.
  EXPECT_EQ(around.count(), 3 + 4);  // each entity once

  // A break while polled fails the call; the array keeps what it had.
  modelerRegisterQusrbrkFunc([]() -> int { return 1; });
  Darray broken;
  EXPECT_EQ(modelerGetConnectedEntsForBlend(e, broken), Vorn::eGeneralModelingFailure);
  EXPECT_EQ(broken.count(), 0);
}

// --- Rounds and chamfers against closed forms ----------------------------------

TEST_F(Blends, ARoundedBoxEdgeLosesTheClosedFormVolume) {
  BODY* b = block(10, 8, 6);
  EDGE* e = edgeAt(b, position(0, 4, 3));
  const double r = 1.5;
  ASSERT_EQ(roundEdges({e}, r), Vorn::eOK);
  // The round removes a square of side r less a quarter circle, along the whole length of 10: 2.25
  // * (1 - pi/4) * 10 is about 4.83, leaving about 475.17.
  EXPECT_NEAR(volume(b), 480 - r * r * (1 - kPi / 4) * 10, 1e-6);
  EXPECT_TRUE(record().reported.empty());
}

TEST_F(Blends, AChamferedBoxEdgeLosesItsTriangle) {
  BODY* b = block(10, 8, 6);
  Darray edges = darray({edgeAt(b, position(0, 4, 3))});
  ASSERT_EQ(modelerSetEdgeChamfer(edges, faceAt(b, vector(0, 0, 1), 3), 1.0, 1.0), Vorn::eOK);
  ASSERT_EQ(modelerPerformBlend(edges, Darray()), Vorn::eOK);
  // The section cut off is a right triangle with both legs 1, so 0.5 * 10 = 5 is removed and 475
  // remains.
  EXPECT_NEAR(volume(b), 480 - 0.5 * 10, 1e-6);
}

// d1 lies on the base face whichever of the edge's coedges that face holds.
TEST_F(Blends, ChamferDistancesFollowTheBaseFace) {
  // Each case names the base face by normal and offset, together with the mid-point of the edge
  // the chamfer should leave on it. With d1 = 1 that is (0, 3, 3) on the top face and (0, 4, 2) on
  // the side face.
  struct Case {
    vector base;
    double offset;
    position newEdge;  // the chamfer's edge on the base face
  };
  const double d1 = 1, d2 = 2;
  for (const Case& c : {Case{vector(0, 0, 1), 3, position(0, 4 - d1, 3)},
                       Case{vector(0, 1, 0), 4, position(0, 4, 3 - d1)}}) {
    BODY* b = block(10, 8, 6);
    EDGE* e = edgeAt(b, position(0, 4, 3));
    FACE* base = faceAt(b, c.base, c.offset);
    Darray edges = darray({e});
    ASSERT_EQ(modelerSetEdgeChamfer(edges, base, d1, d2), Vorn::eOK);
    auto* mark = static_cast<ATTRIB_CONST_CHAMFER*>(blendMark(e));
    ASSERT_NE(mark, nullptr);
    // The kernel takes its first distance on the forward coedge's face.
    COEDGE* onBase = e->coedge()->loop()->face() == base ? e->coedge() : e->coedge()->partner();
    // If the base face holds the reversed coedge, the two distances have to be stored swapped:
    // left 2 and right 1 instead of left 1 and right 2.
    const bool reversed = onBase->sense() == REVERSED;
    EXPECT_EQ(mark->left_range(), reversed ? d2 : d1);
    EXPECT_EQ(mark->right_range(), reversed ? d1 : d2);
    ASSERT_EQ(modelerPerformBlend(edges, Darray()), Vorn::eOK);
    // Both cases lose 1 * 2 * 10 / 2 = 10, so the volume cannot reveal swapped distances; only the
    // position of the new edge below can.
    EXPECT_NEAR(volume(b), 480 - d1 * d2 * 10 / 2, 1e-6);
    EXPECT_NE(edgeAt(b, c.newEdge), nullptr);
  }
}

TEST_F(Blends, ACubeRoundedAllOverWithCornerBlendsHasTheClosedFormVolume) {
  const double a = 10, r = 1;
  BODY* b = block(a, a, a);
  std::vector<EDGE*> edges = edgesOf(b);
  ASSERT_EQ(edges.size(), 12u);
  Darray list = darray(edges);
  ASSERT_EQ(modelerSetEntityRounds(list, r, 0, 0), Vorn::eOK);
  // The rounds are set first because the kind of vertex blend chosen depends on the rounds already
  // on the edges at each corner.
  ASSERT_EQ(modelerSetVertexBlendRounds(list, r, 0), Vorn::eOK);
  Darray all = darray(edges);
  ENTITY_LIST faces, es, vertices;
  body_face_edge_vert(b, faces, es, vertices);
  ASSERT_EQ(vertices.count(), 8);
  for (int i = 0; i < vertices.count(); ++i) {
    ASSERT_NE(blendMark(vertices[i]), nullptr);
    // The marked vertices are handed over beside the edges, so that the corners are blended in the
    // same operation.
    all.append(vertices[i]);
  }
  ASSERT_EQ(modelerPerformBlend(all, Darray()), Vorn::eOK);
  const double s = a - 2 * r;
  // With s = 8 the parts are the core cube 512, six slabs 384, twelve quarter cylinders that make
  // three full ones, about 75.40, and eight sphere octants that make one ball, about 4.19:
  // together about 975.59.
  EXPECT_NEAR(volume(b), s * s * s + 6 * r * s * s + 3 * kPi * r * r * s + 4.0 / 3 * kPi * r * r * r, 1e-5);
  // Marks are used up by a successful blend, so none may remain on the edges of the finished body.
  for (EDGE* e : edgesOf(b)) EXPECT_EQ(blendMark(e), nullptr);
}

// --- Marks -----------------------------------------------------------------------

TEST_F(Blends, ARoundOfNoRadiusIsRefusedUnreportedAndUnmarked) {
  BODY* b = block(2, 2, 2);
  EDGE* e = edgesOf(b)[0];
  Darray list = darray({e});
  // NaN is tried as well because it compares false with every number, so a plain test for r <= 0
  // would let it through.
  for (double r : {0.0, -1.0, std::nan("")}) {
    EXPECT_EQ(modelerSetEntityRounds(list, r, 0, 0), Vorn::eGeneralModelingFailure);
    EXPECT_EQ(blendMark(e), nullptr);
  }
  EXPECT_TRUE(record().reported.empty());
  EXPECT_EQ(modelerSetEntityRounds(Darray(), 1, 0, 0), Vorn::eOK);
  ASSERT_EQ(modelerSetEntityRounds(list, 0.5, 0, 0), Vorn::eOK);
  // All four attribute levels are asked for, so whatever is found is a constant round and the cast
  // holds.
  auto* mark = static_cast<ATTRIB_CONST_ROUND*>(
      find_attrib(e, ATTRIB_SYS_TYPE, ATTRIB_BLEND_TYPE, ATTRIB_FFBLEND_TYPE, ATTRIB_CONST_ROUND_TYPE));
  ASSERT_NE(mark, nullptr);
  EXPECT_EQ(mark->radius(), 0.5);
}

TEST_F(Blends, BadMarkListsAreReportedOrRefused) {
  BODY* b = block(2, 2, 2);
  std::vector<EDGE*> edges = edgesOf(b);
  // A face among the edges refuses the whole list.
  Darray faceInList = darray({edges[0], b->lump()->shell()->first_face()});
  EXPECT_EQ(modelerSetEntityRounds(faceInList, 1, 0, 0), Vorn::eGeneralModelingFailure);
  EXPECT_EQ(record().reported.size(), 1u);
  // The good edge comes first in the list, so its lack of a mark shows that a refused list leaves
  // nothing half marked.
  EXPECT_EQ(blendMark(edges[0]), nullptr);
  // The kernel's lists hold no null: one inside the count is passed over.
  Darray withNull = darray({edges[0], nullptr, edges[1]});
  EXPECT_EQ(modelerSetEntityRounds(withNull, 1, 0, 0), Vorn::eOK);
  // This edge comes after the null, so its mark shows that a null does not end the list.
  EXPECT_NE(blendMark(edges[1]), nullptr);
  Darray noEdge;
  Darray faces = darray({b->lump()->shell()->first_face()});
  EXPECT_EQ(modelerSetEdgeChamfer2(noEdge, faces, 1, 1), Vorn::eGeneralModelingFailure);
  Darray one = darray({edges[0]});
  EXPECT_EQ(modelerSetEdgeChamfer2(one, noEdge, 1, 1), Vorn::eGeneralModelingFailure);
  EXPECT_EQ(modelerSetEdgeChamfer(one, nullptr, 1, 1), Vorn::eGeneralModelingFailure);
  EXPECT_EQ(modelerSetEdgeChamfer(one, faces[0] ? static_cast<FACE*>(faces[0]) : nullptr, std::nan(""), 1),
            Vorn::eGeneralModelingFailure);
  EXPECT_EQ(modelerDeleteImplicitBlends(Darray()), Vorn::eOK);
  EXPECT_EQ(modelerPerformBlend(Darray(), Darray()), Vorn::eOK);
}

TEST_F(Blends, VertexBlendsGoWhereThreeEdgesMeet) {
  BODY* b = block(2, 2, 2);
  EDGE* first = edgesOf(b)[0];
  VERTEX* corner = first->start();
  ENTITY_LIST around;
  ASSERT_TRUE(api_q_edges_around_vertex(corner, &around).ok());
  ASSERT_EQ(around.count(), 3);
  Darray two = darray({around[0], around[1]});
  // Two edges give no vertex where three meet, so the radius of 0 has nothing to apply to. The
  // same radius fails below, once the third edge makes the corner qualify.
  EXPECT_EQ(modelerSetVertexBlendRounds(two, 0, 0), Vorn::eOK);  // no vertex: whatever the radius
  EXPECT_EQ(blendMark(corner), nullptr);
  Darray three = darray({around[0], around[1], around[2]});
  EXPECT_EQ(modelerSetVertexBlendRounds(three, 0, 0), Vorn::eGeneralModelingFailure);
  EXPECT_EQ(modelerSetVertexBlendRounds(three, 1, 7), Vorn::eOK);
  auto* v = static_cast<ATTRIB_VBLEND*>(find_attrib(corner, ATTRIB_SYS_TYPE, ATTRIB_BLEND_TYPE, ATTRIB_VBLEND_TYPE));
  ASSERT_NE(v, nullptr);
  EXPECT_FALSE(v->autoblend());  // no rounds at all: equal
  // The radius 1 and the 7 passed in do not appear in the mark: it holds value 0, bulge 1 and
  // continuity 2.
  EXPECT_EQ(v->value(), 0.0);
  EXPECT_EQ(v->bulge(), 1.0);
  EXPECT_EQ(v->continuity(), 2);
  // Only the corner is a vertex of three of the edges.
  int marked = 0;
  ENTITY_LIST faces, edges, vertices;
  body_face_edge_vert(b, faces, edges, vertices);
  // The far end of each of the three edges belongs to only one of them, so exactly one vertex, the
  // shared corner, should add to the count.
  for (int i = 0; i < vertices.count(); ++i) marked += blendMark(vertices[i]) != nullptr;
  EXPECT_EQ(marked, 1);
}

TEST_F(Blends, AVertexWhoseFirstEdgeIsNotRoundedGetsAnAutoblend) {
  BODY* b = block(2, 2, 2);
  VERTEX* corner = edgesOf(b)[0]->start();
  ENTITY_LIST around;
  ASSERT_TRUE(api_q_edges_around_vertex(corner, &around).ok());
  // The first edge around the corner is left out on purpose, so that edges at one vertex differ in
  // their rounds.
  Darray later = darray({around[1], around[2]});
  // A radius of 5 is far too large for a box of side 2, but this test only sets marks and never
  // carries them out.
  ASSERT_EQ(modelerSetEntityRounds(later, 5, 0, 0), Vorn::eOK);
  Darray three = darray({around[0], around[1], around[2]});
  ASSERT_EQ(modelerSetVertexBlendRounds(three, 5, 0), Vorn::eOK);
  auto* v = static_cast<ATTRIB_VBLEND*>(find_attrib(corner, ATTRIB_SYS_TYPE, ATTRIB_BLEND_TYPE, ATTRIB_VBLEND_TYPE));
  ASSERT_NE(v, nullptr);
  EXPECT_TRUE(v->autoblend());
  // All three rounded alike: an explicit vertex blend.
  Darray all = three;
  ASSERT_EQ(modelerSetEntityRounds(all, 5, 0, 0), Vorn::eOK);
  ASSERT_EQ(modelerSetVertexBlendRounds(three, 5, 0), Vorn::eOK);
  // The mark is looked up again because setting the vertex blend a second time may have put a new
  // attribute in place of the one v pointed to.
  v = static_cast<ATTRIB_VBLEND*>(find_attrib(corner, ATTRIB_SYS_TYPE, ATTRIB_BLEND_TYPE, ATTRIB_VBLEND_TYPE));
  EXPECT_FALSE(v->autoblend());
}

// --- Carrying out ------------------------------------------------------------------

TEST_F(Blends, AnInjectedFixFailureTakesTheMarksOffTheFailedEntitiesOnly) {
  BODY* b = block(10, 8, 6);
  EDGE* blended = edgeAt(b, position(0, 4, 3));
  EDGE* other = edgeAt(b, position(0, -4, 3));
  EDGE* watched = edgeAt(b, position(0, -4, -3));
  // All three edges are marked, but only the first is blended and only the last is watched; the
  // middle one is in neither list and shows whose marks are left alone.
  Darray marks = darray({blended, other, watched});
  ASSERT_EQ(modelerSetEntityRounds(marks, 1, 0, 0), Vorn::eOK);
  // The failure is planted for the next fix call only, so the marking above is unaffected and the
  // body should keep its volume of 480.
  standin::kernel::test::fail_next_call("api_fix_blends", code(get_kernel_geometry_errmod(), 0));
  Darray blend = darray({blended});
  Darray watch = darray({watched});
  EXPECT_EQ(modelerPerformBlend(blend, watch), Vorn::eGeneralModelingFailure);
  ASSERT_EQ(record().reported.size(), 1u);
  EXPECT_EQ(record().reported[0].file, u"blend.cpp");
  EXPECT_EQ(blendMark(blended), nullptr);
  EXPECT_EQ(blendMark(watched), nullptr);  // watched, after the failure
  EXPECT_NE(blendMark(other), nullptr);
  EXPECT_NEAR(volume(b), 480, 1e-9);
}

TEST_F(Blends, WhatOCCTCannotMakeFailsTheFix) {
  BODY* b = block(10, 8, 6);
  EDGE* e = edgeAt(b, position(0, 4, 3));
  Darray list = darray({e});
  // The 0.5 is what makes this round impossible to carry out; the same edge with radius 1 and no
  // setback is marked again further down.
  ASSERT_EQ(modelerSetEntityRounds(list, 1, 0.5, 0), Vorn::eOK);  // a setback
  EXPECT_EQ(modelerPerformBlend(list, Darray()), Vorn::eGeneralModelingFailure);
  ASSERT_EQ(record().reported.size(), 1u);
  EXPECT_EQ(record().reported[0].code, code(get_kernel_topology_errmod(), 7));
  EXPECT_EQ(blendMark(e), nullptr);
  // A vertex blend where not every edge is rounded.
  VERTEX* v = e->start();
  // The vertex is marked through the kernel directly, because the bridge's own call marks only
  // vertices where three of the listed edges meet.
  ASSERT_TRUE(api_set_vblend(v, 1, 0, 2, 0).ok());
  ASSERT_EQ(modelerSetEntityRounds(list, 1, 0, 0), Vorn::eOK);
  Darray withVertex = darray({e, v});
  EXPECT_EQ(modelerPerformBlend(withVertex, Darray()), Vorn::eGeneralModelingFailure);
  // This is the second report in the test, hence back() rather than the first entry.
  EXPECT_EQ(record().reported.back().code, code(get_kernel_topology_errmod(), 7));
  EXPECT_NEAR(volume(b), 480, 1e-9);
}

TEST_F(Blends, AWatchedEdgeTheFixDeletedPrintsItsMessageAndFails) {
  BODY* b = block(10, 8, 6);
  EDGE* e = edgeAt(b, position(0, 4, 3));
  Darray list = darray({e});
  ASSERT_EQ(modelerSetEntityRounds(list, 1, 0, 0), Vorn::eOK);
  // The edge is both blended and watched. Rounding replaces it with a new face, so a blend that
  // works is bound to delete a watched entity.
  EXPECT_EQ(modelerPerformBlend(list, list), Vorn::eGeneralModelingFailure);
  ASSERT_EQ(record().printed.size(), 1u);
  EXPECT_EQ(record().printed[0].format, u"%s");
  EXPECT_EQ(record().printed[0].text, modelerMessageText(modlmsg::kWatchedEntityDeleted));
  EXPECT_TRUE(record().reported.empty());
  // The failure status does not mean an unchanged body here: (1 - pi/4) * 10, about 2.15, has
  // already gone from the volume.
  EXPECT_NEAR(volume(b), 480 - (1 - kPi / 4) * 10, 1e-6);  // the blend itself stands
}

// Stands in for the caller that is handed the blend sheet, and notes each call with its body and
// sheet for the tests to inspect.
class RecordingReevaluate : public IOvDbAssocPersSubentManagerReevaluateCallback {
 public:
  void reevaluateBlendSheet(BODY* body, BODY* sheet) override {
    calls.push_back({body, sheet});
    // The faces are counted during the call, so the test never has to look into the sheet
    // afterwards. A null sheet gives -1, distinct from the 0 of a callback that was never called.
    sheetFaces = sheet ? standin::kernel::test::count_entities(sheet).faces : -1;
  }
  std::vector<std::pair<BODY*, BODY*>> calls;
  int sheetFaces = 0;
};

TEST_F(Blends, TheSheetPathGivesTheBodyOfTheDirectFix) {
  BODY* direct = block(10, 8, 6);
  BODY* viaSheet = block(10, 8, 6);
  // The two edges meet at the corner (5, 4, 3), where their rounds run into each other. The test
  // therefore compares two equally marked bodies with each other and not with a formula.
  auto mark = [&](BODY* b) {
    Darray list = darray({edgeAt(b, position(0, 4, 3)), edgeAt(b, position(5, 0, 3))});
    EXPECT_EQ(modelerSetEntityRounds(list, 1, 0, 0), Vorn::eOK);
    return list;
  };
  Darray first = mark(direct);
  ASSERT_EQ(modelerPerformBlend(first, Darray()), Vorn::eOK);
  Darray second = mark(viaSheet);
  RecordingReevaluate callback;
  ASSERT_EQ(modelerPerformBlend2(second, Darray(), &callback), Vorn::eOK);
  ASSERT_EQ(callback.calls.size(), 1u);
  EXPECT_EQ(callback.calls[0].first, viaSheet);
  EXPECT_NE(callback.calls[0].second, nullptr);
  // Two rounded edges must give the sheet at least one face each.
  EXPECT_GE(callback.sheetFaces, 2);
  EXPECT_NEAR(volume(viaSheet), volume(direct), 1e-9);
  auto a = standin::kernel::test::count_entities(direct), c = standin::kernel::test::count_entities(viaSheet);
  EXPECT_EQ(a.faces, c.faces);
  EXPECT_EQ(a.edges, c.edges);
  EXPECT_EQ(a.vertices, c.vertices);
}

TEST_F(Blends, TheSheetPathWithoutABodyAboveDoesNothing) {
  VERTEX* loose = nullptr;
  kernel_frame(bb_normal, [&] { loose = new VERTEX(new APOINT(position(1, 2, 3))); });
  Darray list = darray({loose});
  // Recording starts only after the vertex has been made, so its construction does not count among
  // the kernel calls.
  standin::kernel::test::record_calls(true);
  EXPECT_EQ(modelerPerformBlend2(list, Darray(), nullptr), Vorn::eOK);
  EXPECT_TRUE(standin::kernel::test::recorded_calls().empty());
  standin::kernel::test::record_calls(false);
  // The vertex belongs to no body and is not in owned_, so the test has to remove it itself.
  kernel_frame(bb_normal, [&] { loose->lose(); });
  EXPECT_EQ(modelerPerformBlend2(Darray(), Darray(), nullptr), Vorn::eOK);
}

TEST_F(Blends, AFailedSheetPathTakesTheMarksOff) {
  BODY* b = block(10, 8, 6);
  EDGE* e = edgeAt(b, position(0, 4, 3));
  Darray list = darray({e});
  ASSERT_EQ(modelerSetEntityRounds(list, 1, 0, 0), Vorn::eOK);
  standin::kernel::test::fail_next_call("api_make_blend_wire", code(get_kernel_geometry_errmod(), 0));
  RecordingReevaluate callback;
  EXPECT_EQ(modelerPerformBlend2(list, Darray(), &callback), Vorn::eGeneralModelingFailure);
  // The callback is called once even though making the wire failed, and the error is still
  // reported only once.
  EXPECT_EQ(callback.calls.size(), 1u);
  EXPECT_EQ(record().reported.size(), 1u);
  EXPECT_EQ(blendMark(e), nullptr);
  EXPECT_NEAR(volume(b), 480, 1e-9);
}

// --- The edge blend object ------------------------------------------------------------

class BlendObject : public Blends {
 protected:
  // The blend object is deleted before the bodies it was set up on, which the base TearDown
  // removes.
  void TearDown() override {
    modelerDeleteQvrFillet(blend_);
    Blends::TearDown();
  }
  template <class T>
  static OvArray<T> array(std::initializer_list<T> items) {
    OvArray<T> a;
    for (const T& t : items) a.append(t);
    return a;
  }
  // Passed by reference: a call that finds it null makes the object, and later calls go on using
  // it. Whoever deletes it mid-test must set it back to null.
  QVR_edge_blend* blend_ = nullptr;
};

TEST_F(BlendObject, BadFilletArgumentsGiveInvalidInput) {
  BODY* b = block(10, 8, 6);
  std::vector<EDGE*> e = edgesOf(b);
  auto edges = array<EDGE*>({e[0], e[1], e[2]});
  auto two = array<double>({1, 1});
  auto three = array<double>({1, 1, 1});
  // There are three edges, and each of the value lists is made one short in turn, so every length
  // has to be checked on its own.
  EXPECT_EQ(modelerQvrFillet(b, blend_, edges, two, three, three), Vorn::eInvalidInput);
  EXPECT_NE(blend_, nullptr);  // made all the same
  EXPECT_EQ(modelerQvrFillet(b, blend_, edges, three, two, three), Vorn::eInvalidInput);
  EXPECT_EQ(modelerQvrFillet(b, blend_, edges, three, three, two), Vorn::eInvalidInput);
  QVR_edge_blend* none = nullptr;
  EXPECT_EQ(modelerQvrFillet(nullptr, none, edges, three, three, three), Vorn::eInvalidInput);
  // Without a body no object is made, unlike the call with a short list above, which leaves one
  // behind.
  EXPECT_EQ(none, nullptr);
  OvArray<EDGE*> noEdges;
  OvArray<double> noValues;
  EXPECT_EQ(modelerQvrFillet(b, blend_, noEdges, noValues, noValues, noValues), Vorn::eInvalidInput);
  EXPECT_EQ(modelerQvrFilletPreview(b, blend_, edges, two, three, three), nullptr);
  OvArray<OvGeChamferParam> noChamfers;
  EXPECT_EQ(modelerQvrChamfer(b, blend_, noChamfers), Vorn::eInvalidInput);
  EXPECT_EQ(modelerQvrChamferPreview(nullptr, blend_, noChamfers), nullptr);
  EXPECT_NEAR(volume(b), 480, 1e-9);
  EXPECT_TRUE(record().reported.empty());
}

TEST_F(BlendObject, APreviewHasTheClosedFormAndComputeGivesTheSameOnTheBody) {
  BODY* b = block(10, 8, 6);
  auto edges = array<EDGE*>({edgeAt(b, position(0, 4, 3))});
  auto radii = array<double>({2});
  auto unused = array<double>({0});
  // For radius 2 the loss is 4 * (1 - pi/4) * 10, about 8.58, leaving about 471.42.
  const double expected = 480 - 4 * (1 - kPi / 4) * 10;
  BODY* first = modelerQvrFilletPreview(b, blend_, edges, radii, unused, unused);
  ASSERT_NE(first, nullptr);
  BODY* second = modelerQvrFilletPreview(b, blend_, edges, radii, unused, unused);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(first, second);
  EXPECT_NEAR(volume(b), 480, 1e-9);  // the body as it was
  // Deleting the object before measuring shows that the previews belong to the caller and outlive
  // it; each must be deleted separately.
  modelerDeleteQvrFillet(blend_);
  // Without this reset the fillet call below would be given a pointer to a deleted object.
  blend_ = nullptr;
  EXPECT_NEAR(volume(first), expected, 1e-6);
  EXPECT_NEAR(volume(second), expected, 1e-6);
  modelerDeleteEntity(first);
  EXPECT_NEAR(volume(second), expected, 1e-6);
  modelerDeleteEntity(second);

  EXPECT_EQ(modelerQvrFillet(b, blend_, edges, radii, unused, unused), Vorn::eOK);
  EXPECT_NEAR(volume(b), expected, 1e-6);
  EXPECT_TRUE(record().reported.empty());
}

TEST_F(BlendObject, AnOversizedRadiusGivesOKUnreportedAndLeavesTheBody) {
  BODY* b = block(10, 8, 6);
  auto edges = array<EDGE*>({edgeAt(b, position(0, 4, 3))});
  auto radii = array<double>({50});
  auto unused = array<double>({0});
  // A radius of 50 cannot fit on this block, yet the status is eOK, so it does not tell a caller
  // whether the body changed. The preview does show it, by returning null.
  EXPECT_EQ(modelerQvrFillet(b, blend_, edges, radii, unused, unused), Vorn::eOK);
  EXPECT_NEAR(volume(b), 480, 1e-9);
  EXPECT_TRUE(record().reported.empty());
  EXPECT_EQ(modelerQvrFilletPreview(b, blend_, edges, radii, unused, unused), nullptr);
}

TEST_F(BlendObject, ChamfersTakeTheBaseDistanceOnTheBaseFace) {
  BODY* b = block(10, 8, 6);
  OvGeChamferParam c;
  c.edges.append(edgeAt(b, position(0, 4, 3)));
  // The base face is the side at y = 4, so the distance 1 runs down it from z = 3 to z = 2.
  // Swapped distances would put the new edge at z = 1.
  c.baseFace = faceAt(b, vector(0, 1, 0), 4);
  c.baseDistance = 1;
  c.otherDistance = 2;
  OvArray<OvGeChamferParam> chamfers;
  chamfers.append(c);
  BODY* preview = modelerQvrChamferPreview(b, blend_, chamfers);
  ASSERT_NE(preview, nullptr);
  EXPECT_NEAR(volume(preview), 480 - 1.0 * 2 / 2 * 10, 1e-6);
  EXPECT_NE(edgeAt(preview, position(0, 4, 2)), nullptr);  // 1 from the old edge on the base face
  modelerDeleteEntity(preview);
  EXPECT_EQ(modelerQvrChamfer(b, blend_, chamfers), Vorn::eOK);
  EXPECT_NEAR(volume(b), 480 - 10, 1e-6);
  EXPECT_NE(edgeAt(b, position(0, 4, 2)), nullptr);
}

TEST_F(BlendObject, AChamferWithoutABaseFaceSetsNothing) {
  BODY* b = block(10, 8, 6);
  // The parameter gets one valid edge and one null, while its base face is left unset.
  OvGeChamferParam c;
  c.edges.append(edgeAt(b, position(0, 4, 3)));
  c.edges.append(nullptr);
  c.baseDistance = c.otherDistance = 1;
  OvArray<OvGeChamferParam> chamfers;
  chamfers.append(c);
  EXPECT_EQ(modelerQvrChamfer(b, blend_, chamfers), Vorn::eOK);
  ASSERT_NE(blend_, nullptr);
  // eOK comes back although nothing was requested, so the request count is what shows that the
  // chamfer was dropped.
  EXPECT_EQ(blend_->request_count(), 0);
  EXPECT_NEAR(volume(b), 480, 1e-9);
  EXPECT_EQ(modelerQvrChamferPreview(b, blend_, chamfers), nullptr);
}

TEST_F(BlendObject, TheObjectKeepsItsSettingsAndRefusesOtherBodiesEdges) {
  BODY* b = block(10, 8, 6);
  BODY* other = block(2, 2, 2);
  auto edges = array<EDGE*>({edgesOf(other)[0]});
  auto radii = array<double>({0.5});
  // The edge comes from the second block, while the blend is set up on the first. Neither body may
  // change.
  EXPECT_EQ(modelerQvrFillet(b, blend_, edges, radii, radii, radii), Vorn::eOK);
  ASSERT_NE(blend_, nullptr);
  EXPECT_EQ(blend_->rollon_preference(), bl_how_cap);
  EXPECT_TRUE(blend_->preserve_all_features());
  EXPECT_EQ(blend_->default_corner_type(), corner_patch);
  EXPECT_EQ(blend_->request_count(), 0);  // the edge of another body was refused
  EXPECT_NEAR(volume(b), 480, 1e-9);
  EXPECT_NEAR(volume(other), 8, 1e-9);
  auto nan = array<double>({std::nan("")});
  auto mine = array<EDGE*>({edgesOf(b)[0]});
  // A radius of NaN is treated like the foreign edge: the status is eOK and the body keeps its
  // volume.
  EXPECT_EQ(modelerQvrFillet(b, blend_, mine, nan, nan, nan), Vorn::eOK);
  EXPECT_NEAR(volume(b), 480, 1e-9);
  // No result is checked for these two calls; the test only requires that they return.
  modelerEnableHealing(true);
  modelerFilletWithQvr();
}

}  // namespace
