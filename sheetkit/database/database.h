// COvSmDatabase: one sheet-set data file and the tree read from it. The
// database owns the sheet set and through it the whole tree, keeps the table
// of object ids, reads and writes the data file, guards it with a lock file
// beside it, reloads it when it changed on disk, and tells its event sinks
// and the host's listeners what happens. The object is single-threaded.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "com/atlcom.h"
#include "com/objidl.h"
#include "sheetkit/database/objecttable.h"
#include "sheetkit/model/interfaces.h"
#include "sheetkit/model/namevaluemap.h"
#include "sheetkit/persistence/persistimpl.h"
#include "sheetkit/strings/encodedtext.h"
#include "sheetkit/strings/filewatchreactor.h"
#include "sheetkit/strings/omstring.h"
#include "sheetkit/strings/pathutil.h"
#include "win/fileapi.h"

// Registering a sink starts the file watchers, and from then on loads, saves and outside changes
// concern the same few members. LoadFromFile reads through a filer into the object table, either
// from the database's own file when it changed or a reload is forced, or from another file, which
// needs the lock. It reports code 25 before reading the tree and 27 or 26 after it. Save branches
// on separateDataFiles_, which also decides whether the data file gets a watcher. The lock counts
// as held exactly while lockFile_ has an open handle.
class COvSmDatabase : public IOvSmComponentImpl<IOvSmDatabase, CLSID_OvSmDatabase>,
                      public CComCoClass<COvSmDatabase, CLSID_OvSmDatabase>,
                      public IOvSmDatabase_Internal2,
                      public IOvSmDatabase_Sheets {
  using Base = IOvSmComponentImpl<IOvSmDatabase, CLSID_OvSmDatabase>;

 public:
  using ComMap =
      ::ComMap<IOvSmDatabase, ComponentEntry<IOvSmDatabase>, PersistEntry<IOvSmDatabase>, IOvSmDatabase_Internal2,
               ComEntryIid<IOvSmDatabase_Internal::iid(), IOvSmDatabase_Internal2>, IOvSmPersistImpl_Internal,
               IOvSmDatabase_Sheets>;

  COvSmDatabase();
  ~COvSmDatabase() override;
  HRESULT FinalConstruct();

  // IOvSmPersist.
  HRESULT STDMETHODCALLTYPE Load(IOvSmFiler* filer) override;
  using Base::Save;
  // The using-declaration above keeps the base's Save overloads visible, which the Save functions
  // declared in this class would otherwise hide.
  HRESULT STDMETHODCALLTYPE Save(IOvSmFiler* filer) override;
  HRESULT STDMETHODCALLTYPE InitNew(IOvSmPersist* owner) override;
  HRESULT STDMETHODCALLTYPE Clear() override;

  // IOvSmDatabase.
  HRESULT STDMETHODCALLTYPE LoadFromFile(BSTR fileName) override;
  HRESULT STDMETHODCALLTYPE GetFileName(BSTR* fileName) override;
  HRESULT STDMETHODCALLTYPE SetFileName(BSTR fileName) override;
  HRESULT STDMETHODCALLTYPE GetSecondFileName(BSTR* fileName) override;
  HRESULT STDMETHODCALLTYPE GetSheetSet(IOvSmSheetSet** sheetSet) override;
  HRESULT STDMETHODCALLTYPE Lock(IUnknown* holder) override;
  HRESULT STDMETHODCALLTYPE Unlock(IUnknown* holder, VARIANT_BOOL commit) override;
  HRESULT STDMETHODCALLTYPE GetLockStatus(LONG* status) override;
  HRESULT STDMETHODCALLTYPE GetLockOwner(BSTR* user, BSTR* machine) override;
  HRESULT STDMETHODCALLTYPE CreateObjectId(BSTR handle, LONG* serial, IOvSmObjectId** id) override;
  HRESULT STDMETHODCALLTYPE SetObjectOwner(LONG serial, IOvSmPersist* object, IOvSmPersist* owner) override;
  HRESULT STDMETHODCALLTYPE GetEnumerator(IOvSmEnumPersist** enumerator) override;
  HRESULT STDMETHODCALLTYPE RegisterEventSink(IOvSmEvents* sink, LONG* cookie) override;
  HRESULT STDMETHODCALLTYPE UnregisterEventSink(LONG cookie) override;
  HRESULT STDMETHODCALLTYPE NotifyEventSinks(LONG eventCode, IUnknown* object) override;
  HRESULT STDMETHODCALLTYPE FindObject(BSTR handle, IOvSmPersist** object) override;
  HRESULT STDMETHODCALLTYPE GetDrawingObjectHandles(IUnknown* drawingObject, SAFEARRAY** references) override;
  HRESULT STDMETHODCALLTYPE UpdateDrawingLinks() override;
  HRESULT STDMETHODCALLTYPE GetSuppressLinkRefresh(VARIANT_BOOL* suppress) override;
  HRESULT STDMETHODCALLTYPE SetSuppressLinkRefresh() override;
  HRESULT STDMETHODCALLTYPE GetDbVersion(BSTR* version) override;

  // IOvSmDatabase_Sheets.
  HRESULT STDMETHODCALLTYPE GetSheetEnumerator(IOvSmEnumPersist** enumerator) override;
  HRESULT STDMETHODCALLTYPE GetSheetsToRefresh(IOvSmPersist* sheetSet, IOvSmEnumPersist** enumerator) override;
  HRESULT STDMETHODCALLTYPE SheetRefreshed(IOvSmPersist* sheet) override;
  HRESULT STDMETHODCALLTYPE RefreshDone() override;

  // IOvSmDatabase_Internal2.
  HRESULT STDMETHODCALLTYPE Save() override;
  HRESULT STDMETHODCALLTYPE GetFileRevision(LONG* revision) override;
  HRESULT STDMETHODCALLTYPE GetDbFingerPrint(BSTR* fingerPrint) override;
  HRESULT STDMETHODCALLTYPE SetDataFileMap(VARIANT_BOOL separate, INameValueMap_Internal* map) override;
  HRESULT STDMETHODCALLTYPE ConvertDataFiles(VARIANT_BOOL separate, BSTR fileName, INameValueMap_Internal* map,
                                             VARIANT_BOOL keepMap) override;
  HRESULT STDMETHODCALLTYPE GetUseSeparateDataFiles(VARIANT_BOOL* separate) override;
  HRESULT STDMETHODCALLTYPE GetDataFile(BSTR handle, BSTR* path) override;
  HRESULT STDMETHODCALLTYPE AddOrSetDataFile(BSTR handle, BSTR path) override;
  HRESULT STDMETHODCALLTYPE RemoveDataFile(BSTR handle) override;
  HRESULT STDMETHODCALLTYPE SaveToSingleDataFile(BSTR fileName) override;
  HRESULT STDMETHODCALLTYPE GetChangedOnDisk(VARIANT_BOOL* changed) override;
  HRESULT STDMETHODCALLTYPE ExchangeSheetSet(BYTE put, IOvSmSheetSet** sheetSet) override;
  // With put 0 the value is read into the argument, with put 1 it is taken from it. A committing
  // save reads 7, say, and stores 8 before the tree is written, while loading another file stores
  // 0.
  HRESULT STDMETHODCALLTYPE ExchangeFileRevision(BYTE put, LONG* revision) override;
  HRESULT STDMETHODCALLTYPE ExchangeDbFingerPrint(BYTE put, BSTR* fingerPrint) override;
  // Uses the same put convention as ExchangeFileRevision. An empty version after Load is what
  // makes LoadFromFile run the upgrade.
  HRESULT STDMETHODCALLTYPE ExchangeDbVersion(BYTE put, BSTR* version) override;

  // The persistence base's virtual operations.
  HRESULT clear() override;
  HRESULT onLoaded() override;

 private:
  // Gives filers, watchers and sinks one fixed interface pointer, since the object has several
  // interface bases.
  IOvSmDatabase* database() { return static_cast<IOvSmDatabase*>(this); }
  // The steps of the single-file save and of the commit.
  HRESULT saveSingleFile(bool commit);
  HRESULT writeTreeTo(IStream* stream);
  // Must run after Load, because it enumerates the objects just read, and LoadFromFile calls it
  // before EndReadObject.
  HRESULT upgradeWithoutVersion();
  void notify(LONG code);

  // Lock file, lock status and reload.
  LONG lockStatus();
  // startFileWatchers calls this before it uses lockFilePath_, and fails with E_FAIL when it
  // returns false.
  bool ensureLockFilePath();
  HRESULT writeLockFile();
  HRESULT removeLockFile();
  // Replaces ovsm::openWriteStream in a committing save. The caller treats a null stream as a
  // failure even when the result is a success.
  HRESULT openLockedWriteStream(CComPtr<IStream>& stream);
  HRESULT commitSave();
  HRESULT reloadFromDisk();
  void recordDataFileStates();
  void recordDataFileState(const WCHAR* path);
  void forgetDataFileStates();
  // When this is false and no reload is forced, loading the own file ends early, with S_OK for
  // separate data files and S_FALSE for a single one.
  bool dataFilesChangedOnDisk();
  LONG checkDataFileWritable();
  void closeLockHandle();
  // The open handle decides, not the list of holders.
  bool holdsLock() const { return lockFile_.file != INVALID_HANDLE_VALUE; }

  // Sinks and file watchers.
  HRESULT startFileWatchers();
  HRESULT makeWatcher(bool lockFileMode, const WCHAR* path, CComPtr<IOvSmFileWatchReactor>& watcher);
  void releaseSinksAndWatchers();
  void restartFileWatchers();
  void forgetDataFileOf(BSTR handle);

  // Separate data files: the snapshots of sheets, subsets and the sheet set,
  // the save of the changed ones, and the references' stored forms after the
  // data file's name changed.
  void snapshotObjects();
  HRESULT collectChangedObjects(std::vector<CComPtr<IOvSmObjectId>>& changed, bool& sheetSetChanged);
  HRESULT saveObjectToDataFile(IOvSmPersist* object);
  HRESULT saveSeparateFiles(bool commit, bool* wrote = nullptr);
  void forgetSnapshotOf(IOvSmObjectId* id);
  HRESULT resetFileReferences();
  HRESULT resetFileReferencesAfterFailure(bool lockTaken);
  HRESULT touchLockFile();
  // The names and flags a conversion or a copy restores.
  struct FileSettings {
    // The paths are copied in full, so the kept values survive any later change to the members
    // they came from.
    WCHAR dataFile[kPathBufferSize];
    WCHAR lockFile[kPathBufferSize];
    bool separate;
    bool fileBacked;
  };
  FileSettings keepFileSettings() const;
  void restoreFileSettings(const FileSettings& kept);

  // An empty first character means that no file is set. Save and the start of a data watcher then
  // fail with E_FAIL, and LoadFromFile without a name reports the path as not found.
  WCHAR dataFile_[kPathBufferSize] = {};
  // Set once a load of the own file succeeds. Loading another file leaves it as it was.
  bool fileBacked_ = false;
  // Makes LoadFromFile read the own file even if nothing changed on disk.
  bool forceReload_ = false;
  // The normalized path of another file given to LoadFromFile. It is empty for a load of the own
  // file and after a path that was not found.
  WCHAR sourceFile_[kPathBufferSize] = {};
  WCHAR lockFilePath_[kPathBufferSize] = {};
  std::vector<CComPtr<IUnknown>> holders_;
  OmString lockText_;
  CComPtr<IStream> heldStream_;
  EncodedTextFile lockFile_;
  // The slot index plus one is the cookie, so slots are emptied but not erased, and an empty one
  // is reused first. With cookies 1, 2 and 3 given out, releasing 2 leaves 3 valid and the next
  // sink gets 2.
  std::vector<CComPtr<IOvSmEvents>> sinks_;
  // startFileWatchers drops it when separate data files are in use and makes none while
  // filesUntracked_ is set.
  CComPtr<IOvSmFileWatchReactor> dataWatcher_;
  // Made for single and separate data files alike.
  CComPtr<IOvSmFileWatchReactor> lockWatcher_;
  OvSmObjectTable table_;
  // A load clears it once the filer is ready, before the tree is read.
  bool suppressLinkRefresh_ = false;
  // True only while LoadFromFile reads the tree, and cleared when the read fails too.
  bool loading_ = false;
  // True only while writeTreeTo writes the tree.
  bool saving_ = false;
  WIN32_FIND_DATAW dataFileState_{};
  // Set from the flag given to SetDataFileMap.
  bool separateDataFiles_ = false;
  bool filesUntracked_ = false;
  // A counted reference to the caller's map, not a copy. While it is null, reading, setting and
  // removing a handle's data file return E_FAIL.
  CComPtr<INameValueMap_Internal> dataFileMap_;
  struct DataFileState {
    OmString path;
    WIN32_FIND_DATAW state{};
  };
  // Paths and handles compare without regard to case.
  struct NoCaseLess {
    // Must stay a strict weak ordering, as std::map requires, with spellings that differ only in
    // case equivalent.
    bool operator()(const std::u16string& a, const std::u16string& b) const;
  };
  // The keys are paths already run through makePath, so a lookup or erase must normalize its path
  // the same way or it misses the entry.
  std::map<std::u16string, DataFileState, NoCaseLess> dataFileStates_;
  struct ObjectSnapshot {
    OmString handle;
    CComPtr<IStream> stream;
  };
  std::map<std::u16string, ObjectSnapshot, NoCaseLess> snapshots_;
};
