// Line containment over the kernel's ray tests.
#include "topowalk/kernelside/acis_line_containment.h"

#include <cmath>
#include <new>

#include "host/gelinearent3d.h"
#include "host/gelineseg3d.h"
#include "host/gematrix3d.h"
#include "kernel/api.h"
#include "kernel/curves.h"
#include "kernel/entity_boxes.h"
#include "kernel/frame.h"
#include "kernel/queries.h"
#include "kernel/topology.h"
#include "topowalk/imp/brdata.h"
#include "topowalk/imp/brimphit.h"
#include "topowalk/kernelside/acis_containment.h"
#include "topowalk/kernelside/acis_entity_queries.h"
#include "topowalk/kernelside/acis_queries.h"
#include "topowalk/kernelside/acis_traversers.h"
#include "topowalk/public/brgbl.h"
#include "topowalk/public/brhit.h"

namespace topowalk {

namespace {

// Finds where a host line, ray or segment meets a body, face, edge or vertex and reports each hit
// with the entity entered after it. acisLineContainment builds a kernel ray, runs the ray test
// that fits the entity's kind and passes the linked hit list to acisHitsToOvBrHits, which thins
// it, adds hits at the line's ends and fills the result array. The list must stay in order of ray
// parameter, and enquire_hit_list has to follow each round of changes to it, since r.hits_found()
// sizes the array. The topology helpers serve acisSegmentEntity, which names the entity between
// two hits.
constexpr unsigned long kAllHits = 32767;

unsigned kindOf(const ENTITY* e) { return acisEntityKind(e); }

// Two hits no further apart than this count as the same place: with a radius of 0.001, anything
// within 0.002.
double twiceRadius(const ray& r) { return 2 * r.radius(); }

position hitPoint(const ray& r, const hit* h) { return acisRayPoint(r, h->ray_param); }

hit* lastHit(hit* list) {
  while (list != nullptr && list->next != nullptr) list = list->next;
  return list;
}

BODY* bodyOf(ENTITY* e) { return e != nullptr ? static_cast<TOPOLOGY*>(e)->owning_body() : nullptr; }

LOOP* loopOf(const COEDGE* c) { return c != nullptr ? c->loop() : nullptr; }

// Every coedge of every loop of the face, until f says stop.
template <class F>
bool anyCoedge(FACE* face, F&& f) {
  for (LOOP* l = face->loop(); l != nullptr; l = l->next()) {
    COEDGE* start = l->start();
    COEDGE* c = start;
    do {
      // A null coedge covers both a loop without a start and an open chain; otherwise the walk
      // ends on coming back to the start. The break leaves this loop only, and the next loop of
      // the face is still visited.
      if (c == nullptr) break;
      if (f(c)) return true;
      c = c->next();
    } while (c != start);
  }
  return false;
}

bool faceHasEdge(FACE* face, EDGE* edge) {
  return anyCoedge(face, [&](COEDGE* c) { return c->edge() == edge; });
}

bool endsEdge(const EDGE* e, const VERTEX* v) { return e != nullptr && (e->start() == v || e->end() == v); }

bool faceHasVertex(FACE* face, VERTEX* v) {
  return anyCoedge(face, [&](COEDGE* c) { return endsEdge(c->edge(), v); });
}

// Whether the loop holds a coedge for which f is true.
template <class F>
bool loopHolds(LOOP* loop, F&& f) {
  COEDGE* start = loop->start();
  COEDGE* c = start;
  do {
    if (c == nullptr) return false;
    if (f(c)) return true;
    c = c->next();
  } while (c != start);
  return false;
}

// The face of a loop holding coedges of both edges.
FACE* edgesShareLoop(EDGE* a, EDGE* b) {
  FACE* found = nullptr;
  AcisEdgeLoopTraverser loops;
  loops.setRoot(a);
  for (; !loops.done() && found == nullptr; loops.next()) {
    LOOP* l = static_cast<LOOP*>(loops.current());
    if (loopHolds(l, [&](COEDGE* c) { return c->edge() == b; })) found = l->face();
  }
  return found;
}

// The face of a loop that runs through both vertices.
FACE* verticesShareLoop(VERTEX* a, VERTEX* b) {
  // Edges can lack a start vertex, and callers pass an edge's start() straight in, so null has to
  // be accepted here.
  if (a == nullptr || b == nullptr) return nullptr;
  FACE* found = nullptr;
  AcisVertexLoopTraverser loops;
  loops.setRoot(a);
  for (; !loops.done() && found == nullptr; loops.next()) {
    LOOP* l = static_cast<LOOP*>(loops.current());
    if (loopHolds(l, [&](COEDGE* c) { return endsEdge(c->edge(), b); })) found = l->face();
  }
  return found;
}

EDGE* edgeBetween(VERTEX* a, VERTEX* b) {
  AcisVertexEdgeTraverser edges;
  edges.setRoot(a);
  for (; !edges.done(); edges.next()) {
    EDGE* e = static_cast<EDGE*>(edges.current());
    if ((e->start() == a && e->end() == b) || (e->start() == b && e->end() == a)) return e;
  }
  return nullptr;
}

// Tries the smallest owner first: the edge itself if b ends it, then a face with a loop through
// both a's start vertex and b, then the body.
ENTITY* edgeVertexOwner(EDGE* a, VERTEX* b) {
  if (endsEdge(a, b)) return a;
  if (FACE* f = verticesShareLoop(a->start(), b)) return f;
  return bodyOf(a);
}

// The relation of the point to the entity; a failed relation is none.
int relationOf(ENTITY* e, const position& p) {
  int relation = kRelationUnknown;
  if (e == nullptr || acisPointRelation(e, p, relation) != 0) return kRelationUnknown;
  return relation;
}

bool holds(ENTITY* e, const position& p) {
  const int relation = relationOf(e, p);
  return relation == kRelationInside || relation == kRelationBoundary;
}

// The entity a start or end point on the queried entity stands on.
ENTITY* pointHitEntity(ENTITY* queried, const position& p, int& status) {
  status = 0;
  if (queried == nullptr) return nullptr;  // a lump, shell or loop: no entity
  int relation = kRelationUnknown;
  if (int s = acisPointRelation(queried, p, relation); s != 0) {
    status = s;
    return nullptr;
  }
  if (relation == kRelationInside) return queried;
  if (relation != kRelationBoundary) return nullptr;
  switch (kindOf(queried)) {
    case kKindBody: return acisBodyBoundaryEntity(static_cast<BODY*>(queried), p);
    case kKindFace: return acisFaceBoundaryEntity(static_cast<FACE*>(queried), p);
    case kKindLoop: return acisLoopBoundaryEntity(static_cast<LOOP*>(queried), p);
    case kKindEdge: return acisEdgeBoundaryEntity(static_cast<EDGE*>(queried), p);
    case kKindLump:
    case kKindShell: return queried;
    default: return nullptr;
  }
}

int addPointHit(ray& r, hit*& list, ENTITY* queried, const position& p, double t) {
  int status = 0;
  ENTITY* on = pointHitEntity(queried, p, status);
  if (status != 0) return status;
  if (on == nullptr) return 0;
  hit* made = nullptr;
  // The hit is marked as crossing because acisSegmentEntity gives nothing for a leaving hit, and
  // the stretch after a start point may well lie in an entity.
  kernel_frame(bb_none, [&] { made = new hit(nullptr, on, t, hit_crossing, cur_surf_unknown); });
  if (made == nullptr) return OvBr::eOutOfMemory;
  list = merge_hits(made, list);
  enquire_hit_list(list, r);
  return 0;
}

}  // namespace

position acisRayPoint(const ray& r, double t) { return r.root_point() + t * vector(r.direction()); }

// The direction has unit length, so the dot product is the distance along the ray, and a point off
// the ray is projected onto it: from root (0, 0, 0) along X, the point (3, 4, 0) gives 3.
double acisRayParam(const ray& r, const position& p) { return (p - r.root_point()) % vector(r.direction()); }

box acisGrowBox(const box& b, double by) {
  if (b.empty()) return b;
  const vector grow(by, by, by);
  return box(b.low() - grow, b.high() + grow);
}

int acisMakeRay(ENTITY* entity, const OvGeLinearEnt3d& line, unsigned long hitsWanted, ray*& made) {
  made = nullptr;
  const OvGeVector3d d = line.direction();
  if (d.length() == 0.0) return OvBr::eGeneralFailure;  // no direction: no ray
  const OvGePoint3d p = line.pointOnLine();
  position root(p.x, p.y, p.z);
  const unit_vector dir = normalise(vector(d.x, d.y, d.z));
  // An infinite line has no start, and its point may lie inside or beyond the entity, so the root
  // moves to where the line enters the box. For a line along X through (5, 0, 0) and a box around
  // it from X 0 to 10, the root goes to X = 0 less the tolerance. Rays and segments keep their own
  // point, which acisHitsToOvBrHits later takes as the start.
  if (line.type() == OvGe::kLine3d && entity != nullptr) {
    AcisBox b;
    if (int s = acisEntityBox(entity, b); s != 0) return s;
    // Grown by the tolerance, so that a line along a face of the box (a
    // flat face's own box) still counts as entering it.
    const straight along(root, dir);
    const interval inside = along.param_range(
        acisGrowBox(box(position(b.xlo, b.ylo, b.zlo), position(b.xhi, b.yhi, b.zhi)), get_resabs()));
    if (!inside.empty()) root = along.eval_position(inside.start_pt());
  }
  const int wanted = hitsWanted >= kAllHits ? 0 : static_cast<int>(hitsWanted);
  kernel_frame(bb_none, [&] { made = new ray(root, dir, get_resabs(), wanted); });
  return made != nullptr ? 0 : OvBr::eOutOfMemory;
}

hit* acisRayCurveEdge(const ray& r, EDGE* edge) {
  if (edge == nullptr || edge->geometry() == nullptr) return nullptr;
  curve* copy = trans_curve(edge->geometry()->equation(), nullptr, edge->sense() == REVERSED);
  hit* found = nullptr;
  switch (copy->type()) {
    case straight_type: found = ray_straight_edge(r, edge, *static_cast<straight*>(copy)); break;
    case ellipse_type: found = ray_ellipse_edge(r, edge, *static_cast<ellipse*>(copy)); break;
    case intcurve_type: found = ray_intcurve_edge(r, edge, *static_cast<intcurve*>(copy)); break;
    default: break;
  }
  delete copy;
  return found;
}

bool acisRayPlanarFace(const ray& r, FACE* face, hit*& list) {
  SURFACE* s = face->geometry();
  if (s == nullptr || s->identity(2) != PLANE_TYPE) return false;
  const plane pl = static_cast<PLANE*>(s)->equation();
  // Handles only a ray parallel to the plane: a normal of (0, 0, 1) with direction (1, 0, 0) gives
  // 0 and goes on, with (0.6, 0, 0.8) it gives 0.8 and returns false. False sends
  // acisLineContainment to the general face test; true means the boundary was tested, even if the
  // list is still empty.
  if (std::fabs(pl.normal() % r.direction()) > get_resnor()) return false;
  if (!rayxbox(r, acisGrowBox(get_face_box(face), r.radius()))) return false;
  const ray inPlane(pl.point_perp(r.root_point()), r.direction(), r.radius(), r.hits_wanted());
  // Returning false keeps anyCoedge going over the whole boundary. A vertex shared by two edges is
  // tested twice, and acisThinHits later drops the repeat because its parameter is not larger.
  anyCoedge(face, [&](COEDGE* c) {
    EDGE* e = c->edge();
    if (e->start() != nullptr) list = merge_hits(list, raytest_vertex(inPlane, e->start()));
    if (e->end() != nullptr) list = merge_hits(list, raytest_vertex(inPlane, e->end()));
    list = merge_hits(list, acisRayCurveEdge(inPlane, e));
    return false;
  });
  return true;
}

hit* acisRayEdge(const ray& r, EDGE* edge) {
  if (!rayxbox(r, get_edge_box(edge))) return nullptr;
  LOOP* loop = loopOf(edge->coedge());
  if (loop == nullptr || loop->face() == nullptr) return nullptr;
  // The edge is tested through the face of its coedge's loop, and only hits on the edge or its end
  // vertices are kept, in their order. An edge without a loop or face gives none.
  hit* all = raytest_face(r, loop->face());
  hit* kept = nullptr;
  hit** tail = &kept;
  while (all != nullptr) {
    hit* h = all;
    all = all->next;
    // Cut off first, so that delete_hit_list frees this hit alone and not the rest of the list.
    h->next = nullptr;
    if (h->entity_hit == edge || h->entity_hit == edge->start() || h->entity_hit == edge->end()) {
      *tail = h;
      tail = &h->next;
    } else {
      delete_hit_list(h);
    }
  }
  return kept;
}

// True means the later of two close hits is dropped, false the earlier. The smaller entity wins: a
// vertex after an edge replaces it, a face after an edge is dropped. Between two faces, edges or
// vertices the earlier stays, as it does when either hit has no entity.
bool acisKeepsNext(ENTITY* later, ENTITY* earlier) {
  if (later == nullptr || earlier == nullptr) return true;
  const unsigned l = kindOf(later), e = kindOf(earlier);
  if (l == kKindBody && e != kKindBody) return true;
  if (l == kKindFace && e != kKindBody) return true;
  if (l == kKindEdge && (e == kKindEdge || e == kKindVertex)) return true;
  return l == kKindVertex && e == kKindVertex;
}

void acisThinHits(ray& r, hit*& list) {
  if (list != nullptr && list->next != nullptr) {
    hit* prev = nullptr;
    hit* cur = list;
    double lastT = cur->ray_param;
    position lastP = hitPoint(r, cur);
    while (cur->next != nullptr) {
      hit* next = cur->next;
      if (next->ray_param <= lastT) {
        cur->next = next->next;
        delete next;
        continue;
      }
      const position p = hitPoint(r, next);
      // lastT and lastP move only here, not when a close hit replaces cur, so a group is measured
      // from its first hit. With radius 0.001 and hits at 0, 0.0015 and 0.003, the second merges
      // with the first and the third, 0.003 away, stands alone.
      if ((p - lastP).len() > twiceRadius(r)) {
        prev = cur;
        cur = next;
        lastT = next->ray_param;
        lastP = p;
      } else if (acisKeepsNext(next->entity_hit, cur->entity_hit)) {
        cur->next = next->next;
        delete next;
      } else {
        (prev != nullptr ? prev->next : list) = next;
        delete cur;
        cur = next;
      }
    }
  }
  enquire_hit_list(list, r);
}

int acisAddStartHit(ray& r, hit*& list, ENTITY* queried, const position& start) {
  if (list != nullptr && (hitPoint(r, list) - start).len() <= twiceRadius(r)) return 0;
  return addPointHit(r, list, queried, start, 0);
}

void acisCutHitsAfter(ray& r, hit*& list, const position& end, double t) {
  hit** link = &list;
  while (*link != nullptr) {
    hit* h = *link;
    // Both tests matter: a hit a little past the end but within twice the radius stays and stands
    // for the end. With t = 5 and radius 0.001, a hit at 5.001 stays and one at 8 goes with all
    // that follow it.
    if ((hitPoint(r, h) - end).len() > twiceRadius(r) && h->ray_param > t) {
      *link = nullptr;
      delete_hit_list(h);
      break;
    }
    link = &h->next;
  }
  enquire_hit_list(list, r);
}

int acisAddEndHit(ray& r, hit*& list, ENTITY* queried, const position& end) {
  const double t = acisRayParam(r, end);
  hit* last = lastHit(list);
  // The kernel ray runs on past the segment, so hits beyond the end go first. last has to be read
  // again afterwards, since the hit it pointed to has been deleted.
  if (last != nullptr && (hitPoint(r, last) - end).len() > twiceRadius(r) && t < last->ray_param) {
    acisCutHitsAfter(r, list, end, t);
    last = lastHit(list);
  }
  if (last != nullptr && (hitPoint(r, last) - end).len() <= twiceRadius(r)) return 0;
  return addPointHit(r, list, queried, end, t);
}

// For acisSegmentEntity true means a cannot be used. That is why null and a vertex also give true:
// a vertex has no length to span a stretch between hits. Two entities of the same kind, vertices
// apart, give false.
bool acisIsAbove(ENTITY* a, ENTITY* b) {
  if (a == nullptr || b == nullptr) return true;
  const unsigned ka = kindOf(a), kb = kindOf(b);
  if (ka == kKindBody && kb != kKindBody) return true;
  if (ka == kKindFace && kb != kKindBody && kb != kKindFace) return true;
  if (ka == kKindEdge && kb == kKindVertex) return true;
  return ka == kKindVertex;
}

ENTITY* acisCommonOwner(ENTITY* a, ENTITY* b) {
  if (a == nullptr || b == nullptr) return nullptr;
  const unsigned ka = kindOf(a), kb = kindOf(b);
  if (ka == kKindFace) {
    FACE* f = static_cast<FACE*>(a);
    if (kb == kKindFace) return a;
    if (kb == kKindEdge) return faceHasEdge(f, static_cast<EDGE*>(b)) ? a : bodyOf(a);
    if (kb == kKindVertex) return faceHasVertex(f, static_cast<VERTEX*>(b)) ? a : bodyOf(a);
    return nullptr;
  }
  if (ka == kKindEdge) {
    EDGE* e = static_cast<EDGE*>(a);
    if (kb == kKindFace) return faceHasEdge(static_cast<FACE*>(b), e) ? b : bodyOf(b);
    if (kb == kKindEdge) {
      if (a == b) return a;
      if (FACE* f = edgesShareLoop(e, static_cast<EDGE*>(b))) return f;
      return bodyOf(a);
    }
    if (kb == kKindVertex) return edgeVertexOwner(e, static_cast<VERTEX*>(b));
    return nullptr;
  }
  if (ka == kKindVertex) {
    VERTEX* v = static_cast<VERTEX*>(a);
    if (kb == kKindFace) return faceHasVertex(static_cast<FACE*>(b), v) ? b : bodyOf(b);
    if (kb == kKindEdge) {
      EDGE* e = static_cast<EDGE*>(b);
      if (endsEdge(e, v)) return b;
      if (FACE* f = verticesShareLoop(e->start(), v)) return f;
      return bodyOf(b);
    }
    if (kb == kKindVertex) {
      VERTEX* w = static_cast<VERTEX*>(b);
      if (v == w) return a;
      if (EDGE* e = edgeBetween(v, w)) return e;
      if (FACE* f = verticesShareLoop(v, w)) return f;
      return bodyOf(b);
    }
  }
  return nullptr;
}

ENTITY* acisSegmentEntity(ENTITY* queried, const ray& r, const hit* h, const hit* next) {
  if (h->entity_hit == nullptr || next->entity_hit == nullptr || h->type == hit_leaving) return nullptr;
  // pointHitEntity names the body itself for an end point inside it, so a stretch next to such a
  // hit is taken as the body's without a midpoint test.
  if (kindOf(h->entity_hit) == kKindBody) return h->entity_hit;
  if (kindOf(next->entity_hit) == kKindBody) return next->entity_hit;
  const position middle = acisRayPoint(r, 0.5 * (h->ray_param + next->ray_param));
  ENTITY* common = nullptr;
  kernel_frame(bb_none, [&] { common = acisCommonOwner(h->entity_hit, next->entity_hit); });
  if (acisIsAbove(common, queried)) return nullptr;
  // Traced for a line through a cube that is the queried body: hits on opposite faces at 0 and 10
  // give the first face as common, the middle at 5 is not on it, so the body becomes the candidate
  // and holds the point. If a face was queried, the body is above it and the answer is null.
  if (holds(common, middle)) return common;
  ENTITY* candidate = nullptr;
  switch (kindOf(common)) {
    case kKindFace: candidate = bodyOf(common); break;
    case kKindEdge: {
      EDGE* e = static_cast<EDGE*>(common);
      LOOP* loop = loopOf(e->coedge());
      if (loop == nullptr) {
        candidate = bodyOf(e);  // the wire's body
      } else {
        FACE* f = loop->face();
        candidate = acisIsAbove(f, queried) || !holds(f, middle) ? static_cast<ENTITY*>(bodyOf(f)) : f;
      }
      break;
    }
    default: break;
  }
  return candidate != nullptr && !acisIsAbove(candidate, queried) && holds(candidate, middle) ? candidate : nullptr;
}

int acisHitsToOvBrHits(OvBrBrepData* brepData, int level, const OvGeLinearEnt3d& line, ray& r, hit*& list,
                       unsigned long& hitsFound, OvBrHit*& hits) {
  ENTITY* queried = brepData != nullptr ? brepData->entity : nullptr;
  const unsigned kind = kindOf(queried);
  if (kind == kKindLump || kind == kKindShell || kind == kKindLoop) queried = nullptr;
  acisThinHits(r, list);
  const OvGe::EntityId type = line.type();
  // A ray has a start but no end, a segment has both and an infinite line neither. Thinning comes
  // before, because these steps compare with hits at the ends of the list.
  if (type == OvGe::kLineSeg3d || type == OvGe::kRay3d) {
    if (int s = acisAddStartHit(r, list, queried, r.root_point()); s != 0) return s;
    if (type == OvGe::kLineSeg3d) {
      const OvGePoint3d e = static_cast<const OvGeLineSeg3d&>(line).endPoint();
      if (int s = acisAddEndHit(r, list, queried, position(e.x, e.y, e.z)); s != 0) return s;
    }
  }
  hitsFound = r.hits_found();
  if (hitsFound == 0) return 0;
  hits = new (std::nothrow) OvBrHit[hitsFound];
  if (hits == nullptr) return OvBr::eOutOfMemory;
  const OvGeMatrix3d* placed = nullptr;
  if (brepData != nullptr && brepData->insertData != nullptr &&
      !brepData->insertData->transform.isEqualTo(OvGeMatrix3d::kIdentity))
    placed = &brepData->insertData->transform;
  const hit* h = list;
  for (unsigned long i = 0; i < hitsFound; ++i, h = h->next) {
    if (h == nullptr) return OvBr::eGeneralFailure;
    if (brepData == nullptr) return OvBr::eInvalidInput;
    OvBrHitData* record = new (std::nothrow) OvBrHitData();
    if (record == nullptr) return OvBr::eOutOfMemory;
    record->addRef();
    storeRecord(record->brepData, brepData);
    const position p = acisRayPoint(r, h->ray_param);
    record->point = OvGePoint3d(p.x(), p.y(), p.z());
    if (placed != nullptr) record->point.transformBy(*placed);
    record->entityHit = h->entity_hit;
    // Topology is tested in the kernel's own coordinates with the ray's parameters; only
    // record->point is placed by the insert transform. The last hit has no stretch after it and
    // enters nothing.
    record->entityEntered = h->next != nullptr ? acisSegmentEntity(queried, r, h, h->next) : nullptr;
    int s = hits[i].imp() == nullptr ? static_cast<int>(OvBr::eMissingImplementation) : hits[i].set(record);
    // The reference taken above keeps the record alive through set(); it is dropped before the
    // status is checked, so a failure does not leak it.
    record->removeRef();
    if (s != 0) return s;
    hits[i].imp()->validationLevel = level;
  }
  return 0;
}

int acisLineContainment(OvBrBrepData* brepData, int level, const OvGeLinearEnt3d& line, unsigned long hitsWanted,
                        unsigned long& hitsFound, OvBrHit*& hits) {
  hitsFound = 0;
  hits = nullptr;
  ENTITY* entity = brepData != nullptr ? brepData->entity : nullptr;
  const unsigned kind = kindOf(entity);
  // These kinds have no ray test here. With entity null the list stays empty, so the query
  // succeeds with no hits as long as a ray can be made.
  if (kind == kKindLump || kind == kKindShell || kind == kKindLoop) entity = nullptr;
  ray* r = nullptr;
  if (int s = acisMakeRay(entity, line, hitsWanted, r); s != 0) return s;
  if (r == nullptr) return OvBr::eGeneralFailure;
  hit* list = nullptr;
  outcome tested = kernel_frame(bb_trial, [&] {
    switch (kindOf(entity)) {
      case kKindBody: list = raytest_body(*r, static_cast<BODY*>(entity)); break;
      case kKindFace:
        if (!acisRayPlanarFace(*r, static_cast<FACE*>(entity), list)) list = raytest_face(*r, static_cast<FACE*>(entity));
        break;
      case kKindEdge: list = acisRayEdge(*r, static_cast<EDGE*>(entity)); break;
      case kKindVertex: list = raytest_vertex(*r, static_cast<VERTEX*>(entity)); break;
      default: break;
    }
  });
  int status = tested.ok() ? 0 : static_cast<int>(OvBr::eGeneralFailure);
  if (status == 0) {
    enquire_hit_list(list, *r);
    status = acisHitsToOvBrHits(brepData, level, line, *r, list, hitsFound, hits);
  }
  // list went down by reference, so it names the current head after thinning and cutting. This
  // cleanup runs after failures as well, which is why errors above set status instead of
  // returning.
  kernel_frame(bb_none, [&] {
    delete_hit_list(list);
    delete r;
  });
  return status;
}

}  // namespace topowalk
