// Test helpers for the sheet-set database: a recording event sink, and a
// fixture with the module's sheet set and a data-file folder D:\Sets.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "sheetkit/database/database.h"
#include "sheetkit/model/interfaces.h"
#include "sheetkit/persistence/filer_testkit.h"
#include "sheetkit/strings/sheet_fixture.h"
#include "standin/win/testing.h"

namespace testkit {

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
  // A data file always reads back with a view category: a new tree gets the
  // unnamed one it would read back, so that it saves the same after a load.
  static void giveViewCategory(IOvSmDatabase* database) {
    CComPtr<IOvSmSheetSet> root = sheetSet(database);
    CComPtr<IOvSmViewCategories> categories;
    ASSERT_TRUE(root);
    ASSERT_EQ(root->GetViewCategories(&categories), S_OK);
    CComPtr<IOvSmViewCategory> category;
    ASSERT_EQ(categories->CreateViewCategory(nullptr, nullptr, nullptr, &category), S_OK);
  }
  // A new database written to its data file: locked, initialised (with a
  // view category), committed.
  static CComPtr<IOvSmDatabase> written(const std::u16string& name, IUnknown* holder) {
    CComPtr<IOvSmDatabase> database = named(name);
    EXPECT_EQ(database->Lock(holder), S_OK);
    EXPECT_EQ(database->InitNew(nullptr), S_OK);
    giveViewCategory(database);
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
