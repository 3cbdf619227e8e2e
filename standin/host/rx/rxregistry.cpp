/*
 * Registers named services in the service dictionary, creating a plain OvRxService for each new
 * name.
 */
#include "host/rxregistry.h"

#include "host/rxdictionary.h"
#include "standin/host/rx/runtime.h"

STANDIN_HOST_BUILTIN_MEMBERS(OvRxService, standin::host::BuiltIn::kService)

OvRxService::~OvRxService() = default;

OvRxObject* ovrxRegisterService(const WCHAR* serviceName) {
  if (serviceName == nullptr || serviceName[0] == u'\0') return nullptr;
  OvRxDictionary* services = ovrxServiceDictionary();
  // Registering a name again returns the same object, so callers can share a service.
  if (OvRxObject* existing = services->at(serviceName)) return existing;
  OvRxService* service = new OvRxService();
  services->atPut(serviceName, service);
  return service;
}
