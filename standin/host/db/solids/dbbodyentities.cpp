// Regions, bodies and surfaces over a kernel body.
#include "host/dbbodyentities.h"

#include "standin/host/db/dbclass.h"
#include "standin/host/db/solids/dbkernelbody_members.h"

// Defines the region, body and surface classes by macro, all with the same body handling over
// mBody; of the three, the region and the body also get subentIdOf.
STANDIN_DB_CONS_MEMBERS(OvDbRegion, OvDbEntity, u"REGION")
STANDIN_DB_CONS_MEMBERS(OvDbBody, OvDbEntity, u"BODY")
STANDIN_DB_CONS_MEMBERS(OvDbSurface, OvDbEntity, u"SURFACE")

namespace {
// Initialising this constant makes the three desc() calls, with no caller needed.
const bool gRegistered = [] {
  OvDbRegion::desc();
  OvDbBody::desc();
  OvDbSurface::desc();
  return true;
}();
}  // namespace

#define KERNEL_BODY_ENTITY(Class)  \
  Class::Class() = default;        \
  KERNEL_BODY_MEMBERS(Class, mBody)

KERNEL_BODY_ENTITY(OvDbRegion)
KERNEL_BODY_ENTITY(OvDbBody)
KERNEL_BODY_ENTITY(OvDbSurface)

KERNEL_BODY_SUBENT_IDS(OvDbRegion, mBody)
KERNEL_BODY_SUBENT_IDS(OvDbBody, mBody)
