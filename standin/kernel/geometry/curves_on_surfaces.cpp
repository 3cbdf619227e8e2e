// Face and surface accessors, parameter-space B-splines from data, curves on
// surfaces along parameter-space curves, and wire bodies projected onto
// bodies (along face normals by OCCT's normal projection, along a direction
// by its cylindrical projection).
#include "kernel/curves_on_surfaces.h"

#include <Adaptor3d_CurveOnSurface.hxx>
#include <Approx_CurveOnSurface.hxx>
#include <BRepAlgo_NormalProjection.hxx>
#include <BRepProj_Projection.hxx>
#include <BRep_Builder.hxx>
#include <Geom2dAdaptor_Curve.hxx>
#include <GeomAdaptor_Surface.hxx>
#include <Precision.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS_Compound.hxx>
#include <cmath>

#include "standin/kernel/model/api_call.h"
#include "standin/kernel/model/body_rep.h"
#include "standin/kernel/geometry/geom_reps.h"
#include "kernel/api.h"
#include "kernel/construct.h"
#include "kernel/curves.h"
#include "kernel/pcurves.h"
#include "kernel/topology.h"
#include "standin/kernel/model/occt_util.h"

// Builds curves from a surface and a parameter-space curve, and projects wires onto bodies. Both
// projection objects work alike: the setters only store arguments, compute() checks them, brings
// wire and target into model coordinates, gathers the edges OCCT finds and joins them into a new
// wire body. That body belongs to the object until the get method hands it over, and a new
// compute() or the destructor deletes one not fetched. Finding nothing is a success with a null
// result, so callers must test the pointer as well as the outcome.
TopoDS_Compound joined_wires(const TopoDS_Shape& edges_of);  // checks.cpp

namespace {
// The wire body's (or edge's) shape in model coordinates.
TopoDS_Shape wire_shape(ENTITY* wire) {
  if (!wire) raise_api_error(1);
  if (is_BODY(wire)) {
    auto* body = static_cast<BODY*>(wire);
    if (!TopExp_Explorer(rep_of(body).shape, TopAbs_EDGE).More()) raise_api_error(2);
    return model_shape(body);
  }
  // A lone edge needs an owning body, since that body is what model_shape uses to place it in
  // model coordinates.
  if (is_EDGE(wire) && static_cast<EDGE*>(wire)->owning_body()) {
    auto* edge = static_cast<EDGE*>(wire);
    return model_shape(edge->owning_body(), bound_shape(edge));
  }
  raise_api_error(2);
}

TopoDS_Shape target_shape(BODY* body) {
  if (!body) raise_api_error(1);
  // The explorer stops at the first face, so this asks only whether there is one; a wire body is
  // refused as a target.
  if (!is_BODY(body) || !TopExp_Explorer(rep_of(body).shape, TopAbs_FACE).More()) raise_api_error(2);
  return model_shape(body);
}

// A wire body of the edges found; null when there are none.
BODY* wire_body_of(const TopoDS_Shape& edges) {
  TopoDS_Compound wires = occt_guard([&] { return joined_wires(edges); });
  if (!TopExp_Explorer(wires, TopAbs_EDGE).More()) return nullptr;
  return make_body(wires, false);
}

// Clears the pointer as well, so calling it again, or from the destructor after a hand-over, does
// nothing.
void end_result(BODY*& result) {
  if (result) api_del_entity(result);
  result = nullptr;
}

bool finite(const par_pos& p) { return std::isfinite(p.u) && std::isfinite(p.v); }
}  // namespace

namespace Yvk {
// Null when there is no face or the face has no geometry. The surface returned still belongs to
// the SURFACE entity.
const surface* FACE_const_xs::get_surface() const {
  SURFACE* g = face_ ? face_->geometry() : nullptr;
  return g ? &g->equation() : nullptr;
}

par_box surface_const_xs::param_range() const { return s_.param_range(); }
bool surface_const_xs::periodic_u() const { return s_.periodic_u(); }
bool surface_const_xs::periodic_v() const { return s_.periodic_v(); }

// Returns a curve the caller must delete, or null for data that does not fit. The knots are a flat
// list with repeats written out, num_ctrlpts + degree + 1 of them: a line through 2 points at
// degree 1 needs 4, such as 0, 0, 1, 1.
bs2_curve bs2_curve_xs::make(int degree, int num_ctrlpts, const par_pos* ctrlpts, bool rational, const double* weights,
                             const double* knots) {
  note_call("bs2_curve_xs::make");
  if (!ctrlpts || !knots || num_ctrlpts < 2 || (rational && !weights)) return nullptr;
  for (int i = 0; i < num_ctrlpts; ++i)
    if (!finite(ctrlpts[i])) return nullptr;
  // A negative degree skips this loop and is left to bs2_curve_from_ctrlpts to judge.
  for (int i = 0; i < num_ctrlpts + degree + 1 && degree >= 0; ++i)
    if (!std::isfinite(knots[i])) return nullptr;
  bs2_curve made = nullptr;
  // The frame turns an error raised inside into an outcome, so callers see null and no exception.
  const outcome result = kernel_frame(bb_none, [&] {
    made = bs2_curve_from_ctrlpts(degree, num_ctrlpts, ctrlpts, rational ? weights : nullptr,
                                  num_ctrlpts + degree + 1, knots);
  });
  return result.ok() ? made : nullptr;
}
}  // namespace Yvk

// Returns t unchanged when there is no positive period, t is not finite, or the range is not a
// finite one of at least a period. The slack of 1e-12 admits a range that falls short of its
// period by rounding alone.
double map_into_interval(const interval& range, double t, double period) {
  if (!(period > 0) || !std::isfinite(t) || range.empty() || range.type() != interval_finite ||
      !(range.length() >= period * (1 - 1e-12)))
    return t;
  // floor also handles values below the start: for the range -1 to 1, period 2 and t = -3.5, k is
  // floor(-1.25) = -2 and the result is 0.5. In a range longer than a period, the image in its
  // first period is taken, so 7.25 in 0 to 10 with period 2 becomes 1.25.
  const double k = std::floor((t - range.start_pt()) / period);
  const double mapped = t - k * period;
  return mapped > range.end_pt() ? mapped - period : mapped;
}

// The caller keeps pcur and the surface, since the new curve holds copies of both. On failure
// result is null, whatever it held before.
outcome QVR_MAKE_CURVE::param_curve(const surface& on, bs2_curve pcur, curve*& result) {
  result = nullptr;
  return api_call("QVR_MAKE_CURVE::param_curve", bb_none, [&] {
    if (!pcur) raise_api_error(1);
    const Handle(Geom2d_BSplineCurve)& c2 = pcur->rep().c;
    const Handle(Geom_Surface)& s = on.rep().s;
    if (c2.IsNull() || s.IsNull()) raise_api_error(2);
    const double t0 = c2->FirstParameter(), t1 = c2->LastParameter();
    if (!(t1 > t0)) raise_api_error(2);
    // A bounded direction that does not repeat holds the curve within it
    // (checked at points along each span).
    double u0, u1, v0, v1;
    s->Bounds(u0, u1, v0, v1);
    const double tol = Precision::PConfusion();
    // Sixteen steps for each distinct knot: a line with 2 knots is checked at 33 points, both ends
    // included.
    const int samples = 16 * c2->NbKnots();
    for (int i = 0; i <= samples; ++i) {
      const gp_Pnt2d p = c2->Value(t0 + (t1 - t0) * i / samples);
      // A periodic direction is not checked, because parameters beyond its bounds wrap round to
      // points on the surface.
      if (!s->IsUPeriodic() && !Precision::IsInfinite(u0) && (p.X() < u0 - tol || p.X() > u1 + tol))
        raise_geometry_error(0);
      if (!s->IsVPeriodic() && !Precision::IsInfinite(v0) && (p.Y() < v0 - tol || p.Y() > v1 + tol))
        raise_geometry_error(0);
    }
    Handle(Geom_BSplineCurve) fitted = occt_guard([&] {
      Handle(Geom2dAdaptor_Curve) along = new Geom2dAdaptor_Curve(c2);
      Handle(GeomAdaptor_Surface) over = new GeomAdaptor_Surface(s);
      Approx_CurveOnSurface approx(along, over, t0, t1, get_resabs());
      // At most 30 segments of degree up to 14, joined with C2 continuity. The flags ask for the
      // 3D curve alone, as the parameter-space curve is already at hand.
      approx.Perform(30, 14, GeomAbs_C2, Standard_True, Standard_False);
      if (!approx.IsDone() || !approx.HasResult() || approx.Curve3d().IsNull()) raise_geometry_error(0);
      return approx.Curve3d();
    });
    bs3_curve approximation = make_bs3_curve(fitted);
    bs2_curve own = bs2_curve_copy(pcur);
    // From here the data owns both curves, and the intcurve then owns the data.
    auto* data = new par_int_cur(approximation, get_resabs(), on, own, 0);
    result = new intcurve(data);
  });
}

QVR_NORMAL_PROJECTION::~QVR_NORMAL_PROJECTION() { end_result(result_); }

outcome QVR_NORMAL_PROJECTION::compute() {
  // Done before the arguments are checked, so a failed compute() leaves no earlier result behind
  // to be taken for the new one.
  end_result(result_);
  return api_call("QVR_NORMAL_PROJECTION::compute", bb_normal, [&] {
    const TopoDS_Shape wire = wire_shape(wire_);
    const TopoDS_Shape target = target_shape(body_);
    TopoDS_Shape found = occt_guard([&] {
      BRepAlgo_NormalProjection project(target);
      project.Add(wire);
      project.SetParams(1e-6, 1e-5, GeomAbs_C2, 14, 30);
      // Asks for 3D curves on the projected edges, besides their curves in the faces' parameter
      // space.
      project.Compute3d(Standard_True);
      project.Build();
      if (!project.IsDone()) return TopoDS_Shape();  // no foot on any face
      return project.Projection();
    });
    if (!found.IsNull()) result_ = wire_body_of(found);
  });
}

// The caller now owns the body and must delete it; a second call returns null until compute()
// finds something again.
BODY* QVR_NORMAL_PROJECTION::get_projection() {
  BODY* r = result_;
  result_ = nullptr;
  return r;
}

QVR_SWEEP_INTERSECT::~QVR_SWEEP_INTERSECT() { end_result(result_); }

void QVR_SWEEP_INTERSECT::set_sweep1(BODY* wire, const unit_vector& direction, bool both_ways) {
  wire_ = wire;
  direction_ = direction;
  both_ways_ = both_ways;
}

outcome QVR_SWEEP_INTERSECT::compute() {
  end_result(result_);
  return api_call("QVR_SWEEP_INTERSECT::compute", bb_normal, [&] {
    const TopoDS_Shape wire = wire_shape(wire_);
    const TopoDS_Shape target = target_shape(body_);
    const double length = direction_.len();
    // gp_Dir divides by the length, so a direction of zero or non-finite length is refused before
    // it gets there. Written as a negated test, this catches NaN too.
    if (!(length > get_resnor()) || !std::isfinite(length)) raise_api_error(2);
    // The cylindrical projection sweeps the whole line: a one-way sweep has
    // no counterpart here.
    if (!both_ways_) raise_api_error(2);
    TopoDS_Compound found = occt_guard([&] {
      BRep_Builder b;
      TopoDS_Compound all;
      b.MakeCompound(all);
      const gp_Dir along(direction_.x(), direction_.y(), direction_.z());
      // Each wire is projected on its own, and the edges of all of them are gathered so that one
      // body holds the whole result. A wire that misses the body adds nothing and does not stop
      // the others.
      for (TopExp_Explorer x(wire, TopAbs_WIRE); x.More(); x.Next()) {
        BRepProj_Projection project(x.Current(), target, along);
        if (!project.IsDone()) continue;  // the sweep misses the body
        for (TopExp_Explorer e(project.Shape(), TopAbs_EDGE); e.More(); e.Next()) b.Add(all, e.Current());
      }
      return all;
    });
    result_ = wire_body_of(found);
  });
}

BODY* QVR_SWEEP_INTERSECT::get_intersection() {
  BODY* r = result_;
  result_ = nullptr;
  return r;
}
