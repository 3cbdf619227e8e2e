/*
 * Makes and removes the sheet selection sets of the collection: a new set is initialised with its
 * owner, named and described before addAndNotify puts it in, so a step that fails leaves the
 * collection and the output as they were.
 */
#include "sheetkit/model/collections.h"

HRESULT STDMETHODCALLTYPE COvSmSheetSelSets::Add(BSTR name, BSTR description, IOvSmSheetSelSet** selectionSet) {
  if (!selectionSet) return E_POINTER;
  *selectionSet = nullptr;
  return ovsm::guarded([&] {
    CComPtr<IOvSmPersist> made;
    ovsm::check(ovsm::createPersistObject(CLSID_OvSmSheetSelSet, &made));
    CComQIPtr<IOvSmSheetSelSet> created(made);
    ovsm::checkPointer(created.p);
    ovsm::check(created->InitNew(self()));
    ovsm::check(created->SetName(name));
    ovsm::check(created->SetDesc(description));
    ovsm::check(addAndNotify(created, ovsm::kSelSetAdded));
    return created.CopyTo(selectionSet);
  });
}
HRESULT STDMETHODCALLTYPE COvSmSheetSelSets::Remove(IOvSmSheetSelSet* selectionSet) {
  return removeAndNotify(selectionSet, ovsm::kSelSetRemoved);
}
