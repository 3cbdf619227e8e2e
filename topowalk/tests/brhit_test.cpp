// Hit objects: null hits, shared records on copy, the entities a hit hands
// out and their classes, kinds it refuses, and validation after a change.
#include <memory>

#include "host/geline3d.h"
#include "topowalk/imp/brimphit.h"
#include "topowalk/public/brhit.h"
#include "topowalk/tests/host_fixture.h"

using namespace topowalk;

// Fixture that shoots one line through a box and keeps the hits for the test. Tests that need hits
// call hitBox() first; the others leave the array null.
class HitTest : public HostTest {
 protected:
  // The hits of a line along x through the box of a new solid.
  void hitBox() {
    // The box reaches 5 along each axis, so the line at y = 1, z = 2 goes in at x = -5 and out at
    // x = 5. It passes clear of edges and corners, giving two plain face hits.
    id_ = add(cuboid(10, 10, 10));
    ASSERT_EQ(brep_.set(path(id_)), OvBr::eOk);
    ASSERT_EQ(brep_.getLineContainment(OvGeLine3d(OvGePoint3d(0, 1, 2), OvGeVector3d(1, 0, 0)), 40000, found_, hits_),
              OvBr::eOk);
    ASSERT_EQ(found_, 2u);
  }
  void TearDown() override {
    // The hits are an array owned by the caller and go before the host fixture is torn down.
    // Deleting null is harmless for tests that never shot a line.
    delete[] hits_;
    HostTest::TearDown();
  }
  OvDbObjectId id_;
  OvBrBrep brep_;
  unsigned long found_ = 0;
  OvBrHit* hits_ = nullptr;
};

TEST_F(HitTest, DefaultHitIsNullAndRefusesQueries) {
  OvBrHit hit;
  EXPECT_TRUE(hit.isNull());
  OvGePoint3d p;
  EXPECT_EQ(hit.getPoint(p), OvBr::eNullObject);
  OvBrEntity* e = nullptr;
  EXPECT_EQ(hit.getEntityHit(e), OvBr::eNullObject);
  EXPECT_EQ(hit.getEntityAssociated(e), OvBr::eNullObject);
  EXPECT_FALSE(hit.brepChanged());
  OvBrHitData* record = nullptr;
  EXPECT_EQ(hit.get(record), OvBr::eNullObject);
  EXPECT_EQ(hit.set(nullptr), OvBr::eInvalidInput);
  OvBrHitData empty;
  // A record without content is refused just like a null pointer, so a hit cannot become bound to
  // nothing.
  EXPECT_EQ(hit.set(&empty), OvBr::eInvalidInput);
  EXPECT_EQ(hit.setHitPath(empty), OvBr::eNotApplicable);
  // A null hit equals nothing, not even itself.
  EXPECT_FALSE(hit.isEqualTo(&hit));
  EXPECT_EQ(OvBrHit::cast(&hit), &hit);
  EXPECT_EQ(OvBrEntity::cast(&hit), nullptr);
}

TEST_F(HitTest, CopiesShareTheRecord) {
  hitBox();
  OvBrHit copy(hits_[0]);
  OvBrHitData* a = nullptr;
  OvBrHitData* b = nullptr;
  ASSERT_EQ(hits_[0].get(a), OvBr::eOk);
  ASSERT_EQ(copy.get(b), OvBr::eOk);
  EXPECT_EQ(a, b);
  EXPECT_TRUE(copy.isEqualTo(&hits_[0]));
  EXPECT_FALSE(copy.isEqualTo(&hits_[1]));
  OvGePoint3d p, q;
  ASSERT_EQ(copy.getPoint(p), OvBr::eOk);
  OvGePoint3d* made = nullptr;
  // This overload allocates the point, and the caller must delete it.
  ASSERT_EQ(hits_[0].getPoint(made), OvBr::eOk);
  std::unique_ptr<OvGePoint3d> owned(made);
  EXPECT_TRUE(p.isEqualTo(*made));
  // Assignment shares too; a null source changes nothing.
  OvBrHit assigned;
  assigned = hits_[1];
  EXPECT_TRUE(assigned.isEqualTo(&hits_[1]));
  assigned = OvBrHit();
  EXPECT_TRUE(assigned.isEqualTo(&hits_[1]));
}

TEST_F(HitTest, EntitiesHandedOutAreOfTheRightClasses) {
  hitBox();
  OvBrEntity* hit = nullptr;
  ASSERT_EQ(hits_[0].getEntityHit(hit), OvBr::eOk);
  std::unique_ptr<OvBrEntity> hitOwned(hit);
  EXPECT_NE(OvBrFace::cast(hit), nullptr);
  OvBrEntity* entered = nullptr;
  ASSERT_EQ(hits_[0].getEntityEntered(entered), OvBr::eOk);
  std::unique_ptr<OvBrEntity> enteredOwned(entered);
  // The first hit is where the line goes into the material, so what it enters is the solid, while
  // the entity hit is the face.
  EXPECT_NE(OvBrBrep::cast(entered), nullptr);
  EXPECT_TRUE(entered->isEqualTo(&brep_));
  OvBrEntity* associated = nullptr;
  ASSERT_EQ(hits_[0].getEntityAssociated(associated), OvBr::eOk);
  std::unique_ptr<OvBrEntity> associatedOwned(associated);
  EXPECT_NE(OvBrBrep::cast(associated), nullptr);
  EXPECT_TRUE(associated->isEqualTo(&brep_));
  // A face hit of a solid with a host object carries its sub-entity id.
  OvDbFullSubentPath path;
  ASSERT_EQ(hit->get(path), OvBr::eOk);
  EXPECT_EQ(path.subentId().type(), OvDb::kFaceSubentType);
  // The last hit enters nothing: the argument is left alone.
  OvBrEntity* untouched = hit;
  EXPECT_EQ(hits_[1].getEntityEntered(untouched), OvBr::eOk);
  EXPECT_EQ(untouched, hit);
}

TEST_F(HitTest, ARecordNamingALumpIsRefused) {
  hitBox();
  OvBrHitData* record = nullptr;
  ASSERT_EQ(hits_[0].get(record), OvBr::eOk);
  // The record is made by hand from a real hit, with a lump in place of the body entered. The
  // hit's reference keeps it alive while the test edits it.
  OvBrHitData* lumpy = new OvBrHitData();
  storeRecord(lumpy->brepData, record->brepData);
  lumpy->entityHit = record->entityHit;
  lumpy->entityEntered = static_cast<BODY*>(record->brepData->entity)->lump();
  OvBrHit hit;
  // Setting the record succeeds despite the lump; the kind is checked only when an entity is asked
  // for.
  ASSERT_EQ(hit.set(lumpy), OvBr::eOk);
  OvBrEntity* e = nullptr;
  EXPECT_EQ(hit.getEntityEntered(e), OvBr::eWrongSubentityType);
  EXPECT_EQ(e, nullptr);
  // The hit shares the record, so this change reaches it without another set.
  lumpy->entityHit = lumpy->entityEntered;
  EXPECT_EQ(hit.getEntityHit(e), OvBr::eWrongSubentityType);
  EXPECT_EQ(e, nullptr);
}

TEST_F(HitTest, AChangedSolidRefusesAtLevelZeroOnly) {
  hitBox();
  OvBr::ValidationLevel level = OvBr::kNoValidation;
  ASSERT_EQ(hits_[0].getValidationLevel(level), OvBr::eOk);
  EXPECT_EQ(level, OvBr::kFullValidation);
  // The change comes after the hits were made, so their records describe an earlier state of the
  // solid.
  modify(id_);
  EXPECT_TRUE(hits_[0].brepChanged());
  OvBrEntity* e = nullptr;
  EXPECT_EQ(hits_[0].getEntityHit(e), OvBr::eBrepChanged);
  EXPECT_EQ(hits_[0].getEntityAssociated(e), OvBr::eBrepChanged);
  OvGePoint3d p;
  EXPECT_EQ(hits_[0].getPoint(p), OvBr::eOk);  // the point is not validated
  const OvBr::ValidationLevel off = OvBr::kNoValidation;
  ASSERT_EQ(hits_[0].setValidationLevel(&off), OvBr::eOk);
  ASSERT_EQ(hits_[0].getEntityAssociated(e), OvBr::eOk);
  std::unique_ptr<OvBrEntity> owned(e);
  ASSERT_EQ(owned->getValidationLevel(level), OvBr::eOk);
  // An entity handed out takes over the validation level of its hit, so it stays usable on the
  // changed solid.
  EXPECT_EQ(level, OvBr::kNoValidation);
  ASSERT_EQ(hits_[0].setValidationLevel(nullptr), OvBr::eOk);
  ASSERT_EQ(hits_[0].getValidationLevel(level), OvBr::eOk);
  EXPECT_EQ(level, OvBr::kFullValidation);
}
