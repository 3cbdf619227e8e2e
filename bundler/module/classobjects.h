// The module's object map: the class objects of the four transmittal
// classes (file, files graph, operation, settings), behind the module's
// DllGetClassObject and for in-process creation inside the engine.
#pragma once

#include "com/unknwn.h"

namespace bundler {

// The class object of one of the four classes; CLASS_E_CLASSNOTAVAILABLE
// for any other class id (and for one whose class is not built in).
HRESULT getModuleClassObject(REFCLSID clsid, REFIID riid, void** ppv);
// A new object of one of the four classes through its class object.
HRESULT createModuleObject(REFCLSID clsid, REFIID riid, void** ppv);
// The module's start at attach (the object map made) and its end at detach
// (the class objects made so far released).
void startComModule();
void endComModule();
// S_OK when no object of the module lives and no lock is held.
HRESULT canUnloadModule();

// The class object of the operation class (defined beside the operation).
HRESULT createOperationClassObject(IUnknown** classObject);

}  // namespace bundler
