// Test helpers for the sheet-set database: a test sheet set registered in
// place of the real one (a component answering IOvSmSheetSet that records
// UpdateDrawingLinks and can be made to fail its initialisation), a
// recording event sink, and a fixture with a data-file folder D:\Sets.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "sheetkit/database/database.h"
#include "sheetkit/persistence/filer_testkit.h"
#include "sheetkit/strings/sheet_fixture.h"
#include "standin/win/testing.h"

namespace testkit {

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

// Records every event with the object it came with; `onEvent` may act.
class RecordingSink : public CComObjectRootEx<CComSingleThreadModel>, public IOvSmEvents {
 public:
  using ComMap = ::ComMap<IOvSmEvents>;

  static CComPtr<RecordingSink> create() {
    CComObject<RecordingSink>* sink = nullptr;
    CComObject<RecordingSink>::CreateInstance(&sink);
    return CComPtr<RecordingSink>(sink);
  }
  HRESULT STDMETHODCALLTYPE OnChanged(LONG code, IUnknown* object) override {
    codes.push_back(code);
    objects.push_back(object);
    if (onEvent) onEvent(code);
    return S_OK;
  }
  std::vector<LONG> codes;
  // Not counted: the database's last event comes while it is destroyed.
  std::vector<IUnknown*> objects;
  std::function<void(LONG)> onEvent;
};

// The tests' data files live in D:\Sets (the host folder `sets()`), made
// empty for each test.
class DatabaseFixture : public FilerFixture {
 protected:
  void SetUp() override {
    FilerFixture::SetUp();
    registerClass<CTestSheetSet>(CLSID_OvSmSheetSet, u"Sheetkit.OvSmSheetSet.1");
    ovsm::test::allowClassForReading(CLSID_OvSmSheetSet);
    CTestSheetSet::failInit() = S_OK;
    CTestSheetSet::linkUpdates() = 0;
    std::filesystem::remove_all(sets());
    std::filesystem::create_directories(sets());
    standin::win::test::setUserName(u"Ann");
    standin::win::test::setComputerName(u"PC1");
  }
  void TearDown() override {
    standin::win::test::resetFileFaults();
    standin::win::test::setComputerName(u"PC");
    standin::win::test::setUserName(u"");
    FilerFixture::TearDown();
    std::filesystem::remove_all(sets());
  }

 public:
  static std::string sets() { return SheetMachine::driveD() + "/Sets"; }
  static std::string host(const std::string& name) { return sets() + "/" + name; }
  static std::u16string path(const std::u16string& name) { return u"D:\\Sets\\" + name; }

  static CComPtr<IOvSmDatabase> createDatabase() {
    CComPtr<IOvSmDatabase> database;
    EXPECT_EQ(
        ovsm::createModuleObject(CLSID_OvSmDatabase, iid_of<IOvSmDatabase>(), reinterpret_cast<void**>(&database)),
        S_OK);
    return database;
  }
  // A database named after the file, not read.
  static CComPtr<IOvSmDatabase> named(const std::u16string& name) {
    CComPtr<IOvSmDatabase> database = createDatabase();
    EXPECT_EQ(database->SetFileName(CComBSTR(path(name).c_str())), S_OK);
    return database;
  }
  // A new database written to its data file: locked, initialised, committed.
  static CComPtr<IOvSmDatabase> written(const std::u16string& name, IUnknown* holder) {
    CComPtr<IOvSmDatabase> database = named(name);
    EXPECT_EQ(database->Lock(holder), S_OK);
    EXPECT_EQ(database->InitNew(nullptr), S_OK);
    EXPECT_EQ(database->Unlock(holder, VARIANT_TRUE), S_OK);
    return database;
  }
  // A database opened from its data file.
  static CComPtr<IOvSmDatabase> opened(const std::u16string& name) {
    CComPtr<IOvSmDatabase> database = named(name);
    EXPECT_EQ(database->LoadFromFile(nullptr), S_OK);
    return database;
  }
  static CComPtr<IOvSmDatabase_Internal2> internal(IOvSmDatabase* database) {
    CComQIPtr<IOvSmDatabase_Internal2> internal(database);
    return CComPtr<IOvSmDatabase_Internal2>(internal);
  }
  static CComPtr<IOvSmSheetSet> sheetSet(IOvSmDatabase* database) {
    CComPtr<IOvSmSheetSet> sheetSet;
    EXPECT_EQ(database->GetSheetSet(&sheetSet), S_OK);
    return sheetSet;
  }
  static std::u16string stringOf(HRESULT (STDMETHODCALLTYPE IOvSmDatabase_Internal2::*get)(BSTR*),
                                 IOvSmDatabase* database) {
    CComBSTR value;
    EXPECT_EQ((internal(database)->*get)(&value), S_OK);
    return text(value);
  }
  static std::u16string fingerPrint(IOvSmDatabase* database) {
    return stringOf(&IOvSmDatabase_Internal2::GetDbFingerPrint, database);
  }
  static std::u16string version(IOvSmDatabase* database) {
    CComBSTR value;
    EXPECT_EQ(database->GetDbVersion(&value), S_OK);
    return text(value);
  }
  static LONG revision(IOvSmDatabase* database) {
    LONG value = -1;
    EXPECT_EQ(internal(database)->GetFileRevision(&value), S_OK);
    return value;
  }
  static LONG status(IOvSmDatabase* database) {
    LONG value = -1;
    EXPECT_EQ(database->GetLockStatus(&value), S_OK);
    return value;
  }
  static LONG registerSink(IOvSmDatabase* database, IOvSmEvents* sink) {
    LONG cookie = 0;
    database->RegisterEventSink(sink, &cookie);
    return cookie;
  }
  // A holder of locks: any COM object.
  static CComPtr<IUnknown> holder() {
    CComPtr<RecordingSink> sink = RecordingSink::create();
    return CComPtr<IUnknown>(static_cast<IOvSmEvents*>(sink.p));
  }
};

}  // namespace testkit
