// Edits of a body's shape that keep its entities: a vertex moved, an edge's
// parameter range set.
#include <BRepBuilderAPI_Copy.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <TopoDS.hxx>

#include "standin/kernel/model/body_rep.h"
#include "standin/kernel/geometry/geom_reps.h"
#include "standin/kernel/model/occt_util.h"

namespace {
// The body whose graph binds the entity now; null for an entity of none.
template <class T>
BODY* bound_body(const T* e, const std::vector<T*> graph_state::*table) {
  BODY* body = e->owning_body();
  if (!body) return nullptr;
  int slot = body_builder::slot_of(e);
  const std::vector<T*>& entities = rep_of(body).*table;
  return slot >= 0 && slot < static_cast<int>(entities.size()) && entities[slot] == e ? body : nullptr;
}

// Edits a fresh copy of the body's shape, so that sub-shapes other bodies or
// saved states share stay as they are, and binds the graph to the copy; the
// copy's history keeps every entity. Only the topology is copied: the edits
// set a vertex's point or an edge's range, data of the copied vertex and of
// the copied edge's curve records, and leave the curves and surfaces, which
// the copy shares, alone.
template <class F>
void edit_shape(BODY* body, F&& edit) {
  const TopoDS_Shape shape = rep_of(body).shape;
  sync_operation(
      body, shape, [&] { return BRepBuilderAPI_Copy(shape, Standard_False, Standard_False); },
      [&](BRepBuilderAPI_Copy& copy, TopoDS_Shape&) { edit(copy); });
}
}  // namespace

void APOINT::set_coords(const position& p) {
  if (vertex_ && bound_body(vertex_, &graph_state::vertices))
    move_vertex_in_shape(vertex_, p);
  else
    p_ = p;
}

void move_vertex_in_shape(VERTEX* vertex, const position& p) {
  BODY* body = vertex->owning_body();
  const TopoDS_Shape old = rep_of(body).vertex_map(body_builder::slot_of(vertex) + 1);
  edit_shape(body, [&](BRepBuilderAPI_Copy& copy) {
    TopoDS_Vertex v = TopoDS::Vertex(copy.ModifiedShape(old));
    BRep_Builder().UpdateVertex(v, to_occ(p), BRep_Tool::Tolerance(v));
  });
}

void set_edge_range_in_shape(EDGE* edge, double start, double end) {
  BODY* body = edge->owning_body();
  const TopoDS_Shape old = rep_of(body).edge_map(body_builder::slot_of(edge) + 1);
  edit_shape(body, [&](BRepBuilderAPI_Copy& copy) {
    BRep_Builder().Range(TopoDS::Edge(copy.ModifiedShape(old)), start, end);
  });
}

bool edge_in_shape(const EDGE* edge) { return bound_body(edge, &graph_state::edges) != nullptr; }
