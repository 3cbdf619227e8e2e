// Ending open bulletin boards early, and deleting single bulletins.
#include "standin/kernel/model/kernel_fixture.h"

namespace {

using KernelBulletinRelease = KernelTest;

// Creates the default stream if there is none, but the state itself may be null; the two helpers
// below accept that.
DELTA_STATE* current_ds() { return get_default_stream(true)->get_current_ds(); }

int bulletins_of(const DELTA_STATE* ds) {
  int n = 0;
  for (BULLETIN_BOARD* bb = ds ? ds->bb() : nullptr; bb; bb = bb->next()) n += bb->bulletin_count();
  return n;
}

// Matches the entity on either side, since a creation has only a new entity and a deletion only an
// old one.
BULLETIN* find_bulletin(const DELTA_STATE* ds, BULLETIN_TYPE type, const ENTITY* e) {
  for (BULLETIN_BOARD* bb = ds ? ds->bb() : nullptr; bb; bb = bb->next())
    for (BULLETIN* b = bb->start_bulletin(); b; b = b->next())
      if (b->type() == type && (b->old_entity_ptr() == e || b->new_entity_ptr() == e)) return b;
  return nullptr;
}

const int kFailure = get_kernel_api_errmod().message_code(2);

// The release merges or commits the board by its normal flag, without waiting for success. When
// the error then ends the frame, its destructor no longer finds the board and undoes nothing, yet
// the outcome still reports the failure.
TEST_F(KernelBulletinRelease, AReleasedNormalBoardIsCommittedAndItsFrameLeavesIt) {
  BODY* made = nullptr;
  outcome r = kernel_frame(bb_normal, [&] {
    EXPECT_TRUE(api_make_cuboid(1, 2, 3, made).ok());
    release_bb();
    sys_error(kFailure);  // too late to take the body back
  });
  EXPECT_EQ(r.error_number(), kFailure);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(standin::kernel::test::count_entities(made).faces, 6);
  EXPECT_NE(find_bulletin(current_ds(), CREATE_BULLETIN, made), nullptr);
  api_del_entity(made);
}

// A trial board has normal set to false, so the release rolls it back inside the frame, and the
// rest of the frame runs without a board.
TEST_F(KernelBulletinRelease, AReleasedTrialBoardIsRolledBack) {
  BODY* b = cuboid(1, 1, 1);
  outcome r = kernel_frame(bb_trial, [&] {
    EXPECT_TRUE(api_apply_transf(b, Yvk::translate_transf(vector(5, 0, 0))).ok());
    ASSERT_NE(b->transform(), nullptr);
    release_bb();
    EXPECT_EQ(b->transform(), nullptr) << "rolled back at once";
  });
  EXPECT_TRUE(r.ok());
  EXPECT_EQ(b->transform(), nullptr);
  EXPECT_EQ(standin::kernel::test::count_entities(b).faces, 6);
  api_del_entity(b);
}

// A committed board is no longer in the list of open boards, so release_bb returns before closing
// anything. The frame's own board stays open and rolls back on the error.
TEST_F(KernelBulletinRelease, ABoardThatIsNotOpenIsLeftAlone) {
  BODY* b = cuboid(1, 1, 1);
  BULLETIN_BOARD* committed = current_ds()->bb();
  ASSERT_NE(committed, nullptr);
  const int before = bulletins_of(current_ds());
  outcome r = kernel_frame(bb_normal, [&] {
    EXPECT_TRUE(api_apply_transf(b, Yvk::translate_transf(vector(5, 0, 0))).ok());
    release_bb(committed);
    sys_error(kFailure);
  });
  EXPECT_FALSE(r.ok());
  EXPECT_EQ(b->transform(), nullptr) << "the open board still rolled back";
  // The rolled-back board did not reach the delta state, so the count is unchanged.
  EXPECT_EQ(bulletins_of(current_ds()), before);
  api_del_entity(b);
}

TEST_F(KernelBulletinRelease, ADeletedBulletinLeavesItsBoardAndFreesWhatItLost) {
  BODY* b = cuboid(1, 1, 1);
  const int made = bulletins_of(current_ds());
  BULLETIN* creation = find_bulletin(current_ds(), CREATE_BULLETIN, b);
  ASSERT_NE(creation, nullptr);
  // Dropping a creation record frees the record alone; the body can no longer be undone but stays
  // valid.
  delete creation;
  EXPECT_EQ(bulletins_of(current_ds()), made - 1);
  EXPECT_EQ(find_bulletin(current_ds(), CREATE_BULLETIN, b), nullptr);
  EXPECT_EQ(standin::kernel::test::count_entities(b).faces, 6) << "the body lives on";

  ASSERT_TRUE(api_del_entity(b).ok());
  // The lost body is looked up by address as the old entity of its deletion.
  BULLETIN* loss = find_bulletin(current_ds(), DELETE_BULLETIN, b);
  ASSERT_NE(loss, nullptr);
  const int all = bulletins_of(current_ds());
  delete loss;  // the lost body goes with it, not again with the state
  EXPECT_EQ(bulletins_of(current_ds()), all - 1);
}

}  // namespace
