// Binding and measuring of the topology entities' implementation.
#include "topowalk/imp/brimpentity.h"

#include <new>

#include "kernel/topology.h"
#include "topowalk/imp/host_access.h"
#include "topowalk/imp/placement_scaling.h"
#include "topowalk/kernelside/acis_mass_props.h"
#include "topowalk/kernelside/acis_queries.h"
#include "topowalk/public/brgbl.h"
#include "topowalk/public/brmassprops.h"

using namespace topowalk;

namespace {

// What each kind may do: the sub-entity type it is bound by through a path
// (-1: not by path), and whether it has a volume, an area and a perimeter.
struct Capabilities {
  int pathType;
  bool volume, area, perimeter;
};

// pathType picks the lookup in setFromPath: 0 goes to bodyOfPath, while 1, 2 and 3 are handed to
// entityOfPath as the type wanted. The flags are read by the measuring methods before they do any
// work.
Capabilities capabilitiesOf(unsigned kind) {
  switch (kind) {
    case kKindBody: return {0, true, true, true};
    case kKindLump:
    case kKindShell: return {-1, true, true, true};
    case kKindFace: return {1, false, true, true};
    case kKindLoop: return {-1, false, false, true};
    case kKindEdge: return {2, false, false, true};
    case kKindVertex: return {3, false, false, false};
    default: return {-1, false, false, false};
  }
}

// An edge is bound only when its first coedge lies in a loop.
bool edgeInLoop(ENTITY* e) {
  // The cast is unchecked, so this may be asked only about edges; both callers test for kKindEdge
  // first.
  EDGE* edge = static_cast<EDGE*>(e);
  return edge->coedge() != nullptr && edge->coedge()->loop() != nullptr;
}

// A null pointer means the caller gave no value, which is not an error; zero passes too.
bool negative(const double* value) { return value != nullptr && *value < 0; }

}  // namespace

// Both objects then share one record, but a later binding of either replaces only its own pointer.
OvBrImpEntity::OvBrImpEntity(const OvBrImpEntity& other) : kind(other.kind), validationLevel(other.validationLevel) {
  storeRecord(brepData, other.brepData);
}

OvBrImpEntity::~OvBrImpEntity() { storeRecord<OvBrBrepData>(brepData, nullptr); }

OvBrImpEntity* OvBrImpEntity::clone() const { return new (std::nothrow) OvBrImpEntity(*this); }

// The kind fixed by each of these constructors is what setFromRecord compares the kernel entity
// with.
OvBrImpBrep::OvBrImpBrep() : OvBrImpKind(kKindBody) {}
OvBrImpComplex::OvBrImpComplex() : OvBrImpKind(kKindLump) {}
OvBrImpShell::OvBrImpShell() : OvBrImpKind(kKindShell) {}
OvBrImpFace::OvBrImpFace() : OvBrImpKind(kKindFace) {}
OvBrImpLoop::OvBrImpLoop() : OvBrImpKind(kKindLoop) {}
OvBrImpEdge::OvBrImpEdge() : OvBrImpKind(kKindEdge) {}
OvBrImpVertex::OvBrImpVertex() : OvBrImpKind(kKindVertex) {}

// Level 0 validates down to the host object's change counter; at another level only a null binding
// fails, and a changed body goes unreported.
int OvBrImpEntity::check() const {
  if (isNull()) return OvBr::eNullObject;
  return validationLevel == 0 ? brepData->validate() : OvBr::eOk;
}

// Every test comes before storeRecord, so a refused record leaves the earlier binding and level in
// place.
int OvBrImpEntity::setFromRecord(OvBrBrepData* record) {
  if (record == nullptr || record->isNull()) return OvBr::eInvalidInput;
  if (acisEntityKind(record->entity) != kind) return OvBr::eWrongSubentityType;
  if (kind == kKindEdge && !edgeInLoop(record->entity)) return OvBr::eUnsuitableTopology;
  storeRecord(brepData, record);
  // Without a host object there is no counter to check, hence level 1. bindEntity overwrites this
  // with the level it was given.
  validationLevel = brepData->insertData->dbData->brepId().isNull() ? 1 : 0;
  return OvBr::eOk;
}

// Resolves the path to a kernel entity, wraps that in a new record and leaves the final binding to
// setFromRecord, so both ways of binding obey the same rules.
int OvBrImpEntity::setFromPath(const OvDbFullSubentPath& path) {
  const int type = capabilitiesOf(kind).pathType;
  if (type < 0) return OvBr::eNotApplicable;
  ENTITY* target = nullptr;
  int s;
  if (type == 0) {
    BODY* body = nullptr;
    s = bodyOfPath(path, body);
    target = body;
  } else {
    s = entityOfPath(path, type, target);
  }
  if (s != 0) return s;
  if (target == nullptr) return OvBr::eInvalidIndex;
  if (kind == kKindEdge && !edgeInLoop(target)) return OvBr::eUnsuitableTopology;
  OvBrBrepData* record = new (std::nothrow) OvBrBrepData();
  if (record == nullptr) return OvBr::eOutOfMemory;
  // Keeps the record alive across both calls. If either fails, removeRef deletes it; otherwise
  // setFromRecord's own count remains.
  record->addRef();
  s = record->set(target, &path);
  if (s == 0) s = setFromRecord(record);
  record->removeRef();
  return s;
}

int OvBrImpEntity::getPath(OvDbFullSubentPath& path) const {
  if (capabilitiesOf(kind).pathType < 0) return OvBr::eNotApplicable;
  if (isNull()) return OvBr::eNullObject;
  // path is overwritten even when eMissingTopology follows, which is the result for a body bound
  // without a host object.
  path = brepData->subentPath();
  return path.objectIds().isEmpty() || path.objectIds().last().isNull() ? OvBr::eMissingTopology : OvBr::eOk;
}

int OvBrImpEntity::getMassProps(OvBrMassProps& props, const double* density, const double* tolerance,
                                double* errorEstimate, int option) const {
  if (int s = check(); s != 0) return s;
  if (negative(density) || negative(tolerance)) return OvBr::eNegativeValue;
  double achieved = 0;
  // Only a body is passed on; for other kinds acisMassProps gets null.
  BODY* body = kind == kKindBody ? static_cast<BODY*>(entity()) : nullptr;
  // Left-out arguments become density 1 and tolerance 0.
  int s = acisMassProps(body, props, density != nullptr ? *density : 1.0,
                        tolerance != nullptr ? *tolerance : 0.0, achieved, option);
  // Written before the status is tested, so the caller gets a value even when the calculation
  // failed, 0 if nothing was achieved.
  if (errorEstimate != nullptr) *errorEstimate = achieved;
  if (s != 0) return s;
  // The kernel measures in its own model space, so the result still has to be carried through the
  // block references. Without a path this is the identity and the step is skipped.
  const OvGeMatrix3d& t = placement()->insertTransform();
  return t.isEqualTo(OvGeMatrix3d::kIdentity) ? OvBr::eOk : transformMassProps(t, props);
}

// Asks getMassProps for the volume only, at density 1. The caller's volume is written only on
// success.
int OvBrImpEntity::getVolume(double& volume, const double* tolerance, double* errorEstimate) const {
  if (!capabilitiesOf(kind).volume) return OvBr::eNotApplicable;
  OvBrMassProps props;
  const double unit = 1.0;
  int s = getMassProps(props, &unit, tolerance, errorEstimate, 2);
  if (s == 0) volume = props.volume;
  return s;
}

int OvBrImpEntity::getSurfaceArea(double& area, const double* tolerance, double* errorEstimate) const {
  if (!capabilitiesOf(kind).area) return OvBr::eNotApplicable;
  if (int s = check(); s != 0) return s;
  if (negative(tolerance)) return OvBr::eNegativeValue;
  const double requested = tolerance != nullptr ? *tolerance : 0.0;
  // area first receives the model space value and is then converted in place, so it is meaningful
  // only when the method returns eOk.
  if (int s = acisArea(entity(), area, &requested, errorEstimate); s != 0) return s;
  const OvGeMatrix3d& t = placement()->insertTransform();
  return t.isEqualTo(OvGeMatrix3d::kIdentity) ? OvBr::eOk : transformArea(t, area);
}

// Runs the same steps as getSurfaceArea: capability, validation, tolerance, kernel measurement,
// then conversion in place to the outermost space.
int OvBrImpEntity::getPerimeterLength(double& length, const double* tolerance, double* errorEstimate) const {
  if (!capabilitiesOf(kind).perimeter) return OvBr::eNotApplicable;
  if (int s = check(); s != 0) return s;
  if (negative(tolerance)) return OvBr::eNegativeValue;
  if (entity() == nullptr) return OvBr::eNoKernelEntity;
  const double requested = tolerance != nullptr ? *tolerance : 0.0;
  if (int s = acisPerimeter(entity(), length, &requested, errorEstimate); s != 0) return s;
  const OvGeMatrix3d& t = placement()->insertTransform();
  if (!t.isEqualTo(OvGeMatrix3d::kIdentity)) transformLength(t, length);
  return OvBr::eOk;
}
