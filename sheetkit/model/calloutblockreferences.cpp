/*
 * Accepts a block as a reference target only when its owner is a callout block collection itself
 * owned by a sheet set; the base Add then refuses duplicates and stores the reference.
 */
#include "sheetkit/model/collections.h"

HRESULT STDMETHODCALLTYPE COvSmCalloutBlockReferences::Add(IOvSmOvDbBlockRecordReference* block) {
  if (!block) return E_POINTER;
  return ovsm::guarded([&] {
    CComPtr<IOvSmPersist> owner;
    ovsm::check(block->GetOwner(&owner));
    CComQIPtr<IOvSmCalloutBlocks> blocks(owner);
    if (!blocks) return E_INVALIDARG;
    CComPtr<IOvSmPersist> sheetSet;
    if (FAILED(blocks->GetOwner(&sheetSet)) || !CComQIPtr<IOvSmSheetSet>(sheetSet)) return E_INVALIDARG;
    return Collection::Add(block);
  });
}
