// What the module does on the host's module messages.
#pragma once

namespace topowalk {

enum ModuleMessage { kLoad = 1, kUnload = 2, kRenewListsA = 3, kRenewListsB = 4 };

// Load: the host modeler, the classes, the two lists, the dynamic linker's
// two calls with the application handle.
void moduleLoad(void* application);
// Unload: the lists, the classes in reverse order, the host modeler.
void moduleUnload();
// Deletes and recreates the record list and the kernel entity list.
void moduleRenewLists();

}  // namespace topowalk
