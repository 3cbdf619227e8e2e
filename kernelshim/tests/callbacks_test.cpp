// callback_list and the progress-polling hub.
#include "kernelshim/callbacks.h"

#include <gtest/gtest.h>

#include <string>

#include "kernel/api.h"
#include "kernelshim/vornut.h"
#include "standin/kernel/model/testing.h"

namespace {
// Checks callback_list on its own with dummy addresses, then the process-wide progress-polling
// functions. Each polling callback appends a mark to g_calls, so the order of a run can be read as
// a string; some also change the registrations or raise an error in mid-run. The last tests hook
// polling into the kernel with api_initialize_vornut and let api_make_cuboid trigger it.
// Registrations and g_calls outlast a test, so the fixture clears them.
int a_, b_, c_;
// The list holds plain pointers and compares them, so three distinct addresses are enough and
// nothing is read through them.
void* const A = &a_;
void* const B = &b_;
void* const C = &c_;

std::string g_calls;
void poll_a() { g_calls += "a"; }
void poll_b() { g_calls += "b"; }
void poll_c() { g_calls += "c"; }
void poll_adds_c() {
  g_calls += "+";
  api_register_progress_polling_callback(poll_c);
}
void poll_removes_b() {
  g_calls += "-";
  api_remove_progress_polling_callback(poll_b);
}
void poll_clears() {
  g_calls += "x";
  api_clear_progress_polling_callbacks();
}
void poll_breaks() {
  g_calls += "!";
  // The error leaves this callback without a normal return, which ends the run and the kernel
  // operation around it.
  sys_error(get_baseutil_errorbase_errmod().message_code(12));
}

// Walks the list with its own cursor, so calling this restarts any iteration already under way on
// that list.
std::string values(callback_list& list) {
  std::string out;
  list.init();
  while (void* v = list.next()) out += v == A ? "A" : v == B ? "B" : v == C ? "C" : "?";
  return out;
}

class CallbackPolling : public ::testing::Test {
 protected:
  void SetUp() override { g_calls.clear(); }
  void TearDown() override {
    api_clear_progress_polling_callbacks();
    standin::kernel::test::reset();
  }
};
}  // namespace

TEST(CallbackList, AddingTwiceKeepsOneEntryAtItsIndex) {
  callback_list list;
  EXPECT_EQ(list.add(A), 0);
  EXPECT_EQ(list.add(B), 1);
  EXPECT_EQ(list.add(A), 0);
  EXPECT_EQ(list.iteration_count(), 2);
  EXPECT_EQ(values(list), "AB");
}

TEST(CallbackList, RemovedEntryKeepsItsPlaceAndIsReusedLast) {
  callback_list list;
  list.add(A);
  list.add(B);
  list.add(C);
  EXPECT_EQ(list.remove(A), 0);
  EXPECT_EQ(list.remove(C), 2);
  EXPECT_EQ(list.remove(C), -1);
  EXPECT_EQ(list.iteration_count(), 1);
  // The last removed entry takes the next value.
  EXPECT_EQ(list.add(A), 2);
  // B still sits at index 1 and A is now at 2; the walk skips the hole at 0.
  EXPECT_EQ(values(list), "BA");
}

TEST(CallbackList, NullAndRemovedMarkAreNeverHeld) {
  callback_list list;
  // A removed entry is marked by this all-ones address, so it cannot be accepted as a value.
  void* removed_mark = reinterpret_cast<void*>(~uintptr_t(0));
  EXPECT_EQ(list.add(nullptr), -1);
  EXPECT_EQ(list.add(removed_mark), -1);
  EXPECT_EQ(list.remove(removed_mark), -1);
  EXPECT_EQ(list.iteration_count(), 0);
}

TEST(CallbackList, SearchWithoutMatchFindsOnlyByIdentity) {
  callback_list list;
  list.add(A);
  list.add(B);
  EXPECT_EQ(list.search(B, nullptr), B);
  EXPECT_EQ(list.search(C, nullptr), nullptr);
  EXPECT_EQ(list.search(nullptr, nullptr), nullptr);
  auto always = [](void*, void*) { return 1; };
  // C is not in the list, so the match function decides and the first entry it accepts wins. After
  // A is removed, its hole is not offered to the function.
  EXPECT_EQ(list.search(C, always), A);
  list.remove(A);
  EXPECT_EQ(list.search(C, always), B);
}

TEST(CallbackList, RemovalDuringIterationIsSkippedSafely) {
  callback_list list;
  list.add(A);
  list.add(B);
  list.add(C);
  list.init();
  EXPECT_EQ(list.next(), A);
  // The cursor has just passed A. Removal leaves holes instead of moving entries, so the next step
  // still lands on C.
  list.remove(B);
  list.remove(A);
  EXPECT_EQ(list.next(), C);
  EXPECT_EQ(list.next(), nullptr);
}

TEST(CallbackList, AssignedListSharesEntriesUntilOneForgetsThem) {
  callback_list list;
  list.add(A);
  {
    callback_list other;
    other = list;
    EXPECT_EQ(values(other), "A");
    // The second list lets go of the shared entries before its destructor runs, so the first can
    // still read them after the block.
    other.clear_vars();
  }
  EXPECT_EQ(values(list), "A");
}

TEST_F(CallbackPolling, SameCallbackTwiceRunsOncePerRun) {
  api_register_progress_polling_callback(poll_a);
  api_register_progress_polling_callback(poll_a);
  api_register_progress_polling_callback(nullptr);
  api_do_progress_polling_callbacks("x");
  api_do_progress_polling_callbacks("y");
  EXPECT_EQ(g_calls, "aa");
}

TEST_F(CallbackPolling, ReplacementTakesTheRemovedPlace) {
  api_register_progress_polling_callback(poll_a);
  api_register_progress_polling_callback(poll_b);
  api_remove_progress_polling_callback(poll_a);
  api_register_progress_polling_callback(poll_c);
  api_remove_progress_polling_callback(poll_a);  // never registered now: nothing
  api_do_progress_polling_callbacks(nullptr);
  // The new callback took index 0, ahead of the one at index 1.
  EXPECT_EQ(g_calls, "cb");
}

TEST_F(CallbackPolling, AllRemovedRunCallsNothing) {
  api_register_progress_polling_callback(poll_a);
  api_remove_progress_polling_callback(poll_a);
  api_do_progress_polling_callbacks(nullptr);
  EXPECT_EQ(g_calls, "");
}

TEST_F(CallbackPolling, CallbacksAddedOrRemovedDuringARunTakeEffectAtOnce) {
  api_register_progress_polling_callback(poll_a);
  api_register_progress_polling_callback(poll_removes_b);
  api_register_progress_polling_callback(poll_b);
  api_register_progress_polling_callback(poll_adds_c);
  api_do_progress_polling_callbacks(nullptr);
  // C took B's removed place, behind the cursor: it runs from the next run.
  EXPECT_EQ(g_calls, "a-+");
  api_do_progress_polling_callbacks(nullptr);
  // In the second run the removal and the registration change nothing, as b is already gone and c
  // already present; c runs from index 2, between the two.
  EXPECT_EQ(g_calls, "a-+a-c+");
}

TEST_F(CallbackPolling, CallbackAppendedDuringARunRunsInThatRun) {
  api_register_progress_polling_callback(poll_adds_c);
  // There is no hole to reuse, so the new entry lands ahead of the cursor.
  api_do_progress_polling_callbacks(nullptr);
  EXPECT_EQ(g_calls, "+c");
}

TEST_F(CallbackPolling, ClearingDuringARunEndsItSafely) {
  api_register_progress_polling_callback(poll_clears);
  api_register_progress_polling_callback(poll_a);
  api_do_progress_polling_callbacks(nullptr);
  EXPECT_EQ(g_calls, "x");
}

TEST_F(CallbackPolling, HubRunsFromTheKernelsInterruptChecker) {
  api_initialize_vornut();
  api_register_progress_polling_callback(poll_a);
  BODY* box = nullptr;
  ASSERT_TRUE(api_make_cuboid(1, 2, 3, box).ok());
  // How often the kernel polls is not assumed, just that it does.
  EXPECT_NE(g_calls.find('a'), std::string::npos);
  api_del_entity(box);
  api_terminate_vornut();
}

TEST_F(CallbackPolling, UserBreakStopsARunningKernelOperation) {
  api_initialize_vornut();
  api_register_progress_polling_callback(poll_breaks);
  api_register_progress_polling_callback(poll_a);
  BODY* box = nullptr;
  outcome r = api_make_cuboid(1, 2, 3, box);
  EXPECT_EQ(r.error_number(), get_baseutil_errorbase_errmod().message_code(12));
  EXPECT_EQ(box, nullptr);
  if (box) api_del_entity(box);
  // A single mark shows that the error kept the second callback from running and that polling did
  // not start again.
  EXPECT_EQ(g_calls, "!");
  api_terminate_vornut();
}

TEST_F(CallbackPolling, TerminationRemovesTheHub) {
  api_initialize_vornut();
  api_register_progress_polling_callback(poll_a);
  api_terminate_vornut();
  // Registering again ensures that an empty result means the hub is unhooked, not merely that
  // termination dropped the callbacks.
  api_register_progress_polling_callback(poll_a);
  BODY* box = nullptr;
  ASSERT_TRUE(api_make_cuboid(1, 2, 3, box).ok());
  EXPECT_EQ(g_calls, "");
  api_del_entity(box);
}
