// COvSmFileWatchReactor: watches one file of a database (its data file or
// its lock file) through the outside file watcher and turns the watcher's
// events into events of the database's sinks.
#pragma once

#include "com/atlcom.h"
#include "com/filewatcher.h"
#include "sheetkit/database/interfaces.h"
#include "sheetkit/server/classids.h"
#include "sheetkit/strings/pathutil.h"

struct IOvSmFileWatchReactor : IOmComFileWatchReactor {
  HF_COM_INTERFACE(IOvSmFileWatchReactor, "B6AD8281-11F0-453E-9C38-BCD19576F4F5")
  virtual HRESULT STDMETHODCALLTYPE Init(IOvSmDatabase* database, VARIANT_BOOL lockFileMode, BSTR path,
                                         ULONG filter) = 0;
  virtual HRESULT STDMETHODCALLTYPE StartWatching() = 0;
  virtual HRESULT STDMETHODCALLTYPE StopWatching() = 0;
  virtual HRESULT STDMETHODCALLTYPE GetLastWatchError(int* error) = 0;
};

// What a database's two reactors share: its lock file is taken by another
// process, and a change of its data file waits for that to end. Kept per
// database (by its IOvSmDatabase pointer), so one database's deferred change
// never reaches another's sinks.
struct FileWatchState {
  bool lockFileBusy = false;
  bool dataChangeDeferred = false;
};
FileWatchState& fileWatchStateOf(IOvSmDatabase* database);
// The database is going: its state goes with it.
void forgetFileWatchState(IOvSmDatabase* database);

class COvSmFileWatchReactor : public CComObjectRootEx<CComSingleThreadModel>,
                              public CComCoClass<COvSmFileWatchReactor, CLSID_OvSmFileWatchReactor>,
                              public IOvSmFileWatchReactor {
 public:
  using ComMap = ::ComMap<IOvSmFileWatchReactor, ComEntryIid<IOmComFileWatchReactor::iid(), IOvSmFileWatchReactor>>;

  void FinalRelease();

  HRESULT STDMETHODCALLTYPE OnFileChanged(int eventNumber) override;
  HRESULT STDMETHODCALLTYPE OnWatchError(int errorCode) override;
  HRESULT STDMETHODCALLTYPE Init(IOvSmDatabase* database, VARIANT_BOOL lockFileMode, BSTR path, ULONG filter) override;
  HRESULT STDMETHODCALLTYPE StartWatching() override;
  HRESULT STDMETHODCALLTYPE StopWatching() override;
  HRESULT STDMETHODCALLTYPE GetLastWatchError(int* error) override;

 private:
  HRESULT onChange(int eventNumber);
  void unbind();

  WCHAR path_[kPathBufferSize] = {};
  bool lockFileMode_ = false;
  CComPtr<IOvSmObjectId> databaseId_;
  CComPtr<IOmComFileWatcher> watcher_;
  ULONG cookie_ = 0;
  ULONG filter_ = 89;
  int lastError_ = 0;
};
