// bundler.dll: the transmittal module. Its classes and functions come from
// bundler_core, linked whole; the module's entry points join them here.

#include "bundler/module/classobjects.h"
#include "bundler/module/moduleentry.h"
#include "win/libloader.h"

// Attach and detach of the library; TRUE for every reason.
extern "C" BOOL DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) OvDwgDepends::attachModule(instance);
  if (reason == DLL_PROCESS_DETACH) OvDwgDepends::detachModule();
  return TRUE;
}

// The host's module messages; 0 for every message.
extern "C" int ovrxEntryPoint(int message, void* application) {
  OvDwgDepends::handleModuleMessage(message, application);
  return 0;
}

// The four transmittal classes, for COM.
STDAPI DllGetClassObject(REFCLSID rclsid, REFIID riid, LPVOID* ppv) {
  return bundler::getModuleClassObject(rclsid, riid, ppv);
}

STDAPI DllCanUnloadNow() { return bundler::canUnloadModule(); }
