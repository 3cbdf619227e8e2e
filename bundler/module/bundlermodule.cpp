// bundler.dll: the transmittal module. Its classes and functions come from
// bundler_core, linked whole; the module's entry points join them here.

#include "bundler/module/classobjects.h"

// The four transmittal classes, for COM.
STDAPI DllGetClassObject(REFCLSID rclsid, REFIID riid, LPVOID* ppv) {
  return bundler::getModuleClassObject(rclsid, riid, ppv);
}

STDAPI DllCanUnloadNow() { return bundler::canUnloadModule(); }
