// Records and public entities for kernel entities of a known placement.
#include "topowalk/imp/brbind.h"

#include <new>

#include "topowalk/imp/brdata.h"
#include "topowalk/imp/brimpentity.h"
#include "topowalk/imp/host_access.h"
#include "topowalk/kernelside/acis_queries.h"
#include "topowalk/public/brentity.h"

namespace topowalk {

// Tries out the binding on a private record and hands it over through record only at the end, so
// after a failure record stays null. The result has count 0: the caller must store it, or addRef
// it as bindEntity does.
int makeBrepData(ENTITY* entity, OvBrInsertData* placement, OvBrBrepData*& record) {
  record = nullptr;
  if (placement == nullptr) return OvBr::eMissingImplementation;
  OvBrBrepData* made = new (std::nothrow) OvBrBrepData();
  if (made == nullptr) return OvBr::eOutOfMemory;
  int s;
  if (placement->isNull() || placement->dbData->brepId().isNull()) {
    // Bound without a path: a placement of its own, unless the one given is
    // what that placement would be (the walk carries the body down).
    s = placement->servesUnboundEntity(entity) ? made->set(placement, entity, nullptr) : made->set(entity, nullptr);
  } else {
    // Body, lump, shell and loop keep the default id; the host is asked only about faces, edges
    // and vertices.
    OvDbSubentId id;
    s = 0;
    const unsigned kind = acisEntityKind(entity);
    if (kind == kKindFace || kind == kKindEdge || kind == kKindVertex) {
      if (subentIdOfEntity(placement->dbData->brepId(), entity, id) != 0) s = OvBr::eMissingTopology;
    }
    if (s == 0) s = made->set(placement, entity, &id);
  }
  if (s != 0) {
    // Nobody has counted this record yet, so it is deleted directly; its destructor gives back the
    // placement if set() stored one.
    delete made;
    return s;
  }
  record = made;
  return OvBr::eOk;
}

int bindEntity(OvBrEntity* target, ENTITY* entity, OvBrInsertData* placement, int level) {
  if (target == nullptr || target->imp() == nullptr || placement == nullptr) return OvBr::eMissingImplementation;
  if (entity == nullptr) return OvBr::eMissingTopology;
  OvBrBrepData* record = nullptr;
  if (int s = makeBrepData(entity, placement, record); s != 0) return s;
  // This reference keeps the record alive over setFromRecord. On success the target's own count
  // brings it to 2 and removeRef leaves 1; on failure removeRef takes 1 to 0 and deletes it.
  record->addRef();
  int s = target->imp()->setFromRecord(record);
  record->removeRef();
  // Must follow setFromRecord, which picks a level of its own.
  if (s == 0) target->imp()->validationLevel = level;
  return s;
}

// Null also means that memory ran out, so callers cannot tell the two cases apart.
OvBrEntity* newEntityOfKind(unsigned kind) {
  switch (kind) {
    case kKindBody: return new (std::nothrow) OvBrBrep();
    case kKindLump: return new (std::nothrow) OvBrComplex();
    case kKindShell: return new (std::nothrow) OvBrShell();
    case kKindFace: return new (std::nothrow) OvBrFace();
    case kKindLoop: return new (std::nothrow) OvBrLoop();
    case kKindEdge: return new (std::nothrow) OvBrEdge();
    case kKindVertex: return new (std::nothrow) OvBrVertex();
    default: return nullptr;
  }
}

}  // namespace topowalk
