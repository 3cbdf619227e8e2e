// Shared records: one database record per body, change detection, the
// comparison rules, block-reference placements and host read failures.
#include <cmath>

#include "kernel/lists.h"
#include "kernel/topology.h"
#include "topowalk/imp/brdata.h"
#include "topowalk/tests/host_fixture.h"

using namespace topowalk;

namespace {

// A record bound by path (the caller releases it).
OvBrBrepData* bound(const OvDbFullSubentPath& p, ENTITY* entity) {
  // The reference taken here is the caller's, and removeRef gives it back; the record lives on the
  // heap because its count deletes it.
  auto* r = new OvBrBrepData();
  r->addRef();
  EXPECT_EQ(r->set(entity, &p), 0);
  return r;
}

// The solid is closed before returning, yet the entity pointer stays in use: it belongs to the
// solid's body, not to the opening.
ENTITY* faceOf(const OvDbObjectId& id, int index) {
  OvDb3dSolid* solid = nullptr;
  EXPECT_EQ(ovdbOpenObject(solid, id, OvDb::kForRead), Vorn::eOK);
  ENTITY* f = solid->entityOf(OvDbSubentId(OvDb::kFaceSubentType, index));
  solid->close();
  return f;
}

}  // namespace

// Sharing happens one level down: each face has its own insert data, but both point to the same
// database record, so the body is listed once.
TEST_F(HostTest, TwoFacesOfOneSolidShareOneDatabaseRecord) {
  OvDbObjectId id = add(cuboid(1, 2, 3));
  OvBrBrepData* a = bound(path(id, OvDb::kFaceSubentType, 1), faceOf(id, 1));
  OvBrBrepData* b = bound(path(id, OvDb::kFaceSubentType, 2), faceOf(id, 2));
  EXPECT_NE(a->insertData, b->insertData);
  EXPECT_EQ(a->insertData->dbData, b->insertData->dbData);
  EXPECT_EQ(moduleGlobals().records->size(), 1);
  EXPECT_EQ(acisEntityList()->iteration_count(), 1);
  EXPECT_EQ(a->subentPath(), path(id, OvDb::kFaceSubentType, 1));
  a->removeRef();
  b->removeRef();
  // The last holder gone, the body leaves both lists.
  EXPECT_EQ(moduleGlobals().records->size(), 0);
  EXPECT_EQ(acisEntityList()->iteration_count(), 0);
}

TEST_F(HostTest, ChangedSolidInvalidatesEveryRecordBoundToIt) {
  OvDbObjectId id = add(cuboid(1, 2, 3));
  OvBrBrepData* face = bound(path(id, OvDb::kFaceSubentType, 1), faceOf(id, 1));
  EXPECT_EQ(face->validate(), 0);
  EXPECT_FALSE(face->brepChanged());
  // The record notices nothing at this moment; the change comes to light when validate compares
  // again.
  modify(id);
  EXPECT_EQ(face->validate(), OvBr::eBrepChanged);
  EXPECT_TRUE(face->brepChanged());

  // Binding again replaces the stale record in place; the old one lives on
  // for its holder, and the body stays listed while either is kept.
  OvBrDbData* old = face->insertData->dbData;
  OvBrBrepData* again = bound(path(id, OvDb::kFaceSubentType, 1), faceOf(id, 1));
  EXPECT_EQ(again->validate(), 0);
  // The first record still holds the old one, so its address cannot have been reused and comparing
  // pointers is sound.
  EXPECT_NE(again->insertData->dbData, old);
  ASSERT_EQ(moduleGlobals().records->size(), 1);
  EXPECT_EQ(moduleGlobals().records->items()[0], again->insertData->dbData);
  face->removeRef();
  EXPECT_EQ(acisEntityList()->iteration_count(), 1);
  again->removeRef();
  EXPECT_EQ(acisEntityList()->iteration_count(), 0);
}

// Without a path there is no database object to compare with, so a change to the solid goes
// unnoticed and validate keeps answering 0.
TEST_F(HostTest, BodyBoundWithoutPathNeverReportsAChange) {
  OvDbObjectId id = add(cuboid(1, 2, 3));
  auto* r = new OvBrBrepData();
  r->addRef();
  ASSERT_EQ(r->set(faceOf(id, 1), nullptr), 0);
  modify(id);
  EXPECT_EQ(r->validate(), 0);
  EXPECT_FALSE(r->brepChanged());
  EXPECT_TRUE(r->insertData->dbData->brepId().isNull());
  // The path has one entry even so, although the record's brep id is null.
  EXPECT_EQ(r->subentPath().objectIds().length(), 1);
  r->removeRef();
}

TEST_F(HostTest, SameEntityWithOtherSubentIdIsBothEqualAndUnequal) {
  OvDbObjectId id = add(cuboid(1, 2, 3));
  ENTITY* f = faceOf(id, 1);
  OvBrBrepData* a = bound(path(id, OvDb::kFaceSubentType, 1), f);
  OvBrBrepData* b = new OvBrBrepData(*a);
  b->addRef();
  EXPECT_TRUE(*a == *b);
  EXPECT_FALSE(*a != *b);
  OvDbSubentId other(OvDb::kFaceSubentType, 7);
  // Keeps the placement and the entity and changes only the subentity id, to see which operator
  // looks at it.
  ASSERT_EQ(b->set(a->insertData, f, &other), 0);
  EXPECT_TRUE(*a == *b);
  // Equality goes by the entity, while inequality also looks at the subentity id. Neither operator
  // can therefore be replaced by the negation of the other.
  EXPECT_TRUE(*a != *b);
  // The third field counts for inequality too.
  OvDbSubentId classed = a->subentId;
  classed.setTypeClass(OvDb3dSolid::desc());
  ASSERT_EQ(b->set(a->insertData, f, &classed), 0);
  EXPECT_TRUE(*a != *b);
  // Another entity is unequal; a null record equals nothing.
  ASSERT_EQ(b->set(a->insertData, faceOf(id, 2), &a->subentId), 0);
  EXPECT_FALSE(*a == *b);
  OvBrBrepData empty;
  // The null record stands on the left, so the comparison must cope with its own side having no
  // entity.
  EXPECT_FALSE(empty == *a);
  EXPECT_TRUE(empty != *a);
  // Assigning a null record changes nothing.
  *b = empty;
  EXPECT_EQ(b->entity, faceOf(id, 2));
  a->removeRef();
  b->removeRef();
}

// Traced for the body's origin: the inner reference takes it to (0, 5, 0), the outer quarter turn
// to (-5, 0, 0), and the outer move to (5, 0, 0). The opposite order would end elsewhere.
TEST_F(HostTest, PathThroughTwoBlockReferencesGivesTheirProductOuterFirst) {
  OvDbObjectId outer = addInsert(OvGePoint3d(10, 0, 0), M_PI / 2);
  OvDbObjectId inner = addInsert(OvGePoint3d(0, 5, 0), 0, OvGeScale3d(2));
  OvDbObjectId id = add(cuboid(1, 2, 3));
  OvDbObjectIdArray ids;
  ids.append(outer);
  ids.append(inner);
  ids.append(id);
  OvDbFullSubentPath p(ids, OvDbSubentId(OvDb::kFaceSubentType, 1));
  OvBrBrepData* r = bound(p, faceOf(id, 1));
  OvGeMatrix3d expected = OvGeMatrix3d::translation(OvGeVector3d(10, 0, 0)) *
                          OvGeMatrix3d::rotation(M_PI / 2, OvGeVector3d::kZAxis) *
                          OvGeMatrix3d::translation(OvGeVector3d(0, 5, 0)) * OvGeMatrix3d::scaling(2);
  EXPECT_TRUE(r->insertData->transform.isEqualTo(expected));
  // Counts the block references only; the solid at the end of the path is not one of them.
  EXPECT_EQ(r->insertData->insertIds().length(), 2);
  EXPECT_EQ(r->subentPath(), p);
  r->removeRef();
}

// The text selects what gets spoiled in the test body, and must match one of the strings compared
// there.
struct ReadFailure {
  const char* what;
  int expected;
};

class RecordBindFailure : public HostTest, public ::testing::WithParamInterface<ReadFailure> {};

// Starts from an entity and path that would bind, then spoils exactly one thing, so the error
// returned can have only that cause.
TEST_P(RecordBindFailure, LeavesTheRecordUnbound) {
  const std::string what = GetParam().what;
  OvDbObjectId id = add(cuboid(1, 2, 3));
  ENTITY* entity = faceOf(id, 1);
  OvDbFullSubentPath p = path(id, OvDb::kFaceSubentType, 1);
  std::vector<EDGE*> loose_edges_;
  if (what == "no transaction") standin::host::test::refuseNextTransactionStarts(1);
  if (what == "null entity") entity = nullptr;
  if (what == "empty path") p = OvDbFullSubentPath();
  if (what == "loose edge") {
    EDGE* free = nullptr;
    ASSERT_TRUE(api_mk_ed_line(position(0, 0, 0), position(1, 0, 0), free).ok());
    // An edge made on its own belongs to no body, so there is nothing to make a record for. It is
    // deleted at the end of the test.
    entity = free;
    loose_edges_.push_back(free);
  }
  if (what == "null id in chain") {
    OvDbObjectIdArray ids;
    ids.append(OvDbObjectId());
    ids.append(id);
    p = OvDbFullSubentPath(ids, OvDbSubentId(OvDb::kFaceSubentType, 1));
  }
  if (what == "not a body holder") {
    OvDbObjectIdArray ids;
    // The path is well formed, but its last object is a block reference, which holds no body.
    ids.append(addInsert(OvGePoint3d::kOrigin));
    p = OvDbFullSubentPath(ids, OvDbSubentId(OvDb::kFaceSubentType, 1));
  }
  OvBrBrepData r;
  EXPECT_EQ(r.set(entity, &p), GetParam().expected);
  // A failed set must leave no half-filled state behind: the record counts as null and validate
  // says so.
  EXPECT_TRUE(r.isNull());
  EXPECT_EQ(r.validate(), OvBr::eNullObject);
  for (EDGE* e : loose_edges_) api_del_entity(e);
}

INSTANTIATE_TEST_SUITE_P(Cases, RecordBindFailure,
                         ::testing::Values(ReadFailure{"no transaction", OvBr::eNoTransaction},
                                           ReadFailure{"null entity", OvBr::eInvalidInput},
                                           ReadFailure{"empty path", OvBr::eNullPath},
                                           ReadFailure{"loose edge", OvBr::eNoKernelEntity},
                                           ReadFailure{"null id in chain", OvBr::eNullPath},
                                           ReadFailure{"not a body holder", OvBr::eWrongObjectType}));

TEST_F(HostTest, StoringTheSameRecordAgainKeepsIt) {
  auto* db = new OvBrDbData();
  OvBrInsertData placement;
  placement.addRef();  // a stack record is never deleted by its count
  storeRecord(placement.dbData, db);
  // If the old reference were dropped before the new one was taken, the count would fall from 1 to
  // 0 and delete the record being stored.
  storeRecord(placement.dbData, db);
  EXPECT_EQ(db->refCount(), 1);
  EXPECT_TRUE(placement.isNull());  // a record without body is null
  EXPECT_EQ(placement.validate(), OvBr::eNullObject);
}
