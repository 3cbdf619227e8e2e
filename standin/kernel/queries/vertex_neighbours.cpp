// The edges and coedges around a vertex, found from the body's graph.
#include <vector>

#include "kernel/lists.h"
#include "kernel/topology.h"
#include "kernel/vertex_queries.h"

namespace {

// The vertex's edges: its own first, then the body's other edges that end at
// it, in graph order.
std::vector<EDGE*> edges_at(const VERTEX* v) {
  std::vector<EDGE*> result;
  if (!v || !v->edge()) return result;
  result.push_back(v->edge());
  BODY* body = v->owning_body();
  if (!body) body = v->edge()->owning_body();
  if (!body) return result;
  ENTITY_LIST faces, edges, vertices;
  body_face_edge_vert(body, faces, edges, vertices);
  for (int i = 0; i < edges.count(); ++i) {
    auto* e = static_cast<EDGE*>(edges[i]);
    if (e && e != v->edge() && (e->start() == v || e->end() == v)) result.push_back(e);
  }
  return result;
}

}  // namespace

EDGE* VERTEX::edge(int index) const {
  if (index < 0) return nullptr;
  if (index == 0) return edge_;
  std::vector<EDGE*> all = edges_at(this);
  return static_cast<size_t>(index) < all.size() ? all[index] : nullptr;
}

void sg_q_edges_around_vertex(VERTEX* vertex, ENTITY_LIST* edges) {
  if (!edges) return;
  for (EDGE* e : edges_at(vertex)) edges->add(e);
}

void sg_q_coedges_around_vertex(VERTEX* vertex, ENTITY_LIST* coedges) {
  if (!coedges) return;
  for (EDGE* e : edges_at(vertex)) {
    COEDGE* first = e->coedge();
    if (!first) continue;
    COEDGE* c = first;
    do {
      coedges->add(c);
      c = c->partner();
    } while (c && c != first);
  }
}
