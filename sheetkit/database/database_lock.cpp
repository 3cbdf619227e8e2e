// The database's lock: the lock file beside the data file, the lock status,
// locking and unlocking with commit or reload, and change detection.
#include "sheetkit/database/database.h"
#include "sheetkit/database/datafilestreams.h"
#include "sheetkit/database/findindex.h"
#include "sheetkit/database/listeners.h"
#include "sheetkit/strings/tempname.h"
#include "win/errors.h"
#include "win/profile.h"
#include "win/system.h"
#include "win/wstring.h"

using ovsm::check;
using ovsm::guarded;

namespace {

// Counts characters including the terminating null. GetLockOwner reads both names from the lock
// file into a buffer of this size, so each is cut at 254 characters there.
constexpr DWORD kUserNameSize = 255;
constexpr DWORD kMachineNameSize = 1024;

bool fileExists(const WCHAR* path) {
  // A failure to read the attributes counts as absent, whatever its cause; a folder of that name
  // does not count as a file.
  const DWORD attributes = GetFileAttributesW(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool folderExists(const OmString& folder) {
  if (folder.isEmpty()) return false;
  const DWORD attributes = GetFileAttributesW(folder.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// Deletes a lock file that no process holds open; a read-only one first
// loses the attribute.
void deleteStaleFile(const WCHAR* path) {
  // The result of DeleteFileW is dropped on purpose of the callers: a handle opened without
  // FILE_SHARE_DELETE, as all lock file handles here are, makes the deletion fail, and the file
  // stays. Callers then look whether the file still exists to tell a held lock from a stale one.
  const DWORD attributes = GetFileAttributesW(path);
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) return;
  SetFileAttributesW(path, attributes & ~FILE_ATTRIBUTE_READONLY);
  DeleteFileW(path);
}

HRESULT lastErrorResult() {
  // Must run right after the failing call, before another API call replaces the error. Error 32
  // becomes 0x80070020; error 0 would turn into S_OK, so it becomes E_FAIL.
  const DWORD error = GetLastError();
  return error ? HRESULT_FROM_WIN32(error) : E_FAIL;
}

// The user and the computer; a name that cannot be read is empty.
void readUserAndMachine(OmString& user, OmString& machine) {
  WCHAR userName[kUserNameSize] = {};
  DWORD size = kUserNameSize;
  user = GetUserNameW(userName, &size) ? OmString(userName) : OmString();
  WCHAR machineName[kMachineNameSize] = {};
  // GetUserNameW overwrote size with the length of the user name, so it is set again for the
  // second buffer.
  size = kMachineNameSize;
  machine = GetComputerNameW(machineName, &size) ? OmString(machineName) : OmString();
}

bool sameRecord(const WIN32_FIND_DATAW& a, const WIN32_FIND_DATAW& b) {
  // Attributes are left out: a file that only turned hidden or read-only is still the same. Both
  // halves of the time and of the size must match.
  return a.ftLastWriteTime.dwLowDateTime == b.ftLastWriteTime.dwLowDateTime &&
         a.ftLastWriteTime.dwHighDateTime == b.ftLastWriteTime.dwHighDateTime && a.nFileSizeLow == b.nFileSizeLow &&
         a.nFileSizeHigh == b.nFileSizeHigh && _wcsicmp(a.cFileName, b.cFileName) == 0;
}

// An all-zero record stands for "nothing recorded"; recordDataFileStates and forgetDataFileStates
// clear records to this state.
bool isZero(const WIN32_FIND_DATAW& record) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(&record);
  for (size_t i = 0; i < sizeof record; ++i)
    if (bytes[i]) return false;
  return true;
}

// Whether the file differs from its record (a missing record or file does).
bool fileChangedSince(const WCHAR* path, const WIN32_FIND_DATAW& record, ovsm::FolderFindIndex* index = nullptr) {
  // This makes a forgotten record count as a change, so that the next Lock of a file-backed
  // database reads the tree again.
  if (isZero(record)) return true;
  WIN32_FIND_DATAW now{};
  if (pathIsRoot(path)) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(path, GetFileExInfoStandard, &data) || data.dwFileAttributes == INVALID_FILE_ATTRIBUTES)
      return true;
    now.ftLastWriteTime = data.ftLastWriteTime;
    now.nFileSizeLow = data.nFileSizeLow;
    now.nFileSizeHigh = data.nFileSizeHigh;
    // FindFirstFileW cannot look up a root, and the attribute data has no name. The recorded name
    // is copied, so that sameRecord decides by time and size alone.
    wcscpy_s(now.cFileName, MAX_PATH, record.cFileName);
  } else if (index) {
    if (!index->find(path, now)) return true;
  } else {
    HANDLE find = FindFirstFileW(path, &now);
    if (find == INVALID_HANDLE_VALUE) return true;
    FindClose(find);
  }
  return !sameRecord(now, record);
}

}  // namespace

bool COvSmDatabase::ensureLockFilePath() {
  // The path is kept once formed: D:\Sets\a.dst gives D:\Sets\a.dbl. removeLockFile empties it, so
  // that the next lock derives it from the data file's name of that time.
  if (lockFilePath_[0]) return true;
  if (!dataFile_[0]) return false;
  makePath(lockFilePath_, dataFile_, nullptr, nullptr);
  replaceExtension(lockFilePath_, u"dbl");
  return lockFilePath_[0] != 0;
}

void COvSmDatabase::closeLockHandle() {
  // Can be called again without harm, since the handle is reset to INVALID_HANDLE_VALUE. Mode 0
  // means no handle, 1 a reading one and 2 a writing one.
  if (lockFile_.file != INVALID_HANDLE_VALUE) CloseHandle(lockFile_.file);
  lockFile_.file = INVALID_HANDLE_VALUE;
  lockFile_.mode = 0;
}

// Gives 0 when writing looks possible, 4 when the existing file is read-only or refuses an
// attribute change, and 16 when there is no file and no valid name can be formed in its folder.
LONG COvSmDatabase::checkDataFileWritable() {
  const DWORD attributes = GetFileAttributesW(dataFile_);
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    if (attributes & FILE_ATTRIBUTE_READONLY) return 4;
    // Writing back the attributes just read changes nothing, but shows whether this process may
    // modify the file.
    return SetFileAttributesW(dataFile_, attributes) ? 0 : 4;
  }
  // A name is only formed: a file that lies there is a user's and stays.
  TempFileName probe;
  const OmString folder = pathFolder(dataFile_);
  const bool formed = probe.create(folder.c_str(), nullptr, 1);
  const bool valid = formed && validatePath(probe.name(), 0) == 0;
  probe.release();
  return valid ? 0 : 16;
}

LONG COvSmDatabase::lockStatus() {
  // The order of the tests decides the answer. The database's own lock has to come first, because
  // its lock file exists too and would otherwise be reported as 2.
  if (loading_ || holdsLock() || saving_) return 1;
  if (!folderExists(pathFolder(dataFile_))) return 8;
  // Watchers are needed only once a sink is registered; if they cannot start, the folder counts as
  // unusable, as a missing one does.
  if (!sinks_.empty() && FAILED(startFileWatchers())) return 8;
  if (ensureLockFilePath() && fileExists(lockFilePath_)) return 2;
  return checkDataFileWritable();
}

HRESULT STDMETHODCALLTYPE COvSmDatabase::GetLockStatus(LONG* status) {
  if (!status) return E_POINTER;
  return guarded([&] {
    *status = lockStatus();
    return S_OK;
  });
}

HRESULT COvSmDatabase::writeLockFile() {
  if (holdsLock()) return S_OK;
  if (!ensureLockFilePath()) return E_FAIL;
  // The deletion also clears the way for CREATE_ALWAYS, which Windows refuses with access denied
  // on an existing hidden file when the hidden attribute is not passed.
  deleteStaleFile(lockFilePath_);
  // With separate data files a lock file another process holds open is
  // shared, not written.
  if (!separateDataFiles_ || !fileExists(lockFilePath_)) {
    closeLockHandle();
    // Others may open the file for reading while this handle is open, but can neither write nor
    // delete it.
    HANDLE file = CreateFileW(lockFilePath_, GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return lastErrorResult();
    SetFileAttributesW(lockFilePath_, FILE_ATTRIBUTE_HIDDEN);
    lockFile_.file = file;
    lockFile_.mode = 2;
    // The text is built once and used again by later locks of this database.
    if (lockText_.isEmpty()) {
      OmString user, machine;
      readUserAndMachine(user, machine);
      lockText_.format(u"[UserInfo]\r\nUserName=%s\r\nMachine=%s\r\n", user.c_str(), machine.c_str());
    }
    writeEncodedText(lockFile_, lockText_.c_str());
    FlushFileBuffers(file);
    if (!separateDataFiles_) return S_OK;
  }
  // Separate data files: every holder keeps a read handle that lets the
  // others open the file too.
  closeLockHandle();
  // Delete access is not shared, so the file outlives every holder but the last. Holding only read
  // access matters as well: touchLockFile opens for writing and shares reading alone, which would
  // fail beside a handle with write access.
  HANDLE reading = CreateFileW(lockFilePath_, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                               0, nullptr);
  if (reading == INVALID_HANDLE_VALUE) return lastErrorResult();
  lockFile_.file = reading;
  lockFile_.mode = 1;
  return S_OK;
}

// After a commit with separate data files: the lock file is made anew and
// empty, which every process watching it sees.
HRESULT COvSmDatabase::touchLockFile() {
  if (!ensureLockFilePath()) return E_FAIL;
  // The hidden attribute set by writeLockFile must go first, or CREATE_ALWAYS would be refused.
  SetFileAttributesW(lockFilePath_, FILE_ATTRIBUTE_NORMAL);
  HANDLE file = CreateFileW(lockFilePath_, GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return lastErrorResult();
  CloseHandle(file);
  return S_OK;
}

HRESULT COvSmDatabase::removeLockFile() {
  // Without a lock of its own the database deletes nothing, so another process's lock file is left
  // alone.
  if (!holdsLock()) return S_OK;
  // The handle does not share deletion, so it has to be closed before DeleteFileW can succeed.
  // With separate data files the handles of other holders still keep the file in place.
  closeLockHandle();
  if (fileExists(lockFilePath_)) {
    SetFileAttributesW(lockFilePath_, FILE_ATTRIBUTE_NORMAL);
    DeleteFileW(lockFilePath_);
  }
  lockFilePath_[0] = 0;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE COvSmDatabase::Lock(IUnknown* holder) {
  if (!holder) return E_POINTER;
  return guarded([&] {
    if (!ensureLockFilePath()) return E_FAIL;
    // A lock file nobody holds open is stale; one another process holds stays.
    if (!holdsLock()) deleteStaleFile(lockFilePath_);
    const LONG status = lockStatus();
    // Statuses 2 (a lock file is there) and 4 (the data file is not writable) refuse the lock only
    // with a single data file. With separate files several processes may hold the lock together.
    if (status == 1 || status == 8 || status == 16 || (!separateDataFiles_ && (status == 2 || status == 4)))
      return OvSmHResult::refusalOfLockStatus(status);

    HRESULT hr = writeLockFile();
    if (FAILED(hr)) {
      // The low word of an HRESULT made from a Win32 error is the error itself: 0x80070005 gives
      // 5, ERROR_ACCESS_DENIED.
      const DWORD code = static_cast<DWORD>(hr) & 0xFFFF;
      if (code == ERROR_ACCESS_DENIED || code == 65 || code == ERROR_BAD_NETPATH) return hr;
    }
    HRESULT result = S_OK;
    if (SUCCEEDED(hr) && !heldStream_) {
      if (!separateDataFiles_) {
        // This stream stays open from here until the commit or the unlock; commitSave refuses to
        // write a single file without it.
        hr = ovsm::openReadStream(&heldStream_, dataFile_);
        if (SUCCEEDED(hr) && !heldStream_) hr = E_POINTER;
      }
      if (SUCCEEDED(hr) && fileBacked_) {
        // With separate data files a main file deleted since is written anew.
        if (separateDataFiles_ && !fileExists(dataFile_)) {
          CComPtr<IOvSmSheetSet> sheetSet;
          if (GetSheetSet(&sheetSet) == S_OK && sheetSet) {
            // Save writes only objects that differ from their snapshots. Without forgetting the
            // sheet set's one, an unchanged sheet set would be skipped and the main file not
            // written.
            CComPtr<IOvSmObjectId> setId;
            if (SUCCEEDED(sheetSet->GetObjectId(&setId))) forgetSnapshotOf(setId);
          }
          hr = Save();
        } else if (dataFilesChangedOnDisk()) {
          hr = reloadFromDisk();
          // A success code that tells the caller the tree was read again, so what it saw before
          // the lock may be out of date.
          if (SUCCEEDED(hr)) result = OvSmHResult::S_RELOADED;
        }
      }
    }
    if (FAILED(hr)) {
      heldStream_.Release();
      removeLockFile();
      return hr;
    }
    // The holder is added after the steps that can fail, so a refused lock leaves no entry.
    // reloadFromDisk therefore took no snapshots above, as the list was still empty; they are
    // taken next, as the base for the commit.
    holders_.emplace_back(holder);
    if (separateDataFiles_) snapshotObjects();
    CComPtr<IOvSmObjectId> id(objectId());
    ovsm::notifyListenersLocked(id);
    return result;
  });
}

HRESULT COvSmDatabase::reloadFromDisk() {
  if (!dataFile_[0] || !fileExists(dataFile_)) return E_FAIL;
  // LoadFromFile skips a file that has not changed since it was read. A reload that throws away
  // changes in memory has to read it even so.
  forceReload_ = true;
  HRESULT hr = LoadFromFile(nullptr);
  forceReload_ = false;
  // Changes made under a lock that goes on are measured against the tree as
  // read, not against what was thrown away.
  if (SUCCEEDED(hr) && separateDataFiles_ && !holders_.empty()) snapshotObjects();
  return hr;
}

HRESULT COvSmDatabase::openLockedWriteStream(CComPtr<IStream>& stream) {
  stream.Release();
  // Returns at once when the lock is already held, so a save under a lock goes on with that lock's
  // file.
  HRESULT hr = writeLockFile();
  if (FAILED(hr)) return hr;
  const DWORD attributes = GetFileAttributesW(dataFile_);
  // A missing file passes. INVALID_FILE_ATTRIBUTES has all bits set, the read-only one included,
  // so it must be ruled out first.
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY)) return E_FAIL;
  const OmString folder = pathFolder(dataFile_);
  if (folder.isEmpty() || validatePath(folder.c_str(), 0) != 0 || !folderExists(folder)) return E_FAIL;
  if (FAILED(ovsm::openWriteStream(dataFile_, ovsm::kLockedWriteStreamTries, &stream))) {
    removeLockFile();
    return E_FAIL;
  }
  return S_OK;
}

HRESULT COvSmDatabase::commitSave() {
  if (separateDataFiles_) {
    if (!holdsLock()) return E_FAIL;
    bool wrote = false;
    HRESULT hr = saveSeparateFiles(true, &wrote);
    if (FAILED(hr)) return hr;
    if (wrote) {
      fileBacked_ = true;
      touchLockFile();
      notify(21);
    }
    return S_OK;
  }
  if (!holdsLock() || !heldStream_) return E_FAIL;
  // The database's own read stream is let go first, so that it does not stand in the way of
  // replacing the file.
  heldStream_.Release();
  HRESULT hr = saveSingleFile(true);
  if (FAILED(hr)) {
    // The changes are lost: the tree is read again from the untouched file.
    if (fileBacked_) reloadFromDisk();
    return hr;
  }
  fileBacked_ = true;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE COvSmDatabase::Unlock(IUnknown* holder, VARIANT_BOOL commit) {
  if (!holder) return E_POINTER;
  if (holders_.empty()) return OvSmHResult::E_NOT_LOCKED;
  // Holders leave in the reverse order of their coming: with A and then B in the list, Unlock(A)
  // fails until B has gone. Only the last one to leave commits or reloads.
  if (!ovsm::sameObject(holders_.back(), holder)) return E_FAIL;
  holders_.pop_back();
  if (!holders_.empty()) return S_OK;
  if (!holdsLock()) {
    removeLockFile();
    return S_OK;
  }
  bool changedOnDisk = false;
  HRESULT hr = guarded([&] {
    CComPtr<IOvSmObjectId> id(objectId());
    ovsm::notifyListenersUnlocked(id, commit == VARIANT_TRUE);
    // Asked before the commit, because the commit records the new state of the files it writes. If
    // others changed files meanwhile, the tree is read again after the commit to take in their
    // changes.
    if (separateDataFiles_) changedOnDisk = dataFilesChangedOnDisk();
    if (commit) {
      HRESULT result = commitSave();
      if (changedOnDisk) check(reloadFromDisk());
      return result;
    }
    // A database that was never written has no file to go back to and keeps its tree.
    if (!fileBacked_) return S_OK;
    check(reloadFromDisk());
    return OvSmHResult::S_RELOADED;
  });
  heldStream_.Release();
  // The lock file goes only after the commit or reload has ended, so that another process cannot
  // lock a half-finished state.
  removeLockFile();
  if (changedOnDisk) notify(21);
  // After a failure the records are cleared instead, so the next lock takes the files as changed
  // and reads them again.
  if (SUCCEEDED(hr))
    recordDataFileStates();
  else
    forgetDataFileStates();
  return hr;
}

HRESULT STDMETHODCALLTYPE COvSmDatabase::GetLockOwner(BSTR* user, BSTR* machine) {
  // Both results are cleared before the null check, so a caller that passes only one pointer still
  // gets null in it.
  if (user) *user = nullptr;
  if (machine) *machine = nullptr;
  if (!user || !machine) return E_POINTER;
  return guarded([&] {
    OmString userName, machineName;
    HRESULT result = S_OK;
    if (holdsLock()) {
      readUserAndMachine(userName, machineName);
    } else {
      if (!ensureLockFilePath()) return E_FAIL;
      // S_FALSE means nobody holds the lock; an empty name in an existing lock file gives S_OK
      // with a null string.
      if (!fileExists(lockFilePath_)) return S_FALSE;
      WCHAR buffer[kUserNameSize] = {};
      GetPrivateProfileStringW(u"UserInfo", u"UserName", u"", buffer, kUserNameSize, lockFilePath_);
      userName = buffer;
      GetPrivateProfileStringW(u"UserInfo", u"Machine", u"", buffer, kUserNameSize, lockFilePath_);
      machineName = buffer;
    }
    if (!userName.isEmpty() && !(*user = SysAllocString(userName.c_str()))) result = E_OUTOFMEMORY;
    if (!machineName.isEmpty() && !(*machine = SysAllocString(machineName.c_str()))) result = E_OUTOFMEMORY;
    return result;
  });
}

void COvSmDatabase::recordDataFileStates() {
  if (filesUntracked_) return;
  // Cleared first, so that a file that cannot be found keeps a zero record and counts as changed.
  dataFileState_ = {};
  findFileData(dataFile_, dataFileState_);
  ovsm::FolderFindIndex index;
  for (auto& [path, file] : dataFileStates_) {
    file.state = {};
    index.find(file.path.c_str(), file.state);
  }
}

// One file's record after this database wrote it: the records of the
// others stay, so that what another process changed meanwhile still shows.
void COvSmDatabase::recordDataFileState(const WCHAR* path) {
  if (filesUntracked_) return;
  if (_wcsicmp(path, dataFile_) == 0) {
    dataFileState_ = {};
    findFileData(dataFile_, dataFileState_);
    return;
  }
  auto found = dataFileStates_.find(path);
  if (found == dataFileStates_.end()) return;
  found->second.state = {};
  findFileData(found->second.path.c_str(), found->second.state);
}

void COvSmDatabase::forgetDataFileStates() {
  if (filesUntracked_) return;
  dataFileState_ = {};
  for (auto& [path, file] : dataFileStates_) file.state = {};
}

bool COvSmDatabase::dataFilesChangedOnDisk() {
  if (filesUntracked_) return false;
  if (fileChangedSince(dataFile_, dataFileState_)) return true;
  // The records of the separate files count only in separate mode; with a single data file the
  // main file alone decides.
  if (!separateDataFiles_) return false;
  // One listing per folder answers for all its data files.
  ovsm::FolderFindIndex index;
  for (const auto& [path, file] : dataFileStates_)
    if (fileChangedSince(file.path.c_str(), file.state, &index)) return true;
  return false;
}

HRESULT STDMETHODCALLTYPE COvSmDatabase::GetChangedOnDisk(VARIANT_BOOL* changed) {
  if (!changed) return E_POINTER;
  *changed = dataFilesChangedOnDisk() ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}
