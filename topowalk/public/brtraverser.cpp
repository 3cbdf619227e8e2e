// The public traversers and their shared setting operations.
#include "topowalk/public/brtraverser.h"

#include <memory>
#include <new>

#include "host/gecurve3d.h"
#include "host/genurbcurve2d.h"
#include "host/genurbcurve3d.h"
#include "host/gepoint2d.h"
#include "kernel/topology.h"
#include "topowalk/imp/brbind.h"
#include "topowalk/imp/brimpentity.h"
#include "topowalk/imp/brimptraverser.h"
#include "topowalk/imp/imp_clone.h"
#include "topowalk/imp/placement_scaling.h"
#include "topowalk/kernelside/acis_geometry.h"
#include "topowalk/kernelside/acis_queries.h"

using namespace topowalk;

namespace {

// Implements the topology walks once in the base class and lets the concrete traversers differ by
// a kind constant. A walk consists of a record for the root entity, which carries its placement,
// and a kernel-side walker that holds the root and the current element. The set operations check
// their argument, root or move the walker, and then bind the record with a validation level; the
// get operations validate and wrap the root or current entity in a public object. Edge and vertex
// queries at the end read the walker directly, and the 3D curve ones also apply the placement. A
// root must be set before elements can be read or a position chosen.
OvBr::ErrorStatus st(int status) { return static_cast<OvBr::ErrorStatus>(status); }

// 123, 3021 or 3 for an element or root argument; whether its record must
// validate is the caller's choice.
int checkArgument(const OvBrEntity& e) {
  if (e.imp() == nullptr) return OvBr::eMissingImplementation;
  if (e.isNull()) return OvBr::eNullObject;
  // An entity can be non-null and still have no record, so this is tested before callers
  // dereference it.
  if (e.imp()->brepData == nullptr) return OvBr::eInvalidInput;
  return OvBr::eOk;
}

// The partner's or parent's record and walker: 123, its getData status, or
// 3 when something is missing, null or no longer valid.
int partnerData(const OvBrTraverser& other, OvBrBrepData*& record, AcisTraverser*& walker) {
  if (other.imp() == nullptr) return OvBr::eMissingImplementation;
  OvBrBrepData* brepData = nullptr;
  AcisTraverser* partnerWalker = nullptr;
  if (const OvBrImpEntityTraverser* topology = other.imp()->entityTraverser()) {
    // What its getData would hand out, read in place.
    brepData = topology->brepData;
    // Borrowed from the other traverser, which keeps ownership; the pointer is good only while
    // that traverser keeps its walker.
    partnerWalker = topology->walker.get();
  } else {
    OvBrTraverserData* data = nullptr;
    if (int s = other.imp()->getData(data); s != 0) return s;
    // Frees the small pair on every return path. The record and walker it points to are not
    // deleted with it.
    std::unique_ptr<OvBrTraverserData> owned(data);
    if (data == nullptr) return OvBr::eInvalidInput;
    brepData = data->brepData;
    partnerWalker = data->walker;
  }
  // The outputs are assigned after all of these tests, so a failure leaves the caller's pointers
  // as they were.
  if (brepData == nullptr || brepData->isNull() || partnerWalker == nullptr || partnerWalker->isNull() ||
      brepData->validate() != 0)
    return OvBr::eInvalidInput;
  record = brepData;
  walker = partnerWalker;
  return OvBr::eOk;
}

}  // namespace

// ---- base

OvBrTraverser::OvBrTraverser(unsigned kind) : mImp(new (std::nothrow) OvBrImpEntityTraverser(kind)) {}

// The implementation is cloned, so each traverser deletes its own in the destructor.
OvBrTraverser::OvBrTraverser(const OvBrTraverser& source)
    : OvRxObject(source), mImp(source.mImp != nullptr ? source.mImp->clone() : nullptr) {}

OvBrTraverser::~OvBrTraverser() { delete mImp; }

OvBrTraverser& OvBrTraverser::operator=(const OvBrTraverser& source) {
  // Assigning a null traverser changes nothing: the target keeps its earlier walk and is not
  // cleared. Self-assignment is skipped too.
  if (&source != this && !source.isNull()) replaceByClone(mImp, source.mImp);
  return *this;
}

// Null when the implementation is not a topology one, as with the mesh traversers; the shared
// operations report that as eMissingImplementation.
OvBrImpEntityTraverser* OvBrTraverser::topology() const { return mImp != nullptr ? mImp->entityTraverser() : nullptr; }

bool OvBrTraverser::isNull() const { return mImp == nullptr || mImp->isNull(); }
// Without an implementation the walk counts as done, so a loop that runs until done ends at once
// instead of spinning on a failing next.
bool OvBrTraverser::done() const { return mImp == nullptr || mImp->done(); }
OvBr::ErrorStatus OvBrTraverser::next() { return mImp == nullptr ? OvBr::eMissingImplementation : st(mImp->next()); }
OvBr::ErrorStatus OvBrTraverser::restart() {
  return mImp == nullptr ? OvBr::eMissingImplementation : st(mImp->restart());
}
bool OvBrTraverser::brepChanged() const { return mImp == nullptr || mImp->brepChanged(); }

OvBr::ErrorStatus OvBrTraverser::get(OvBrTraverserData*& data) const {
  // Cleared before anything can fail, so the caller can delete the result whatever the status.
  data = nullptr;
  return mImp == nullptr ? OvBr::eMissingImplementation : st(mImp->getData(data));
}

OvBr::ErrorStatus OvBrTraverser::set(OvBrTraverserData*) {
  return mImp == nullptr ? OvBr::eMissingImplementation : OvBr::eNotApplicable;
}

OvBr::ErrorStatus OvBrTraverser::setValidationLevel(const OvBr::ValidationLevel* level) {
  if (mImp == nullptr) return OvBr::eMissingImplementation;
  // A null pointer selects level 0, the level at which setRootFrom and setPositionFrom validate
  // records.
  mImp->validationLevel = level != nullptr ? *level : 0;
  return OvBr::eOk;
}

OvBr::ErrorStatus OvBrTraverser::getValidationLevel(OvBr::ValidationLevel& level) const {
  if (mImp == nullptr) return OvBr::eMissingImplementation;
  level = static_cast<OvBr::ValidationLevel>(mImp->validationLevel);
  return OvBr::eOk;
}

bool OvBrTraverser::isEqualTo(const OvRxObject* other) const {
  const OvBrTraverser* t = OvBrTraverser::cast(other);
  // Two null traversers are not equal, and a null one is not equal even to itself.
  return t != nullptr && !isNull() && !t->isNull() && mImp->isEqual(t->mImp);
}

// ---- the shared operations

OvBr::ErrorStatus OvBrTraverser::setRootFrom(const OvBrEntity& root) {
  OvBrImpEntityTraverser* t = topology();
  if (t == nullptr || t->walker == nullptr) return OvBr::eMissingImplementation;
  if (int s = checkArgument(root); s != 0) return st(s);
  const int level = root.imp()->validationLevel;
  // The record is validated at level 0 only; under another level the caller's root is taken
  // without this test.
  if (level == 0 && root.imp()->brepData->validate() != 0) return OvBr::eInvalidInput;
  ENTITY* e = root.imp()->entity();
  // Asked before the walker is touched, so a root without a first element of this kind leaves the
  // existing walk in place.
  if (int s = acisTraverserHasFirst(e, t->kind); s != 0) return st(s);
  t->walker->setRoot(e);
  t->bind(root.imp()->brepData, level);
  return OvBr::eOk;
}

OvBr::ErrorStatus OvBrTraverser::setRootAndPositionFrom(const OvBrEntity& element) {
  OvBrImpEntityTraverser* t = topology();
  if (t == nullptr || t->walker == nullptr) return OvBr::eMissingImplementation;
  if (int s = checkArgument(element); s != 0) return st(s);
  // Validated whatever the level, unlike in setRootFrom, because the root is derived from this
  // element's topology.
  if (element.imp()->brepData->validate() != 0) return OvBr::eInvalidInput;
  ENTITY* e = element.imp()->entity();
  ENTITY* root = acisTraverserRoot(e, t->kind);
  if (root == nullptr) return OvBr::eMissingTopology;
  OvBrBrepData* record = nullptr;
  // The caller supplied an element, not a root, so a new record is made for the root found, in the
  // element's placement. That keeps later results in the same space.
  if (int s = makeBrepData(root, element.imp()->placement(), record); s != 0) return st(s);
  // The local reference holds the new record until bind is through with it; the matching removeRef
  // follows.
  record->addRef();
  t->walker->setRoot(root);
  // Must follow setRoot, as the element is looked for among those under the new root.
  t->walker->seek(e);
  t->bind(record, element.imp()->validationLevel);
  record->removeRef();
  return OvBr::eOk;
}

OvBr::ErrorStatus OvBrTraverser::setPositionFrom(const OvBrEntity& element) {
  OvBrImpEntityTraverser* t = topology();
  if (t == nullptr || t->walker == nullptr) return OvBr::eMissingImplementation;
  // Moving needs a rooted walk, so an unset traverser fails here before the argument is looked at.
  if (int s = t->validate(); s != 0) return st(s);
  if (int s = checkArgument(element); s != 0) return st(s);
  // The element's level replaces the traverser's first, since the next line decides by it whether
  // to validate the record.
  t->validationLevel = element.imp()->validationLevel;
  if (t->validationLevel == 0 && t->brepData->validate() != 0) return OvBr::eInvalidInput;
  OvBrInsertData* own = t->brepData->insertData;
  OvBrInsertData* theirs = element.imp()->placement();
  // The kernel entity alone does not settle membership: the element's placement must also share
  // the root's dbData, otherwise it is refused before the walker moves.
  if (theirs == nullptr || own->dbData != theirs->dbData) return OvBr::eNotInRoot;
  // Keeps a copy of the walker, since a seek that fails may already have moved it. The copy goes
  // back in below, so eNotInRoot leaves the position as it was.
  std::unique_ptr<AcisTraverser> before = makeWalker(t->kind, t->walker.get());
  if (before == nullptr) return OvBr::eOutOfMemory;
  if (!t->walker->seek(element.imp()->entity())) {
    t->walker = std::move(before);
    return OvBr::eNotInRoot;
  }
  return OvBr::eOk;
}

// Roots the walk on the other traverser's current element, in its
// placement and level; with a first-element check for a parent, and moved
// onto the other's root for a partner.
OvBr::ErrorStatus OvBrTraverser::rootOnCurrentOf(const OvBrTraverser& other, bool swap) {
  OvBrImpEntityTraverser* t = topology();
  if (t == nullptr || t->walker == nullptr) return OvBr::eMissingImplementation;
  OvBrBrepData* theirs = nullptr;
  AcisTraverser* walker = nullptr;
  if (int s = partnerData(other, theirs, walker); s != 0) return st(s);
  // The other traverser's current element becomes this walk's root: a shell-face walk standing on
  // a face, for instance, roots a face-loop walk on that face.
  ENTITY* root = walker->current();
  if (root == nullptr) return OvBr::eMissingTopology;
  // A partner needs no first-element check, because its root is itself the element this walk will
  // stand on.
  if (!swap) {
    if (int s = acisTraverserHasFirst(root, t->kind); s != 0) return st(s);
  }
  OvBrBrepData* record = nullptr;
  if (int s = makeBrepData(root, theirs->insertData, record); s != 0) return st(s);
  record->addRef();
  t->walker->setRoot(root);
  // Root and element trade places. If an edge-loop partner is rooted on edge E and stands on loop
  // L, this walk is rooted on L and stands on E.
  if (swap) t->walker->seek(walker->root());
  t->bind(record, other.imp()->validationLevel);
  record->removeRef();
  return OvBr::eOk;
}

OvBr::ErrorStatus OvBrTraverser::setRootFromParent(const OvBrTraverser& parent) { return rootOnCurrentOf(parent, false); }

OvBr::ErrorStatus OvBrTraverser::swapFrom(const OvBrTraverser& partner) { return rootOnCurrentOf(partner, true); }

OvBr::ErrorStatus OvBrTraverser::getRootAs(OvBrEntity& root) const {
  OvBrImpEntityTraverser* t = topology();
  if (t == nullptr) return OvBr::eMissingImplementation;
  if (int s = t->validate(); s != 0) return st(s);
  if (root.imp() == nullptr) return OvBr::eMissingImplementation;
  // The root shares the traverser's record, whereas getElementAs has to bind the element to its
  // own entity.
  if (int s = root.imp()->setFromRecord(t->brepData); s != 0) return st(s);
  root.imp()->validationLevel = t->validationLevel;
  return OvBr::eOk;
}

OvBr::ErrorStatus OvBrTraverser::getElementAs(OvBrEntity& element) const {
  OvBrImpEntityTraverser* t = topology();
  if (t == nullptr) return OvBr::eMissingImplementation;
  if (int s = t->validate(); s != 0) return st(s);
  // The element takes over the root record's placement and the traverser's level, so it sits in
  // the same space as the root.
  return st(bindEntity(&element, t->walker->current(), t->brepData->insertData, t->validationLevel));
}

// ---- the classes

#define OVBR_TRAVERSER_LIFETIME(Class, kind)                          \
  Class::Class() : OvBrTraverser(kind) {}                             \
  Class::Class(const Class& source) : OvBrTraverser(source) {}        \
  Class::~Class() = default;

// The kind reaches the implementation through the base constructor and later selects the root
// lookup and first-element check. It must fit the class, because currentCoedge casts the walker on
// the strength of kLoopEdge alone.
OVBR_TRAVERSER_LIFETIME(OvBrBrepComplexTraverser, kBrepComplex)
OVBR_TRAVERSER_LIFETIME(OvBrBrepShellTraverser, kBrepShell)
OVBR_TRAVERSER_LIFETIME(OvBrBrepFaceTraverser, kBrepFace)
OVBR_TRAVERSER_LIFETIME(OvBrBrepEdgeTraverser, kBrepEdge)
OVBR_TRAVERSER_LIFETIME(OvBrBrepVertexTraverser, kBrepVertex)
OVBR_TRAVERSER_LIFETIME(OvBrComplexShellTraverser, kComplexShell)
OVBR_TRAVERSER_LIFETIME(OvBrShellFaceTraverser, kShellFace)
OVBR_TRAVERSER_LIFETIME(OvBrFaceLoopTraverser, kFaceLoop)
OVBR_TRAVERSER_LIFETIME(OvBrLoopEdgeTraverser, kLoopEdge)
OVBR_TRAVERSER_LIFETIME(OvBrLoopVertexTraverser, kLoopVertex)
OVBR_TRAVERSER_LIFETIME(OvBrVertexLoopTraverser, kVertexLoop)
OVBR_TRAVERSER_LIFETIME(OvBrVertexEdgeTraverser, kVertexEdge)
OVBR_TRAVERSER_LIFETIME(OvBrEdgeLoopTraverser, kEdgeLoop)

#undef OVBR_TRAVERSER_LIFETIME

namespace {

// The coedge the loop walker stands on (its ring's current element).
COEDGE* currentCoedge(const OvBrImpEntityTraverser* t) {
  // A loop-edge traverser's walker is always its kind's.
  const auto* w = t->kind == kLoopEdge && t->walker != nullptr ? static_cast<const AcisLoopEdgeTraverser*>(t->walker.get())
                                                                : nullptr;
  // Null can mean another kind, no walker or no current coedge. getEdgeOrientToLoop reads it as
  // forward, while getOrientedCurveAsNurb fails with eNoKernelEntity.
  return w != nullptr ? static_cast<COEDGE*>(w->currentCoedge()) : nullptr;
}

}  // namespace

OvBr::ErrorStatus OvBrLoopEdgeTraverser::getEdgeOrientToLoop(int& forward) const {
  OvBrImpEntityTraverser* t = topology();
  if (t == nullptr) return OvBr::eMissingImplementation;
  if (int s = t->validate(); s != 0) return st(s);
  COEDGE* c = currentCoedge(t);
  // Compares the coedge with its edge only; the edge's own sense against its curve plays no part
  // here, unlike in getOrientedCurveAsNurb.
  forward = c == nullptr || c->sense() == FORWARD ? 1 : 0;
  return OvBr::eOk;
}

namespace {

// The validated traverser's walker as the kind W, or the failure status.
template <class W>
int walkerAs(OvBrImpEntityTraverser* t, W*& walker) {
  walker = nullptr;
  if (t == nullptr) return OvBr::eMissingImplementation;
  if (int s = t->validate(); s != 0) return s;
  // The checked cast turns a missing walker or one of another kind into eNoKernelEntity, so
  // callers can use the result without a further test.
  walker = dynamic_cast<W*>(t->walker.get());
  return walker != nullptr ? OvBr::eOk : OvBr::eNoKernelEntity;
}

}  // namespace

OvBr::ErrorStatus OvBrLoopEdgeTraverser::getParamCurve(OvGeCurve2d*& curve) const {
  AcisLoopEdgeTraverser* w = nullptr;
  if (int s = walkerAs(topology(), w); s != 0) return st(s);
  return st(acisCoedgeParamCurve(*w, curve));
}

OvBr::ErrorStatus OvBrLoopEdgeTraverser::getParamCurveAsNurb(OvGeNurbCurve2d& nurb, const double* fitTolerance,
                                                             double& fitAchieved) const {
  AcisLoopEdgeTraverser* w = nullptr;
  if (int s = walkerAs(topology(), w); s != 0) return st(s);
  // Null and zero both pass. The check comes after the walker's, so an unset traverser reports its
  // own status first.
  if (fitTolerance != nullptr && *fitTolerance < 0) return OvBr::eNegativeValue;
  return st(acisCoedgeParamCurveAsNurb(*w, nurb, fitAchieved));
}

OvBr::ErrorStatus OvBrLoopEdgeTraverser::getOrientedCurve(OvGeCurve3d*& curve) const {
  AcisLoopEdgeTraverser* w = nullptr;
  if (int s = walkerAs(topology(), w); s != 0) return st(s);
  OvGeCurve3d* made = nullptr;
  if (int s = acisOrientedEdgeCurve(*w, made); s != 0) return st(s);
  // The curve is made in the body's own space; the root's insert transform is applied while
  // handing it out. If making it fails, the caller's pointer is not touched.
  return st(handOutPlaced(topology()->brepData->insertData->insertTransform(), made, curve));
}

OvBr::ErrorStatus OvBrLoopVertexTraverser::getParamPoint(OvGePoint2d*& point) const {
  AcisLoopVertexTraverser* w = nullptr;
  if (int s = walkerAs(topology(), w); s != 0) return st(s);
  // Parameter coordinates belong to the face's surface, so no insert transform is applied, in
  // contrast to the 3D curves.
  return st(acisVertexParamPoint(*w, point));
}

OvBr::ErrorStatus OvBrLoopVertexTraverser::getParamPoint(OvGePoint2d& point) const {
  AcisLoopVertexTraverser* w = nullptr;
  if (int s = walkerAs(topology(), w); s != 0) return st(s);
  return st(acisVertexParamPoint(*w, point));
}

OvBr::ErrorStatus OvBrLoopEdgeTraverser::getOrientedCurveAsNurb(OvGeNurbCurve3d& nurb, const double* fitTolerance,
                                                                double& fitAchieved) const {
  OvBrImpEntityTraverser* t = topology();
  if (t == nullptr) return OvBr::eMissingImplementation;
  if (int s = t->validate(); s != 0) return st(s);
  const OvGeMatrix3d& m = t->brepData->insertData->insertTransform();
  const bool placed = !m.isEqualTo(OvGeMatrix3d::kIdentity);
  double requested = 0;
  // The caller gives the tolerance in the outer space while the curve is fitted in body space, so
  // it is converted through the transform. A refusal is reported as a negative value.
  if (!bodyFitTolerance(fitTolerance, m, requested)) return OvBr::eNegativeValue;
  COEDGE* c = currentCoedge(t);
  EDGE* e = c != nullptr ? c->edge() : nullptr;
  if (e == nullptr) return OvBr::eNoKernelEntity;
  // Two reversals cancel out: a reversed coedge on a forward edge gives true, and so does a
  // forward coedge on a reversed edge, but with both reversed the underlying curve already runs
  // along the loop and the result is false.
  const bool reverse = (c->sense() == REVERSED) != (e->sense() == REVERSED);
  if (int s = acisEdgeCurveAsNurb(e, nurb, requested, fitAchieved, reverse); s != 0) return st(s);
  if (placed) {
    nurb.transformBy(m);
    // The error was measured in body space and grows with the curve: 0.005 under a scale of 2 is
    // reported as 0.01. With an identity transform both curve and error stay as fitted.
    fitAchieved *= m.scale();
  }
  return OvBr::eOk;
}
