// Direct edits of an edge's ends in its body's shape: a vertex made the
// edge's start or end (a new one joining the body), a vertex taken out of
// its edges. Each binds the body's graph to an edited copy of the shape,
// so that a roll-back finds the old shape as it was.
#include <BRepBuilderAPI_Copy.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <GeomAPI_ProjectPointOnCurve.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Iterator.hxx>
#include <vector>

#include "standin/kernel/model/body_rep.h"
#include "standin/kernel/geometry/geom_reps.h"
#include "standin/kernel/model/occt_util.h"

namespace {
bool vertex_in_shape(const VERTEX* v) {
  BODY* body = v->owning_body();
  if (!body) return false;
  int slot = body_builder::slot_of(v);
  const auto& vs = rep_of(body).vertices;
  return slot >= 0 && slot < static_cast<int>(vs.size()) && vs[slot] == v;
}

// The vertex uses of the edge with the orientation (FORWARD: its first end).
std::vector<TopoDS_Shape> uses(const TopoDS_Edge& forward_edge, TopAbs_Orientation which) {
  std::vector<TopoDS_Shape> found;
  for (TopoDS_Iterator it(forward_edge, Standard_False, Standard_False); it.More(); it.Next())
    if (it.Value().ShapeType() == TopAbs_VERTEX && it.Value().Orientation() == which) found.push_back(it.Value());
  return found;
}

// Edits a copy of the body's shape and binds the graph to it.
template <class F>
void edit_copy(BODY* body, F&& edit, const adopted_vertices* adopted = nullptr) {
  const TopoDS_Shape shape = rep_of(body).shape;
  TopoDS_Shape result;
  Handle(BRepTools_History) history;
  occt_guard([&] {
    BRepBuilderAPI_Copy copy(shape, Standard_False, Standard_False);
    if (!copy.IsDone()) raise_geometry_error(0);
    edit(copy);
    result = copy.Shape();
    TopTools_ListOfShape args;
    args.Append(shape);
    history = new BRepTools_History(args, copy);
  });
  sync_bodies(body, {body}, result, history, false, adopted);
}

// Puts vertex v at the edge's first (first_end) or second end in the shape.
void set_end_in_shape(EDGE* edge, VERTEX* v, bool first_end) {
  BODY* body = edge->owning_body();
  const BODY_REP& r = rep_of(body);
  const TopoDS_Shape old_edge = r.edge_map(body_builder::slot_of(edge) + 1);
  const bool own = vertex_in_shape(v);
  if (!own && v->owning_body()) raise_api_error(2);  // a vertex of another body
  if (!own && !v->geometry()) raise_api_error(2);
  const TopoDS_Shape old_vertex = own ? r.vertex_map(body_builder::slot_of(v) + 1) : TopoDS_Shape();
  TopoDS_Vertex fresh;
  if (!own) fresh = occt_guard([&] { return BRepBuilderAPI_MakeVertex(to_occ(v->geometry()->coords())).Vertex(); });
  const TopAbs_Orientation which = first_end ? TopAbs_FORWARD : TopAbs_REVERSED;
  const adopted_vertices adopted{{fresh, v}};
  edit_copy(
      body,
      [&](BRepBuilderAPI_Copy& copy) {
        TopoDS_Edge e = TopoDS::Edge(copy.ModifiedShape(old_edge).Oriented(TopAbs_FORWARD));
        TopoDS_Vertex put = own ? TopoDS::Vertex(copy.ModifiedShape(old_vertex)) : fresh;
        BRep_Builder b;
        e.Free(Standard_True);
        for (const TopoDS_Shape& s : uses(e, which)) b.Remove(e, s);
        put.Orientation(which);
        b.Add(e, put);
        // The vertex's parameter on the edge's curve, unless it closes the edge.
        double t0, t1;
        Handle(Geom_Curve) c = BRep_Tool::Curve(e, t0, t1);
        bool closes = false;
        for (TopoDS_Iterator it(e, Standard_False, Standard_False); it.More(); it.Next())
          if (it.Value().IsSame(put) && it.Value().Orientation() != which) closes = true;
        if (!c.IsNull() && !closes) {
          GeomAPI_ProjectPointOnCurve proj(BRep_Tool::Pnt(put), c);
          if (proj.NbPoints() > 0) b.UpdateVertex(put, proj.LowerDistanceParameter(), e, BRep_Tool::Tolerance(put));
        }
      },
      own ? nullptr : &adopted);
}
}  // namespace

VERTEX::VERTEX(APOINT* point) : point_(point) {}

void VERTEX::set_edge(EDGE* edge, bool) { edge_ = edge; }

void VERTEX::lose() {
  if (!vertex_in_shape(this) || owning_body()->is_lost()) {
    ENTITY::lose();
    return;
  }
  // Out of every edge of the body that uses it; the graph's re-binding then
  // ends the entity (undoably).
  BODY* body = owning_body();
  const TopoDS_Shape old_vertex = rep_of(body).vertex_map(body_builder::slot_of(this) + 1);
  edit_copy(body, [&](BRepBuilderAPI_Copy& copy) {
    const TopoDS_Shape v = copy.ModifiedShape(old_vertex);
    BRep_Builder b;
    for (TopExp_Explorer x(copy.Shape(), TopAbs_EDGE); x.More(); x.Next()) {
      TopoDS_Edge e = TopoDS::Edge(x.Current().Oriented(TopAbs_FORWARD));
      std::vector<TopoDS_Shape> gone;
      for (TopoDS_Iterator it(e, Standard_False, Standard_False); it.More(); it.Next())
        if (it.Value().IsSame(v)) gone.push_back(it.Value());
      if (gone.empty()) continue;
      e.Free(Standard_True);
      for (const TopoDS_Shape& s : gone) b.Remove(e, s);
    }
  });
}

void EDGE::set_start(VERTEX* vertex, bool, bool set_range) {
  if (vertex && vertex != start_) {
    if (edge_in_shape(this))
      set_end_in_shape(this, vertex, sense_ == FORWARD);
    else
      start_ = vertex;
  }
  if (set_range) set_param_range();
}

void EDGE::set_end(VERTEX* vertex, bool, bool set_range) {
  if (vertex && vertex != end_) {
    if (edge_in_shape(this))
      set_end_in_shape(this, vertex, sense_ != FORWARD);
    else
      end_ = vertex;
  }
  if (set_range) set_param_range();
}

curve& CURVE::equation_for_update() {
  if (!equation_) raise_api_error(2);
  return *equation_;
}
