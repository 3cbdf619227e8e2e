// Topology collectors: kernel order, append flags, the edge conventions
// (apex edges without a curve, seam edges used twice, free wires after the
// face edges) and wire chain order.
#include "solidbridge/collectors.h"

#include <functional>
#include <string>

#include "kernel_bodies.h"

namespace {

class Collectors : public KernelBodiesTest {
 protected:
  // Positions that identify a body's faces, edges and vertices, in order.
  static std::vector<std::string> signature(BODY* b) {
    std::vector<std::string> out;
    // Writes nine significant digits, so that rounding noise far below that does not make two
    // equal bodies differ.
    auto put = [&](const char* kind, const position& p) {
      char text[96];
      std::snprintf(text, sizeof text, "%s %.9g %.9g %.9g", kind, p.x(), p.y(), p.z());
      out.push_back(text);
    };
    Darray a;
    EXPECT_EQ(getAllFaces(b, a), Vorn::eOK);
    // A face is represented by the start vertex of its first coedge. Several faces may share that
    // corner; this does no harm, as only whole sequences are compared.
    for (FACE* f : entries<FACE>(a)) put("F", f->loop()->start()->start()->geometry()->coords());
    EXPECT_EQ(getAllEdges(b, a), Vorn::eOK);
    for (EDGE* e : entries<EDGE>(a)) put("E", e->mid_pos());
    EXPECT_EQ(getAllVertices(b, a), Vorn::eOK);
    for (VERTEX* v : entries<VERTEX>(a)) put("V", v->geometry()->coords());
    return out;
  }
  // Counts different pointers. When the result equals count(), the array holds no duplicates.
  static int distinct(const Darray& a) {
    Darray unique;
    for (int i = 0; i < a.count(); ++i) unique.appendUnique(a[i]);
    return unique.count();
  }
};

TEST_F(Collectors, ABoxHasSixFacesTwelveEdgesAndEightVerticesOnceEach) {
  BODY* b = box();
  Darray faces, edges, vertices;
  EXPECT_EQ(getAllFaces(b, faces), Vorn::eOK);
  EXPECT_EQ(getAllEdges(b, edges), Vorn::eOK);
  EXPECT_EQ(getAllVertices(b, vertices), Vorn::eOK);
  EXPECT_EQ(faces.count(), 6);
  EXPECT_EQ(edges.count(), 12);
  EXPECT_EQ(vertices.count(), 8);
  // Each edge of a box is used by two faces and each vertex by three edges, so a walk that did not
  // drop repeats would list them more than once.
  EXPECT_EQ(distinct(edges), 12);
  EXPECT_EQ(distinct(vertices), 8);
  for (FACE* f : entries<FACE>(faces)) EXPECT_TRUE(is_FACE(f));
  for (EDGE* e : entries<EDGE>(edges)) EXPECT_EQ(e->owning_body(), b);
}

TEST_F(Collectors, TwoBuildsOfTheSameBoxListEverythingInTheSameOrder) {
  // The two boxes are separate bodies with different pointers, so positions are compared: 6 + 12 +
  // 8 = 26 strings in the same order.
  std::vector<std::string> first = signature(box(1, 2, 3));
  std::vector<std::string> second = signature(box(1, 2, 3));
  EXPECT_EQ(first.size(), 6u + 12u + 8u);
  EXPECT_EQ(first, second);
}

TEST_F(Collectors, AppendKeepsWhatTheArrayHeldAndZeroEmptiesIt) {
  BODY* first = box();
  BODY* second = cylinder();
  Darray a;
  ASSERT_EQ(getAllFaces(first, a, 0), Vorn::eOK);
  // A third argument of 1 adds to the array and 0 empties it first. The six box faces must
  // therefore stay in front of the cylinder's three.
  ASSERT_EQ(getAllFaces(second, a, 1), Vorn::eOK);
  std::vector<FACE*> both = entries<FACE>(a);
  ASSERT_EQ(both.size(), 6u + 3u);
  EXPECT_EQ(both.front()->owning_body(), first);
  EXPECT_EQ(both.back()->owning_body(), second);
  ASSERT_EQ(getAllFaces(second, a, 0), Vorn::eOK);
  EXPECT_EQ(a.count(), 3);
  EXPECT_EQ(getAllFaces(nullptr, a, 0), Vorn::eOK);
  EXPECT_EQ(a.count(), 0);
  // Emptying also releases the storage and does not just set the count to zero.
  EXPECT_EQ(a.capacity(), 0);
}

TEST_F(Collectors, NullArgumentsAddNothingAndEmptyTheArrayUnlessAppending) {
  // Each call starts from an array with an entry in it: without the append
  // flag the collector must empty it, with the flag keep it.
  struct Case {
    const char* name;
    // The wrappers give collectors with different parameters one signature, so that a single loop
    // can test them all.
    std::function<Vorn::ErrorStatus(Darray&, int)> collect;
  } cases[] = {
      {"getAllFaces", [](Darray& a, int append) { return getAllFaces(nullptr, a, append); }},
      {"getAllBodyFaceEdges", [](Darray& a, int append) { return getAllBodyFaceEdges(nullptr, a, append); }},
      {"getAllEdges", [](Darray& a, int append) { return getAllEdges(nullptr, a, append); }},
      {"getAllWireEdges", [](Darray& a, int append) { return getAllWireEdges(nullptr, a, append); }},
      {"getAllEdgeFaces", [](Darray& a, int append) { return getAllEdgeFaces(nullptr, a, append); }},
      {"getAllFaceEdges", [](Darray& a, int append) { return getAllFaceEdges(nullptr, a, append); }},
      {"getAllFaceLoopEdges", [](Darray& a, int append) { return getAllFaceLoopEdges(nullptr, nullptr, a, append); }},
  };
  for (const Case& c : cases)
    for (int append : {0, 1}) {
      Darray a;
      // The fixture's address is only a marker; nothing here uses it as an entity.
      a.append(this);
      EXPECT_EQ(c.collect(a, append), Vorn::eOK) << c.name << " " << append;
      // The expected count equals the flag: 0 when the array is emptied, 1 when the marker is
      // kept.
      EXPECT_EQ(a.count(), append) << c.name << " " << append;
    }
  Darray a;
  a.append(this);
  // This collector has no append flag and starts afresh; collectWireEdges below has none either
  // but keeps what it finds.
  EXPECT_EQ(getAllVertices(nullptr, a), Vorn::eOK);
  EXPECT_EQ(a.count(), 0) << "always emptied";
  a.append(this);
  EXPECT_EQ(collectWireEdges(nullptr, a), Vorn::eOK);
  ASSERT_EQ(a.count(), 1) << "appends";
  EXPECT_EQ(a[0], this);
  EXPECT_EQ(modelerNumFaceLoops(nullptr), 0);
}

TEST_F(Collectors, AFreeWireFollowsTheFaceEdges) {
  BODY* b = boxWithWire();
  Darray edges, wire;
  ASSERT_EQ(getAllEdges(b, edges), Vorn::eOK);
  ASSERT_EQ(getAllWireEdges(b, wire), Vorn::eOK);
  ASSERT_EQ(edges.count(), 12 + 2);
  ASSERT_EQ(wire.count(), 2);
  // The coedge's owner tells the two kinds apart: a loop for an edge of a face, a wire for a free
  // edge.
  for (int i = 0; i < 12; ++i) EXPECT_NE(static_cast<EDGE*>(edges[i])->coedge()->loop(), nullptr) << i;
  EXPECT_EQ(edges[12], wire[0]);
  EXPECT_EQ(edges[13], wire[1]);
  EXPECT_NE(static_cast<EDGE*>(wire[0])->coedge()->wire(), nullptr);
}

TEST_F(Collectors, WireEdgesAndVerticesOfAWireBodyAreFoundFromAnyCoedge) {
  // Four points make an open chain of three edges. The two inner vertices belong to two edges each
  // and must still be listed once, giving four.
  BODY* w = polyline({position(0, 0, 0), position(1, 0, 0), position(1, 1, 0), position(0, 1, 0)});
  Darray edges, vertices;
  ASSERT_EQ(getAllWireEdges(w, edges), Vorn::eOK);
  EXPECT_EQ(edges.count(), 3);
  EXPECT_EQ(distinct(edges), 3);
  ASSERT_EQ(getAllVertices(w, vertices), Vorn::eOK);
  EXPECT_EQ(vertices.count(), 4);
  EXPECT_EQ(distinct(vertices), 4);
  Darray appended;
  appended.append(this);
  // Starts from the wire and not from the body, and adds its three edges behind the marker.
  ASSERT_EQ(collectWireEdges(w->wire(), appended), Vorn::eOK);
  EXPECT_EQ(appended.count(), 1 + 3);
}

TEST_F(Collectors, EdgeFacesListBothSidesAndASeamsFaceTwice) {
  BODY* b = box();
  Darray a;
  EDGE* manifold = firstFace(b)->loop()->start()->edge();
  ASSERT_EQ(getAllEdgeFaces(manifold, a), Vorn::eOK);
  ASSERT_EQ(a.count(), 2);
  EXPECT_NE(a[0], a[1]);

  BODY* swept = sweptCylinder();
  FACE* side = curvedFace(swept);
  ASSERT_NE(side, nullptr);
  EDGE* seam = nullptr;
  COEDGE* c = side->loop()->start();
  do {
    // On a seam both coedges lie in the same loop, so a partner with the same loop identifies it.
    if (c->partner() && c->partner()->loop() == c->loop()) seam = c->edge();
    c = c->next();
  } while (c != side->loop()->start());
  ASSERT_NE(seam, nullptr);
  ASSERT_EQ(getAllEdgeFaces(seam, a), Vorn::eOK);
  // One entry per coedge: the seam is used twice by the side face, so that face is listed twice
  // and not reduced to one.
  ASSERT_EQ(a.count(), 2);
  EXPECT_EQ(a[0], side);
  EXPECT_EQ(a[1], side);

  BODY* w = polyline({position(0, 0, 0), position(1, 0, 0)});
  ASSERT_EQ(getAllEdgeFaces(w->wire()->coedge()->edge(), a), Vorn::eOK);
  // A wire edge borders no face. The call succeeds and clears the two entries left from the seam.
  EXPECT_EQ(a.count(), 0);
}

TEST_F(Collectors, EdgesWithoutACurveAreLeftOutOfFaceEdges) {
  BODY* b = cone();
  FACE* side = curvedFace(b);
  ASSERT_NE(side, nullptr);
  // One loop is the base circle, the other consists of the apex edge alone.
  ASSERT_EQ(modelerNumFaceLoops(side), 2);
  Darray all, withCurve;
  ASSERT_EQ(getAllBodyFaceEdges(b, all), Vorn::eOK);
  EXPECT_EQ(all.count(), 2);  // the base circle and the apex
  ASSERT_EQ(getAllFaceEdges(side, withCurve), Vorn::eOK);
  ASSERT_EQ(withCurve.count(), 1);
  EXPECT_NE(static_cast<EDGE*>(withCurve[0])->geometry(), nullptr);
  // No order is assumed between the circle and the apex; the one without a curve is picked.
  EDGE* apex = static_cast<EDGE*>(all[0])->geometry() ? static_cast<EDGE*>(all[1]) : static_cast<EDGE*>(all[0]);
  ASSERT_EQ(apex->geometry(), nullptr);
  ASSERT_EQ(getAllFaceLoopEdges(side, apex, withCurve), Vorn::eOK);
  EXPECT_EQ(withCurve.count(), 0);  // its loop holds only the apex
}

TEST_F(Collectors, FaceLoopEdgesNeedAnEdgeOnTheFace) {
  BODY* b = box();
  FACE* face = firstFace(b);
  Darray a;
  ASSERT_EQ(getAllFaceLoopEdges(face, face->loop()->start()->edge(), a), Vorn::eOK);
  // These four edges remain in the array on purpose, as the search below compares against them.
  EXPECT_EQ(a.count(), 4);
  // An edge of the opposite face does not touch this one.
  Darray faces;
  getAllFaces(b, faces);
  FACE* opposite = nullptr;
  // Looks for the face that shares no edge with the first one. In a box that is only the opposite
  // face, as the four neighbours share one edge each.
  for (FACE* f : entries<FACE>(faces)) {
    Darray shared;
    bool touches = false;
    getAllFaceEdges(f, shared);
    for (EDGE* e : entries<EDGE>(shared))
      for (EDGE* mine : entries<EDGE>(a)) touches = touches || e == mine;
    if (!touches) opposite = f;
  }
  ASSERT_NE(opposite, nullptr);
  EDGE* far = opposite->loop()->start()->edge();
  EXPECT_EQ(getAllFaceLoopEdges(face, far, a, 0), Vorn::eGeneralModelingFailure);
  // A failure treats the array by the same flag as success: emptied with 0, kept with 1.
  EXPECT_EQ(a.count(), 0);
  a.append(this);
  EXPECT_EQ(getAllFaceLoopEdges(face, far, a, 1), Vorn::eGeneralModelingFailure);
  EXPECT_EQ(a.count(), 1);
}

TEST_F(Collectors, LoopsEdgesGiveSizesOuterFlagsAndSenses) {
  OvArray<int> sizes, outer, senses;
  Darray edges;
  EXPECT_EQ(getAllLoopsEdges(nullptr, sizes, outer, senses, edges), Vorn::eInvalidInput);
  BODY* b = cylinder();
  ASSERT_EQ(getAllLoopsEdges(b, sizes, outer, senses, edges), Vorn::eOK);
  // Two caps of one loop each, the side of two loops.
  ASSERT_EQ(sizes.length(), 4);
  int total = 0, outers = 0;
  for (int s : sizes) total += s;
  for (int f : outer) outers += f;
  // One outer loop per face makes three, so the side's second loop is not marked as outer.
  EXPECT_EQ(outers, 3);
  EXPECT_EQ(edges.count(), total);
  EXPECT_EQ(senses.length(), total);
  // Each circle is used once each way.
  int reversed = 0;
  for (int s : senses) reversed += s;
  // The two circles are each used by a cap and by the side in opposite directions, so two of the
  // four uses are reversed.
  EXPECT_EQ(reversed, 2);
  // Appends, never empties.
  ASSERT_EQ(getAllLoopsEdges(b, sizes, outer, senses, edges), Vorn::eOK);
  EXPECT_EQ(sizes.length(), 8);
}

class WireOrder : public KernelBodiesTest {
 protected:
  void SetUp() override {
    KernelBodiesTest::SetUp();
    BODY* w = polyline({position(0, 0, 0), position(1, 0, 0), position(1, 1, 0), position(2, 1, 0)});
    COEDGE* c = w->wire()->coedge();
    // The wire is open, so the chain ends in a null next. On a closed wire this loop would go
    // round without end.
    for (; c; c = c->next()) e.push_back(c->edge());
    ASSERT_EQ(e.size(), 3u);
  }
  static Darray array(std::initializer_list<EDGE*> edges) {
    Darray a;
    for (EDGE* x : edges) a.append(x);
    return a;
  }
  std::vector<EDGE*> e;
};

TEST_F(WireOrder, FollowsTheChainFromTheFirstEdge) {
  // The first entry fixes where the chain begins; only the entries behind it are put in order.
  Darray a = array({e[0], e[2], e[1]});
  ASSERT_EQ(orderWireEdges(a), Vorn::eOK);
  EXPECT_EQ(entries<EDGE>(a), (std::vector<EDGE*>{e[0], e[1], e[2]}));
}

TEST_F(WireOrder, LeavesTheArrayAloneWhenNotEveryEdgeIsReached) {
  BODY* other = polyline({position(5, 0, 0), position(6, 0, 0)});
  EDGE* stranger = other->wire()->coedge()->edge();
  const std::vector<std::vector<EDGE*>> cases = {
      {e[1], e[0], e[2]},      // not the start of the open wire
      {e[0], e[1], stranger},  // an edge of another wire
      {e[0], e[0], e[1]},      // an edge twice
  };
  for (const auto& c : cases) {
    Darray a;
    for (EDGE* x : c) a.append(x);
    EXPECT_EQ(orderWireEdges(a), Vorn::eGeneralModelingFailure);
    // On failure the array must still hold the given edges in the given order, so no partial
    // sorting may leak out.
    EXPECT_EQ(entries<EDGE>(a), c);
  }
  Darray empty;
  EXPECT_EQ(orderWireEdges(empty), Vorn::eGeneralModelingFailure);
}

TEST_F(WireOrder, AClosedWireMayStartAnywhere) {
  BODY* w = polyline({position(0, 0, 0), position(1, 0, 0), position(1, 1, 0), position(0, 0, 0)});
  COEDGE* c0 = w->wire()->coedge();
  EDGE *a = c0->edge(), *b = c0->next()->edge(), *c = c0->next()->next()->edge();
  // Starting from the second edge, the chain goes on to c and round through the closing point to
  // a.
  Darray d = array({b, a, c});
  ASSERT_EQ(orderWireEdges(d), Vorn::eOK);
  EXPECT_EQ(entries<EDGE>(d), (std::vector<EDGE*>{b, c, a}));
}

TEST_F(WireOrder, PathEndEdgesFollowTheGivenPoints) {
  BODY* w = e[0]->owning_body();
  double start[] = {0, 0, 0}, end[] = {2, 1, 0};
  EDGE *first = nullptr, *last = nullptr;
  ASSERT_EQ(getWirePathEndEdges(w, first, last, start, end), Vorn::eOK);
  EXPECT_EQ(first, e[0]);
  EXPECT_EQ(last, e[2]);
  // With the points exchanged the two edges are exchanged as well, so the given points decide and
  // not the direction of the wire.
  ASSERT_EQ(getWirePathEndEdges(w, first, last, end, start), Vorn::eOK);
  EXPECT_EQ(first, e[2]);
  EXPECT_EQ(last, e[0]);
}

TEST_F(WireOrder, PathEndEdgesOfAClosedWireMeetAtItsFirstCoedge) {
  BODY* w = polyline({position(0, 0, 0), position(1, 0, 0), position(1, 1, 0), position(0, 0, 0)});
  COEDGE* c0 = w->wire()->coedge();
  double p[] = {0, 0, 0};
  EDGE *first = nullptr, *last = nullptr;
  ASSERT_EQ(getWirePathEndEdges(w, first, last, p, p), Vorn::eOK);
  EXPECT_EQ(first, c0->edge());
  // Start and end are the same point here, so the points cannot tell the edges apart. The first
  // coedge gives the first edge, and the one before it, which closes the triangle, gives the last.
  EXPECT_EQ(last, c0->previous()->edge());
}

TEST_F(WireOrder, PathEndEdgesNeedAWireBody) {
  double p[] = {0, 0, 0};
  // Preset to a real edge so that the null checks show the outputs being cleared on failure.
  EDGE *first = e[0], *last = e[0];
  EXPECT_EQ(getWirePathEndEdges(nullptr, first, last, p, p), Vorn::eGeneralModelingFailure);
  EXPECT_EQ(first, nullptr);
  EXPECT_EQ(last, nullptr);
  // A solid has no wire to follow, and a null point is refused even when the body is a proper
  // wire.
  EXPECT_EQ(getWirePathEndEdges(box(), first, last, p, p), Vorn::eGeneralModelingFailure);
  EXPECT_EQ(getWirePathEndEdges(e[0]->owning_body(), first, last, nullptr, p), Vorn::eGeneralModelingFailure);
}

}  // namespace
