// The host's system registry: one dictionary per process that holds the class
// dictionary, the service dictionary and the dynamic linker under fixed keys.
#pragma once

#include "host/rxobject.h"

class OvRxDictionary;

#define OVRX_CLASS_DICTIONARY u"ClassDictionary"
#define OVRX_SERVICE_DICTIONARY u"ServiceDictionary"
#define OVRX_DYNAMIC_LINKER u"DynamicLinker"

OvRxDictionary* ovrxSysRegistry();
// The dictionaries registered in the system registry at start-up.
OvRxDictionary* ovrxClassDictionary();
OvRxDictionary* ovrxServiceDictionary();

// A named service that modules register so that others can find them.
class OvRxService : public OvRxObject {
  OVRX_DECLARE_MEMBERS(OvRxService);

  OvRxService() = default;
  ~OvRxService() override;
};

// Registers a service object under serviceName in the service dictionary and
// returns it; a name already registered returns the object it has. Null for a
// missing or empty name. Whoever removes the entry deletes the object.
OvRxObject* ovrxRegisterService(const WCHAR* serviceName);
