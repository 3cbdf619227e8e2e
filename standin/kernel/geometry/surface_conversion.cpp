// Surface definitions converted to OCCT B-spline surfaces, and the data of a
// bs3 surface in arrays.
#include "kernel/surface_conversion.h"

#include <GeomAPI_ProjectPointOnSurf.hxx>
#include <GeomConvert.hxx>
#include <GeomConvert_ApproxSurface.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_RectangularTrimmedSurface.hxx>
#include <Precision.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <algorithm>
#include <cmath>

#include "standin/kernel/geometry/geom_reps.h"
#include "kernel/surfaces.h"
#include "standin/kernel/model/occt_util.h"

namespace {

// The parameter ranges: the surface's own, where unbounded those of the
// region's corners.
void range_in(const Handle(Geom_Surface) & s, const box& region, double& u0, double& u1, double& v0, double& v1) {
  // OCCT reports an unbounded side as a very large finite number, so the test must be
  // Precision::IsInfinite() and not std::isinf().
  s->Bounds(u0, u1, v0, v1);
  const bool open_u = Precision::IsInfinite(u0) || Precision::IsInfinite(u1);
  const bool open_v = Precision::IsInfinite(v0) || Precision::IsInfinite(v1);
  if (!open_u && !open_v) return;
  // The limits start reversed, so the first corner projected sets both ends.
  double lo_u = INFINITY, hi_u = -INFINITY, lo_v = INFINITY, hi_v = -INFINITY;
  for (int corner = 0; corner < 8; ++corner) {
    // The three bits of corner choose low or high on x, y and z: corner 5 is binary 101, which
    // takes high x, low y and high z.
    const gp_Pnt p((corner & 1 ? region.high() : region.low()).x(), (corner & 2 ? region.high() : region.low()).y(),
                   (corner & 4 ? region.high() : region.low()).z());
    GeomAPI_ProjectPointOnSurf project(p, s);
    if (project.NbPoints() == 0) raise_geometry_error(0);
    double u, v;
    project.LowerDistanceParameters(u, v);
    lo_u = std::min(lo_u, u), hi_u = std::max(hi_u, u);
    lo_v = std::min(lo_v, v), hi_v = std::max(hi_v, v);
  }
  // Only the unbounded direction takes the projected range. An endless cylinder keeps its full
  // turn in u and gets its v range from the region.
  if (open_u) u0 = lo_u, u1 = hi_u;
  if (open_v) v0 = lo_v, v1 = hi_v;
  // A region that projects to a single value in an open direction leaves no range to convert. The
  // negated comparison also refuses NaN.
  if (!(u1 > u0) || !(v1 > v0)) raise_geometry_error(0);
}

bool same(const gp_Pnt& a, const gp_Pnt& b) { return a.Distance(b) <= get_resabs(); }

// The full knot sequence of the stored form (periodic directions run on
// past the period by degree knots at each end).
double* flat_knots(const Handle(Geom_BSplineSurface) & s, bool in_u, int& count) {
  // The count is the stored rows + degree + 1. Seven periodic poles of degree 3 give 7 + 6 + 1 =
  // 14, five clamped ones 5 + 3 + 1 = 9. The array must have exactly this length for OCCT to fill
  // it.
  count = in_u ? s->NbUPoles() + (s->IsUPeriodic() ? 2 * s->UDegree() : s->UDegree()) + 1
               : s->NbVPoles() + (s->IsVPeriodic() ? 2 * s->VDegree() : s->VDegree()) + 1;
  TColStd_Array1OfReal seq(1, count);
  if (in_u)
    s->UKnotSequence(seq);
  else
    s->VKnotSequence(seq);
  // The caller owns the array and releases it with delete[].
  double* out = new double[count];
  for (int i = 0; i < count; ++i) out[i] = seq(i + 1);
  return out;
}

}  // namespace

bs3_surface bs3_surface_make_sur(const surface& sur, const box& region, double tol, double& actual_tol,
                                 const void* param_transf) {
  note_call("bs3_surface_make_sur");
  if (param_transf != nullptr || region.empty()) raise_api_error(2);
  // Stays zero when the exact conversion succeeds; only the approximation below replaces it.
  actual_tol = 0;
  return occt_guard([&] {
    const Handle(Geom_Surface)& s = sur.rep().s;
    double u0, u1, v0, v1;
    range_in(s, region, u0, u1, v0, v1);
    // Trimming gives the converter finite bounds even where the surface itself has none.
    Handle(Geom_Surface) part = new Geom_RectangularTrimmedSurface(s, u0, u1, v0, v1);
    Handle(Geom_BSplineSurface) b;
    // A failure here is not yet an error. It leaves b null, which selects the approximation
    // instead.
    try {
      b = GeomConvert::SurfaceToBSplineSurface(part);
    } catch (const Standard_Failure&) {
      b.Nullify();
    }
    if (b.IsNull()) {
      // A tolerance of zero or less falls back to get_resfit(). HasResult() does not promise that
      // the tolerance was met, so the error reached is passed back for the caller to judge.
      GeomConvert_ApproxSurface approx(part, tol > 0 ? tol : get_resfit(), GeomAbs_C1, GeomAbs_C1, 12, 12, 200, 0);
      if (!approx.HasResult()) raise_geometry_error(0);
      b = approx.Surface();
      actual_tol = approx.MaxError();
    }
    // The conversion is over a range: a periodic direction is given in its
    // clamped form over the period.
    if (b->IsUPeriodic()) b->SetUNotPeriodic();
    if (b->IsVPeriodic()) b->SetVNotPeriodic();
    return make_bs3_surface(b);
  });
}

void bs3_surface_to_array(bs3_surface sur, int& dim, int& rational_u, int& rational_v, int& form_u, int& form_v,
                          int& pole_u, int& pole_v, int& num_u, int& num_v, position*& ctrlpts, double*& weights,
                          int& degree_u, int& num_knots_u, double*& knots_u, int& degree_v, int& num_knots_v,
                          double*& knots_v) {
  if (!sur) raise_api_error(2);
  const Handle(Geom_BSplineSurface)& s = sur->rep().s;
  dim = 3;
  rational_u = s->IsURational() ? 1 : 0;
  rational_v = s->IsVRational() ? 1 : 0;
  degree_u = s->UDegree();
  degree_v = s->VDegree();
  // The stored form: a periodic direction's first degree rows repeated.
  num_u = s->NbUPoles() + (s->IsUPeriodic() ? degree_u : 0);
  num_v = s->NbVPoles() + (s->IsVPeriodic() ? degree_v : 0);
  // Takes indexes from 0 in the stored form and wraps them onto OCCT's poles, which count from 1.
  // With seven periodic poles, row 8 reads pole 2. In a direction that is not periodic the
  // remainder changes nothing.
  auto pole = [&](int i, int j) { return s->Pole(i % s->NbUPoles() + 1, j % s->NbVPoles() + 1); };
  // True when all poles of one row lie within get_resabs() of the row's first pole, so the row has
  // shrunk to a point.
  auto row_is_point = [&](bool in_u, int i) {
    const int n = in_u ? num_v : num_u;
    for (int k = 1; k < n; ++k)
      if (!same(in_u ? pole(i, 0) : pole(0, i), in_u ? pole(i, k) : pole(k, i))) return false;
    return true;
  };
  // Compares the first and last rows pole by pole; one pair apart is enough to call the direction
  // open.
  auto ends_meet = [&](bool in_u) {
    const int n = in_u ? num_v : num_u, last = (in_u ? num_u : num_v) - 1;
    for (int k = 0; k < n; ++k)
      if (!same(in_u ? pole(0, k) : pole(k, 0), in_u ? pole(last, k) : pole(k, last))) return false;
    return true;
  };
  // Periodic takes precedence and gives 2. Otherwise 1 means the end rows meet and 0 that they do
  // not.
  form_u = s->IsUPeriodic() ? 2 : ends_meet(true) ? 1 : 0;
  form_v = s->IsVPeriodic() ? 2 : ends_meet(false) ? 1 : 0;
  // Bit 1 stands for the start row and bit 2 for the end row. A whole sphere, whose v range ends
  // in a point on both sides, gives pole_v = 3.
  pole_u = (row_is_point(true, 0) ? 1 : 0) | (row_is_point(true, num_u - 1) ? 2 : 0);
  pole_v = (row_is_point(false, 0) ? 1 : 0) | (row_is_point(false, num_v - 1) ? 2 : 0);
  // The arrays pass to the caller. Poles run along v first: with two v rows, pole (3, 1) is at 3 *
  // 2 + 1 = 7.
  ctrlpts = new position[num_u * num_v];
  // Null weights tell the caller that neither direction is rational.
  weights = rational_u || rational_v ? new double[num_u * num_v] : nullptr;
  for (int i = 0; i < num_u; ++i)
    for (int j = 0; j < num_v; ++j) {
      ctrlpts[i * num_v + j] = from_occ(pole(i, j));
      if (weights) weights[i * num_v + j] = s->Weight(i % s->NbUPoles() + 1, j % s->NbVPoles() + 1);
    }
  knots_u = flat_knots(s, true, num_knots_u);
  knots_v = flat_knots(s, false, num_knots_v);
}
