// The sub-entity index: ids and entities both ways in the collectors'
// order, iteration with and without degenerate entities, body switches,
// bad ids, and the exported functions on null indices.
#include "solidbridge/bodysubentids.h"

#include <cstdint>

#include "kernel_bodies.h"
#include "solidbridge/collectors.h"
#include "solidbridge/solidgsmarker.h"

namespace {

using SubentIds = KernelBodiesTest;

// Takes the type as a plain int, so tests can loop over types 1 to 3 (faces, edges, vertices) and
// also build ids with types that do not exist.
OvDbSubentId id(int type, int64_t index) { return OvDbSubentId(static_cast<OvDb::SubentType>(type), index); }

TEST_F(SubentIds, NumberFacesEdgesAndVerticesBothWays) {
  BODY* b = box();
  BodySubentIds index(b);
  Darray faces, edges, vertices;
  getAllFaces(b, faces);
  getAllEdges(b, edges);
  getAllVertices(b, vertices);
  struct Kind {
    int type;
    const Darray& list;
  } kinds[] = {{1, faces}, {2, edges}, {3, vertices}};
  // Ids count from 1 while the collectors' arrays count from 0, so entry i has id i + 1. Each pair
  // is checked in both directions, which ties the index to the collectors' order.
  for (const Kind& k : kinds) {
    for (int i = 0; i < k.list.count(); ++i) {
      auto* e = static_cast<ENTITY*>(k.list[i]);
      EXPECT_EQ(index.subentId(e), id(k.type, i + 1)) << k.type << " " << i;
      EXPECT_EQ(index.subentPtr(id(k.type, i + 1)), e) << k.type << " " << i;
    }
  }
  EXPECT_EQ(index.getNumberOfFaces(), 6);
}

TEST_F(SubentIds, FaceIdsRunOnIntoTheSecondLump) {
  BODY* b = twoBoxes();
  BodySubentIds index(b);
  // Each box has six faces, so the second lump's first face is number 7 and its last is 12.
  // Numbering does not restart for a new lump, and 13 is past the end.
  FACE* second = b->lump()->next()->shell()->first_face();
  EXPECT_EQ(index.subentId(second), id(1, 7));
  EXPECT_EQ(index.subentPtr(id(1, 6))->owner(), b->lump()->shell());
  EXPECT_EQ(index.subentPtr(id(1, 12))->owner(), b->lump()->next()->shell());
  EXPECT_EQ(index.subentPtr(id(1, 13)), nullptr);
  EXPECT_EQ(index.getNumberOfFaces(), 12);
}

TEST_F(SubentIds, WireEdgesComeAfterTheFaceEdges) {
  BODY* b = boxWithWire();
  BodySubentIds index(b);
  Darray wire;
  getAllWireEdges(b, wire);
  // A box has 12 edges on its faces, so the two wire edges take 13 and 14. Adding a wire thus
  // leaves the ids of the face edges as they were.
  ASSERT_EQ(wire.count(), 2);
  EXPECT_EQ(index.subentId(static_cast<ENTITY*>(wire[0])), id(2, 13));
  EXPECT_EQ(index.subentId(static_cast<ENTITY*>(wire[1])), id(2, 14));
  EXPECT_EQ(index.subentPtr(id(2, 15)), nullptr);
}

TEST_F(SubentIds, MarkersOfEveryIdLeadBackToItsEntity) {
  for (BODY* b : {twoBoxes(), boxWithWire()}) {
    BodySubentIds index(b);
    // Both tables are indexed by the subentity type. Slot 0 is null and is never called, because
    // the loop starts at type 1.
    uint64_t (*encode[])(uint64_t, uint32_t) = {nullptr, SolidGsMarker::indexToFaceMarker,
                                                SolidGsMarker::indexToEdgeMarker, SolidGsMarker::indexToVertexMarker};
    uint64_t (*decode[])(uint64_t) = {nullptr, SolidGsMarker::faceMarkerToIndex, SolidGsMarker::edgeMarkerToIndex,
                                      SolidGsMarker::vertexMarkerToIndex};
    int seen = 0;
    for (int type = 1; type <= 3; ++type)
      for (OvDbSubentId i; (i = index.next(type, false)) != OvDbSubentId(); ++seen) {
        ENTITY* e = index.subentPtr(i);
        ASSERT_NE(e, nullptr);
        // The marker carries a primitive index of 3 beside the entity's index. Each must come back
        // unmixed, and the decoded index must lead to the very entity it was made from.
        const uint64_t marker = encode[type](static_cast<uint64_t>(i.index()), 3);
        ASSERT_TRUE(SolidGsMarker::validMarkerValue(marker));
        EXPECT_EQ(SolidGsMarker::gsMarkerType(marker), type);
        EXPECT_EQ(SolidGsMarker::primitiveIndexFromGsMarker(marker), 3u);
        EXPECT_EQ(index.subentPtr(id(type, static_cast<int64_t>(decode[type](marker)))), e);
        EXPECT_EQ(index.subentId(e), i);
      }
    Darray faces, edges, vertices;
    getAllFaces(b, faces);
    getAllEdges(b, edges);
    getAllVertices(b, vertices);
    EXPECT_EQ(seen, faces.count() + edges.count() + vertices.count());
  }
}

TEST_F(SubentIds, IterationEndsWithTheNullIdAndStartsOver) {
  BODY* b = cylinder();  // three faces
  BodySubentIds index(b);
  // Reaching the end also rewinds the cursor: the fourth call returns the null id and the fifth is
  // back at face 1. The explicit restart below matters because one id has been taken by then, and
  // the next would otherwise be 2.
  const OvDbSubentId expected[] = {id(1, 1), id(1, 2), id(1, 3), OvDbSubentId(), id(1, 1)};
  for (const OvDbSubentId& want : expected) EXPECT_EQ(BodySubentIdsNextSubentId(&index, 1), want);
  BodySubentIdsStartIter(&index, 1);
  EXPECT_EQ(BodySubentIdsNextSubentId(&index, 1), id(1, 1));
  EXPECT_EQ(BodySubentIdsNextSubentId(&index, 4), OvDbSubentId());
}

TEST_F(SubentIds, SkippingDegenerateEntitiesPassesOverApexEdgesAndSolitaryVertices) {
  BODY* b = cone();  // base circle and apex; both vertices
  BodySubentIds index(b);
  int all = 0, kept = 0;
  while (index.next(2, false) != OvDbSubentId()) ++all;
  for (OvDbSubentId i; (i = index.next(2, true)) != OvDbSubentId();) {
    ++kept;
    EXPECT_NE(static_cast<EDGE*>(index.subentPtr(i))->geometry(), nullptr);
  }
  EXPECT_EQ(all, 2);
  EXPECT_EQ(kept, 1);

  BodySubentIds rims(cylinder());  // both vertices are solitary
  EXPECT_EQ(rims.next(3, false), id(3, 1));
  // One vertex has been taken, so the cursor is put back. The skipping pass then covers both
  // vertices and finds neither worth returning.
  rims.startIter(3);
  EXPECT_EQ(rims.next(3, true), OvDbSubentId());
}

TEST_F(SubentIds, SwitchingBodiesEmptiesTheListsAndResetsTheCursors) {
  BODY* a = box();
  BODY* c = cylinder();
  BodySubentIds* index = modelerNewBodySubentIdsFromBody(a);
  OvDbSubentId next;
  ASSERT_EQ(modelerNextSubentIdOfBodySubentIds(index, a, 1, false, next), Vorn::eOK);
  ASSERT_EQ(modelerNextSubentIdOfBodySubentIds(index, a, 1, false, next), Vorn::eOK);
  EXPECT_EQ(next, id(1, 2));
  // Passing another body to an exported function switches the index to it. The cursor stood after
  // face 2 of the box, and the next id is face 1 of the cylinder, not face 3.
  ASSERT_EQ(modelerNextSubentIdOfBodySubentIds(index, c, 1, false, next), Vorn::eOK);
  EXPECT_EQ(next, id(1, 1));
  EXPECT_EQ(index->body(), c);
  EXPECT_EQ(index->getNumberOfFaces(), 3);
  // An entity of another body has no id here.
  OvDbSubentId of;
  // Having no id is not an error: the call succeeds and the result is the null id. Callers must
  // look at the id and not only at the status.
  ASSERT_EQ(modelerGetAcisSubentId(index, c, firstFace(a), of), Vorn::eOK);
  EXPECT_EQ(of, OvDbSubentId());
  Darray facesOfA;
  getAllFaces(a, facesOfA);
  EXPECT_EQ(modelerGetAcisSubentPtr(index, a, id(1, 6)), facesOfA[5]);
  EXPECT_EQ(index->body(), a);
  EXPECT_EQ(modelerDeleteBodySubentIds(index), Vorn::eOK);
  EXPECT_EQ(index, nullptr);
}

TEST_F(SubentIds, BadIdsAndOtherEntitiesGiveNothing) {
  BODY* b = box();
  BodySubentIds index(b);
  // A box has 6 faces, 12 edges and 8 vertices, so 7, 13 and 9 are each one past the end. The last
  // id would turn into 1 if cut to 32 bits and would wrongly return the first face.
  const OvDbSubentId bad[] = {OvDbSubentId(), id(0, 1),  id(1, 0), id(1, -1),
                              id(1, 7),       id(2, 13), id(3, 9), id(1, (int64_t{1} << 32) + 1)};
  for (const OvDbSubentId& i : bad) EXPECT_EQ(index.subentPtr(i), nullptr) << i.type() << " " << i.index();
  EXPECT_EQ(index.subentId(nullptr), OvDbSubentId());
  EXPECT_EQ(index.subentId(b), OvDbSubentId());
  EXPECT_EQ(index.subentId(firstFace(b)->loop()), OvDbSubentId());
  BodySubentIds empty;
  EXPECT_EQ(empty.subentPtr(id(1, 1)), nullptr);
  EXPECT_EQ(empty.getNumberOfFaces(), 0);
  // The output starts as a valid id, so the call must overwrite it. An index without a body still
  // succeeds here and gives the null id.
  OvDbSubentId out = id(1, 1);
  ASSERT_EQ(modelerGetAcisSubentId(&empty, nullptr, firstFace(b), out), Vorn::eOK);
  EXPECT_EQ(out, OvDbSubentId());
}

TEST_F(SubentIds, ExportsRefuseANullIndex) {
  OvDbSubentId out;
  BodySubentIds* none = nullptr;
  EXPECT_EQ(modelerBodySubentIdsInvalidate(nullptr), Vorn::eInvalidInput);
  EXPECT_EQ(modelerGetAcisSubentId(nullptr, nullptr, nullptr, out), Vorn::eInvalidInput);
  EXPECT_EQ(modelerGetAcisSubentPtr(nullptr, nullptr, id(1, 1)), nullptr);
  EXPECT_EQ(modelerBodySubentIdsStartIter(nullptr, nullptr, 1), Vorn::eInvalidInput);
  EXPECT_EQ(modelerNextSubentIdOfBodySubentIds(nullptr, nullptr, 1, false, out), Vorn::eInvalidInput);
  EXPECT_EQ(modelerCopyBodySubentIds(nullptr, none), Vorn::eInvalidInput);
  // Deleting nothing counts as success, unlike the other calls that return a status, which give
  // eInvalidInput for a null index.
  EXPECT_EQ(modelerDeleteBodySubentIds(none), Vorn::eOK);
  EXPECT_EQ(BodySubentIdsNextSubentId(nullptr, 1), OvDbSubentId());
  BodySubentIdsStartIter(nullptr, 1);
}

TEST_F(SubentIds, CopiesTakeOnlyTheBodyAndInvalidationRebuildsFromTheChangedBody) {
  BODY* b = box();
  BodySubentIds* index = modelerNewBodySubentIdsFromBody(b);
  ASSERT_EQ(index->getNumberOfFaces(), 6);
  BodySubentIds* copy = modelerNewBodySubentIds(index);
  EXPECT_EQ(copy->body(), b);
  BodySubentIds* other = modelerNewBodySubentIdsFromBody(cylinder());
  // Moves the target's cursor before the copy. Afterwards its next id is 1 again, now on the box,
  // so neither the old position nor the old lists survive.
  other->next(1, false);
  ASSERT_EQ(modelerCopyBodySubentIds(index, other), Vorn::eOK);
  EXPECT_EQ(other->body(), b);
  EXPECT_EQ(other->next(1, false), id(1, 1));

  // The index does not notice the change until it is invalidated.
  BODY* tool = nullptr;
  // The tool is a unit cube shifted by half a side along each axis, so it overlaps one corner. The
  // union changes b in place, and the pointer the index holds stays good.
  ASSERT_TRUE(api_make_cuboid(1, 1, 1, tool).ok());
  ASSERT_TRUE(api_apply_transf(tool, Yvk::translate_transf(vector(0.5, 0.5, 0.5))).ok());
  ASSERT_TRUE(api_unite(tool, b).ok());
  EXPECT_EQ(index->getNumberOfFaces(), 6);
  ASSERT_EQ(modelerBodySubentIdsInvalidate(index), Vorn::eOK);
  EXPECT_EQ(index->body(), b);
  Darray now;
  getAllFaces(b, now);
  // Confirms that the union really changed the number of faces. If it were still 6, a stale index
  // would pass the next check.
  EXPECT_NE(now.count(), 6);
  EXPECT_EQ(index->getNumberOfFaces(), now.count());
  // The loop variable is a copy of each pointer, so the deletion nulls that copy and the three
  // names outside keep their old addresses. They must not be used after this.
  for (BodySubentIds* i : {index, copy, other}) modelerDeleteBodySubentIds(i);
}

TEST_F(SubentIds, SweepEndCapsAreTheMarkedFaces) {
  BODY* b = box();
  // Both slots start with a real face, so the nulls must be written by the call when no face is
  // marked, and again when the body is null.
  FACE* caps[2] = {firstFace(b), firstFace(b)};
  modelerGetSweepBodyEndcapFaces(b, caps);
  EXPECT_EQ(caps[0], nullptr);
  EXPECT_EQ(caps[1], nullptr);
  Darray faces;
  getAllFaces(b, faces);
  auto* second = static_cast<FACE*>(faces[1]);
  auto* third = static_cast<FACE*>(faces[2]);
  auto* fifth = static_cast<FACE*>(faces[4]);
  ASSERT_TRUE(QVR_GENERIC_NAMED_ATTRIB::add(second, "sweep_start_face", 1).ok());
  ASSERT_TRUE(QVR_GENERIC_NAMED_ATTRIB::add(third, "sweep_start_face", 1).ok());
  ASSERT_TRUE(QVR_GENERIC_NAMED_ATTRIB::add(fifth, "sweep_end_face", 1).ok());
  modelerGetSweepBodyEndcapFaces(b, caps);
  EXPECT_EQ(caps[0], third);  // the last marked face wins
  EXPECT_EQ(caps[1], fifth);
  modelerGetSweepBodyEndcapFaces(nullptr, caps);
  EXPECT_EQ(caps[0], nullptr);
  EXPECT_EQ(caps[1], nullptr);
}

}  // namespace
