// Member definitions shared by the host entities over a kernel body; slot
// names the member that holds the body.
#pragma once

#include "host/dbkernelbody.h"

// The failure a test armed for the next body assignment (eOK: none).
Vorn::ErrorStatus injectedBodyAssignFailure();

// body() opens the record and bodyDone() closes it, so each body() needs its own bodyDone().
// bodyForChange counts the change before it hands out the body, whether or not the caller then
// alters it, and that makes the next numbering request rebuild. On refusal its output is null.
// assignBody asks for write access first, so a call refused there does not use up an armed test
// failure. The destructor releases with this as holder, the same key that assignBody registers.
#define KERNEL_BODY_MEMBERS(Class, slot)                                   \
  Class::~Class() { mRecord.release(slot, this); }                         \
  BODY* Class::body() const {                                              \
    mRecord.open();                                                        \
    return slot;                                                           \
  }                                                                        \
  void Class::bodyDone() const { mRecord.close(); }                        \
  Vorn::ErrorStatus Class::bodyForChange(BODY*& body) {                    \
    body = nullptr;                                                        \
    if (Vorn::ErrorStatus s = assertWriteEnabled(); s != Vorn::eOK)        \
      return s;                                                            \
    mRecord.countChange();                                                 \
    body = slot;                                                           \
    return Vorn::eOK;                                                      \
  }                                                                        \
  Vorn::ErrorStatus Class::assignBody(BODY* body) {                        \
    if (Vorn::ErrorStatus s = assertWriteEnabled(); s != Vorn::eOK)        \
      return s;                                                            \
    if (Vorn::ErrorStatus s = injectedBodyAssignFailure(); s != Vorn::eOK) \
      return s;                                                            \
    return mRecord.setBody(slot, body, this);                              \
  }                                                                        \
  ENTITY* Class::entityOf(const OvDbSubentId& id) const { return mRecord.entityOf(slot, id); }

// Separate from KERNEL_BODY_MEMBERS: a class using that macro alone gets entityOf but no
// subentIdOf. A null body in slot gives eInvalidInput.
#define KERNEL_BODY_SUBENT_IDS(Class, slot)                                          \
  Vorn::ErrorStatus Class::subentIdOf(const ENTITY* entity, OvDbSubentId& id) const { \
    return mRecord.subentIdOf(slot, entity, id);                                     \
  }
