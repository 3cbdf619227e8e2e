// Host entities over a kernel body: who owns the body, change counts,
// sub-entity numbering, block transforms and read transactions.
#include <gtest/gtest.h>

#include <cmath>

#include "host/db3dsolid.h"
#include "host/dbblkref.h"
#include "host/dbbodyentities.h"
#include "host/dbdatabase.h"
#include "host/dbtransman.h"
#include "kernel/api.h"
#include "kernel/lists.h"
#include "kernel/topology.h"
#include "standin/host/db/testing_db.h"
#include "standin/host/db/solids/testing_solid.h"

namespace {

// Checks on small cuboids how host entities take over, copy and delete a kernel body, when their
// change count moves, and how sub-entity ids map to kernel entities and back. Two further tests
// cover the block reference's transform and the life of objects opened in a transaction. cuboid()
// hands out a fresh body that no entity holds, so the first assignBody takes it over instead of
// copying it. Each body() is followed by bodyDone(), which leaves the record closed. Armed
// failures are state shared between tests, and each test uses up what it arms.
BODY* cuboid() {
  BODY* b = nullptr;
  EXPECT_TRUE(api_make_cuboid(1, 2, 3, b).ok());
  return b;
}

}  // namespace

TEST(HostKernelBody, TakesOverAFreeBodyCopiesAHeldOneAndKeepsItsOwn) {
  BODY* body = cuboid();
  // On the heap, so that it can be deleted while the region is still alive.
  auto* solid = new OvDb3dSolid();
  ASSERT_EQ(solid->assignBody(body), Vorn::eOK);
  EXPECT_EQ(solid->body(), body);
  solid->bodyDone();
  EXPECT_EQ(solid->numChanges(), 1u);
  ASSERT_EQ(solid->assignBody(body), Vorn::eOK);  // its own body: no change
  EXPECT_EQ(solid->numChanges(), 1u);

  OvDbRegion region;
  // The solid holds this body, so the region has to end up with a copy.
  ASSERT_EQ(region.assignBody(body), Vorn::eOK);
  BODY* copy = region.body();
  region.bodyDone();
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, body);
  EXPECT_EQ(region.numChanges(), 1u);
  EXPECT_EQ(region.bodyRecord().openCount(), 0);

  // Deleting the solid deletes the body it took over, not the region's copy.
  delete solid;
  OvDbSubentId id;
  // Reads the region's copy after the solid is gone, which works only if the copy is a body of its
  // own.
  EXPECT_EQ(region.subentIdOf(copy->lump()->shell()->first_face(), id), Vorn::eOK);
  EXPECT_EQ(id, OvDbSubentId(OvDb::kFaceSubentType, 1));
}

TEST(HostKernelBody, AnArmedAssignmentFailureLetsCallsPassThenRefusesOnce) {
  OvDb3dSolid solid;
  BODY* first = cuboid();
  BODY* second = cuboid();
  // One call passes, the next is refused, and the one after that passes again because the failure
  // is used up.
  standin::host::test::failBodyAssignment(1, Vorn::eOutOfMemory);
  ASSERT_EQ(solid.assignBody(first), Vorn::eOK);
  EXPECT_EQ(solid.assignBody(second), Vorn::eOutOfMemory);
  EXPECT_EQ(solid.body(), first);  // nothing taken
  solid.bodyDone();
  EXPECT_EQ(solid.numChanges(), 1u);
  // The refused call did not register second with any holder, so it is still free and is taken
  // over itself, not copied.
  EXPECT_EQ(solid.assignBody(second), Vorn::eOK);
  EXPECT_EQ(solid.body(), second);
  solid.bodyDone();
}

TEST(HostKernelBody, ChangesNeedWriteAccessAndCountOnce) {
  OvDbDatabase db(false, true);
  auto* body = new OvDbBody();
  ASSERT_EQ(body->assignBody(cuboid()), Vorn::eOK);
  OvDbObjectId id;
  ASSERT_EQ(db.addOvDbObject(id, body), Vorn::eOK);
  // Closed so that it can be opened again by id, first for read and then for write.
  body->close();
  OvDbBody* opened = nullptr;
  ASSERT_EQ(ovdbOpenObject(opened, id, OvDb::kForRead), Vorn::eOK);
  BODY* b = nullptr;
  EXPECT_EQ(opened->bodyForChange(b), Vorn::eNotOpenForWrite);
  EXPECT_EQ(b, nullptr);
  // Emptying the slot is a change as well and needs write access.
  EXPECT_EQ(opened->assignBody(nullptr), Vorn::eNotOpenForWrite);
  opened->close();
  ASSERT_EQ(ovdbOpenObject(opened, id, OvDb::kForWrite), Vorn::eOK);
  // Read after reopening, since the first assignment has already been counted.
  const uint32_t before = opened->numChanges();
  EXPECT_EQ(opened->bodyForChange(b), Vorn::eOK);
  EXPECT_NE(b, nullptr);
  EXPECT_EQ(opened->numChanges(), before + 1);
  opened->close();
}

TEST(HostKernelBody, SubentityIdsFollowTheBodyOrderBothWays) {
  OvDb3dSolid solid;
  ASSERT_EQ(solid.assignBody(cuboid()), Vorn::eOK);
  BODY* b = solid.body();
  solid.bodyDone();
  ENTITY_LIST faces, edges, vertices;
  // The same call the record numbers from, so positions in these lists must match the ids plus
  // one.
  body_face_edge_vert(b, faces, edges, vertices);
  const ENTITY_LIST* lists[] = {&faces, &edges, &vertices};
  for (int k = 0; k < 3; ++k) {
    for (int i = 0; i < lists[k]->count(); ++i) {
      OvDbSubentId id;
      ASSERT_EQ(solid.subentIdOf((*lists[k])[i], id), Vorn::eOK);
      EXPECT_EQ(static_cast<int>(id.type()), k + 1);
      EXPECT_EQ(id.index(), i + 1);
      EXPECT_EQ(solid.entityOf(id), (*lists[k])[i]);
    }
  }
  OvDbSubentId id;
  EXPECT_EQ(solid.subentIdOf(b, id), Vorn::eInvalidInput);  // the body is no sub-entity
  EXPECT_EQ(id, OvDbSubentId());
  EXPECT_EQ(solid.entityOf(OvDbSubentId(OvDb::kFaceSubentType, 0)), nullptr);
  // A cuboid has six faces, so 7 is just past the end, as 0 is just before the start.
  EXPECT_EQ(solid.entityOf(OvDbSubentId(OvDb::kFaceSubentType, 7)), nullptr);
  EXPECT_EQ(solid.entityOf(OvDbSubentId(OvDb::kNullSubentType, 1)), nullptr);
  OvDbSurface surface;
  ASSERT_EQ(surface.assignBody(b), Vorn::eOK);  // a copy: the solid holds b
  // A cuboid has twelve edges, so the last valid index must resolve in the copy too.
  EXPECT_NE(surface.entityOf(OvDbSubentId(OvDb::kEdgeSubentType, 12)), nullptr);
}

TEST(HostBlockReference, TransformScalesTurnsThenMoves) {
  OvDbBlockReference ref(OvGePoint3d(1, 2, 3), OvDbObjectId());
  ASSERT_EQ(ref.setRotation(M_PI / 2), Vorn::eOK);
  ASSERT_EQ(ref.setScaleFactors(OvGeScale3d(2)), Vorn::eOK);
  // One zero factor is enough for refusal, and the result below shows that the factor 2 set before
  // stays in force.
  EXPECT_EQ(ref.setScaleFactors(OvGeScale3d(1, 0, 1)), Vorn::eInvalidInput);
  EXPECT_EQ(ref.setNormal(OvGeVector3d(0, 0, 0)), Vorn::eInvalidInput);
  OvGePoint3d p(1, 0, 0);
  p.transformBy(ref.blockTransform());
  // (1, 0, 0) scales to (2, 0, 0), turns by 90 degrees to (0, 2, 0) and moves by (1, 2, 3) to (1,
  // 4, 3).
  EXPECT_NEAR(p.distanceTo(OvGePoint3d(1, 4, 3)), 0, 1e-12);
  ASSERT_EQ(ref.setNormal(OvGeVector3d(0, 0, -5)), Vorn::eOK);
  // The normal is stored at unit length: -5 becomes -1.
  EXPECT_NEAR(ref.normal().z, -1, 1e-12);
  OvGePoint3d q(0, 0, 1);
  q.transformBy(ref.blockTransform());
  // The point scales to height 2 along the normal, which now points down, so z is 3 - 2 = 1.
  EXPECT_NEAR(q.distanceTo(OvGePoint3d(1, 2, 1)), 0, 1e-12);
}

TEST(HostTransactions, ObjectsStayOpenUntilTheTransactionEnds) {
  OvDbDatabase db(false, true);
  auto* ref = new OvDbBlockReference();
  OvDbObjectId id;
  ASSERT_EQ(db.addOvDbObject(id, ref), Vorn::eOK);
  ref->close();
  OvDbTransactionManager* tm = ovdbTransactionManager(&db);
  ASSERT_NE(tm, nullptr);
  EXPECT_EQ(tm, ovdbTransactionManager(&db));
  OvDbObject* object = nullptr;
  EXPECT_EQ(tm->getObject(object, id, OvDb::kForRead), Vorn::eNoActiveTransactions);
  ASSERT_NE(tm->startTransaction(), nullptr);
  ASSERT_EQ(tm->getObject(object, id, OvDb::kForRead), Vorn::eOK);
  EXPECT_TRUE(object->isReadEnabled());
  // The object is already open for read in this transaction; the refused request does not add to
  // the opened count checked next.
  EXPECT_EQ(tm->getObject(object, id, OvDb::kForWrite), Vorn::eNotApplicable);
  EXPECT_EQ(tm->topTransaction()->numOpenedObjects(), 1);
  ASSERT_EQ(tm->endTransaction(), Vorn::eOK);
  EXPECT_EQ(tm->endTransaction(), Vorn::eNoActiveTransactions);
  // Closed again: a writer may open it.
  OvDbBlockReference* writer = nullptr;
  ASSERT_EQ(ovdbOpenObject(writer, id, OvDb::kForWrite), Vorn::eOK);
  writer->close();

  standin::host::test::refuseNextTransactionStarts(1);
  EXPECT_EQ(tm->startTransaction(), nullptr);
  EXPECT_NE(tm->startTransaction(), nullptr);
  // Ends the transaction that the second start opened.
  EXPECT_EQ(tm->abortTransaction(), Vorn::eOK);
  EXPECT_EQ(ovdbTransactionManager(nullptr), nullptr);
}
