// Entity deletion, the delete-bulletins switch and the kernel's logging.
#include "solidbridge/tests/modeler_fixture.h"

namespace {

using namespace sbtest;
using standin::kernel::test::fail_next_call;
using standin::kernel::test::record_calls;
using standin::kernel::test::recorded_calls;
using ModelerDelete = ModelerTest;

// Runs modeler deletion, bulletin clean-up and logging against the kernel, and compares the exact
// sequence of kernel calls along with the returned status. callsDuring turns recording on, runs
// the work, and reads the list before turning recording off. Tests make their bodies outside the
// work, so the list holds the calls of the function under test. What gates deletion is shared
// state: the host's skip integer, the delete-bulletins switch and whether the modeler has been
// started.
std::vector<std::string> callsDuring(const std::function<void()>& work) {
  record_calls(true);
  work();
  std::vector<std::string> calls = recorded_calls();
  record_calls(false);
  return calls;
}

TEST_F(ModelerDelete, NullIsNotDeletedAndCallsNothing) {
  // Starts at a value the test does not expect, so eOK proves that the call returned it.
  Vorn::ErrorStatus status = Vorn::eInvalidInput;
  EXPECT_TRUE(callsDuring([&] { status = modelerDeleteEntity(nullptr); }).empty());
  EXPECT_EQ(status, Vorn::eOK);
}

TEST_F(ModelerDelete, NothingIsDeletedWhileTheHostsSkipIntegerIsSet) {
  BODY* body = box(1, 1, 1);
  skipDeletion_ = 1;
  Vorn::ErrorStatus status = Vorn::eInvalidInput;
  EXPECT_TRUE(callsDuring([&] { status = modelerDeleteEntity(body); }).empty());
  EXPECT_EQ(status, Vorn::eOK);
  EXPECT_NEAR(volume(body), 1, 1e-9);  // still there
  // Changing the host's variable is enough to bring deletion back, so the integer is read at each
  // deletion and not copied when registered.
  skipDeletion_ = 0;
  EXPECT_EQ(callsDuring([&] { status = modelerDeleteEntity(body); }), std::vector<std::string>{"api_del_entity"});
  EXPECT_EQ(status, Vorn::eOK);
  // Without registered integers deletion goes ahead as well.
  modelerRegisterVornVariables(nullptr, nullptr);
  EXPECT_EQ(modelerDeleteEntity(box(1, 1, 1)), Vorn::eOK);
}

TEST_F(ModelerDelete, AKernelRefusalIsReportedAndGives150) {
  modelerSetErrFunc(reportError);
  BODY* body = box(1, 1, 1);
  // A face cannot be deleted on its own.
  EXPECT_EQ(modelerDeleteEntity(body->lump()->shell()->first_face()), Vorn::eGeneralModelingFailure);
  const int refused = get_kernel_api_errmod().message_code(4);
  fail_next_call("api_del_entity", refused);
  EXPECT_EQ(modelerDeleteEntity(body), Vorn::eGeneralModelingFailure);
  // The refused face gives the first report and the injected failure the second, hence index 1
  // below.
  ASSERT_EQ(record().reported.size(), 2u);
  const Reported& r = record().reported[1];
  EXPECT_EQ(r.code, refused);
  EXPECT_EQ(r.contextPointer, nullptr);
  EXPECT_TRUE(r.flag);
  EXPECT_EQ(r.file, u"modlintf.cpp");
  // A refused deletion leaves the body whole, and since the injected failure hits one call, the
  // next attempt succeeds.
  EXPECT_NEAR(volume(body), 1, 1e-9);
  EXPECT_EQ(modelerDeleteEntity(body), Vorn::eOK);
}

TEST_F(ModelerDelete, TheDeleteBulletinsSwitchStartsOnAndKeepsItsValue) {
  EXPECT_EQ(ovdbAcisGetDeleteBulletins(), 1);
  ovdbAcisSetDeleteBulletins(0);
  EXPECT_EQ(ovdbAcisGetDeleteBulletins(), 0);
  ovdbAcisSetDeleteBulletins(1);
  EXPECT_EQ(ovdbAcisGetDeleteBulletins(), 1);
}

// A body made with logging on leaves its frame in the current delta state.
TEST_F(ModelerDelete, DeleteAllBulletinsDeletesTheCurrentDeltaStateOnlyWhenStartedAndSwitchedOn) {
  struct Case {
    const char* name;
    bool started;
    int deleteBulletins;
    std::vector<std::string> calls;
    bool stateKept;
  };
  // The row with the switch off still records is_started, so that question comes before the switch
  // is looked at.
  const Case cases[] = {
      {"kernel not started", false, 1, {"QVR_MODELER::is_started"}, true},
      {"switch off", true, 0, {"QVR_MODELER::is_started"}, true},
      {"started and on", true, 1, {"QVR_MODELER::is_started", "api_note_state", "api_delete_ds"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.started) {
      ASSERT_TRUE(QVR_MODELER::start().ok());
    }
    ovdbAcisSetDeleteBulletins(c.deleteBulletins);
    BODY* body = box(1, 2, 3);
    // Used later for its address alone: in the last case the state behind it has been deleted.
    DELTA_STATE* before = get_default_stream()->get_current_ds();
    ASSERT_NE(before, nullptr);
    EXPECT_EQ(callsDuring(modelerDeleteAllAcisBulletins), c.calls);
    EXPECT_EQ(get_default_stream()->get_current_ds() == before, c.stateKept);
    EXPECT_NEAR(volume(body), 6, 1e-9);  // entities in use stay
    // Body, delta states and modeler go in this order, so the next case begins unstarted.
    api_del_entity(body);
    delete_all_delta_states(get_default_stream(), 0);
    QVR_MODELER::terminate();
  }
}

TEST_F(ModelerDelete, AFailedNoteOfTheStateEndsTheDeletion) {
  ASSERT_TRUE(QVR_MODELER::start().ok());
  BODY* body = box(1, 1, 1);
  DELTA_STATE* before = get_default_stream()->get_current_ds();
  fail_next_call("api_note_state", get_kernel_api_errmod().message_code(1));
  EXPECT_EQ(callsDuring(modelerDeleteAllAcisBulletins),
            (std::vector<std::string>{"QVR_MODELER::is_started", "api_note_state"}));
  // The failed note stops the work before api_delete_ds, so the same state is still current.
  EXPECT_EQ(get_default_stream()->get_current_ds(), before);
  api_del_entity(body);
}

TEST_F(ModelerDelete, LoggingFollowsTheKernelsSwitch) {
  modelerLogging(0);
  EXPECT_FALSE(modelerIsLoggingOn());
  EXPECT_EQ(application_logging_on(), 0);
  modelerLogging(1);
  EXPECT_TRUE(modelerIsLoggingOn());
}

}  // namespace
