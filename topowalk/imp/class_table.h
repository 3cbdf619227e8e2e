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
// The entry's place in the table (-1 for a name not in it).
int classIndex(const WCHAR* name);
// The entry's descriptor: the cached one, else the class registered under its
// name (then cached).
OvRxClass* classDesc(int index);
// The object when its class derives from the class (null otherwise, and
// for a null object or class).
OvRxObject* castTo(OvRxClass* own, const OvRxObject* object);
// Registers the class once; a different class under its name is fatal.
void classInit(int index);
// Registers every class in table order and links the hierarchy.
void registerClasses();
// Deletes every class in reverse order and forgets the descriptors.
void removeClasses();

}  // namespace topowalk
