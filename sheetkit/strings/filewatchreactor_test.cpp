// The file-watch reactor and the database's sinks: cookies and their order,
// a sink that leaves while it is called, the two watchers a sink starts,
// the reactor's set-up rules, its events for the lock file and the data
// file (deferred while the lock file is taken, per database), a data file
// written back after it was deleted, the separate-file branches, and
// delivery on the watching thread only.
#include "sheetkit/strings/filewatchreactor.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "com/objbase.h"
#include "sheetkit/database/database_testkit.h"
#include "standin/com/testing.h"
#include "win/synchapi.h"

namespace {

using testkit::RecordingSink;
namespace comtest = standin::com::test;

// Delivers the watcher's queued calls on this thread.
void pump(DWORD milliseconds = 50) {
  HANDLE never = CreateSemaphoreW(nullptr, 0, 1, nullptr);
  DWORD index = 0;
  CoWaitForMultipleHandles(COWAIT_DISPATCH_CALLS, milliseconds, 1, &never, &index);
  CloseHandle(never);
}

class Watching : public testkit::DatabaseFixture {
 protected:
  CComPtr<IUnknown> me = holder();
  // An opened database with a sink: both watchers run.
  CComPtr<IOvSmDatabase> watched(const std::u16string& name, CComPtr<RecordingSink>& sink) {
    written(name, me);
    CComPtr<IOvSmDatabase> database = opened(name);
    sink = RecordingSink::create();
    LONG cookie = 0;
    EXPECT_EQ(database->RegisterEventSink(sink, &cookie), S_OK);
    return database;
  }
  static CComPtr<IOvSmFileWatchReactor> reactor() {
    CComPtr<IOvSmFileWatchReactor> made;
    EXPECT_EQ(ovsm::createModuleObject(CLSID_OvSmFileWatchReactor, iid_of<IOvSmFileWatchReactor>(),
                                       reinterpret_cast<void**>(&made)),
              S_OK);
    return made;
  }
};

TEST_F(Watching, CookiesReuseTheFirstEmptySlotAndSinksAreCalledInSlotOrder) {
  CComPtr<RecordingSink> a;
  CComPtr<IOvSmDatabase> database = watched(u"s.dst", a);
  CComPtr<RecordingSink> b = RecordingSink::create(), c = RecordingSink::create();
  std::vector<std::string> order;
  a->onEvent = [&](LONG) { order.push_back("a"); };
  b->onEvent = [&](LONG) { order.push_back("b"); };
  c->onEvent = [&](LONG) { order.push_back("c"); };
  EXPECT_EQ(registerSink(database, b), 2);
  EXPECT_EQ(database->UnregisterEventSink(1), S_OK);
  EXPECT_EQ(registerSink(database, c), 1);
  EXPECT_EQ(database->NotifyEventSinks(21, database), S_OK);
  EXPECT_EQ(order, (std::vector<std::string>{"c", "b"}));
  for (LONG bad : {0L, 3L, -1L}) EXPECT_EQ(database->UnregisterEventSink(bad), E_INVALIDARG) << bad;
  EXPECT_EQ(database->UnregisterEventSink(2), S_OK);
  EXPECT_EQ(database->UnregisterEventSink(2), E_INVALIDARG);
  a->onEvent = c->onEvent = nullptr;
}

TEST_F(Watching, ASinkThatUnregistersItselfMidNotificationEndsItsOwnCallsOnly) {
  CComPtr<RecordingSink> first;
  CComPtr<IOvSmDatabase> database = watched(u"m.dst", first);
  CComPtr<RecordingSink> second = RecordingSink::create(), third = RecordingSink::create();
  const LONG secondCookie = registerSink(database, second);
  const LONG thirdCookie = registerSink(database, third);
  first->onEvent = [&](LONG) { database->UnregisterEventSink(1); };
  // The second removes the third, which is then not called.
  second->onEvent = [&](LONG) { database->UnregisterEventSink(thirdCookie); };
  EXPECT_EQ(database->NotifyEventSinks(21, database), S_OK);
  EXPECT_EQ(first->codes.size(), 1u);
  EXPECT_EQ(second->codes.size(), 1u);
  EXPECT_TRUE(third->codes.empty());
  first.Release();  // only the slot's reference was left: it has gone
  EXPECT_EQ(database->NotifyEventSinks(21, database), S_OK);
  EXPECT_EQ(second->codes.size(), 2u);
  EXPECT_EQ(secondCookie, 2);
  second->onEvent = nullptr;
}

TEST_F(Watching, ASinkStartsTwoWatchersWithFilter93AndClearStopsThem) {
  CComPtr<RecordingSink> sink;
  CComPtr<IOvSmDatabase> database = watched(u"w.dst", sink);
  auto watches = comtest::fileWatches();
  ASSERT_EQ(watches.size(), 2u);
  EXPECT_EQ(watches[0].path, path(u"w.dst"));
  EXPECT_EQ(watches[1].path, path(u"w.dbl"));
  EXPECT_EQ(watches[0].filter, 93u);
  EXPECT_EQ(watches[1].filter, 93u);
  EXPECT_EQ(database->Clear(), S_OK);
  EXPECT_TRUE(comtest::fileWatches().empty());
}

TEST_F(Watching, AWatchThatCannotStartIsReportedAndTheSinkKept) {
  written(u"f.dst", me);
  CComPtr<IOvSmDatabase> database = opened(u"f.dst");
  CComPtr<RecordingSink> sink = RecordingSink::create();
  comtest::failFileWatchStarts(1, E_ACCESSDENIED);
  LONG cookie = 0;
  EXPECT_EQ(database->RegisterEventSink(sink, &cookie), E_ACCESSDENIED);
  EXPECT_EQ(cookie, 1);
  EXPECT_EQ(database->NotifyEventSinks(21, database), S_OK);
  EXPECT_EQ(sink->codes, (std::vector<LONG>{21}));
  // The status sets the missing watcher up again.
  EXPECT_EQ(status(database), 0);
  EXPECT_EQ(comtest::fileWatches().size(), 2u);
}

TEST_F(Watching, TheReactorsSetUpRules) {
  CComPtr<RecordingSink> sink;
  CComPtr<IOvSmDatabase> database = watched(u"r.dst", sink);
  CComPtr<IOvSmFileWatchReactor> fresh = reactor();
  EXPECT_EQ(fresh->StopWatching(), S_FALSE);
  EXPECT_EQ(fresh->StartWatching(), E_POINTER);
  EXPECT_EQ(fresh->Init(nullptr, VARIANT_FALSE, CComBSTR(u"x"), 93), E_POINTER);
  EXPECT_EQ(fresh->Init(database, VARIANT_FALSE, CComBSTR(u""), 93), E_POINTER);
  EXPECT_EQ(fresh->GetLastWatchError(nullptr), E_POINTER);
  CComBSTR file(path(u"r.dst").c_str());
  ASSERT_EQ(fresh->Init(database, VARIANT_FALSE, file, 93), S_OK);
  EXPECT_EQ(fresh->Init(database, VARIANT_FALSE, file, 93), E_FAIL);
  ASSERT_EQ(fresh->StartWatching(), S_OK);
  EXPECT_EQ(fresh->StartWatching(), E_FAIL);
  EXPECT_EQ(fresh->OnWatchError(7), S_OK);
  int error = 0;
  ASSERT_EQ(fresh->GetLastWatchError(&error), S_OK);
  EXPECT_EQ(error, 7);
  EXPECT_EQ(sink->codes, (std::vector<LONG>{18}));
  EXPECT_EQ(fresh->StopWatching(), S_OK);
  EXPECT_EQ(fresh->StopWatching(), S_FALSE);
  ASSERT_EQ(fresh->StartWatching(), S_OK);
  ASSERT_EQ(fresh->GetLastWatchError(&error), S_OK);
  EXPECT_EQ(error, 0);
}

TEST_F(Watching, ADataChangeWhileTheLockFileIsTakenWaitsForItsRelease) {
  CComPtr<RecordingSink> sink;
  CComPtr<IOvSmDatabase> database = watched(u"d.dst", sink);
  CComPtr<RecordingSink> otherSink;
  CComPtr<IOvSmDatabase> other = watched(u"o.dst", otherSink);
  comtest::injectFileWatchEvent(path(u"d.dbl"), 1);
  pump();
  EXPECT_EQ(sink->codes, (std::vector<LONG>{19}));
  comtest::injectFileWatchEvent(path(u"d.dbl"), 3);
  comtest::injectFileWatchEvent(path(u"d.dst"), 3);
  pump();
  EXPECT_EQ(sink->codes, (std::vector<LONG>{19}));
  // The other database's data change is its own and not deferred.
  comtest::injectFileWatchEvent(path(u"o.dst"), 3);
  pump();
  EXPECT_EQ(otherSink->codes, (std::vector<LONG>{21}));
  comtest::injectFileWatchEvent(path(u"d.dbl"), 2);
  pump();
  EXPECT_EQ(sink->codes, (std::vector<LONG>{19, 21, 20}));
  comtest::injectFileWatchEvent(path(u"o.dbl"), 2);
  pump();
  EXPECT_EQ(otherSink->codes, (std::vector<LONG>{21}));
}

TEST_F(Watching, ADeletedDataFileIsWrittenBackAndAReplacementSavesNothing) {
  CComPtr<RecordingSink> sink;
  CComPtr<IOvSmDatabase> database = watched(u"g.dst", sink);
  const std::string stored = testkit::readFile(host("g.dst"));
  std::filesystem::remove(host("g.dst"));
  pump(200);
  ASSERT_TRUE(std::filesystem::exists(host("g.dst")));
  EXPECT_EQ(ovsm::datafile::unscrambled(stored).size(),
            ovsm::datafile::unscrambled(testkit::readFile(host("g.dst"))).size());
  ASSERT_FALSE(sink->codes.empty());
  EXPECT_EQ(sink->codes.front(), 21);
  // Another program's replacement is a change, not a loss: nothing is saved.
  sink->codes.clear();
  std::ofstream(host("g.tmp"), std::ios::binary) << stored;
  std::filesystem::rename(host("g.tmp"), host("g.dst"));
  const auto written = std::filesystem::last_write_time(host("g.dst"));
  pump(200);
  EXPECT_EQ(std::filesystem::last_write_time(host("g.dst")), written);
  ASSERT_FALSE(sink->codes.empty());
  EXPECT_EQ(sink->codes.front(), 21);
}

TEST_F(Watching, ALockFileEventDoesNothingWhileThisDatabaseHoldsTheLock) {
  CComPtr<RecordingSink> sink;
  CComPtr<IOvSmDatabase> database = watched(u"h.dst", sink);
  ASSERT_EQ(database->Lock(me), S_OK);
  pump(200);  // our own lock file appeared
  sink->codes.clear();
  comtest::injectFileWatchEvent(path(u"h.dbl"), 4);
  pump();
  EXPECT_TRUE(sink->codes.empty());
  ASSERT_EQ(database->Unlock(me, VARIANT_FALSE), OvSmHResult::S_RELOADED);
}

TEST_F(Watching, EventsOfAnotherThreadArriveOnlyOnTheWatchingThread) {
  CComPtr<RecordingSink> sink;
  CComPtr<IOvSmDatabase> database = watched(u"t.dst", sink);
  std::thread other([&] {
    comtest::injectFileWatchEvent(path(u"t.dst"), 3);
    comtest::injectFileWatchError(path(u"t.dbl"), 5);
    pump();  // nothing is delivered on a thread that did not start the watch
  });
  other.join();
  EXPECT_TRUE(sink->codes.empty());
  pump();
  EXPECT_EQ(sink->codes, (std::vector<LONG>{21, 18}));
}

// The separate-file branches, on a test database answering the lock status.
class SeparateWatching : public testkit::DatabaseFixture {};

TEST_F(SeparateWatching, TheSeparateFileBranchesLookAtTheLockStatus) {
  CComPtr<IOvSmDatabase> database = newDatabase();
  auto* test = impl(database);
  test->separateDataFiles = true;
  test->fileName = path(u"sep.dst");
  CComPtr<IOvSmFileWatchReactor> lock;
  ASSERT_EQ(ovsm::createModuleObject(CLSID_OvSmFileWatchReactor, iid_of<IOvSmFileWatchReactor>(),
                                     reinterpret_cast<void**>(&lock)),
            S_OK);
  ASSERT_EQ(lock->Init(database, VARIANT_TRUE, CComBSTR(path(u"sep.dbl").c_str()), 93), S_OK);
  // The test database answers no event sinks; the branches that notify fail.
  EXPECT_EQ(lock->OnFileChanged(1), E_NOTIMPL);
  test->lockStatus = 1;
  EXPECT_EQ(lock->OnFileChanged(3), S_OK);
  EXPECT_EQ(lock->OnFileChanged(4), S_OK);
  EXPECT_EQ(lock->OnFileChanged(5), S_OK);
}

}  // namespace
