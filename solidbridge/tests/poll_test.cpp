// Progress polling: armed on the host's main thread only, the wait cursor,
// and a user break that fails the running kernel operation.
#include <thread>

#include "solidbridge/modlintf_resources.h"
#include "solidbridge/modlmessages.h"
#include "solidbridge/tests/modeler_fixture.h"
#include "win/userui.h"

namespace {

using namespace sbtest;
using ModelerPolling = ModelerTest;

HCURSOR waitCursor() { return LoadCursorW(nullptr, IDC_WAIT); }
HCURSOR arrowCursor() { return LoadCursorW(nullptr, IDC_ARROW); }

// Polls once; the kernel error number it raised, or 0.
int poll() {
  try {
    modelerProgressPoll();
  } catch (const acis_exception& e) {
    return e.error_number();
  }
  return 0;
}

TEST_F(ModelerPolling, UnarmedPollingDoesNothing) {
  record().breakAnswer = 1;
  EXPECT_EQ(poll(), 0);
  EXPECT_EQ(record().breakQueries, 0);
  EXPECT_TRUE(standin::win::test::cursorHistory().empty());
  EXPECT_EQ(interrupted_, 0);
}

TEST_F(ModelerPolling, BeginOnAWorkerThreadLeavesPollingDisarmedAndTheCursorAlone) {
  beginAcisProgressPolling(true);  // armed on the main thread first
  std::thread([] { beginAcisProgressPolling(true); }).join();
  record().breakAnswer = 1;
  EXPECT_EQ(poll(), 0);
  EXPECT_EQ(record().breakQueries, 0);
  endAcisProgressPolling();
  EXPECT_TRUE(standin::win::test::cursorHistory().empty());
}

TEST_F(ModelerPolling, TheWaitCursorGoesUpOnceAndTheSavedOneComesBackAtTheEnd) {
  ASSERT_EQ(GetCursor(), arrowCursor());
  beginAcisProgressPolling(true);
  EXPECT_EQ(poll(), 0);
  EXPECT_EQ(poll(), 0);
  EXPECT_EQ(record().breakQueries, 2);
  endAcisProgressPolling();
  EXPECT_EQ(standin::win::test::cursorHistory(), (std::vector<HCURSOR>{waitCursor(), arrowCursor()}));
  // Without the wait cursor nothing changes.
  beginAcisProgressPolling(false);
  EXPECT_EQ(poll(), 0);
  endAcisProgressPolling();
  EXPECT_EQ(standin::win::test::cursorHistory().size(), 2u);
}

TEST_F(ModelerPolling, ABreakSetsTheInterruptedFlagPrintsOnceAndRaisesTheUserBreak) {
  modlintf::loadResourceLibrary();
  beginAcisProgressPolling(true);
  record().breakAnswer = 1;
  EXPECT_EQ(poll(), userBreakCode());
  EXPECT_EQ(interrupted_, 1);
  ASSERT_EQ(record().printed.size(), 1u);
  EXPECT_EQ(record().printed[0].format, u"%s");
  EXPECT_EQ(record().printed[0].text, modelerMessageText(modlmsg::kUserBreak));
  EXPECT_FALSE(record().printed[0].text.empty());
  // With the flag set the host is not asked again and nothing is raised.
  EXPECT_EQ(poll(), 0);
  EXPECT_EQ(record().breakQueries, 1);
  // After a break the saved cursor is not put back.
  endAcisProgressPolling();
  EXPECT_EQ(standin::win::test::cursorHistory(), std::vector<HCURSOR>{waitCursor()});
}

TEST_F(ModelerPolling, WithoutTheHostsFlagOrQueryNoBreakIsRaised) {
  beginAcisProgressPolling(false);
  record().breakAnswer = 1;
  modelerRegisterVornVariables(&skipDeletion_, nullptr);
  EXPECT_EQ(poll(), 0);
  modelerRegisterVornVariables(&skipDeletion_, &interrupted_);
  modelerRegisterQusrbrkFunc(nullptr);
  EXPECT_EQ(poll(), 0);
  EXPECT_EQ(record().breakQueries, 0);
  EXPECT_EQ(interrupted_, 0);
}

// A boolean of two bodies polls while OCCT works; the host's break, given
// after the poll at the call's start, fails the boolean with the user break.
TEST_F(ModelerPolling, AUserBreakDuringABooleanFailsItAndALaterOneIsNotAsked) {
  startModeler();
  ASSERT_TRUE(modlintf::session().initialised);
  BODY* blank = box(4, 4, 4);
  BODY* tool = nullptr;
  ASSERT_TRUE(api_make_sphere(2.5, tool).ok());

  beginAcisProgressPolling(true);
  modelerRegisterQusrbrkFunc([]() -> int { return ++record().breakQueries > 1 ? 1 : 0; });
  outcome broken = QVR_BOOLEAN().do_full_boolean(tool, blank, SUBTRACTION);
  endAcisProgressPolling();
  const int firstQueries = record().breakQueries;
  EXPECT_EQ(broken.error_number(), userBreakCode());
  EXPECT_EQ(firstQueries, 2);
  EXPECT_EQ(interrupted_, 1);
  EXPECT_NEAR(volume(blank), 64, 1e-9);  // rolled back
  modelerSetErrFunc(nullptr);
  record().printed.clear();
  EXPECT_FALSE(modelerReportOutcome(broken, nullptr, false, u"modlBool.cpp", 1));
  EXPECT_TRUE(record().printed.empty());  // the printer is silent for a break

  // The flag stays set: the next boolean runs to its end without asking.
  beginAcisProgressPolling(true);
  outcome done = QVR_BOOLEAN().do_full_boolean(tool, blank, SUBTRACTION);
  endAcisProgressPolling();
  EXPECT_TRUE(done.ok()) << find_err_mess(done.error_number());
  EXPECT_EQ(record().breakQueries, firstQueries);
  EXPECT_LT(volume(blank), 64);
  api_del_entity(blank);
}

}  // namespace
