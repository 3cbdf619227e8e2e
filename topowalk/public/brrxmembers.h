// Run-time class members of the module's public classes: each class is
// registered once under its name, found again by name when its cached
// descriptor is unset, and removed at module unload.
#pragma once

#include "host/rxobject.h"

#define OVBR_DECLARE_MEMBERS(Class)             \
 public:                                        \
  static OvRxClass* desc();                     \
  static Class* cast(const OvRxObject* object); \
  OvRxClass* isA() const override;              \
  static void rxInit()
