// Wires and edges: line edges, kernel wires of lines and bulge arcs, wires
// joined from edges, edge copies, curve copies of edges and edges over
// curves, and an edge's sense along its curve.
#include <BRepBuilderAPI_Copy.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRep_Builder.hxx>
#include <GC_MakeArcOfCircle.hxx>
#include <Geom_Line.hxx>
#include <Precision.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <cmath>
#include <gp_Lin.hxx>
#include <set>
#include <vector>

#include "standin/kernel/model/body_rep.h"
#include "standin/kernel/geometry/geom_reps.h"
#include "kernel/api.h"
#include "standin/kernel/model/occt_util.h"

// Turns points, curves and existing edges into wire bodies through OCCT, and edges back into
// curves. The API functions clear their output before any checking and do their work inside
// api_call, which turns a raised error into a failed outcome; the OCCT steps run inside
// occt_guard. Both makers of wires from edges share join_edges, which checks its whole input
// before it changes a body. A change of sense rebinds the owning body to a copied shape.
void fold_body_transform(BODY* body);  // transforms.cpp

namespace {
bool finite(const position& p) { return std::isfinite(p.x()) && std::isfinite(p.y()) && std::isfinite(p.z()); }
bool finite(const vector& v) { return std::isfinite(v.x()) && std::isfinite(v.y()) && std::isfinite(v.z()); }

// Codes as join_edges raises them: 0 no edges, 1 a null edge, 2 a repeated edge, 3 an edge that
// does not meet the wire so far, 4 an edge that is not alone in a wire body, 5 another failure to
// add.
[[noreturn]] void ewire_error(int code) { sys_error(get_constrct_ewire_errmod().message_code(code)); }

bool one_edge_wire_body(const BODY* b) {
  const BODY_REP& r = rep_of(b);
  return !b->lump() && r.edges.size() == 1 && r.edges[0];
}

// The compound refers to the shape without copying it, so its edges remain the same ones that the
// history names.
TopoDS_Compound compound_of(const TopoDS_Shape& s) {
  TopoDS_Compound c;
  BRep_Builder b;
  b.MakeCompound(c);
  b.Add(c, s);
  return c;
}

}  // namespace

outcome api_mk_ed_line(const position& start, const position& end, EDGE*& line) {
  line = nullptr;
  return api_call("api_mk_ed_line", bb_normal, [&] {
    // Coincident ends give an argument error here; OCCT would refuse the zero-length line only
    // later, as a geometry error.
    if (!finite(start) || !finite(end) || same_point(start, end)) raise_api_error(2);
    TopoDS_Edge e = occt_guard([&] {
      BRepBuilderAPI_MakeEdge make(to_occ(start), to_occ(end));
      if (!make.IsDone()) raise_geometry_error(0);
      return make.Edge();
    });
    line = make_edge_wire_body(e);
  });
}

outcome api_mk_ed_ray(const position& start, const unit_vector& direction, EDGE*& ray) {
  ray = nullptr;
  return api_call("api_mk_ed_ray", bb_normal, [&] {
    // A unit_vector can be zero, and gp_Dir throws on a zero direction, so this check comes before
    // the line is built.
    if (!finite(start) || !finite(direction) || direction.is_zero(get_resnor())) raise_api_error(2);
    TopoDS_Edge e = occt_guard([&] {
      // The line starts at the given point with a unit direction, so the parameter is the distance
      // from the start. The infinite upper bound gives the edge no end vertex.
      BRepBuilderAPI_MakeEdge make(gp_Lin(to_occ(start), gp_Dir(to_occ(direction))), 0, Precision::Infinite());
      if (!make.IsDone()) raise_geometry_error(0);
      return make.Edge();
    });
    ray = make_edge_wire_body(e);
  });
}

outcome api_make_kwire(BODY* body_to_extend, const unit_vector& normal, int count, const position* points,
                       const double* bulges, BODY*& wire) {
  wire = nullptr;
  return api_call("api_make_kwire", bb_normal, [&] {
    // Extending an existing body is refused; the wire gets a body of its own.
    if (body_to_extend) raise_topology_error(7);
    if (count < 2 || !points || !finite(normal) || normal.is_zero(get_resnor())) raise_api_error(2);
    for (int i = 0; i < count; ++i) {
      // Bulges may be null, which makes every segment straight. Otherwise the array needs one
      // entry for each point: the last is checked too, though count points have only count - 1
      // segments.
      if (!finite(points[i]) || (bulges && !std::isfinite(bulges[i]))) raise_api_error(2);
      if (i > 0 && same_point(points[i], points[i - 1])) raise_api_error(2);
    }
    const bool closed = count > 2 && same_point(points[0], points[count - 1]);
    TopoDS_Shape shape = occt_guard([&] {
      std::vector<TopoDS_Vertex> vertices;
      // A closed wire reuses the first vertex for its last point, so the ends meet in one shared
      // vertex and not in two at the same place.
      for (int i = 0; i < count; ++i)
        vertices.push_back(closed && i == count - 1 ? vertices.front()
                                                    : BRepBuilderAPI_MakeVertex(to_occ(points[i])).Vertex());
      BRepBuilderAPI_MakeWire make;
      for (int i = 0; i + 1 < count; ++i) {
        const position& p0 = points[i];
        const position& p1 = points[i + 1];
        const double bulge = bulges ? bulges[i] : 0;
        TopoDS_Edge edge;
        if (std::fabs(bulge) <= get_resabs()) {
          edge = BRepBuilderAPI_MakeEdge(vertices[i], vertices[i + 1]).Edge();
        } else {
          vector chord = p1 - p0;
          const double length = chord.len();
          // The dot product with the unit normal is the chord's rise out of the plane as a
          // distance: a chord of (1,0,1) against z gives 1 and is refused. Straight segments are
          // not held to this.
          if (std::fabs(chord % normal) > get_resabs()) raise_api_error(2);  // an arc lies in the normal's plane
          // The arc's middle lies off the chord's middle by the sagitta,
          // to the right of the chord for a counter-clockwise arc.
          vector left = normalise(normal * chord);
          // Bulge times half the chord length is the sagitta. From (1,0) to (-1,0) about z with
          // bulge 1, the length is 2 and left is (0,-1), so the middle is (0,0) - 1 * (0,-1) =
          // (0,1), a half circle. A negative bulge puts the middle on the other side.
          position middle = p0 + 0.5 * chord - (bulge * length / 2) * left;
          // The arc runs from p0 through the middle to p1, so its parameters rise in the order of
          // the two vertices passed below.
          GC_MakeArcOfCircle arc(to_occ(p0), to_occ(middle), to_occ(p1));
          if (!arc.IsDone()) raise_geometry_error(0);
          BRepBuilderAPI_MakeEdge e(arc.Value(), vertices[i], vertices[i + 1]);
          if (!e.IsDone()) raise_geometry_error(0);
          edge = e.Edge();
        }
        make.Add(edge);
        if (!make.IsDone()) raise_geometry_error(0);
      }
      return TopoDS_Shape(make.Wire());
    });
    wire = make_body(shape, false);
  });
}

namespace {
// The edges joined into one wire in the first edge's body, which the other
// edges' bodies give their edges to and then end.
BODY* join_edges(int count, EDGE* const* edges) {
  if (count < 1 || !edges) ewire_error(0);
  std::set<EDGE*> seen;
  std::vector<BODY*> bodies;
  for (int i = 0; i < count; ++i) {
    EDGE* e = edges[i];
    if (!e) ewire_error(1);
    if (!is_EDGE(e) || !e->owning_body()) raise_api_error(2);
    if (!seen.insert(e).second) ewire_error(2);
    // The body must hold nothing but this edge, because the join takes the edge out and ends all
    // the bodies but the first.
    if (!one_edge_wire_body(e->owning_body())) ewire_error(4);
    bodies.push_back(e->owning_body());
  }
  // Transforms are folded in before the shapes are read below, so that the ends of edges from
  // different bodies are compared in one space.
  for (BODY* b : bodies) fold_body_transform(b);
  Handle(BRepTools_History) history = new BRepTools_History;
  TopoDS_Shape shape = occt_guard([&] {
    BRepBuilderAPI_MakeWire make;
    for (int i = 0; i < count; ++i) {
      const TopoDS_Edge& old = bound_shape(edges[i]);
      // The order of the edges matters, since each must touch the wire built so far. Spans 0-1,
      // 2-3, 1-2 fail at the second edge, though together they would form a chain.
      make.Add(old);
      if (make.Error() == BRepBuilderAPI_DisconnectedWire) ewire_error(3);
      if (!make.IsDone()) ewire_error(5);
      // Where ends coincide without sharing a vertex, OCCT adds a rebuilt edge that uses the
      // wire's vertex. Recording it in the history lets the EDGE entity follow its new shape.
      if (!make.Edge().IsSame(old)) history->AddModified(old, make.Edge());
    }
    return TopoDS_Shape(compound_of(make.Wire()));
  });
  sync_bodies(bodies[0], bodies, shape, history);
  // The other bodies end only after the sync has moved their edges to the first one.
  for (size_t i = 1; i < bodies.size(); ++i) bodies[i]->lose();
  return bodies[0];
}
}  // namespace

outcome api_make_ewire(int count, EDGE* const* edges, BODY*& wire, void* options) {
  wire = nullptr;
  return api_call("api_make_ewire", bb_normal, [&] {
    // No options are supported, so a non-null pointer is refused, not ignored.
    if (options) raise_topology_error(7);
    wire = join_edges(count, edges);
  });
}

outcome QVR_CONSTRUCT::wire_from_edges(int count, EDGE* const* edges, BODY*& wire, bool) {
  wire = nullptr;
  return api_call("QVR_CONSTRUCT::wire_from_edges", bb_normal, [&] { wire = join_edges(count, edges); });
}

outcome api_edge(EDGE* edge, EDGE*& copy) {
  copy = nullptr;
  return api_call("api_edge", bb_normal, [&] {
    if (!edge) raise_api_error(1);
    if (!is_EDGE(edge) || !edge->owning_body()) raise_api_error(2);
    TopoDS_Edge copied = occt_guard([&] {
      // The geometry is copied as well as the topology, so the new edge shares no curve with the
      // old one; the mesh is left out.
      BRepBuilderAPI_Copy op(model_shape(edge->owning_body(), bound_shape(edge)), Standard_True, Standard_False);
      return TopoDS::Edge(op.Shape());
    });
    copy = make_edge_wire_body(copied);
    if (edge->sense() == REVERSED) copy->set_sense(REVERSED);
  });
}

outcome QVR_MAKE_CURVE::from_edge(EDGE* edge, bool, curve*& copy) {
  copy = nullptr;
  return api_call("QVR_MAKE_CURVE::from_edge", bb_none, [&] {
    if (!edge) raise_api_error(1);
    if (!is_EDGE(edge) || !edge->owning_body()) raise_api_error(2);
    CURVE* c = edge->geometry();
    // An edge without geometry succeeds with a null copy, so callers must test the pointer even
    // when the outcome is good.
    if (!c) return;
    BODY* body = edge->owning_body();
    const transf* t = body->transform() ? &body->transform()->transform() : nullptr;
    copy = c->equation().make_copy(t);
    // With a scaling of 2, a straight's range of 1 to 3 becomes 2 to 6, while an ellipse's range
    // of angles stays as it is.
    interval range = edge->param_range();
    // A straight's parameters are lengths: a scaling stretches them.
    if (t && copy->type() == straight_type) range = interval(range.start_pt() * t->scaling(), range.end_pt() * t->scaling());
    copy->limit(range);
  });
}

outcome QVR_CONSTRUCT::edge_from_curve(const curve& crv, EDGE*& edge, const interval* range, int flag) {
  edge = nullptr;
  return api_call("QVR_CONSTRUCT::edge_from_curve", bb_normal, [&] {
    if (flag != 0) raise_topology_error(7);
    // Without a range the curve's own subset is used. Either must be finite and longer than zero,
    // so an unbounded line needs an explicit range.
    interval r = range ? *range : crv.subset_range();
    if (r.empty() || !std::isfinite(r.start_pt()) || !std::isfinite(r.end_pt()) || r.length() <= 0)
      raise_api_error(2);
    TopoDS_Edge e = occt_guard([&] {
      BRepBuilderAPI_MakeEdge make(occ_curve_copy(crv), r.start_pt(), r.end_pt());
      if (!make.IsDone()) raise_geometry_error(0);
      return make.Edge();
    });
    edge = make_edge_wire_body(e);
  });
}

void EDGE::set_sense(REVBIT sense, bool) {
  if (sense == sense_) return;
  // An edge not yet in a shape has nothing to rebind, so the field alone carries its sense.
  if (!edge_in_shape(this)) {
    sense_ = sense;
    return;
  }
  // The graph is bound to a copy of the shape's topology with the new sense
  // recorded on the copy of this edge; the old shape keeps the old one for
  // a roll-back.
  BODY* body = owning_body();
  sense_ = sense;
  sense_bound_ = true;
  // Held by value, so the old shape stays alive while the body is bound to the new one.
  const TopoDS_Shape shape = rep_of(body).shape;
  sync_operation(body, shape, [&] { return BRepBuilderAPI_Copy(shape, Standard_False, Standard_False); });
}
