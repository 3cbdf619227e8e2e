/*
 * Gives a view category its sheet views, through a new enumerator over the category, and its
 * callout blocks, a child ensured after the base has loaded.
 */
#include "sheetkit/model/categoryenum.h"
#include "sheetkit/model/viewcategories.h"

HRESULT STDMETHODCALLTYPE COvSmViewCategory::GetSheetViewEnumerator(IOvSmEnumSheetView** enumerator) {
  if (!enumerator) return E_POINTER;
  *enumerator = nullptr;
  // The allocation may throw; guarded returns that as E_OUTOFMEMORY.
  return ovsm::guarded([&] {
    *enumerator = new OvSmCategoryEnumSheetView(this);
    return S_OK;
  });
}

HRESULT STDMETHODCALLTYPE COvSmViewCategory::GetCalloutBlocks(IOvSmCalloutBlocks** blocks) {
  return getChild(u"CalloutBlocks", OVSM_INDEX(), blocks);
}

HRESULT COvSmViewCategory::onLoaded() {
  HRESULT hr = OvSmAccessors::onLoaded();
  if (FAILED(hr)) return hr;
  return ensureChild(u"CalloutBlocks", CLSID_OvSmCalloutBlockReferences);
}
