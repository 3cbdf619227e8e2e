/*
 * Serves class objects from one static map that the DLL's export and in-process creation share,
 * built at attach by startComModule and terminated at detach by endComModule.
 */
#include "bundler/module/classobjects.h"

#include "bundler/objects/transmittalfile.h"
#include "bundler/objects/transmittalfilesgraph.h"
#include "bundler/objects/transmittalinfo.h"
#include "com/atlcom.h"

namespace bundler {
namespace {

CComObjectMap& objectMap() {
  static CComObjectMap map{
      objectEntry<CTransmittalFile>(),
      objectEntry<CTransmittalFilesGraph>(),
      {CLSID_TransmittalOperation, &createOperationClassObject},
      objectEntry<CTransmittalInfo>(),
  };
  return map;
}

}  // namespace

HRESULT getModuleClassObject(REFCLSID clsid, REFIID riid, void** ppv) {
  return objectMap().GetClassObject(clsid, riid, ppv);
}

HRESULT createModuleObject(REFCLSID clsid, REFIID riid, void** ppv) {
  // A null ppv is refused before the next line writes through it; a failed class lookup then
  // leaves null there.
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  CComPtr<IClassFactory> factory;
  HRESULT hr = getModuleClassObject(clsid, IID_IClassFactory, reinterpret_cast<void**>(&factory));
  if (FAILED(hr)) return hr;
  return factory->CreateInstance(nullptr, riid, ppv);
}

// The call's only effect is to construct the static map if no request has done so yet.
void startComModule() { objectMap(); }

void endComModule() { objectMap().Term(); }

HRESULT canUnloadModule() { return AtlModule().DllCanUnloadNow(); }

}  // namespace bundler
