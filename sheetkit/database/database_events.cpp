// The database's event sinks and its two file watchers, and the record of
// separate data files that the loads of sheets and subsets consult.
#include "sheetkit/database/database.h"
#include "sheetkit/server/module.h"

using ovsm::check;
using ovsm::guarded;

namespace {

// Keeps the sinks in numbered slots, calls them, and watches the data file and the lock file on
// their behalf. Registering a sink starts any watcher that is missing, and a watcher with an error
// is replaced at the next start. The second half maintains the handle-to-path map together with
// dataFileStates_, whose entries are keyed by normalized path. Each change of the map therefore
// drops the old path's state before the map itself is altered.
constexpr ULONG kWatchFilter = 93;

bool folderExists(const OmString& folder) {
  if (folder.isEmpty()) return false;
  const DWORD attributes = GetFileAttributesW(folder.c_str());
  // The invalid value has all bits set, so without the first test a missing path would pass as a
  // folder.
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// Does nothing for a null watcher. Stopping comes before the release because releasing drops only
// this reference, and the watcher would live on if something else held it.
void stopAndRelease(CComPtr<IOvSmFileWatchReactor>& watcher) {
  if (!watcher) return;
  watcher->StopWatching();
  watcher.Release();
}

// If the error cannot be queried, the watcher counts as working and is kept.
bool hasWatchError(IOvSmFileWatchReactor* watcher) {
  int error = 0;
  return SUCCEEDED(watcher->GetLastWatchError(&error)) && error != 0;
}

}  // namespace

// The sink is stored and the cookie set before the watchers start, so a failure to watch is
// returned with the sink already registered.
HRESULT STDMETHODCALLTYPE COvSmDatabase::RegisterEventSink(IOvSmEvents* sink, LONG* cookie) {
  if (!sink || !cookie) return E_POINTER;
  return guarded([&] {
    // Reusing a released slot keeps the list from growing and leaves the other cookies unchanged.
    auto empty = std::find_if(sinks_.begin(), sinks_.end(), [](const auto& slot) { return !slot; });
    if (empty != sinks_.end()) {
      *empty = sink;
      *cookie = static_cast<LONG>(empty - sinks_.begin()) + 1;
    } else {
      sinks_.emplace_back(sink);
      *cookie = static_cast<LONG>(sinks_.size());
    }
    return startFileWatchers();
  });
}

HRESULT STDMETHODCALLTYPE COvSmDatabase::UnregisterEventSink(LONG cookie) {
  // Cookies start at 1. Zero, a number past the last slot and a cookie already released are all
  // refused.
  if (cookie < 1 || static_cast<size_t>(cookie) > sinks_.size() || !sinks_[static_cast<size_t>(cookie) - 1])
    return E_INVALIDARG;
  sinks_[static_cast<size_t>(cookie) - 1].Release();
  return S_OK;
}

// The sinks are called from a counted copy, each only while its slot still
// holds it, so a sink may unregister itself or others while it is called.
HRESULT STDMETHODCALLTYPE COvSmDatabase::NotifyEventSinks(LONG eventCode, IUnknown* object) {
  if (!object) return E_POINTER;
  if (sinks_.empty()) return S_OK;
  return guarded([&] {
    // A sink registered during these calls is not in the copy and first hears of the next event.
    const std::vector<CComPtr<IOvSmEvents>> copy(sinks_);
    for (size_t i = 0; i < copy.size(); ++i) {
      if (!copy[i] || i >= sinks_.size() || sinks_[i].p != copy[i].p) continue;
      // The result is ignored, so one failing sink does not keep the event from the rest.
      copy[i]->OnChanged(eventCode, object);
    }
    return S_OK;
  });
}

// Failures leave through check and startFileWatchers ignores the returned value, so this must be
// called inside guarded.
HRESULT COvSmDatabase::makeWatcher(bool lockFileMode, const WCHAR* path, CComPtr<IOvSmFileWatchReactor>& watcher) {
  CComPtr<IOvSmFileWatchReactor> made;
  check(ovsm::createModuleObject(CLSID_OvSmFileWatchReactor, iid_of<IOvSmFileWatchReactor>(),
                                 reinterpret_cast<void**>(&made)));
  ovsm::checkPointer(made.p);
  CComBSTR watched(path);
  check(made->Init(database(), lockFileMode ? VARIANT_TRUE : VARIANT_FALSE, watched, kWatchFilter));
  // Held while it starts (the lock-file watcher reads the lock status, which
  // looks at the watchers), and dropped when the start fails, so that it is
  // made again next time.
  watcher = made;
  HRESULT hr = made->StartWatching();
  if (FAILED(hr)) watcher.Release();
  return check(hr);
}

// Can be called repeatedly, since a working watcher that is still wanted stays and only missing
// ones are made.
HRESULT COvSmDatabase::startFileWatchers() {
  return guarded([&] {
    // Dropping a failed watcher here lets the code below make a new one in the same call.
    if (dataWatcher_ && (separateDataFiles_ || hasWatchError(dataWatcher_))) stopAndRelease(dataWatcher_);
    if (lockWatcher_ && hasWatchError(lockWatcher_)) stopAndRelease(lockWatcher_);
    if (!separateDataFiles_ && !filesUntracked_ && !dataWatcher_) {
      if (!dataFile_[0]) return E_FAIL;
      // Only the folder has to exist, so a data file not yet written can be watched.
      if (!folderExists(pathFolder(dataFile_))) return E_FAIL;
      makeWatcher(false, dataFile_, dataWatcher_);
    }
    if (!lockWatcher_) {
      if (!ensureLockFilePath()) return E_FAIL;
      makeWatcher(true, lockFilePath_, lockWatcher_);
    }
    return S_OK;
  });
}

// The watchers follow a new data file name; none are made where none were.
void COvSmDatabase::restartFileWatchers() {
  // Has to be read first, because stopping sets both pointers to null.
  const bool watching = dataWatcher_ || lockWatcher_;
  stopAndRelease(dataWatcher_);
  stopAndRelease(lockWatcher_);
  // The result is ignored, so a new name stands even if watching it fails.
  if (watching) startFileWatchers();
}

void COvSmDatabase::releaseSinksAndWatchers() {
  sinks_.clear();
  stopAndRelease(dataWatcher_);
  stopAndRelease(lockWatcher_);
}

HRESULT STDMETHODCALLTYPE COvSmDatabase::SetDataFileMap(VARIANT_BOOL separate, INameValueMap_Internal* map) {
  return guarded([&] {
    // Only VARIANT_TRUE itself, which is -1, turns this on. A value of 1 does not.
    separateDataFiles_ = separate == VARIANT_TRUE;
    if (dataFileMap_.p != map) dataFileMap_ = map;
    dataFileStates_.clear();
    if (dataFileMap_ && SUCCEEDED(dataFileMap_->Reset())) {
      for (;;) {
        // Declared inside the loop so that each pass hands Next empty strings and frees the
        // previous ones.
        CComBSTR handle, path;
        if (dataFileMap_->Next(&handle, &path) != S_OK) break;
        WCHAR normal[kPathBufferSize];
        makePath(normal, path ? path.m_str : u"", nullptr, nullptr);
        // The state starts zeroed, and two handles with the same path share one entry.
        dataFileStates_[normal] = DataFileState{OmString(normal), {}};
      }
    }
    return S_OK;
  });
}

HRESULT STDMETHODCALLTYPE COvSmDatabase::GetUseSeparateDataFiles(VARIANT_BOOL* separate) {
  if (!separate) return E_POINTER;
  *separate = separateDataFiles_ ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE COvSmDatabase::GetDataFile(BSTR handle, BSTR* path) {
  if (path) *path = nullptr;
  if (!dataFileMap_) return E_FAIL;
  CComBSTR value;
  HRESULT hr = dataFileMap_->GetValue(handle, &value);
  // Detaching passes the string to the caller, who must free it. With a null path the call only
  // tells whether the handle has a value.
  if (SUCCEEDED(hr) && path) *path = value.Detach();
  return hr;
}

// The recorded state of the handle's data file goes.
void COvSmDatabase::forgetDataFileOf(BSTR handle) {
  CComBSTR old;
  if (FAILED(dataFileMap_->GetValue(handle, &old)) || !old) return;
  WCHAR normal[kPathBufferSize];
  makePath(normal, old, nullptr, nullptr);
  dataFileStates_.erase(normal);
}

HRESULT STDMETHODCALLTYPE COvSmDatabase::AddOrSetDataFile(BSTR handle, BSTR path) {
  if (!dataFileMap_ || !handle || SysStringLen(handle) == 0) return E_FAIL;
  return guarded([&] {
    // Must come before SetValue, since afterwards the map would give the new path and the old
    // state would remain.
    forgetDataFileOf(handle);
    WCHAR normal[kPathBufferSize];
    makePath(normal, path ? path : u"", nullptr, nullptr);
    dataFileStates_[normal] = DataFileState{OmString(normal), {}};
    return dataFileMap_->SetValue(handle, path);
  });
}

HRESULT STDMETHODCALLTYPE COvSmDatabase::RemoveDataFile(BSTR handle) {
  if (!dataFileMap_) return E_FAIL;
  return guarded([&] {
    // The path can be looked up only while the handle is still in the map.
    forgetDataFileOf(handle);
    return dataFileMap_->RemoveValue(handle);
  });
}
