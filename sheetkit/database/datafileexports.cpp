/*
 * Bridges plain function calls to the database's COM interfaces and turns their HRESULTs into
 * bools, strings or a long. Functions given an object id use reach to get from it to the owning
 * database, and name the object itself by the handle string from handleOf. Both conversions share
 * convert, which checks the lock status and passes the new paths in a map from handle to path. The
 * last two functions start from file paths instead: one opens a sheet set through the manager, the
 * other creates a database just to read one attribute from a file.
 */
#include "sheetkit/database/datafileexports.h"

#include "com/objbase.h"
#include "com/safearray.h"
#include "sheetkit/database/datafilestreams.h"
#include "sheetkit/model/interfaces.h"
#include "sheetkit/model/namevaluemap.h"
#include "sheetkit/persistence/comfailure.h"
#include "sheetkit/persistence/persistimpl.h"
#include "sheetkit/server/interfaces.h"
#include "sheetkit/strings/pathutil.h"
#include "win/errors.h"

namespace OvSmCompInterface {
namespace {

constexpr LONG kLockFree = 0;
constexpr LONG kLockReadOnly = 4;

// The object id's database and its internal interface; thrown as a `long`
// when either is missing.
struct Reached {
  CComPtr<IOvSmDatabase> database;
  CComPtr<IOvSmDatabase_Internal2> internal;
};

Reached reach(IOvSmObjectId* id) {
  if (!id) throw static_cast<long>(E_POINTER);
  Reached out;
  const HRESULT hr = id->GetDatabase(&out.database);
  if (FAILED(hr)) throw static_cast<long>(hr);
  // A call that succeeds but yields no database is treated like a null id, so callers can use both
  // members without testing them.
  if (!out.database) throw static_cast<long>(E_POINTER);
  CComQIPtr<IOvSmDatabase_Internal2> internal(out.database);
  if (!internal) throw static_cast<long>(E_POINTER);
  out.internal = internal.p;
  return out;
}

// A null id or a failed GetHandle gives an empty string, not an error. Callers pass it on as it
// is, and the answer of the map or database decides their result.
CComBSTR handleOf(IOvSmObjectId* id) {
  CComBSTR handle;
  if (!id || FAILED(id->GetHandle(&handle))) handle.Empty();
  return handle;
}

CComPtr<INameValueMap_Internal> newMap() {
  CComPtr<INameValueMap_Internal> map;
  if (FAILED(CoCreateInstance(CLSID_NameValueMap, nullptr, ovsm::kCreateContext, iid_of<INameValueMap_Internal>(),
                              reinterpret_cast<void**>(&map))))
    map.Release();
  return map;
}

bool convert(IOvSmObjectId* id, bool separate, const OvString& newFileName, const ObjectIdArray* objects,
             const PathArray* dataFiles, bool keepMap) {
  Reached db = reach(id);
  // Starts at a value that matches neither accepted status.
  LONG status = -1;
  if (FAILED(db.database->GetLockStatus(&status))) return false;
  if (status != kLockFree && status != kLockReadOnly) return false;
  CComPtr<INameValueMap_Internal> map = newMap();
  if (!map) return false;
  // Both lists are null for a single data file, so they may be read only in this branch; the map
  // then goes to the database empty. With separate files, 3 objects and 2 paths return false
  // before the map gets an entry.
  if (separate) {
    if (objects->length() != dataFiles->length()) return false;
    for (int i = 0; i < objects->length(); ++i) {
      CComBSTR path(dataFiles->at(i).kwszPtr());
      if (FAILED(map->SetValue(handleOf(objects->at(i)), path))) return false;
    }
  }
  CComBSTR name(newFileName.kwszPtr());
  // Compares with S_OK, so a success code such as S_FALSE also gives false.
  return db.internal->ConvertDataFiles(separate ? VARIANT_TRUE : VARIANT_FALSE, name, map,
                                       keepMap ? VARIANT_TRUE : VARIANT_FALSE) == S_OK;
}

}  // namespace

bool GetUseSeparateDataFiles(IOvSmObjectId* id) {
  Reached db = reach(id);
  VARIANT_BOOL separate = VARIANT_FALSE;
  // VARIANT_TRUE is -1, so a returned 1 would count as false here.
  return SUCCEEDED(db.internal->GetUseSeparateDataFiles(&separate)) && separate == VARIANT_TRUE;
}

bool ConvertToSingleDataFile(IOvSmObjectId* id, const OvString& newFileName, bool keepMap) {
  return convert(id, false, newFileName, nullptr, nullptr, keepMap);
}

bool ConvertToSeparateDataFiles(IOvSmObjectId* id, const OvString& newFileName, ObjectIdArray& objects,
                                PathArray& dataFiles, bool keepMap) {
  return convert(id, true, newFileName, &objects, &dataFiles, keepMap);
}

bool SaveToSingleDataFile(IOvSmObjectId* id, const OvString& fileName) {
  Reached db = reach(id);
  CComBSTR name(fileName.kwszPtr());
  return db.internal->SaveToSingleDataFile(name) == S_OK;
}

OvString GetDataFile(IOvSmObjectId* id) {
  // Must come before reach, which throws E_POINTER for a null id.
  if (!id) return OvString();
  Reached db = reach(id);
  CComPtr<IOvSmPersist> object;
  CComBSTR file;
  // The sheet set's file is the database's own file name; other objects are looked up by handle.
  if (SUCCEEDED(id->GetPersistObject(&object)) && CComQIPtr<IOvSmSheetSet>(object)) {
    if (FAILED(db.database->GetFileName(&file))) file.Empty();
  } else if (FAILED(db.internal->GetDataFile(handleOf(id), &file))) {
    file.Empty();
  }
  return OvString(file.m_str ? file.m_str : u"");
}

// The first id only leads to the database; the second supplies the handle of the entry.
bool AddOrSetDataFile(IOvSmObjectId* anyObject, IOvSmObjectId* object, const OvString& path) {
  Reached db = reach(anyObject);
  CComBSTR file(path.kwszPtr());
  return db.internal->AddOrSetDataFile(handleOf(object), file) == S_OK;
}

bool RemoveDataFile(IOvSmObjectId* anyObject, IOvSmObjectId* object) {
  Reached db = reach(anyObject);
  return db.internal->RemoveDataFile(handleOf(object)) == S_OK;
}

bool LoadFromSeparateDataFiles(const OvString& mainFile, const PathArray& dataFiles, IOvSmDatabase** database) {
  if (database) *database = nullptr;
  SAFEARRAY* files = SafeArrayCreateVector(VT_BSTR, 0, static_cast<ULONG>(dataFiles.length()));
  if (!files) return false;
  HRESULT hr = S_OK;
  for (LONG i = 0; SUCCEEDED(hr) && i < dataFiles.length(); ++i) {
    CComBSTR path(dataFiles.at(i).kwszPtr());
    // SafeArrayPutElement stores its own copy of the string, so path may be freed at the end of
    // each pass.
    hr = SafeArrayPutElement(files, &i, path.m_str);
  }
  // From here hr carries a failure down to SafeArrayDestroy instead of returning early, so the
  // array is freed. It also keeps the last line from dereferencing a null database.
  if (SUCCEEDED(hr) && !database) hr = E_POINTER;
  if (SUCCEEDED(hr)) {
    hr = ovsm::guarded([&] {
      CComPtr<IOvSmSheetSetMgr> manager;
      ovsm::check(CoCreateInstance(CLSID_OvSmSheetSetMgr, nullptr, ovsm::kCreateContext, iid_of<IOvSmSheetSetMgr>(),
                                   reinterpret_cast<void**>(&manager)));
      CComQIPtr<IOvSmSheetSetMgr_Internal> internal(manager);
      ovsm::checkPointer(internal.p);
      CComBSTR name(mainFile.kwszPtr());
      return internal->OpenDatabaseWithDataFiles(name, files, database);
    });
  }
  SafeArrayDestroy(files);
  return SUCCEEDED(hr) && *database;
}

long GetHandleFromDataFile(const OvString& dataFile, OvString& handle) {
  if (dataFile.isEmpty()) return E_FAIL;
  WCHAR path[kPathBufferSize];
  makePath(path, dataFile.kwszPtr(), nullptr, nullptr);
  // An empty result, a folder or a missing file ends here, before a database is created.
  if (!path[0] || validatePath(path, kRefuseExistingFolder | kRequireExistence) != 0)
    return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
  return ovsm::guarded([&] {
    CComPtr<IOvSmDatabase> database;
    ovsm::check(CoCreateInstance(CLSID_OvSmDatabase, nullptr, CLSCTX_INPROC_SERVER, iid_of<IOvSmDatabase>(),
                                 reinterpret_cast<void**>(&database)));
    ovsm::checkPointer(database.p);
    CComPtr<IStream> stream;
    // The cause of a failed open is dropped: the caller gets E_FAIL.
    if (FAILED(ovsm::openFileStream(&stream, path)) || !stream) return E_FAIL;
    CComPtr<IOvSmFiler> filer;
    ovsm::check(ovsm::createDstFiler(&filer));
    ovsm::checkPointer(filer.p);
    ovsm::check(filer->Init(stream, database, VARIANT_FALSE));
    CComQIPtr<IOvSmPersist> root(database);
    ovsm::check(filer->BeginReadObject(ovsm::checkPointer(root.p)));
    CComQIPtr<IOvSmPersistImpl_Internal> reader(database);
    CComBSTR id;
    ovsm::check(ovsm::checkPointer(reader.p)->GetFilerAttribute(filer, CComBSTR(u"ID"), &id));
    handle = OvString(id.m_str ? id.m_str : u"");
    // The database only peeked at the element: it takes no owner from it.
    ovsm::check(filer->EndReadObject(VARIANT_FALSE));
    return filer->Flush(VARIANT_TRUE);
  });
}

}  // namespace OvSmCompInterface
