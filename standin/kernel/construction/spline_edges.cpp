// Spline edges: cubics through or near points, edges over control points
// and over B-splines, edges made fit for wires, and the smoothness check
// of an edge's curve.
#include <BRepBuilderAPI_Copy.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_Transform.hxx>
#include <BRep_Tool.hxx>
#include <GeomAPI_Interpolate.hxx>
#include <GeomAPI_PointsToBSpline.hxx>
#include <Precision.hxx>
#include <ShapeFix_ShapeTolerance.hxx>
#include <TColgp_HArray1OfPnt.hxx>
#include <TopoDS.hxx>
#include <cmath>
#include <vector>

#include "standin/kernel/model/api_call.h"
#include "standin/kernel/model/body_rep.h"
#include "standin/kernel/geometry/geom_reps.h"
#include "kernel/api.h"
#include "kernel/intersections.h"
#include "standin/kernel/model/occt_util.h"

namespace {
bool finite(const position& p) { return std::isfinite(p.x()) && std::isfinite(p.y()) && std::isfinite(p.z()); }

// Last step of the calls that make an edge from a curve. The edge covers the curve's whole range
// and is put in a wire body of its own.
EDGE* edge_over(const Handle(Geom_BSplineCurve) & c) {
  TopoDS_Edge e = occt_guard([&] {
    BRepBuilderAPI_MakeEdge make(c);
    if (!make.IsDone()) raise_geometry_error(0);
    return make.Edge();
  });
  return make_edge_wire_body(e);
}

// The direction at a free end: that of the parabola through the three
// points nearest to it at chord-length parameters (the chord for two), so
// that the cubic keeps a knot at every point.
gp_Vec free_end_tangent(int count, const position* points, bool at_start) {
  // Names the points from the chosen end inwards: a is the end itself, b its neighbour, c the one
  // after.
  const position& a = at_start ? points[0] : points[count - 1];
  const position& b = at_start ? points[1] : points[count - 2];
  // With two points both cases give the vector from the first point to the last, since a and b
  // swap places between the ends.
  if (count == 2) return at_start ? to_occ(b - a) : to_occ(a - b);
  const position& c = at_start ? points[2] : points[count - 3];
  // Both lengths are divisors, so neighbouring points must differ; api_mk_ed_cubic checks this.
  // For a (0,0,0), b (1,0,0), c (1,1,0) both are 1, the weights are -1.5, 2 and -0.5, and d is
  // (1.5, -0.5, 0): the curve leaves a bending away from c.
  const double h1 = (b - a).len(), h2 = (c - b).len();
  // d/du at u = 0 of the quadratic through a (0), b (h1), c (h1 + h2).
  vector d = (-(2 * h1 + h2) / (h1 * (h1 + h2))) * (a - position()) + ((h1 + h2) / (h1 * h2)) * (b - position()) -
             (h1 / (h2 * (h1 + h2))) * (c - position());
  // At the far end the parabola was run backwards from the last point, so the sign is changed to
  // give the direction in which the curve travels.
  return at_start ? to_occ(d) : -to_occ(d);
}

Handle(Geom_BSplineCurve) fitted_cubic(int count, const position* points, const unit_vector* start,
                                       const unit_vector* end, double tol) {
  return occt_guard([&]() -> Handle(Geom_BSplineCurve) {
    // A positive tolerance asks for a C2 cubic that passes near the points within that distance;
    // zero takes the branch below, which passes through them.
    if (tol > 0) {
      TColgp_Array1OfPnt pts(1, count);
      for (int i = 0; i < count; ++i) pts(i + 1) = to_occ(points[i]);
      GeomAPI_PointsToBSpline fit(pts, 3, 3, GeomAbs_C2, tol);
      if (!fit.IsDone()) raise_geometry_error(0);
      return fit.Curve();
    }
    Handle(TColgp_HArray1OfPnt) pts = new TColgp_HArray1OfPnt(1, count);
    for (int i = 0; i < count; ++i) pts->SetValue(i + 1, to_occ(points[i]));
    GeomAPI_Interpolate interp(pts, Standard_False, Precision::Confusion());
    // Both end directions are given (free ends get theirs from the points),
    // so that the cubic has its knots at the points' parameters.
    const gp_Vec t0 = start ? to_occ(*start) : free_end_tangent(count, points, true);
    const gp_Vec t1 = end ? to_occ(*end) : free_end_tangent(count, points, false);
    // The last argument lets the interpolation scale the vectors, so a given unit direction and a
    // computed one of another length can be used together.
    interp.Load(t0, t1, Standard_True);
    interp.Perform();
    if (!interp.IsDone()) raise_geometry_error(0);
    return interp.Curve();
  });
}
}  // namespace

outcome api_mk_ed_cubic(int count, const position* points, const unit_vector* start_tangent,
                        const unit_vector* end_tangent, double fit_tolerance, EDGE*& edge) {
  edge = nullptr;
  return api_call("api_mk_ed_cubic", bb_normal, [&] {
    // Zero is a valid tolerance and means an exact fit; a negative or non-finite one is refused.
    if (!points || count < 2 || !std::isfinite(fit_tolerance) || fit_tolerance < 0) raise_api_error(2);
    for (int i = 0; i < count; ++i) {
      if (!finite(points[i])) raise_api_error(2);
      // Equal neighbours would share a parameter in the interpolation and give free_end_tangent a
      // zero divisor.
      if (i > 0 && same_point(points[i], points[i - 1])) raise_api_error(2);
    }
    edge = edge_over(fitted_cubic(count, points, start_tangent, end_tangent, fit_tolerance));
  });
}

// Builds the curve from control points, checks the requested closure and then makes the edge. The
// curve must already meet at its ends: closed only tests this, while periodic also changes the
// curve.
outcome api_mk_ed_int_ctrlpts(int degree, int rational, int closed, int periodic, int count,
                              const position* ctrlpts, const double* weights, double point_tol, int num_knots,
                              const double* knots, double knot_tol, EDGE*& edge) {
  edge = nullptr;
  return api_call("api_mk_ed_int_ctrlpts", bb_normal, [&] {
    if (rational && !weights) raise_api_error(2);
    bs3_curve made = bs3_curve_from_ctrlpts(degree, count, ctrlpts, rational ? weights : nullptr, num_knots, knots);
    // The handle shares ownership of the curve, so it has to be taken before the bs3_curve around
    // it is deleted.
    Handle(Geom_BSplineCurve) c = made->rep().c;
    bs3_curve_delete(made);
    // Never tighter than OCCT's own point tolerance: a point_tol of 0 becomes 1e-7.
    const double tol = std::max(point_tol, Precision::Confusion());
    const bool ends_meet = c->StartPoint().Distance(c->EndPoint()) <= tol;
    if (closed && !ends_meet) raise_api_error(2);
    if (periodic) {
      if (!ends_meet) raise_api_error(2);
      occt_guard([&] { c->SetPeriodic(); });
    }
    (void)knot_tol;
    edge = edge_over(c);
  });
}

outcome api_mk_ed_bs3_curve(bs3_curve cur, EDGE*& edge) {
  edge = nullptr;
  return api_call("api_mk_ed_bs3_curve", bb_normal, [&] {
    if (!cur) raise_api_error(1);
    // The edge gets its own copy, so the caller's curve is not shared with the new body.
    edge = edge_over(Handle(Geom_BSplineCurve)::DownCast(cur->rep().c->Copy()));
  });
}

// An edge that is null, outside any body or not in its body's shape counts as not tolerant, since
// there is no tolerance to read.
bool is_edge_tolerant(const EDGE* edge) {
  if (!edge || !edge->owning_body() || !edge_in_shape(edge)) return false;
  return BRep_Tool::Tolerance(bound_shape(edge)) > get_resabs();
}

// Makes a separate copy of an edge in its own wire body, moved by t if one is given. The source
// edge stays as it is, and any make_copy other than 1 is refused.
outcome api_make_edge_for_wire(EDGE* edge, EDGE*& copy, int make_copy, const transf* t) {
  copy = nullptr;
  return api_call("api_make_edge_for_wire", bb_normal, [&] {
    if (!edge) raise_api_error(1);
    if (!is_EDGE(edge) || !edge->owning_body() || make_copy != 1) raise_api_error(2);
    TopoDS_Edge copied = occt_guard([&] {
      BRepBuilderAPI_Copy op(model_shape(edge->owning_body(), bound_shape(edge)), Standard_True, Standard_False);
      TopoDS_Shape s = op.Shape();
      if (t) s = BRepBuilderAPI_Transform(s, to_occ(*t), Standard_True).Shape();
      // Comes after the transform, which can change tolerances when it scales. Limiting them to
      // get_resabs() makes the copy of a tolerant edge an ordinary one.
      ShapeFix_ShapeTolerance().LimitTolerance(s, Precision::Confusion(), get_resabs());
      return TopoDS::Edge(s);
    });
    copy = make_edge_wire_body(copied);
    // The sense belongs to the entity and is not part of the copied shape, so it is carried over
    // here.
    if (edge->sense() == REVERSED) copy->set_sense(REVERSED);
  });
}

// Lists the corners inside an edge's spline curve. An edge with another kind of curve, or without
// one, succeeds with no records and a count of 0.
outcome api_check_cur_smoothness(EDGE* edge, curve_irregularities*& records, int& count) {
  records = nullptr;
  count = 0;
  return api_call("api_check_cur_smoothness", bb_none, [&] {
    if (!edge) raise_api_error(1);
    if (!is_EDGE(edge)) raise_api_error(2);
    CURVE* geometry = edge->geometry();
    if (!geometry || geometry->equation().type() != intcurve_type) return;
    bs3_curve cur = static_cast<const intcurve&>(geometry->equation()).cur();
    if (!cur) return;
    const Handle(Geom_BSplineCurve)& c = cur->rep().c;
    // Interior knots of full multiplicity break C1; a break is kept where
    // the tangent direction jumps (a corner).
    std::vector<double> breaks;
    occt_guard([&] {
      // Knots count from 1; the first and last are left out because they are the ends of the
      // curve.
      for (int i = 2; i < c->NbKnots(); ++i) {
        // A knot of multiplicity m leaves a curve of degree d with d - m continuous derivatives.
        // In a cubic, multiplicity 2 still gives C1 and is skipped, while 3 gives only C0 and is
        // tested for a corner.
        if (c->Multiplicity(i) < c->Degree()) continue;
        double t = c->Knot(i);
        if (bs3_curve_find_bad_disc(cur, &t, 1, 1e-7) == 0) breaks.push_back(t);
      }
    });
    // Records are made only after the whole search has passed, so an error in it leaves the list
    // null. Appending at the tail keeps them in order of parameter, and count equals the list's
    // length.
    curve_irregularities* last = nullptr;
    for (double t : breaks) {
      auto* r = new curve_irregularities(nullptr, t, 1);
      (last ? last->next : records) = r;
      last = r;
      ++count;
    }
  });
}
