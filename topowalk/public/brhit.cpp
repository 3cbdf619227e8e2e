// The public hit object over its implementation.
#include "topowalk/public/brhit.h"

#include <memory>
#include <new>

#include "host/getol.h"
#include "topowalk/imp/brbind.h"
#include "topowalk/imp/brimpentity.h"
#include "topowalk/imp/brimphit.h"
#include "topowalk/kernelside/acis_queries.h"
#include "topowalk/public/brentity.h"

using namespace topowalk;

namespace {

// Status codes travel as plain ints below this layer, and the cast keeps the number as it is: 3008
// comes out as eBrepChanged, 0 as eOk.
OvBr::ErrorStatus st(int status) { return static_cast<OvBr::ErrorStatus>(status); }

// The kinds a hit hands out as public entities; lumps are not among them.
bool handedOutKind(unsigned kind) {
  // Callers test this before they create a wrapper, so a kind left out here ends in
  // eWrongSubentityType and nothing is allocated.
  return kind == kKindBody || kind == kKindShell || kind == kKindFace || kind == kKindLoop || kind == kKindEdge ||
         kind == kKindVertex;
}

}  // namespace

// A failed nothrow allocation leaves mImp null instead of throwing. That is why the methods test
// mImp first and answer eMissingImplementation.
OvBrHit::OvBrHit() : mImp(new (std::nothrow) OvBrImpHit()) {}

// Each hit owns its own implementation object, so the copy needs one too; sharing the pointer
// would make both destructors delete it.
OvBrHit::OvBrHit(const OvBrHit& source)
    : OvRxObject(source), mImp(source.mImp != nullptr ? new (std::nothrow) OvBrImpHit(*source.mImp) : nullptr) {}

OvBrHit::~OvBrHit() { delete mImp; }

OvBrHit& OvBrHit::operator=(const OvBrHit& source) {
  // A null source leaves the target as it was, so assigning an empty hit does not clear this one.
  if (&source == this || source.mImp == nullptr || source.mImp->isNull()) return *this;
  // The copy is made before the old implementation is deleted, so running out of memory keeps the
  // old hit intact.
  OvBrImpHit* copy = new (std::nothrow) OvBrImpHit(*source.mImp);
  if (copy == nullptr) return *this;
  delete mImp;
  mImp = copy;
  return *this;
}

bool OvBrHit::isNull() const { return mImp == nullptr || mImp->isNull(); }

// Two null hits do not count as equal. The tested records are compared by content and the points
// within the global tolerance, while the kernel entities must be the very same pointers.
bool OvBrHit::isEqualTo(const OvRxObject* other) const {
  const OvBrHit* h = OvBrHit::cast(other);
  if (h == nullptr || isNull() || h->isNull()) return false;
  const OvBrHitData& a = *mImp->hitData;
  const OvBrHitData& b = *h->mImp->hitData;
  return *a.brepData == *b.brepData && a.point.isEqualTo(b.point, OvGeContext::gTol) && a.entityHit == b.entityHit &&
         a.entityEntered == b.entityEntered;
}

OvBr::ErrorStatus OvBrHit::set(OvBrHitData* record) {
  if (mImp == nullptr) return OvBr::eMissingImplementation;
  if (record == nullptr || record->isNull()) return OvBr::eInvalidInput;
  // Both tests come first, so a refused record leaves the hit bound to what it held before.
  storeRecord(mImp->hitData, record);
  const OvBrInsertData* placement = record->brepData->insertData;
  // This overwrites any level chosen earlier, so a caller who wants a different one must call
  // setValidationLevel after set.
  mImp->validationLevel = placement->dbData->brepId().isNull() ? 1 : 0;
  return OvBr::eOk;
}

OvBr::ErrorStatus OvBrHit::get(OvBrHitData*& record) const {
  if (mImp == nullptr) return OvBr::eMissingImplementation;
  if (mImp->isNull()) return OvBr::eNullObject;
  // The argument is written on success alone; the pointer refers to the record this hit holds, so
  // a caller who keeps it longer needs a count of its own.
  record = mImp->hitData;
  return OvBr::eOk;
}

OvBr::ErrorStatus OvBrHit::setHitPath(OvBrHitData&) {
  return mImp == nullptr ? OvBr::eMissingImplementation : OvBr::eNotApplicable;
}

OvBr::ErrorStatus OvBrHit::getPoint(OvGePoint3d& point) const {
  if (mImp == nullptr) return OvBr::eMissingImplementation;
  if (mImp->isNull()) return OvBr::eNullObject;
  point = mImp->hitData->point;
  return OvBr::eOk;
}

OvBr::ErrorStatus OvBrHit::getPoint(OvGePoint3d*& point) const {
  if (mImp == nullptr) return OvBr::eMissingImplementation;
  if (mImp->isNull()) return OvBr::eNullObject;
  // The point is built in a local first, so the caller's pointer stays unchanged when memory runs
  // out.
  OvGePoint3d* made = new (std::nothrow) OvGePoint3d(mImp->hitData->point);
  if (made == nullptr) return OvBr::eOutOfMemory;
  point = made;
  return OvBr::eOk;
}

// Expects mImp and its record to be present, which both callers establish through the mImp test
// and check(). The new entity gets the hit's placement and validation level, so its later queries
// work under the same terms as the hit.
OvBr::ErrorStatus OvBrHit::handOut(ENTITY* kernel, OvBrEntity*& entity) const {
  const unsigned kind = acisEntityKind(kernel);
  if (!handedOutKind(kind)) return OvBr::eWrongSubentityType;
  // The unique_ptr frees the half-made entity on each early return; release() passes it to the
  // caller once binding has succeeded.
  std::unique_ptr<OvBrEntity> made(newEntityOfKind(kind));
  if (made == nullptr || made->imp() == nullptr) return OvBr::eOutOfMemory;
  if (int s = bindEntity(made.get(), kernel, mImp->hitData->brepData->insertData, mImp->validationLevel); s != 0)
    return st(s);
  entity = made.release();
  return OvBr::eOk;
}

OvBr::ErrorStatus OvBrHit::getEntityHit(OvBrEntity*& entity) const {
  if (mImp == nullptr) return OvBr::eMissingImplementation;
  if (int s = mImp->check(); s != 0) return st(s);
  return handOut(mImp->hitData->entityHit, entity);
}

OvBr::ErrorStatus OvBrHit::getEntityEntered(OvBrEntity*& entity) const {
  if (mImp == nullptr) return OvBr::eMissingImplementation;
  if (int s = mImp->check(); s != 0) return st(s);
  // Entering nothing is an ordinary result, so callers should set their pointer to null beforehand
  // and test it afterwards, not rely on the status.
  if (mImp->hitData->entityEntered == nullptr) return OvBr::eOk;
  return handOut(mImp->hitData->entityEntered, entity);
}

OvBr::ErrorStatus OvBrHit::getEntityAssociated(OvBrEntity*& entity) const {
  if (mImp == nullptr) return OvBr::eMissingImplementation;
  if (int s = mImp->check(); s != 0) return st(s);
  OvBrBrepData* tested = mImp->hitData->brepData;
  const unsigned kind = acisEntityKind(tested->entity);
  if (!handedOutKind(kind)) return OvBr::eWrongSubentityType;
  std::unique_ptr<OvBrEntity> made(newEntityOfKind(kind));
  if (made == nullptr || made->imp() == nullptr) return OvBr::eOutOfMemory;
  // The tested record already carries entity and placement, so it is bound directly, where handOut
  // has to combine a kernel entity with the placement.
  if (int s = made->imp()->setFromRecord(tested); s != 0) return st(s);
  made->imp()->validationLevel = mImp->validationLevel;
  entity = made.release();
  return OvBr::eOk;
}

OvBr::ErrorStatus OvBrHit::setValidationLevel(const OvBr::ValidationLevel* level) {
  if (mImp == nullptr) return OvBr::eMissingImplementation;
  // A null pointer selects 0, which is full validation.
  mImp->setValidationLevel(level != nullptr ? *level : 0);
  return OvBr::eOk;
}

OvBr::ErrorStatus OvBrHit::getValidationLevel(OvBr::ValidationLevel& level) const {
  if (mImp == nullptr) return OvBr::eMissingImplementation;
  level = static_cast<OvBr::ValidationLevel>(mImp->getValidationLevel());
  return OvBr::eOk;
}

// Without an implementation the answer is true, so a caller testing for staleness does not go on
// with an unusable hit.
bool OvBrHit::brepChanged() const { return mImp == nullptr || mImp->brepChanged(); }
