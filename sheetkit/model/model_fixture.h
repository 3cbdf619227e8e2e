// The fixture of the object model's tests: a sheet-set database locked by
// the test over a data file in D:\Sets, its real sheet set, a recording
// handler registered on it, and helpers that make sheets and subsets.
#pragma once

#include <string>
#include <vector>

#include "sheetkit/database/database_testkit.h"
#include "sheetkit/database/drawinglinks.h"
#include "sheetkit/persistence/custompropertybag.h"

namespace testkit {

class ModelFixture : public DatabaseFixture {
 protected:
  void SetUp() override {
    DatabaseFixture::SetUp();
    me = holder();
    database = named(u"Plan A.dst");
    ASSERT_EQ(database->Lock(me), S_OK);
    ASSERT_EQ(database->InitNew(nullptr), S_OK);
    root = sheetSet(database);
    ASSERT_TRUE(root);
    events = RecordingSink::create();
    ASSERT_EQ(root->RegisterEventHandler(events, &cookie), S_OK);
    ovsm::test::recordLinkUpdates([this](const std::u16string& file) { linkUpdates.push_back(file); });
  }
  void TearDown() override {
    ovsm::test::recordLinkUpdates(nullptr);
    if (database) {
      LONG status = 0;
      database->GetLockStatus(&status);
      if (status == 1) database->Unlock(me, VARIANT_FALSE);
    }
    root.Release();
    database.Release();
    DatabaseFixture::TearDown();
  }

  template <class I>
  static CComPtr<I> create(const CLSID& clsid) {
    CComPtr<IOvSmPersist> made;
    EXPECT_EQ(ovsm::createPersistObject(clsid, &made), S_OK);
    CComQIPtr<I> typed(made);
    return CComPtr<I>(typed.p);
  }
  // A new sheet owned by (but not listed under) the owner, with a layout in
  // the drawing file when one is given.
  static CComPtr<IOvSmSheet> newSheet(IOvSmPersist* owner, const char16_t* number, const char16_t* title,
                                      const char16_t* drawing = nullptr) {
    CComPtr<IOvSmSheet> sheet = create<IOvSmSheet>(CLSID_OvSmSheet);
    EXPECT_EQ(sheet->InitNew(owner), S_OK);
    if (number) { EXPECT_EQ(sheet->SetNumber(CComBSTR(number)), S_OK); }
    if (title) { EXPECT_EQ(sheet->SetTitle(CComBSTR(title)), S_OK); }
    if (drawing) {
      CComPtr<IOvSmOvDbLayoutReference> layout;
      EXPECT_EQ(sheet->GetLayout(&layout), S_OK);
      if (layout) { EXPECT_EQ(layout->SetFileName(CComBSTR(drawing)), S_OK); }
    }
    return sheet;
  }
  // A sheet inserted last under the node.
  static CComPtr<IOvSmSheet> addSheet(IOvSmSubset* node, const char16_t* number, const char16_t* title,
                                      const char16_t* drawing = nullptr) {
    CComPtr<IOvSmSheet> sheet = newSheet(node, number, title, drawing);
    EXPECT_EQ(node->InsertComponentAfter(sheet, nullptr), S_OK);
    return sheet;
  }
  static CComPtr<IOvSmSubset> addSubset(IOvSmSubset* node, const char16_t* name) {
    CComPtr<IOvSmSubset> subset;
    EXPECT_EQ(node->CreateSubset(CComBSTR(name), CComBSTR(u""), &subset), S_OK);
    return subset;
  }
  // The names of the node's components in list order.
  static std::vector<std::u16string> names(IOvSmSubset* node) {
    std::vector<std::u16string> out;
    CComPtr<IOvSmEnumComponent> components;
    EXPECT_EQ(node->GetComponentEnumerator(&components), S_OK);
    for (CComPtr<IOvSmComponent> c; components && components->Next(&c) == S_OK; c.Release()) {
      CComBSTR name;
      c->GetName(&name);
      out.push_back(text(name));
    }
    return out;
  }
  template <class IEnum, class IItem>
  static std::vector<CComPtr<IItem>> items(IEnum* enumerator) {
    std::vector<CComPtr<IItem>> out;
    for (CComPtr<IItem> item; enumerator && enumerator->Next(&item) == S_OK; item.Release()) out.push_back(item);
    return out;
  }
  static CComPtr<IOvSmPersist> ownerOf(IOvSmPersist* object) {
    CComPtr<IOvSmPersist> owner;
    object->GetOwner(&owner);
    return owner;
  }
  // Sets a custom property of the component: value and flags.
  static void setCustom(IOvSmComponent* component, const char16_t* name, const CComVariant& value, LONG flags) {
    CComPtr<IOvSmCustomPropertyBag> bag;
    ASSERT_EQ(component->GetCustomPropertyBag(&bag), S_OK);
    CComPtr<IOvSmCustomPropertyValue> entry = create<IOvSmCustomPropertyValue>(CLSID_OvSmCustomPropertyValue);
    ASSERT_EQ(entry->InitNew(bag), S_OK);
    ASSERT_EQ(entry->SetFlags(flags), S_OK);
    ASSERT_EQ(entry->SetValue(value), S_OK);
    ASSERT_EQ(bag->SetProperty(CComBSTR(name), entry), S_OK);
  }
  // The value of the component's custom property; VT_ERROR when it has none.
  static CComVariant custom(IOvSmComponent* component, const char16_t* name, LONG* flags = nullptr) {
    CComPtr<IOvSmCustomPropertyBag> bag;
    CComPtr<IOvSmCustomPropertyValue> entry;
    CComVariant value;
    value.vt = VT_ERROR;
    if (FAILED(component->GetCustomPropertyBag(&bag)) || !bag || bag->GetProperty(CComBSTR(name), &entry) != S_OK ||
        !entry)
      return value;
    entry->GetValue(&value);
    if (flags) entry->GetFlags(flags);
    return value;
  }

  // A class-id filter's answers: each case's result, and the replacement
  // class for the successes (all zeros otherwise).
  struct FilterCase {
    const OLECHAR* name;
    GUID stored;
    HRESULT result;
  };
  template <size_t N>
  static void expectFilter(IUnknown* object, const FilterCase (&cases)[N], const GUID& replacement) {
    CComQIPtr<IOvSmClassIdFilter> filter(object);
    ASSERT_TRUE(filter);
    for (const FilterCase& c : cases) {
      GUID out = CLSID_OvSmSheet;
      EXPECT_EQ(filter->FilterClassId(c.name, &c.stored, &out), c.result);
      EXPECT_TRUE(IsEqualGUID(out, c.result == S_OK ? replacement : GUID{}));
    }
    EXPECT_EQ(filter->FilterClassId(cases[0].name, &cases[0].stored, nullptr), E_POINTER);
  }

  CComPtr<IUnknown> me;
  CComPtr<IOvSmDatabase> database;
  CComPtr<IOvSmSheetSet> root;
  CComPtr<RecordingSink> events;
  LONG cookie = 0;
  std::vector<std::u16string> linkUpdates;
};

}  // namespace testkit
