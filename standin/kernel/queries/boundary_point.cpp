// The boundary entity of a face at a point: vertices first, then edges.
#include "standin/kernel/model/body_rep.h"
#include "kernel/boundary_point.h"
#include "kernel/sweeps.h"
#include "kernel/topology.h"

namespace {

// Finds what part of a face's boundary lies at a point by walking the coedges of its loops twice.
// The first pass compares start vertices and the second tests edges, so a point at a corner yields
// the vertex rather than an edge meeting there. An edge hit is returned as the face's coedge, and
// no hit or a null face gives null.
bool at_vertex(const position& p, const VERTEX* v) {
  if (!v || !v->geometry() || !v->owning_body()) return false;
  return (model_position(v->owning_body(), v->geometry()->coords()) - p).len() <= get_resabs();
}

bool on_edge(const position& p, EDGE* e) {
  if (!e || !e->geometry()) return false;
  APOINT* point = new APOINT(p);
  point_entity_rel* rel = new point_entity_rel(point, e);
  const bool on = !rel->error() && rel->relation() != 2;
  rel->lose();
  point->lose();
  return on;
}

template <class F>
ENTITY* each_coedge(FACE* face, F&& f) {
  for (LOOP* l = face->loop(); l; l = l->next()) {
    COEDGE* c = l->start();
    while (c) {
      if (ENTITY* found = f(c)) return found;
      c = c->next();
      if (c == l->start()) break;
    }
  }
  return nullptr;
}

}  // namespace

void sg_point_on_boundary(const position& point, FACE* face, ENTITY*& boundary) {
  boundary = nullptr;
  if (!face) return;
  boundary = each_coedge(face, [&](COEDGE* c) -> ENTITY* {
    // Start vertices are enough: in a closed ring each coedge's end is the start of the next.
    VERTEX* v = c->start();
    return at_vertex(point, v) ? v : nullptr;
  });
  if (boundary) return;
  boundary = each_coedge(face, [&](COEDGE* c) -> ENTITY* { return on_edge(point, c->edge()) ? c : nullptr; });
}
