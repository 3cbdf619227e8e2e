/*
 * Gathers the matching views in the constructor, going from the category's database to its sheet
 * set and down through nested subsets to the sheets. Failures on the way only shorten the snapshot
 * and are not reported. Next and Reset then move a cursor over that snapshot without walking the
 * tree again. The uncounted category pointer is read only during construction, so it need not
 * outlive it.
 */
#include "sheetkit/model/categoryenum.h"

#include "sheetkit/persistence/bstr_order.h"

OvSmCategoryEnumSheetView::OvSmCategoryEnumSheetView(IOvSmViewCategory* category) : category_(category) {
  CComPtr<IOvSmDatabase> database;
  if (!category_ || FAILED(category_->GetDatabase(&database)) || !database) return;
  CComPtr<IOvSmSheetSet> sheetSet;
  if (FAILED(database->GetSheetSet(&sheetSet)) || !sheetSet) return;
  walkSubset(sheetSet);
}

void OvSmCategoryEnumSheetView::walkSubset(IOvSmSubset* subset) {
  CComPtr<IOvSmEnumComponent> components;
  if (FAILED(subset->GetComponentEnumerator(&components)) || !components) return;
  // Release empties the pointer before the next call writes into it; otherwise the reference just
  // held would leak.
  for (CComPtr<IOvSmComponent> component; components->Next(&component) == S_OK; component.Release()) {
    if (!component) continue;
    if (CComQIPtr<IOvSmSubset> nested{component}) {
      walkSubset(nested);
      continue;
    }
    CComQIPtr<IOvSmSheet> sheet(component);
    if (sheet) visitSheet(sheet);
  }
}

// A failure inside one sheet ends that sheet's visit; what was collected
// stays.
void OvSmCategoryEnumSheetView::visitSheet(IOvSmSheet* sheet) {
  CComPtr<IOvSmSheetViews> views;
  if (FAILED(sheet->GetSheetViews(&views)) || !views) return;
  CComPtr<IOvSmEnumSheetView> each;
  if (FAILED(views->GetEnumerator(&each)) || !each) return;
  for (CComPtr<IOvSmSheetView> view; each->Next(&view) == S_OK; view.Release()) {
    if (!view) return;
    CComPtr<IOvSmViewCategory> category;
    if (FAILED(view->GetCategory(&category))) return;
    // The pointer comparison is a shortcut; sameObject also matches a category reached through
    // another of its interfaces.
    if (category.p != category_ && !ovsm::sameObject(category, category_)) continue;
    CComQIPtr<IOvSmPersist> persist(view);
    snapshot_.emplace_back(persist.p);
  }
}

HRESULT STDMETHODCALLTYPE OvSmCategoryEnumSheetView::QueryInterface(REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  if (!IsEqualIID(riid, IID_IUnknown) && !IsEqualIID(riid, iid_of<IOvSmEnumSheetView>())) return E_NOINTERFACE;
  *ppv = static_cast<IOvSmEnumSheetView*>(this);
  AddRef();
  return S_OK;
}

ULONG STDMETHODCALLTYPE OvSmCategoryEnumSheetView::AddRef() { return static_cast<ULONG>(++references_); }

ULONG STDMETHODCALLTYPE OvSmCategoryEnumSheetView::Release() {
  LONG left = --references_;
  if (left == 0) delete this;
  return static_cast<ULONG>(left);
}

HRESULT STDMETHODCALLTYPE OvSmCategoryEnumSheetView::Next(IOvSmSheetView** view) {
  // The end is tested before the null check, so a null pointer at the end gives S_FALSE, not
  // E_POINTER.
  if (cursor_ >= snapshot_.size()) {
    if (view) *view = nullptr;
    return S_FALSE;
  }
  if (!view) return E_POINTER;
  *view = nullptr;
  // The cursor moves before the query, so an entry that fails is passed over by the following
  // call.
  IOvSmPersist* entry = snapshot_[cursor_++];
  if (!entry || FAILED(entry->QueryInterface(IID_PPV_ARGS(view))) || !*view) {
    *view = nullptr;
    return E_POINTER;
  }
  return S_OK;
}

HRESULT STDMETHODCALLTYPE OvSmCategoryEnumSheetView::Reset() {
  cursor_ = 0;
  return S_OK;
}
