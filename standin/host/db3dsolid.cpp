// The solid entity: its implementation object and its mass properties.
#include "host/db3dsolid.h"

#include "host/dbextents.h"
#include "standin/host/dbclass.h"
#include "standin/host/dbkernelbody_members.h"
#include "standin/host/testing_solid.h"

// Binds the solid entity to the body held in its implementation object mImp, which the kernel-body
// macros and the mass property query share. Mass properties are not computed here: getMassProp
// forwards to one hook for the whole process, which has to be set beforehand.
STANDIN_DB_CONS_MEMBERS(OvDb3dSolid, OvDbEntity, u"3DSOLID")

namespace {
standin::host::test::SolidMassPropHook g_massPropHook = nullptr;

// Registered with the database's classes when the library loads.
const bool gRegistered = [] {
  OvDb3dSolid::desc();
  return true;
}();
}  // namespace

namespace standin::host::test {
void setSolidMassPropHook(SolidMassPropHook hook) { g_massPropHook = hook; }
}  // namespace standin::host::test

OvDb3dSolid::OvDb3dSolid() = default;
KERNEL_BODY_MEMBERS(OvDb3dSolid, mImp.mBody)
KERNEL_BODY_SUBENT_IDS(OvDb3dSolid, mImp.mBody)

OvDbImp3dSolid* OvDb3dSolid::openImp() {
  ++mImp.mOpen;
  return &mImp;
}

void OvDb3dSolid::closeImp(OvDbImp3dSolid* imp) {
  // A pointer to another solid's object, or a close without an open, is ignored, so the count
  // never drops below zero.
  if (imp == &mImp && mImp.mOpen > 0) --mImp.mOpen;
}

Vorn::ErrorStatus OvDb3dSolid::getMassProp(double& volume, OvGePoint3d& centroid, double momInertia[3],
                                           double prodInertia[3], double prinMoments[3], OvGeVector3d prinAxes[3],
                                           double radiiGyration[3], OvDbExtents& extents) const {
  // Without a hook the outputs stay as the caller passed them.
  if (!g_massPropHook) return Vorn::eNotApplicable;
  return g_massPropHook(this, mImp.body(), volume, centroid, momInertia, prodInertia, prinMoments, prinAxes,
                        radiiGyration, extents);
}
