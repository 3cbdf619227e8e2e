/*
 * Ties the COM object map and the resource library to process attach and detach, and the host
 * registration and cached check component to the host's load and unload messages.
 */
#include "bundler/module/moduleentry.h"

#include "bundler/module/classobjects.h"
#include "bundler/module/modulestate.h"
#include "bundler/module/resourcelib.h"
#include "bundler/paths/checkcomponent.h"
#include "host/appservices.h"
#include "host/rxclass.h"
#include "host/rxdlinker.h"
#include "host/rxregistry.h"
#include "win/libloader.h"

namespace OvDwgDepends {
namespace {

constexpr LCID kSetupLocale = 1033;

// The object under "DynamicLinker", when it is a dynamic linker.
OvRxDynamicLinker* dynamicLinker() {
  OvRxObject* found = ovrxSysRegistry()->at(OVRX_DYNAMIC_LINKER);
  // The class is tested before the static cast; a missing entry, a null class or another type
  // gives null, and the load message then skips registration.
  return found != nullptr && found->isA() != nullptr && found->isA()->isDerivedFrom(OvRxDynamicLinker::desc())
             ? static_cast<OvRxDynamicLinker*>(found)
             : nullptr;
}

}  // namespace

void attachModule(HINSTANCE module) {
  ModuleState& state = moduleState();
  // Stored before the resource load below, which finds the module's folder through
  // ownModuleHandle. Once it is set, bundlerResourceHandle no longer loads on demand, so without
  // host services the library waits for initializeParcelloEngine.
  state.module = module;
  if (ovdbHostApplicationServices() != nullptr) loadProductResourcesOnce();
  bundler::startComModule();
  DisableThreadLibraryCalls(module);
}

void detachModule() {
  bundler::endComModule();
  freeResourceLibrary();
}

void handleModuleMessage(int message, void* application) {
  switch (message) {
    case kModuleLoad:
      if (OvRxDynamicLinker* linker = dynamicLinker()) {
        linker->unlockApplication(application);
        linker->registerAppMDIAware(application);
      }
      ovdbValidateSetup(kSetupLocale);
      break;
    case kModuleUnload:
      releaseCheckComponent();
      ovdbCleanUp();
      break;
    default:
      break;
  }
}

}  // namespace OvDwgDepends
