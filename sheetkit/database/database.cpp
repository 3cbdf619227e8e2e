// The database object: construction, teardown, the file name, a new
// database, its own element and properties, and the object-table methods.
#include "sheetkit/database/database.h"

#include "com/objbase.h"
#include "sheetkit/database/enumalldbobjects.h"
#include "sheetkit/persistence/classid_text.h"
#include "sheetkit/strings/reachability.h"
#include "win/system.h"
#include "win/wstring.h"

using ovsm::check;
using ovsm::checkPointer;
using ovsm::fail;
using ovsm::guarded;

namespace {

constexpr const char16_t* kCurrentVersion = u"1.1";
constexpr const char16_t* kNullFingerPrint = u"g00000000-0000-0000-0000-000000000000";

// Hands out a new string that the caller frees. An empty path gives an empty string and not null,
// so a null result means that memory ran out.
HRESULT copyPath(const WCHAR* path, BSTR* out) {
  if (!out) return E_POINTER;
  *out = SysAllocString(path);
  return *out ? S_OK : E_OUTOFMEMORY;
}

bool isEmptyText(BSTR text) { return !text || SysStringLen(text) == 0; }

}  // namespace

COvSmDatabase::COvSmDatabase() : table_(static_cast<IOvSmDatabase*>(this)) {
  lockFile_.encoding = kAnsiText;
  lockFile_.escapeUnmappable = true;
  lockFile_.crlf = true;
}

COvSmDatabase::~COvSmDatabase() = default;

HRESULT COvSmDatabase::FinalConstruct() {
  suppressLinkRefresh_ = loading_ = saving_ = false;
  separateDataFiles_ = filesUntracked_ = false;
  fileBacked_ = forceReload_ = false;
  dataFileState_ = {};
  dataFileStates_.clear();
  heldStream_.Release();
  return S_OK;
}

// InitNew sends 22 at the start and then either 23 on failure or 24 on success; clear sends 17.
void COvSmDatabase::notify(LONG code) { NotifyEventSinks(code, database()); }

// Teardown, before the members go: the lock file is closed but stays on
// disk, where the next Lock or SetFileName of any process removes it.
HRESULT COvSmDatabase::clear() {
  // Sent while the sinks are still attached; after releaseSinksAndWatchers they would not hear it.
  notify(17);
  loading_ = false;
  releaseSinksAndWatchers();
  holders_.clear();
  heldStream_.Release();
  closeLockHandle();
  // The result is kept and returned at the end, so that the steps after it run even on failure.
  // table_ is cleared after this call because Clear still works on it.
  HRESULT hr = Clear();
  table_.clear();
  forgetFileWatchState(database());
  return hr;
}

// Empties the content but leaves the lock handle, holders_ and heldStream_ alone; those are
// released in clear(). InitNew also calls it when it fails.
HRESULT STDMETHODCALLTYPE COvSmDatabase::Clear() {
  return guarded([&] {
    if (!loading_) releaseSinksAndWatchers();
    // Emptied first, so that a failing GetHandle leaves no stale handle behind.
    table_.setOwnHandle(CComBSTR());
    if (IOvSmObjectId* id = objectId()) {
      CComBSTR handle;
      if (SUCCEEDED(id->GetHandle(&handle))) table_.setOwnHandle(handle);
      table_.bindObjectTree(self(), false);
    }
    // Not passed to check: the resets below have to follow even when the base returns a failure.
    HRESULT hr = Base::Clear();
    table_.forgetOwnersAndObjects();
    suppressLinkRefresh_ = false;
    forgetDataFileStates();
    return hr;
  });
}

HRESULT COvSmDatabase::onLoaded() {
  return guarded([&] {
    check(Base::onLoaded());
    CComBSTR sheetSet(u"SheetSet");
    checkPointer(propertyValue(sheetSet, true, &CLSID_OvSmSheetSet));
    CComBSTR fingerPrint;
    // Past this block the database has a fingerprint that is not empty. The null one goes straight
    // into the property's slot and not through ExchangeDbFingerPrint.
    if (FAILED(ExchangeDbFingerPrint(0, &fingerPrint)) || isEmptyText(fingerPrint)) {
      static LONG index = -1;
      CComBSTR nullPrint(kNullFingerPrint);
      VARIANT* slot = checkPointer(cachedPropertyValue(u"DbFingerPrint", &index, true));
      check(exchangeString(true, &nullPrint.m_str, slot));
    }
    CComBSTR handle;
    check(checkPointer(objectId())->GetHandle(&handle));
    table_.setOwnHandle(handle);
    table_.bindObjectTree(self(), true);
    return S_OK;
  });
}

HRESULT STDMETHODCALLTYPE COvSmDatabase::InitNew(IOvSmPersist* owner) {
  // Refused before the first event, so sinks hear nothing of a call made without the lock.
  if (!holdsLock()) return OvSmHResult::E_NOT_LOCKED;
  loading_ = true;
  notify(22);
  // A failing check inside ends up in hr instead of leaving the method, so that loading_ is reset
  // and a closing event is sent on both paths.
  HRESULT hr = guarded([&] {
    check(initNewWithHandle(owner, nullptr));
    LONG revision = 0;
    check(ExchangeFileRevision(1, &revision));
    CComBSTR version(kCurrentVersion);
    check(ExchangeDbVersion(1, &version.m_str));
    CComPtr<IOvSmSheetSet> sheetSet;
    // S_FALSE is also a success code but comes without a sheet set, hence the comparison with
    // S_OK.
    if (ExchangeSheetSet(0, &sheetSet) == S_OK && sheetSet) {
      CComBSTR name;
      check(sheetSet->GetName(&name));
      if (isEmptyText(name)) {
        CComBSTR baseName(pathBaseName(dataFile_).c_str());
        check(sheetSet->SetName(baseName));
      }
    }
    return S_OK;
  });
  if (FAILED(hr)) {
    // Cleared while still loading, so that the sinks stay to hear of it.
    Clear();
    loading_ = false;
    notify(23);
    return hr;
  }
  loading_ = false;
  notify(24);
  return S_OK;
}

// The database's element: its own handle follows the file's "ID".
HRESULT STDMETHODCALLTYPE COvSmDatabase::Load(IOvSmFiler* filer) {
  return guarded([&] {
    if (IOvSmObjectId* id = objectId()) {
      CComBSTR handle, stored;
      check(id->GetHandle(&handle));
      check(GetFilerAttribute(filer, CComBSTR(u"ID"), &stored));
      if (isEmptyText(handle) || isEmptyText(stored)) return E_FAIL;
      // The handle is changed before Base::Load reads the element. With flags 0 the comparison
      // heeds case, so a handle that differs in case alone is changed too.
      if (VarBstrCmp(handle, stored, LOCALE_USER_DEFAULT, 0) != VARCMP_EQ)
        check(table_.changeObjectHandle(handle, stored));
    }
    return Base::Load(filer);
  });
}

// Every save writes a new fingerprint, and at least version 1.1.
HRESULT STDMETHODCALLTYPE COvSmDatabase::Save(IOvSmFiler* filer) {
  return guarded([&] {
    CComBSTR version;
    check(ExchangeDbVersion(0, &version));
    // The versions are compared as text: "1.0" is raised to "1.1", while "1.1" and "1.2" stay.
    if (isEmptyText(version) || _wcsicmp(version, kCurrentVersion) < 0) {
      CComBSTR current(kCurrentVersion);
      check(ExchangeDbVersion(1, &current.m_str));
    }
    CComBSTR fingerPrint = newObjectHandle();
    check(ExchangeDbFingerPrint(1, &fingerPrint.m_str));
    return Base::Save(filer);
  });
}

HRESULT STDMETHODCALLTYPE COvSmDatabase::GetFileName(BSTR* fileName) { return copyPath(dataFile_, fileName); }

HRESULT STDMETHODCALLTYPE COvSmDatabase::SetFileName(BSTR fileName) {
  return guarded([&] {
    // The name can be set once; a second call fails and leaves the first name in place.
    if (dataFile_[0]) return E_FAIL;
    WCHAR full[kPathBufferSize] = {};
    const WCHAR* given = fileName ? fileName : u"";
    DWORD length = given[0] ? GetFullPathNameW(given, kPathBufferSize, full, nullptr) : 0;
    // GetFullPathNameW returns 0 on failure and the size it needs when the buffer is too small; in
    // both cases the given text is used as it stands.
    if (length == 0 || length >= kPathBufferSize) makePath(full, given, nullptr, nullptr);
    longPathCache().lookup(full);
    if (!full[0] || validatePath(full, 0) != 0) return E_INVALIDARG;
    WCHAR lockPath[kPathBufferSize];
    makePath(lockPath, full, nullptr, nullptr);
    replaceExtension(lockPath, u"dbl");
    // A data file named like its own lock file would be deleted as one.
    if (!lockPath[0] || _wcsicmp(lockPath, full) == 0) return E_INVALIDARG;
    // The members change after the checks have passed, so a refused name leaves the object without
    // one and SetFileName can be called again.
    makePath(dataFile_, full, nullptr, nullptr);
    makePath(lockFilePath_, lockPath, nullptr, nullptr);
    const DWORD attributes = GetFileAttributesW(lockFilePath_);
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
      // DeleteFileW refuses a read-only file, so the attribute goes first. The result of the
      // deletion is not looked at: a lock file that another process holds open can stay, and the
      // call still returns S_OK.
      if (attributes & FILE_ATTRIBUTE_READONLY) SetFileAttributesW(lockFilePath_, FILE_ATTRIBUTE_NORMAL);
      DeleteFileW(lockFilePath_);
    }
    return S_OK;
  });
}

HRESULT STDMETHODCALLTYPE COvSmDatabase::GetSecondFileName(BSTR* fileName) { return copyPath(sourceFile_, fileName); }

HRESULT STDMETHODCALLTYPE COvSmDatabase::GetSheetSet(IOvSmSheetSet** sheetSet) {
  if (!sheetSet) return E_POINTER;
  *sheetSet = nullptr;
  // Gives S_FALSE and a null pointer when there is no sheet set, so callers have to test for S_OK
  // and not just for success.
  return ExchangeSheetSet(0, sheetSet);
}

HRESULT STDMETHODCALLTYPE COvSmDatabase::CreateObjectId(BSTR handle, LONG* serial, IOvSmObjectId** id) {
  return table_.createObjectId(handle, loading_ && sourceFile_[0] != 0, serial, id);
}

HRESULT STDMETHODCALLTYPE COvSmDatabase::SetObjectOwner(LONG serial, IOvSmPersist* object, IOvSmPersist* owner) {
  return table_.setObjectOwner(serial, object, owner);
}

HRESULT STDMETHODCALLTYPE COvSmDatabase::FindObject(BSTR handle, IOvSmPersist** object) {
  return table_.findObject(handle, object);
}

namespace {

// An enumerator over the ids the snapshot takes, handed out with its one
// reference.
template <class Snapshot>
HRESULT handOutObjects(Snapshot snapshot, IOvSmEnumPersist** enumerator) {
  if (!enumerator) return E_POINTER;
  *enumerator = nullptr;
  // The snapshot is taken inside guarded, so a failure in it comes back as a code while
  // *enumerator stays null.
  return guarded([&] {
    auto* made = new (std::nothrow) OvSmEnumAllDbObjects(snapshot());
    if (!made) return E_OUTOFMEMORY;
    *enumerator = made;
    return S_OK;
  });
}

}  // namespace

HRESULT STDMETHODCALLTYPE COvSmDatabase::GetEnumerator(IOvSmEnumPersist** enumerator) {
  return handOutObjects([&] { return table_.snapshot(); }, enumerator);
}

HRESULT STDMETHODCALLTYPE COvSmDatabase::GetSheetEnumerator(IOvSmEnumPersist** enumerator) {
  return handOutObjects([&] { return table_.sheetSnapshot(); }, enumerator);
}

HRESULT STDMETHODCALLTYPE COvSmDatabase::GetSheetsToRefresh(IOvSmPersist* sheetSet, IOvSmEnumPersist** enumerator) {
  return handOutObjects([&] { return table_.sheetsToRefresh(sheetSet); }, enumerator);
}

HRESULT STDMETHODCALLTYPE COvSmDatabase::SheetRefreshed(IOvSmPersist* sheet) {
  table_.sheetRefreshed(sheet);
  return S_OK;
}

HRESULT STDMETHODCALLTYPE COvSmDatabase::RefreshDone() {
  table_.refreshDone();
  return S_OK;
}

HRESULT STDMETHODCALLTYPE COvSmDatabase::UpdateDrawingLinks() {
  // The result is S_OK even without a sheet set or when the update itself fails.
  CComPtr<IOvSmSheetSet> sheetSet;
  if (GetSheetSet(&sheetSet) == S_OK && sheetSet) sheetSet->UpdateDrawingLinks();
  return S_OK;
}

HRESULT STDMETHODCALLTYPE COvSmDatabase::GetSuppressLinkRefresh(VARIANT_BOOL* suppress) {
  if (!suppress) return E_POINTER;
  *suppress = suppressLinkRefresh_ ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE COvSmDatabase::SetSuppressLinkRefresh() {
  // Stays on until Clear or FinalConstruct resets it.
  suppressLinkRefresh_ = true;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE COvSmDatabase::GetDbVersion(BSTR* version) {
  if (!version) return E_POINTER;
  *version = nullptr;
  return ExchangeDbVersion(0, version);
}

HRESULT STDMETHODCALLTYPE COvSmDatabase::GetFileRevision(LONG* revision) {
  if (!revision) return E_POINTER;
  return ExchangeFileRevision(0, revision);
}

HRESULT STDMETHODCALLTYPE COvSmDatabase::GetDbFingerPrint(BSTR* fingerPrint) {
  if (!fingerPrint) return E_POINTER;
  *fingerPrint = nullptr;
  return ExchangeDbFingerPrint(0, fingerPrint);
}

HRESULT STDMETHODCALLTYPE COvSmDatabase::ExchangeSheetSet(BYTE put, IOvSmSheetSet** sheetSet) {
  if (!sheetSet) return E_POINTER;
  return guarded([&] {
    CComBSTR name(u"SheetSet");
    VARIANT* slot = propertyValue(name, true, &CLSID_OvSmSheetSet);
    if (!slot) return E_POINTER;
    if (put) {
      if (!isEditable()) return OvSmHResult::E_NOT_LOCKED;
      // A COM interface begins with the methods of IUnknown, so the pointer can be read as one
      // without QueryInterface and without a new reference.
      IUnknown* object = reinterpret_cast<IUnknown*>(*sheetSet);
      return exchangeObject(true, &object, slot);
    }
    *sheetSet = nullptr;
    CComPtr<IUnknown> object;
    HRESULT hr = exchangeObject(false, &object.p, slot);
    // An empty slot is no error: the caller gets S_FALSE and a null pointer. An object that does
    // not offer the interface is reported as S_FALSE too.
    if (FAILED(hr) || !object) return FAILED(hr) ? hr : S_FALSE;
    if (FAILED(object->QueryInterface(IID_PPV_ARGS(sheetSet))) || !*sheetSet) return S_FALSE;
    return S_OK;
  });
}

HRESULT STDMETHODCALLTYPE COvSmDatabase::ExchangeFileRevision(BYTE put, LONG* revision) {
  // Static, so one index serves all database objects. Each property has its own, because the index
  // is passed along with the property's name.
  static LONG index = -1;
  return accessLong(u"FileRevision", &index, put != 0, revision);
}

HRESULT STDMETHODCALLTYPE COvSmDatabase::ExchangeDbFingerPrint(BYTE put, BSTR* fingerPrint) {
  static LONG index = -1;
  return accessString(u"DbFingerPrint", &index, put != 0, fingerPrint);
}

HRESULT STDMETHODCALLTYPE COvSmDatabase::ExchangeDbVersion(BYTE put, BSTR* version) {
  static LONG index = -1;
  return accessString(u"DbVersion", &index, put != 0, version);
}
