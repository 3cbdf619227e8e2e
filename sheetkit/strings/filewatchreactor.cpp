/*
 * Connects the outside file watcher to a database's event sinks. Init binds a reactor to a
 * database and a path, StartWatching registers it with the watcher, and the watcher's callbacks
 * then look the database up again and notify its sinks. The reactors of one database share a
 * FileWatchState, through which a lock file event seen by one holds back a data change seen by the
 * other. A reactor can be stopped and started again without a new Init.
 */
#include "sheetkit/strings/filewatchreactor.h"

#include <map>
#include <memory>

#include "com/objbase.h"
#include "sheetkit/persistence/comfailure.h"
#include "sheetkit/strings/netpath.h"
#include "win/wstring.h"

using ovsm::check;
using ovsm::checkPointer;
using ovsm::guarded;

namespace {

// The events of the outside watcher.
enum WatchEvent { kAppeared = 1, kDeleted = 2, kWritten = 3, kRenamedAway = 4, kFolderGone = 5 };
// The database's events the reactor sends.
constexpr LONG kWatchError = 18, kLockTaken = 19, kLockReleased = 20, kDataChanged = 21;

// Used only on the threads of the databases (single-threaded objects).
std::map<IOvSmDatabase*, std::unique_ptr<FileWatchState>>& watchStates() {
  // Allocated and never deleted, so the map still exists for objects that are released while the
  // process shuts down.
  static auto* states = new std::map<IOvSmDatabase*, std::unique_ptr<FileWatchState>>;
  return *states;
}

}  // namespace

// Creates the state on first use. The reference stays good while other databases are added, but
// only until forgetFileWatchState is called for this one. The key holds no reference on the
// database, so a state left behind would pass its flags to a later database at the same address.
FileWatchState& fileWatchStateOf(IOvSmDatabase* database) {
  auto& slot = watchStates()[database];
  if (!slot) slot = std::make_unique<FileWatchState>();
  return *slot;
}

void forgetFileWatchState(IOvSmDatabase* database) { watchStates().erase(database); }

void COvSmFileWatchReactor::FinalRelease() {
  // Must come first, since stopping still needs the watcher and the cookie.
  StopWatching();
  databaseId_.Release();
  watcher_.Release();
}

// Undoes a failed Init. With watcher_ empty again, Init may be tried once more.
void COvSmFileWatchReactor::unbind() {
  watcher_.Release();
  cookie_ = 0;
  path_[0] = 0;
}

HRESULT STDMETHODCALLTYPE COvSmFileWatchReactor::Init(IOvSmDatabase* database, VARIANT_BOOL lockFileMode, BSTR path,
                                                      ULONG filter) {
  // A held watcher marks the reactor as bound; StopWatching keeps it, so a second Init is refused
  // even after a stop.
  if (watcher_) return E_FAIL;
  if (!database || !path || SysStringLen(path) == 0) return E_POINTER;
  HRESULT hr = guarded([&] {
    databaseId_.Release();
    // Only the id object is kept. Each event asks it for the database, and an event for a database
    // that is no longer found ends in S_FALSE.
    check(database->GetObjectId(&databaseId_));
    checkPointer(databaseId_.p);
    WCHAR canonical[kPathBufferSize];
    makePath(canonical, canonicalPath(OmString(path)).c_str(), nullptr, nullptr);
    wcscpy_s(path_, canonical);
    filter_ = filter;
    lockFileMode_ = lockFileMode == VARIANT_TRUE;
    if (lockFileMode_) {
      CComBSTR fileName;
      check(database->GetFileName(&fileName));
      if (fileName.Length() == 0) return E_POINTER;
    }
    return check(CoCreateInstance(CLSID_OmComFileWatcher, nullptr, CLSCTX_INPROC_SERVER, iid_of<IOmComFileWatcher>(),
                                  reinterpret_cast<void**>(&watcher_)));
  });
  if (FAILED(hr)) unbind();
  return hr;
}

HRESULT STDMETHODCALLTYPE COvSmFileWatchReactor::StartWatching() {
  if (cookie_ != 0) return E_FAIL;
  if (!watcher_ || !databaseId_) return E_POINTER;
  return guarded([&] {
    CComPtr<IOvSmDatabase> database;
    check(databaseId_->GetDatabase(&database));
    checkPointer(database.p);
    // Starts from the present lock status, so a lock taken before the watch began already defers
    // data changes and is not announced as new.
    if (lockFileMode_) {
      LONG status = 0;
      database->GetLockStatus(&status);
      fileWatchStateOf(database).lockFileBusy = status != 0;
    }
    if (!path_[0]) return E_POINTER;
    CComBSTR path(path_);
    check(watcher_->StartWatching(this, path, filter_, &cookie_));
    lastError_ = 0;
    return S_OK;
  });
}

HRESULT STDMETHODCALLTYPE COvSmFileWatchReactor::StopWatching() {
  // A zero cookie means that no watch is running; stopping then is harmless and answers S_FALSE.
  if (cookie_ == 0) return S_FALSE;
  if (!watcher_) return E_POINTER;
  watcher_->StopWatching(cookie_, this, 0xFFFFFFFF);
  cookie_ = 0;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE COvSmFileWatchReactor::GetLastWatchError(int* error) {
  if (!error) return E_POINTER;
  *error = lastError_;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE COvSmFileWatchReactor::OnWatchError(int errorCode) {
  // Stored before the database is looked up, so GetLastWatchError can tell it even when no sink
  // could be notified.
  lastError_ = errorCode;
  if (!databaseId_) return E_POINTER;
  CComPtr<IOvSmDatabase> database;
  if (FAILED(databaseId_->GetDatabase(&database)) || !database) return S_FALSE;
  return database->NotifyEventSinks(kWatchError, database);
}

HRESULT STDMETHODCALLTYPE COvSmFileWatchReactor::OnFileChanged(int eventNumber) {
  if (!databaseId_) return E_POINTER;
  return guarded([&] { return onChange(eventNumber); });
}

HRESULT COvSmFileWatchReactor::onChange(int event) {
  CComPtr<IOvSmDatabase> database;
  if (FAILED(databaseId_->GetDatabase(&database)) || !database) return S_FALSE;
  auto send = [&](LONG code) { check(database->NotifyEventSinks(code, database)); };
  CComQIPtr<IOvSmDatabase_Internal2> internal(database);
  VARIANT_BOOL separate = VARIANT_FALSE;
  // Without the internal interface the database counts as one without separate data files.
  if (internal) check(internal->GetUseSeparateDataFiles(&separate));
  auto lockStatus = [&] {
    LONG status = 0;
    database->GetLockStatus(&status);
    return status;
  };
  auto changedOnDisk = [&] {
    VARIANT_BOOL changed = VARIANT_FALSE;
    return internal && SUCCEEDED(internal->GetChangedOnDisk(&changed)) && changed == VARIANT_TRUE;
  };
  FileWatchState& state = fileWatchStateOf(database);

  // This branch uses neither the shared state nor lockFileMode_; a rename or a lost folder sends
  // nothing here.
  if (separate == VARIANT_TRUE) {
    if (event == kAppeared) {
      send(kLockTaken);
    } else if (event == kWritten) {
      if (lockStatus() != 1 && changedOnDisk()) send(kDataChanged);
    } else if (event == kDeleted) {
      if (changedOnDisk()) send(kDataChanged);
      send(kLockReleased);
    }
    return S_OK;
  }
  if (lockFileMode_) {
    if (event == kAppeared || event == kWritten) {
      // Creating and then writing the lock file gives events 1 and 3 but only one kLockTaken.
      if (!state.lockFileBusy) {
        state.lockFileBusy = true;
        send(kLockTaken);
      }
      return S_OK;
    }
    // A deletion counts as the release without a further question; any other event left here, such
    // as a rename, counts only when the lock status is 0.
    if (event != kDeleted && lockStatus() != 0) return S_OK;
    if (state.lockFileBusy) {
      // Both flags are cleared before their events go out, so a failing send does not leave them
      // set. Lock taken, data written, lock file deleted reaches the sinks as 19, 21, 20.
      state.lockFileBusy = false;
      if (state.dataChangeDeferred) {
        state.dataChangeDeferred = false;
        send(kDataChanged);
      }
      send(kLockReleased);
    }
    return S_OK;
  }
  // The data file went, was renamed away or lost its folder: the database
  // writes it back (what it does is its own business).
  if (event == kDeleted || event == kRenamedAway || event == kFolderGone) {
    CComQIPtr<IOvSmDatabase_Internal> save(database);
    if (save) save->Save();
  }
  // However many data changes arrive while the lock file is taken, one flag records them and one
  // kDataChanged follows on release.
  if (state.lockFileBusy) {
    state.dataChangeDeferred = true;
  } else {
    send(kDataChanged);
    state.dataChangeDeferred = false;
  }
  return S_OK;
}
