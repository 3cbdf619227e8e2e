// Traverser implementations over the kernel-side walkers.
#include "topowalk/imp/brimptraverser.h"

#include <new>

#include "topowalk/kernelside/acis_queries.h"
#include "topowalk/public/brgbl.h"
#include "topowalk/public/brtraverser.h"

namespace topowalk {

namespace {

// Walks the topology of a body by pairing a counted root record with one kernel-side walker chosen
// by the traverser kind. Stepping and restarting validate the pair first, then move the walker; a
// failure sets the exhausted flag, which ends a loop that tests done(). Copies duplicate the
// walker, so each traverser keeps its own position, while the root record is shared.
template <class W>
std::unique_ptr<AcisTraverser> walkerOf(const AcisTraverser* copyOf) {
  // The cast is unchecked: copyOf must be a W, which holds when it was made for the same kind.
  W* w = copyOf != nullptr ? new (std::nothrow) W(static_cast<const W&>(*copyOf)) : new (std::nothrow) W();
  return std::unique_ptr<AcisTraverser>(w);
}

}  // namespace

std::unique_ptr<AcisTraverser> makeWalker(unsigned kind, const AcisTraverser* copyOf) {
  switch (kind) {
    case kBrepComplex: return walkerOf<AcisBrepComplexTraverser>(copyOf);
    case kBrepShell: return walkerOf<AcisBrepShellTraverser>(copyOf);
    case kBrepFace: return walkerOf<AcisBrepFaceTraverser>(copyOf);
    case kBrepEdge: return walkerOf<AcisBrepEdgeTraverser>(copyOf);
    case kBrepVertex: return walkerOf<AcisBrepVertexTraverser>(copyOf);
    case kComplexShell: return walkerOf<AcisComplexShellTraverser>(copyOf);
    case kShellFace: return walkerOf<AcisShellFaceTraverser>(copyOf);
    case kFaceLoop: return walkerOf<AcisFaceLoopTraverser>(copyOf);
    case kLoopEdge: return walkerOf<AcisLoopEdgeTraverser>(copyOf);
    case kLoopVertex: return walkerOf<AcisLoopVertexTraverser>(copyOf);
    case kVertexLoop: return walkerOf<AcisVertexLoopTraverser>(copyOf);
    case kVertexEdge: return walkerOf<AcisVertexEdgeTraverser>(copyOf);
    case kEdgeLoop: return walkerOf<AcisEdgeLoopTraverser>(copyOf);
    default: return nullptr;
  }
}

}  // namespace topowalk

using namespace topowalk;

OvBrImpTraverser::~OvBrImpTraverser() = default;

bool OvBrImpTraverser::isEqual(const OvBrImpTraverser* other) const {
  return other != nullptr && other->kind == kind && !other->isNull();
}

OvBrImpEntityTraverser::OvBrImpEntityTraverser(unsigned kind) : OvBrImpTraverser(kind), walker(makeWalker(kind)) {}

// If the other has no walker, makeWalker receives null and builds a fresh one instead of a copy.
OvBrImpEntityTraverser::OvBrImpEntityTraverser(const OvBrImpEntityTraverser& other)
    : OvBrImpTraverser(other.kind), walker(makeWalker(other.kind, other.walker.get())), exhausted(other.exhausted) {
  validationLevel = other.validationLevel;
  storeRecord(brepData, other.brepData);
}

OvBrImpEntityTraverser::~OvBrImpEntityTraverser() { storeRecord<OvBrBrepData>(brepData, nullptr); }

OvBrImpTraverser* OvBrImpEntityTraverser::clone() const {
  auto* copy = new (std::nothrow) OvBrImpEntityTraverser(*this);
  // The copy constructor cannot report a failed allocation, so a walker present in the source but
  // missing in the copy is taken as the failure, and the half-built copy is deleted.
  if (copy != nullptr && walker != nullptr && copy->walker == nullptr) {
    delete copy;
    return nullptr;
  }
  return copy;
}

bool OvBrImpEntityTraverser::isNull() const {
  return brepData == nullptr || brepData->isNull() || walker == nullptr || walker->isNull();
}

int OvBrImpEntityTraverser::validate() const {
  if (isNull()) return OvBr::eNullObject;
  // Any level other than 0 skips the body check; the null test above still applies.
  return validationLevel != 0 ? OvBr::eOk : brepData->validate();
}

// A null traverser equals nothing, not even itself. Records are compared by value, so two
// traversers with separate records can be equal if their walkers stand on the same item.
bool OvBrImpEntityTraverser::isEqual(const OvBrImpTraverser* other) const {
  auto* o = dynamic_cast<const OvBrImpEntityTraverser*>(other);
  return !isNull() && o != nullptr && !o->isNull() && o->kind == kind && o->exhausted == exhausted &&
         o->walker->current() == walker->current() && *brepData == *o->brepData;
}

int OvBrImpEntityTraverser::getData(OvBrTraverserData*& data) const {
  data = new (std::nothrow) OvBrTraverserData();
  if (data != nullptr) {
    data->brepData = brepData;
    // A borrowed pointer: the walker stays owned by this traverser and dies with it.
    data->walker = walker.get();
  }
  return OvBr::eOk;
}

bool OvBrImpEntityTraverser::done() const { return exhausted || walker == nullptr || walker->done(); }

int OvBrImpEntityTraverser::next() {
  if (int s = validate(); s != 0) {
    exhausted = true;
    return s;
  }
  // Stepping off the last item gives eMissingTopology, so the step that ends a walk returns a
  // nonzero status.
  if (walker->next() == nullptr) {
    exhausted = true;
    return OvBr::eMissingTopology;
  }
  return OvBr::eOk;
}

int OvBrImpEntityTraverser::restart() {
  if (int s = validate(); s != 0) {
    exhausted = true;
    return s;
  }
  exhausted = false;
  // The walker is not null here, because validate() has already rejected a missing one.
  walker->reset();
  return OvBr::eOk;
}

bool OvBrImpEntityTraverser::brepChanged() const { return !isNull() && brepData->brepChanged(); }

void OvBrImpEntityTraverser::bind(OvBrBrepData* record, int level) {
  storeRecord(brepData, record);
  exhausted = false;
  validationLevel = level;
}
