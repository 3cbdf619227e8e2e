/*
 * Holds an element's inner content as one block of bytes: loadProperties takes it from the filer,
 * Save writes it back unchanged and GetRawData hands out copies. The pointer and the size belong
 * together, so freeRawData resets both.
 */
#include "sheetkit/model/persistproxy.h"

#include <cstring>

#include "com/taskmem.h"

COvSmPersistProxy::~COvSmPersistProxy() { freeRawData(); }

void COvSmPersistProxy::freeRawData() {
  CoTaskMemFree(rawData_);
  rawData_ = nullptr;
  rawSize_ = 0;
}

HRESULT STDMETHODCALLTYPE COvSmPersistProxy::SetClassID(const GUID* classId) {
  if (!classId) return E_POINTER;
  std::memcpy(&elementClassId_, classId, sizeof(GUID));
  return S_OK;
}

HRESULT STDMETHODCALLTYPE COvSmPersistProxy::SetTypeName(const OLECHAR* name) {
  CComBSTR& held = heldTypeName();
  if (name == held.m_str) return S_OK;
  if (!name) {
    held.Empty();
    return S_OK;
  }
  // Copied before the held name is replaced, so a failed allocation keeps the old one.
  CComBSTR copy(name);
  if (!copy) return E_OUTOFMEMORY;
  held.Attach(copy.Detach());
  return S_OK;
}

HRESULT STDMETHODCALLTYPE COvSmPersistProxy::GetRawData(BYTE** data, ULONG* size) {
  if (!size) return E_POINTER;
  if (!data) {
    *size = rawSize_;
    return S_OK;
  }
  *data = nullptr;
  *size = 0;
  if (!rawData_) return S_FALSE;
  auto* copy = static_cast<BYTE*>(CoTaskMemAlloc(rawSize_));
  if (!copy) return E_OUTOFMEMORY;
  std::memcpy(copy, rawData_, rawSize_);
  *data = copy;
  *size = rawSize_;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE COvSmPersistProxy::GetClassID(GUID* classId) {
  if (!classId) return E_POINTER;
  *classId = elementClassId_;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE COvSmPersistProxy::Save(IOvSmFiler* filer) {
  if (!filer) return E_POINTER;
  HRESULT hr = filer->WriteRawData(rawData_, static_cast<LONG>(rawSize_));
  if (FAILED(hr)) return hr;
  // Reached only after a successful write; a failed one leaves the dirty flag as it was.
  SetDirty(VARIANT_FALSE);
  return S_OK;
}

HRESULT STDMETHODCALLTYPE COvSmPersistProxy::Clear() {
  HRESULT hr = IOvSmPersistImpl::Clear();
  // The block is freed even when the base reports a failure.
  freeRawData();
  return FAILED(hr) ? hr : S_OK;
}

HRESULT COvSmPersistProxy::clear() {
  freeRawData();
  return S_OK;
}

HRESULT COvSmPersistProxy::loadProperties(IOvSmFiler* filer) {
  // ReadRawData overwrites the pointer, so a block from an earlier load must go first.
  freeRawData();
  HRESULT hr = filer->ReadRawData(&rawData_, &rawSize_);
  if (FAILED(hr)) {
    freeRawData();
    return hr;
  }
  // Without a block the size must be 0, as size queries and Save use it unchecked.
  if (!rawData_) rawSize_ = 0;
  return S_OK;
}
