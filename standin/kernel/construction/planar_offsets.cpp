// Offsets of planar wires over OCCT's planar offset, and helical springs
// as lines in a cylinder's parameter plane.
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepExtrema_DistShapeShape.hxx>
#include <BRepLib.hxx>
#include <BRepOffsetAPI_MakeOffset.hxx>
#include <BRepTools_WireExplorer.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <BRepAdaptor_Curve.hxx>
#include <Geom2d_Line.hxx>
#include <Geom_Circle.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <Precision.hxx>
#include <TopExp.hxx>
#include <Geom_CylindricalSurface.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Wire.hxx>
#include <cmath>
#include <gp_Pln.hxx>

#include "standin/kernel/model/body_rep.h"
#include "standin/kernel/geometry/geom_reps.h"
#include "kernel/offsets.h"
#include "standin/kernel/model/occt_util.h"
#include "standin/kernel/construction/wire_shapes.h"

namespace {
bool finite(const position& p) { return std::isfinite(p.x()) && std::isfinite(p.y()) && std::isfinite(p.z()); }

// The one wire of a wire body, in model coordinates.
TopoDS_Wire wire_of(BODY* body) {
  if (!body || !is_BODY(body)) raise_api_error(2);
  const TopoDS_Shape shape = model_shape(body);
  TopExp_Explorer x(shape, TopAbs_WIRE);
  if (!x.More()) raise_api_error(2);
  TopoDS_Wire w = TopoDS::Wire(x.Current());
  x.Next();
  if (x.More()) raise_api_error(2);
  return w;
}

// The offset of the wire by d with the join, before its side is checked.
TopoDS_Shape raw_offset(const TopoDS_Wire& whole, const gp_Dir& n, double d, GeomAbs_JoinType join) {
  const TopoDS_Wire wire = halved_closed_edge(whole);
  BRepOffsetAPI_MakeOffset offset;
  if (BRep_Tool::IsClosed(wire)) {
    // The face the wire bounds in its own plane, else in the normal's plane.
    TopoDS_Face face = BRepBuilderAPI_MakeFace(wire, Standard_True).Face();
    if (face.IsNull()) {
      TopExp_Explorer v(wire, TopAbs_VERTEX);
      BRepBuilderAPI_MakeFace in_plane(gp_Pln(BRep_Tool::Pnt(TopoDS::Vertex(v.Current())), n), wire, Standard_True);
      if (!in_plane.IsDone()) raise_geometry_error(0);
      face = in_plane.Face();
    }
    offset.Init(face, join);
  } else {
    offset.Init(join, Standard_True);
    offset.AddWire(wire);
  }
  offset.Perform(d);
  if (!offset.IsDone() || offset.Shape().IsNull()) raise_geometry_error(0);
  return offset.Shape();
}

// Whether the offset lies on the side T x N of the wire: nearer the point d
// along it from the wire's first edge's middle than the point d against it.
bool on_expected_side(const TopoDS_Wire& wire, const gp_Dir& n, double d, const TopoDS_Shape& result) {
  BRepAdaptor_Curve c(TopoDS::Edge(TopExp_Explorer(wire, TopAbs_EDGE).Current()));
  const double t = 0.5 * (c.FirstParameter() + c.LastParameter());
  gp_Pnt p;
  gp_Vec tangent;
  c.D1(t, p, tangent);
  if (c.Edge().Orientation() == TopAbs_REVERSED) tangent.Reverse();
  gp_Vec side = tangent.Crossed(gp_Vec(n));
  if (side.Magnitude() <= gp::Resolution()) return true;
  side.Normalize();
  auto distance_to = [&](const gp_Pnt& q) {
    BRepExtrema_DistShapeShape dist(BRepBuilderAPI_MakeVertex(q).Vertex(), result);
    return dist.IsDone() ? dist.Value() : 1e300;
  };
  return distance_to(p.Translated(side * d)) < distance_to(p.Translated(side * -d));
}

// Whether the edge is an arc OCCT put round a corner of the wire: a circle of
// the offset's radius about one of the wire's vertices that no edge of the
// wire is itself an arc about.
bool corner_arc(const TopoDS_Edge& e, const TopoDS_Wire& wire, double d) {
  double f = 0, l = 0;
  Handle(Geom_Curve) c = BRep_Tool::Curve(e, f, l);
  if (auto t = Handle(Geom_TrimmedCurve)::DownCast(c)) c = t->BasisCurve();
  Handle(Geom_Circle) circle = Handle(Geom_Circle)::DownCast(c);
  if (circle.IsNull() || std::abs(circle->Radius() - std::abs(d)) > Precision::Confusion()) return false;
  const gp_Pnt centre = circle->Location();
  bool at_vertex = false;
  for (TopExp_Explorer v(wire, TopAbs_VERTEX); v.More() && !at_vertex; v.Next())
    at_vertex = BRep_Tool::Pnt(TopoDS::Vertex(v.Current())).Distance(centre) <= Precision::Confusion();
  if (!at_vertex) return false;
  for (TopExp_Explorer x(wire, TopAbs_EDGE); x.More(); x.Next()) {
    Handle(Geom_Curve) own = BRep_Tool::Curve(TopoDS::Edge(x.Current()), f, l);
    if (auto t = Handle(Geom_TrimmedCurve)::DownCast(own)) own = t->BasisCurve();
    auto own_circle = Handle(Geom_Circle)::DownCast(own);
    if (!own_circle.IsNull() && own_circle->Location().Distance(centre) <= Precision::Confusion()) return false;
  }
  return true;
}

// The offset with each corner arc replaced by the straight line between its
// ends (a chamfer joint), the other edges kept.
TopoDS_Shape chamfered(const TopoDS_Shape& offset, const TopoDS_Wire& wire, double d) {
  TopoDS_Compound wires;
  BRep_Builder build;
  build.MakeCompound(wires);
  int count = 0;
  TopoDS_Wire last;
  for (TopExp_Explorer x(offset, TopAbs_WIRE); x.More(); x.Next()) {
    BRepBuilderAPI_MakeWire rebuilt;
    for (BRepTools_WireExplorer e(TopoDS::Wire(x.Current())); e.More(); e.Next()) {
      const TopoDS_Edge& edge = e.Current();
      if (!corner_arc(edge, wire, d)) {
        rebuilt.Add(edge);
        continue;
      }
      TopoDS_Vertex first, second;
      TopExp::Vertices(edge, first, second, Standard_True);  // in the wire's direction
      BRepBuilderAPI_MakeEdge line(first, second);
      if (!line.IsDone()) raise_geometry_error(0);
      rebuilt.Add(line.Edge());
    }
    if (!rebuilt.IsDone()) raise_geometry_error(0);
    last = rebuilt.Wire();
    build.Add(wires, last);
    ++count;
  }
  if (count == 0) raise_geometry_error(0);
  return count == 1 ? TopoDS_Shape(last) : TopoDS_Shape(wires);
}

BODY* offset_wire(BODY* wire, const unit_vector& normal, double distance, int closure) {
  if (!std::isfinite(distance) || distance == 0) raise_api_error(2);
  if (closure != gap_extend && closure != gap_arc && closure != gap_straight) raise_api_error(2);
  const TopoDS_Wire w = wire_of(wire);
  // OCCT's extended joints go wrong on open wires: those are joined by arcs.
  // Straight joints are the arcs' chords.
  const GeomAbs_JoinType join =
      closure != gap_extend || !BRep_Tool::IsClosed(w) ? GeomAbs_Arc : GeomAbs_Intersection;
  TopoDS_Shape result = occt_guard([&] {
    const gp_Dir n(to_occ(normal));
    TopoDS_Shape r = raw_offset(w, n, distance, join);

    // OCCT's side follows the plane it finds; the stated side is T x N.
    if (!on_expected_side(w, n, distance, r)) r = raw_offset(w, n, -distance, join);
    if (!on_expected_side(w, n, distance, r)) raise_geometry_error(0);
    if (closure == gap_straight) r = chamfered(r, w, distance);
    return r;
  });
  return make_body(result, false);
}
}  // namespace

// A wire of one closed edge as two halves (OCCT's offset cannot take the
// edge whole); any other wire as it is.
TopoDS_Wire halved_closed_edge(const TopoDS_Wire& wire) {
  TopExp_Explorer x(wire, TopAbs_EDGE);
  const TopoDS_Edge e = TopoDS::Edge(x.Current());
  x.Next();
  if (x.More() || !BRep_Tool::IsClosed(e)) return wire;
  double f = 0, l = 0;
  Handle(Geom_Curve) c = BRep_Tool::Curve(e, f, l);
  if (c.IsNull()) return wire;
  const double m = 0.5 * (f + l);
  BRepBuilderAPI_MakeEdge first(c, f, m);
  BRepBuilderAPI_MakeEdge second(c, first.Vertex2(), first.Vertex1(), m, l);
  BRepBuilderAPI_MakeWire both(first.Edge(), second.Edge());
  if (!both.IsDone()) raise_geometry_error(0);
  TopoDS_Wire w = both.Wire();
  if (e.Orientation() == TopAbs_REVERSED) w.Reverse();
  return w;
}

outcome QVR_OFFSET_PLANAR_WIRE::compute(double distance, BODY*& offset) {
  offset = nullptr;
  return api_call("QVR_OFFSET_PLANAR_WIRE::compute", bb_normal,
                  [&] { offset = offset_wire(wire_, normal_, distance, closure_); });
}

outcome api_offset_planar_wire(BODY* wire, double distance, const unit_vector& normal, BODY*& offset) {
  offset = nullptr;
  return api_call("api_offset_planar_wire", bb_normal,
                  [&] { offset = offset_wire(wire, normal, distance, gap_extend); });
}

outcome api_edge_spring_taper(const position& axis_point, const unit_vector& axis_direction,
                              const position& start_point, double thread_distance, int right_handed,
                              int helix_count, const double* turns, const double* rotation_angles,
                              const double* taper_angles, const double* transition_heights, EDGE*& spring) {
  spring = nullptr;
  return api_call("api_edge_spring_taper", bb_normal, [&] {
    if (!turns || !rotation_angles || !taper_angles || !transition_heights || helix_count < 1) raise_api_error(2);
    if (!finite(axis_point) || !finite(start_point) || !std::isfinite(thread_distance) || !(thread_distance > 0))
      raise_api_error(2);
    const vector dir(axis_direction.x(), axis_direction.y(), axis_direction.z());
    if (!(dir.len() > 0.5)) raise_api_error(2);
    double total_turns = 0;
    const double angle = rotation_angles[0];
    for (int i = 0; i < helix_count; ++i) {
      if (!std::isfinite(turns[i]) || !(turns[i] > 0) || !std::isfinite(rotation_angles[i])) raise_api_error(2);
      if (taper_angles[i] != 0 || transition_heights[i] != 0) raise_geometry_error(0);
      total_turns += turns[i];
    }
    const vector off = start_point - axis_point;
    const double height = off % dir;
    const vector radial = off - height * dir;
    const double radius = radial.len();
    if (radius <= get_resabs()) raise_api_error(2);
    TopoDS_Edge edge = occt_guard([&] {
      // The cylinder's u turns counter-clockwise about its axis; v runs along it.
      gp_Ax3 frame(to_occ(axis_point + height * dir), gp_Dir(to_occ(dir)), gp_Dir(to_occ(radial)));
      Handle(Geom_CylindricalSurface) cylinder = new Geom_CylindricalSurface(frame, radius);
      const double two_pi = 2 * M_PI;
      const double du = right_handed ? two_pi : -two_pi;
      const gp_Dir2d line_dir(du, thread_distance);
      Handle(Geom2d_Line) line = new Geom2d_Line(gp_Pnt2d(angle, 0), line_dir);
      // Sections at one pitch run on along one line.
      const double length = total_turns * std::hypot(two_pi, thread_distance);
      BRepBuilderAPI_MakeEdge make(line, cylinder, 0, length);
      if (!make.IsDone()) raise_geometry_error(0);
      TopoDS_Edge e = make.Edge();
      if (!BRepLib::BuildCurves3d(e, 1e-9, GeomAbs_C2, 14, 200)) raise_geometry_error(0);
      return e;
    });
    spring = make_edge_wire_body(edge);
  });
}
