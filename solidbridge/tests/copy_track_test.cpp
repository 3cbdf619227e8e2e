// Copies that remember their originals, edge ids both ways and grip data.
#include <cmath>

#include "solidbridge/bodysubentids.h"
#include "solidbridge/modlcopytrack.h"
#include "solidbridge/tests/kernel_bodies.h"

namespace {

// The fixture adds nothing of its own. Each test builds fresh bodies, so no test relies on ids,
// trackers or arrays left by another.
class CopyTracking : public StartedModelerTest {};

TEST_F(CopyTracking, EveryFaceEdgeAndVertexOfACopiedBoxPairsBothWays) {
  // The whole round trip runs with the third copy argument false and then true, since tracking has
  // to work the same for both.
  for (bool deep : {false, true}) {
    BODY* body = box(1, 2, 3);
    // Starts null because modelerQvrCopy itself sets the pointer; later queries go through the
    // value it leaves here.
    QVR_COPY* copier = nullptr;
    ENTITY* copy = modelerQvrCopy(copier, body, deep, false);
    ASSERT_NE(copy, nullptr) << deep;
    keep(static_cast<BODY*>(copy));
    ASSERT_NE(copier, nullptr);
    EXPECT_EQ(modelerQvrGetCopy(copier, body), copy);
    // Index 0 holds faces, 1 edges and 2 vertices, the order in which body_face_edge_vert takes
    // its lists.
    ENTITY_LIST of[3], to[3];
    body_face_edge_vert(body, of[0], of[1], of[2]);
    body_face_edge_vert(static_cast<BODY*>(copy), to[0], to[1], to[2]);
    for (int k = 0; k < 3; ++k) {
      ASSERT_EQ(of[k].count(), to[k].count());
      for (int i = 0; i < of[k].count(); ++i) {
        ENTITY* c = modelerQvrGetCopy(copier, of[k][i]);
        // Comparing the position with i asks for more than a pairing: the copy must list its
        // entities in the same order as the original.
        EXPECT_EQ(to[k].lookup(c), i) << deep << " kind " << k << " #" << i;
        EXPECT_EQ(modelerQvrGetOriginal(copier, c), of[k][i]);
      }
    }
    EXPECT_EQ(modelerQvrGetCopy(copier, copy), nullptr);  // a copy is no original
    // A second copy through the same pointer replaces it; the caller
    // deletes the first.
    QVR_COPY* first = copier;
    ENTITY* again = modelerQvrCopy(copier, body, false, false);
    keep(static_cast<BODY*>(again));
    EXPECT_NE(copier, first);
    EXPECT_EQ(modelerQvrGetCopy(copier, body), again);
    EXPECT_EQ(modelerQvrGetCopy(first, body), copy);
    // Each tracker answers for its own copy, so both are deleted, and only after the last query
    // through them.
    modelerDeleteQvrCopy(first);
    modelerDeleteQvrCopy(copier);
  }
  modelerDeleteQvrCopy(nullptr);
}

TEST_F(CopyTracking, EdgeIndicesConvertToIdsAndBack) {
  BODY* body = box(1, 2, 3);
  ENTITY_LIST edges;
  api_get_edges(body, edges);
  ASSERT_EQ(edges.count(), 12);
  for (int k = 0; k < edges.count(); ++k) {
    OvDbSubentId id;
    ASSERT_EQ(modelerConvertZKEdgeId(body, k, id), Vorn::eOK) << k;
    EXPECT_EQ(id.type(), OvDb::kEdgeSubentType);
    // No edge has index -1, so back can equal k only if the call wrote it.
    int back = -1;
    ASSERT_EQ(modelerConvertToZKEdgeId(body, id, back), Vorn::eOK) << k;
    EXPECT_EQ(back, k);
  }
  OvDbSubentId id;
  // Twelve edges have indices 0 to 11, making 12 the first one past the end.
  EXPECT_EQ(modelerConvertZKEdgeId(body, 12, id), Vorn::eOutOfRange);
  EXPECT_EQ(modelerConvertZKEdgeId(nullptr, 0, id), Vorn::eNotApplicable);
  int untouched = 77;
  EXPECT_EQ(modelerConvertToZKEdgeId(body, OvDbSubentId(OvDb::kFaceSubentType, 1), untouched), Vorn::eKeyNotFound);
  EXPECT_EQ(untouched, 77);
}

TEST_F(CopyTracking, GripDataOnlyForTweakableSubentities) {
  BODY* body = box(2, 2, 2);
  BodySubentIds ids(body);
  OvArray<OvGePoint3d> points;
  OvArray<int64_t> indices;
  ASSERT_EQ(modelerGetAcisVertexData(&ids, body, OvDbSubentId(OvDb::kVertexSubentType, 1), points, indices), Vorn::eOK);
  ASSERT_EQ(points.length(), 1);
  // The 2 by 2 by 2 box is centred on the origin, so a corner has x = 1 or -1. Which corner is
  // vertex 1 is left open, hence fabs.
  EXPECT_NEAR(std::fabs(points[0].x), 1, 1e-12);
  EXPECT_EQ(indices[0], 1);
  ASSERT_EQ(modelerGetAcisVertexData(&ids, body, OvDbSubentId(OvDb::kFaceSubentType, 2), points, indices), Vorn::eOK);
  // The arrays are appended to, not replaced: one vertex entry plus one face entry makes two.
  ASSERT_EQ(points.length(), 2);
  EXPECT_EQ(indices[1], 2);

  // A cylinder's circle vertex cannot be tweaked; a null index finds nothing.
  BODY* cyl = cylinder();
  BodySubentIds other(cyl);
  // Finding nothing still counts as success. The status can't show it, so the unchanged lengths
  // after these three calls do.
  EXPECT_EQ(modelerGetAcisVertexData(&other, cyl, OvDbSubentId(OvDb::kVertexSubentType, 1), points, indices), Vorn::eOK);
  EXPECT_EQ(modelerGetAcisVertexData(nullptr, body, OvDbSubentId(OvDb::kVertexSubentType, 1), points, indices), Vorn::eOK);
  EXPECT_EQ(modelerGetAcisVertexData(&ids, body, OvDbSubentId(OvDb::kVertexSubentType, 99), points, indices), Vorn::eOK);
  EXPECT_EQ(points.length(), 2);
  EXPECT_EQ(indices.length(), 2);
}

}  // namespace
