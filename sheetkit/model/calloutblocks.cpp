/*
 * Owns the block records of the collection, sends an event code after a change of the list, and
 * picks the class under which a stored member is read.
 */
#include "sheetkit/model/collections.h"

HRESULT STDMETHODCALLTYPE COvSmCalloutBlocks::Add(IOvSmOvDbBlockRecordReference* block) {
  return addAndNotify(block, ovsm::kCalloutBlockAdded);
}
HRESULT STDMETHODCALLTYPE COvSmCalloutBlocks::Remove(IOvSmOvDbBlockRecordReference* block) {
  return removeAndNotify(block, ovsm::kCalloutBlockRemoved);
}

// A null and an empty name both count as nameless; a refusal leaves classId zeroed.
HRESULT STDMETHODCALLTYPE COvSmCalloutBlocks::FilterClassId(const OLECHAR* name, const GUID* stored, GUID* classId) {
  if (!classId) return E_POINTER;
  *classId = GUID{};
  if (!stored || !IsEqualCLSID(*stored, CLSID_OvSmNamedOvDbObjectReference) || (name && name[0])) return E_FAIL;
  *classId = CLSID_OvSmOvDbBlockRecordReference;
  return S_OK;
}
