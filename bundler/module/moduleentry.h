// What the module does when it is attached to and detached from the process,
// and on the host's module messages (behind DllMain and ovrxEntryPoint).
#pragma once

#include "win/types.h"

namespace OvDwgDepends {

enum ModuleMessage { kModuleLoad = 1, kModuleUnload = 2 };

// Attach: the handle kept, the resource library loaded for the product
// locale when the host's application services exist and nothing loaded it
// yet, the COM module started, thread notifications switched off.
void attachModule(HINSTANCE module);
// Detach: the COM module ended, the resource library freed.
void detachModule();
// Load: the module announced to the host's dynamic linker (when there is
// one) and the host's setup validated for 1033. Unload: the cached check
// component released, the host's clean-up called. Other messages: nothing.
void handleModuleMessage(int message, void* application);

}  // namespace OvDwgDepends
