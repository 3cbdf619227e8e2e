// The sheet set's view categories (COvSmViewCategories, never empty once
// loaded) and one view category (COvSmViewCategory) with its callout block
// references. A category does not list its sheet views: its enumerator finds
// them by walking the sheet set.
#pragma once

#include "sheetkit/model/accessors.h"
#include "sheetkit/model/collectionimpl.h"

class COvSmViewCategories
    : public IOvSmCollectionImpl<IOvSmViewCategories, CLSID_OvSmViewCategories, IOvSmEnumViewCategory,
                                 IOvSmViewCategory>,
      public CComCoClass<COvSmViewCategories, CLSID_OvSmViewCategories> {
  using Collection =
      IOvSmCollectionImpl<IOvSmViewCategories, CLSID_OvSmViewCategories, IOvSmEnumViewCategory, IOvSmViewCategory>;

 public:
  using ComMap = ::ComMap<IOvSmViewCategories, PersistEntry<IOvSmViewCategories>,
                          ComponentEntry<IOvSmViewCategories>, IOvSmPersistImpl_Internal>;

  // A new category, named and described, appended and announced (event 8).
  HRESULT STDMETHODCALLTYPE CreateViewCategory(BSTR name, BSTR description, BSTR unused,
                                               IOvSmViewCategory** category) override;
  // Removes a category no sheet view belongs to (event 9) and clears it.
  HRESULT STDMETHODCALLTYPE RemoveViewCategory(IOvSmViewCategory* category) override;
  // The first category; E_FAIL when there is none.
  HRESULT STDMETHODCALLTYPE GetDefaultViewCategory(IOvSmViewCategory** category) override;

  // A loaded collection without members gets one unnamed category.
  HRESULT STDMETHODCALLTYPE Load(IOvSmFiler* filer) override;

 private:
  // Makes, initialises, names and appends a category (no event); empty texts
  // are left unset when `setEmpty` is false.
  CComPtr<IOvSmViewCategory> appendCategory(BSTR name, BSTR description, bool setEmpty);
};

class COvSmViewCategory : public OvSmAccessors<IOvSmComponentImpl<IOvSmViewCategory, CLSID_OvSmViewCategory>>,
                          public CComCoClass<COvSmViewCategory, CLSID_OvSmViewCategory> {
 public:
  using ComMap = ::ComMap<IOvSmViewCategory, PersistEntry<IOvSmViewCategory>, ComponentEntry<IOvSmViewCategory>,
                          IOvSmPersistImpl_Internal>;

  // The sheet views of the whole sheet set that belong to this category, in
  // a snapshot taken now.
  HRESULT STDMETHODCALLTYPE GetSheetViewEnumerator(IOvSmEnumSheetView** enumerator) override;
  HRESULT STDMETHODCALLTYPE GetCalloutBlocks(IOvSmCalloutBlocks** blocks) override;

  HRESULT onLoaded() override;
};
