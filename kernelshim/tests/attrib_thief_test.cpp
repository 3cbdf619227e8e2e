// attrib_thief takes attributes off an entity tree and puts them back.
#include "kernelshim/attrib_thief.h"

#include <gtest/gtest.h>

#include "kernel/api.h"
#include "kernel/attrib.h"
#include "kernel/frame.h"
#include "kernel/topology.h"
#include "kernelshim/acisobjects.h"
#include "kernelshim/attvorn.h"
#include "standin/kernel/model/testing.h"

namespace {

// Steals attributes by level and type from a unit cuboid and checks owners and taken_count before
// and after they are put back. The fixture builds the same tree for each test: plain records on
// the body and on one face, and a derived "hma" record on a second face. A taken attribute stays a
// live object with a null owner, which lets the tests go on reading their saved pointers. The
// closing test needs no fixture and checks the functions that free a kernel array and null the
// caller's pointer.
int count_vorn(const ENTITY* e) {
  int n = 0;
  for (ATTRIB* a = find_attrib(e, OvMasterAcisAttrib_TYPE); a; a = find_next_attrib(a, OvMasterAcisAttrib_TYPE)) ++n;
  return n;
}

class ShimThief : public ::testing::Test {
 protected:
  void SetUp() override {
    standin::kernel::test::reset();
    ASSERT_TRUE(api_make_cuboid(1, 1, 1, body_).ok());
    ASSERT_TRUE(api_get_faces(body_, faces_).ok());
    top_ = new OvMasterAcisAttrib(body_);
    face_vorn_ = new OvMasterAcisAttrib(faces_[0]);
    face_hma_ = new ATTRIB_HMA(faces_[1]);
  }
  void TearDown() override {
    api_del_entity(body_);
    // Deleting the body can itself open a delta state, so the states are dropped after it.
    delete_all_delta_states(get_default_stream(true), 0);
    standin::kernel::test::reset();
  }
  BODY* body_ = nullptr;
  ENTITY_LIST faces_;
  ATTRIB* top_ = nullptr;
  ATTRIB* face_vorn_ = nullptr;
  ATTRIB* face_hma_ = nullptr;
};

TEST_F(ShimThief, StealTakesMatchingAttributesAndUnstealPutsThemBack) {
  attrib_thief thief(body_);
  // ATTRIB_HMA derives from the level 2 type, so it matches as well: one on the body plus two on
  // faces makes 3.
  thief.steal(2, OvMasterAcisAttrib_TYPE);
  EXPECT_EQ(thief.taken_count(), 3);
  EXPECT_EQ(count_vorn(body_), 0);
  EXPECT_EQ(count_vorn(faces_[0]), 0);
  EXPECT_EQ(count_vorn(faces_[1]), 0);
  EXPECT_EQ(top_->owner(), nullptr);
  thief.unsteal();
  EXPECT_EQ(thief.taken_count(), 0);
  EXPECT_EQ(top_->owner(), body_);
  EXPECT_EQ(face_vorn_->owner(), faces_[0]);
  EXPECT_EQ(face_hma_->owner(), faces_[1]);
}

TEST_F(ShimThief, StealsOnlyTheTypeAtTheLevelAsked) {
  attrib_thief thief(body_);
  // A plain record has no type at level 3, so just the one hma attribute matches.
  thief.steal(3, ATTRIB_HMA_TYPE);
  EXPECT_EQ(thief.taken_count(), 1);
  EXPECT_EQ(face_hma_->owner(), nullptr);
  EXPECT_EQ(face_vorn_->owner(), faces_[0]);
  thief.unsteal();
  EXPECT_EQ(face_hma_->owner(), faces_[1]);
}

TEST_F(ShimThief, FiltersLeaveMatchingAttributesInPlace) {
  attrib_thief thief(body_);
  // The filter has to be set before the steal. It holds back one of the three matches, which
  // leaves 2.
  thief.leave_intact(3, ATTRIB_HMA_TYPE);
  thief.steal(2, OvMasterAcisAttrib_TYPE);
  EXPECT_EQ(thief.taken_count(), 2);
  EXPECT_EQ(face_hma_->owner(), faces_[1]);
  EXPECT_EQ(top_->owner(), nullptr);
  thief.unsteal();
  EXPECT_EQ(top_->owner(), body_);
}

TEST_F(ShimThief, WithoutAnEntityNothingIsTaken) {
  attrib_thief thief;
  thief.steal(2, OvMasterAcisAttrib_TYPE);
  EXPECT_EQ(thief.taken_count(), 0);
  EXPECT_EQ(top_->owner(), body_);
}

// Nulling the reference empties the thief's record; otherwise unsteal would try to put back a lost
// attribute.
void forget(ENTITY*&, ATTRIB*& attribute) {
  attribute->lose();
  attribute = nullptr;
}

TEST_F(ShimThief, ApplyReachesEveryRecordAndEmptiedRecordsAreSkipped) {
  attrib_thief thief(body_);
  thief.steal(3, ATTRIB_HMA_TYPE);
  thief.apply(nullptr);
  thief.apply(forget);
  thief.unsteal();
  EXPECT_EQ(find_attrib(faces_[1], OvMasterAcisAttrib_TYPE), nullptr);
  EXPECT_EQ(face_vorn_->owner(), faces_[0]);
}

TEST_F(ShimThief, DestroyingAThiefLosesWhatItStillHolds) {
  ATTRIB_HMA::track_instances(true);
  // face_hma_ was made before tracking began, so the scan below can find just this one; the
  // find_attrib checks cover both faces.
  new ATTRIB_HMA(faces_[2]);
  {
    attrib_thief thief(body_);
    thief.steal(3, ATTRIB_HMA_TYPE);
    EXPECT_EQ(thief.taken_count(), 2);
  }
  int left = 0;
  ATTRIB_HMA::scan_instances([](ATTRIB*, void* n) { return ++*static_cast<int*>(n), 1; }, &left);
  EXPECT_EQ(left, 0);
  EXPECT_EQ(find_attrib(faces_[1], OvMasterAcisAttrib_TYPE), nullptr);
  EXPECT_EQ(find_attrib(faces_[2], OvMasterAcisAttrib_TYPE), nullptr);
  ATTRIB_HMA::track_instances(false);
}

TEST_F(ShimThief, ACopyKeepsTheEntityAndFiltersButNotTheTakenAttributes) {
  attrib_thief thief(body_);
  thief.leave_intact(3, ATTRIB_HMA_TYPE);
  thief.steal(2, OvMasterAcisAttrib_TYPE);
  attrib_thief copy(thief);
  EXPECT_EQ(copy.entity(), body_);
  EXPECT_EQ(copy.taken_count(), 0);
  // The original must give its attributes back first, or the copy would find nothing but the
  // filtered one.
  thief.unsteal();
  copy.steal(2, OvMasterAcisAttrib_TYPE);
  EXPECT_EQ(copy.taken_count(), 2) << "the copied filter keeps the hma attribute";
  copy.unsteal();
  auto* on_heap = new attrib_thief(copy);
  delete on_heap;
  EXPECT_EQ(top_->owner(), body_);
}

TEST(ShimKernelObjects, ReleaseFunctionsFreeAndNullTheirPointers) {
  double* none = nullptr;
  acisDeleteDoubleArray(none);
  EXPECT_EQ(none, nullptr);
  auto* block = static_cast<double*>(acis_allocate(4 * sizeof(double)));
  acisDeleteDoubleArray(block);
  EXPECT_EQ(block, nullptr);
  auto* points = static_cast<Yvk::position*>(acis_allocate(3 * sizeof(Yvk::position), eDefault, eNewArray));
  acisDeletePositionArray(points);
  EXPECT_EQ(points, nullptr);
  auto* lists = new ENTITY_LIST[2];
  // A non-null placeholder makes one list non-empty when the array is freed; it is not a real
  // entity.
  lists[0].add(reinterpret_cast<ENTITY*>(lists));
  acisDeleteEntityListArray(lists);
  EXPECT_EQ(lists, nullptr);
  ENTITY_LIST* no_lists = nullptr;
  acisDeleteEntityListArray(no_lists);
  EXPECT_EQ(no_lists, nullptr);
  EXPECT_EQ(acisThrowException(42), 1);
}

}  // namespace
