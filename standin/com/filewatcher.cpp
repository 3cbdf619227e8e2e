// The outside file watcher, installed with COM: one inotify watch per watched
// folder, read by a thread of its own, whose events are queued for the
// thread that started each watch and delivered when that thread pumps
// (CoWaitForMultipleHandles with COWAIT_DISPATCH_CALLS).
#include "com/filewatcher.h"

#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "com/objbase.h"
#include "standin/com/classes.h"
#include "standin/com/filewatch_testing.h"
#include "standin/common/text.h"
#include "standin/win/kernel32/files/filepath.h"
#include "win/fileapi.h"
#include "win/synchapi.h"

namespace {

// Filter bits grouped by the kind of change they let through; eventOf tests each change against
// these groups.
constexpr ULONG kNameBits = FILE_NOTIFY_CHANGE_FILE_NAME;
constexpr ULONG kWriteBits = FILE_NOTIFY_CHANGE_SIZE | FILE_NOTIFY_CHANGE_LAST_WRITE;
constexpr ULONG kAttributeBits = FILE_NOTIFY_CHANGE_ATTRIBUTES;
// The same mask serves every folder, whatever the filter of the watch. Adding a watch for a folder
// already watched returns the same descriptor and replaces its mask, so a mask per filter would
// change what earlier watches see.
constexpr uint32_t kFolderMask =
    IN_CREATE | IN_DELETE | IN_MODIFY | IN_ATTRIB | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF;

// One started watch. Its sink reference is taken in Hub::start and given back in Hub::stop; calls
// go to the thread recorded here.
struct Watch {
  ULONG cookie;
  IOmComFileWatchReactor* sink;  // counted
  std::thread::id thread;
  std::string folder;   // host folder
  std::string name;     // host file name
  std::u16string path;  // full Windows path
  ULONG filter;
  // Shared by all watches of the same folder, so it does not identify a watch; the cookie does.
  int descriptor;
};

// A call waiting for delivery. It names its watch by cookie and not by pointer, since the watch
// may be stopped before the call is delivered.
struct Call {
  ULONG cookie;
  bool error;
  int value;
};

// Holds all watches and the calls queued per thread. The reader thread turns inotify events into
// queued calls, and dispatch makes them on the thread that started the watch. Sinks are called and
// released only with mutex_ free, because they may call back into the hub and the mutex is not
// recursive.
class Hub {
 public:
  static Hub& instance() {
    static Hub* hub = new Hub;  // the reader thread may run while the process exits
    return *hub;
  }

  HRESULT start(IOmComFileWatchReactor* sink, BSTR path, ULONG filter, ULONG* cookie) {
    if (!sink || !path || !cookie) return E_POINTER;
    *cookie = 0;
    std::lock_guard lock(mutex_);
    // Comes after the argument check, so a call with a null argument does not use up an injected
    // failure.
    if (pendingStartFailures_ > 0) {
      --pendingStartFailures_;
      return startFailure_;
    }
    standin::win::ResolvedPath where;
    if (DWORD error = standin::win::resolvePath(path, where)) return HRESULT_FROM_WIN32(error);
    size_t slash = where.host.find_last_of('/');
    // Splits the host path at its last slash: "/a/f" gives "/a" and "f". For "/f" the slash is at
    // 0 and the folder must be "/", not an empty string.
    std::string folder = slash == 0 ? "/" : where.host.substr(0, slash);
    if (!ensureReader()) return E_FAIL;
    // The folder is watched and not the file, so the file may be missing at first, and may be
    // deleted, replaced by a rename and made again without losing the watch. Only the folder has
    // to exist.
    int descriptor = inotify_add_watch(fd_, folder.c_str(), kFolderMask);
    if (descriptor < 0) return HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND);
    // Taken only once nothing below returns an error, so the failure paths above have no reference
    // to give back.
    sink->AddRef();
    Watch watch{
        nextCookie_++, sink,      std::this_thread::get_id(), folder, where.host.substr(slash + 1), where.windows,
        filter,        descriptor};
    watches_.push_back(watch);
    *cookie = watch.cookie;
    return S_OK;
  }

  // The cookie alone finds the watch; the sink argument is not used. Calls still queued for the
  // watch are dropped later by dispatch.
  HRESULT stop(ULONG cookie, IOmComFileWatchReactor*) {
    IOmComFileWatchReactor* released = nullptr;
    {
      std::lock_guard lock(mutex_);
      auto it = findWatch(cookie);
      if (it == watches_.end()) return E_INVALIDARG;
      released = it->sink;
      int descriptor = it->descriptor;
      watches_.erase(it);
      bool shared = false;
      for (const Watch& other : watches_) shared |= other.descriptor == descriptor;
      // Descriptors are per folder: the last watch of a folder removes it.
      if (!shared) inotify_rm_watch(fd_, descriptor);
    }
    // Outside the lock, since the last release may run the sink's own code.
    released->Release();
    return S_OK;
  }

  // Delivers the calls queued for this thread; true when any was made.
  bool dispatch() {
    bool any = false;
    for (;;) {
      Call call;
      IOmComFileWatchReactor* sink = nullptr;
      {
        // The lock is taken anew for each call, so calls queued while a sink runs are delivered in
        // the same loop.
        std::lock_guard lock(mutex_);
        auto& queue = queues_[std::this_thread::get_id()];
        if (queue.empty()) return any;
        call = queue.front();
        queue.pop_front();
        auto it = findWatch(call.cookie);
        if (it == watches_.end()) continue;  // stopped since
        sink = it->sink;
        // Keeps the sink alive through the call even if the watch is stopped meanwhile, by the
        // sink itself or by another thread.
        sink->AddRef();
      }
      any = true;
      if (call.error)
        sink->OnWatchError(call.value);
      else
        sink->OnFileChanged(call.value);
      sink->Release();
    }
  }

  // Waits up to `milliseconds` of real time for a call queued for this thread.
  void waitForCalls(int milliseconds) {
    std::unique_lock lock(mutex_);
    // The predicate returns at once if calls are already waiting. It is also needed because the
    // condition variable is shared: a call for another thread wakes this one too.
    arrived_.wait_for(lock, std::chrono::milliseconds(milliseconds),
                      [&] { return !queues_[std::this_thread::get_id()].empty(); });
  }

  // Queues an event or an error for every watch of the path.
  size_t inject(std::u16string_view path, bool error, int value) {
    standin::win::ResolvedPath where;
    std::u16string copy(path);
    if (standin::win::resolvePath(copy.c_str(), where) != 0) return 0;
    std::lock_guard lock(mutex_);
    size_t count = 0;
    for (const Watch& watch : watches_) {
      // Matches by host path or, ignoring case, by full Windows path, so "W:\F.DST" reaches a
      // watch of "W:\f.dst".
      if (watch.folder + "/" + watch.name != where.host && !standin::equalNoCase(watch.path, where.windows)) continue;
      // Goes straight to the queue: injected events are not tested against the watch's filter.
      queue(watch, error, value);
      ++count;
    }
    return count;
  }

  void failStarts(int count, HRESULT result) {
    std::lock_guard lock(mutex_);
    pendingStartFailures_ = count;
    startFailure_ = result;
  }

  std::vector<standin::com::test::FileWatchRecord> records() {
    std::lock_guard lock(mutex_);
    std::vector<standin::com::test::FileWatchRecord> out;
    for (const Watch& watch : watches_) out.push_back({watch.path, watch.filter});
    return out;
  }

 private:
  // Needs mutex_ held; the iterator is good only until watches_ changes.
  std::vector<Watch>::iterator findWatch(ULONG cookie) {
    for (auto it = watches_.begin(); it != watches_.end(); ++it)
      if (it->cookie == cookie) return it;
    return watches_.end();
  }

  // Coalesces a write into one still waiting.
  void queue(const Watch& watch, bool error, int value) {
    // Needs mutex_ held. Only the last waiting call is compared, which keeps the order of events:
    // 3, 3 becomes one 3, but 3, 2, 3 stays as it is. Errors are never merged.
    auto& pending = queues_[watch.thread];
    if (!error && value == 3 && !pending.empty() && pending.back().cookie == watch.cookie && !pending.back().error &&
        pending.back().value == 3)
      return;
    pending.push_back({watch.cookie, error, value});
    arrived_.notify_all();
  }

  // Called with mutex_ held, so only one reader is ever started. fd_ is set before the thread
  // begins and does not change afterwards, which lets the reader use it without the lock. After a
  // failure fd_ stays negative and the next start tries again.
  bool ensureReader() {
    if (fd_ >= 0) return true;
    fd_ = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    if (fd_ < 0) return false;
    std::thread([this] { read(); }).detach();
    return true;
  }

  // The event number of a change, 0 when the filter leaves it out.
  static int eventOf(uint32_t mask, bool named, ULONG filter) {
    // The folder itself is gone or moved: this concerns each of its watches, whatever the name or
    // filter.
    if (mask & (IN_DELETE_SELF | IN_MOVE_SELF)) return 5;
    if (!named) return 0;
    if ((mask & IN_CREATE) && (filter & kNameBits)) return 1;
    if ((mask & IN_DELETE) && (filter & kNameBits)) return 2;
    if ((mask & IN_MOVED_FROM) && (filter & kNameBits)) return 4;
    // A file moved onto the watched name counts as a change (3), not as a creation. It passes with
    // either name or write bits, so saving through a temporary file and a rename is noticed.
    if ((mask & IN_MOVED_TO) && (filter & (kNameBits | kWriteBits))) return 3;
    if ((mask & IN_MODIFY) && (filter & kWriteBits)) return 3;
    if ((mask & IN_ATTRIB) && (filter & kAttributeBits)) return 3;
    return 0;
  }

  void read() {
    // Aligned because the bytes are read in place as inotify_event records.
    alignas(inotify_event) char buffer[16 * 1024];
    for (;;) {
      pollfd wait{fd_, POLLIN, 0};
      // Waits without the lock, so watches can be started and stopped while nothing happens.
      // Interrupted or empty reads just go round again.
      if (poll(&wait, 1, -1) <= 0) continue;
      ssize_t got = ::read(fd_, buffer, sizeof buffer);
      if (got <= 0) continue;
      std::lock_guard lock(mutex_);
      for (char* at = buffer; at < buffer + got;) {
        auto* event = reinterpret_cast<inotify_event*>(at);
        // Records vary in length: len counts the name with its zero padding. Building the string
        // from the C string below drops that padding.
        at += sizeof(inotify_event) + event->len;
        std::string name = event->len ? std::string(event->name) : std::string();
        for (const Watch& watch : watches_) {
          if (watch.descriptor != event->wd) continue;
          // The host tells names apart by case, but Windows paths do not, so the comparison
          // ignores it.
          const bool named =
              !name.empty() && standin::equalNoCase(standin::fromUtf8(name), standin::fromUtf8(watch.name));
          // One event may be queued for several watches, each by its own filter.
          if (int number = eventOf(event->mask, named, watch.filter)) queue(watch, false, number);
        }
      }
    }
  }

  std::mutex mutex_;
  std::condition_variable arrived_;
  int fd_ = -1;
  ULONG nextCookie_ = 1;
  std::vector<Watch> watches_;
  std::map<std::thread::id, std::deque<Call>> queues_;
  int pendingStartFailures_ = 0;
  HRESULT startFailure_ = E_FAIL;
};

// A counted front for the hub that holds no watches itself: releasing it stops none, and a watch
// can be stopped through another FileWatcher.
class FileWatcher final : public IOmComFileWatcher {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (!IsEqualIID(riid, IID_IUnknown) && !IsEqualIID(riid, iid_of<IOmComFileWatcher>())) return E_NOINTERFACE;
    *ppv = static_cast<IOmComFileWatcher*>(this);
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override {
    ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }
  HRESULT STDMETHODCALLTYPE StartWatching(IOmComFileWatchReactor* sink, BSTR path, ULONG filter,
                                          ULONG* cookie) override {
    return Hub::instance().start(sink, path, filter, cookie);
  }
  HRESULT STDMETHODCALLTYPE StopWatching(ULONG cookie, IOmComFileWatchReactor* sink, ULONG) override {
    return Hub::instance().stop(cookie, sink);
  }

 private:
  // Starts at one, the creator's reference, which CreateInstance gives back.
  std::atomic<ULONG> references_{1};
};

// The class object is a static that is never deleted, so its counts are fixed values.
class WatcherFactory final : public IClassFactory {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (!IsEqualIID(riid, IID_IUnknown) && !IsEqualIID(riid, IID_IClassFactory)) return E_NOINTERFACE;
    *ppv = static_cast<IClassFactory*>(this);
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    auto* watcher = new FileWatcher;
    HRESULT hr = watcher->QueryInterface(riid, ppv);
    // Drops the creation reference. After a successful QueryInterface the caller's remains; after
    // a failed one this deletes the watcher.
    watcher->Release();
    return hr;
  }
  HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }
};

// Must stand before registration: statics of one source file are constructed in order, and
// registration hands out this object.
WatcherFactory factory;

struct Registration {
  Registration() { standin::com::registerClassObject(CLSID_OmComFileWatcher, u"OmCom.FileWatcher.1", &factory); }
} registration;

}  // namespace

HRESULT CoWaitForMultipleHandles(DWORD dwFlags, DWORD dwTimeout, ULONG cHandles, LPHANDLE pHandles, LPDWORD lpdwindex) {
  if (!lpdwindex || (cHandles > 0 && !pHandles)) return E_INVALIDARG;
  if (cHandles == 0) return RPC_E_NO_SYNC;
  *lpdwindex = 0;
  Hub& hub = Hub::instance();
  // The timeout is counted in rounds of 10 ms of waiting for calls.
  for (DWORD waited = 0;; waited += 10) {
    // Calls are made before the handles are tested, so a handle signalled by a sink is seen in the
    // same round.
    if (dwFlags & COWAIT_DISPATCH_CALLS) hub.dispatch();
    for (ULONG i = 0; i < cHandles; ++i) {
      // The lowest signalled index wins. The test is a real wait, so it takes a count from a
      // semaphore.
      if (WaitForSingleObject(pHandles[i], 0) == WAIT_OBJECT_0) {
        *lpdwindex = i;
        return S_OK;
      }
    }
    // Checked after the work of the round, so a timeout of 0 still delivers calls and tests the
    // handles once. A timeout of 25 ends in the round where waited is 30.
    if (dwTimeout != INFINITE && waited >= dwTimeout) return RPC_S_CALLPENDING;
    hub.waitForCalls(10);
  }
}

namespace standin::com::test {

size_t injectFileWatchEvent(std::u16string_view path, int eventNumber) {
  return Hub::instance().inject(path, false, eventNumber);
}
size_t injectFileWatchError(std::u16string_view path, int errorCode) {
  return Hub::instance().inject(path, true, errorCode);
}
void failFileWatchStarts(int count, HRESULT result) { Hub::instance().failStarts(count, result); }
std::vector<FileWatchRecord> fileWatches() { return Hub::instance().records(); }

}  // namespace standin::com::test
