// The native test host: plays the host's process. It starts the runtime,
// loads netlayer.dll from its own folder, then the wrapper test add-in, and
// checks what the add-in's wrappers did to host objects in the object ledger.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "clr/clrhost.h"
#include "host/dbline.h"
#include "netlayer/runtime/crossing/crossing.h"
#include "netlayer/runtime/tests/wrapper_probe.h"
#include "standin/common/text.h"
#include "standin/host/rx/testing_ledger.h"

// Allocation stacks deep enough to pass the runtime's frames, which the leak
// suppressions skip, and reach the code that leaked.
extern "C" const char* __asan_default_options() { return "malloc_context_size=6"; }

namespace {

// Each managed project has its own folder below this root, so load("netlayer", "netlayer.dll")
// opens HF_BIN_DIR/managed/netlayer/netlayer.dll.
const std::string kManaged = std::string(HF_BIN_DIR) + "/managed";
constexpr const char16_t* kAddin = u"Orvane.Tessaro.Runtime.Tests.WrapperAddin.Entry, WrapperAddin";

Clr::Status load(const std::string& project, const std::string& file) {
  return Clr::clrLoadAssembly(standin::fromUtf8(kManaged + "/" + project + "/" + file).c_str());
}

// Looks up a static method of the add-in's Entry type by name. Nothing compares Fn with the
// managed signature, so each caller must spell out the exact parameter and return types. A failed
// look-up is recorded as a test failure that names the method.
template <class Fn>
Fn entry(const char16_t* method) {
  void* fn = nullptr;
  EXPECT_EQ(Clr::clrGetEntryPoint(kAddin, method, &fn), Clr::eOk) << standin::toUtf8(method);
  return reinterpret_cast<Fn>(fn);
}

using LineFn = int (*)(void*);

class WrapperHost : public ::testing::Test {
 protected:
  // Runs once for the whole suite, since the process has a single runtime. The start must come
  // first because a load before it answers eNotStarted. The ASSERT forms stop the set-up at the
  // first step that fails.
  static void SetUpTestSuite() {
    ASSERT_EQ(Clr::clrStart(), Clr::eOk);
    ASSERT_EQ(load("netlayer", "netlayer.dll"), Clr::eOk);
    ASSERT_EQ(load("WrapperAddin", "WrapperAddin.dll"), Clr::eOk);
  }
  void SetUp() override { standin::host::test::startLedger(); }
  void TearDown() override { standin::host::test::stopLedger(); }
};

TEST_F(WrapperHost, DroppedOwningWrappersDeleteTheirObjectsOnceOnTheHostThread) {
  std::vector<OvDbLine*> lines;
  for (int i = 0; i < 1000; ++i) lines.push_back(new OvDbLine(OvGePoint3d(i, 0, 0), OvGePoint3d(i, 1, 0)));
  // Of the 1000 lines only the first 500 are to be owned by their wrappers, which is why the loop
  // below expects indices 0 to 499 deleted and 500 to 999 alive.
  ASSERT_EQ(entry<int (*)(OvDbLine**, int, int)>(u"WrapAndDrop")(lines.data(), 1000, 500), 0);
  // Finalisers ran, but queued the releases: nothing was deleted off the host thread.
  EXPECT_EQ(entry<int (*)()>(u"Collect")(), 500);
  // This count has to be taken between Collect and Touch: all 1000 lines are still alive although
  // 500 finalisers have run, and the queued deletions show up only after Touch, made on this
  // thread.
  EXPECT_EQ(standin::host::test::ledgerLiveOfClass(u"OvDbLine"), 1000);
  EXPECT_EQ(entry<int (*)()>(u"Touch")(), 0);

  const std::thread::id host = std::this_thread::get_id();
  for (int i = 0; i < 1000; ++i) {
    standin::host::test::LedgerRecord r = standin::host::test::ledgerRecord(lines[i]);
    if (i < 500) {
      EXPECT_EQ(r.deletions, 1) << i;
      EXPECT_EQ(r.deletingThread, host) << i;
    } else {
      EXPECT_TRUE(r.live) << i;
      // The wrappers of these lines did not own them, so the test frees them itself and the live
      // count can end at 0.
      delete lines[i];
    }
  }
  EXPECT_EQ(standin::host::test::ledgerLiveOfClass(u"OvDbLine"), 0);
}

TEST_F(WrapperHost, CloneOwnsANewObjectAndANullCloneIsNull) {
  OvDbLine line(OvGePoint3d(1, 2, 3), OvGePoint3d(4, 5, 6));
  void* clone = nullptr;
  ASSERT_EQ(entry<int (*)(void*, void**)>(u"CloneOwns")(&line, &clone), 0);
  // The clone is already deleted here. Its address serves only as a key into the ledger and must
  // not be dereferenced.
  standin::host::test::LedgerRecord r = standin::host::test::ledgerRecord(clone);
  EXPECT_EQ(r.deletions, 1);  // the owning wrapper of the copy deleted it on Dispose
  EXPECT_TRUE(standin::host::test::ledgerRecord(&line).live);

  standin::host::test::failNextClone();
  EXPECT_EQ(entry<LineFn>(u"CloneOfNothing")(&line), 0);
}

TEST_F(WrapperHost, CopyFromStatusIsThrownAsTheHostException) {
  OvDbLine target;
  OvDbLine source(OvGePoint3d(1, 1, 1), OvGePoint3d(2, 2, 2));
  // The failure is armed for one copy only. The first call reports eWasErased, and the same call
  // repeated succeeds and brings over the end point (2, 2, 2).
  standin::host::test::failNextCopyFrom(Vorn::eWasErased);
  EXPECT_EQ(entry<int (*)(void*, void*)>(u"CopyFromStatus")(&target, &source), Vorn::eWasErased);
  EXPECT_EQ(entry<int (*)(void*, void*)>(u"CopyFromStatus")(&target, &source), 0);
  EXPECT_EQ(target.endPoint(), OvGePoint3d(2, 2, 2));
}

TEST_F(WrapperHost, WrappersOfOnePointerAreEqualWhateverTheirType) {
  OvDbLine line;
  EXPECT_EQ(entry<LineFn>(u"EqualityAcrossTypes")(&line), 0);
}

TEST_F(WrapperHost, ClassesComeFromTheHostsRunTimeClasses) {
  OvDbLine line;
  EXPECT_EQ(entry<LineFn>(u"ClassesOfALine")(&line), 0);
}

TEST_F(WrapperHost, DisposedWrapperThrowsAndDisposingTwiceDeletesOnce) {
  // This line lives on the stack, so a wrapper that deleted it would break the test; the ledger
  // confirms it is still alive afterwards.
  OvDbLine kept;
  EXPECT_EQ(entry<LineFn>(u"DisposedWrapperThrows")(&kept), 0);
  EXPECT_TRUE(standin::host::test::ledgerRecord(&kept).live);

  // Allocated with new because the managed side takes ownership and deletes it. The test must not
  // delete it too, and reads its record by address alone.
  auto* owned = new OvDbLine();
  EXPECT_EQ(entry<LineFn>(u"DisposeOwningTwice")(owned), 0);
  EXPECT_EQ(standin::host::test::ledgerRecord(owned).deletions, 1);
}

}  // namespace

namespace {

TEST_F(WrapperHost, OverrideCallingItsBaseReachesTheHostOnceAndTheHostEndsItsOwner) {
  OvDbLine source(OvGePoint3d(1, 2, 3), OvGePoint3d(7, 8, 9));
  // The counter belongs to the process and is not reset between tests, so the check compares
  // against its value from before the call.
  int before = wrappertest::baseCalls();
  OvDbLine* line = nullptr;
  ASSERT_EQ(entry<int (*)(void*, OvDbLine**)>(u"OverrideCallsBase")(&source, &line), 0);
  EXPECT_EQ(wrappertest::baseCalls(), before + 1);
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->endPoint(), OvGePoint3d(7, 8, 9));
  EXPECT_EQ(wrappertest::liveBridges(), 1);
  delete line;  // the host destroys the bridge: its owner must not delete it again
  EXPECT_EQ(wrappertest::liveBridges(), 0);
  EXPECT_EQ(entry<int (*)()>(u"OwnerEnded")(), 0);
  EXPECT_EQ(standin::host::test::ledgerRecord(line).deletions, 1);
}

TEST_F(WrapperHost, ThrowingOverridesGiveAStatusOrTheSameExceptionAndClearTheirBit) {
  OvDbLine source;
  EXPECT_EQ(entry<LineFn>(u"OverrideThrowsStatus")(&source), 0);
  // Each crossing overwrites the last status, so it is read straight after the call it belongs to.
  // An override that throws a host status still crosses as kOk, with the status passed beside it;
  // another exception crosses as kManagedException.
  EXPECT_EQ(wrappertest::lastCrossingStatus(), netlayer::crossing::kOk);
  EXPECT_EQ(entry<LineFn>(u"OverrideThrowsOther")(&source), 0);
  EXPECT_EQ(wrappertest::lastCrossingStatus(), netlayer::crossing::kManagedException);
}

TEST_F(WrapperHost, HostStartedThrowingCallbackLeavesNothingBehind) {
  OvDbLine source;
  auto* line = static_cast<OvDbLine*>(entry<void* (*)()>(u"ThrowingLine")());
  ASSERT_NE(line, nullptr);
  // Here the call starts in native code, with no managed caller to receive the exception, so the
  // bridge turns the failed crossing into eNotHandled.
  EXPECT_EQ(line->copyFrom(&source), Vorn::eNotHandled);
  EXPECT_EQ(wrappertest::lastCrossingStatus(), netlayer::crossing::kManagedException);
  // Comes before the bridge count: the test deletes no line itself, yet none may be alive after
  // this call.
  EXPECT_EQ(entry<int (*)()>(u"NothingLeftBehind")(), 0);
  EXPECT_EQ(wrappertest::liveBridges(), 0);
}

}  // namespace
