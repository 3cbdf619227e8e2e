// The host's dynamic linker: the registry of loaded application modules. A
// module announces itself with its application id (the handle that its entry
// point receives): it may be unloaded on request, and it is aware of multiple
// documents.
#pragma once

#include "host/rxobject.h"

class OvRxDynamicLinker : public OvRxObject {
  OVRX_DECLARE_MEMBERS(OvRxDynamicLinker);

  OvRxDynamicLinker() = default;
  ~OvRxDynamicLinker() override;

  // Both answer false for a null id.
  virtual bool unlockApplication(void* appId) const;
  virtual bool registerAppMDIAware(void* appId) const;
};

// The linker found under "DynamicLinker" at start-up.
OvRxDynamicLinker* ovrxDynamicLinker();
bool ovrxRegisterAppMDIAware(void* appId);
