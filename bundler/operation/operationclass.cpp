// The operation's class object for the module's object map.
#include "bundler/module/classobjects.h"
#include "bundler/operation/transmittaloperation.h"

namespace bundler {

HRESULT createOperationClassObject(IUnknown** classObject) {
  if (classObject == nullptr) return E_POINTER;
  *classObject = nullptr;
  return hf::atl::CreateClassObject<CTransmittalOperation>(classObject);
}

}  // namespace bundler
