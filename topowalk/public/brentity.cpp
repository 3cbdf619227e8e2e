// The public topology entities over their implementation.
#include "topowalk/public/brentity.h"

#include <memory>
#include <new>

#include "host/db3dsolid.h"
#include "host/dbbodyentities.h"
#include "host/geexternalboundedsurface.h"
#include "host/genurbcurve3d.h"
#include "host/genurbsurface.h"
#include "host/gelinearent3d.h"
#include "kernel/geometry.h"
#include "kernel/topology.h"
#include "topowalk/imp/brbind.h"
#include "topowalk/imp/brimpentity.h"
#include "topowalk/imp/host_access.h"
#include "topowalk/imp/imp_clone.h"
#include "topowalk/imp/placement_scaling.h"
#include "topowalk/kernelside/acis_containment.h"
#include "topowalk/kernelside/acis_curve_relation.h"
#include "topowalk/kernelside/acis_entity_queries.h"
#include "topowalk/kernelside/acis_geometry.h"
#include "topowalk/kernelside/acis_line_containment.h"
#include "topowalk/kernelside/acis_mass_props.h"
#include "topowalk/kernelside/acis_queries.h"

using namespace topowalk;

namespace {

// Answers topology queries by passing each public object's call to its implementation, which is
// bound to one kernel entity. Most queries run check() first, ask the kernel in the body's own
// coordinates, then carry the answer through the placement's insert transform to the outermost
// space; points, lines and curves given as input go the other way through its inverse. Moving to a
// neighbouring entity binds the target with the same placement and validation level, so its
// answers stay comparable. Implementation and kernel calls report plain int statuses, 0 for
// success, and this cast turns them into the public enum.
OvBr::ErrorStatus st(int status) { return static_cast<OvBr::ErrorStatus>(status); }

// Callers use this to skip the transform and also the limits that come with one: with an identity
// placement curveRelation takes curves of other types, and getSurfaceAsTrimmedNurbs does not test
// the scaling.
bool isIdentity(const OvGeMatrix3d& t) { return t.isEqualTo(OvGeMatrix3d::kIdentity); }

// The insert transform leads from body to outermost space, so its inverse is applied here. With an
// insert that only moves by (10, 0, 0), the point (12, 0, 0) is asked about as (2, 0, 0). The copy
// is needed because transformBy changes its object.
position toBody(const OvGeMatrix3d& t, const OvGePoint3d& p) {
  OvGePoint3d q = p;
  if (!isIdentity(t)) q.transformBy(t.inverse());
  return position(q.x, q.y, q.z);
}

// The cast is unchecked: T must match the kind of entity the implementation is bound to, and imp
// must not be null. Callers run check() or isNull() before using it.
template <class T>
T* kernelAs(const OvBrImpEntity* imp) {
  return static_cast<T*>(imp->entity());
}

}  // namespace

// ---- the base

OvBrEntity::OvBrEntity(OvBrImpEntity* imp) : mImp(imp) {}

// The implementation is cloned, not shared, since each object deletes its own in the destructor. A
// source without one gives a copy without one.
OvBrEntity::OvBrEntity(const OvBrEntity& source)
    : OvRxObject(source), mImp(source.mImp != nullptr ? source.mImp->clone() : nullptr) {}

OvBrEntity::~OvBrEntity() { delete mImp; }

// Assigning from a null source changes nothing: the target keeps its earlier binding. The self
// test comes first, so an object never replaces its implementation by a clone of itself.
OvBrEntity& OvBrEntity::operator=(const OvBrEntity& source) {
  if (&source != this && !source.isNull()) replaceByClone(mImp, source.mImp);
  return *this;
}

// True both for an object without an implementation and for one whose implementation is not bound
// yet. check() and several methods report the two cases with different statuses.
bool OvBrEntity::isNull() const { return mImp == nullptr || mImp->isNull(); }

// Two objects are equal when their kinds match and their records compare equal by value, so
// separately bound objects can be equal. A null object equals nothing, not even itself.
bool OvBrEntity::isEqualTo(const OvRxObject* other) const {
  const OvBrEntity* e = OvBrEntity::cast(other);
  if (e == nullptr || isNull() || e->isNull()) return false;
  return mImp->kind == e->mImp->kind && *mImp->brepData == *e->mImp->brepData;
}

OvBr::ErrorStatus OvBrEntity::check() const {
  if (mImp == nullptr) return OvBr::eMissingImplementation;
  return st(mImp->check());
}

int OvBrEntity::checkEntity() const { return isNull() ? 0 : acisCheckEntity(mImp->entity()); }

void* OvBrEntity::getEntity() const { return isNull() ? nullptr : mImp->entity(); }

// The method holds its own reference on the new record while it is filled and handed over. The
// removeRef at the end runs on success and failure alike, so after a failure the record is let go
// too. The record is bound only if filling it gave 0.
OvBr::ErrorStatus OvBrEntity::setEntity(void* entity, OvDbFullSubentPath& path) {
  if (mImp == nullptr) return OvBr::eMissingImplementation;
  OvBrBrepData* record = new (std::nothrow) OvBrBrepData();
  if (record == nullptr) return OvBr::eOutOfMemory;
  record->addRef();
  int s = record->set(entity, &path);
  if (s == 0) s = mImp->setFromRecord(record);
  record->removeRef();
  return st(s);
}

OvBr::ErrorStatus OvBrEntity::set(const OvDbFullSubentPath& path) {
  return mImp == nullptr ? OvBr::eMissingImplementation : st(mImp->setFromPath(path));
}

OvBr::ErrorStatus OvBrEntity::get(OvDbFullSubentPath& path) const {
  return mImp == nullptr ? OvBr::eMissingImplementation : st(mImp->getPath(path));
}

OvBr::ErrorStatus OvBrEntity::set(OvBrBrepData* record) {
  return mImp == nullptr ? OvBr::eMissingImplementation : st(mImp->setFromRecord(record));
}

// The pointer is cleared first, so a failure never leaves the caller with a stale record.
OvBr::ErrorStatus OvBrEntity::get(OvBrBrepData*& record) const {
  record = nullptr;
  if (mImp == nullptr) return OvBr::eMissingImplementation;
  if (isNull()) return OvBr::eNullObject;
  record = mImp->brepData;
  return OvBr::eOk;
}

// Uses mImp without a test, so callers must have passed check() first.
OvBr::ErrorStatus OvBrEntity::bindRelative(OvBrEntity& target, ENTITY* entity) const {
  return st(bindEntity(&target, entity, mImp->placement(), mImp->validationLevel));
}

OvBr::ErrorStatus OvBrEntity::getBrep(OvBrBrep& brep) const {
  if (OvBr::ErrorStatus s = check(); s != OvBr::eOk) return s;
  return bindRelative(brep, acisOwningBody(mImp->entity()));
}

// The box is computed in body coordinates and then transformed as a whole. If the kernel query
// fails, the transform is not applied.
OvBr::ErrorStatus OvBrEntity::getBoundBlock(OvGeBoundBlock3d& block) const {
  if (OvBr::ErrorStatus s = check(); s != OvBr::eOk) return s;
  if (int s = acisBoundBlock(mImp->entity(), block); s != 0) return st(s);
  const OvGeMatrix3d& t = mImp->placement()->insertTransform();
  if (!isIdentity(t)) block.transformBy(t);
  return OvBr::eOk;
}

// The entity argument must hold null or an object made with new, because the outside answer
// deletes it. On errors before that point both outputs keep their values.
OvBr::ErrorStatus OvBrEntity::getPointContainment(const OvGePoint3d& point, OvGe::PointContainment& containment,
                                                  OvBrEntity*& entity) const {
  if (OvBr::ErrorStatus s = check(); s != OvBr::eOk) return s;
  if (mImp->kind == kKindLump || mImp->kind == kKindShell) return OvBr::eNotImplemented;
  int found = kContainOutside;
  ENTITY* container = nullptr;
  if (int s = acisPointContainment(mImp->entity(), toBody(mImp->placement()->insertTransform(), point), found, container);
      s != 0)
    return st(s);
  if (found == kContainOutside) {
    delete entity;
    entity = nullptr;
    containment = OvGe::kOutside;
    return OvBr::eOk;
  }
  // Any answer besides outside, inside and boundary is an error, so from here on a container is
  // expected.
  if (found != kContainInside && found != kContainBoundary) return OvBr::eGeneralFailure;
  const unsigned kind = acisEntityKind(container);
  // The container must be of a kind that a public object can be made for. A coedge, a kind above
  // the vertex kind or no kind at all ends the query as a general failure.
  if (kind == kKindCoedge || kind > kKindVertex || kind == kKindNone) return OvBr::eGeneralFailure;
  // The unique_ptr destroys the new object if binding fails. The outputs are set only after the
  // bind has succeeded, and release() then passes ownership to the caller.
  std::unique_ptr<OvBrEntity> made(newEntityOfKind(kind));
  if (made == nullptr || made->imp() == nullptr) return OvBr::eOutOfMemory;
  if (int s = bindEntity(made.get(), container, mImp->placement(), mImp->validationLevel); s != 0) return st(s);
  containment = found == kContainInside ? OvGe::kInside : OvGe::kOnBoundary;
  entity = made.release();
  return OvBr::eOk;
}

// The caller's line is const, so a copy is moved into body space. The record and validation level
// go along with it, as the search works from them and not from the bare kernel entity.
OvBr::ErrorStatus OvBrEntity::getLineContainment(const OvGeLinearEnt3d& line, const unsigned long& hitsWanted,
                                                 unsigned long& hitsFound, OvBrHit*& hits) const {
  if (OvBr::ErrorStatus s = check(); s != OvBr::eOk) return s;
  if (mImp->kind == kKindLump || mImp->kind == kKindShell) return OvBr::eNotImplemented;
  std::unique_ptr<OvGeLinearEnt3d> copy(line.copy());
  if (copy == nullptr) return OvBr::eOutOfMemory;
  const OvGeMatrix3d& t = mImp->placement()->insertTransform();
  if (!isIdentity(t)) copy->transformBy(t.inverse());
  return st(acisLineContainment(mImp->brepData, mImp->validationLevel, *copy, hitsWanted, hitsFound, hits));
}

// Only the missing implementation is handled here, as in the three measuring methods below; these
// do not call check() themselves but leave the rest to the implementation.
OvBr::ErrorStatus OvBrEntity::getMassProps(OvBrMassProps& props, const double* density, const double* tolerance,
                                           double* errorEstimate) const {
  if (mImp == nullptr) return OvBr::eMissingImplementation;
  return st(mImp->getMassProps(props, density, tolerance, errorEstimate, 0));
}

OvBr::ErrorStatus OvBrEntity::getVolume(double& volume, const double* tolerance, double* errorEstimate) const {
  return mImp == nullptr ? OvBr::eMissingImplementation : st(mImp->getVolume(volume, tolerance, errorEstimate));
}

OvBr::ErrorStatus OvBrEntity::getSurfaceArea(double& area, const double* tolerance, double* errorEstimate) const {
  return mImp == nullptr ? OvBr::eMissingImplementation : st(mImp->getSurfaceArea(area, tolerance, errorEstimate));
}

OvBr::ErrorStatus OvBrEntity::getPerimeterLength(double& length, const double* tolerance,
                                                 double* errorEstimate) const {
  return mImp == nullptr ? OvBr::eMissingImplementation
                         : st(mImp->getPerimeterLength(length, tolerance, errorEstimate));
}

// A null pointer means level 0, the level at which check() reports a failure of the record.
OvBr::ErrorStatus OvBrEntity::setValidationLevel(const OvBr::ValidationLevel* level) {
  if (mImp == nullptr) return OvBr::eMissingImplementation;
  mImp->validationLevel = level != nullptr ? *level : 0;
  return OvBr::eOk;
}

OvBr::ErrorStatus OvBrEntity::getValidationLevel(OvBr::ValidationLevel& level) const {
  if (mImp == nullptr) return OvBr::eMissingImplementation;
  level = static_cast<OvBr::ValidationLevel>(mImp->validationLevel);
  return OvBr::eOk;
}

// An object without an implementation counts as changed, while one that is merely unbound counts
// as unchanged.
bool OvBrEntity::brepChanged() const {
  if (mImp == nullptr) return true;
  return !isNull() && mImp->placement()->brepChanged();
}

// Once check() has passed, relation is written even when the kernel query fails; it is then
// unknown unless the query had set something else. If check() fails, relation is left alone.
OvBr::ErrorStatus OvBrEntity::pointRelation(const OvGePoint3d& point, OvBr::Relation& relation) const {
  if (OvBr::ErrorStatus s = check(); s != OvBr::eOk) return s;
  int found = kRelationUnknown;
  int s = acisPointRelation(mImp->entity(), toBody(mImp->placement()->insertTransform(), point), found);
  relation = static_cast<OvBr::Relation>(found);
  return st(s);
}

OvBr::ErrorStatus OvBrEntity::curveRelation(const OvGeCurve3d& curve, OvBr::Relation& relation) const {
  if (OvBr::ErrorStatus s = check(); s != OvBr::eOk) return s;
  std::unique_ptr<OvGeCurve3d> copy(static_cast<OvGeCurve3d*>(curve.copy()));
  if (copy == nullptr) return OvBr::eOutOfMemory;
  const OvGeMatrix3d& t = mImp->placement()->insertTransform();
  // Under a placement other than the identity, only an external curve can be related, and only if
  // the transform is orthogonal with uniform scaling. Other cases are refused before the kernel is
  // asked.
  if (!isIdentity(t)) {
    if (static_cast<int>(copy->type()) != kGeExternalCurve3d || !t.isUniScaledOrtho()) return OvBr::eUnsuitableTransform;
    copy->transformBy(t.inverse());
  }
  int found = kRelationUnknown;
  int s = acisCurveRelation(mImp->entity(), copy.get(), found);
  relation = static_cast<OvBr::Relation>(found);
  return st(s);
}

// ---- the classes

#define OVBR_ENTITY_LIFETIME(Class, Imp)                                    \
  Class::Class() : OvBrEntity(new (std::nothrow) Imp()) {}                  \
  Class::Class(const Class& source) : OvBrEntity(source) {}                 \
  Class::~Class() = default;

// Each default constructor pairs the public class with its own implementation class, which is what
// makes the kernelAs casts fit. The nothrow new leaves a null implementation when memory runs out,
// and later calls then report eMissingImplementation.
OVBR_ENTITY_LIFETIME(OvBrBrep, OvBrImpBrep)
OVBR_ENTITY_LIFETIME(OvBrComplex, OvBrImpComplex)
OVBR_ENTITY_LIFETIME(OvBrShell, OvBrImpShell)
OVBR_ENTITY_LIFETIME(OvBrFace, OvBrImpFace)
OVBR_ENTITY_LIFETIME(OvBrLoop, OvBrImpLoop)
OVBR_ENTITY_LIFETIME(OvBrEdge, OvBrImpEdge)
OVBR_ENTITY_LIFETIME(OvBrVertex, OvBrImpVertex)

#undef OVBR_ENTITY_LIFETIME

OvBr::ErrorStatus OvBrBrep::set(const OvDbEntity& entity) {
  // Takes the body out of the host object, then binds it through a fresh record as setEntity does,
  // but without a subentity path.
  if (imp() == nullptr) return OvBr::eMissingImplementation;
  BODY* body = nullptr;
  if (int s = bodyOfObject(&entity, body); s != 0) return st(s);
  if (body == nullptr) return OvBr::eMissingImplementation;
  OvBrBrepData* record = new (std::nothrow) OvBrBrepData();
  if (record == nullptr) return OvBr::eOutOfMemory;
  record->addRef();
  int s = record->set(static_cast<ENTITY*>(body), nullptr);
  if (s == 0) s = imp()->setFromRecord(record);
  record->removeRef();
  // Success sets the validation level to 1, replacing a level set earlier on this object; after a
  // failure the level is not touched here.
  if (s == 0) imp()->validationLevel = 1;
  return st(s);
}

namespace {

// A new host object of class T that is given this body. Database objects'
// own allocation gives null when the heap has no memory.
template <class T>
OvBr::ErrorStatus newHostObject(const OvBrImpEntity* imp, T*& object) {
  // Database classes supply their own allocation that can give null, so this plain new is tested.
  object = new T();
  if (object == nullptr) return OvBr::eMissingImplementation;
  if (imp == nullptr || imp->isNull()) return OvBr::eMissingImplementation;
  return object->assignBody(static_cast<BODY*>(imp->entity())) == Vorn::eOK ? OvBr::eOk : OvBr::eOutOfMemory;
}

}  // namespace

OvBr::ErrorStatus OvBrBrep::get(OvDb3dSolid*& solid) const { return newHostObject(imp(), solid); }
OvBr::ErrorStatus OvBrBrep::get(OvDbSurface*& surface) const { return newHostObject(imp(), surface); }

OvBr::ErrorStatus OvBrShell::getComplex(OvBrComplex& complex) const {
  if (OvBr::ErrorStatus s = check(); s != OvBr::eOk) return s;
  return bindRelative(complex, kernelAs<SHELL>(imp())->lump());
}

// Validates the record directly and not through check(), so a stale record is reported at whatever
// validation level is set. The type starts as unclassified, which is what the caller sees after a
// failure.
OvBr::ErrorStatus OvBrShell::getType(OvBr::ShellType& type) const {
  type = OvBr::kShellUnclassified;
  if (imp() == nullptr) return OvBr::eMissingImplementation;
  if (isNull()) return OvBr::eNullObject;
  if (int s = imp()->brepData->validate(); s != 0) return st(s);
  type = static_cast<OvBr::ShellType>(acisShellType(kernelAs<SHELL>(imp())));
  return OvBr::eOk;
}

OvBr::ErrorStatus OvBrFace::getSurfaceType(OvGe::EntityId& type) const {
  if (OvBr::ErrorStatus s = check(); s != OvBr::eOk) return s;
  int id = 0;
  int s = acisSurfaceType(kernelAs<FACE>(imp()), id);
  type = static_cast<OvGe::EntityId>(id);
  return st(s);
}

// The kernel's surface is made into a local pointer first, so a failure there leaves the caller's
// pointer as it was. handOutPlaced then takes the insert transform to deliver it in outermost
// space.
OvBr::ErrorStatus OvBrFace::getSurface(OvGeSurface*& surface) const {
  if (OvBr::ErrorStatus s = check(); s != OvBr::eOk) return s;
  OvGeSurface* made = nullptr;
  if (int s = acisFaceSurface(kernelAs<FACE>(imp()), made); s != 0) return st(s);
  return st(handOutPlaced(imp()->placement()->insertTransform(), made, surface));
}

OvBr::ErrorStatus OvBrFace::getSurfaceAsNurb(OvGeNurbSurface& nurb, const double* fitTolerance,
                                             double& fitAchieved) const {
  if (OvBr::ErrorStatus s = check(); s != OvBr::eOk) return s;
  const OvGeMatrix3d& t = imp()->placement()->insertTransform();
  const bool placed = !isIdentity(t);
  double requested = 0;
  // The caller's tolerance is in outermost units and is turned into body units before fitting. The
  // fit achieved goes back by the scale: with a scale of 2, a body fit of 0.001 is reported as
  // 0.002.
  if (!bodyFitTolerance(fitTolerance, t, requested)) return OvBr::eNegativeValue;
  if (int s = acisFaceSurfaceAsNurb(kernelAs<FACE>(imp()), nurb, requested, fitAchieved); s != 0) return st(s);
  if (placed) fitAchieved *= t.scale();
  return st(transformGeometry(t, nurb));
}

OvBr::ErrorStatus OvBrFace::getSurfaceAsTrimmedNurbs(unsigned long& count,
                                                     OvGeExternalBoundedSurface**& surfaces) const {
  count = 0;
  surfaces = nullptr;
  if (imp() == nullptr) return OvBr::eMissingImplementation;
  if (isNull()) return OvBr::eNullObject;
  if (int s = imp()->brepData->validate(); s != 0) return st(s);
  unsigned made = 0;
  // The status is kept and not returned at once, because a failed call may still have made some
  // surfaces, and these must be placed and handed over too.
  int status = acisFaceTrimmedNurbs(kernelAs<FACE>(imp()), made, surfaces);
  count = made;
  const OvGeMatrix3d& t = imp()->placement()->insertTransform();
  if (surfaces == nullptr || isIdentity(t)) return st(status);
  // The kernel's own failure takes precedence over the unsuitable transform. The surfaces stay in
  // the caller's array either way, still in body coordinates.
  if (!t.isUniScaledOrtho()) return status != 0 ? st(status) : OvBr::eUnsuitableTransform;
  // A failure leaves null slots after the surfaces made before it.
  for (unsigned long i = 0; i < count; ++i)
    if (surfaces[i] != nullptr) surfaces[i]->transformBy(t);
  return st(status);
}

OvBr::ErrorStatus OvBrFace::getOrientToSurface(int& forward) const {
  if (OvBr::ErrorStatus s = check(); s != OvBr::eOk) return s;
  FACE* f = kernelAs<FACE>(imp());
  // A face without a surface gives 0, the same answer as a reversed face.
  forward = f->geometry() != nullptr && f->sense() == FORWARD ? 1 : 0;
  return OvBr::eOk;
}

OvBr::ErrorStatus OvBrFace::getArea(double& area, const double* tolerance, double* errorEstimate) const {
  if (OvBr::ErrorStatus s = check(); s != OvBr::eOk) return s;
  // A null tolerance is passed on and zero is accepted; only a negative one is refused.
  if (tolerance != nullptr && *tolerance < 0) return OvBr::eNegativeValue;
  return st(acisArea(imp()->entity(), area, tolerance, errorEstimate));
}

OvBr::ErrorStatus OvBrFace::getShell(OvBrShell& shell) const {
  if (OvBr::ErrorStatus s = check(); s != OvBr::eOk) return s;
  return bindRelative(shell, kernelAs<FACE>(imp())->shell());
}

OvBr::ErrorStatus OvBrLoop::getFace(OvBrFace& face) const {
  if (OvBr::ErrorStatus s = check(); s != OvBr::eOk) return s;
  return bindRelative(face, kernelAs<LOOP>(imp())->face());
}

OvBr::ErrorStatus OvBrLoop::getType(OvBr::LoopType& type) const {
  if (OvBr::ErrorStatus s = check(); s != OvBr::eOk) return s;
  type = static_cast<OvBr::LoopType>(acisLoopType(kernelAs<LOOP>(imp())));
  return OvBr::eOk;
}

OvBr::ErrorStatus OvBrEdge::getCurveType(OvGe::EntityId& type) const {
  if (OvBr::ErrorStatus s = check(); s != OvBr::eOk) return s;
  int id = 0;
  int s = acisCurveType(kernelAs<EDGE>(imp()), id);
  type = static_cast<OvGe::EntityId>(id);
  return st(s);
}

OvBr::ErrorStatus OvBrEdge::getCurve(OvGeCurve3d*& curve) const {
  if (OvBr::ErrorStatus s = check(); s != OvBr::eOk) return s;
  OvGeCurve3d* made = nullptr;
  if (int s = acisEdgeCurve(kernelAs<EDGE>(imp()), made); s != 0) return st(s);
  return st(handOutPlaced(imp()->placement()->insertTransform(), made, curve));
}

OvBr::ErrorStatus OvBrEdge::getCurveAsNurb(OvGeNurbCurve3d& nurb, const double* fitTolerance,
                                           double& fitAchieved) const {
  if (OvBr::ErrorStatus s = check(); s != OvBr::eOk) return s;
  const OvGeMatrix3d& t = imp()->placement()->insertTransform();
  const bool placed = !isIdentity(t);
  double requested = 0;
  if (!bodyFitTolerance(fitTolerance, t, requested)) return OvBr::eNegativeValue;
  if (int s = acisEdgeCurveAsNurb(kernelAs<EDGE>(imp()), nurb, requested, fitAchieved, false); s != 0) return st(s);
  // Curve and fit are changed together, so that the reported fit is in the same units as the curve
  // handed out.
  if (placed) {
    nurb.transformBy(t);
    fitAchieved *= t.scale();
  }
  return OvBr::eOk;
}

OvBr::ErrorStatus OvBrEdge::getOrientToCurve(int& forward) const {
  if (OvBr::ErrorStatus s = check(); s != OvBr::eOk) return s;
  EDGE* e = kernelAs<EDGE>(imp());
  // As for faces, 0 means either a reversed edge or one without a curve.
  forward = e->geometry() != nullptr && e->sense() == FORWARD ? 1 : 0;
  return OvBr::eOk;
}

// The start is that of the edge, not of its curve; getOrientToCurve tells whether the two
// directions agree. On a closed edge getVertex2 leads to the same vertex.
OvBr::ErrorStatus OvBrEdge::getVertex1(OvBrVertex& vertex) const {
  if (OvBr::ErrorStatus s = check(); s != OvBr::eOk) return s;
  return bindRelative(vertex, kernelAs<EDGE>(imp())->start());
}

OvBr::ErrorStatus OvBrEdge::getVertex2(OvBrVertex& vertex) const {
  if (OvBr::ErrorStatus s = check(); s != OvBr::eOk) return s;
  return bindRelative(vertex, kernelAs<EDGE>(imp())->end());
}

OvBr::ErrorStatus OvBrVertex::getPoint(OvGePoint3d*& point) const {
  if (OvBr::ErrorStatus s = check(); s != OvBr::eOk) return s;
  if (int s = acisVertexPoint(kernelAs<VERTEX>(imp()), point); s != 0) return st(s);
  const OvGeMatrix3d& t = imp()->placement()->insertTransform();
  // The point is moved in place, after the null test, so the caller's pointer stays the same.
  if (point != nullptr && !isIdentity(t)) point->transformBy(t);
  return OvBr::eOk;
}

OvBr::ErrorStatus OvBrVertex::getPoint(OvGePoint3d& point) const {
  if (OvBr::ErrorStatus s = check(); s != OvBr::eOk) return s;
  if (int s = acisVertexPoint(kernelAs<VERTEX>(imp()), point); s != 0) return st(s);
  const OvGeMatrix3d& t = imp()->placement()->insertTransform();
  if (!isIdentity(t)) point.transformBy(t);
  return OvBr::eOk;
}
