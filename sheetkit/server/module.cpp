#include "sheetkit/server/module.h"

#include "sheetkit/model/namevaluemap.h"
#include "win/libloader.h"

namespace ovsm {
namespace {

// The classes built into this module, by class id; the other entries of the
// table have no creator yet.
struct Creator {
  CLSID clsid;
  HRESULT (*createClassObject)(IUnknown** classObject);
};
const Creator kCreators[] = {
    {CLSID_NameValueMap, &hf::atl::CreateClassObject<CNameValueMap>},
};

}  // namespace

ClassObjectRegistry::ClassObjectRegistry() {
  for (size_t i = 0; i < 32; ++i) {
    entries_[i].clsid = kClassTableRows[i].clsid;
    entries_[i].createClassObject = nullptr;
    for (const Creator& creator : kCreators)
      if (IsEqualCLSID(creator.clsid, entries_[i].clsid)) entries_[i].createClassObject = creator.createClassObject;
  }
  started_ = true;
}

ClassObjectRegistry::~ClassObjectRegistry() {
  for (ClassEntry& entry : entries_)
    if (IUnknown* classObject = entry.classObject.exchange(nullptr)) classObject->Release();
  started_ = false;
}

HRESULT ClassObjectRegistry::getClassObject(REFCLSID clsid, REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  if (!started_) return E_UNEXPECTED;
  for (ClassEntry& entry : entries_) {
    if (!entry.createClassObject || !IsEqualCLSID(entry.clsid, clsid)) continue;
    if (!entry.classObject) {
      std::lock_guard<std::mutex> guard(lock_);
      if (!entry.classObject) {
        IUnknown* classObject = nullptr;
        HRESULT hr = entry.createClassObject(&classObject);
        if (FAILED(hr)) return hr;
        entry.classObject = classObject;
      }
    }
    HRESULT hr = entry.classObject.load()->QueryInterface(riid, ppv);
    return (SUCCEEDED(hr) && !*ppv) ? CLASS_E_CLASSNOTAVAILABLE : hr;
  }
  return CLASS_E_CLASSNOTAVAILABLE;
}

ClassObjectRegistry& classObjects() {
  static ClassObjectRegistry registry;
  return registry;
}

}  // namespace ovsm

CComponentsModule& componentsModule() {
  static CComponentsModule module;
  return module;
}

STDAPI DllGetClassObject(REFCLSID rclsid, REFIID riid, LPVOID* ppv) {
  return ovsm::classObjects().getClassObject(rclsid, riid, ppv);
}

STDAPI DllCanUnloadNow() { return componentsModule().canUnloadNow(); }

// The library refuses to load when its module did not start.
extern "C" BOOL DllMain(HINSTANCE, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) return componentsModule().started() ? TRUE : FALSE;
  return TRUE;
}
