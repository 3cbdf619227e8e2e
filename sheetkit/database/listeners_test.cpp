// The host's listener list: registration and removal, the order and the
// answers of the dispatch, removal and registration from inside a dispatch,
// and the exported registration functions.
#include "sheetkit/database/listeners.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "com/hresult.h"
#include "win/libloader.h"

namespace {

using OvSmCompInterface::OvSmCompEventListener;

// Records its calls in a shared log; answers what the test sets.
class RecordingListener : public OvSmCompEventListener {
 public:
  // The log is held by reference and shared by the listeners of a test, so one sequence shows the
  // order of calls across them. It has to outlive the listener.
  RecordingListener(std::string name, std::vector<std::string>& log) : name_(std::move(name)), log_(log) {}

  // The defaults of this and the next field mean "no answer", so an unconfigured listener is
  // logged and the walk goes on to the next one.
  int resolveAnswer = 0;
  HRESULT findAnswer = E_FAIL;
  bool clearGoOn = false;
  // Runs inside each call, after the entry is logged and before the answer is given, so a test can
  // change the list or throw in the middle of a dispatch.
  std::function<void()> during;

  int resolveFile(IOvSmObjectId*, const OvString& path) override {
    // The length stands for the path in the log: D:\x.dwg has 8 characters and gives "resolve 8".
    record("resolve " + std::to_string(path.length()));
    return resolveAnswer;
  }
  HRESULT findDataFile(IOvSmObjectId*, IOvSmObjectId*, const OvString&, const OvString&, bool isSheet,
                       OvString& dataFile) override {
    record(isSheet ? "find sheet" : "find subset");
    // The out string is written only with S_OK, so with the other answers the caller's string
    // stays as it was.
    if (findAnswer == S_OK) dataFile = u"D:\\s\\a.dst";
    return findAnswer;
  }
  void beforeSave(IOvSmObjectId*, OvArray<IOvSmObjectId*>& objects, bool& goOn) override {
    record("before " + std::to_string(objects.length()));
    if (clearGoOn) goOn = false;
  }
  void afterSave(IOvSmObjectId*, OvArray<IOvSmObjectId*>&, bool success) override {
    record(success ? "after ok" : "after failed");
  }
  void databaseLoaded(IOvSmObjectId*) override { record("loaded"); }
  void databaseLocked(IOvSmObjectId*) override { record("locked"); }
  void databaseUnlocked(IOvSmObjectId*, bool commit) override { record(commit ? "unlocked commit" : "unlocked"); }

 private:
  void record(const std::string& what) {
    log_.push_back(name_ + " " + what);
    if (during) during();
  }
  std::string name_;
  std::vector<std::string>& log_;
};

class ListenerList : public ::testing::Test {
 protected:
  // The list belongs to the process, so a registration left behind would point at a destroyed
  // member and be called in the next test. The tests register a listener at most twice, and
  // removing one that is not registered does nothing, so three rounds clear them all.
  void TearDown() override {
    for (RecordingListener* listener : {&a, &b, &c})
      for (int i = 0; i < 3; ++i) OvSmCompInterface::UnRegisterListener(*listener);
  }
  std::vector<std::string> log;
  RecordingListener a{"A", log}, b{"B", log}, c{"C", log};
};

TEST_F(ListenerList, WithoutListenersEachDispatchGivesItsDefault) {
  OvString dataFile;
  EXPECT_EQ(ovsm::notifyListenersResolve(nullptr, OvString(u"D:\\x.dwg")), 0);
  EXPECT_EQ(ovsm::askListenersOnLoad(nullptr, nullptr, OvString(), OvString(), true, dataFile), E_FAIL);
  OvArray<IOvSmObjectId*> objects;
  EXPECT_TRUE(ovsm::notifyListenersBeforeSave(nullptr, objects));
  // These four have no result to compare; they only have to return with an empty list.
  ovsm::notifyListenersAfterSave(nullptr, objects, true);
  ovsm::notifyListenersDatabaseLoaded(nullptr);
  ovsm::notifyListenersLocked(nullptr);
  ovsm::notifyListenersUnlocked(nullptr, true);
  // A listener that does not override answers as if absent.
  OvSmCompEventListener plain;
  // TearDown does not know this local listener, so the test itself removes it below, before it
  // goes out of scope.
  OvSmCompInterface::RegisterListener(plain);
  EXPECT_EQ(ovsm::notifyListenersResolve(nullptr, OvString()), 0);
  EXPECT_EQ(ovsm::askListenersOnLoad(nullptr, nullptr, OvString(), OvString(), false, dataFile), E_FAIL);
  EXPECT_TRUE(ovsm::notifyListenersBeforeSave(nullptr, objects));
  OvSmCompInterface::UnRegisterListener(plain);
  EXPECT_TRUE(log.empty());
}

TEST_F(ListenerList, ARegistrationCountsEachTimeAndARemovalTakesOneAway) {
  OvSmCompInterface::RegisterListener(a);
  OvSmCompInterface::RegisterListener(b);
  OvSmCompInterface::RegisterListener(a);
  // The walk goes by registrations and not by distinct listeners, so A is called twice, on either
  // side of B.
  ovsm::notifyListenersLocked(nullptr);
  EXPECT_EQ(log, (std::vector<std::string>{"A locked", "B locked", "A locked"}));
  log.clear();
  // The first registration goes; the order of the others stays.
  OvSmCompInterface::UnRegisterListener(a);
  ovsm::notifyListenersUnlocked(nullptr, true);
  // B before A shows which entry went: taking away the last one instead would have left A before
  // B.
  EXPECT_EQ(log, (std::vector<std::string>{"B unlocked commit", "A unlocked commit"}));
  log.clear();
  // Removing a listener that is not registered changes nothing.
  OvSmCompInterface::UnRegisterListener(c);
  ovsm::notifyListenersDatabaseLoaded(nullptr);
  EXPECT_EQ(log, (std::vector<std::string>{"B loaded", "A loaded"}));
}

TEST_F(ListenerList, AsksStopAtTheFirstAnswer) {
  OvSmCompInterface::RegisterListener(a);
  OvSmCompInterface::RegisterListener(b);
  OvSmCompInterface::RegisterListener(c);
  // The two answers differ so the result tells whose it is: A's 0 lets the walk go on, B's 2 ends
  // it, and C's 1 is never asked for.
  b.resolveAnswer = 2;
  c.resolveAnswer = 1;
  EXPECT_EQ(ovsm::notifyListenersResolve(nullptr, OvString(u"D:\\x.dwg")), 2);
  EXPECT_EQ(log, (std::vector<std::string>{"A resolve 8", "B resolve 8"}));
  log.clear();

  // E_FAIL is no answer; S_FALSE is one.
  b.findAnswer = S_FALSE;
  OvString dataFile;
  EXPECT_EQ(ovsm::askListenersOnLoad(nullptr, nullptr, OvString(), OvString(), true, dataFile), S_FALSE);
  EXPECT_EQ(log, (std::vector<std::string>{"A find sheet", "B find sheet"}));
  log.clear();
  b.findAnswer = E_FAIL;
  c.findAnswer = S_OK;
  // A and B both give E_FAIL here, so the walk reaches C, whose S_OK comes back together with the
  // file name it wrote.
  EXPECT_EQ(ovsm::askListenersOnLoad(nullptr, nullptr, OvString(), OvString(), false, dataFile), S_OK);
  EXPECT_EQ(dataFile, OvString(u"D:\\s\\a.dst"));
  log.clear();

  // A listener that clears "go on" stops the save and the walk.
  OvArray<IOvSmObjectId*> objects;
  // One null id is enough, since the recording listeners log only the number of objects.
  objects.append(nullptr);
  b.clearGoOn = true;
  EXPECT_FALSE(ovsm::notifyListenersBeforeSave(nullptr, objects));
  EXPECT_EQ(log, (std::vector<std::string>{"A before 1", "B before 1"}));
  log.clear();
  // Being told has no answer that could stop the walk, so C hears of the failed save although B's
  // refusal kept it from being asked before.
  ovsm::notifyListenersAfterSave(nullptr, objects, false);
  EXPECT_EQ(log, (std::vector<std::string>{"A after failed", "B after failed", "C after failed"}));
}

TEST_F(ListenerList, ChangesMadeInsideADispatchApplyToItsRest) {
  OvSmCompInterface::RegisterListener(a);
  OvSmCompInterface::RegisterListener(b);
  // A removes B and adds C: B is skipped, C is not called this time.
  a.during = [&] {
    // The walk goes over the copy holding A and B. B is in the copy but no longer registered, and
    // C is registered but not in the copy, so neither is called.
    OvSmCompInterface::UnRegisterListener(b);
    OvSmCompInterface::RegisterListener(c);
  };
  OvArray<IOvSmObjectId*> objects;
  EXPECT_TRUE(ovsm::notifyListenersBeforeSave(nullptr, objects));
  EXPECT_EQ(log, (std::vector<std::string>{"A before 0"}));
  log.clear();
  // Left in place, the action would register C a second time during the next dispatch.
  a.during = nullptr;
  ovsm::notifyListenersLocked(nullptr);
  EXPECT_EQ(log, (std::vector<std::string>{"A locked", "C locked"}));
}

TEST_F(ListenerList, AListenerThatThrowsEndsTheDispatchAndLeavesTheList) {
  OvSmCompInterface::RegisterListener(a);
  OvSmCompInterface::RegisterListener(b);
  // The entry is logged before the throw, so the log is cleared below before the second dispatch
  // is checked.
  a.during = [] { throw std::runtime_error("host failure"); };
  EXPECT_THROW(ovsm::notifyListenersLocked(nullptr), std::runtime_error);
  a.during = nullptr;
  log.clear();
  // A second dispatch reaching A and B in order shows that the exception took nothing off the
  // list.
  ovsm::notifyListenersLocked(nullptr);
  EXPECT_EQ(log, (std::vector<std::string>{"A locked", "B locked"}));
}

TEST_F(ListenerList, TheRegistrationFunctionsAreExportedUnderTheirCxxNames) {
  // GetModuleHandleW finds only a module that is already loaded and does not load it, so the test
  // process must have the library in use.
  HMODULE module = GetModuleHandleW(u"sheetkit.dll");
  ASSERT_NE(module, nullptr);
  using Registration = void (*)(OvSmCompEventListener&);
  // GetProcAddress compares the exact string, and the numbers in it are name lengths: 17 for
  // OvSmCompInterface, 16 for RegisterListener, 21 for OvSmCompEventListener. Renaming any of them
  // or changing the parameter type changes the export, and a host that looks it up no longer finds
  // it.
  auto registerListener = reinterpret_cast<Registration>(
      GetProcAddress(module, "_ZN17OvSmCompInterface16RegisterListenerERNS_21OvSmCompEventListenerE"));
  auto unregisterListener = reinterpret_cast<Registration>(
      GetProcAddress(module, "_ZN17OvSmCompInterface18UnRegisterListenerERNS_21OvSmCompEventListenerE"));
  ASSERT_NE(registerListener, nullptr);
  ASSERT_NE(unregisterListener, nullptr);
  // Registering through the exported pointer and dispatching through the linked function shows
  // that both work on the same list. The second dispatch adds no entry, so the exported removal
  // reached it too.
  registerListener(a);
  ovsm::notifyListenersLocked(nullptr);
  unregisterListener(a);
  ovsm::notifyListenersLocked(nullptr);
  EXPECT_EQ(log, (std::vector<std::string>{"A locked"}));
}

}  // namespace
