// The solid entity: its implementation object and its mass properties.
#include "host/db3dsolid.h"

#include "host/dbextents.h"
#include "standin/host/db/dbclass.h"
#include "standin/host/db/solids/dbkernelbody_members.h"
#include "standin/host/db/solids/testing_solid.h"

STANDIN_DB_CONS_MEMBERS(OvDb3dSolid, OvDbEntity, u"3DSOLID")

namespace {
// These hooks and the switch are shared by all solids in the process and stay set until they are
// changed.
standin::host::test::SolidMassPropHook g_massPropHook = nullptr;
standin::host::test::SolidEditHooks g_editHooks;
bool g_failAllocations = false;

// Registered with the database's classes when the library loads.
const bool gRegistered = [] {
  OvDb3dSolid::desc();
  return true;
}();
}  // namespace

namespace standin::host::test {
void setSolidMassPropHook(SolidMassPropHook hook) { g_massPropHook = hook; }
// The whole set is replaced, so a hook left null in the new set is switched off even if it was set
// before.
void setSolidEditHooks(const SolidEditHooks& hooks) { g_editHooks = hooks; }
void failSolidAllocations(bool on) { g_failAllocations = on; }
}  // namespace standin::host::test

OvDb3dSolid::OvDb3dSolid() = default;
KERNEL_BODY_MEMBERS(OvDb3dSolid, mImp.mBody)
KERNEL_BODY_SUBENT_IDS(OvDb3dSolid, mImp.mBody)

OvDbImp3dSolid* OvDb3dSolid::openImp() {
  // Counts the opens that closeImp has to balance. The pointer is to a member of the solid, so the
  // caller must not delete it or use it after the solid is gone.
  ++mImp.mOpen;
  return &mImp;
}

void OvDb3dSolid::closeImp(OvDbImp3dSolid* imp) {
  // A pointer from another solid is ignored, and the count never falls below zero on a surplus
  // close.
  if (imp == &mImp && mImp.mOpen > 0) --mImp.mOpen;
}

Vorn::ErrorStatus OvDb3dSolid::getMassProp(double& volume, OvGePoint3d& centroid, double momInertia[3],
                                           double prodInertia[3], double prinMoments[3], OvGeVector3d prinAxes[3],
                                           double radiiGyration[3], OvDbExtents& extents) const {
  // Without a hook the output arguments keep the values the caller gave them.
  if (!g_massPropHook) return Vorn::eNotApplicable;
  return g_massPropHook(this, mImp.body(), volume, centroid, momInertia, prodInertia, prinMoments, prinAxes,
                        radiiGyration, extents);
}

FACE* OvDb3dSolid::faceOfSubentId(const OvDbSubentId& id) const {
  return g_editHooks.faceOfSubentId ? g_editHooks.faceOfSubentId(this, mImp.body(), id) : nullptr;
}

Vorn::ErrorStatus OvDb3dSolid::takeBody(BODY* body) {
  // A null body is refused before anything changes, so the solid keeps the one it has.
  if (!body) return Vorn::eInvalidInput;
  mImp.setBody(body);
  return Vorn::eOK;
}

Vorn::ErrorStatus OvDb3dSolid::copyBody(BODY*& copy) const {
  // Set first so that the early returns below leave the caller with null and not an old pointer.
  copy = nullptr;
  if (!g_editHooks.copyBody) return Vorn::eNotApplicable;
  if (!mImp.body()) return Vorn::eNullObjectPointer;
  return g_editHooks.copyBody(mImp.body(), copy);
}

Vorn::ErrorStatus OvDb3dSolid::booleanOper(OvDb::BoolOperType operation, OvDb3dSolid* other) {
  if (!g_editHooks.booleanOper) return Vorn::eNotApplicable;
  if (!other) return Vorn::eInvalidInput;
  BODY* body = mImp.body();
  BODY* tool = other->mImp.body();
  Vorn::ErrorStatus s = g_editHooks.booleanOper(operation, tool, body);
  // Both pointers are stored back whatever the status, so each solid follows what the hook left in
  // them, even after a failed operation.
  other->mImp.setBody(tool);
  mImp.setBody(body);
  return s;
}

int OvDb3dSolid::updateImplementation() {
  return g_editHooks.updateImplementation ? g_editHooks.updateImplementation(this) : 0;
}

void* OvDb3dSolid::operator new(size_t size) noexcept {
  // Because this operator is noexcept, a null result makes the new expression skip the constructor
  // and yield null, so callers can meet a failed allocation without an exception.
  if (g_failAllocations) return nullptr;
  return OvDbObject::operator new(size);
}

// Forwards to the form above, so the allocation switch also covers new (std::nothrow).
void* OvDb3dSolid::operator new(size_t size, const std::nothrow_t&) noexcept { return operator new(size); }

void OvDb3dSolid::operator delete(void* p) noexcept { ::operator delete(p); }
