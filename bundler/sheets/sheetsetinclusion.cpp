/*
 * Brings sheets, a sheet selection or a whole sheet set into a transmittal by recording their
 * drawings through the SheetSetOperation. The three entry methods get the manager, make or reuse a
 * temporary copy of the data file, and process the sheets; on request addSheetSetFiles then adds
 * the blocks, page setups and templates. A non-null mCopySheetSet means that a copy is held:
 * addSheets and addSheetSelectionSet go on with it for the same source file, while addSheetSet
 * replaces it. Helpers throw HRESULTs, which the guarded bodies of the entry methods turn back
 * into return values.
 */
#include "bundler/sheets/sheetsetinclusion.h"

#include "bundler/objects/comvalues.h"
#include "bundler/paths/packagefolders.h"
#include "bundler/sheets/comfailure.h"

#include <vector>

#include "sheetkit/server/classids.h"
#include "win/errors.h"
#include "win/fileapi.h"
#include "win/shlwapi.h"
#include "win/stringapi.h"

namespace bundler {
namespace {

using sheets::check;
using sheets::guarded;

// Class context of the manager's creation: in-process server and handler,
// local and remote server.
constexpr DWORD kManagerContext = 23;

// Ignores case but compares text only: T:\Sets\plan.dst equals T:\sets\PLAN.DST, while two
// spellings of one file through different folders do not match.
bool sameName(const std::u16string& a, const std::u16string& b) { return lstrcmpiW(a.c_str(), b.c_str()) == 0; }

std::u16string fileNameOf(IOvSmDatabase* database) {
  CComBSTR name;
  check(database->GetFileName(&name));
  return textOf(name);
}

// The object handle of a sheet-set object; empty when it has none.
std::u16string handleOf(IUnknown* object) {
  // A failure at one of these steps gives an empty handle instead of a throw, so that a reference
  // without an id is merely left out of the handle map.
  CComPtr<IOvSmPersist> persist;
  if (object == nullptr || FAILED(object->QueryInterface(&persist)) || !persist) return {};
  CComPtr<IOvSmObjectId> id;
  if (FAILED(persist->GetObjectId(&id)) || !id) return {};
  CComBSTR handle;
  if (FAILED(id->GetHandle(&handle))) return {};
  return textOf(handle);
}

}  // namespace

// Nothing is opened here; the manager is created by the first entry call. The holder is the
// identity under which the copy is unlocked.
SheetSetInclusion::SheetSetInclusion(SheetSetOperation& operation, IUnknown* holder)
    : mOperation(operation), mHolder(holder) {}

// Removes the temporary file and folder if a copy is still held.
SheetSetInclusion::~SheetSetInclusion() { release(); }

// Created once and kept for later calls; release does not drop it.
void SheetSetInclusion::getManager() {
  if (mManager) return;
  check(CoCreateInstance(CLSID_OvSmSheetSetMgr, nullptr, kManagerContext, iid_of<IOvSmSheetSetMgr>(),
                         reinterpret_cast<void**>(&mManager)));
}

// Drops the copy and its traces on disk. Failures are ignored and the members end up empty, so a
// second call does nothing. mSourcePath and mHandleFiles are kept.
void SheetSetInclusion::release() {
  if (mCopyDatabase) {
    LONG status = 0;
    if (SUCCEEDED(mCopyDatabase->GetLockStatus(&status)) && (status == 1 || status == 2)) {
      // VARIANT_FALSE gives up the changes instead of committing them, as the file is deleted
      // next.
      mCopyDatabase->Unlock(mHolder, VARIANT_FALSE);
    }
  }
  if (!mCopyFile.empty()) {
    // DeleteFileW refuses a read-only file, so the attributes are reset first.
    SetFileAttributesW(mCopyFile.c_str(), FILE_ATTRIBUTE_NORMAL);
    DeleteFileW(mCopyFile.c_str());
  }
  // The folder must come after the file, because only an empty one can be removed.
  if (!mCopyFolder.empty()) RemoveDirectoryW(mCopyFolder.c_str());
  mCopyFile.clear();
  mCopyFolder.clear();
  mCopySheetSet.Release();
  mCopyDatabase.Release();
  mDataFileRecord.Release();
}

// Needs mManager. The data file is recorded before the sheets' drawings, and its record is later
// passed as the referencing file of what addSheetSetFiles adds; without include it stays null.
void SheetSetInclusion::makeCopy(IOvSmDatabase* database, bool include, bool updateSource) {
  const std::u16string source = fileNameOf(database);
  mDataFileRecord.Release();
  if (include) check(mOperation.addDataFile(source, &mDataFileRecord));
  std::u16string folder;
  if (!OvDwgDepends::createSheetSetTempFolder(folder)) throw HRESULT{E_UNEXPECTED};
  // Stored at once, so that release knows the folder even if a later step throws.
  mCopyFolder = folder;
  // The copy keeps the file name: T:\sets\Plan.dst becomes Plan.dst in the temporary folder.
  const std::u16string copy = folder + u"\\" + PathFindFileNameW(source.c_str());
  if (!sameName(copy, source)) {
    if (CopyFileW(source.c_str(), copy.c_str(), FALSE)) {
      // CopyFileW carries the attributes over, so a read-only source gives a read-only copy; the
      // flag is cleared to keep the copy writable.
      const DWORD attributes = GetFileAttributesW(copy.c_str());
      if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0) {
        SetFileAttributesW(copy.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
      }
    } else if (GetLastError() != 0) {
      mOperation.addNotCopiedPath(copy);
    }
  }
  // A failed copy does not throw by itself. What counts is whether a file is there to open.
  if (GetFileAttributesW(copy.c_str()) == INVALID_FILE_ATTRIBUTES) throw HRESULT{E_UNEXPECTED};
  mCopyFile = copy;
  CComPtr<IOvSmDatabase> opened;
  check(mManager->OpenDatabase(CComBSTR(copy.c_str()), VARIANT_TRUE, &opened));
  CComPtr<IOvSmSheetSet> sheetSet;
  check(opened->GetSheetSet(&sheetSet));
  // Both members are set only after the database has opened and given its sheet set, so a non-null
  // mCopySheetSet comes with its database.
  mCopyDatabase = opened;
  mCopySheetSet = sheetSet;
  if (updateSource) mSourcePath = source;
}

// The held copy belongs to one data file, so a sheet or selection from another one is refused.
void SheetSetInclusion::checkSameSheetSet(IOvSmDatabase* database) {
  if (!sameName(fileNameOf(database), mSourcePath)) throw HRESULT{E_INVALIDARG};
}

// Without a progress object nothing can cancel.
bool SheetSetInclusion::cancelled() { return mProgress != nullptr && mProgress->cancelled(); }

// The array holds object ids, not sheets; each is resolved to its object and then to a sheet. A
// bad element ends the call, but the drawings of the sheets before it stay recorded. An empty
// array returns the copy already held, or null, with S_OK.
HRESULT SheetSetInclusion::addSheets(SAFEARRAY* sheets, int includeSheetSetFiles, IOvSmSheetSet** copy) {
  if (sheets == nullptr || copy == nullptr) return E_POINTER;
  *copy = nullptr;
  return guarded([&]() -> HRESULT {
    getManager();
    IUnknown** items = nullptr;
    check(SafeArrayAccessData(sheets, reinterpret_cast<void**>(&items)));
    // Ends the array access on every way out, the early returns and the throws of check included.
    struct Unaccess {
      SAFEARRAY* array;
      ~Unaccess() { SafeArrayUnaccessData(array); }
    } unaccess{sheets};
    const ULONG count = sheets->rgsabound[0].cElements;
    CComPtr<IOvSmDatabase> database;
    for (ULONG i = 0; i < count; ++i) {
      CComPtr<IOvSmObjectId> id;
      CComPtr<IOvSmPersist> object;
      CComPtr<IOvSmSheet> sheet;
      if (items[i] == nullptr || FAILED(items[i]->QueryInterface(&id)) || !id) return E_POINTER;
      if (id->GetPersistObject(&object) != S_OK || !object) return E_POINTER;
      if (FAILED(object->QueryInterface(&sheet)) || !sheet) return E_POINTER;
      // Each sheet's own database is checked, so that a sheet of another
      // sheet set in the same call is refused; the first one's serves for
      // the sheet-set files.
      CComPtr<IOvSmDatabase> own;
      check(sheet->GetDatabase(&own));
      if (!own) return E_POINTER;
      if (!database) database = own;
      // For three sheets of Plan.dst and no copy yet, the first makes the copy and the other two
      // only pass the name check.
      if (mCopySheetSet) {
        checkSameSheetSet(own);
      } else {
        makeCopy(own, includeSheetSetFiles != 0, true);
      }
      processSheet(sheet);
      // Asked after the sheet, so at least one is processed. A cancel returns the copy with S_OK
      // and skips the sheet-set files.
      if (cancelled()) return mCopySheetSet.CopyTo(copy);
    }
    if (includeSheetSetFiles != 0 && database) addSheetSetFiles(database);
    return mCopySheetSet.CopyTo(copy);
  });
}

HRESULT SheetSetInclusion::addSheetSelectionSet(IUnknown* selectionSet, int includeSheetSetFiles,
                                                IOvSmSheetSet** copy) {
  if (selectionSet == nullptr || copy == nullptr) return E_POINTER;
  *copy = nullptr;
  return guarded([&]() -> HRESULT {
    getManager();
    CComPtr<IOvSmSheetSelSet> set;
    if (FAILED(selectionSet->QueryInterface(&set)) || !set) return E_INVALIDARG;
    CComPtr<IOvSmDatabase> database;
    check(set->GetDatabase(&database));
    if (mCopySheetSet) {
      checkSameSheetSet(database);
      mDataFileRecord.Release();
      // The result is not checked: if the data file has no record, the pointer stays null and
      // files added later name no referencing file. The Release before it empties the pointer, as
      // taking its address requires.
      mOperation.findFileByName(mSourcePath, &mDataFileRecord);
    } else {
      makeCopy(database, includeSheetSetFiles != 0, true);
    }
    CComPtr<IOvSmEnumComponent> components;
    check(set->GetEnumerator(&components));
    walkComponents(components);
    if (includeSheetSetFiles != 0) addSheetSetFiles(database);
    return mCopySheetSet.CopyTo(copy);
  });
}

HRESULT SheetSetInclusion::addSheetSet(IUnknown* sheetSet, int includeSheetSetFiles, IOvSmSheetSet** copy) {
  if (sheetSet == nullptr || copy == nullptr) return E_POINTER;
  *copy = nullptr;
  return guarded([&]() -> HRESULT {
    getManager();
    CComPtr<IOvSmSheetSet> set;
    if (FAILED(sheetSet->QueryInterface(&set)) || !set) return E_INVALIDARG;
    if (mCopySheetSet) {
      // Must come before makeCopy, which records the new data file; a reset after that would lose
      // the record.
      mOperation.resetGraph();
      // The copy this call replaces goes as at the operation's release.
      release();
    }
    CComPtr<IOvSmDatabase> database;
    check(set->GetDatabase(&database));
    makeCopy(database, includeSheetSetFiles != 0, mSourcePath.empty());
    CComPtr<IOvSmEnumComponent> components;
    check(set->GetComponentEnumerator(&components));
    walkComponents(components);
    if (includeSheetSetFiles != 0) addSheetSetFiles(database);
    return mCopySheetSet.CopyTo(copy);
  });
}

// Goes depth first in list order, so a subset's sheets come before the components listed after it.
// Components that are neither sheet nor subset are passed over. A cancel returns from the current
// level, and the outer one asks again before its next sheet.
void SheetSetInclusion::walkComponents(IOvSmEnumComponent* components) {
  if (cancelled()) return;
  CComPtr<IOvSmComponent> component;
  while (components->Next(&component) == S_OK && component) {
    CComPtr<IOvSmSheet> sheet;
    CComPtr<IOvSmSubset> subset;
    if (SUCCEEDED(component->QueryInterface(&sheet)) && sheet) {
      if (cancelled()) return;
      processSheet(sheet);
    } else if (SUCCEEDED(component->QueryInterface(&subset)) && subset) {
      CComPtr<IOvSmEnumComponent> inner;
      check(subset->GetComponentEnumerator(&inner));
      walkComponents(inner);
    }
    // Next needs an empty pointer to write to; without this the previous component's reference
    // could leak.
    component.Release();
  }
}

// A sheet without a layout, or with a drawing that cannot be resolved, is skipped and the walk
// goes on; only a failing GetLayout throws.
void SheetSetInclusion::processSheet(IOvSmSheet* sheet) {
  CComPtr<IOvSmOvDbLayoutReference> layout;
  check(sheet->GetLayout(&layout));
  if (!layout) return;
  CComBSTR path;
  if (FAILED(layout->ResolveFileName(&path))) return;
  if (mProgress != nullptr) mProgress->adding(textOf(path));
  CComPtr<IUnknown> record;
  // An add can succeed without handing out a record, and then there is nothing to enter. A failed
  // add does not stop the walk either.
  if (SUCCEEDED(mOperation.addDrawing(textOf(path), &record)) && record) enterHandle(layout, record);
}

void SheetSetInclusion::enterHandle(IUnknown* reference, IUnknown* record) {
  const std::u16string handle = handleOf(reference);
  // An empty key would put unrelated references under one entry.
  if (handle.empty()) return;
  mHandleFiles.emplace(handle, CComPtr<IUnknown>(record));  // the first record stays
}

// Accepts null, so callers can pass optional references unchecked. The file is added below the
// data file's record, as label.dwg is below Plan.dst.
void SheetSetInclusion::addReferenced(IOvSmFileReference* reference) {
  if (reference == nullptr) return;
  CComBSTR path;
  if (FAILED(reference->ResolveFileName(&path))) return;
  CComPtr<IUnknown> record;
  if (SUCCEEDED(mOperation.addSheetSetDrawing(textOf(path), mDataFileRecord, &record)) && record) {
    enterHandle(reference, record);
  }
}

// Reads the database passed in, not mCopyDatabase. A failing getter throws and ends the call,
// while a single file that cannot be resolved or added is skipped.
void SheetSetInclusion::addSheetSetFiles(IOvSmDatabase* database) {
  CComPtr<IOvSmSheetSet> sheetSet;
  check(database->GetSheetSet(&sheetSet));
  CComPtr<IOvSmCalloutBlocks> blocks;
  check(sheetSet->GetCalloutBlocks(&blocks));
  if (blocks) {
    CComPtr<IOvSmEnumOvDbBlockRecordReference> all;
    check(blocks->GetEnumerator(&all));
    for (CComPtr<IOvSmOvDbBlockRecordReference> block; all->Next(&block) == S_OK && block; block.Release()) {
      addReferenced(block);
    }
  }
  CComPtr<IOvSmFileReference> pageSetups;
  check(sheetSet->GetAltPageSetups(&pageSetups));
  addReferenced(pageSetups);
  // The sheet set is passed as the topmost subset, so its own default template is covered too.
  addTemplates(sheetSet);
  CComPtr<IOvSmOvDbBlockRecordReference> label;
  check(sheetSet->GetDefLabelBlk(&label));
  addReferenced(label);
}

// Adds the node's default template layout first, then those of nested subsets, depth first. Sheets
// are skipped, since only subsets are asked for a template here.
void SheetSetInclusion::addTemplates(IOvSmSubset* subset) {
  CComPtr<IOvSmOvDbLayoutReference> layout;
  check(subset->GetDefDwtLayout(&layout));
  addReferenced(layout);
  CComPtr<IOvSmEnumComponent> components;
  check(subset->GetComponentEnumerator(&components));
  for (CComPtr<IOvSmComponent> component; components->Next(&component) == S_OK && component; component.Release()) {
    CComPtr<IOvSmSheet> sheet;
    if (SUCCEEDED(component->QueryInterface(&sheet)) && sheet) continue;
    CComPtr<IOvSmSubset> inner;
    if (SUCCEEDED(component->QueryInterface(&inner)) && inner) addTemplates(inner);
  }
}

}  // namespace bundler
