// B-spline surfaces made from data in their stored form (a periodic
// direction recognised and made periodic in OCCT), and faces on surfaces as
// one-face sheets.
#include "kernel/spline_surface_makers.h"

#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Precision.hxx>
#include <TColStd_Array2OfReal.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <cmath>
#include <optional>
#include <vector>

#include "standin/kernel/model/api_call.h"
#include "standin/kernel/model/body_rep.h"
#include "standin/kernel/geometry/geom_reps.h"
#include "kernel/construct.h"
#include "standin/kernel/geometry/knot_vectors.h"
#include "standin/kernel/model/occt_util.h"

bs3_surface make_bs3_surface(const Handle(Geom_BSplineSurface) & s);  // spline_surfaces.cpp

namespace {

constexpr double kKnotTol = 1e-10;

// The stored data of one surface, as the makers are given it.
struct stored_net {
  int du, nu, dv, nv;
  const position* points;
  const double* weights;  // null when not rational
  int num_knots_u;
  const double* knots_u;
  int num_knots_v;
  const double* knots_v;

  const position& at(int i, int j) const { return points[i * nv + j]; }
  double weight(int i, int j) const { return weights ? weights[i * nv + j] : 1.0; }
};

bool finite(const position& p) { return std::isfinite(p.x()) && std::isfinite(p.y()) && std::isfinite(p.z()); }

// Everything the OCCT constructor does not check itself: counts, NaNs,
// weights; the knot vectors through the curve routines' check.
void check(const stored_net& s) {
  if (!s.points || s.nu < 1 || s.nv < 1) raise_api_error(2);
  for (int k = 0; k < s.nu * s.nv; ++k) {
    if (!finite(s.points[k])) raise_api_error(2);
    if (s.weights && !(s.weights[k] > 0 && std::isfinite(s.weights[k]))) raise_api_error(2);
  }
  for (int k = 0; s.knots_u && k < s.num_knots_u; ++k)
    if (!std::isfinite(s.knots_u[k])) raise_api_error(2);
  for (int k = 0; s.knots_v && k < s.num_knots_v; ++k)
    if (!std::isfinite(s.knots_v[k])) raise_api_error(2);
  check_and_split(s.du, s.nu, s.points, nullptr, s.num_knots_u, s.knots_u);
  check_and_split(s.dv, s.nv, s.points, nullptr, s.num_knots_v, s.knots_v);
}

// Whether the direction's data are the stored form of a periodic one: the
// first degree rows repeat after the last n = count - degree, and the
// knots repeat with the period's spacing past both ends.
bool stored_periodic(const stored_net& s, bool in_u, double point_tol, double knot_tol) {
  const int d = in_u ? s.du : s.dv, nc = in_u ? s.nu : s.nv, other = in_u ? s.nv : s.nu;
  const double* k = in_u ? s.knots_u : s.knots_v;
  const int n = nc - d;
  if (n < 2 || n <= d - 1) return false;
  for (int i = 0; i < d; ++i)
    for (int j = 0; j < other; ++j) {
      const position& a = in_u ? s.at(i, j) : s.at(j, i);
      const position& b = in_u ? s.at(i + n, j) : s.at(j, i + n);
      const double wa = in_u ? s.weight(i, j) : s.weight(j, i), wb = in_u ? s.weight(i + n, j) : s.weight(j, i + n);
      if ((a - b).len() > point_tol || std::fabs(wa - wb) > knot_tol) return false;
    }
  const double period = k[n + d] - k[d];
  if (!(period > knot_tol)) return false;
  for (int i = 0; i <= 2 * d; ++i)
    if (std::fabs(k[i + n] - k[i] - period) > knot_tol) return false;
  return true;
}

// The knots of one period (stored knots d to n + d) as OCCT's periodic
// knots: the period's end knot carries the whole multiplicity it has in the
// stored sequence at both ends.
knot_vector period_knots(const double* k, int d, int n, double knot_tol) {
  std::vector<double> distinct;
  std::vector<int> mult;
  for (int i = d; i <= n + d; ++i) {
    if (!distinct.empty() && std::fabs(k[i] - distinct.back()) <= knot_tol)
      ++mult.back();
    else
      distinct.push_back(k[i]), mult.push_back(1);
  }
  if (distinct.size() < 2) raise_api_error(2);
  const int whole = mult.front() + mult.back() - 1;
  mult.front() = mult.back() = whole;
  const int m = static_cast<int>(distinct.size());
  knot_vector kv{TColStd_Array1OfReal(1, m), TColStd_Array1OfInteger(1, m)};
  for (int i = 0; i < m; ++i) kv.knots(i + 1) = distinct[size_t(i)], kv.mults(i + 1) = mult[size_t(i)];
  return kv;
}

// The OCCT surface of the data with the directions asked periodic made so
// (their first n rows and one period's knots); null where OCCT refuses it
// or where its stored form is not the data's.
Handle(Geom_BSplineSurface) build(const stored_net& s, bool periodic_u, bool periodic_v, double knot_tol) {
  const int pu = periodic_u ? s.nu - s.du : s.nu, pv = periodic_v ? s.nv - s.dv : s.nv;
  TColgp_Array2OfPnt poles(1, pu, 1, pv);
  TColStd_Array2OfReal weights(1, pu, 1, pv);
  for (int i = 0; i < pu; ++i)
    for (int j = 0; j < pv; ++j) poles(i + 1, j + 1) = to_occ(s.at(i, j)), weights(i + 1, j + 1) = s.weight(i, j);
  const knot_vector ku = periodic_u ? period_knots(s.knots_u, s.du, pu, knot_tol)
                                    : check_and_split(s.du, s.nu, s.points, nullptr, s.num_knots_u, s.knots_u);
  const knot_vector kv = periodic_v ? period_knots(s.knots_v, s.dv, pv, knot_tol)
                                    : check_and_split(s.dv, s.nv, s.points, nullptr, s.num_knots_v, s.knots_v);
  Handle(Geom_BSplineSurface) made;
  try {
    made = s.weights ? new Geom_BSplineSurface(poles, weights, ku.knots, kv.knots, ku.mults, kv.mults, s.du, s.dv,
                                               periodic_u, periodic_v)
                     : new Geom_BSplineSurface(poles, ku.knots, kv.knots, ku.mults, kv.mults, s.du, s.dv, periodic_u,
                                               periodic_v);
  } catch (const Standard_Failure&) {
    return Handle(Geom_BSplineSurface)();
  }
  // A periodic direction must read back as the knots it was given.
  auto same_knots = [&](bool in_u) {
    const int count = in_u ? s.num_knots_u : s.num_knots_v;
    const double* given = in_u ? s.knots_u : s.knots_v;
    if ((in_u ? made->NbUKnots() : made->NbVKnots()) < 2) return false;
    TColStd_Array1OfReal seq(1, count);
    try {
      if (in_u)
        made->UKnotSequence(seq);
      else
        made->VKnotSequence(seq);
    } catch (const Standard_Failure&) {
      return false;
    }
    for (int i = 0; i < count; ++i)
      if (std::fabs(seq(i + 1) - given[i]) > knot_tol) return false;
    return true;
  };
  if ((periodic_u && !same_knots(true)) || (periodic_v && !same_knots(false))) return Handle(Geom_BSplineSurface)();
  return made;
}

// The surface of checked data, periodic where allowed and recognised (a
// recognised direction that OCCT will not make periodic is made as given).
Handle(Geom_BSplineSurface) build_surface(const stored_net& s, bool allow_u, bool allow_v, double point_tol,
                                          double knot_tol) {
  check(s);
  const bool pu = allow_u && stored_periodic(s, true, point_tol, knot_tol);
  const bool pv = allow_v && stored_periodic(s, false, point_tol, knot_tol);
  for (int attempt = 0; attempt < 4; ++attempt) {
    const bool u = pu && !(attempt & 1), v = pv && !(attempt & 2);
    if ((attempt & 1 && !pu) || (attempt & 2 && !pv)) continue;
    Handle(Geom_BSplineSurface) made = build(s, u, v, knot_tol);
    if (!made.IsNull()) return made;
  }
  raise_api_error(2);
}

bs3_surface data_of(const Handle(Geom_BSplineSurface) & s) {
  return occt_guard([&] { return make_bs3_surface(s); });
}
}  // namespace

namespace Yvk {
outcome bs3_surface_xs::make(int degree_u, int num_u, int degree_v, int num_v, const position* ctrlpts,
                             const double* weights, int num_knots_u, const double* knots_u, int num_knots_v,
                             const double* knots_v, bs3_surface& made) {
  made = nullptr;
  return api_call("bs3_surface_xs::make", bb_none, [&] {
    const stored_net net{degree_u, num_u, degree_v, num_v, ctrlpts, weights, num_knots_u, knots_u, num_knots_v, knots_v};
    made = data_of(build_surface(net, true, true, get_resabs(), kKnotTol));
  });
}
}  // namespace Yvk

bs3_surface bs3_surface_from_ctrlpts(int degree_u, int rational_u, int form_u, int, int num_u, int degree_v,
                                     int rational_v, int form_v, int, int num_v, const position* ctrlpts,
                                     const double* weights, double point_tol, int num_knots_u, const double* knots_u,
                                     int num_knots_v, const double* knots_v, double knot_tol, int flag) {
  note_call("bs3_surface_from_ctrlpts");
  if (flag != 0 || take_injected_fault("bs3_surface_from_ctrlpts")) return nullptr;
  const bool rational = rational_u || rational_v;
  if (rational && !weights) return nullptr;
  const stored_net net{degree_u, num_u, degree_v, num_v, ctrlpts, rational ? weights : nullptr,
                       num_knots_u, knots_u, num_knots_v, knots_v};
  bs3_surface made = nullptr;
  const outcome result = kernel_frame(bb_none, [&] {
    made = data_of(build_surface(net, form_u == 2, form_v == 2, point_tol, knot_tol));
  });
  return result.ok() ? made : nullptr;
}

outcome QVR_CONSTRUCT::face_from_surface(const surface& surf, FACE*& face, const par_box* range,
                                         int illegal_geometry_mode) {
  face = nullptr;
  return api_call("QVR_CONSTRUCT::face_from_surface", bb_normal, [&] {
    if (illegal_geometry_mode != 0) raise_api_error(2);
    const Handle(Geom_Surface)& given = surf.rep().s;
    if (given.IsNull()) raise_api_error(2);
    TopoDS_Face made = occt_guard([&] {
      Handle(Geom_Surface) s = Handle(Geom_Surface)::DownCast(given->Copy());
      double u0, u1, v0, v1;
      s->Bounds(u0, u1, v0, v1);
      if (range) {
        const interval& u = range->u_range();
        const interval& v = range->v_range();
        if (!u.empty()) u0 = u.start_pt(), u1 = u.end_pt();
        if (!v.empty()) v0 = v.start_pt(), v1 = v.end_pt();
      }
      for (double t : {u0, u1, v0, v1})
        if (!std::isfinite(t) || Precision::IsInfinite(t)) raise_api_error(2);
      if (!(u1 > u0) || !(v1 > v0)) raise_api_error(2);
      BRepBuilderAPI_MakeFace make(s, u0, u1, v0, v1, Precision::Confusion());
      if (!make.IsDone()) raise_geometry_error(0);
      if (!BRepCheck_Analyzer(make.Face()).IsValid()) raise_geometry_error(0);
      return make.Face();
    });
    face = make_face_sheet_body(made);
  });
}

spline* make_spline(bs3_surface data) {
  if (!data) return nullptr;
  auto* made = new spline(new surface_rep{data->rep().s});
  made->set_sur(data);
  return made;
}
