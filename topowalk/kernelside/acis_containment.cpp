// Point relations through the kernel's point-entity relation, and the
// boundary entity that holds a point.
#include "topowalk/kernelside/acis_containment.h"

#include "kernel/api.h"
#include "kernel/boundary_point.h"
#include "kernel/frame.h"
#include "kernel/sweeps.h"
#include "kernel/topology.h"
#include "topowalk/kernelside/acis_queries.h"
#include "topowalk/kernelside/acis_traversers.h"

namespace topowalk {

namespace {

constexpr int kNotApplicable = 3013;
constexpr int kNoMemory = 6;

// Carries the vertex's coordinates through its model transform, when it has one, so that they can
// be compared with points in model coordinates. The vertex must have geometry; near checks that
// first.
position pointOf(const VERTEX* v) {
  position p = v->geometry()->coords();
  if (const transf* t = acisModelTransf(const_cast<VERTEX*>(v))) p *= *t;
  return p;
}

bool near(const VERTEX* v, const position& p) {
  // The null tests must stay in front, since pointOf dereferences the geometry. A distance of
  // exactly get_resabs() still counts as near.
  return v != nullptr && v->geometry() != nullptr && (pointOf(v) - p).len() <= get_resabs();
}

}  // namespace

int acisPointRelation(ENTITY* entity, const position& point, int& relation) {
  relation = kRelationUnknown;
  // A vertex is tested through its point, so the kind has to be read after this swap.
  if (acisEntityKind(entity) == kKindVertex) entity = static_cast<VERTEX*>(entity)->geometry();
  const unsigned kind = acisEntityKind(entity);
  if (kind != kKindBody && kind != kKindFace && kind != kKindEdge && kind != kKindPoint) return kNotApplicable;
  APOINT* at = nullptr;
  // The point is made in a block of its own, before the trial, so that it outlives the trial's
  // rollback; it is then removed explicitly below.
  kernel_frame(bb_normal, [&] { at = new APOINT(point); });
  if (at == nullptr) return kNoMemory;
  // The relation is read inside its block: the trial board takes it away.
  bool decided = false;
  // Copied out of the trial along with decided; the code counts only when the kernel reported no
  // error.
  int code = -1;
  kernel_frame(bb_trial, [&] {
    point_entity_rel* rel = new point_entity_rel(at, entity, nullptr, nullptr);
    decided = !rel->error();
    code = rel->relation();
    rel->lose();
  });
  if (decided) {
    // The kernel's numbering differs from the relation enum, so the codes are mapped and not cast:
    // 0 is inside, 1 boundary and 2 outside, whereas the enum has 2, 3 and 1.
    switch (code) {
      case 0: relation = kRelationInside; break;
      case 2: relation = kRelationOutside; break;
      case 1:
        // For an edge, code 1 alone does not make a boundary: only a point near the start or end
        // vertex does, and a point elsewhere along the edge lies inside it.
        if (kind == kKindEdge) {
          EDGE* e = static_cast<EDGE*>(entity);
          relation = near(e->start(), point) || near(e->end(), point) ? kRelationBoundary : kRelationInside;
        } else {
          relation = kRelationBoundary;
        }
        break;
      default: relation = kRelationUnknown;
    }
  }
  // Runs for undecided relations too, so the temporary point does not stay behind. Such a relation
  // still returns status 0, and callers must look at relation itself.
  kernel_frame(bb_normal, [&] { at->lose(); });
  return 0;
}

int acisPointContainment(ENTITY* entity, const position& point, int& containment, ENTITY*& container) {
  // These defaults also stand for an undetermined relation, which is therefore reported as
  // outside, with no container and status 0.
  containment = kContainOutside;
  container = nullptr;
  const unsigned kind = acisEntityKind(entity);
  const bool tested = kind == kKindBody || kind == kKindFace || kind == kKindEdge || kind == kKindVertex;
  int relation = kRelationUnknown;
  if (int status = acisPointRelation(tested ? entity : nullptr, point, relation); status != 0) return status;
  if (relation == kRelationInside) {
    containment = kContainInside;
    container = entity;
  } else if (relation == kRelationBoundary) {
    containment = kContainBoundary;
    switch (kind) {
      case kKindBody: container = acisBodyBoundaryEntity(static_cast<BODY*>(entity), point); break;
      case kKindLump:
      case kKindShell: container = entity; break;
      case kKindFace: container = acisFaceBoundaryEntity(static_cast<FACE*>(entity), point); break;
      case kKindLoop: container = acisLoopBoundaryEntity(static_cast<LOOP*>(entity), point); break;
      case kKindEdge: container = acisEdgeBoundaryEntity(static_cast<EDGE*>(entity), point); break;
      default: container = nullptr;
    }
    // The boundary helpers return the entity itself when they find nothing lower that holds the
    // point. The point then counts as inside: a face whose boundary search finds nothing becomes
    // its own container, with kContainInside.
    if (container == entity) containment = kContainInside;
  }
  return 0;
}

// Asks each face in turn through acisPointContainment, which goes on to the face's boundary, so
// the holder can be a face, an edge or a vertex. The first face that holds the point decides, and
// a face whose test fails is passed over. The body itself comes back when no face holds the point.
ENTITY* acisBodyBoundaryEntity(BODY* body, const position& point) {
  AcisBrepFaceTraverser faces;
  faces.setRoot(body);
  while (!faces.done()) {
    int containment = kContainOutside;
    ENTITY* holder = nullptr;
    if (acisPointContainment(faces.current(), point, containment, holder) == 0 &&
        (containment == kContainInside || containment == kContainBoundary))
      return holder;
    faces.next();
  }
  return body;
}

ENTITY* acisFaceBoundaryEntity(FACE* face, const position& point) {
  ENTITY* found = nullptr;
  kernel_frame(bb_normal, [&] { sg_point_on_boundary(point, face, found); });
  // A coedge is only a face's use of an edge, so the edge is handed out; other finds, such as a
  // vertex, pass unchanged.
  if (acisEntityKind(found) == kKindCoedge) return static_cast<COEDGE*>(found)->edge();
  return found != nullptr ? found : face;
}

ENTITY* acisLoopBoundaryEntity(LOOP* loop, const position& point) {
  ENTITY* found = nullptr;
  kernel_frame(bb_normal, [&] { sg_point_on_boundary(point, loop->face(), found); });
  // The search covers the whole face, so a hit may belong to another of its loops; a coedge counts
  // only when it lies in this loop.
  if (acisEntityKind(found) == kKindCoedge && static_cast<COEDGE*>(found)->loop() == loop)
    return static_cast<COEDGE*>(found)->edge();
  // A vertex has no single owning loop, so the loops around it are walked until this one turns up;
  // if it does not, the loop itself is returned.
  if (acisEntityKind(found) == kKindVertex) {
    AcisVertexLoopTraverser loops;
    loops.setRoot(found);
    while (!loops.done()) {
      if (loops.current() == loop) return found;
      loops.next();
    }
  }
  return loop;
}

ENTITY* acisEdgeBoundaryEntity(EDGE* edge, const position& point) {
  // The edge is the answer unless an end is near. The start is tried first, so it wins when both
  // ends are within tolerance.
  ENTITY* found = edge;
  kernel_frame(bb_normal, [&] {
    if (near(edge->start(), point))
      found = edge->start();
    else if (near(edge->end(), point))
      found = edge->end();
  });
  return found;
}

}  // namespace topowalk
