// Test doubles for the persistence base and the object table, written
// against the interfaces so that the real database and filer can take their
// place: a test database (a persist object of the base that holds an object
// table and answers the IOvSmDatabase methods the base calls), test persist
// classes with typed accessors, and a recording filer.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "com/atlcom.h"
#include "sheetkit/database/database.h"
#include "sheetkit/database/objecttable.h"
#include "sheetkit/model/interfaces.h"
#include "sheetkit/model/interfaces.h"
#include "sheetkit/references/filereference.h"
#include "sheetkit/server/module.h"
#include "standin/com/testing.h"
#include "sheetkit/persistence/persistimpl.h"
#include "sheetkit/server/module.h"
#include "standin/com/testing.h"
#include "win/fileapi.h"

namespace testkit {

constexpr CLSID CLSID_TestDatabase = hf::guid("5E7D0001-0000-4000-8000-0000000000D1");
constexpr CLSID CLSID_TestPlain = hf::guid("5E7D0001-0000-4000-8000-0000000000D2");
constexpr CLSID CLSID_TestComponent = hf::guid("5E7D0001-0000-4000-8000-0000000000D3");

// A plain persisted class: a string, a number, a flag, any value, an object
// and a child part created on demand.
struct ITestPlain : IOvSmPersist {
  HF_COM_INTERFACE(ITestPlain, "5E7D0001-0000-4000-8000-0000000000A1")
  virtual HRESULT STDMETHODCALLTYPE GetTitle(BSTR* title) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetTitle(BSTR title) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetCount(LONG* count) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetCount(LONG count) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetFlag(SHORT* flag) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetFlag(SHORT flag) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetAny(VARIANT* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetAny(VARIANT* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetChild(IUnknown** child) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetChild(IUnknown* child) = 0;
  // The "Part" child of class CLSID_TestPlain, created when missing.
  virtual HRESULT STDMETHODCALLTYPE GetPart(ITestPlain** part) = 0;
};

class CTestPlain : public IOvSmPersistImpl<ITestPlain, CLSID_TestPlain>,
                   public CComCoClass<CTestPlain, CLSID_TestPlain> {
 public:
  using ComMap = ::ComMap<ITestPlain, PersistEntry<ITestPlain>, IOvSmPersistImpl_Internal>;

  HRESULT STDMETHODCALLTYPE GetTitle(BSTR* title) override {
    return getter(title, [&] { return exchangeTitle(false, title); });
  }
  HRESULT STDMETHODCALLTYPE SetTitle(BSTR title) override { return exchangeTitle(true, &title); }
  HRESULT STDMETHODCALLTYPE GetCount(LONG* count) override {
    return getter(count, [&] { return exchangeCount(false, count); });
  }
  HRESULT STDMETHODCALLTYPE SetCount(LONG count) override { return exchangeCount(true, &count); }
  HRESULT STDMETHODCALLTYPE GetFlag(SHORT* flag) override {
    return getter(flag, [&] { return exchangeFlag(false, flag); });
  }
  HRESULT STDMETHODCALLTYPE SetFlag(SHORT flag) override { return exchangeFlag(true, &flag); }
  HRESULT STDMETHODCALLTYPE GetAny(VARIANT* value) override {
    static LONG index = -1;
    return getter(value, [&] { return accessVariant(u"Any", &index, false, value); });
  }
  HRESULT STDMETHODCALLTYPE SetAny(VARIANT* value) override {
    static LONG index = -1;
    return accessVariant(u"Any", &index, true, value);
  }
  HRESULT STDMETHODCALLTYPE GetChild(IUnknown** child) override {
    return getter(child, [&] { return exchangeChild(false, child); });
  }
  HRESULT STDMETHODCALLTYPE SetChild(IUnknown* child) override { return exchangeChild(true, &child); }
  HRESULT STDMETHODCALLTYPE GetPart(ITestPlain** part) override {
    return getter(part, [&] {
      *part = nullptr;
      CComBSTR name(u"Part");
      VARIANT* slot = propertyValue(name, true, &CLSID_TestPlain);
      if (!slot) return E_POINTER;
      IUnknown* object = nullptr;
      HRESULT hr = exchangeObject(false, &object, slot);
      if (hr != S_OK) return hr;
      hr = object->QueryInterface(IID_PPV_ARGS(part));
      object->Release();
      return hr;
    });
  }

  HRESULT exchangeTitle(bool write, BSTR* title) {
    static LONG index = -1;
    return accessString(u"Title", &index, write, title);
  }
  HRESULT exchangeCount(bool write, LONG* count) {
    static LONG index = -1;
    return accessLong(u"Count", &index, write, count);
  }
  HRESULT exchangeFlag(bool write, SHORT* flag) {
    static LONG index = -1;
    return access(u"Flag", &index, write, [&](VARIANT* slot) { return exchangeShortProperty(write, flag, slot); });
  }
  HRESULT exchangeChild(bool write, IUnknown** child) {
    static LONG index = -1;
    return accessObject(u"Child", &index, write, child);
  }

  // Counts the onLoaded and onFiling hooks.
  HRESULT onLoaded() override {
    ++loadedHooks;
    return S_OK;
  }
  HRESULT onFiling(bool saving) override {
    filingHooks.push_back(saving);
    return S_OK;
  }
  int loadedHooks = 0;
  std::vector<bool> filingHooks;

  using IOvSmPersistImpl::dirty;
  using IOvSmPersistImpl::properties;
};

// A component: name, description and custom property bag on the plain base.
class CTestComponent : public IOvSmComponentImpl<IOvSmComponent, CLSID_TestComponent>,
                       public CComCoClass<CTestComponent, CLSID_TestComponent> {
 public:
  using ComMap = ::ComMap<IOvSmComponent, PersistEntry<IOvSmComponent>, IOvSmPersistImpl_Internal>;
};

// The database the base registers its objects with: an object table, a lock
// status the test sets (1: locked), and "another file being loaded".
// For the filer it also answers the separate-data-files flag and the version
// text ("DbVersion"), both settable; for file references the data file's
// name and the second file being read (settable, with the result of the
// name query).
class CTestDatabase : public IOvSmPersistImpl<IOvSmDatabase, CLSID_TestDatabase>,
                      public CComCoClass<CTestDatabase, CLSID_TestDatabase>,
                      public IOvSmDatabase_Internal2 {
 public:
  using ComMap =
      ::ComMap<IOvSmDatabase, ComponentEntry<IOvSmDatabase>, PersistEntry<IOvSmDatabase>, IOvSmPersistImpl_Internal,
               IOvSmDatabase_Internal2, ComEntryIid<IOvSmDatabase_Internal::iid(), IOvSmDatabase_Internal2>>;

  CTestDatabase() : table(static_cast<IOvSmDatabase*>(this)) {}

  LONG lockStatus = 1;
  HRESULT lockStatusResult = S_OK;
  bool loadingAnotherFile = false;
  bool separateDataFiles = false;
  std::u16string dbVersion = u"1.0";
  std::u16string fileName;
  std::u16string secondFileName;
  HRESULT fileNameResult = S_OK;
  OvSmObjectTable table;

  HRESULT clear() override {
    HRESULT hr = Clear();
    table.clear();
    return hr;
  }
  // The database heads the tree: it binds itself.
  HRESULT onLoaded() override {
    return ovsm::guarded([&] {
      CComBSTR handle;
      ovsm::check(objectId()->GetHandle(&handle));
      table.setOwnHandle(handle);
      table.bindObjectTree(self(), true);
      return S_OK;
    });
  }

  // IOvSmComponent: not needed by the base.
  HRESULT STDMETHODCALLTYPE GetName(BSTR*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetName(BSTR) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetDesc(BSTR*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetDesc(BSTR) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetCustomPropertyBag(IOvSmCustomPropertyBag**) override { return E_NOTIMPL; }

  // IOvSmDatabase: what the base and the object ids call.
  HRESULT STDMETHODCALLTYPE GetLockStatus(LONG* status) override {
    if (!status) return E_POINTER;
    *status = lockStatus;
    return lockStatusResult;
  }
  HRESULT STDMETHODCALLTYPE CreateObjectId(BSTR handle, LONG* serial, IOvSmObjectId** id) override {
    return table.createObjectId(handle, loadingAnotherFile, serial, id);
  }
  HRESULT STDMETHODCALLTYPE SetObjectOwner(LONG serial, IOvSmPersist* object, IOvSmPersist* owner) override {
    return table.setObjectOwner(serial, object, owner);
  }
  HRESULT STDMETHODCALLTYPE FindObject(BSTR handle, IOvSmPersist** object) override {
    return table.findObject(handle, object);
  }
  HRESULT STDMETHODCALLTYPE LoadFromFile(BSTR) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetFileName(BSTR* name) override {
    if (!name) return E_POINTER;
    *name = nullptr;
    if (FAILED(fileNameResult)) return fileNameResult;
    return copyText(fileName, name);
  }
  HRESULT STDMETHODCALLTYPE SetFileName(BSTR) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetSecondFileName(BSTR* name) override {
    if (!name) return E_POINTER;
    *name = nullptr;
    return copyText(secondFileName, name);
  }
  HRESULT STDMETHODCALLTYPE GetSheetSet(IOvSmSheetSet**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Lock(IUnknown*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Unlock(IUnknown*, VARIANT_BOOL) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetLockOwner(BSTR*, BSTR*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetEnumerator(IOvSmEnumPersist**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE RegisterEventSink(IOvSmEvents*, LONG*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE UnregisterEventSink(LONG) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE NotifyEventSinks(LONG, IUnknown*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetDrawingObjectHandles(IUnknown*, SAFEARRAY**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE UpdateDrawingLinks() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetSuppressLinkRefresh(VARIANT_BOOL*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetSuppressLinkRefresh() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetDbVersion(BSTR* version) override {
    if (!version) return E_POINTER;
    return copyText(dbVersion, version);
  }
  static HRESULT copyText(const std::u16string& text, BSTR* out) {
    *out = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    return *out ? S_OK : E_OUTOFMEMORY;
  }

  // IOvSmDatabase_Internal2: the flag the filer asks.
  HRESULT STDMETHODCALLTYPE GetUseSeparateDataFiles(VARIANT_BOOL* separate) override {
    if (!separate) return E_POINTER;
    *separate = separateDataFiles ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
  }
  using IOvSmPersistImpl::Save;
  HRESULT STDMETHODCALLTYPE Save() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetFileRevision(LONG*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetDbFingerPrint(BSTR*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetDataFileMap(VARIANT_BOOL, INameValueMap_Internal*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE ConvertDataFiles(VARIANT_BOOL, BSTR, INameValueMap_Internal*, VARIANT_BOOL) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE GetDataFile(BSTR, BSTR*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE AddOrSetDataFile(BSTR, BSTR) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE RemoveDataFile(BSTR) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SaveToSingleDataFile(BSTR) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetChangedOnDisk(VARIANT_BOOL*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE ExchangeSheetSet(BYTE, IOvSmSheetSet**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE ExchangeFileRevision(BYTE, LONG*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE ExchangeDbFingerPrint(BYTE, BSTR*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE ExchangeDbVersion(BYTE, BSTR*) override { return E_NOTIMPL; }
};

// A filer that scripts what Load reads and records what Save writes.
class RecordingFiler : public CComObjectRootEx<CComSingleThreadModel>, public IOvSmFiler {
 public:
  using ComMap = ::ComMap<IOvSmFiler>;

  CComPtr<IOvSmDatabase> database;
  // The current element's attributes, in order.
  std::vector<std::pair<std::u16string, std::u16string>> attributes;
  HRESULT attributesResult = S_OK;
  // ReadProperty hands these out in order, then readEnd.
  std::vector<std::pair<std::u16string, CComVariant>> reads;
  HRESULT readEnd = S_FALSE;
  size_t nextRead = 0;
  // Every WriteProperty, in order; a name listed in writeResults answers that.
  std::vector<std::pair<std::u16string, CComVariant>> writes;
  std::vector<std::pair<std::u16string, HRESULT>> writeResults;

  static CComPtr<RecordingFiler> create(IOvSmDatabase* database) {
    CComObject<RecordingFiler>* filer = nullptr;
    CComObject<RecordingFiler>::CreateInstance(&filer);
    CComPtr<RecordingFiler> held(filer);
    held->database = database;
    return held;
  }
  std::vector<std::u16string> writtenNames() const {
    std::vector<std::u16string> names;
    for (const auto& [name, value] : writes) names.push_back(name);
    return names;
  }

  HRESULT STDMETHODCALLTYPE GetDatabase(IOvSmDatabase** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!database) return E_POINTER;
    return database.CopyTo(out);
  }
  HRESULT STDMETHODCALLTYPE GetCurrentAttributes(SAFEARRAY** names, SAFEARRAY** values) override {
    if (!names || !values) return E_POINTER;
    *names = *values = nullptr;
    if (FAILED(attributesResult)) return attributesResult;
    if (attributes.empty()) return E_FAIL;
    *names = SafeArrayCreateVector(VT_BSTR, 0, static_cast<ULONG>(attributes.size()));
    *values = SafeArrayCreateVector(VT_BSTR, 0, static_cast<ULONG>(attributes.size()));
    for (LONG i = 0; i < static_cast<LONG>(attributes.size()); ++i) {
      CComBSTR name(attributes[static_cast<size_t>(i)].first.c_str());
      CComBSTR value(attributes[static_cast<size_t>(i)].second.c_str());
      SafeArrayPutElement(*names, &i, name.m_str);
      SafeArrayPutElement(*values, &i, value.m_str);
    }
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE ReadProperty(BSTR* name, VARIANT* value) override {
    if (!name || !value) return E_POINTER;
    if (nextRead >= reads.size()) return readEnd;
    const auto& [readName, readValue] = reads[nextRead++];
    *name = SysAllocString(readName.c_str());
    return VariantCopy(value, &readValue);
  }
  HRESULT STDMETHODCALLTYPE WriteProperty(BSTR name, VARIANT* value) override {
    if (!name || !value) return E_POINTER;
    writes.emplace_back(std::u16string(name, SysStringLen(name)), CComVariant(*value));
    for (const auto& [failing, result] : writeResults)
      if (failing == writes.back().first) return result;
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE Init(IUnknown*, IUnknown*, VARIANT_BOOL) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Flush(VARIANT_BOOL) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE WriteObject(IOvSmPersist*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE EndWriteObject(VARIANT_BOOL) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE BeginReadObject(IOvSmPersist*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE EndReadObject(VARIANT_BOOL) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetCurrentObject(IOvSmPersist**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetFileRevision(LONG*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE ReadChildObject(IOvSmPersist**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE ReadRawData(BYTE**, ULONG*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE WriteChildObject(IOvSmPersist*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE WriteRawData(BYTE*, LONG) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE ReadGuid(GUID*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE ReadInt(LONG*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE ReadDouble(double*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE ReadString(BSTR*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE ReadExtra(VARIANT*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE WriteGuid(const GUID*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE WriteInt(LONG) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE WriteDouble(double) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE WriteString(BSTR) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE WriteExtra(VARIANT*) override { return E_NOTIMPL; }
};

// Which database newDatabase() makes: the test database, or the module's
// sheet-set database, named after a data file in a folder of its own and
// locked (the tests that speak to a database only through its interfaces run
// on both).
enum class DatabaseKind { Test, Real };
inline DatabaseKind& databaseKind() {
  static DatabaseKind kind = DatabaseKind::Test;
  return kind;
}
// The folder of the real databases' data files (host path), and its Windows form.
inline std::string realDatabaseFolder() { return "/tmp/sheetkit_databases_" + std::to_string(::getpid()); }

// Creates a folder and the folders above it (Windows form).
inline void createFolders(const std::u16string& folder) {
  for (size_t end = folder.find(u'\\', 3); ; end = folder.find(u'\\', end + 1)) {
    CreateDirectoryW(folder.substr(0, end).c_str(), nullptr);
    if (end == std::u16string::npos) break;
  }
}

// Writes a file (Windows form) with the bytes, creating its folder.
inline bool writeWindowsFile(const std::u16string& path, const std::string& bytes) {
  createFolders(path.substr(0, path.find_last_of(u'\\')));
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  const bool ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
                  written == bytes.size();
  CloseHandle(file);
  return ok;
}

struct LockHolder : CComObjectRootEx<CComSingleThreadModel>, IUnknown {
  using ComMap = ::ComMap<IUnknown>;
};
// A COM object of the test program that holds the real databases' locks
// (kept for the whole run).
inline IUnknown* realDatabaseLockHolder() {
  static IUnknown* holder = [] {
    CComObject<LockHolder>* made = nullptr;
    CComObject<LockHolder>::CreateInstance(&made);
    made->AddRef();
    return static_cast<IUnknown*>(made);
  }();
  return holder;
}

// The sheet set registered in place of the real one in the tests of the
// database: a component answering IOvSmSheetSet that records
// UpdateDrawingLinks and can be made to fail its initialisation.
class CTestSheetSet : public IOvSmComponentImpl<IOvSmSheetSet, CLSID_OvSmSheetSet>,
                      public CComCoClass<CTestSheetSet, CLSID_OvSmSheetSet> {
 public:
  using ComMap = ::ComMap<IOvSmSheetSet, ComEntryIid<IOvSmSubset::iid(), IOvSmSheetSet>, ComponentEntry<IOvSmSheetSet>,
                          PersistEntry<IOvSmSheetSet>, IOvSmPersistImpl_Internal>;

  // The next initialisations fail with this result (S_OK: none fails).
  static HRESULT& failInit() {
    static HRESULT result = S_OK;
    return result;
  }
  static int& linkUpdates() {
    static int count = 0;
    return count;
  }

  HRESULT initNewWithHandle(IOvSmPersist* owner, BSTR handle) override {
    if (FAILED(failInit())) return failInit();
    return IOvSmComponentImpl::initNewWithHandle(owner, handle);
  }
  HRESULT STDMETHODCALLTYPE SetName(BSTR name) override {
    if (FAILED(failInit())) return failInit();
    return IOvSmComponentImpl::SetName(name);
  }

  HRESULT STDMETHODCALLTYPE UpdateDrawingLinks() override {
    ++linkUpdates();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE NotifyRegisteredEventHandlers(LONG, IUnknown*) override { return S_OK; }

  // The rest of the sheet set is not needed by the database.
  HRESULT STDMETHODCALLTYPE GetNewSheetLocation(IOvSmFileReference**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetNewSheetLocation(IOvSmFileReference*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetDefDwtLayout(IOvSmOvDbLayoutReference**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetDefDwtLayout(IOvSmOvDbLayoutReference*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetPromptForDwt(VARIANT_BOOL*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetPromptForDwt(VARIANT_BOOL) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetComponentEnumerator(IOvSmEnumComponent**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE AddNewSheet(BSTR, BSTR, IOvSmSheet**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE InsertComponent(IOvSmComponent*, IOvSmComponent*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE InsertComponentAfter(IOvSmComponent*, IOvSmComponent*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE ImportSheet(IOvSmOvDbLayoutReference*, IOvSmSheet**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE RemoveSheet(IOvSmSheet*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE CreateSubset(BSTR, BSTR, IOvSmSubset**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE RemoveSubset(IOvSmSubset*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetAltPageSetups(IOvSmFileReference**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetAltPageSetups(IOvSmFileReference*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetDefAltPageSetup(IOvSmNamedOvDbObjectReference**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetDefAltPageSetup(IOvSmNamedOvDbObjectReference*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetPromptForDwgName(VARIANT_BOOL*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetPromptForDwgName(VARIANT_BOOL) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetSheetSelSets(IOvSmSheetSelSets**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetResources(IOvSmResources**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetCalloutBlocks(IOvSmCalloutBlocks**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetViewCategories(IOvSmViewCategories**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetDefLabelBlk(IOvSmOvDbBlockRecordReference**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetDefLabelBlk(IOvSmOvDbBlockRecordReference*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetPublishOptions(IOvSmPublishOptions**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SyncSheetViews(IUnknown*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE RegisterEventHandler(IOvSmEvents*, LONG*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE UnregisterEventHandler(LONG) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE UpdateSheetCustomProperties() override { return E_NOTIMPL; }
};

// A test's COM apartment with the test classes registered under their class
// ids and the ProgIDs "Sheetkit.TestPlain.1" and so on.
class PersistFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
    registerClass<CTestPlain>(CLSID_TestPlain, u"Sheetkit.TestPlain.1");
    registerClass<CTestComponent>(CLSID_TestComponent, u"Sheetkit.TestComponent.1");
    registerClass<CTestDatabase>(CLSID_TestDatabase, u"Sheetkit.TestDatabase.1");
  }
  void TearDown() override {
    for (const CLSID* clsid : {&CLSID_TestPlain, &CLSID_TestComponent, &CLSID_TestDatabase})
      standin::com::test::unregisterClass(*clsid);
    CoUninitialize();
  }

  template <class T>
  static void registerClass(const CLSID& clsid, const char16_t* progId) {
    IUnknown* classObject = nullptr;
    ASSERT_EQ(hf::atl::CreateClassObject<T>(&classObject), S_OK);
    standin::com::test::registerClassObject(clsid, progId, classObject);
    classObject->Release();
  }

  // A new database, initialised (registered with itself); its data file is
  // `dataFile` (Windows form) when one is given.
  static CComPtr<IOvSmDatabase> newDatabase(const std::u16string& dataFile = {}) {
    CComPtr<IOvSmDatabase> database;
    if (databaseKind() == DatabaseKind::Real) return newRealDatabase(dataFile);
    EXPECT_EQ(CTestDatabase::CreateInstance(&database), S_OK);
    EXPECT_EQ(database->InitNew(nullptr), S_OK);
    impl(database)->fileName = dataFile;
    return database;
  }
  // The module's database over a data file (a new one in a folder of its own
  // when none is given), locked by a holder of its own and initialised.
  static CComPtr<IOvSmDatabase> newRealDatabase(const std::u16string& dataFile = {}) {
    static int made = 0;
    std::u16string file = dataFile;
    if (file.empty()) {
      std::filesystem::create_directories(realDatabaseFolder());
      const std::string host = realDatabaseFolder() + "/set" + std::to_string(++made) + ".dst";
      file = u"C:" + std::u16string(host.begin(), host.end());
    } else {
      createFolders(file.substr(0, file.find_last_of(u'\\')));
    }
    CComPtr<IOvSmDatabase> database;
    EXPECT_EQ(
        ovsm::createModuleObject(CLSID_OvSmDatabase, iid_of<IOvSmDatabase>(), reinterpret_cast<void**>(&database)),
        S_OK);
    if (!database) return database;
    CComBSTR name(file.c_str());
    EXPECT_EQ(database->SetFileName(name), S_OK);
    EXPECT_EQ(database->Lock(lockHolder()), S_OK);
    EXPECT_EQ(database->InitNew(nullptr), S_OK);
    return database;
  }
  static IUnknown* lockHolder() { return realDatabaseLockHolder(); }
  static CTestDatabase* impl(IOvSmDatabase* database) { return static_cast<CTestDatabase*>(database); }
  static CTestPlain* impl(ITestPlain* object) { return static_cast<CTestPlain*>(object); }

  // A new plain object, registered below `owner` when one is given.
  static CComPtr<ITestPlain> newPlain(IOvSmPersist* owner = nullptr) {
    CComPtr<ITestPlain> object;
    EXPECT_EQ(CTestPlain::CreateInstance(&object), S_OK);
    if (owner) {
      EXPECT_EQ(object->InitNew(owner), S_OK);
    }
    return object;
  }

  static std::u16string handleOf(IOvSmPersist* object) {
    CComPtr<IOvSmObjectId> id;
    CComBSTR handle;
    if (FAILED(object->GetObjectId(&id)) || FAILED(id->GetHandle(&handle))) return u"";
    return std::u16string(handle.m_str, handle.Length());
  }
};

// What a test does to its database besides calling its interfaces, on
// either kind: the property store, and the states the test database keeps in
// fields and the sheet-set database reaches through its own operations. A
// state the sheet-set database cannot take answers false, changing nothing.
class DatabaseSeam {
 public:
  explicit DatabaseSeam(IOvSmDatabase* database) : database_(database) {}

  bool real() const { return databaseKind() == DatabaseKind::Real; }
  VARIANT* propertyValue(BSTR name, bool create, const CLSID* childClass) {
    return real() ? sheetSetDatabase()->propertyValue(name, create, childClass)
                  : test()->propertyValue(name, create, childClass);
  }
  HRESULT exchangeObject(bool write, IUnknown** value, VARIANT* slot) {
    return real() ? sheetSetDatabase()->exchangeObject(write, value, slot) : test()->exchangeObject(write, value, slot);
  }

  // The lock status the database answers, and the query's result: 1 held by
  // the tests' holder, 0 not held (the tree committed), 2 another's lock
  // file.
  bool setLockStatus(LONG status, HRESULT result = S_OK) {
    if (!real()) {
      test()->lockStatus = status;
      test()->lockStatusResult = result;
      return true;
    }
    if (result != S_OK || status < 0 || status > 2) return false;
    LONG now = -1;
    database_->GetLockStatus(&now);
    if (now == 2) DeleteFileW(lockFilePath().c_str());
    if (now == 1 && status != 1) {
      EXPECT_EQ(database_->Unlock(realDatabaseLockHolder(), VARIANT_TRUE), S_OK);
    }
    if (status == 1 && now != 1) {
      EXPECT_EQ(database_->Lock(realDatabaseLockHolder()), S_OK);
    }
    if (status == 2) {
      HANDLE file = CreateFileW(lockFilePath().c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS, 0,
                                nullptr);
      EXPECT_NE(file, INVALID_HANDLE_VALUE);
      CloseHandle(file);
    }
    database_->GetLockStatus(&now);
    EXPECT_EQ(now, status);
    return true;
  }
  void setSeparateDataFiles(bool separate) {
    if (!real()) {
      test()->separateDataFiles = separate;
      return;
    }
    CComQIPtr<IOvSmDatabase_Internal2> internal(database_);
    ASSERT_TRUE(internal);
    ASSERT_EQ(internal->SetDataFileMap(separate ? VARIANT_TRUE : VARIANT_FALSE, nullptr), S_OK);
  }
  void setDbVersion(const std::u16string& version) {
    if (!real()) {
      test()->dbVersion = version;
      return;
    }
    CComBSTR text(version.c_str());
    ASSERT_EQ(sheetSetDatabase()->ExchangeDbVersion(1, &text.m_str), S_OK);
  }
  // The data file's name query fails with `result`.
  bool failFileName(HRESULT result) {
    if (real()) return false;
    test()->fileNameResult = result;
    return true;
  }
  // The second file being read (the test database only; the sheet-set
  // database names it while it reads another file).
  bool setSecondFileName(const std::u16string& path) {
    if (real()) return false;
    test()->secondFileName = path;
    return true;
  }

 private:
  CTestDatabase* test() { return static_cast<CTestDatabase*>(database_); }
  COvSmDatabase* sheetSetDatabase() { return static_cast<COvSmDatabase*>(database_); }
  std::u16string lockFilePath() {
    CComBSTR name;
    database_->GetFileName(&name);
    std::u16string path(name.m_str ? name.m_str : u"");
    return path.substr(0, path.find_last_of(u'.')) + u".dbl";
  }

  IOvSmDatabase* database_;
};
inline DatabaseSeam seam(IOvSmDatabase* database) { return DatabaseSeam(database); }

// Runs a fixture's tests on both databases: TEST_P(OnBothDatabases<F>...) via
// a named alias and INSTANTIATE_TEST_SUITE_P(Databases, Alias, bothDatabases()).
template <class Fixture>
class OnBothDatabases : public Fixture, public ::testing::WithParamInterface<DatabaseKind> {
 protected:
  void SetUp() override {
    databaseKind() = this->GetParam();
    Fixture::SetUp();
    // The sheet-set database creates its filer and its tree's classes by
    // class id, as an installation registers them.
    if (databaseKind() == DatabaseKind::Real) {
      std::string table =
          (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "sheetkit.comreg").string();
      ASSERT_EQ(standin::com::test::registerClassTable(table), 0u) << standin::com::test::classTableMessage();
    }
  }
  void TearDown() override {
    if (databaseKind() == DatabaseKind::Real)
      for (const ovsm::ClassTableRow& row : ovsm::kClassTableRows) standin::com::test::unregisterClass(row.clsid);
    Fixture::TearDown();
    databaseKind() = DatabaseKind::Test;
    std::error_code ignored;
    std::filesystem::remove_all(realDatabaseFolder(), ignored);
  }
};
inline auto bothDatabases() { return ::testing::Values(DatabaseKind::Test, DatabaseKind::Real); }
inline std::string databaseKindName(const ::testing::TestParamInfo<DatabaseKind>& info) {
  return info.param == DatabaseKind::Test ? "TestDatabase" : "SheetSetDatabase";
}

inline std::u16string text(BSTR s) { return s ? std::u16string(s, SysStringLen(s)) : std::u16string(); }

}  // namespace testkit
