// Changes made in place to the B-spline of an edge's curve equation,
// written through to the edge in its body's shape: the edge's curve, its
// range (the B-spline's whole range) and its vertices at the ends. A
// roll-back puts curve, range and vertex points back and drops the edge's
// geometry entity, which is then made again from the shape.
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Iterator.hxx>
#include <unordered_map>
#include <vector>

#include "standin/kernel/model/body_rep.h"
#include "standin/kernel/model/bulletins.h"
#include "standin/kernel/model/entity_store.h"
#include "standin/kernel/geometry/geom_reps.h"
#include "kernel/curves.h"
#include "standin/kernel/model/occt_util.h"

namespace {
std::unordered_map<const bs3_curve_def*, EDGE*>& owners() {
  static auto* map = new std::unordered_map<const bs3_curve_def*, EDGE*>;
  return *map;
}
}  // namespace

struct spline_write_through : bulletin_change {
  struct vertex_state {
    TopoDS_Vertex shape;
    gp_Pnt point;
    APOINT* apoint;
    position coords;
  };
  EDGE* edge;
  TopoDS_Edge shape;
  Handle(Geom_Curve) old_curve;
  double t0 = 0, t1 = 0;
  interval old_range;  // the graph's
  std::vector<vertex_state> vertices;

  void rollback() override {
    BRep_Builder b;
    b.UpdateEdge(shape, old_curve, BRep_Tool::Tolerance(shape));
    b.Range(shape, t0, t1);
    edge->range_ = old_range;
    for (vertex_state& v : vertices) {
      b.UpdateVertex(v.shape, v.point, BRep_Tool::Tolerance(v.shape));
      if (v.apoint) v.apoint->p_ = v.coords;
    }
    drop_geometry(edge);
  }

  static void drop_geometry(EDGE* e) {
    if (e->geometry_) entity_store::destroy(e->geometry_);
    e->geometry_ = nullptr;
  }

  // The graph's vertex bound to the shape's vertex.
  static VERTEX* vertex_of(BODY* body, const TopoDS_Shape& v) {
    const BODY_REP& r = rep_of(body);
    const int i = r.vertex_map.FindIndex(v);
    return i > 0 && i <= static_cast<int>(r.vertices.size()) ? r.vertices[static_cast<size_t>(i - 1)] : nullptr;
  }

  // Writes the B-spline through when it is still the edge's curve equation.
  static void write_if_equation(EDGE* e, bs3_curve cur) {
    CURVE* g = e->geometry_;
    if (!g || g->equation().type() != intcurve_type || static_cast<const intcurve&>(g->equation()).cur() != cur)
      return;
    write(e, cur->rep().c);
  }

  static void write(EDGE* e, const Handle(Geom_BSplineCurve) & spline) {
    auto* change = new spline_write_through;
    change->edge = e;
    change->shape = bound_shape(e);
    try {
      occt_guard([&] {
        TopoDS_Edge& s = change->shape;
        change->old_curve = BRep_Tool::Curve(s, change->t0, change->t1);
        Handle(Geom_BSplineCurve) put = Handle(Geom_BSplineCurve)::DownCast(spline->Copy());
        const double first = put->FirstParameter(), last = put->LastParameter();
        BRep_Builder b;
        s.Locked(Standard_False);
        b.UpdateEdge(s, put, BRep_Tool::Tolerance(s));
        b.Range(s, first, last);
        change->old_range = e->range_;
        e->range_ = interval(first, last);
        TopoDS_Edge forward = TopoDS::Edge(s.Oriented(TopAbs_FORWARD));
        for (TopoDS_Iterator it(forward, Standard_False, Standard_False); it.More(); it.Next()) {
          if (it.Value().ShapeType() != TopAbs_VERTEX) continue;
          TopoDS_Vertex v = TopoDS::Vertex(it.Value());
          const bool at_first = v.Orientation() == TopAbs_FORWARD;
          const gp_Pnt p = put->Value(at_first ? first : last);
          VERTEX* graph = vertex_of(e->owning_body(), v);
          APOINT* point = graph ? graph->geometry() : nullptr;
          change->vertices.push_back({v, BRep_Tool::Pnt(v), point, point ? point->coords() : position()});
          // A closed edge's one vertex stays at the start.
          bool closes = false;
          for (TopoDS_Iterator jt(forward, Standard_False, Standard_False); jt.More(); jt.Next())
            if (jt.Value().IsSame(v) && jt.Value().Orientation() != v.Orientation()) closes = true;
          const gp_Pnt at = closes ? put->Value(first) : p;
          v.Locked(Standard_False);
          b.UpdateVertex(v, at, BRep_Tool::Tolerance(v));
          b.UpdateVertex(v, at_first ? first : last, s, BRep_Tool::Tolerance(v));
          if (point) point->p_ = from_occ(at);
        }
      });
    } catch (...) {
      delete change;
      throw;
    }
    bulletin_log::add(e, e, change);
    // The equation spans the whole B-spline now.
    if (e->geometry_) e->geometry_->equation_for_update().unlimit();
  }
};

void note_edge_spline(bs3_curve cur, EDGE* edge) {
  if (cur) owners()[cur] = edge;
}

void forget_edge_spline(const bs3_curve_def* cur) { owners().erase(cur); }

EDGE* spline_edge(bs3_curve cur) {
  auto it = owners().find(cur);
  return it == owners().end() ? nullptr : it->second;
}

void spline_changed(bs3_curve cur) {
  EDGE* edge = cur ? spline_edge(cur) : nullptr;
  if (edge && edge_in_shape(edge)) spline_write_through::write_if_equation(edge, cur);
}
