// The host's other entities over a kernel body beside the solid: regions
// (planar areas), bodies (general kernel bodies) and surfaces (sheets). Each
// reads its body with body(), which the host pairs with bodyDone(), changes
// it through bodyForChange() (open for write; counts a change), and takes a
// new one with assignBody (see OvDbKernelBodyRecord::setBody).
#pragma once

#include "host/dbentity.h"
#include "host/dbkernelbody.h"

#define OVDB_KERNEL_BODY_ENTITY(Class)                                   \
  class Class : public OvDbEntity {                                      \
    OVRX_DECLARE_MEMBERS(Class);                                         \
    Class();                                                             \
    ~Class() override;                                                   \
    BODY* body() const;                                                  \
    void bodyDone() const;                                               \
    Vorn::ErrorStatus bodyForChange(BODY*& body);                        \
    Vorn::ErrorStatus assignBody(BODY* body);                            \
    const OvDbKernelBodyRecord& bodyRecord() const { return mRecord; }   \
    OVDB_KERNEL_BODY_EXTRA_                                              \
                                                                         \
   private:                                                              \
    BODY* mBody = nullptr;                                               \
    OvDbKernelBodyRecord mRecord;                                        \
  }

// Regions and bodies count their changes and number their sub-entities
// both ways.
#define OVDB_KERNEL_BODY_EXTRA_                                                 \
  uint32_t numChanges() const { return mRecord.numChanges(); }                  \
  Vorn::ErrorStatus subentIdOf(const ENTITY* entity, OvDbSubentId& id) const;   \
  ENTITY* entityOf(const OvDbSubentId& id) const;
OVDB_KERNEL_BODY_ENTITY(OvDbRegion);
OVDB_KERNEL_BODY_ENTITY(OvDbBody);
#undef OVDB_KERNEL_BODY_EXTRA_

// A surface only maps an id to its entity.
#define OVDB_KERNEL_BODY_EXTRA_ ENTITY* entityOf(const OvDbSubentId& id) const;
OVDB_KERNEL_BODY_ENTITY(OvDbSurface);
#undef OVDB_KERNEL_BODY_EXTRA_

#undef OVDB_KERNEL_BODY_ENTITY
