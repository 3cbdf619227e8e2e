// Skins with tangents prescribed at their sections: the sections made
// compatible B-splines (one degree and knot vector), each column of poles
// interpolated across the sections with the tangents given there, so that
// the surface's derivative across the sections is the tangent wherever it is
// given.
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeSolid.hxx>
#include <BRepBuilderAPI_Sewing.hxx>
#include <BRepGProp.hxx>
#include <BRepLib_FindSurface.hxx>
#include <BRepTools_WireExplorer.hxx>
#include <BRep_Tool.hxx>
#include <GProp_GProps.hxx>
#include <GeomAPI_Interpolate.hxx>
#include <GeomConvert.hxx>
#include <GeomConvert_CompCurveToBSplineCurve.hxx>
#include <GeomFill_Profiler.hxx>
#include <GeomAdaptor_Surface.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <Precision.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColStd_Array2OfReal.hxx>
#include <TColStd_HArray1OfBoolean.hxx>
#include <TColStd_HArray1OfReal.hxx>
#include <TColgp_Array1OfVec.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <TColgp_HArray1OfPnt.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Solid.hxx>
#include <cmath>

#include "standin/kernel/model/occt_util.h"
#include "standin/kernel/sweeps/loft_shapes.h"

namespace {
// The B-spline curves of a section's edges, in the wire's order and
// direction.
std::vector<Handle(Geom_BSplineCurve)> edge_curves(const loft_section& s) {
  std::vector<Handle(Geom_BSplineCurve)> out;
  for (BRepTools_WireExplorer x(s.wire); x.More(); x.Next()) {
    double f = 0, l = 0;
    Handle(Geom_Curve) c = BRep_Tool::Curve(x.Current(), f, l);
    if (c.IsNull()) raise_api_error(2);
    Handle(Geom_BSplineCurve) b = GeomConvert::CurveToBSplineCurve(new Geom_TrimmedCurve(c, f, l));
    if (b->IsPeriodic()) b->SetNotPeriodic();
    if (x.Current().Orientation() == TopAbs_REVERSED) b->Reverse();
    out.push_back(b);
  }
  return out;
}

gp_Pnt centre_of(const loft_section& s) {
  if (s.point) return s.at;
  GProp_GProps g;
  BRepGProp::LinearProperties(s.wire, g);
  return g.CentreOfMass();
}
TopoDS_Face skin_face(const GeomFill_Profiler& profiler, int n, const Handle(TColStd_HArray1OfReal) & params,
                      const std::vector<std::optional<gp_Vec>>& tangents, const std::optional<gp_Vec>* point_normal,
                      const double* bulge, double covered);
}  // namespace

TopoDS_Shape interpolated_skin(const loft_request& r, const std::vector<std::optional<gp_Vec>>& tangents,
                               bool solid) {
  const int n = static_cast<int>(r.sections.size());
  // Point sections only at an end with a tangent plane, beside a wire.
  std::optional<gp_Vec> point_normal[2];
  for (int k = 0; k < n; ++k) {
    if (!r.sections[k].point) continue;
    const int end = k == 0 ? 0 : k == n - 1 ? 1 : -1;
    if (end < 0 || !r.point_normal[end] || r.sections[end == 0 ? 1 : n - 2].point) raise_topology_error(7);
    const int n_sections = n;
    const gp_Vec& n = *r.point_normal[end];
    if (n.Magnitude() > 1e-12) {
      point_normal[end] = n.Normalized();
    } else {
      // The plane of the section beside the point.
      BRepLib_FindSurface plane(r.sections[end == 0 ? 1 : n_sections - 2].wire, -1, Standard_True);
      if (!plane.Found()) raise_topology_error(5);
      point_normal[end] = gp_Vec(GeomAdaptor_Surface(plane.Surface()).Plane().Axis().Direction());
    }
  }
  std::vector<std::vector<Handle(Geom_BSplineCurve)>> curves(n);
  for (int k = 0; k < n; ++k)
    if (!r.sections[k].point) curves[k] = edge_curves(r.sections[k]);
  // A point section as its neighbour's curves shrunk to the point.
  for (int k : {0, n - 1}) {
    if (!r.sections[k].point) continue;
    for (const Handle(Geom_BSplineCurve)& c : curves[k == 0 ? 1 : n - 2]) {
      Handle(Geom_BSplineCurve) shrunk = Handle(Geom_BSplineCurve)::DownCast(c->Copy());
      for (int j = 1; j <= shrunk->NbPoles(); ++j) shrunk->SetPole(j, r.sections[k].at);
      curves[k].push_back(shrunk);
    }
  }
  for (const auto& c : curves)
    if (c.size() != curves.front().size()) raise_topology_error(7);  // edges not matched one to one

  // The sections' parameters across the skin: their centres' chord lengths.
  Handle(TColStd_HArray1OfReal) params = new TColStd_HArray1OfReal(1, n);
  double covered = 0;
  gp_Pnt before = centre_of(r.sections[0]);
  params->SetValue(1, 0);
  for (int k = 2; k <= n; ++k) {
    const gp_Pnt c = centre_of(r.sections[k - 1]);
    covered += before.Distance(c);
    before = c;
    params->SetValue(k, covered);
  }
  if (!(covered > Precision::Confusion())) raise_api_error(2);  // the sections lie on one another
  for (int k = 1; k <= n; ++k) params->SetValue(k, params->Value(k) / covered);

  BRepBuilderAPI_Sewing sew(1e-6);
  for (size_t e = 0; e < curves.front().size(); ++e) {
    GeomFill_Profiler profiler;
    for (int k = 0; k < n; ++k) profiler.AddCurve(curves[k][e]);
    profiler.Perform(Precision::Confusion());
    sew.Add(skin_face(profiler, n, params, tangents, point_normal, r.point_bulge, covered));
  }
  if (solid)
    for (const loft_section* end : {&r.sections.front(), &r.sections.back()}) {
      if (end->point) continue;
      BRepBuilderAPI_MakeFace cap(end->wire, Standard_True);
      if (!cap.IsDone()) raise_topology_error(5);
      sew.Add(cap.Face());
    }
  sew.Perform();
  TopoDS_Shape sewn = sew.SewedShape();
  if (sewn.ShapeType() == TopAbs_FACE) return sewn;
  TopExp_Explorer shell(sewn, TopAbs_SHELL);
  if (!shell.More()) raise_geometry_error(0);
  if (!solid) return shell.Current();
  BRepBuilderAPI_MakeSolid made(TopoDS::Shell(shell.Current()));
  if (!made.IsDone()) raise_geometry_error(0);
  return TopoDS_Shape(made.Solid());
}

namespace {
// The face of one edge of the sections, compatible in the profiler: each
// pole column interpolated across the sections with the tangents.
TopoDS_Face skin_face(const GeomFill_Profiler& profiler, int n, const Handle(TColStd_HArray1OfReal) & params,
                      const std::vector<std::optional<gp_Vec>>& tangents, const std::optional<gp_Vec>* point_normal,
                      const double* bulge, double covered) {
  const int poles = profiler.NbPoles();
  // The weights of every section's poles must agree: each column keeps one.
  std::vector<TColgp_Array1OfPnt> section_poles;
  TColStd_Array1OfReal weights(1, poles), others(1, poles);
  for (int k = 1; k <= n; ++k) {
    section_poles.emplace_back(1, poles);
    profiler.Poles(k, section_poles.back());
    profiler.Weights(k, k == 1 ? weights : others);
    for (int j = 1; k > 1 && j <= poles; ++j)
      if (std::fabs(others(j) - weights(j)) > 1e-9 * std::fabs(weights(j))) raise_topology_error(7);
  }

  // Each pole column through the sections with the tangents, scaled to the
  // parameter's range.
  TColgp_Array1OfVec slopes(1, n);
  Handle(TColStd_HArray1OfBoolean) given = new TColStd_HArray1OfBoolean(1, n, Standard_False);
  for (int k = 1; k <= n; ++k)
    if (tangents[k - 1]) {
      slopes.SetValue(k, *tangents[k - 1] * covered);
      given->SetValue(k, Standard_True);
    } else {
      slopes.SetValue(k, gp_Vec(0, 0, 0));
    }
  std::vector<Handle(Geom_BSplineCurve)> columns;
  for (int j = 1; j <= poles; ++j) {
    Handle(TColgp_HArray1OfPnt) points = new TColgp_HArray1OfPnt(1, n);
    for (int k = 1; k <= n; ++k) points->SetValue(k, section_poles[k - 1](j));
    // At a point end the column leaves (or meets) the point in its tangent
    // plane, towards its pole in the next section.
    for (int end = 0; end < 2; ++end) {
      if (!point_normal[end]) continue;
      const int at = end == 0 ? 1 : n, next = end == 0 ? 2 : n - 1;
      gp_Vec towards(points->Value(at), points->Value(next));
      towards -= *point_normal[end] * towards.Dot(*point_normal[end]);
      if (towards.Magnitude() < 1e-12) raise_geometry_error(0);  // a pole straight across the plane
      towards.Normalize();
      if (end == 1) towards.Reverse();
      slopes.SetValue(at, towards * (covered * bulge[end]));
      given->SetValue(at, Standard_True);
    }
    GeomAPI_Interpolate through(points, params, Standard_False, Precision::Confusion());
    through.Load(slopes, given, Standard_False);
    through.Perform();
    if (!through.IsDone()) raise_geometry_error(0);
    columns.push_back(through.Curve());
  }
  const Handle(Geom_BSplineCurve)& first = columns.front();
  for (const Handle(Geom_BSplineCurve)& c : columns)
    if (c->NbPoles() != first->NbPoles() || c->Degree() != first->Degree()) raise_geometry_error(0);

  TColgp_Array2OfPnt net(1, poles, 1, first->NbPoles());
  TColStd_Array2OfReal net_weights(1, poles, 1, first->NbPoles());
  for (int j = 1; j <= poles; ++j)
    for (int k = 1; k <= first->NbPoles(); ++k) {
      net.SetValue(j, k, columns[j - 1]->Pole(k));
      net_weights.SetValue(j, k, weights(j));
    }
  TColStd_Array1OfReal u_knots(1, profiler.NbKnots()), v_knots(1, first->NbKnots());
  TColStd_Array1OfInteger u_mults(1, profiler.NbKnots()), v_mults(1, first->NbKnots());
  profiler.KnotsAndMults(u_knots, u_mults);
  first->Knots(v_knots);
  first->Multiplicities(v_mults);
  Handle(Geom_BSplineSurface) surface = new Geom_BSplineSurface(net, net_weights, u_knots, v_knots, u_mults, v_mults,
                                                               profiler.Degree(), first->Degree());
  BRepBuilderAPI_MakeFace face(surface, Precision::Confusion());
  if (!face.IsDone()) raise_geometry_error(0);
  return face.Face();
}
}  // namespace
