// Test doubles the object model needs until the sheet views are built,
// registered under the real class ids: empty sheet-view and view-category
// collections. Without them no sheet, sheet set or database can be made. The
// drawing-object references the tree holds are the module's own.
#pragma once

#include <gtest/gtest.h>

#include "sheetkit/model/interfaces.h"
#include "sheetkit/references/filereference.h"
#include "sheetkit/server/module.h"
#include "standin/com/testing.h"

namespace testkit {

// An enumerator over nothing.
template <class IEnum, class IItem>
class CEmptyEnumerator : public CComObjectRootEx<CComSingleThreadModel>, public IEnum {
 public:
  using ComMap = ::ComMap<IEnum>;
  // The item is nulled before S_FALSE, so a loop that runs while Next gives S_OK ends at once and
  // holds nothing to release.
  HRESULT STDMETHODCALLTYPE Next(IItem** item) override {
    if (!item) return E_POINTER;
    *item = nullptr;
    return S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE Reset() override { return S_OK; }
};
// Makes the empty enumerator behind both GetEnumerator methods below; out is written only once the
// object exists, so a failed creation leaves it untouched.
template <class IEnum, class IItem>
HRESULT handOutEmpty(IEnum** out) {
  if (!out) return E_POINTER;
  CComObject<CEmptyEnumerator<IEnum, IItem>>* made = nullptr;
  HRESULT hr = CComObject<CEmptyEnumerator<IEnum, IItem>>::CreateInstance(&made);
  if (FAILED(hr)) return hr;
  *out = made;
  // CreateInstance hands back an object with a reference count of zero, so this AddRef is the
  // caller's one reference.
  made->AddRef();
  return S_OK;
}

class CEmptySheetViews : public IOvSmComponentImpl<IOvSmSheetViews, CLSID_OvSmSheetViews>,
                         public CComCoClass<CEmptySheetViews, CLSID_OvSmSheetViews> {
 public:
  using ComMap = ::ComMap<IOvSmSheetViews, PersistEntry<IOvSmSheetViews>, ComponentEntry<IOvSmSheetViews>,
                          IOvSmPersistImpl_Internal>;
  HRESULT STDMETHODCALLTYPE GetEnumerator(IOvSmEnumSheetView** out) override {
    return handOutEmpty<IOvSmEnumSheetView, IOvSmSheetView>(out);
  }
  // S_FALSE is a success code, so a caller that tests with FAILED carries on though nothing was
  // synchronised.
  HRESULT STDMETHODCALLTYPE Sync(IOvSmOvDbLayoutReference*, IUnknown*) override { return S_FALSE; }
};

class CEmptyViewCategories : public IOvSmComponentImpl<IOvSmViewCategories, CLSID_OvSmViewCategories>,
                             public CComCoClass<CEmptyViewCategories, CLSID_OvSmViewCategories> {
 public:
  using ComMap = ::ComMap<IOvSmViewCategories, PersistEntry<IOvSmViewCategories>,
                          ComponentEntry<IOvSmViewCategories>, IOvSmPersistImpl_Internal>;
  HRESULT STDMETHODCALLTYPE GetEnumerator(IOvSmEnumViewCategory** out) override {
    return handOutEmpty<IOvSmEnumViewCategory, IOvSmViewCategory>(out);
  }
  HRESULT STDMETHODCALLTYPE CreateViewCategory(BSTR, BSTR, BSTR, IOvSmViewCategory** category) override {
    // The output is cleared even though the call is refused, and a null pointer is tolerated,
    // since E_NOTIMPL is the answer either way.
    if (category) *category = nullptr;
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE RemoveViewCategory(IOvSmViewCategory*) override { return E_NOTIMPL; }
  // With no categories there is no default: a valid pointer gets null and E_FAIL, a null one
  // E_POINTER.
  HRESULT STDMETHODCALLTYPE GetDefaultViewCategory(IOvSmViewCategory** category) override {
    if (!category) return E_POINTER;
    *category = nullptr;
    return E_FAIL;
  }
};

// The doubles' class ids, registered and allowed for reading by
// registerModelDoubles.
inline const CLSID* const kModelDoubleClasses[] = {&CLSID_OvSmSheetViews, &CLSID_OvSmViewCategories};

// ASSERT_EQ returns from this function alone, so when the class object can't be made the test is
// marked failed, nothing is registered for that class, and registerModelDoubles still goes on to
// the next one.
template <class T>
void registerDouble(const CLSID& clsid, const char16_t* progId) {
  IUnknown* classObject = nullptr;
  ASSERT_EQ(hf::atl::CreateClassObject<T>(&classObject), S_OK);
  standin::com::test::registerClassObject(clsid, progId, classObject);
  // Gives up the reference taken at creation; afterwards the registration is what has to keep the
  // class object alive.
  classObject->Release();
  ovsm::test::allowClassForReading(clsid);
}

// A double added here needs its class id in kModelDoubleClasses too, or unregisterModelDoubles
// passes over it.
inline void registerModelDoubles() {
  registerDouble<CEmptySheetViews>(CLSID_OvSmSheetViews, u"Sheetkit.OvSmSheetViews.1");
  registerDouble<CEmptyViewCategories>(CLSID_OvSmViewCategories, u"Sheetkit.OvSmViewCategories.1");
}

inline void unregisterModelDoubles() {
  for (const CLSID* clsid : kModelDoubleClasses) standin::com::test::unregisterClass(*clsid);
}

}  // namespace testkit
