// Modeler start and stop as the call recorder sees them, with injected
// faults, and the stack limit set whatever the current one.
#include "standin/kernel/model/kernel_fixture.h"

namespace {

using KernelModeler = KernelTest;
using standin::kernel::test::fail_next_call;
using standin::kernel::test::record_calls;
using standin::kernel::test::recorded_calls;

TEST_F(KernelModeler, TheRecorderListsStartUpCallsThatAreNotApiFunctions) {
  // Declared before recording starts; only the later set, push and pop matter to the list.
  option_header option("kernel_test_flag", 0);
  record_calls(true);
  QVR_MODELER::is_started();
  ASSERT_TRUE(QVR_MODELER::init().ok());
  ASSERT_TRUE(QVR_MODELER::start().ok());
  set_default_exception_control(0);
  initialize_heap_callbacks(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
  // Kept so that the checker in force before the test can be put back at the end.
  acis_interrupt_checker previous = set_acis_interrupt_checker(nullptr);
  option.set(1);
  option.push(2);  // a push is not a set
  option.pop();
  ASSERT_TRUE(api_stackmon_limit(0).ok());
  ASSERT_TRUE(QVR_MODELER::stop().ok());
  ASSERT_TRUE(QVR_MODELER::terminate().ok());
  // Recording ends before the checker is restored, since that call would add a second
  // set_acis_interrupt_checker entry.
  record_calls(false);
  set_acis_interrupt_checker(previous);
  // Ten entries in call order. The push and pop are absent because recording of option changes was
  // not switched on.
  EXPECT_EQ(recorded_calls(),
            (std::vector<std::string>{"QVR_MODELER::is_started", "QVR_MODELER::init", "QVR_MODELER::start",
                                      "set_default_exception_control", "initialize_heap_callbacks",
                                      "set_acis_interrupt_checker", "option_header::set(kernel_test_flag)",
                                      "api_stackmon_limit", "QVR_MODELER::stop", "QVR_MODELER::terminate"}));
}

TEST_F(KernelModeler, AFailedStartLeavesTheModelerStopped) {
  const int failure = get_kernel_api_errmod().message_code(5);
  for (const char* call : {"QVR_MODELER::init", "QVR_MODELER::start"}) {
    SCOPED_TRACE(call);
    // The fault is armed by name and used up by the next call of that name.
    fail_next_call(call, failure);
    outcome r = std::string(call) == "QVR_MODELER::init" ? QVR_MODELER::init() : QVR_MODELER::start();
    EXPECT_EQ(r.error_number(), failure);
    // After the failed start this shows that the body which sets the flag did not run.
    EXPECT_FALSE(QVR_MODELER::is_started());
  }
  // Succeeds because the loop has used up the injected fault, and init is not called again since
  // start does not need it.
  ASSERT_TRUE(QVR_MODELER::start().ok());
  EXPECT_TRUE(QVR_MODELER::is_started());
  ASSERT_TRUE(QVR_MODELER::terminate().ok());
  EXPECT_FALSE(QVR_MODELER::is_started());
}

TEST_F(KernelModeler, DeltaStateCallsTakeInjectedFaults) {
  BODY* b = cuboid(1, 1, 1);
  const int failure = get_kernel_api_errmod().message_code(1);
  // A made-up non-null pointer, so the null seen below must have been written by the failing call.
  DELTA_STATE* state = reinterpret_cast<DELTA_STATE*>(1);
  fail_next_call("api_note_state", failure);
  EXPECT_EQ(api_note_state(state).error_number(), failure);
  EXPECT_EQ(state, nullptr);
  EXPECT_NE(get_default_stream()->get_current_ds(), nullptr);  // nothing noted
  ASSERT_TRUE(api_note_state(state).ok());
  ASSERT_NE(state, nullptr);
  fail_next_call("api_delete_ds", failure);
  EXPECT_EQ(api_delete_ds(state).error_number(), failure);
  // The failed delete left the state intact, so the same pointer can be deleted now.
  EXPECT_TRUE(api_delete_ds(state).ok());
  fail_next_call("api_logging", failure);
  EXPECT_FALSE(api_logging(false).ok());
  // Logging stays on, because the failed call did not get as far as turning it off.
  EXPECT_EQ(application_logging_on(), 1);
  api_del_entity(b);
}

TEST_F(KernelModeler, TheStackLimitChangesWhateverTheCurrentOne) {
  ASSERT_TRUE(api_stackmon_limit(16).ok());  // far below the stack already in use
  // Must succeed although the limit just set is tiny: a new limit is not judged against the old
  // one.
  EXPECT_TRUE(api_stackmon_limit(0x40000).ok());
  EXPECT_EQ(get_stack_limit(), 0x40000u);
  fail_next_call("api_stackmon_limit", get_kernel_api_errmod().message_code(1));
  EXPECT_FALSE(api_stackmon_limit(0).ok());
  // The failed call leaves the earlier limit of 0x40000 in place.
  EXPECT_EQ(get_stack_limit(), 0x40000u);
  // Puts the limit back to 0 so that the small one does not outlast this test.
  ASSERT_TRUE(api_stackmon_limit(0).ok());
}

}  // namespace
