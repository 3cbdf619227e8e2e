// Including sheets of a sheet set in a transmittal: single sheets, the sheets
// of a selection set, or a whole sheet set. The caller's sheet set is never
// changed: its data file is copied into a fresh temporary folder and the copy
// is opened through the sheet-set manager; each drawing a sheet names is added
// through the operation and each reference whose drawing was added is kept by
// its object handle, so that the package step can rewrite the packaged data
// file's references (the repath walk). release() unlocks and deletes the copy.
#pragma once

#include <map>
#include <string>

#include "com/atlbase.h"
#include "com/safearray.h"
#include "sheetkit/server/interfaces.h"

namespace bundler {

// What sheet-set inclusion asks of its transmittal operation. Records of the
// files graph pass as IUnknown.
class SheetSetOperation {
 public:
  virtual ~SheetSetOperation() = default;
  // AddDrawing of the operation; the record may come back null.
  virtual HRESULT addDrawing(const std::u16string& path, IUnknown** record) = 0;
  // A drawing the sheet set itself names: kind 0, referenced by the data
  // file's record (may be null), no link flag.
  virtual HRESULT addSheetSetDrawing(const std::u16string& path, IUnknown* referencing, IUnknown** record) = 0;
  // The sheet-set data file: kind 18, no referencing file.
  virtual HRESULT addDataFile(const std::u16string& path, IUnknown** record) = 0;
  // The record of that name in the graph; S_FALSE and null when none.
  virtual HRESULT findFileByName(const std::u16string& path, IUnknown** record) = 0;
  // Resets the files graph (the names already seen are kept).
  virtual void resetGraph() = 0;
  virtual void addNotCopiedPath(const std::u16string& path) = 0;
  // The record's path inside the package (its package folder and name).
  virtual std::u16string packagePath(IUnknown* record) = 0;
  virtual std::u16string destinationFolder() = 0;
  virtual bool suppressNotifications() = 0;
  // BeforeRepath (after false) or AfterRepath to every sheet-set handler.
  virtual void notifySheetSetHandlers(bool after, IOvSmSheetSet* sheetSet, IUnknown* dataFileRecord) = 0;
};

// The sheet progress sink's calls: the cancel query (a value other than 0
// stops the walk) and the drawing about to be added.
class SheetProgress {
 public:
  virtual ~SheetProgress() = default;
  virtual bool cancelled() = 0;
  virtual void adding(const std::u16string& path) = 0;
};

class SheetSetInclusion {
 public:
  // holder: the identity the copy is unlocked with.
  SheetSetInclusion(SheetSetOperation& operation, IUnknown* holder);
  ~SheetSetInclusion();
  SheetSetInclusion(const SheetSetInclusion&) = delete;
  SheetSetInclusion& operator=(const SheetSetInclusion&) = delete;

  // The three slots: E_POINTER for a null argument or out pointer,
  // E_INVALIDARG for an argument without the expected interface or from
  // another sheet set than the copy's; S_OK with the copy's sheet set.
  HRESULT addSheets(SAFEARRAY* sheets, int includeSheetSetFiles, IOvSmSheetSet** copy);
  HRESULT addSheetSelectionSet(IUnknown* selectionSet, int includeSheetSetFiles, IOvSmSheetSet** copy);
  HRESULT addSheetSet(IUnknown* sheetSet, int includeSheetSetFiles, IOvSmSheetSet** copy);

  // The sheet progress sink (null removes it); not owned.
  void setProgress(SheetProgress* progress) { mProgress = progress; }

  // Rewrites the references of the packaged data file's sheet set to the
  // package paths of the records kept by handle, with the destination folder
  // current; failures of enumerators and tree calls are thrown as HRESULTs.
  void repathPackagedSheetSet(IOvSmSheetSet* packaged, IUnknown* dataFileRecord);

  // Unlocks the copy when its lock status is 1 or 2, deletes its data file
  // and folder and releases it (it stays open in the manager).
  void release();

  IOvSmSheetSet* copySheetSet() const { return mCopySheetSet; }
  // The sheet-set manager, once a slot made it (null before).
  IOvSmSheetSetMgr* manager() const { return mManager; }
  IOvSmDatabase* copyDatabase() const { return mCopyDatabase; }
  const std::u16string& sourcePath() const { return mSourcePath; }
  // Object handle → record of the drawing its reference names.
  const std::map<std::u16string, CComPtr<IUnknown>>& sheetHandleFiles() const { return mHandleFiles; }

 private:
  void getManager();
  void makeCopy(IOvSmDatabase* database, bool include, bool updateSource);
  void walkComponents(IOvSmEnumComponent* components);
  void processSheet(IOvSmSheet* sheet);
  void addSheetSetFiles(IOvSmDatabase* database);
  void addTemplates(IOvSmSubset* subset);
  void addReferenced(IOvSmFileReference* reference);
  void enterHandle(IUnknown* reference, IUnknown* record);
  bool cancelled();
  void checkSameSheetSet(IOvSmDatabase* database);

  SheetSetOperation& mOperation;
  IUnknown* mHolder;
  SheetProgress* mProgress = nullptr;
  CComPtr<IOvSmSheetSetMgr> mManager;
  CComPtr<IOvSmDatabase> mCopyDatabase;
  CComPtr<IOvSmSheetSet> mCopySheetSet;
  std::u16string mCopyFolder;
  std::u16string mCopyFile;
  std::u16string mSourcePath;
  CComPtr<IUnknown> mDataFileRecord;
  std::map<std::u16string, CComPtr<IUnknown>> mHandleFiles;
};

// The package step's lock of a sheet-set database: when it ends while
// locked, the database is unlocked with the scope's holder, committing when
// changes were counted; a failing unlock is thrown (and not tried again).
class SheetSetLockScope {
 public:
  explicit SheetSetLockScope(IOvSmDatabase* database);
  ~SheetSetLockScope() noexcept(false);
  SheetSetLockScope(const SheetSetLockScope&) = delete;
  SheetSetLockScope& operator=(const SheetSetLockScope&) = delete;
  HRESULT lock();
  void countChange() { ++mChanges; }
  // The identity the database is locked and unlocked with: a counted object
  // of its own, so that a database left locked by a failing unlock never
  // holds a pointer into a finished scope.
  IUnknown* holder() const { return mHolder; }

 private:
  CComPtr<IOvSmDatabase> mDatabase;
  CComPtr<IUnknown> mHolder;
  int mChanges = 0;
  bool mLocked = false;
};

}  // namespace bundler
