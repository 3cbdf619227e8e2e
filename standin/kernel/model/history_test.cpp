// No-op history brackets and approximation for older save versions.
#include "standin/kernel/model/kernel_fixture.h"

namespace {

using KernelHistory = KernelTest;

// True when the frames since the last noted state left history; the state
// is freed.
bool history_recorded() {
  // Stays null when there was nothing to note, which is how the helper tells the two cases apart.
  DELTA_STATE* ds = nullptr;
  EXPECT_TRUE(api_note_state(ds).ok());
  if (!ds) return false;
  api_delete_ds(ds);
  return true;
}

TEST_F(KernelHistory, FramesInsideANoOpBracketLeaveNoHistory) {
  // The result is ignored: the call only clears away earlier history, so the next check sees just
  // what follows.
  history_recorded();
  BODY* b = cuboid(1, 1, 1);
  // Shows that making a block is normally recorded, which gives the EXPECT_FALSE below its
  // meaning.
  EXPECT_TRUE(history_recorded());
  {
    QVR_HISTORY::NOP_Operator nop;
    nop.nop_begin();
    ASSERT_TRUE(api_apply_transf(b, Yvk::translate_transf(vector(1, 0, 0))).ok());
    // Creation and deletion are covered as well as a change to an existing body.
    BODY* gone = cuboid(2, 2, 2);
    ASSERT_TRUE(api_del_entity(gone).ok());
    // Asked before nop_end(), while the bracket is still open.
    EXPECT_FALSE(history_recorded());
    nop.nop_end();
  }
  ASSERT_NE(b->transform(), nullptr) << "the change itself stands";
  EXPECT_EQ(b->transform()->transform().translation().x(), 1);
  ASSERT_TRUE(api_apply_transf(b, transf()).ok());
  EXPECT_TRUE(history_recorded()) << "history again after the bracket";
  api_del_entity(b);
}

TEST_F(KernelHistory, NoOpBracketsNestAndEndWithTheirOperator) {
  history_recorded();
  QVR_HISTORY::NOP_Operator outer;
  outer.nop_begin();
  {
    QVR_HISTORY::NOP_Operator inner;
    inner.nop_begin();
    // If this opened a second bracket, the single close by the destructor would leave one open and
    // the last check would fail.
    inner.nop_begin();  // already open: one bracket
  }                     // ends inner
  BODY* b = cuboid(1, 1, 1);
  EXPECT_FALSE(history_recorded()) << "the outer bracket is still open";
  outer.nop_end();
  // An extra end must not upset the nesting: the deletion after it has to be recorded.
  outer.nop_end();  // not open: nothing
  ASSERT_TRUE(api_del_entity(b).ok());
  EXPECT_TRUE(history_recorded());
}

TEST_F(KernelHistory, AFailedFrameInsideANoOpBracketStillRollsBack) {
  BODY* b = cuboid(1, 1, 1);
  QVR_HISTORY::NOP_Operator nop;
  nop.nop_begin();
  // The transform is applied before the error is raised, so there is a change to undo; the frame
  // turns the exception into a failed outcome.
  outcome r = kernel_frame(bb_normal, [&] {
    api_apply_transf(b, Yvk::translate_transf(vector(5, 0, 0)));
    sys_error(get_kernel_api_errmod().message_code(2));
  });
  EXPECT_FALSE(r.ok());
  // A new block has no transform, so null means the change was rolled back even though the bracket
  // keeps no history.
  EXPECT_EQ(b->transform(), nullptr);
  nop.nop_end();
  api_del_entity(b);
}

TEST_F(KernelHistory, ApproximationChecksTheBodyAndVersionAndChangesNothing) {
  BODY* b = cuboid(1, 2, 3);
  std::string before = describe(b);
  // Versions are written as major * 100 + minor, so 7.0 is 700. The cases test both limits: 105
  // and own pass, 104 and own + 1 do not.
  const int own = Yvk::get_major_version() * 100 + Yvk::get_minor_version();
  const int savres6 = get_kernel_savres_errmod().message_code(6);
  const struct {
    ENTITY* entity;
    int version;
    int error;
  } cases[] = {
      {b, 105, 0},
      {b, 700, 0},
      {b, own, 0},
      {b, 104, savres6},
      {b, own + 1, savres6},
      {b, 1510, savres6},
      {b, 0, savres6},
      {nullptr, 700, get_kernel_api_errmod().message_code(1)},
      {b->lump()->shell()->first_face(), 700, get_kernel_api_errmod().message_code(3)},
  };
  for (const auto& c : cases) {
    // A fresh object for each case, so no version or error carries over; the null entity is
    // reported by approx(), not by the constructor.
    QVR_APPROX_BODY approx(c.entity);
    approx.set_approx_for_sat_version(c.version);
    EXPECT_EQ(approx.approx().error_number(), c.error) << "version " << c.version;
  }
  EXPECT_EQ(describe(b), before);
  // 1 * 2 * 3 = 6.
  EXPECT_NEAR(volume(b), 6, 1e-9);
  api_del_entity(b);
}

}  // namespace
