// The fixture of the manager's tests: the object model's fixture (a locked
// database over D:\Sets\Plan A.dst, not loaded by the manager) with the one
// manager of the process, emptied before and after each test.
#pragma once

#include <string>

#include "sheetkit/model/model_fixture.h"
#include "sheetkit/server/drawingsearch.h"
#include "sheetkit/server/interfaces.h"

namespace testkit {

class ManagerFixture : public ModelFixture {
 protected:
  void SetUp() override {
    ModelFixture::SetUp();
    ASSERT_EQ(manager.CoCreateInstance(CLSID_OvSmSheetSetMgr, nullptr, CLSCTX_INPROC_SERVER), S_OK);
    manager->CloseAll();
  }
  void TearDown() override {
    if (manager) {
      for (LONG cookie : sinkCookies) manager->UnregisterEventSink(cookie);
      manager->CloseAll();
    }
    manager.Release();
    ModelFixture::TearDown();
  }

  // A new data file with a sheet set, written and not loaded.
  CComPtr<IOvSmDatabase> dataFile(const std::u16string& name) {
    return written(name, me);
  }
  // The data file opened through the manager.
  CComPtr<IOvSmDatabase> open(const std::u16string& file) {
    CComPtr<IOvSmDatabase> database;
    EXPECT_EQ(manager->OpenDatabase(CComBSTR(file.c_str()), VARIANT_FALSE, &database), S_OK) << u8(file);
    return database;
  }
  // A sheet whose layout reference names the drawing and layout, added
  // under the node of a database the test locked.
  static CComPtr<IOvSmSheet> sheetOf(IOvSmSubset* node, const char16_t* title, const char16_t* drawing,
                                     const char16_t* layoutName, const char16_t* handle = nullptr) {
    CComPtr<IOvSmSheet> sheet = addSheet(node, nullptr, title, drawing);
    CComPtr<IOvSmOvDbLayoutReference> layout;
    EXPECT_EQ(sheet->GetLayout(&layout), S_OK);
    if (layout && layoutName) { EXPECT_EQ(layout->SetName(CComBSTR(layoutName)), S_OK); }
    if (layout && handle) { EXPECT_EQ(layout->SetOvDbHandle(CComBSTR(handle)), S_OK); }
    return sheet;
  }
  LONG sink(IOvSmEvents* events) {
    LONG cookie = 0;
    EXPECT_EQ(manager->RegisterEventSink(events, &cookie), S_OK);
    sinkCookies.push_back(cookie);
    return cookie;
  }
  std::vector<CComPtr<IOvSmDatabase>> loaded() {
    std::vector<CComPtr<IOvSmDatabase>> out;
    CComPtr<IOvSmEnumDatabase> all;
    EXPECT_EQ(manager->GetDatabaseEnumerator(&all), S_OK);
    for (CComPtr<IOvSmDatabase> db; all && all->Next(&db) == S_OK; db.Release()) out.push_back(db);
    return out;
  }
  static std::u16string fileOf(IOvSmDatabase* database) {
    CComBSTR name;
    EXPECT_EQ(database->GetFileName(&name), S_OK);
    return text(name);
  }

  CComPtr<IOvSmSheetSetMgr> manager;
  std::vector<LONG> sinkCookies;
};

}  // namespace testkit
