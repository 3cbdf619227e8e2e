// Whether a face, edge or vertex may be tweaked: the kernel's own test, then
// the topology around it (ordinary manifold vertices near it, no vertex on a
// lone circle, no no-merge mark on a seam).
#include <algorithm>
#include <unordered_set>
#include <vector>

#include "kernel/api.h"
#include "kernel/tweak.h"
#include "solidbridge/modltweak.h"

namespace {

// Bounds the walks around a vertex on broken topology.
constexpr int kMaxFan = 10000;

FACE* coedgeLoopFace(const COEDGE* c) {
  ENTITY* owner = c ? c->owner() : nullptr;
  return owner && is_LOOP(owner) ? static_cast<LOOP*>(owner)->face() : nullptr;
}

// The coedge of the vertex's first edge (or one round its partner ring)
// that starts at the vertex.
COEDGE* fanStart(const VERTEX* v) {
  EDGE* e = v->edge();
  COEDGE* first = e ? e->coedge() : nullptr;
  int guard = 0;
  for (COEDGE* c = first; c && guard < kMaxFan; c = c->partner(), ++guard) {
    if (c->start() == v) return c;
    if (c->partner() == first) break;
  }
  return nullptr;
}

bool isManifoldEdgeWithSurfaces(const EDGE* edge) {
  if (!edge || !edge->geometry()) return false;
  COEDGE* c = edge->coedge();
  COEDGE* p = c ? c->partner() : nullptr;
  if (!p || p == c || p->partner() != c) return false;
  FACE* f1 = coedgeLoopFace(c);
  FACE* f2 = coedgeLoopFace(p);
  return f1 && f2 && f1->geometry() && f2->geometry();
}

// Walks the fan from start; visit(coedge) may stop the walk with false.
// False when a step is missing or the fan does not close.
template <class Visit>
bool walkFan(COEDGE* start, Visit&& visit) {
  COEDGE* c = start;
  for (int i = 0; i < kMaxFan; ++i) {
    if (!visit(c)) return false;
    COEDGE* prev = c->previous();
    if (!prev) return false;
    COEDGE* next = prev->partner();
    if (!next) return false;
    if (next == start) return true;
    c = next;
  }
  return false;
}

bool isRegularVertex(const VERTEX* v) {
  if (!v || !v->edge()) return false;
  if (cone_apex(v)) return true;
  COEDGE* start = fanStart(v);
  if (!start) return false;
  return walkFan(start, [&](COEDGE* c) { return c->start() == v && isManifoldEdgeWithSurfaces(c->edge()); });
}

std::vector<FACE*> getFacesAroundVertex(const VERTEX* v) {
  std::vector<FACE*> faces;
  if (cone_apex(v)) return faces;
  COEDGE* start = fanStart(v);
  if (!start) return faces;
  walkFan(start, [&](COEDGE* c) {
    FACE* f = coedgeLoopFace(c);
    if (f && std::find(faces.begin(), faces.end(), f) == faces.end()) faces.push_back(f);
    return true;
  });
  return faces;
}

void addVertices(const FACE* face, std::vector<VERTEX*>& to) {
  ENTITY_LIST edges, vertices;
  face_edge_vert(face, edges, vertices);
  for (int i = 0; i < vertices.count(); ++i) to.push_back(static_cast<VERTEX*>(vertices[i]));
}

bool checkTweakNeighbourhood(const ENTITY* entity) {
  std::unordered_set<const VERTEX*> seenVertices;
  std::unordered_set<const FACE*> seenFaces;
  std::vector<VERTEX*> frontier;
  int levels = 3;
  if (is_FACE(entity)) {
    const auto* face = static_cast<const FACE*>(entity);
    seenFaces.insert(face);
    addVertices(face, frontier);
    SURFACE* s = face->geometry();
    if (!s || !is_PLANE(s)) levels = 2;
  } else if (is_EDGE(entity)) {
    frontier = {static_cast<const EDGE*>(entity)->start(), static_cast<const EDGE*>(entity)->end()};
  } else if (is_VERTEX(entity)) {
    frontier = {const_cast<VERTEX*>(static_cast<const VERTEX*>(entity))};
  } else {
    return false;
  }
  for (int level = 1; level <= levels; ++level) {
    std::vector<VERTEX*> next;
    for (VERTEX* v : frontier) {
      if (!seenVertices.insert(v).second) continue;
      if (!isRegularVertex(v)) return false;
      if (level == levels) continue;
      for (FACE* f : getFacesAroundVertex(v))
        if (seenFaces.insert(f).second) addVertices(f, next);
    }
    frontier = std::move(next);
  }
  return true;
}

// A vertex whose first edge is a full circle bounding two faces on its own.
bool onLoneCircle(const VERTEX* v) {
  EDGE* e = v->edge();
  if (!e || !is_ELLIPSE(e->geometry()) || e->start() != v || e->end() != v) return false;
  COEDGE* c = e->coedge();
  COEDGE* p = c ? c->partner() : nullptr;
  return p && c->next() == c && p->next() == p && c->partner() == p && p->partner() == c;
}

bool edgePassesNoMerge(const EDGE* edge) {
  if (!find_NO_MERGE_ATTRIB(edge)) return true;
  COEDGE* first = edge->coedge();
  FACE* firstFace = coedgeLoopFace(first);
  if (!firstFace) return false;
  COEDGE* c = first->partner();
  for (int i = 0; c && i < kMaxFan; ++i, c = c->partner()) {
    if (c == first) return true;
    FACE* f = coedgeLoopFace(c);
    if (!f || f == firstFace) return false;
  }
  return false;
}

bool passesNoMergeTweakTest(const ENTITY* entity) {
  if (is_EDGE(entity)) return edgePassesNoMerge(static_cast<const EDGE*>(entity));
  if (!is_VERTEX(entity)) return true;
  const auto* v = static_cast<const VERTEX*>(entity);
  if (!isRegularVertex(v) || cone_apex(v)) return false;
  COEDGE* c = v->edge()->coedge();
  if (!c) return false;
  COEDGE* start = c->start() == v ? c : c->partner();
  if (!start) return false;
  return walkFan(start, [](COEDGE* k) { return edgePassesNoMerge(k->edge()); });
}

}  // namespace

bool modelerCanBodySubentityBeTweaked(const ENTITY* entity) {
  QVR_TWEAK tweak(true, false);
  if (!QVR_TWEAK::can_be_tweaked(entity)) return false;
  if (!checkTweakNeighbourhood(entity)) return false;
  if (is_VERTEX(entity) && onLoneCircle(static_cast<const VERTEX*>(entity))) return false;
  return passesNoMergeTweakTest(entity);
}
