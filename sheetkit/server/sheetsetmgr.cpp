/*
 * Creates, opens, finds and closes sheet-set databases and tells the registered sinks about new
 * ones. The loaded list holds object ids that are turned into live databases when needed, while
 * keptForSearch_ holds counted database pointers. Creating and opening first look for a loaded
 * database of the same path; a new one is filled or loaded, then listed, and only then announced,
 * so that a sink finds it in the list.
 */
#include "sheetkit/server/sheetsetmgr.h"

#include "com/safearray.h"
#include "sheetkit/database/datafileexports.h"
#include "sheetkit/database/listeners.h"
#include "sheetkit/model/namevaluemap.h"
#include "sheetkit/persistence/persistimpl.h"
#include "sheetkit/persistence/bstr_order.h"
#include "sheetkit/persistence/comfailure.h"
#include "sheetkit/server/module.h"
#include "sheetkit/strings/netpath.h"
#include "sheetkit/strings/pathutil.h"
#include "win/errors.h"
#include "win/fileapi.h"

namespace {

using ovsm::check;
using ovsm::guarded;

const WCHAR* textOf(BSTR text) { return text ? text : u""; }

CComPtr<IOvSmDatabase> newDatabase() {
  CComPtr<IOvSmDatabase> database;
  // Goes through this module's own class object, so the database can be made without any COM
  // registration.
  check(ovsm::createModuleObject(CLSID_OvSmDatabase, iid_of<IOvSmDatabase>(), reinterpret_cast<void**>(&database)));
  ovsm::checkPointer(database.p);
  return database;
}

// The path as makePath normalises it.
OmString normalized(const WCHAR* path) {
  WCHAR buffer[kPathBufferSize];
  makePath(buffer, nullptr, path, nullptr);
  return OmString(buffer);
}

bool isExistingFile(const WCHAR* path) {
  DWORD attributes = GetFileAttributesW(path);
  // A folder does not count as a file, nor does a path whose attributes cannot be read.
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

constexpr unsigned kExistingFile = kRefuseExistingFolder | kRequireExistence;                         // 10
constexpr unsigned kNewFile = kRefuseExistingFolder | kRequireExistingParent | kRefuseExistence;     // 22

}  // namespace

COvSmSheetSetMgr::~COvSmSheetSetMgr() {
  // The databases are cleared while the sinks are still registered; the sinks go last.
  CloseAll();
  sinks_.clear();
}

CComPtr<IOvSmDatabase> COvSmSheetSetMgr::findLoaded(const WCHAR* fileName) {
  for (auto it = loaded_.begin(); it != loaded_.end();) {
    CComPtr<IOvSmDatabase> database;
    // nextLoaded supplies the position to go on from, so the loop has no step of its own. An entry
    // that yields no database is skipped.
    it = ovsm::nextLoaded(loaded_, it, database);
    if (!database) continue;
    CComBSTR name;
    if (SUCCEEDED(database->GetFileName(&name)) && pathsReferToSameFile(textOf(name), fileName)) return database;
  }
  return nullptr;
}

void COvSmSheetSetMgr::addLoaded(IOvSmDatabase* database) {
  CComPtr<IOvSmObjectId> id;
  check(database->GetObjectId(&id));
  ovsm::checkPointer(id.p);
  loaded_.push_back(id);
}

// Null slots left by unregistered sinks are stepped over. What a sink returns is ignored, so a
// failing one does not keep the rest from being told.
void COvSmSheetSetMgr::notifySinks(LONG code, IOvSmDatabase* database) {
  // A copy: a sink may register or unregister while it is told.
  std::vector<CComPtr<IOvSmEvents>> sinks = sinks_;
  for (const auto& sink : sinks)
    if (sink) sink->OnChanged(code, database);
}

// A database already loaded under the name is filled again in place; it is neither listed nor
// announced a second time.
HRESULT COvSmSheetSetMgr::CreateDatabase(BSTR fileName, BSTR templateFile, VARIANT_BOOL overwrite,
                                         IOvSmDatabase** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  return guarded([&] {
    CComPtr<IOvSmDatabase> database = findLoaded(textOf(fileName));
    OmString templ = normalized(textOf(templateFile));
    if (!templ.isEmpty() && validatePath(templ.c_str(), kExistingFile) != 0) return E_INVALIDARG;
    OmString file = normalized(textOf(fileName));
    if (file.isEmpty()) return E_INVALIDARG;
    // Must be noted before the lock, which can make the file: afterwards a file of the user's
    // could not be told from a new one, and the cleanup below would delete it.
    const bool existed = isExistingFile(file.c_str());
    if (existed) {
      // An existing file needs only the overwrite flag; the path rules for new files, which refuse
      // existing ones, apply just when there is none.
      if (overwrite == VARIANT_FALSE) return E_INVALIDARG;
    } else if (validatePath(file.c_str(), kNewFile) != 0) {
      return E_INVALIDARG;
    }
    const bool created = !database;
    if (created) {
      database = newDatabase();
      check(database->SetFileName(fileName));
    }
    // The database serves as its own lock holder, and the same pointer has to be given to each
    // Unlock below.
    IUnknown* holder = database;
    check(database->Lock(holder));
    // A failed fill gives the lock back (the database holds itself while
    // locked), with or without a template, and removes the file the lock
    // made, so that a new try finds the name free.
    HRESULT hr = templ.isEmpty() ? database->InitNew(nullptr) : database->LoadFromFile(CComBSTR(templ.c_str()));
    if (FAILED(hr)) {
      database->Unlock(holder, VARIANT_FALSE);
      if (!existed) DeleteFileW(file.c_str());
      return hr;
    }
    check(database->Unlock(holder, VARIANT_TRUE));
    if (created) {
      addLoaded(database);
      notifySinks(ovsm::kDatabaseCreated, database);
    }
    *out = database.Detach();
    return S_OK;
  });
}

HRESULT COvSmSheetSetMgr::OpenDatabase(BSTR fileName, VARIANT_BOOL failIfLoaded, IOvSmDatabase** database) {
  return OpenDatabaseEx(fileName, failIfLoaded, VARIANT_FALSE, nullptr, database);
}

HRESULT COvSmSheetSetMgr::OpenDatabaseEx(BSTR fileName, VARIANT_BOOL failIfLoaded, VARIANT_BOOL separateDataFiles,
                                         INameValueMap_Internal* dataFiles, IOvSmDatabase** out) {
  // The out pointer is cleared before the checks. With both arguments null the file name decides,
  // giving E_INVALIDARG.
  if (out) *out = nullptr;
  if (!fileName) return E_INVALIDARG;
  if (!out) return E_POINTER;
  return guarded([&] {
    // A loaded database is returned as it stands: the separate-mode flag and the data-file map of
    // this call are not applied to it.
    if (CComPtr<IOvSmDatabase> loaded = findLoaded(fileName)) {
      if (failIfLoaded != VARIANT_FALSE) return E_INVALIDARG;
      *out = loaded.Detach();
      return S_OK;
    }
    OmString file = normalized(fileName);
    // An empty path and one that breaks any of the path rules both come out as file not found.
    if (file.isEmpty() || validatePath(file.c_str(), kExistingFile) != 0) return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
    CComPtr<IOvSmDatabase> database = newDatabase();
    CComQIPtr<IOvSmDatabase_Internal2> internal(database);
    if (!internal) return E_POINTER;
    // Set before the load, so that the mode and the map are in place when the files are read.
    check(internal->SetDataFileMap(separateDataFiles, dataFiles));
    check(database->SetFileName(fileName));
    check(database->LoadFromFile(nullptr));
    CComPtr<IOvSmObjectId> id;
    check(database->GetObjectId(&id));
    // The listeners are told before the database is listed, the sinks after.
    ovsm::notifyListenersDatabaseLoaded(id);
    addLoaded(database);
    notifySinks(ovsm::kDatabaseOpened, database);
    *out = database.Detach();
    return S_OK;
  });
}

// Each file's handle is read from the file itself; the map from handle to
// file opens the database in separate mode.
HRESULT COvSmSheetSetMgr::OpenDatabaseWithDataFiles(BSTR fileName, SAFEARRAY* dataFiles, IOvSmDatabase** database) {
  if (database) *database = nullptr;
  return guarded([&] {
    VARTYPE type = VT_EMPTY;
    // A null array is accepted and leads to an empty map. Any other element type is refused,
    // because the loop below receives each element as a BSTR.
    if (dataFiles && (FAILED(SafeArrayGetVartype(dataFiles, &type)) || type != VT_BSTR)) return E_INVALIDARG;
    CComPtr<INameValueMap_Internal> map;
    check(CoCreateInstance(CLSID_NameValueMap, nullptr, ovsm::kCreateContext, iid_of<INameValueMap_Internal>(),
                           reinterpret_cast<void**>(&map)));
    ovsm::checkPointer(map.p);
    if (dataFiles) {
      LONG lower = 0, upper = -1;
      check(SafeArrayGetLBound(dataFiles, 1, &lower));
      check(SafeArrayGetUBound(dataFiles, 1, &upper));
      // Both bounds are inclusive: 0 and 2 give three files, while an empty array with bounds 0
      // and -1 gives none.
      for (LONG i = lower; i <= upper; ++i) {
        CComBSTR file;
        // The element arrives as a copy that the CComBSTR owns and frees on each turn.
        check(SafeArrayGetElement(dataFiles, &i, &file.m_str));
        OvString handle;
        // One file without a readable handle fails the whole call, before any database is opened.
        if (OvSmCompInterface::GetHandleFromDataFile(OvString(file.m_str ? file.m_str : u""), handle) != S_OK ||
            handle.isEmpty())
          return E_FAIL;
        check(map->SetValue(CComBSTR(handle.kwszPtr()), file));
      }
    }
    // Fails if the database is loaded already, since a loaded one would be returned without taking
    // up the map.
    return OpenDatabaseEx(fileName, VARIANT_TRUE, VARIANT_TRUE, map, database);
  });
}

HRESULT COvSmSheetSetMgr::FindLoadedDatabase(BSTR fileName, IOvSmDatabase** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  return guarded([&] {
    CComPtr<IOvSmDatabase> database = findLoaded(textOf(fileName));
    if (!database) return E_FAIL;
    *out = database.Detach();
    return S_OK;
  });
}

HRESULT COvSmSheetSetMgr::OpenAndKeep(BSTR fileName, IOvSmDatabase** database) {
  HRESULT hr = OpenDatabase(fileName, VARIANT_TRUE, database);
  // A null out pointer has already failed as an error in OpenDatabase, so it is not dereferenced
  // here.
  if (FAILED(hr) || !*database) return hr;
  return guarded([&] {
    // A reference besides the caller's, held until CloseAll or CloseDatabase drops it.
    keptForSearch_.emplace_back(*database);
    return hr;
  });
}

HRESULT COvSmSheetSetMgr::CloseAll() {
  ovsm::LoadedDatabaseList closing;
  // The list is emptied first, so a call back into the manager during Clear finds nothing loaded
  // and cannot disturb the loop.
  closing.swap(loaded_);
  for (const auto& id : closing)
    if (CComPtr<IOvSmDatabase> database = ovsm::liveDatabase(id)) database->Clear();
  // Dropped last, so the kept databases are still alive while they are cleared.
  keptForSearch_.clear();
  return S_OK;
}

HRESULT COvSmSheetSetMgr::CloseDatabase(IOvSmDatabase* database) {
  if (!database) return E_POINTER;
  return guarded([&] {
    for (auto it = loaded_.begin(); it != loaded_.end(); ++it) {
      // This counted pointer keeps the database alive after its entry is erased, through Clear and
      // the comparison with the kept ones.
      CComPtr<IOvSmDatabase> held = ovsm::liveDatabase(*it);
      if (!held || !ovsm::sameObject(held, database)) continue;
      loaded_.erase(it);
      held->Clear();
      std::erase_if(keptForSearch_, [&](const CComPtr<IOvSmDatabase>& kept) { return kept.p == held.p; });
      return S_OK;
    }
    // S_FALSE is a success code, so a caller must compare for it to learn that the database was
    // not in the list.
    return S_FALSE;
  });
}

HRESULT COvSmSheetSetMgr::RegisterEventSink(IOvSmEvents* sink, LONG* cookie) {
  if (!sink || !cookie) return E_POINTER;
  return guarded([&] {
    // A freed slot is used again before the list grows, and the cookie is the slot's index plus
    // one: if cookie 2 of three is unregistered, the next sink gets 2.
    for (size_t i = 0; i < sinks_.size(); ++i) {
      if (sinks_[i]) continue;
      sinks_[i] = sink;
      *cookie = static_cast<LONG>(i + 1);
      return S_OK;
    }
    sinks_.emplace_back(sink);
    *cookie = static_cast<LONG>(sinks_.size());
    return S_OK;
  });
}

HRESULT COvSmSheetSetMgr::UnregisterEventSink(LONG cookie) {
  if (cookie < 1 || static_cast<size_t>(cookie) > sinks_.size() || !sinks_[cookie - 1]) return E_INVALIDARG;
  // The slot is emptied but not erased, because erasing would shift the later sinks and make their
  // cookies wrong.
  sinks_[cookie - 1].Release();
  return S_OK;
}

HRESULT COvSmSheetSetMgr::GetDatabaseEnumerator(IOvSmEnumDatabase** enumerator) {
  if (!enumerator) return E_POINTER;
  *enumerator = nullptr;
  // An enumerator is made even when nothing is loaded; an empty list is not an error.
  return guarded([&] {
    *enumerator = new OvSmEnumDatabase(loaded_);
    return S_OK;
  });
}
