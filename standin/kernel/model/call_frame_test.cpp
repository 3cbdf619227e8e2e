// The call frame: kernel errors become outcomes, only interrupts and code
// 33 pass through, and failed or trial frames roll back.
#include <cstring>
#include <functional>

#include "standin/kernel/model/kernel_fixture.h"

namespace {

using KernelCallFrame = KernelTest;
using standin::kernel::test::fail_next_call;
using standin::kernel::test::record_calls;
using standin::kernel::test::recorded_calls;
using standin::kernel::test::set_interrupted;

int base(int code) { return get_baseutil_errorbase_errmod().message_code(code); }

// Takes one number from each of three error modules, so the outcome must carry the full number and
// not just the code within a module.
TEST_F(KernelCallFrame, TurnsARaisedErrorIntoAnOutcome) {
  for (int number : {base(12), get_kernel_api_errmod().message_code(2), get_baseutil_mmgr_errmod().message_code(0)}) {
    outcome r = kernel_frame(bb_normal, [&] { sys_error(number); });
    EXPECT_EQ(r.error_number(), number);
    EXPECT_FALSE(r.ok());
  }
  EXPECT_TRUE(kernel_frame(bb_normal, [] {}).ok());
}

// A standard C++ exception is translated too, here in a frame of type bb_none.
TEST_F(KernelCallFrame, TurnsAnAllocationFailureIntoTheOutOfMemoryError) {
  outcome r = kernel_frame(bb_none, [] { throw std::bad_alloc(); });
  EXPECT_EQ(r.error_number(), get_baseutil_mmgr_errmod().message_code(0));
}

// Tried with both bb_normal and bb_none, as the frame type must not decide whether this code
// passes through.
TEST_F(KernelCallFrame, RaisesCode33PastItself) {
  EXPECT_THROW(kernel_frame(bb_normal, [] { sys_error(base(33)); }), acis_exception);
  try {
    kernel_frame(bb_none, [] { sys_error(base(33)); });
  } catch (const acis_exception& e) {
    EXPECT_EQ(e.error_number(), base(33));
  }
}

// The same error gives an exception while the interrupt is pending and an outcome once it is
// cleared. The flag alone raises nothing.
TEST_F(KernelCallFrame, RaisesPastItselfWhileAnInterruptIsPending) {
  set_interrupted(true);
  EXPECT_THROW(kernel_frame(bb_normal, [] { sys_error(base(12)); }), acis_exception);
  EXPECT_TRUE(kernel_frame(bb_normal, [] {}).ok()) << "nothing to raise without an error";
  set_interrupted(false);
  EXPECT_FALSE(kernel_frame(bb_normal, [] { sys_error(base(12)); }).ok());
}

// The negative size makes the inner call fail, but its outcome is merely stored. The outer frame
// fails only if its own code raises an error or returns a bad outcome.
TEST_F(KernelCallFrame, NestedApiFunctionsReturnOutcomesToTheirCaller) {
  outcome inner;
  outcome outer = kernel_frame(bb_normal, [&] {
    BODY* b = nullptr;
    inner = api_make_cuboid(-1, 1, 1, b);
  });
  EXPECT_FALSE(inner.ok());
  EXPECT_TRUE(outer.ok());
}

// Two changes succeed before the forced error, so roll-back has to undo the move first and then
// the unite. Afterwards both bodies measure 2 * 2 * 2 = 8 again, and the tool is no longer lost.
TEST_F(KernelCallFrame, AFailedFrameRollsBackItsChanges) {
  BODY* blank = cuboid(2, 2, 2);
  BODY* tool = moved(cuboid(2, 2, 2), 1, 0, 0);
  outcome r = kernel_frame(bb_normal, [&] {
    outcome u = api_unite(tool, blank);
    if (!u.ok()) sys_error(u.error_number());
    outcome t = api_apply_transf(blank, Yvk::translate_transf(vector(0, 0, 5)));
    if (!t.ok()) sys_error(t.error_number());
    sys_error(get_kernel_api_errmod().message_code(2));
  });
  EXPECT_FALSE(r.ok());
  EXPECT_FALSE(tool->is_lost());
  EXPECT_NEAR(volume(blank), 8, 1e-9);
  EXPECT_NEAR(volume(tool), 8, 1e-9);
  EXPECT_EQ(blank->transform(), nullptr);
  EXPECT_EQ(standin::kernel::test::count_entities(blank).faces, 6);
  api_del_entity(blank);
  api_del_entity(tool);
}

// The outcome stays good although the changes are undone: the frame type decides about roll-back,
// not about the result.
TEST_F(KernelCallFrame, ATrialFrameRollsBackEvenWhenItSucceeds) {
  BODY* b = cuboid(2, 2, 2);
  outcome r = kernel_frame(bb_trial, [&] { return api_apply_transf(b, Yvk::scale_transf(2)); });
  EXPECT_TRUE(r.ok());
  EXPECT_EQ(b->transform(), nullptr);
  EXPECT_NEAR(volume(b), 8, 1e-9);
  api_del_entity(b);
}

// The inner board rolls back alone, taking the y move with it, while the outer board commits the x
// move. The remaining translation therefore has x = 1 and y = 0.
TEST_F(KernelCallFrame, AFailedInnerFrameKeepsTheOuterFramesChanges) {
  BODY* b = cuboid(2, 2, 2);
  outcome r = kernel_frame(bb_normal, [&] {
    EXPECT_TRUE(api_apply_transf(b, Yvk::translate_transf(vector(1, 0, 0))).ok());
    outcome inner = kernel_frame(bb_normal, [&] {
      api_apply_transf(b, Yvk::translate_transf(vector(0, 1, 0)));
      sys_error(get_kernel_api_errmod().message_code(2));
    });
    EXPECT_FALSE(inner.ok());
  });
  EXPECT_TRUE(r.ok());
  ASSERT_NE(b->transform(), nullptr);
  EXPECT_EQ(b->transform()->transform().translation().x(), 1);
  EXPECT_EQ(b->transform()->transform().translation().y(), 0);
  api_del_entity(b);
}

TEST_F(KernelCallFrame, CommittedFramesLeaveBulletinsUntilTheDeltaStateGoes) {
  BODY* b = cuboid(1, 1, 1);
  DELTA_STATE* ds = nullptr;
  ASSERT_TRUE(api_note_state(ds).ok());
  ASSERT_NE(ds, nullptr);
  ASSERT_NE(ds->bb(), nullptr);
  // Expects the body's creation to be the first thing recorded, so the delta state must hold
  // nothing from before this test.
  BULLETIN* first = ds->bb()->start_bulletin();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->type(), CREATE_BULLETIN);
  EXPECT_EQ(first->new_entity_ptr(), b);
  // The state was noted above, so this deletion is recorded in a new current state. That one keeps
  // the lost body readable for the check below.
  ASSERT_TRUE(api_del_entity(b).ok());
  EXPECT_TRUE(b->is_lost()) << "kept until its delta state is deleted";
  // This state holds the creation, not the loss, so deleting it does not free the body.
  EXPECT_TRUE(api_delete_ds(ds).ok());
}

TEST_F(KernelCallFrame, WithLoggingOffLostEntitiesGoAtOnce) {
  ASSERT_TRUE(api_logging(false).ok());
  BODY* b = cuboid(1, 1, 1);
  ASSERT_TRUE(api_del_entity(b).ok());
  // With logging off the frames' boards are released instead of joining a delta state, so there is
  // nothing to note and ds stays null.
  DELTA_STATE* ds = nullptr;
  ASSERT_TRUE(api_note_state(ds).ok());
  EXPECT_EQ(ds, nullptr);
  // Logging is a global flag; left off, it would change what later tests record.
  api_logging(true);
}

TEST_F(KernelCallFrame, AnInjectedFaultFailsOnlyTheNextCallOfThatFunction) {
  fail_next_call("api_make_cuboid", get_baseutil_mmgr_errmod().message_code(0));
  BODY* b = nullptr;
  EXPECT_EQ(api_make_cuboid(1, 1, 1, b).error_number(), get_baseutil_mmgr_errmod().message_code(0));
  EXPECT_EQ(b, nullptr);
  // A different function in between must neither fail nor be affected by the earlier fault, and
  // the second cuboid shows that the fault was used up.
  BODY* s = nullptr;
  EXPECT_TRUE(api_make_sphere(1, s).ok());
  EXPECT_TRUE(api_make_cuboid(1, 1, 1, b).ok());
  api_del_entity(b);
  api_del_entity(s);
}

TEST_F(KernelCallFrame, TheRecorderListsApiCallsInOrder) {
  record_calls(true);
  BODY* b = cuboid(1, 1, 1);
  api_apply_transf(b, transf());
  api_del_entity(b);
  // Recording stops before the comparison, so the list holds just the three calls between the
  // switches.
  record_calls(false);
  EXPECT_EQ(recorded_calls(), (std::vector<std::string>{"api_make_cuboid", "api_apply_transf", "api_del_entity"}));
}

TEST_F(KernelCallFrame, TheStackMonitorStopsDeepRecursion) {
  ASSERT_TRUE(api_stackmon_limit(0x10000).ok());
  std::function<void(int)> deep = [&](int n) {
    // Each level takes at least 512 bytes, so the limit of 0x10000 = 65536 bytes is reached within
    // 128 levels, long before 100000. The volatile array, used again after the recursive call,
    // keeps the compiler from dropping the frames.
    volatile char pad[512];
    pad[0] = static_cast<char>(n);
    check_stack_use();
    if (n > 0) deep(n - 1);
    (void)pad[0];
  };
  outcome r = kernel_frame(bb_normal, [&] { deep(100000); });
  EXPECT_EQ(r.error_number(), get_baseutil_rtchecks_errmod().message_code(3));
  // The limit is global, and zero switches the check off for the tests that follow.
  set_stack_limit(0);
}

TEST_F(KernelCallFrame, ErrorNumbersHaveTextsAndTheLoaderIsAskedFirst) {
  EXPECT_STREQ(find_err_mess(base(12)), "user break");
  struct loader : message_loader {
    int loads = 0, unloads = 0;
    void load(const char* module, int id, char** text) override {
      ++loads;
      *text = id == 0 && std::string(module) == "baseutil/mmgr" ? strdup("memory is out") : nullptr;
    }
    void load_completed(const char*) override {}
    // The text came from strdup, so it is given back with free.
    void unload(const char*, int, char** text) override {
      ++unloads;
      free(*text);
      *text = nullptr;
    }
    // Takes the loader out of service even if the test ends early, since the kernel would
    // otherwise keep a pointer to a dead object.
    ~loader() override { deinit(); }
  } l;
  l.init();
  EXPECT_STREQ(find_err_mess(get_baseutil_mmgr_errmod().message_code(0)), "memory is out");
  EXPECT_STREQ(find_err_mess(base(12)), "user break") << "the kernel's own text when the loader has none";
  // A repeated lookup must use the stored text. The two loads are one for the memory text and one
  // for code 12, where the loader had no answer.
  find_err_mess(get_baseutil_mmgr_errmod().message_code(0));
  EXPECT_EQ(l.loads, 2) << "each text is asked for once";
  l.deinit();
  // One unload for two loads: only the text that the loader really supplied is handed back.
  EXPECT_EQ(l.unloads, 1);
  EXPECT_EQ(get_message_loader(), nullptr);
}

}  // namespace
