// Dropping the default stream's current delta state.
#include "kernelshim/deltastate.h"

#include <gtest/gtest.h>

#include "kernel/api.h"
#include "kernel/frame.h"
#include "kernel/topology.h"
#include "standin/kernel/model/testing.h"

namespace {

// Puts the two functions that drop the default stream's current delta state through the same
// checks, with the function itself as the test parameter. SetUp deletes all delta states, so a
// test starts without a current one until a kernel call opens it. One further test calls
// VoRn_clear_current_ds inside a frame that is still open.
class ShimDeltaState : public ::testing::TestWithParam<void (*)()> {
 protected:
  void SetUp() override {
    standin::kernel::test::reset();
    delete_all_delta_states(get_default_stream(true), 0);
  }
  void TearDown() override {
    delete_all_delta_states(get_default_stream(true), 0);
    standin::kernel::test::reset();
  }
};

using ShimDeltaStateClear = ShimDeltaState;

TEST_P(ShimDeltaState, DropsTheCurrentStateAndKeepsLiveEntities) {
  BODY* body = nullptr;
  ASSERT_TRUE(api_make_cuboid(1, 1, 1, body).ok());
  ASSERT_NE(get_default_stream(true)->get_current_ds(), nullptr);
  GetParam()();
  EXPECT_EQ(get_default_stream(true)->get_current_ds(), nullptr);
  ENTITY_LIST faces;
  ASSERT_TRUE(api_get_faces(body, faces).ok());
  // Dropping the state must not undo the work recorded in it, so the cuboid still has its six
  // faces.
  EXPECT_EQ(faces.count(), 6);
  // Later frames open a new state.
  ASSERT_TRUE(api_del_entity(body).ok());
  EXPECT_NE(get_default_stream(true)->get_current_ds(), nullptr);
}

TEST_P(ShimDeltaState, DoesNothingWithoutACurrentState) {
  ASSERT_EQ(get_default_stream(true)->get_current_ds(), nullptr);
  GetParam()();
  EXPECT_EQ(get_default_stream(true)->get_current_ds(), nullptr);
}

// The alias gives this test a suite name of its own, as it takes no parameter and must not call
// GetParam.
TEST_F(ShimDeltaStateClear, EndsTheOpenBoardsFirstSoThatTheirWorkStays) {
  BODY* before = nullptr;
  ASSERT_TRUE(api_make_cuboid(1, 1, 1, before).ok());
  BODY* during = nullptr;
  outcome r = kernel_frame(bb_normal, [&] {
    EXPECT_TRUE(api_make_cuboid(2, 2, 2, during).ok());
    VoRn_clear_current_ds();
    EXPECT_EQ(get_default_stream(true)->get_current_ds(), nullptr);
    sys_error(get_kernel_api_errmod().message_code(2));  // nothing left to roll back
  });
  EXPECT_FALSE(r.ok());
  EXPECT_EQ(get_default_stream(true)->get_current_ds(), nullptr);
  // A failing frame would normally roll back the cuboid made inside it; it survives because its
  // board had already been ended.
  ASSERT_NE(during, nullptr);
  ENTITY_LIST faces;
  ASSERT_TRUE(api_get_faces(during, faces).ok());
  EXPECT_EQ(faces.count(), 6);
  ASSERT_TRUE(api_del_entity(during).ok());
  ASSERT_TRUE(api_del_entity(before).ok());
}

// The names go by position, so they must keep the order of the values.
INSTANTIATE_TEST_SUITE_P(BothReleases, ShimDeltaState, ::testing::Values(VoRn_null_current_ds, VoRn_clear_current_ds),
                         [](const auto& info) { return info.index == 0 ? "Null" : "Clear"; });

}  // namespace
