// Entity kinds, owners, traverser roots and the module entity list.
#include "topowalk/kernelside/acis_queries.h"

#include <new>

#include "kernel/entity.h"
#include "kernel/lists.h"
#include "kernel/topology.h"
#include "topowalk/imp/module_globals.h"

namespace topowalk {

namespace {

// Classifies kernel entities and climbs their topology to find the owning body, its placement and
// the root a traverser starts from. The kind steers nearly everything: pointers are cast
// statically, but only after acisEntityKind has confirmed the kind. The climbing helpers pass null
// along, so a missing link at any level yields a null body instead of a crash. Entities to be kept
// go into one list in the module globals, created on first use and emptied before it is deleted.
template <class T>
T* as(ENTITY* e, unsigned kind) {
  return acisEntityKind(e) == kind ? static_cast<T*>(e) : nullptr;
}

BODY* lumpBody(LUMP* l) { return l != nullptr ? l->body() : nullptr; }
BODY* shellBody(SHELL* s) { return s != nullptr ? lumpBody(s->lump()) : nullptr; }
BODY* faceBody(FACE* f) { return f != nullptr ? shellBody(f->shell()) : nullptr; }
BODY* loopBody(LOOP* l) { return l != nullptr ? faceBody(l->face()) : nullptr; }
// The climb uses the edge's first coedge, so an edge without coedges has no body here.
BODY* edgeBody(EDGE* e) { return e != nullptr && e->coedge() != nullptr ? loopBody(e->coedge()->loop()) : nullptr; }

}  // namespace

namespace {

// The kind is the table position plus one: BODY_TYPE gives 1, VERTEX_TYPE 8, CURVE_TYPE 10. The
// table's order must therefore match the kind constants. identity(1) names the general class, so a
// particular kind of curve still counts as a curve. Points are recognised by identity(0) instead.
unsigned kindOfIdentity(const ENTITY* e) {
  static const int kLevelOne[] = {BODY_TYPE, LUMP_TYPE,   SHELL_TYPE,  FACE_TYPE,    LOOP_TYPE,
                                  COEDGE_TYPE, EDGE_TYPE, VERTEX_TYPE, SURFACE_TYPE, CURVE_TYPE};
  int id = e->identity(1);
  for (unsigned i = 0; i < 10; ++i)
    if (id == kLevelOne[i]) return i + 1;
  if (e->identity(0) == APOINT_TYPE) return kKindPoint;
  if (id == PCURVE_TYPE) return kKindPcurve;
  return kKindNone;
}

}  // namespace

namespace detail {

// Each thread has its own cache, so it is read and written without locks.
constinit thread_local KindsByClass kindsByClass = {};

// Stores the kind of e's dynamic class in the caller's slot, replacing the class that was there.
// The kind can be reused for every entity of that class, and the type_info address stays valid for
// the whole program. e must not be null.
unsigned kindOfNewClass(const ENTITY* e, size_t slot) {
  const unsigned kind = kindOfIdentity(e);
  kindsByClass.classes[slot] = &typeid(*e);
  kindsByClass.kinds[slot] = kind;
  return kind;
}

}  // namespace detail

BODY* acisEdgeBody(ENTITY* edge) { return edgeBody(as<EDGE>(edge, kKindEdge)); }

BODY* acisVertexBody(ENTITY* vertex) {
  VERTEX* v = as<VERTEX>(vertex, kKindVertex);
  // The vertex's first edge stands for all of them; a vertex without edges has no body.
  return v != nullptr ? edgeBody(v->edge(0)) : nullptr;
}

BODY* acisOwningBody(ENTITY* e) {
  switch (acisEntityKind(e)) {
    case kKindBody: return static_cast<BODY*>(e);
    case kKindLump: return lumpBody(static_cast<LUMP*>(e));
    case kKindShell: return shellBody(static_cast<SHELL*>(e));
    case kKindFace: return faceBody(static_cast<FACE*>(e));
    case kKindLoop: return loopBody(static_cast<LOOP*>(e));
    case kKindEdge: return edgeBody(static_cast<EDGE*>(e));
    case kKindVertex: return edgeBody(static_cast<VERTEX*>(e)->edge(0));
    // Coedges, surfaces, curves and points have no climb here and give null.
    default: return nullptr;
  }
}

const transf* acisModelTransf(ENTITY* e) {
  BODY* body = acisEntityKind(e) == kKindBody ? static_cast<BODY*>(e) : nullptr;
  // Any topology entity can supply its body, so a coedge finds its placement here although
  // acisOwningBody gives null for it.
  if (const auto* t = dynamic_cast<const TOPOLOGY*>(e); body == nullptr && t != nullptr) body = t->owning_body();
  if (body == nullptr || body->transform() == nullptr) return nullptr;
  const transf& t = body->transform()->transform();
  // An identity placement is reported as null, so callers skip the transform altogether. The
  // pointer refers into the body's own transform and must not outlive it.
  return t.identity() ? nullptr : &t;
}

// Goes from an element to the root whose walk would contain it. An entity of the wrong kind gives
// null.
ENTITY* acisTraverserRoot(ENTITY* e, unsigned traverserKind) {
  if (e == nullptr) return nullptr;
  switch (traverserKind) {
    case kBrepComplex: {
      LUMP* l = as<LUMP>(e, kKindLump);
      return l != nullptr ? l->body() : nullptr;
    }
    case kShellFace: {
      FACE* f = as<FACE>(e, kKindFace);
      return f != nullptr ? f->shell() : nullptr;
    }
    case kFaceLoop: {
      LOOP* l = as<LOOP>(e, kKindLoop);
      return l != nullptr ? l->face() : nullptr;
    }
    case kBrepShell: return shellBody(as<SHELL>(e, kKindShell));
    case kBrepFace: return faceBody(as<FACE>(e, kKindFace));
    case kBrepEdge: return acisEdgeBody(e);
    case kBrepVertex: return acisVertexBody(e);
    case kComplexShell: {
      SHELL* s = as<SHELL>(e, kKindShell);
      return s != nullptr ? s->lump() : nullptr;
    }
    // For the remaining kinds, such as kLoopEdge and kVertexEdge, the entity is itself the root.
    default: return e;
  }
}

int acisTraverserHasFirst(ENTITY* root, unsigned traverserKind) {
  bool ok = true;
  switch (traverserKind) {
    case kBrepComplex:
    case kBrepShell:
    case kBrepFace:
    case kBrepEdge:
    case kBrepVertex: {
      // Follows the first child at each level and stops at the first gap, leaving everything below
      // it null. Each traverser kind then tests only the level it needs, so a body with a lump but
      // no shell passes for kBrepComplex and fails for kBrepShell.
      BODY* b = as<BODY>(root, kKindBody);
      LUMP* l = b != nullptr ? b->lump() : nullptr;
      SHELL* s = l != nullptr ? l->shell() : nullptr;
      FACE* f = s != nullptr ? s->first_face() : nullptr;
      LOOP* lp = f != nullptr ? f->loop() : nullptr;
      EDGE* e = lp != nullptr && lp->start() != nullptr ? lp->start()->edge() : nullptr;
      if (traverserKind == kBrepComplex) ok = l != nullptr;
      else if (traverserKind == kBrepShell) ok = s != nullptr;
      else if (traverserKind == kBrepFace) ok = f != nullptr;
      else if (traverserKind == kBrepEdge) ok = e != nullptr;
      else ok = e != nullptr && e->start() != nullptr;
      break;
    }
    case kComplexShell: {
      LUMP* l = as<LUMP>(root, kKindLump);
      ok = l != nullptr && l->shell() != nullptr;
      break;
    }
    case kShellFace: {
      SHELL* s = as<SHELL>(root, kKindShell);
      ok = s != nullptr && s->first_face() != nullptr;
      break;
    }
    case kFaceLoop: {
      FACE* f = as<FACE>(root, kKindFace);
      ok = f != nullptr && f->loop() != nullptr;
      break;
    }
    case kLoopEdge:
    case kLoopVertex: {
      LOOP* l = as<LOOP>(root, kKindLoop);
      EDGE* e = l != nullptr && l->start() != nullptr ? l->start()->edge() : nullptr;
      // Walking edges needs a first edge with a curve, walking vertices only one with a start
      // vertex: a loop on a single curveless edge has a first vertex but no first edge.
      ok = traverserKind == kLoopEdge ? e != nullptr && e->geometry() != nullptr : e != nullptr && e->start() != nullptr;
      break;
    }
    case kVertexEdge: {
      VERTEX* v = as<VERTEX>(root, kKindVertex);
      // Fails when the vertex's only edge has no curve, as at the apex of a cone.
      if (v != nullptr && v->edge(0) != nullptr && v->edge(1) == nullptr && v->edge(0)->geometry() == nullptr) ok = false;
      break;
    }
    default: break;
  }
  return ok ? 0 : kNoFirstElement;
}

ENTITY_LIST* acisEntityList() { return moduleGlobals().entityList; }

void acisCreateEntityList() {
  ModuleGlobals& g = moduleGlobals();
  // Repeated calls keep the existing list and its entries.
  if (g.entityList != nullptr) return;
  try {
    g.entityList = new ENTITY_LIST();
  } catch (const std::bad_alloc&) {
    // The null left by a failed allocation makes acisKeepEntity return -1.
    g.entityList = nullptr;
  }
}

int acisKeepEntity(ENTITY* e) {
  acisCreateEntityList();
  ENTITY_LIST* list = moduleGlobals().entityList;
  return list != nullptr ? list->add(e) : -1;
}

void acisDeleteEntityList() {
  ModuleGlobals& g = moduleGlobals();
  delete g.entityList;
  // Reset so that a later acisKeepEntity creates a new list instead of using the deleted one.
  g.entityList = nullptr;
}

void acisReleaseEntityList() {
  // The list may never have been created, in which case only the record list has anything to
  // delete.
  if (ENTITY_LIST* list = moduleGlobals().entityList; list != nullptr) list->clear();
  acisDeleteEntityList();
  deleteRecordList();
}

}  // namespace topowalk
