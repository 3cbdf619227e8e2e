// Non-template helpers of the persistence base.
#include "sheetkit/persistence/persistimpl.h"

#include <atomic>

#include "sheetkit/server/module.h"

namespace ovsm {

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

CComPtr<IOvSmPersist> heldPersistObject(const VARIANT* value) {
  CComPtr<IOvSmPersist> persist;
  if (IUnknown* object = heldObject(value)) object->QueryInterface(IID_PPV_ARGS(&persist));
  return persist;
}

namespace {
std::atomic<unsigned long long> changes{0};
}  // namespace

unsigned long long treeRevision() { return changes.load(); }
void noteTreeChange() { ++changes; }

}  // namespace ovsm
