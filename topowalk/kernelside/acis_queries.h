// Small kernel queries shared by the whole module: entity kinds, owning
// bodies, traverser roots and the module's kernel entity list.
#pragma once

#include <cstddef>
#include <cstdint>
#include <typeinfo>

#include "kernel/entity.h"

class BODY;
class ENTITY_LIST;
namespace Yvk {
class transf;
}
using Yvk::transf;

namespace topowalk {

// Kernel entity kinds.
enum : unsigned {
  kKindNone = 0,
  kKindBody = 1,
  kKindLump = 2,
  kKindShell = 3,
  kKindFace = 4,
  kKindLoop = 5,
  kKindCoedge = 6,
  kKindEdge = 7,
  kKindVertex = 8,
  kKindSurface = 9,
  kKindCurve = 10,
  kKindPoint = 11,
  kKindPcurve = 12,
};

// Traverser kinds of the public topology traversers.
enum : unsigned {
  kBrepComplex = 1,
  kBrepShell = 2,
  kBrepFace = 3,
  kBrepEdge = 4,
  kBrepVertex = 5,
  kComplexShell = 6,
  kShellFace = 7,
  kFaceLoop = 8,
  kLoopEdge = 9,
  kLoopVertex = 10,
  kVertexLoop = 11,
  kVertexEdge = 12,
  kEdgeLoop = 13,
};

// A root without a first element for the traverser kind.
constexpr int kNoFirstElement = 3020;

namespace detail {
// An entity's identity is its class's, so its kind is kept per class, in a
// small table indexed by the class's type information.
struct KindsByClass {
  static constexpr size_t kSize = 32;
  const std::type_info* classes[kSize];
  unsigned kinds[kSize];
};
extern constinit thread_local KindsByClass kindsByClass;
// The kind from the entity's identity, kept in the slot.
unsigned kindOfNewClass(const ENTITY* e, size_t slot);
}  // namespace detail

inline unsigned acisEntityKind(const ENTITY* e) {
  if (e == nullptr) return kKindNone;
  const std::type_info* type = &typeid(*e);
  const size_t slot = (reinterpret_cast<uintptr_t>(type) >> 4) % detail::KindsByClass::kSize;
  detail::KindsByClass& known = detail::kindsByClass;
  return known.classes[slot] == type ? known.kinds[slot] : detail::kindOfNewClass(e, slot);
}
// The body an entity belongs to; null for coedges, geometry, wire edges and
// anything with a missing link.
BODY* acisOwningBody(ENTITY* e);
BODY* acisEdgeBody(ENTITY* edge);
BODY* acisVertexBody(ENTITY* vertex);
// The transform the kernel places an entity's body with: the kernel keeps the
// geometry of a body in body coordinates and answers queries in its model
// space, so what this module hands out from a body's geometry goes through
// it. Null when the body has no transform or an identity one.
const transf* acisModelTransf(ENTITY* e);
// The root a walker of the traverser kind needs in order to contain e.
ENTITY* acisTraverserRoot(ENTITY* e, unsigned traverserKind);
// 0 when the root has a first element for the kind, else 3020.
int acisTraverserHasFirst(ENTITY* root, unsigned traverserKind);

// The module's list of the bodies its data records refer to.
void acisCreateEntityList();
int acisKeepEntity(ENTITY* e);
// Clears and deletes the entity list and the record list.
void acisReleaseEntityList();
// Deletes the entity list alone.
void acisDeleteEntityList();
ENTITY_LIST* acisEntityList();

}  // namespace topowalk
