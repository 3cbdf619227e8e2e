// The module's registration table of public classes, parents first.
#pragma once

#include "host/rxclass.h"

namespace topowalk {

struct ClassEntry {
  const WCHAR* name;
  const WCHAR* parent;
  OvRxPseudoConstructor constructor;  // null for an abstract class
  OvRxClass* cached;
};

// The table in registration order.
ClassEntry* classTable();
int classCount();
// The entry's descriptor: the cached one, else the class registered under its
// name (then cached).
OvRxClass* classDesc(int index);
// Registers the class once; a different class under its name is fatal.
void classInit(int index);
// Registers every class in table order and links the hierarchy.
void registerClasses();
// Deletes every class in reverse order and forgets the descriptors.
void removeClasses();

}  // namespace topowalk
