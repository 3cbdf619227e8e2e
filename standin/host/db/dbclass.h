// Run-time class members of the database stand-in's own classes. The class is
// registered on first use of desc(), after its parent, with its DXF name and
// pseudo-constructor, and marked as the runtime's own (deleteOvRxClass leaves
// it alone).
#pragma once

#include "host/rxclass.h"

namespace standin::host::db {

OvRxClass* registerClass(const WCHAR* name, OvRxClass* parent, const WCHAR* dxfName, OvRxPseudoConstructor constructor);

}  // namespace standin::host::db

#define STANDIN_DB_MEMBERS_(Class, Parent, dxfName, constructor)                                                \
  OvRxClass* Class::gpDesc = nullptr;                                                                           \
  OvRxClass* Class::desc() {                                                                                    \
    if (gpDesc == nullptr) {                                                                                    \
      gpDesc = standin::host::db::registerClass(OVRX_WIDEN(#Class), Parent::desc(), dxfName, constructor);      \
    }                                                                                                           \
    return gpDesc;                                                                                              \
  }                                                                                                             \
  Class* Class::cast(const OvRxObject* object) {                                                                \
    return object != nullptr && object->isKindOf(desc()) ? static_cast<Class*>(const_cast<OvRxObject*>(object)) \
                                                         : nullptr;                                             \
  }                                                                                                             \
  OvRxClass* Class::isA() const { return desc(); }                                                              \
  void Class::rxInit() { desc(); }

// An abstract class, or one not made through its class.
#define STANDIN_DB_NO_CONS_MEMBERS(Class, Parent) STANDIN_DB_MEMBERS_(Class, Parent, nullptr, nullptr)

// A concrete class with a default constructor and a DXF name (null: none).
#define STANDIN_DB_CONS_MEMBERS(Class, Parent, dxfName)                   \
  static OvRxObject* Class##_pseudoConstructor_() { return new Class(); } \
  STANDIN_DB_MEMBERS_(Class, Parent, dxfName, Class##_pseudoConstructor_)
