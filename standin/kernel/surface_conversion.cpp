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

#include "geom_reps.h"
#include "kernel/surfaces.h"
#include "occt_util.h"

namespace {

// The parameter ranges: the surface's own, where unbounded those of the
// region's corners.
void range_in(const Handle(Geom_Surface) & s, const box& region, double& u0, double& u1, double& v0, double& v1) {
  // Bounds reports an open direction with huge values that Precision::IsInfinite recognises. A
  // cylinder, for example, keeps its u range of 0 to 2*pi, and only v is taken from the region.
  s->Bounds(u0, u1, v0, v1);
  const bool open_u = Precision::IsInfinite(u0) || Precision::IsInfinite(u1);
  const bool open_v = Precision::IsInfinite(v0) || Precision::IsInfinite(v1);
  if (!open_u && !open_v) return;
  double lo_u = INFINITY, hi_u = -INFINITY, lo_v = INFINITY, hi_v = -INFINITY;
  for (int corner = 0; corner < 8; ++corner) {
    // The three bits of corner choose low or high for x, y and z: corner 5 (binary 101) is high x,
    // low y, high z.
    const gp_Pnt p((corner & 1 ? region.high() : region.low()).x(), (corner & 2 ? region.high() : region.low()).y(),
                   (corner & 4 ? region.high() : region.low()).z());
    GeomAPI_ProjectPointOnSurf project(p, s);
    // A corner may have no nearest point to report, and its parameters would then be undefined.
    if (project.NbPoints() == 0) raise_geometry_error(0);
    double u, v;
    project.LowerDistanceParameters(u, v);
    lo_u = std::min(lo_u, u), hi_u = std::max(hi_u, u);
    lo_v = std::min(lo_v, v), hi_v = std::max(hi_v, v);
  }
  // Both ends are replaced even if only one was infinite. For the plane z = 0 with axes along x
  // and y, a region from (0,0,0) to (10,5,2) gives u 0 to 10 and v 0 to 5.
  if (open_u) u0 = lo_u, u1 = hi_u;
  if (open_v) v0 = lo_v, v1 = hi_v;
  // The negated comparisons also reject NaN. An empty range would make the trimmed surface's
  // constructor fail.
  if (!(u1 > u0) || !(v1 > v0)) raise_geometry_error(0);
}

bool same(const gp_Pnt& a, const gp_Pnt& b) { return a.Distance(b) <= get_resabs(); }

// Whether row i (in_u: the poles of u index i) shrinks to one point.
bool pole_row(const Handle(Geom_BSplineSurface) & s, bool in_u, int i) {
  // For a u row the walk runs over the v poles, and the other way round for a v row.
  const int n = in_u ? s->NbVPoles() : s->NbUPoles();
  const gp_Pnt first = in_u ? s->Pole(i, 1) : s->Pole(1, i);
  for (int k = 2; k <= n; ++k)
    if (!same(first, in_u ? s->Pole(i, k) : s->Pole(k, i))) return false;
  return true;
}

// Whether the first and last rows of the direction coincide.
bool closed_rows(const Handle(Geom_BSplineSurface) & s, bool in_u) {
  // Only positions are compared, not weights.
  const int n = in_u ? s->NbVPoles() : s->NbUPoles();
  const int last = in_u ? s->NbUPoles() : s->NbVPoles();
  for (int k = 1; k <= n; ++k)
    if (!same(in_u ? s->Pole(1, k) : s->Pole(k, 1), in_u ? s->Pole(last, k) : s->Pole(k, last))) return false;
  return true;
}

double* flat_knots(const Handle(Geom_BSplineSurface) & s, bool in_u, int& count) {
  // This count holds only for a non-periodic surface, so periodicity must be removed first. Degree
  // 3 with 4 poles gives 8 knots, each repeated by its multiplicity.
  count = in_u ? s->NbUPoles() + s->UDegree() + 1 : s->NbVPoles() + s->VDegree() + 1;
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
  // A parameter transformation is not supported, and an empty region has no corners to bound an
  // open surface with.
  if (param_transf != nullptr || region.empty()) raise_api_error(2);
  actual_tol = 0;
  return occt_guard([&] {
    const Handle(Geom_Surface)& s = sur.rep().s;
    double u0, u1, v0, v1;
    range_in(s, region, u0, u1, v0, v1);
    // Trimming comes first because an unbounded surface has no B-spline form.
    Handle(Geom_Surface) part = new Geom_RectangularTrimmedSurface(s, u0, u1, v0, v1);
    Handle(Geom_BSplineSurface) b;
    // A failed conversion is caught here so that it leads to the fit below instead of leaving the
    // function.
    try {
      b = GeomConvert::SurfaceToBSplineSurface(part);
    } catch (const Standard_Failure&) {
      b.Nullify();
    }
    if (b.IsNull()) {
      // The fit asks for C1 in both directions, with degrees up to 12 and at most 200 segments. A
      // tol of zero or less means get_resfit().
      GeomConvert_ApproxSurface approx(part, tol > 0 ? tol : get_resfit(), GeomAbs_C1, GeomAbs_C1, 12, 12, 200, 0);
      if (!approx.HasResult()) raise_geometry_error(0);
      b = approx.Surface();
      // HasResult does not promise that the tolerance was met, so this error can exceed tol and
      // the caller has to compare them.
      actual_tol = approx.MaxError();
    }
    return make_bs3_surface(b);
  });
}

void bs3_surface_to_array(bs3_surface sur, int& dim, int& rational_u, int& rational_v, int& form_u, int& form_v,
                          int& pole_u, int& pole_v, int& num_u, int& num_v, position*& ctrlpts, double*& weights,
                          int& degree_u, int& num_knots_u, double*& knots_u, int& degree_v, int& num_knots_v,
                          double*& knots_v) {
  if (!sur) raise_api_error(2);
  // Work on a copy, since removing periodicity below rewrites poles and knots in place.
  Handle(Geom_BSplineSurface) s = Handle(Geom_BSplineSurface)::DownCast(sur->rep().s->Copy());
  // Recorded before the periodicity is removed, as it could not be read afterwards. The forms are
  // 0 open, 1 closed and 2 periodic.
  form_u = s->IsUPeriodic() ? 2 : 0;
  form_v = s->IsVPeriodic() ? 2 : 0;
  occt_guard([&] {
    if (s->IsUPeriodic()) s->SetUNotPeriodic();
    if (s->IsVPeriodic()) s->SetVNotPeriodic();
  });
  if (form_u == 0 && closed_rows(s, true)) form_u = 1;
  if (form_v == 0 && closed_rows(s, false)) form_v = 1;
  // Bit 1 marks the first row as a single point and bit 2 the last. A full sphere with v as
  // latitude gives pole_v = 3 and pole_u = 0.
  pole_u = (pole_row(s, true, 1) ? 1 : 0) | (pole_row(s, true, s->NbUPoles()) ? 2 : 0);
  pole_v = (pole_row(s, false, 1) ? 1 : 0) | (pole_row(s, false, s->NbVPoles()) ? 2 : 0);
  dim = 3;
  rational_u = s->IsURational() ? 1 : 0;
  rational_v = s->IsVRational() ? 1 : 0;
  num_u = s->NbUPoles();
  num_v = s->NbVPoles();
  degree_u = s->UDegree();
  degree_v = s->VDegree();
  // The v index runs fastest: with num_v = 4, the pole at i = 2, j = 3 lands at 11. The caller
  // owns these arrays.
  ctrlpts = new position[num_u * num_v];
  // One rational direction is enough to need weights for the whole net; otherwise the pointer is
  // null.
  weights = rational_u || rational_v ? new double[num_u * num_v] : nullptr;
  for (int i = 0; i < num_u; ++i)
    for (int j = 0; j < num_v; ++j) {
      ctrlpts[i * num_v + j] = from_occ(s->Pole(i + 1, j + 1));
      if (weights) weights[i * num_v + j] = s->Weight(i + 1, j + 1);
    }
  knots_u = flat_knots(s, true, num_knots_u);
  knots_v = flat_knots(s, false, num_knots_v);
}
