// The operation's class object. Until the operation class is built, the
// class id answers CLASS_E_CLASSNOTAVAILABLE.
#include "bundler/module/classobjects.h"

#include "com/hresult.h"

namespace bundler {

HRESULT createOperationClassObject(IUnknown** classObject) {
  if (classObject) *classObject = nullptr;
  return CLASS_E_CLASSNOTAVAILABLE;
}

}  // namespace bundler
