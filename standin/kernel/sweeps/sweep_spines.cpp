// Auxiliary spines that turn a swept profile (from rail laws and twists)
// and the scale a second rail gives it.
#include "standin/kernel/sweeps/sweep_spines.h"

#include <BRepAdaptor_CompCurve.hxx>
#include <BRepAdaptor_Curve.hxx>
#include <BRepTools_WireExplorer.hxx>
#include <GCPnts_AbscissaPoint.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepGProp.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <GProp_GProps.hxx>
#include <GeomAPI_IntCS.hxx>
#include <GeomAPI_Interpolate.hxx>
#include <GeomAPI_ProjectPointOnCurve.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_Plane.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <Law_Interpol.hxx>
#include <TColgp_Array1OfPnt2d.hxx>
#include <TColgp_HArray1OfPnt.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <cmath>

#include "kernel/laws.h"
#include "kernel/topology.h"
#include "standin/kernel/model/occt_util.h"

namespace {
// Samples of an auxiliary spine along each path edge, and of a twist or a
// scale along the whole path.
constexpr int kEdgeSamples = 33;
constexpr int kPathSamples = 65;

bool finite(const vector& v) { return std::isfinite(v.x()) && std::isfinite(v.y()) && std::isfinite(v.z()); }
bool finite(const position& p) { return std::isfinite(p.x()) && std::isfinite(p.y()) && std::isfinite(p.z()); }
}  // namespace

gp_Pnt start_of(const TopoDS_Wire& w) {
  BRepAdaptor_CompCurve c(w);
  return c.Value(c.FirstParameter());
}

double wire_length(const TopoDS_Shape& w) {
  GProp_GProps g;
  BRepGProp::LinearProperties(w, g);
  return g.Mass();
}

TopoDS_Wire wire_between(const TopoDS_Wire& w, double s0, double s1) {
  BRepBuilderAPI_MakeWire out;
  double covered = 0;
  const double tol = 1e-9 * std::max(1.0, s1);
  for (BRepTools_WireExplorer x(w); x.More(); x.Next()) {
    const TopoDS_Edge& e = x.Current();
    if (BRep_Tool::Degenerated(e)) continue;
    BRepAdaptor_Curve c(e);
    const double length = GCPnts_AbscissaPoint::Length(c);
    const double a = std::max(s0 - covered, 0.0), b = std::min(s1 - covered, length);
    covered += length;
    if (b - a <= tol) continue;
    if (a <= tol && b >= length - tol) {
      out.Add(e);
      continue;
    }
    // Arc lengths run along the edge's own direction in the wire.
    const bool reversed = e.Orientation() == TopAbs_REVERSED;
    auto param = [&](double s) {
      GCPnts_AbscissaPoint at(c, reversed ? -s : s, reversed ? c.LastParameter() : c.FirstParameter());
      if (!at.IsDone()) raise_geometry_error(0);
      return at.Parameter();
    };
    double p = param(a), q = param(b);
    if (p > q) std::swap(p, q);
    double f = 0, l = 0;
    Handle(Geom_Curve) curve = BRep_Tool::Curve(e, f, l);
    if (curve.IsNull()) raise_geometry_error(0);
    BRepBuilderAPI_MakeEdge cut(curve, p, q);
    if (!cut.IsDone()) raise_geometry_error(0);
    TopoDS_Edge piece = cut.Edge();
    if (reversed) piece.Reverse();
    out.Add(piece);
    if (!out.IsDone()) raise_geometry_error(0);
  }
  if (!out.IsDone()) raise_geometry_error(0);
  return out.Wire();
}

double length_to_nearest(const TopoDS_Wire& w, const gp_Pnt& p) {
  double best = RealLast(), at = 0, covered = 0;
  for (BRepTools_WireExplorer x(w); x.More(); x.Next()) {
    const TopoDS_Edge& e = x.Current();
    if (BRep_Tool::Degenerated(e)) continue;
    BRepAdaptor_Curve c(e);
    const double f = c.FirstParameter(), l = c.LastParameter();
    const bool reversed = e.Orientation() == TopAbs_REVERSED;
    // Along the edge's direction in the wire, from its start.
    auto take = [&](double u) {
      const double d = p.Distance(c.Value(u));
      if (d >= best) return;
      best = d;
      at = covered + (reversed ? GCPnts_AbscissaPoint::Length(c, u, l) : GCPnts_AbscissaPoint::Length(c, f, u));
    };
    take(f);
    take(l);
    double cf = 0, cl = 0;
    Handle(Geom_Curve) curve = BRep_Tool::Curve(e, cf, cl);
    if (!curve.IsNull()) {
      GeomAPI_ProjectPointOnCurve near(p, curve, f, l);
      for (int i = 1; i <= near.NbPoints(); ++i) take(near.Parameter(i));
    }
    covered += GCPnts_AbscissaPoint::Length(c);
  }
  return at;
}

namespace {
// An edge through the points (a cubic interpolation), from the vertex
// given (made when null) to a new one.
TopoDS_Edge edge_through(const std::vector<gp_Pnt>& points, TopoDS_Vertex& from) {
  Handle(TColgp_HArray1OfPnt) pts = new TColgp_HArray1OfPnt(1, static_cast<int>(points.size()));
  for (size_t i = 0; i < points.size(); ++i) pts->SetValue(static_cast<int>(i) + 1, points[i]);
  GeomAPI_Interpolate fit(pts, Standard_False, 1e-9);
  fit.Perform();
  if (!fit.IsDone()) raise_geometry_error(0);
  BRep_Builder b;
  if (from.IsNull()) b.MakeVertex(from, points.front(), 1e-7);
  TopoDS_Vertex to;
  b.MakeVertex(to, points.back(), 1e-7);
  const Handle(Geom_BSplineCurve) c = fit.Curve();
  BRepBuilderAPI_MakeEdge e(c, from, to, c->FirstParameter(), c->LastParameter());
  if (!e.IsDone()) raise_geometry_error(0);
  from = to;
  return e.Edge();
}

// A wire through runs of points, a straight edge joining two runs that do
// not meet.
TopoDS_Wire wire_through(const std::vector<std::vector<gp_Pnt>>& runs) {
  BRepBuilderAPI_MakeWire w;
  TopoDS_Vertex at;
  for (const std::vector<gp_Pnt>& run : runs) {
    if (!at.IsNull() && BRep_Tool::Pnt(at).Distance(run.front()) > 1e-7) {
      TopoDS_Vertex gap;
      BRep_Builder().MakeVertex(gap, run.front(), 1e-7);
      BRepBuilderAPI_MakeEdge joint(at, gap);
      if (!joint.IsDone()) raise_geometry_error(0);
      w.Add(joint.Edge());
      at = gap;
    }
    w.Add(edge_through(run, at));
  }
  if (!w.IsDone()) raise_geometry_error(0);
  return w.Wire();
}

}  // namespace

// The auxiliary spine of rail laws: beside each path edge, at the offset
// along its law's direction, in chain order.
TopoDS_Wire rail_law_spine(const std::vector<path_edge>& path, const transf* t, const sweep_options& o,
                           double offset) {
  if (o.rail_law_count() != static_cast<int>(path.size())) raise_api_error(2);  // one law per edge
  std::vector<std::vector<gp_Pnt>> runs;
  for (size_t i = 0; i < path.size(); ++i) {
    law* l = o.rail_law(static_cast<int>(i));
    EDGE* edge = path[i].edge;
    if (!edge || !edge->geometry() || l->return_size() != 3) raise_api_error(2);
    const curve& c = edge->geometry()->equation();
    const double s = edge->start_param(), e = edge->end_param();
    std::vector<gp_Pnt> run;
    for (int k = 0; k < kEdgeSamples; ++k) {
      const double f = static_cast<double>(k) / (kEdgeSamples - 1);
      const double at = path[i].reversed ? e + (s - e) * f : s + (e - s) * f;
      double d[3] = {};
      l->evaluate(at, d);
      vector dir(d[0], d[1], d[2]);
      position p = c.eval_position(at);
      if (t) p = p * *t, dir = dir * *t;
      if (!finite(dir) || !finite(p) || dir.len() < get_resnor()) raise_api_error(2);
      run.push_back(to_occ(p + offset / dir.len() * dir));
    }
    runs.push_back(run);
  }
  return wire_through(runs);
}

// The auxiliary spine of a twist: beside the path at the offset, along the
// minimum-rotation frame turned by the twist in proportion to the length
// covered.
TopoDS_Wire twist_spine(const TopoDS_Wire& spine, double twist, double offset) {
  BRepAdaptor_CompCurve c(spine);
  const double t0 = c.FirstParameter(), t1 = c.LastParameter();
  std::vector<gp_Pnt> points(kPathSamples);
  std::vector<gp_Vec> tangents(kPathSamples);
  std::vector<double> lengths(kPathSamples, 0.0);
  for (int k = 0; k < kPathSamples; ++k) {
    // Just inside the ends of the range, so that the tangents are one-sided.
    const double at = t0 + (t1 - t0) * k / (kPathSamples - 1);
    c.D1(at, points[k], tangents[k]);
    if (tangents[k].Magnitude() < 1e-12) raise_geometry_error(0);
    tangents[k].Normalize();
    if (k) lengths[k] = lengths[k - 1] + points[k].Distance(points[k - 1]);
  }
  // A start normal across the first tangent.
  gp_Vec n = tangents[0].Crossed(std::fabs(tangents[0].Z()) < 0.9 ? gp_Vec(0, 0, 1) : gp_Vec(1, 0, 0));
  n.Normalize();
  std::vector<gp_Pnt> run;
  for (int k = 0; k < kPathSamples; ++k) {
    if (k) {  // double reflection carries the normal on
      const gp_Vec v1(points[k - 1], points[k]);
      const double c1 = v1.SquareMagnitude();
      if (c1 > 1e-24) {
        const gp_Vec rl = n - v1 * (2 * v1.Dot(n) / c1);
        const gp_Vec tl = tangents[k - 1] - v1 * (2 * v1.Dot(tangents[k - 1]) / c1);
        const gp_Vec v2 = tangents[k] - tl;
        const double c2 = v2.SquareMagnitude();
        n = c2 > 1e-24 ? rl - v2 * (2 * v2.Dot(rl) / c2) : rl;
        n.Normalize();
      }
    }
    const double angle = lengths.back() > 0 ? twist * lengths[k] / lengths.back() : 0.0;
    const gp_Vec turned = n * std::cos(angle) + tangents[k].Crossed(n) * std::sin(angle);
    run.push_back(points[k].Translated(turned * offset));
  }
  return wire_through({run});
}

// The scale of the profile along the path: the rail's distance from the
// path relative to its distance at the start, over the path's fraction.
std::vector<Handle(Geom_Curve)> rail_curves(const TopoDS_Wire& rail) {
  std::vector<Handle(Geom_Curve)> rails;
  for (TopExp_Explorer e(rail, TopAbs_EDGE); e.More(); e.Next()) {
    double f = 0, l = 0;
    Handle(Geom_Curve) c = BRep_Tool::Curve(TopoDS::Edge(e.Current()), f, l);
    if (!c.IsNull()) rails.push_back(new Geom_TrimmedCurve(c, f, l));
  }
  if (rails.empty()) raise_api_error(2);
  return rails;
}

// Where the path's normal plane at p meets the rail nearest p; the nearest
// point of the rail where it does not meet it.
gp_Pnt rail_point(const std::vector<Handle(Geom_Curve)>& rails, const gp_Pnt& p, const gp_Vec& tangent) {
  double d = RealLast();
  gp_Pnt best;
  auto take = [&](const gp_Pnt& q) {
    if (p.Distance(q) < d) d = p.Distance(q), best = q;
  };
  if (tangent.Magnitude() > 1e-12) {
    const Handle(Geom_Plane) normal = new Geom_Plane(p, gp_Dir(tangent));
    for (const Handle(Geom_Curve)& r : rails) {
      GeomAPI_IntCS meet(r, normal);
      for (int i = 1; meet.IsDone() && i <= meet.NbPoints(); ++i) take(meet.Point(i));
    }
  }
  if (d == RealLast())
    for (const Handle(Geom_Curve)& r : rails) {
      GeomAPI_ProjectPointOnCurve near(p, r);
      if (near.NbPoints() > 0) take(near.NearestPoint());
      take(r->Value(r->FirstParameter()));
      take(r->Value(r->LastParameter()));
    }
  return best;
}

Handle(Law_Function) rail_distance_law(const TopoDS_Wire& spine, const TopoDS_Wire& rail) {
  const std::vector<Handle(Geom_Curve)> rails = rail_curves(rail);
  BRepAdaptor_CompCurve c(spine);
  const double t0 = c.FirstParameter(), t1 = c.LastParameter();
  TColgp_Array1OfPnt2d samples(1, kPathSamples);
  double first = 0;
  for (int k = 0; k < kPathSamples; ++k) {
    const double f = static_cast<double>(k) / (kPathSamples - 1);
    gp_Pnt p;
    gp_Vec tangent;
    c.D1(t0 + (t1 - t0) * f, p, tangent);
    const double d = p.Distance(rail_point(rails, p, tangent));
    if (k == 0) first = d;
    if (!(first > get_resabs())) raise_api_error(2);  // a rail on the path
    samples.SetValue(k + 1, gp_Pnt2d(f, d / first));
  }
  Handle(Law_Interpol) law = new Law_Interpol;
  law->Set(samples);
  return law;
}

