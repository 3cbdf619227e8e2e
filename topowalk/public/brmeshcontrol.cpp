// The public mesh controls over their implementation.
#include "topowalk/public/brmeshcontrol.h"

#include <new>

#include "topowalk/imp/brimpmeshcontrol.h"
#include "topowalk/imp/imp_clone.h"

using namespace topowalk;

namespace {

// Stores a setting unless it is negative: 123 without implementation, 151
// for a negative value (the old one kept).
template <class Imp>
OvBr::ErrorStatus storeNonNegative(Imp* imp, double Imp::*field, const double& value) {
  // The member pointer lets one routine serve fields of the base control and of the 2D control;
  // Imp follows from the arguments.
  if (imp == nullptr) return OvBr::eMissingImplementation;
  const double v = valueOrZero(&value);
  // Zero passes and is stored. A value of -0.5 is answered with 151 before the assignment, so the
  // field keeps its old content.
  if (v < 0) return OvBr::eNegativeValue;
  imp->*field = v;
  return OvBr::eOk;
}

}  // namespace

// Takes ownership of the implementation, which the destructor deletes; a null pointer from a
// failed allocation is accepted and shows up later as status 123.
OvBrMeshControl::OvBrMeshControl(OvBrImpMeshControl* imp) : mImp(imp) {}

// Cloning through the implementation gives this control its own settings, so changing the copy
// does not touch the source. A source without implementation yields a copy without one.
OvBrMeshControl::OvBrMeshControl(const OvBrMeshControl& source)
    : OvRxObject(source), mImp(source.mImp != nullptr ? source.mImp->clone() : nullptr) {}

OvBrMeshControl::~OvBrMeshControl() { delete mImp; }

OvBrMeshControl& OvBrMeshControl::operator=(const OvBrMeshControl& source) {
  // Self-assignment is left out, since the implementation to be replaced would also be the one to
  // clone from.
  if (&source != this) replaceByClone(mImp, source.mImp);
  return *this;
}

bool OvBrMeshControl::isEqualTo(const OvRxObject* other) const {
  const OvBrMeshControl* o = OvBrMeshControl::cast(other);
  // The own implementation is tested because isEqual is called through it; two controls that both
  // lack one are therefore unequal.
  return o != nullptr && mImp != nullptr && mImp->isEqual(o->mImp);
}

OvBr::ErrorStatus OvBrMeshControl::setMaxSubdivisions(const unsigned long& value) {
  if (mImp == nullptr) return OvBr::eMissingImplementation;
  // The setting is kept in 32 bits. Where unsigned long is wider, larger values wrap: 4294967297
  // is stored as 1. Being unsigned, it needs no negative test.
  mImp->maxSubdivisions = static_cast<uint32_t>(valueOrZero(&value));
  return OvBr::eOk;
}
OvBr::ErrorStatus OvBrMeshControl::getMaxSubdivisions(unsigned long& value) const {
  // The getters leave reading to the implementation and pass on its int status as the public enum,
  // so any refusal it makes reaches the caller unchanged.
  return mImp == nullptr ? OvBr::eMissingImplementation
                         : static_cast<OvBr::ErrorStatus>(mImp->getMaxSubdivisions(value));
}
OvBr::ErrorStatus OvBrMeshControl::setMaxNodeSpacing(const double& value) {
  // The spacing and both tolerances share storeNonNegative, so a change to its rule affects them
  // and the 2D aspect ratio together.
  return storeNonNegative(mImp, &OvBrImpMeshControl::maxNodeSpacing, value);
}
OvBr::ErrorStatus OvBrMeshControl::getMaxNodeSpacing(double& value) const {
  return mImp == nullptr ? OvBr::eMissingImplementation : static_cast<OvBr::ErrorStatus>(mImp->getMaxNodeSpacing(value));
}
OvBr::ErrorStatus OvBrMeshControl::setAngTol(const double& value) {
  return storeNonNegative(mImp, &OvBrImpMeshControl::angTol, value);
}
OvBr::ErrorStatus OvBrMeshControl::getAngTol(double& value) const {
  return mImp == nullptr ? OvBr::eMissingImplementation : static_cast<OvBr::ErrorStatus>(mImp->getAngTol(value));
}
OvBr::ErrorStatus OvBrMeshControl::setDistTol(const double& value) {
  return storeNonNegative(mImp, &OvBrImpMeshControl::distTol, value);
}
OvBr::ErrorStatus OvBrMeshControl::getDistTol(double& value) const {
  return mImp == nullptr ? OvBr::eMissingImplementation : static_cast<OvBr::ErrorStatus>(mImp->getDistTol(value));
}

// ---- 2D

OvBrMesh2dControl::OvBrMesh2dControl() : OvBrMeshControl(new (std::nothrow) OvBrImpMesh2dControl()) {}
// The base constructor is enough: the clone carries the 2D settings along, and this class has no
// fields of its own.
OvBrMesh2dControl::OvBrMesh2dControl(const OvBrMesh2dControl& source) : OvBrMeshControl(source) {}
OvBrMesh2dControl::~OvBrMesh2dControl() = default;

OvBrMesh2dControl& OvBrMesh2dControl::operator=(const OvBrMesh2dControl& source) {
  // As with copying, replacing the implementation in the base brings over the 2D settings too.
  OvBrMeshControl::operator=(source);
  return *this;
}

// The unchecked cast relies on the constructors: the default one creates an OvBrImpMesh2dControl
// and copies clone one. A constructor or assignment that put another type into mImp would break
// each 2D accessor. A null mImp stays null through the cast.
OvBrImpMesh2dControl* OvBrMesh2dControl::imp2d() const { return static_cast<OvBrImpMesh2dControl*>(mImp); }

OvBr::ErrorStatus OvBrMesh2dControl::setMaxAspectRatio(const double& value) {
  // No separate null test is needed here, as imp2d() hands a null on to storeNonNegative, which
  // answers 123.
  return storeNonNegative(imp2d(), &OvBrImpMesh2dControl::maxAspectRatio, value);
}
OvBr::ErrorStatus OvBrMesh2dControl::getMaxAspectRatio(double& value) const {
  // mImp is tested before imp2d() is dereferenced; the other 2D getters keep the same order.
  return mImp == nullptr ? OvBr::eMissingImplementation
                         : static_cast<OvBr::ErrorStatus>(imp2d()->getMaxAspectRatio(value));
}
OvBr::ErrorStatus OvBrMesh2dControl::setElementShape(const OvBr::Element2dShape& shape) {
  if (mImp == nullptr) return OvBr::eMissingImplementation;
  // Mesh generation later picks the shape up from this field, so a change affects the next
  // generate() call and not meshes already made.
  imp2d()->elementShape = valueOrZero(&shape);
  return OvBr::eOk;
}
OvBr::ErrorStatus OvBrMesh2dControl::getElementShape(OvBr::Element2dShape& shape) const {
  return mImp == nullptr ? OvBr::eMissingImplementation : static_cast<OvBr::ErrorStatus>(imp2d()->getElementShape(shape));
}
OvBr::ErrorStatus OvBrMesh2dControl::setMinSubdivisionsInU(const unsigned long& value) {
  if (mImp == nullptr) return OvBr::eMissingImplementation;
  // Stored as 32 bits like the maximum in the base. The two are not compared here, so a minimum
  // above the maximum is accepted by this setter.
  imp2d()->minSubdivisionsInU = static_cast<uint32_t>(valueOrZero(&value));
  return OvBr::eOk;
}
OvBr::ErrorStatus OvBrMesh2dControl::getMinSubdivisionsInU(unsigned long& value) const {
  return mImp == nullptr ? OvBr::eMissingImplementation
                         : static_cast<OvBr::ErrorStatus>(imp2d()->getMinSubdivisionsInU(value));
}
OvBr::ErrorStatus OvBrMesh2dControl::setMinSubdivisionsInV(const unsigned long& value) {
  if (mImp == nullptr) return OvBr::eMissingImplementation;
  // U and V are held separately; setting one direction leaves the other as it was.
  imp2d()->minSubdivisionsInV = static_cast<uint32_t>(valueOrZero(&value));
  return OvBr::eOk;
}
OvBr::ErrorStatus OvBrMesh2dControl::getMinSubdivisionsInV(unsigned long& value) const {
  return mImp == nullptr ? OvBr::eMissingImplementation
                         : static_cast<OvBr::ErrorStatus>(imp2d()->getMinSubdivisionsInV(value));
}
