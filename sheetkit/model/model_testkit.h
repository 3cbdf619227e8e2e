// Test doubles the object model needs until the drawing side and the sheet
// views are built, registered under the real class ids: drawing-object
// references of the layout, block-record and named kinds over the
// file-reference template (handle and name stored, resolution scripted), and
// empty sheet-view and view-category collections. Without them no sheet,
// sheet set or database can be made.
#pragma once

#include <map>
#include <string>

#include <gtest/gtest.h>

#include "sheetkit/model/interfaces.h"
#include "sheetkit/references/filereference.h"
#include "sheetkit/server/module.h"
#include "standin/com/testing.h"

namespace testkit {

// Resolution of the references by stored file name: a listed name resolves
// to its result (a failure, or S_OK with the stored name); others as stored.
inline std::map<std::u16string, HRESULT>& scriptedResolutions() {
  static std::map<std::u16string, HRESULT> held;
  return held;
}

template <class I, const CLSID& Clsid>
class CScriptedObjectReference : public IOvSmFileReferenceImpl<I, Clsid>,
                                 public CComCoClass<CScriptedObjectReference<I, Clsid>, Clsid> {
 public:
  using ComMap = ::ComMap<I, ComEntryIid<IOvSmNamedOvDbObjectReference::iid(), I>,
                          ComEntryIid<IOvSmOvDbObjectReference::iid(), I>, ComEntryIid<IOvSmFileReference::iid(), I>,
                          IOvSmFileReference_Internal, PersistEntry<I>, IOvSmPersistImpl_Internal>;

  HRESULT STDMETHODCALLTYPE ResolveFileName(BSTR* path) override {
    if (!path) return E_POINTER;
    *path = nullptr;
    CComBSTR stored;
    HRESULT hr = this->GetFileName(&stored);
    if (FAILED(hr)) return hr;
    auto found = scriptedResolutions().find(stored.m_str ? std::u16string(stored.m_str, stored.Length()) : u"");
    if (found != scriptedResolutions().end() && FAILED(found->second)) return found->second;
    *path = stored.Detach();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE SetOvDbHandle(BSTR handle) override { return value(u"OvDbHandle", true, &handle); }
  HRESULT STDMETHODCALLTYPE GetOvDbHandle(BSTR* handle) override { return value(u"OvDbHandle", false, handle); }
  HRESULT STDMETHODCALLTYPE GetOvDbDatabase(IOvSmOvDbDatabase** drawing) override {
    if (drawing) *drawing = nullptr;
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE SetOvDbObject(IUnknown*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE ResolveOvDbObject(IUnknown*, BSTR* handle) override {
    return GetOvDbHandle(handle);
  }
  HRESULT STDMETHODCALLTYPE SetName(BSTR name) override { return value(u"Name", true, &name); }
  HRESULT STDMETHODCALLTYPE GetName(BSTR* name) override { return value(u"Name", false, name); }
  HRESULT STDMETHODCALLTYPE SetOwnerOvDbHandle(BSTR) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetOwnerOvDbHandle(BSTR* handle) override {
    if (handle) *handle = nullptr;
    return E_NOTIMPL;
  }

 private:
  HRESULT value(const char16_t* name, bool write, BSTR* text) {
    static LONG indexes[2] = {-1, -1};
    if (!text) return E_POINTER;
    return this->accessString(name, &indexes[name[0] == u'N' ? 1 : 0], write, text);
  }
};
using CScriptedLayoutReference = CScriptedObjectReference<IOvSmOvDbLayoutReference, CLSID_OvSmOvDbLayoutReference>;
using CScriptedBlockReference =
    CScriptedObjectReference<IOvSmOvDbBlockRecordReference, CLSID_OvSmOvDbBlockRecordReference>;
using CScriptedNamedReference =
    CScriptedObjectReference<IOvSmNamedOvDbObjectReference, CLSID_OvSmNamedOvDbObjectReference>;

// An enumerator over nothing.
template <class IEnum, class IItem>
class CEmptyEnumerator : public CComObjectRootEx<CComSingleThreadModel>, public IEnum {
 public:
  using ComMap = ::ComMap<IEnum>;
  HRESULT STDMETHODCALLTYPE Next(IItem** item) override {
    if (!item) return E_POINTER;
    *item = nullptr;
    return S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE Reset() override { return S_OK; }
};
template <class IEnum, class IItem>
HRESULT handOutEmpty(IEnum** out) {
  if (!out) return E_POINTER;
  CComObject<CEmptyEnumerator<IEnum, IItem>>* made = nullptr;
  HRESULT hr = CComObject<CEmptyEnumerator<IEnum, IItem>>::CreateInstance(&made);
  if (FAILED(hr)) return hr;
  *out = made;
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
    if (category) *category = nullptr;
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE RemoveViewCategory(IOvSmViewCategory*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetDefaultViewCategory(IOvSmViewCategory** category) override {
    if (!category) return E_POINTER;
    *category = nullptr;
    return E_FAIL;
  }
};

// The doubles' class ids, registered and allowed for reading by
// registerModelDoubles.
inline const CLSID* const kModelDoubleClasses[] = {&CLSID_OvSmOvDbLayoutReference, &CLSID_OvSmOvDbBlockRecordReference,
                                                   &CLSID_OvSmNamedOvDbObjectReference, &CLSID_OvSmSheetViews,
                                                   &CLSID_OvSmViewCategories};

template <class T>
void registerDouble(const CLSID& clsid, const char16_t* progId) {
  IUnknown* classObject = nullptr;
  ASSERT_EQ(hf::atl::CreateClassObject<T>(&classObject), S_OK);
  standin::com::test::registerClassObject(clsid, progId, classObject);
  classObject->Release();
  ovsm::test::allowClassForReading(clsid);
}

inline void registerModelDoubles() {
  registerDouble<CScriptedLayoutReference>(CLSID_OvSmOvDbLayoutReference, u"Sheetkit.OvSmOvDbLayoutReference.1");
  registerDouble<CScriptedBlockReference>(CLSID_OvSmOvDbBlockRecordReference,
                                          u"Sheetkit.OvSmOvDbBlockRecordReference.1");
  registerDouble<CScriptedNamedReference>(CLSID_OvSmNamedOvDbObjectReference,
                                          u"Sheetkit.OvSmNamedOvDbObjectReference.1");
  registerDouble<CEmptySheetViews>(CLSID_OvSmSheetViews, u"Sheetkit.OvSmSheetViews.1");
  registerDouble<CEmptyViewCategories>(CLSID_OvSmViewCategories, u"Sheetkit.OvSmViewCategories.1");
  scriptedResolutions().clear();
}

inline void unregisterModelDoubles() {
  for (const CLSID* clsid : kModelDoubleClasses) standin::com::test::unregisterClass(*clsid);
  scriptedResolutions().clear();
}

}  // namespace testkit
