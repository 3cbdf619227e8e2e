// Queries and evaluation of surface definitions over their OCCT surfaces:
// derivatives, normals, curvatures, projections, closure, periods,
// planarity, boxes and singular parameter lines. None runs in a frame and
// none raises.
#include <BndLib_AddSurface.hxx>
#include <Bnd_Box.hxx>
#include <GeomAPI_ProjectPointOnSurf.hxx>
#include <GeomAdaptor_Surface.hxx>
#include <GeomLProp_SLProps.hxx>
#include <GeomLib_IsPlanarSurface.hxx>
#include <Precision.hxx>
#include <cmath>

#include "standin/kernel/geometry/geom_reps.h"
#include "kernel/surfaces.h"
#include "standin/kernel/model/occt_util.h"

namespace {
// Runs OCCT work, giving fallback where it fails.
template <class F, class T>
T quietly(F&& f, T fallback) {
  // Only OCCT's Standard_Failure is turned into the fallback; other exceptions still reach the
  // caller.
  try {
    return f();
  } catch (const Standard_Failure&) {
    return fallback;
  }
}

bool finite(const position& p) { return std::isfinite(p.x()) && std::isfinite(p.y()) && std::isfinite(p.z()); }

// The parameters of the nearest point of s to p, false when none is found.
bool project(const Handle(Geom_Surface) & s, const position& p, par_pos& uv) {
  // NaN and infinite coordinates are turned away before OCCT sees them.
  if (!finite(p)) return false;
  return quietly(
      [&] {
        GeomAPI_ProjectPointOnSurf proj(to_occ(p), s);
        // uv is written only after a solution is known to exist, so when there is none the
        // caller's value stands and can be replaced by a guess.
        if (!proj.IsDone() || proj.NbPoints() == 0) return false;
        proj.LowerDistanceParameters(uv.u, uv.v);
        return true;
      },
      false);
}

interval axis_interval(const Bnd_Box& b, int axis) {
  double lo[3], hi[3];
  // Get() raises on a void box, so bound() has to rule that out before it calls here.
  b.Get(lo[0], lo[1], lo[2], hi[0], hi[1], hi[2]);
  const bool open_lo = axis == 0 ? b.IsOpenXmin() : axis == 1 ? b.IsOpenYmin() : b.IsOpenZmin();
  const bool open_hi = axis == 0 ? b.IsOpenXmax() : axis == 1 ? b.IsOpenYmax() : b.IsOpenZmax();
  const bool inf_lo = open_lo || Precision::IsInfinite(lo[axis]);
  const bool inf_hi = open_hi || Precision::IsInfinite(hi[axis]);
  // The kind names the side that is bounded: with only the low end infinite the interval is finite
  // above.
  const interval_type kind = inf_lo && inf_hi ? interval_infinite
                             : inf_lo         ? interval_finite_above
                             : inf_hi         ? interval_finite_below
                                              : interval_finite;
  return interval(kind, lo[axis], hi[axis]);
}

// True when the points of the iso-line (u fixed when in_u) all coincide.
bool iso_line_is_point(const Handle(Geom_Surface) & s, bool in_u, double value) {
  double u0, u1, v0, v1;
  s->Bounds(u0, u1, v0, v1);
  const double lo = in_u ? v0 : u0, hi = in_u ? v1 : u1;
  // An iso-line without end is not a point, and its ends could not be sampled anyway.
  if (Precision::IsInfinite(lo) || Precision::IsInfinite(hi) || !std::isfinite(value)) return false;
  return quietly(
      [&] {
        const gp_Pnt first = in_u ? s->Value(value, lo) : s->Value(lo, value);
        // Compares eight further points with the first, at each eighth of the range and including
        // the far end. The inner samples matter because a closed line also returns to its first
        // point: over 0 to 2 pi, the step is pi / 4.
        for (int i = 1; i <= 8; ++i) {
          const double t = lo + (hi - lo) * i / 8;
          const gp_Pnt q = in_u ? s->Value(value, t) : s->Value(t, value);
          if (q.Distance(first) > get_resabs()) return false;
        }
        return true;
      },
      false);
}
}  // namespace

int surface::evaluate(const par_pos& uv, position& pos, vector* derivs, int nd, int) const {
  // An order outside the supported range returns -1 and leaves pos and derivs untouched.
  if (nd < 0 || nd > surface_max_eval_order) return -1;
  const Handle(Geom_Surface)& s = rep_->s;
  pos = quietly([&] { return from_occ(s->Value(uv.u, uv.v)); }, position());
  if (!derivs) return nd;
  int k = 0;
  // Derivatives are packed by order, and within an order from all u to all v: du, dv, then duu,
  // duv, dvv. The array needs nd * (nd + 3) / 2 places, 2 for order one and 5 for order two. One
  // that fails is stored as a zero vector, so the later ones keep their places.
  for (int order = 1; order <= nd; ++order)
    for (int nv = 0; nv <= order; ++nv, ++k)
      derivs[k] = quietly([&] { return from_occ(s->DN(uv.u, uv.v, order - nv, nv)); }, vector());
  return nd;
}

void surface::eval(const par_pos& uv, position& pos, vector* first, vector* second) const {
  vector d[5];
  // Asking for second derivatives computes the first ones too, because evaluate() fills the orders
  // in sequence. d has room for those five vectors.
  evaluate(uv, pos, d, second ? 2 : first ? 1 : 0);
  if (first) first[0] = d[0], first[1] = d[1];
  if (second) second[0] = d[2], second[1] = d[3], second[2] = d[4];
}

unit_vector surface::eval_normal(const par_pos& uv) const {
  position p;
  vector d[2];
  eval(uv, p, d);
  // The cross product of the two tangents. It shrinks to nothing where one of them vanishes, and
  // then the length test below rejects it.
  const vector n = d[0] * d[1];
  if (n.len() > 1e-12) return unit_vector(n);
  // A pole or apex: the normal just beside it, from the surface's properties.
  return quietly(
      [&] {
        GeomLProp_SLProps props(rep_->s, uv.u, uv.v, 1, get_resabs());
        // A zero vector is the answer for a point with no normal.
        if (!props.IsNormalDefined()) return unit_vector(0, 0, 0);
        return from_occ(props.Normal());
      },
      unit_vector(0, 0, 0));
}

unit_vector surface::point_normal(const position& p, const par_pos* guess) const {
  par_pos uv;
  // The guess does not steer the projection. It only stands in when the projection finds nothing,
  // and without a guess the result is a zero vector.
  if (!project(rep_->s, p, uv)) {
    if (!guess) return unit_vector(0, 0, 0);
    uv = *guess;
  }
  return eval_normal(uv);
}

void surface::point_prin_curv(const position& p, unit_vector& dir1, double& cur1, unit_vector& dir2, double& cur2,
                              const par_pos* guess) const {
  // Set first, so that the early return below still leaves defined results.
  dir1 = dir2 = unit_vector(0, 0, 0);
  cur1 = cur2 = 0;
  par_pos uv;
  if (!project(rep_->s, p, uv)) {
    if (!guess) return;
    uv = *guess;
  }
  // The curvatures at the foot's parameters; none where the surface has
  // none there (a pole).
  try {
    eval_prin_curv(uv, dir1, cur1, dir2, cur2);
  } catch (...) {
    // Cleared again, because the evaluation may have stopped after it had written some of the
    // results.
    dir1 = dir2 = unit_vector(0, 0, 0);
    cur1 = cur2 = 0;
  }
}

par_pos surface::param(const position& p, const par_pos* guess) const {
  par_pos uv;
  // Without a guess a failed projection returns default parameters, which the result alone does
  // not distinguish from a real answer.
  if (!project(rep_->s, p, uv)) return guess ? *guess : par_pos();
  return uv;
}

void surface::point_perp(const position& p, position& foot, const par_pos* guess, par_pos* actual, bool) const {
  // The foot is evaluated at whatever param() gives, so after a failed projection it is the point
  // at the guess.
  const par_pos uv = param(p, guess);
  foot = quietly([&] { return from_occ(rep_->s->Value(uv.u, uv.v)); }, position());
  if (actual) *actual = uv;
}

bool surface::test_point(const position& p, double tol, const par_pos* guess, par_pos* actual) const {
  // Needed here because param() would answer a non-finite point with the guess. On this return
  // actual is not written.
  if (!finite(p)) return false;
  position foot;
  par_pos uv;
  point_perp(p, foot, guess, &uv);
  if (actual) *actual = uv;
  // A point exactly at the tolerance counts as on the surface.
  return distance_to_point(p, foot) <= tol;
}

bool surface::closed_u() const {
  return quietly([&] { return bool(rep_->s->IsUClosed()); }, false);
}
bool surface::closed_v() const {
  return quietly([&] { return bool(rep_->s->IsVClosed()); }, false);
}
bool surface::periodic_u() const {
  return quietly([&] { return bool(rep_->s->IsUPeriodic()); }, false);
}
bool surface::periodic_v() const {
  return quietly([&] { return bool(rep_->s->IsVPeriodic()); }, false);
}
double surface::param_period_u() const {
  // UPeriod() raises on a surface that is not periodic, so the period is asked for only after the
  // test. Zero means no period.
  return quietly([&] { return rep_->s->IsUPeriodic() ? rep_->s->UPeriod() : 0.0; }, 0.0);
}
double surface::param_period_v() const {
  return quietly([&] { return rep_->s->IsVPeriodic() ? rep_->s->VPeriod() : 0.0; }, 0.0);
}
int surface::continuous_u() const {
  return quietly([&] { return rep_->s->IsCNu(1) ? 1 : 0; }, 0);
}
int surface::continuous_v() const {
  return quietly([&] { return rep_->s->IsCNv(1) ? 1 : 0; }, 0);
}
int surface::parametric() const { return 1; }

int surface::planar(position& root, unit_vector& normal) const {
  return quietly(
      [&] {
        GeomLib_IsPlanarSurface test(rep_->s, get_resabs());
        // When the surface is not planar, root and normal keep the caller's values.
        if (!test.IsPlanar()) return 0;
        const gp_Pln p = test.Plan();
        root = from_occ(p.Location());
        // The plane's own axis may run against du x dv (a left-handed frame).
        normal = from_occ(p.Axis().Direction());
        double u0, u1, v0, v1;
        rep_->s->Bounds(u0, u1, v0, v1);
        // Any point will do for comparing directions on a plane, so the low bound is used where
        // there is one and 0 where the range is open.
        const double u = Precision::IsInfinite(u0) ? 0 : u0, v = Precision::IsInfinite(v0) ? 0 : v0;
        const unit_vector n = eval_normal(par_pos(u, v));
        // The dot product is negative when the two normals oppose. If the surface gives no normal
        // it is zero, and the plane's axis is kept.
        if (n % normal < 0) normal = unit_vector(-normal.x(), -normal.y(), -normal.z());
        return 1;
      },
      0);
}

box surface::bound(const par_box* range, const transf* t) const {
  return quietly(
      [&] {
        GeomAdaptor_Surface a(rep_->s);
        // The range counts only when both directions have an extent; otherwise the whole surface
        // is boxed.
        const bool limited = range && !range->u_range().empty() && !range->v_range().empty();
        if (limited)
          a.Load(rep_->s, range->u_range().start_pt(), range->u_range().end_pt(), range->v_range().start_pt(),
                 range->v_range().end_pt());
        Bnd_Box b;
        // The zero tolerance adds no margin of its own to the box.
        BndLib_AddSurface::Add(a, 0.0, b);
        if (b.IsVoid()) return box();
        box result(axis_interval(b, 0), axis_interval(b, 1), axis_interval(b, 2));
        if (t && !result.empty() && result.x_range().type() == interval_finite &&
            result.y_range().type() == interval_finite && result.z_range().type() == interval_finite)
          result = result * *t;
        return result;
      },
      box());
}

// Here u is fixed and v runs along the line, while singular_v() does the reverse. On a sphere with
// v as latitude, singular_v() is true at v = pi / 2, where the whole parallel is one point.
bool surface::singular_u(double u) const { return iso_line_is_point(rep_->s, true, u); }
bool surface::singular_v(double v) const { return iso_line_is_point(rep_->s, false, v); }
