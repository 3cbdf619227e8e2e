// The outside file watcher: the events of real file changes by number, the
// filter, stopping, failed starts, and delivery only when the thread that
// started the watch pumps.
#include "com/filewatcher.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "com/objbase.h"
#include "standin/com/testing.h"
#include "standin/win/testing.h"
#include "win/fileapi.h"
#include "win/synchapi.h"

namespace {

// Notes calls in order of arrival. The fixture owns it, so its counts are fixed and it must
// outlive the watches that point to it.
class Recorder final : public IOmComFileWatchReactor {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** ppv) override {
    *ppv = this;
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  HRESULT STDMETHODCALLTYPE OnFileChanged(int number) override {
    events.push_back(number);
    threads.push_back(std::this_thread::get_id());
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE OnWatchError(int code) override {
    errors.push_back(code);
    return S_OK;
  }
  std::vector<int> events, errors;
  std::vector<std::thread::id> threads;
};

// Delivers this thread's calls until the time is up. The semaphore starts at 0 and is never
// released, so the wait can only end by timeout and the normal result is RPC_S_CALLPENDING.
HRESULT pump(DWORD milliseconds = 100) {
  HANDLE never = CreateSemaphoreW(nullptr, 0, 1, nullptr);
  DWORD index = 0;
  HRESULT hr = CoWaitForMultipleHandles(COWAIT_DISPATCH_CALLS, milliseconds, 1, &never, &index);
  CloseHandle(never);
  return hr;
}

// Gives each test a fresh folder mapped as drive W:, a watcher made through COM and a recorder.
class FileWatcher : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
    char folder[] = "/tmp/hf_watch_XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    root = folder;
    standin::win::test::mapDrive(u'W', root);
    ASSERT_EQ(CoCreateInstance(CLSID_OmComFileWatcher, nullptr, CLSCTX_INPROC_SERVER, iid_of<IOmComFileWatcher>(),
                               reinterpret_cast<void**>(&watcher)),
              S_OK);
  }
  void TearDown() override {
    // Stopped first, because the hub lives on after the test and would keep pointers to the
    // destroyed recorder, and because removing the folder would raise more events.
    for (ULONG cookie : cookies) watcher->StopWatching(cookie, &recorder, 0xFFFFFFFF);
    if (watcher) watcher->Release();
    standin::win::test::resetPaths();
    std::filesystem::remove_all(root);
    CoUninitialize();
  }
  // Watches W:\f.dst, which need not exist yet, and notes the cookie for TearDown.
  ULONG start(ULONG filter) {
    ULONG cookie = 0;
    BSTR path = SysAllocString(u"W:\\f.dst");
    EXPECT_EQ(watcher->StartWatching(&recorder, path, filter, &cookie), S_OK);
    SysFreeString(path);
    EXPECT_NE(cookie, 0u);
    cookies.push_back(cookie);
    return cookie;
  }
  void write(const std::string& name, const std::string& text) {
    std::ofstream(root + "/" + name, std::ios::binary) << text;
  }
  std::string root;
  IOmComFileWatcher* watcher = nullptr;
  Recorder recorder;
  std::vector<ULONG> cookies;  // stopped at the end (a stopped one again answers E_INVALIDARG)
};

TEST_F(FileWatcher, RealChangesArriveAsTheirEventNumbers) {
  const ULONG cookie = start(93);
  write("f.dst", "one");
  // Pumping after each step delivers its events before the next, so writes of different steps are
  // not merged.
  pump();
  write("other.txt", "not watched");
  write("g.tmp", "two");
  // The replacing rename must arrive as 3. Neither g.tmp nor other.txt has the watched name, so
  // their own events are left out.
  std::filesystem::rename(root + "/g.tmp", root + "/f.dst");
  pump();
  // Moving the file away gives 4; the new name h.dst is not watched.
  std::filesystem::rename(root + "/f.dst", root + "/h.dst");
  pump();
  write("f.dst", "three");
  pump();
  std::filesystem::remove(root + "/f.dst");
  pump();
  // The exact count is left open, since neighbouring writes may or may not be merged. Creation
  // must come first (1) and deletion last (2).
  ASSERT_GE(recorder.events.size(), 5u);
  EXPECT_EQ(recorder.events.front(), 1);
  EXPECT_EQ(recorder.events.back(), 2);
  for (int expected : {3, 4})
    EXPECT_NE(std::find(recorder.events.begin(), recorder.events.end(), expected), recorder.events.end()) << expected;
  EXPECT_EQ(watcher->StopWatching(cookie, &recorder, 0xFFFFFFFF), S_OK);
  EXPECT_EQ(watcher->StopWatching(cookie, &recorder, 0xFFFFFFFF), E_INVALIDARG);
  // After the stop a real write must add nothing.
  const size_t seen = recorder.events.size();
  write("f.dst", "after");
  pump();
  EXPECT_EQ(recorder.events.size(), seen);
}

TEST_F(FileWatcher, AFilterWithoutNamesSeesOnlyWrites) {
  start(FILE_NOTIFY_CHANGE_LAST_WRITE);
  // Creating the file is a name change, which this filter leaves out; only event 3 may come.
  write("f.dst", "made");
  pump();
  for (int event : recorder.events) EXPECT_EQ(event, 3);
}

TEST_F(FileWatcher, CallsComeOnlyToTheWatchingThreadWhenItPumps) {
  start(93);
  std::thread other([&] {
    // Each injection reaches the one watch; the second spells the name in capitals to show that
    // case does not matter.
    EXPECT_EQ(standin::com::test::injectFileWatchEvent(u"W:\\f.dst", 4), 1u);
    EXPECT_EQ(standin::com::test::injectFileWatchError(u"W:\\F.DST", 9), 1u);
    // Pumping here must deliver nothing, as the calls wait in the queue of the thread that started
    // the watch.
    pump();
  });
  other.join();
  EXPECT_TRUE(recorder.events.empty());
  // The queued calls are delivered, yet the result is still a timeout, since delivering calls does
  // not signal a handle.
  EXPECT_EQ(pump(10), RPC_S_CALLPENDING);
  EXPECT_EQ(recorder.events, (std::vector<int>{4}));
  EXPECT_EQ(recorder.errors, (std::vector<int>{9}));
  EXPECT_EQ(recorder.threads.front(), std::this_thread::get_id());
}

TEST_F(FileWatcher, StartsCanFailAndWaitingNeedsHandles) {
  standin::com::test::failFileWatchStarts(1, E_ACCESSDENIED);
  // A nonzero start value shows that a failed start clears the cookie.
  ULONG cookie = 7;
  BSTR path = SysAllocString(u"W:\\f.dst");
  EXPECT_EQ(watcher->StartWatching(&recorder, path, 93, &cookie), E_ACCESSDENIED);
  EXPECT_EQ(cookie, 0u);
  EXPECT_EQ(watcher->StartWatching(nullptr, path, 93, &cookie), E_POINTER);
  SysFreeString(path);
  DWORD index = 0;
  EXPECT_EQ(CoWaitForMultipleHandles(COWAIT_DISPATCH_CALLS, 0, 0, nullptr, &index), RPC_E_NO_SYNC);
  // The count of 1 makes the semaphore signalled from the start, so even an infinite wait returns
  // at once.
  HANDLE signalled = CreateSemaphoreW(nullptr, 1, 1, nullptr);
  EXPECT_EQ(CoWaitForMultipleHandles(COWAIT_DISPATCH_CALLS, INFINITE, 1, &signalled, &index), S_OK);
  EXPECT_EQ(index, 0u);
  CloseHandle(signalled);
}

}  // namespace
