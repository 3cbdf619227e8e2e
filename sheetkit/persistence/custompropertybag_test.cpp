// The custom property bag, its values and its enumerator: names, order,
// removal, the lock test on value setters, the owner rule, and how a
// component's bag is filed.
#include "sheetkit/persistence/custompropertybag.h"

#include <gtest/gtest.h>

#include "sheetkit/persistence/filer_testkit.h"

namespace {

// Checks custom property bags through their COM interfaces, from a bag in memory to one saved and
// read back. The helpers build a chain of owners: a database, a component initialised below it,
// the bag that component hands out, and values initialised with the bag as owner. That order
// matters, because each InitNew takes an object that must already exist. Each test runs once per
// database kind, so the bodies keep to interfaces and go through testkit::seam for property slots
// and the lock state.
class CustomPropertyBag : public testkit::FilerFixture {
 protected:
  // Failures are recorded with EXPECT, so the caller may get a null pointer back. A null owner
  // skips InitNew and leaves the object uninitialised.
  template <class I>
  static CComPtr<I> create(const CLSID& clsid, IOvSmPersist* owner) {
    CComPtr<I> object;
    EXPECT_EQ(ovsm::createModuleObject(clsid, iid_of<I>(), reinterpret_cast<void**>(&object)), S_OK);
    if (object && owner) {
      EXPECT_EQ(object->InitNew(owner), S_OK);
    }
    return object;
  }
  static CComPtr<IOvSmCustomPropertyBag> bagOf(IOvSmComponent* component) {
    CComPtr<IOvSmCustomPropertyBag> bag;
    EXPECT_EQ(component->GetCustomPropertyBag(&bag), S_OK);
    return bag;
  }
  CComPtr<IOvSmCustomPropertyValue> newValue(IOvSmPersist* owner) {
    return create<IOvSmCustomPropertyValue>(CLSID_OvSmCustomPropertyValue, owner);
  }
  CComPtr<IOvSmComponent> newComponent(IOvSmPersist* owner) {
    CComPtr<IOvSmComponent> component;
    EXPECT_EQ(testkit::CTestComponent::CreateInstance(&component), S_OK);
    EXPECT_EQ(component->InitNew(owner), S_OK);
    return component;
  }
  // Drains the enumerator from its current position and does not call Reset, so a caller can read
  // either the whole bag or just what is left after some Next calls.
  static std::vector<std::u16string> enumerated(IOvSmEnumProperty* enumerator) {
    std::vector<std::u16string> names;
    for (;;) {
      BSTR name = nullptr;
      CComPtr<IOvSmCustomPropertyValue> value;
      HRESULT hr = enumerator->Next(&name, &value);
      // Both the normal end, S_FALSE, and a failure stop the loop, so an error shows up only as a
      // shorter list in the caller's comparison.
      if (hr != S_OK) break;
      names.push_back(testkit::text(name));
      // The caller owns the BSTR that Next returns; it is freed once its text has been copied.
      SysFreeString(name);
      EXPECT_TRUE(value);
    }
    return names;
  }
};

// These run on the test database and on the sheet-set database.
using CustomPropertyBagOnBothDatabases = testkit::OnBothDatabases<CustomPropertyBag>;
INSTANTIATE_TEST_SUITE_P(Databases, CustomPropertyBagOnBothDatabases, testkit::bothDatabases(), testkit::databaseKindName);

TEST_P(CustomPropertyBagOnBothDatabases, AComponentOwnsAnEmptyBagAfterInitialisation) {
  CComPtr<IOvSmDatabase> database = newDatabase();
  CComPtr<IOvSmComponent> component = newComponent(database);
  CComPtr<IOvSmCustomPropertyBag> bag = bagOf(component);
  ASSERT_TRUE(bag);
  CComPtr<IOvSmPersist> owner;
  ASSERT_EQ(bag->GetOwner(&owner), S_OK);
  EXPECT_TRUE(ovsm::sameObject(owner, component));
  CComPtr<IOvSmEnumProperty> enumerator;
  ASSERT_EQ(bag->GetPropertyEnumerator(&enumerator), S_OK);
  EXPECT_TRUE(enumerated(enumerator).empty());
}

TEST_P(CustomPropertyBagOnBothDatabases, NamesAreCaseDistinctAndEnumeratedInMapOrder) {
  CComPtr<IOvSmDatabase> database = newDatabase();
  CComPtr<IOvSmComponent> component = newComponent(database);
  CComPtr<IOvSmCustomPropertyBag> bag = bagOf(component);
  // Inserted in an order that differs from the expected one, so insertion order cannot pass for
  // map order.
  for (const char16_t* name : {u"Name", u"alpha", u"name"})
    ASSERT_EQ(bag->SetProperty(CComBSTR(name), newValue(bag)), S_OK);
  CComPtr<IOvSmCustomPropertyValue> value;
  EXPECT_EQ(bag->GetProperty(CComBSTR(u"NAME"), &value), S_FALSE);
  EXPECT_FALSE(value);
  EXPECT_EQ(bag->GetProperty(CComBSTR(u"name"), &value), S_OK);
  EXPECT_TRUE(value);
  // The null out pointer is reported even though the bag holds no entry "x".
  EXPECT_EQ(bag->GetProperty(CComBSTR(u"x"), nullptr), E_POINTER);

  CComPtr<IOvSmEnumProperty> enumerator;
  ASSERT_EQ(bag->GetPropertyEnumerator(&enumerator), S_OK);
  // Not code unit order, which would put "Name" first because 'N' (0x4E) is below 'a' (0x61).
  // Letters are compared before case, and lower case comes first.
  std::vector<std::u16string> expected = {u"alpha", u"name", u"Name"};
  EXPECT_EQ(enumerated(enumerator), expected);
  BSTR name = nullptr;
  CComPtr<IOvSmCustomPropertyValue> none;
  EXPECT_EQ(enumerator->Next(&name, &none), S_FALSE);
  EXPECT_EQ(enumerator->Next(nullptr, &none), E_POINTER);
  ASSERT_EQ(enumerator->Reset(), S_OK);
  EXPECT_EQ(enumerated(enumerator), expected);

  // Entries removed and added during an enumeration keep its position valid.
  ASSERT_EQ(enumerator->Reset(), S_OK);
  CComPtr<IOvSmCustomPropertyValue> first;
  ASSERT_EQ(enumerator->Next(&name, &first), S_OK);
  SysFreeString(name);
  // The enumerator has handed out "alpha". This removes "name", the entry due next, and the next
  // line adds "beta", which sorts between "alpha" and "Name". What remains must be "beta", "Name".
  ASSERT_EQ(bag->SetProperty(CComBSTR(u"name"), nullptr), S_OK);
  ASSERT_EQ(bag->SetProperty(CComBSTR(u"beta"), newValue(bag)), S_OK);
  std::vector<std::u16string> rest = {u"beta", u"Name"};
  EXPECT_EQ(enumerated(enumerator), rest);
}

TEST_P(CustomPropertyBagOnBothDatabases, ANullValueRemovesAndBadNamesAreRefused) {
  CComPtr<IOvSmDatabase> database = newDatabase();
  CComPtr<IOvSmComponent> component = newComponent(database);
  CComPtr<IOvSmCustomPropertyBag> bag = bagOf(component);
  // Removing a missing name is S_FALSE, not a failure; removing a present one, below, is S_OK.
  EXPECT_EQ(bag->SetProperty(CComBSTR(u"absent"), nullptr), S_FALSE);
  EXPECT_EQ(bag->SetProperty(nullptr, newValue(bag)), E_FAIL);
  EXPECT_EQ(bag->SetProperty(CComBSTR(u""), newValue(bag)), E_FAIL);
  CComPtr<IOvSmCustomPropertyValue> value = newValue(bag);
  ASSERT_EQ(bag->SetProperty(CComBSTR(u"p"), value), S_OK);
  ASSERT_EQ(bag->SetProperty(CComBSTR(u"p"), nullptr), S_OK);
  CComPtr<IOvSmCustomPropertyValue> read;
  EXPECT_EQ(bag->GetProperty(CComBSTR(u"p"), &read), S_FALSE);
  // A null name is merely not found on reading, whereas SetProperty refuses it with E_FAIL.
  EXPECT_EQ(bag->GetProperty(nullptr, &read), S_FALSE);
}

TEST_P(CustomPropertyBagOnBothDatabases, OnlyTheValueSettersTestTheLock) {
  CComPtr<IOvSmDatabase> database = newDatabase();
  CComPtr<IOvSmComponent> component = newComponent(database);
  CComPtr<IOvSmCustomPropertyBag> bag = bagOf(component);
  CComPtr<IOvSmCustomPropertyValue> value = newValue(bag);
  ASSERT_EQ(value->SetValue(CComVariant(u"text")), S_OK);
  ASSERT_EQ(value->SetFlags(6), S_OK);
  // The text and flags have to be set before this point, since the setters need the lock. On the
  // sheet-set database this is a real Unlock that commits.
  ASSERT_TRUE(testkit::seam(database).setLockStatus(0));
  EXPECT_EQ(value->SetValue(CComVariant(u"other")), OvSmHResult::E_NOT_LOCKED);
  EXPECT_EQ(value->SetFlags(1), OvSmHResult::E_NOT_LOCKED);
  EXPECT_EQ(bag->SetProperty(CComBSTR(u"p"), value), S_OK);
  CComVariant read;
  ASSERT_EQ(value->GetValue(&read), S_OK);
  // The refused setters must have left the earlier contents, "text" and 6, untouched.
  EXPECT_EQ(testkit::text(read.bstrVal), u"text");
  LONG flags = 0;
  ASSERT_EQ(value->GetFlags(&flags), S_OK);
  EXPECT_EQ(flags, 6);
  EXPECT_EQ(value->GetFlags(nullptr), E_POINTER);
  EXPECT_EQ(value->GetValue(nullptr), E_POINTER);
}

TEST_P(CustomPropertyBagOnBothDatabases, AValueHeldByAnotherBagIsRefusedUntilItIsDropped) {
  CComPtr<IOvSmDatabase> database = newDatabase();
  CComPtr<IOvSmComponent> one = newComponent(database), other = newComponent(database);
  CComPtr<IOvSmCustomPropertyBag> first = bagOf(one);
  CComPtr<IOvSmCustomPropertyBag> second = bagOf(other);
  CComPtr<IOvSmCustomPropertyValue> value = newValue(first);
  ASSERT_EQ(first->SetProperty(CComBSTR(u"shared"), value), S_OK);
  EXPECT_EQ(second->SetProperty(CComBSTR(u"shared"), value), E_INVALIDARG);
  CComPtr<IOvSmCustomPropertyValue> read;
  EXPECT_EQ(second->GetProperty(CComBSTR(u"shared"), &read), S_FALSE);  // no empty entry left behind
  // Removing the entry ends the first bag's hold on the value, so the very same object can then
  // enter the second bag.
  ASSERT_EQ(first->SetProperty(CComBSTR(u"shared"), nullptr), S_OK);
  EXPECT_EQ(second->SetProperty(CComBSTR(u"shared"), value), S_OK);
}

TEST_P(CustomPropertyBagOnBothDatabases, IsFiledWithItsComponentAndAnEmptyValueSurvives) {
  CComPtr<IOvSmDatabase> database = newDatabase();
  CComPtr<IOvSmComponent> component = newComponent(database);
  IUnknown* object = component;
  // InitNew gave the component an owner but no place in the property map. This stores it in a slot
  // named "Part", the name under which it is looked up after loading.
  ASSERT_EQ(testkit::seam(database).exchangeObject(true, &object,
                                           testkit::seam(database).propertyValue(CComBSTR(u"Part"), true, nullptr)),
            S_OK);
  ASSERT_EQ(component->SetName(CComBSTR(u"c")), S_OK);
  CComPtr<IOvSmCustomPropertyBag> bag = bagOf(component);
  CComPtr<IOvSmCustomPropertyValue> empty = newValue(bag);
  ASSERT_EQ(empty->SetValue(CComVariant(u"")), S_OK);
  ASSERT_EQ(bag->SetProperty(CComBSTR(u"Empty"), empty), S_OK);
  CComPtr<IOvSmCustomPropertyValue> full = newValue(bag);
  ASSERT_EQ(full->SetValue(CComVariant(3.25)), S_OK);
  ASSERT_EQ(full->SetFlags(2), S_OK);
  ASSERT_EQ(bag->SetProperty(CComBSTR(u"Full"), full), S_OK);

  std::string stored = saveTree(database);
  testkit::expectWrittenFile(stored);
  // Rewrites the sheet-set database's root element into the test database's form, so the searches
  // below suit both kinds.
  std::string plain = testkit::asTestDatabaseWrites(ovsm::datafile::unscrambled(stored));
  EXPECT_NE(plain.find("propname=\"CustomPropertyBag\" vt=\"13\"><OvSmCustomPropertyValue"), std::string::npos);
  // The element closes itself: neither Flags nor Value is written for this entry.
  EXPECT_NE(plain.find("propname=\"Empty\" vt=\"13\"/>"), std::string::npos) << plain;
  // The vt numbers are VARIANT types: 3 is VT_I4 for the flags and 5 is VT_R8 for 3.25.
  EXPECT_NE(plain.find("<OvSmProp propname=\"Flags\" vt=\"3\">2</OvSmProp><OvSmProp propname=\"Value\" vt=\"5\">"
                       "3.25</OvSmProp>"),
            std::string::npos);

  CComPtr<IOvSmDatabase> again = newDatabase();
  ASSERT_EQ(loadTree(stored, again), S_OK);
  // Passing false for create means a component that was not loaded gives a null slot instead of a
  // fresh entry, and the ASSERT below catches it.
  VARIANT* slot = testkit::seam(again).propertyValue(CComBSTR(u"Part"), false, nullptr);
  CComQIPtr<IOvSmComponent> read(slot ? ovsm::heldObject(slot) : nullptr);
  ASSERT_TRUE(read);
  CComPtr<IOvSmCustomPropertyBag> readBag = bagOf(read);
  CComPtr<IOvSmCustomPropertyValue> readEmpty, readFull;
  ASSERT_EQ(readBag->GetProperty(CComBSTR(u"Empty"), &readEmpty), S_OK);
  CComVariant value;
  ASSERT_EQ(readEmpty->GetValue(&value), S_OK);
  EXPECT_EQ(value.vt, VT_EMPTY);
  // Starts at -1 so that the expected 0 can only have come from GetFlags.
  LONG flags = -1;
  ASSERT_EQ(readEmpty->GetFlags(&flags), S_OK);
  EXPECT_EQ(flags, 0);
  ASSERT_EQ(readBag->GetProperty(CComBSTR(u"Full"), &readFull), S_OK);
  ASSERT_EQ(readFull->GetValue(&value), S_OK);
  EXPECT_EQ(value.dblVal, 3.25);
  // Saving the reloaded tree must reproduce the first text exactly, which also covers names, ids
  // and order that the checks above do not look at.
  EXPECT_EQ(testkit::asTestDatabaseWrites(ovsm::datafile::unscrambled(saveTree(again))), plain);
}

}  // namespace
