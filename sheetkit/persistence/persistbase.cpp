// Non-template helpers of the persistence base.
#include "sheetkit/persistence/persistimpl.h"

#include <atomic>

#include "sheetkit/server/module.h"

namespace ovsm {

// On failure the HRESULT comes back and *object stays null, unless the final QueryInterface itself
// sets it. On success the caller owns one reference. The object is not initialised yet:
// propertyValue, for one, calls InitNew on it next.
HRESULT createPersistObject(const CLSID& clsid, IOvSmPersist** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  CComPtr<IUnknown> created;
  // The module's own classes are made in-process through their class objects.
  HRESULT hr = isModuleClass(clsid)
                   ? createModuleObject(clsid, IID_IUnknown, reinterpret_cast<void**>(&created))
                   : CoCreateInstance(clsid, nullptr, kCreateContext, IID_IUnknown, reinterpret_cast<void**>(&created));
  if (SUCCEEDED(hr)) hr = OleRun(created);
  if (SUCCEEDED(hr)) hr = created->QueryInterface(IID_PPV_ARGS(object));
  return hr;
}

// The QueryInterface result is dropped on purpose of the return value: an object without
// IOvSmPersist gives null, just as a value holding no object does.
CComPtr<IOvSmPersist> heldPersistObject(const VARIANT* value) {
  CComPtr<IOvSmPersist> persist;
  if (IUnknown* object = heldObject(value)) object->QueryInterface(IID_PPV_ARGS(&persist));
  return persist;
}

namespace {
// Shared by the whole process, hence atomic: increments from objects on different threads are not
// lost.
std::atomic<unsigned long long> changes{0};
}  // namespace

unsigned long long treeRevision() { return changes.load(); }
void noteTreeChange() { ++changes; }

namespace {
// A missing name is not an error: the result is S_OK and *value is left untouched, so the caller
// must set it to null first, as GetFilerAttribute does. With duplicate names the first one wins.
HRESULT findAttribute(SAFEARRAY* names, SAFEARRAY* values, BSTR name, BSTR* value) {
  // These defaults make the loop run zero times if the bounds cannot be read.
  LONG lower = 0, upper = -1;
  SafeArrayGetLBound(names, 1, &lower);
  SafeArrayGetUBound(names, 1, &upper);
  for (LONG i = lower; i <= upper; ++i) {
    CComBSTR candidate;
    HRESULT hr = SafeArrayGetElement(names, &i, &candidate.m_str);
    if (FAILED(hr)) return hr;
    if (!bstrEqual(candidate, name)) continue;
    CComBSTR found;
    // Names and values are paired by index; if values has no element i, this call fails and its
    // error is returned.
    hr = SafeArrayGetElement(values, &i, &found.m_str);
    if (FAILED(hr)) return hr;
    *value = found.Detach();
    return S_OK;
  }
  return S_OK;
}

}  // namespace

HRESULT currentAttributeFromArrays(IOvSmFiler* filer, BSTR name, BSTR* value) {
  SAFEARRAY* names = nullptr;
  SAFEARRAY* values = nullptr;
  HRESULT hr = filer->GetCurrentAttributes(&names, &values);
  // guarded turns a raised failure into an HRESULT, so both arrays are still destroyed below;
  // SafeArrayDestroy accepts null.
  if (SUCCEEDED(hr))
    hr = (names && values) ? guarded([&] { return findAttribute(names, values, name, value); }) : E_POINTER;
  SafeArrayDestroy(names);
  SafeArrayDestroy(values);
  return hr;
}

HRESULT currentAttribute(IOvSmFiler* filer, BSTR name, BSTR* value) {
  CComQIPtr<IOvSmFilerAttribute> direct(filer);
  return direct ? direct->FindCurrentAttribute(name, value) : currentAttributeFromArrays(filer, name, value);
}

}  // namespace ovsm
