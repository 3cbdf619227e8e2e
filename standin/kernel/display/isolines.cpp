// Iso-parameter lines of faces, trimmed to the face with OCCT's hatcher.
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepTools.hxx>
#include <BRep_Tool.hxx>
#include <Geom2dAdaptor_Curve.hxx>
#include <Geom2dHatch_Hatcher.hxx>
#include <Geom2dHatch_Intersector.hxx>
#include <Geom2d_Line.hxx>
#include <Geom2d_TrimmedCurve.hxx>
#include <GeomAdaptor_Surface.hxx>
#include <Geom_Surface.hxx>
#include <HatchGen_Domain.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <algorithm>
#include <cmath>
#include <vector>

#include "standin/kernel/model/api_call.h"
#include "standin/kernel/model/body_rep.h"
#include "kernel/api.h"
#include "kernel/display_curves.h"

namespace {

struct iso_request {
  bool along_u;  // a line of constant u
  double value;
  double hatch_shift = 0;  // a line on the face's seam is trimmed just inside it
};

TopoDS_Face model_face(FACE* face, const transf& t) {
  if (!face) raise_topology_error(0);
  if (!is_FACE(face) || !face->owning_body()) raise_topology_error(1);
  TopoDS_Shape s = model_shape(face->owning_body(), bound_shape(face));
  if (!t.identity()) s = s.Moved(TopLoc_Location(to_occ(t)));
  return TopoDS::Face(s);
}

// The pieces of each requested line inside the face, as new edges.
void make_isolines(const TopoDS_Face& face, const std::vector<iso_request>& lines, ENTITY_LIST* edges) {
  std::vector<TopoDS_Edge> made;
  occt_guard([&] {
    const TopoDS_Face forward = TopoDS::Face(face.Oriented(TopAbs_FORWARD));
    Handle(Geom_Surface) surface = BRep_Tool::Surface(forward);
    double u0, u1, v0, v1;
    BRepTools::UVBounds(forward, u0, u1, v0, v1);
    const double tol = 1e-9;
    Geom2dHatch_Intersector intersector(tol, tol);
    Geom2dHatch_Hatcher hatcher(intersector, tol, tol, true, false);
    for (TopExp_Explorer x(forward, TopAbs_EDGE); x.More(); x.Next()) {
      const TopoDS_Edge& e = TopoDS::Edge(x.Current());
      if (e.Orientation() != TopAbs_FORWARD && e.Orientation() != TopAbs_REVERSED) continue;
      double f, l;
      Handle(Geom2d_Curve) pc = BRep_Tool::CurveOnSurface(e, forward, f, l);
      if (pc.IsNull() || f == l) continue;
      hatcher.AddElement(Geom2dAdaptor_Curve(new Geom2d_TrimmedCurve(pc, f, l)), e.Orientation());
    }
    std::vector<int> ids;
    for (const iso_request& r : lines) {
      const double at = r.value + r.hatch_shift;
      Handle(Geom2d_Line) line = r.along_u ? new Geom2d_Line(gp_Pnt2d(at, 0), gp_Dir2d(0, 1))
                                           : new Geom2d_Line(gp_Pnt2d(0, at), gp_Dir2d(1, 0));
      ids.push_back(hatcher.AddHatching(Geom2dAdaptor_Curve(line)));
    }
    hatcher.Trim();
    for (size_t i = 0; i < lines.size(); ++i) {
      const int id = ids[i];
      hatcher.ComputeDomains(id);
      if (!hatcher.IsDone(id)) continue;
      const bool along_u = lines[i].along_u;
      const double lo = along_u ? v0 : u0, hi = along_u ? v1 : u1;
      Handle(Geom_Curve) iso = along_u ? surface->UIso(lines[i].value) : surface->VIso(lines[i].value);
      for (int d = 1; d <= hatcher.NbDomains(id); ++d) {
        const HatchGen_Domain& dom = hatcher.Domain(id, d);
        const double a = dom.HasFirstPoint() ? dom.FirstPoint().Parameter() : lo;
        const double b = dom.HasSecondPoint() ? dom.SecondPoint().Parameter() : hi;
        if (b - a <= tol) continue;
        BRepBuilderAPI_MakeEdge edge(iso, a, b);
        if (edge.IsDone()) made.push_back(edge.Edge());
      }
    }
  });
  for (const TopoDS_Edge& e : made) edges->add(make_edge_wire_body(e));
}

// A line on an end of the face's parameter range (its seam or a boundary)
// lies on the face, but the hatcher sees it as boundary: it is trimmed just
// inside the face.
double inward_shift(double value, double lo, double hi) {
  const double span = hi - lo, eps = 1e-9 * std::max(1.0, span);
  if (std::fabs(value - lo) <= eps) return 1e-7 * span;
  if (std::fabs(value - hi) <= eps) return -1e-7 * span;
  return 0;
}

// One line of constant u (along_u) or v at the value, trimmed to the face.
void make_isoline(const TopoDS_Face& face, bool along_u, double value, ENTITY_LIST* edges) {
  double shift = 0;
  occt_guard([&] {
    double u0, u1, v0, v1;
    BRepTools::UVBounds(TopoDS::Face(face.Oriented(TopAbs_FORWARD)), u0, u1, v0, v1);
    shift = along_u ? inward_shift(value, u0, u1) : inward_shift(value, v0, v1);
  });
  make_isolines(face, {{along_u, value, shift}}, edges);
}

// count values over [lo, hi] at equal steps: from lo when closed, without
// the ends when open.
std::vector<double> steps(int count, double lo, double hi, bool closed) {
  std::vector<double> out;
  for (int i = 0; i < count; ++i)
    out.push_back(closed ? lo + i * (hi - lo) / count : lo + (i + 1) * (hi - lo) / (count + 1));
  return out;
}
}  // namespace

outcome api_face_nu_nv_isolines(int nu, int nv, FACE* face, const transf& t, ENTITY_LIST* edges) {
  return api_call("api_face_nu_nv_isolines", bb_none, [&] {
    if (!edges || nu < 0 || nv < 0) raise_api_error(2);
    const TopoDS_Face f = model_face(face, t);
    std::vector<iso_request> lines;
    occt_guard([&] {
      const TopoDS_Face forward = TopoDS::Face(f.Oriented(TopAbs_FORWARD));
      double u0, u1, v0, v1;
      BRepTools::UVBounds(forward, u0, u1, v0, v1);
      GeomAdaptor_Surface s(BRep_Tool::Surface(forward));
      const double eps = 1e-9;
      const bool uClosed = s.IsUPeriodic() && std::fabs((u1 - u0) - s.UPeriod()) < eps;
      const bool vClosed = s.IsVPeriodic() && std::fabs((v1 - v0) - s.VPeriod()) < eps;
      // The first line of a closed direction lies on the seam.
      for (double u : steps(nu, u0, u1, uClosed)) lines.push_back({true, u, inward_shift(u, u0, u1)});
      for (double v : steps(nv, v0, v1, vClosed)) lines.push_back({false, v, inward_shift(v, v0, v1)});
    });
    make_isolines(f, lines, edges);
  });
}

outcome api_face_u_iso(double v, FACE* face, const transf& t, ENTITY_LIST* edges) {
  return api_call("api_face_u_iso", bb_none, [&] {
    if (!edges) raise_api_error(2);
    make_isoline(model_face(face, t), false, v, edges);
  });
}

outcome api_face_v_iso(double u, FACE* face, const transf& t, ENTITY_LIST* edges) {
  return api_call("api_face_v_iso", bb_none, [&] {
    if (!edges) raise_api_error(2);
    make_isoline(model_face(face, t), true, u, edges);
  });
}
