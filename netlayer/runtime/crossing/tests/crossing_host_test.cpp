// The host's process: starts the runtime, loads the probe add-in into the
// default context and drives the crossings both ways.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "clr/clrhost.h"
#include "host/errorstatus.h"
#include "netlayer/runtime/crossing/crossing.h"
#include "netlayer/runtime/crossing/tests/crossing_probe.h"
#include "standin/common/text.h"

// The registration export the generated native side of the probe's table carries.
extern "C" int32_t abi_ProbeAbi_register(void* const* callbacks, int32_t count) noexcept;

namespace {

const std::string kManaged = std::string(HF_BIN_DIR) + "/managed";
// Each name is the type's full name, then a comma and the assembly that holds it.
constexpr const char16_t* kProbe = u"Orvane.Tessaro.Runtime.Crossing.Probe.Entry, TestAddin";
constexpr const char16_t* kSecond = u"Orvane.Tessaro.Runtime.Crossing.SecondAddin.Entry, TestAddin2";

// Each project's dll lies in a folder of its own name: "TestAddin" gives
// kManaged/TestAddin/TestAddin.dll.
Clr::Status load(const std::string& project) {
  return Clr::clrLoadAssembly(standin::fromUtf8(kManaged + "/" + project + "/" + project + ".dll").c_str());
}

// Nothing checks Fn against the managed method, so the caller must spell its signature exactly.
// The lookup uses EXPECT because gtest's ASSERT macros need a function that returns void.
template <class Fn>
Fn entry(const char16_t* type, const char16_t* method) {
  void* fn = nullptr;
  EXPECT_EQ(Clr::clrGetEntryPoint(type, method, &fn), Clr::eOk) << standin::toUtf8(method);
  return reinterpret_cast<Fn>(fn);
}

using TextsFn = int (*)(char16_t*, char16_t*, int);

// The wrapper factories netlayer attaches when it loads hold one handle each.
constexpr int kFactoryHandles = 2;
using CountFn = int (*)();

// The tests share one process, one runtime and the probe's counters, which are never reset. A test
// therefore compares running totals with a value read at its start, and must leave no bridge or
// plain object alive for the next one.
class CrossingHost : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Set before the runtime starts, since later releases are judged against this thread.
    probe::test::setHostThread();
    ASSERT_EQ(Clr::clrStart(), Clr::eOk);
    // The add-in alone: its reference to netlayer resolves from its folder.
    ASSERT_EQ(load("TestAddin"), Clr::eOk);
  }
};

TEST_F(CrossingHost, ThrowingOverrideGivesTheHostAStatusAndTheCallerTheSameException) {
  char16_t type[256] = {};
  char16_t message[1024] = {};
  int outcome = entry<TextsFn>(kProbe, u"OverrideThrows")(type, message, 1024);
  EXPECT_EQ(outcome, 0) << standin::toUtf8(message);
  EXPECT_EQ(std::u16string(type), u"Orvane.Tessaro.Runtime.Crossing.Probe.AuditRefusedException");
  EXPECT_EQ(std::u16string(message), u"audit refused by the add-in");
  // The host saw a status, not an unwinding exception; the bridge saw the kept exception's status.
  EXPECT_EQ(probe::test::lastCrossingStatus(), netlayer::crossing::kManagedException);
  // The bridge's audit turns any crossing status but kOk into eNotHandled, and probeHostAudit
  // records what audit returned.
  EXPECT_EQ(probe::test::lastHostStatus(), Vorn::eNotHandled);
  EXPECT_EQ(probe::test::liveBridges(), 0);
  EXPECT_EQ(probe::test::lastFreeHandleStatus(), netlayer::crossing::kOk);
  // Two factory handles and no owner's: the + 0 stands against the + 1 expected while a bridge
  // lives.
  EXPECT_EQ(entry<CountFn>(kProbe, u"OwnerHandles")(), kFactoryHandles + 0);
}

TEST_F(CrossingHost, CppExceptionInAHostCallReachesTheManagedCallerAsCrossingException) {
  char16_t type[256] = {};
  char16_t message[1024] = {};
  int outcome = entry<TextsFn>(kProbe, u"NativeThrows")(type, message, 1024);
  EXPECT_EQ(outcome, 0) << standin::toUtf8(message);
  EXPECT_EQ(std::u16string(type), u"Orvane.Tessaro.Runtime.Crossing.CrossingException");
  // The letters outside ASCII would expose a wrong conversion: probeFail turns the text into UTF-8
  // for what(), and the managed side must bring it back to UTF-16 unchanged.
  EXPECT_EQ(std::u16string(message), u"the host refused: ünïcode kept");
}

TEST_F(CrossingHost, BridgeKeepsItsManagedOwnerAliveAndFreesItsHandleWhenDeleted) {
  auto* bridge = static_cast<OvDbObject*>(entry<void* (*)()>(kProbe, u"CreateBridge")());
  ASSERT_NE(bridge, nullptr);
  EXPECT_EQ(probe::test::liveBridges(), 1);
  EXPECT_EQ(entry<CountFn>(kProbe, u"OwnerHandles")(), kFactoryHandles + 1);
  // Without a collection here the audit below could succeed merely because the owner had not been
  // collected yet.
  entry<CountFn>(kProbe, u"Collect")();
  // Nothing managed refers to the owner any more; the bridge's handle keeps it.
  EXPECT_EQ(probeHostAudit(bridge), Vorn::eOK);
  EXPECT_EQ(probe::test::lastCrossingStatus(), netlayer::crossing::kOk);
  // Deleting through the host's base class runs the bridge's destructor, which frees the handle;
  // the count falls from kFactoryHandles + 1 back to kFactoryHandles.
  delete bridge;
  EXPECT_EQ(probe::test::liveBridges(), 0);
  EXPECT_EQ(probe::test::lastFreeHandleStatus(), netlayer::crossing::kOk);
  EXPECT_EQ(entry<CountFn>(kProbe, u"OwnerHandles")(), kFactoryHandles + 0);
}

TEST_F(CrossingHost, FinalisedWrappersAreReleasedOnTheHostThreadAtTheNextEntry) {
  // Releases add up over the whole process, so only the difference from here counts.
  int before = probe::test::plainReleases();
  int queued = entry<int (*)(int)>(kProbe, u"DropWrappers")(40);
  EXPECT_EQ(queued, 40);
  // The finaliser ran, but released nothing itself.
  EXPECT_EQ(probe::test::livePlain(), 40);
  EXPECT_EQ(probe::test::plainReleases(), before);

  // Any entry into the add-in serves to drain the queue. It runs on this thread, so the 40 objects
  // go from live to released while the off-thread count stays 0.
  EXPECT_EQ(entry<CountFn>(kProbe, u"Touch")(), 0);
  EXPECT_EQ(probe::test::livePlain(), 0);
  EXPECT_EQ(probe::test::plainReleases(), before + 40);
  EXPECT_EQ(probe::test::releasesOffHostThread(), 0);
  EXPECT_EQ(probe::test::doubleReleases(), 0);
}

TEST_F(CrossingHost, ShutdownReleasesWhatFinalisersQueued) {
  EXPECT_EQ(entry<int (*)(int)>(kProbe, u"DropWrappers")(5), 5);
  EXPECT_EQ(probe::test::livePlain(), 5);
  // No Touch comes before this call, so the five queued objects can only have been released by the
  // shutdown itself.
  EXPECT_EQ(entry<CountFn>(kProbe, u"Shutdown")(), 0);
  EXPECT_EQ(probe::test::livePlain(), 0);
  EXPECT_EQ(probe::test::releasesOffHostThread(), 0);
  EXPECT_EQ(probe::test::doubleReleases(), 0);
}

TEST_F(CrossingHost, DisposedWrapperIsReleasedOnce) {
  int before = probe::test::plainReleases();
  EXPECT_EQ(entry<CountFn>(kProbe, u"DisposeTwice")(), 0);
  // The collection and the entry after it give a finaliser's queued release its chance to run; a
  // wrapper that still queued one after its disposal would show as before + 2 or as a double
  // release.
  EXPECT_EQ(entry<CountFn>(kProbe, u"Collect")(), 0);
  EXPECT_EQ(entry<CountFn>(kProbe, u"Touch")(), 0);
  EXPECT_EQ(probe::test::plainReleases(), before + 1);
  EXPECT_EQ(probe::test::livePlain(), 0);
  EXPECT_EQ(probe::test::doubleReleases(), 0);
}

TEST_F(CrossingHost, RegistrationThatDoesNotMatchTheTableIsRefusedAndChangesNothing) {
  ASSERT_EQ(entry<CountFn>(kProbe, u"Touch")(), 0);  // the add-in has registered its trampolines
  // Slot 0 only needs to be something other than null, so any function's address will do; the
  // refused table is not meant to be called through.
  void* slots[3] = {reinterpret_cast<void*>(&abi_ProbeAbi_register), nullptr, nullptr};
  // Three grounds for refusal in turn: no table at all, a count of 3 that does not match, and the
  // matching count of 2 with a null in slot 1.
  EXPECT_EQ(abi_ProbeAbi_register(nullptr, 2), netlayer::crossing::kBadRegistration);
  EXPECT_EQ(abi_ProbeAbi_register(slots, 3), netlayer::crossing::kBadRegistration);
  EXPECT_EQ(abi_ProbeAbi_register(slots, 2), netlayer::crossing::kBadRegistration);  // null slot
  // A bridge uses both callbacks, audit while it lives and FreeHandle when deleted, so two kOk
  // statuses show that the earlier registration still stands.
  auto* bridge = static_cast<OvDbObject*>(entry<void* (*)()>(kProbe, u"CreateBridge")());
  ASSERT_NE(bridge, nullptr);
  EXPECT_EQ(probeHostAudit(bridge), Vorn::eOK);
  EXPECT_EQ(probe::test::lastCrossingStatus(), netlayer::crossing::kOk);
  delete bridge;
  EXPECT_EQ(probe::test::lastFreeHandleStatus(), netlayer::crossing::kOk);
}

TEST_F(CrossingHost, StructCrossesByAddress) {
  // probeWeigh adds the three coordinates and multiplies by the weight: (1.5 + 2.0 + 0.5) * 3 =
  // 12. The 32-bit weight after three doubles also tests that both sides lay the struct out alike.
  double weight = entry<double (*)(double, double, double, int)>(kProbe, u"Weigh")(1.5, 2.0, 0.5, 3);
  EXPECT_DOUBLE_EQ(weight, 12.0);
}

TEST_F(CrossingHost, SecondAddinReusesTheRuntimeAndSeesTheSameSharedLibrary) {
  // Starting a runtime that already runs must succeed, as a second add-in cannot know that another
  // came first.
  EXPECT_EQ(Clr::clrStart(), Clr::eOk);
  ASSERT_EQ(load("TestAddin2"), Clr::eOk);
  char16_t first[1024] = {};
  char16_t second[1024] = {};
  EXPECT_EQ(entry<int (*)(char16_t*, int)>(kProbe, u"SharedLibrary")(first, 1024), 1);
  EXPECT_EQ(entry<int (*)(char16_t*, int)>(kSecond, u"SharedLibrary")(second, 1024), 1);
  // Each add-in carries its own copy of netlayer; only the first one loaded is used.
  EXPECT_EQ(std::u16string(first), std::u16string(second));
  // The fixture loaded TestAddin before this test loaded TestAddin2, so the path must lie in the
  // first one's folder.
  EXPECT_EQ(standin::toUtf8(first), kManaged + "/TestAddin/netlayer.dll");

  // State of the shared library made through one add-in is seen through the other.
  auto* bridge = static_cast<OvDbObject*>(entry<void* (*)()>(kProbe, u"CreateBridge")());
  ASSERT_NE(bridge, nullptr);
  EXPECT_EQ(entry<CountFn>(kSecond, u"OwnerHandles")(), kFactoryHandles + 1);
  delete bridge;
  EXPECT_EQ(entry<CountFn>(kSecond, u"OwnerHandles")(), kFactoryHandles + 0);
}

TEST_F(CrossingHost, LoadingAnAssemblyAgainIsHarmless) {
  EXPECT_EQ(load("TestAddin"), Clr::eOk);
  // An entry point must still work after the repeated load, not just the load report success.
  EXPECT_EQ(entry<CountFn>(kProbe, u"Touch")(), 0);
}

}  // namespace
