// The edit object's changes of a whole bs3 surface: rebuild over new
// degrees and knots (exact refinement, else a least-squares fit) and the
// point edit with or without first derivatives. The basis functions are
// evaluated on the stored form's full knot vector, so a periodic direction
// needs no case of its own: stored index i is OCCT pole i mod n.
#include <Geom_BSplineSurface.hxx>
#include <Standard_Failure.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <vector>

#include "standin/kernel/model/api_call.h"
#include "standin/kernel/geometry/geom_reps.h"
#include "kernel/spline_surfaces.h"
#include "standin/kernel/geometry/knot_vectors.h"
#include "standin/kernel/model/occt_util.h"

namespace {
constexpr double kParamTol = 1e-12;

const Handle(Geom_BSplineSurface) & occ(bs3_surface sur) { return sur->rep().s; }

std::vector<double> flat(const Handle(Geom_BSplineSurface) & s, bool in_u) {
  const int n = in_u ? s->NbUPoles() + (s->IsUPeriodic() ? s->UDegree() : 0) + s->UDegree() + 1
                     : s->NbVPoles() + (s->IsVPeriodic() ? s->VDegree() : 0) + s->VDegree() + 1;
  TColStd_Array1OfReal k(1, n);
  if (in_u)
    s->UKnotSequence(k);
  else
    s->VKnotSequence(k);
  return std::vector<double>(k.begin(), k.end());
}

// The d + 1 nonzero basis functions (and their first derivatives) of
// degree d over the full knot vector k at t; first gets the index of the
// first of them. t is taken into [k[d], k[nc]] (nc = k.size() - d - 1).
void basis(const std::vector<double>& k, int d, double t, int& first, double* n, double* dn) {
  const int nc = static_cast<int>(k.size()) - d - 1;
  t = std::clamp(t, k[size_t(d)], k[size_t(nc)]);
  int s = d;
  while (s < nc - 1 && k[size_t(s + 1)] <= t) ++s;
  first = s - d;
  // Cox-de Boor triangle of degree d - 1 for the derivatives, then d.
  std::vector<double> low(size_t(d) + 1, 0.0), left(size_t(d) + 1), right(size_t(d) + 1);
  std::vector<double> row(size_t(d) + 1, 0.0);
  row[0] = 1.0;
  if (d == 1) low = row;
  for (int p = 1; p <= d; ++p) {
    left[size_t(p)] = t - k[size_t(s + 1 - p)];
    right[size_t(p)] = k[size_t(s + p)] - t;
    double saved = 0.0;
    for (int r = 0; r < p; ++r) {
      const double den = right[size_t(r + 1)] + left[size_t(p - r)];
      const double tmp = den != 0 ? row[size_t(r)] / den : 0.0;
      row[size_t(r)] = saved + right[size_t(r + 1)] * tmp;
      saved = left[size_t(p - r)] * tmp;
    }
    row[size_t(p)] = saved;
    if (p == d - 1) low = row;
  }
  for (int r = 0; r <= d; ++r) {
    n[r] = row[size_t(r)];
    // N'_{i,d} = d (N_{i,d-1} / (k[i+d] - k[i]) - N_{i+1,d-1} / (k[i+d+1] - k[i+1])).
    const int i = first + r;
    const double a = r >= 1 ? low[size_t(r - 1)] : 0.0, b = r <= d - 1 ? low[size_t(r)] : 0.0;
    const double da = k[size_t(i + d)] - k[size_t(i)], db = k[size_t(i + d + 1)] - k[size_t(i + 1)];
    dn[r] = d * ((da != 0 ? a / da : 0.0) - (db != 0 ? b / db : 0.0));
  }
}

// A full knot vector fit for a rebuild: at least two distinct knots, the
// ends clamped (multiplicity degree + 1), inner multiplicities at most
// the degree.
bool valid_vector(int d, int count, const double* k) {
  if (d < 1 || d > Geom_BSplineSurface::MaxDegree() || !k || count < 2 * (d + 1)) return false;
  for (int i = 0; i < count; ++i)
    if (!std::isfinite(k[i]) || (i > 0 && k[i] < k[i - 1])) return false;
  if (!(k[count - 1] > k[0])) return false;
  for (int i = 1; i <= d; ++i)
    if (k[i] != k[0] || k[count - 1 - i] != k[count - 1]) return false;
  int run = 1;
  for (int i = d + 2; i < count - d - 1; ++i) {
    run = k[i] == k[i - 1] ? run + 1 : 1;
    if (run > d) return false;
  }
  return true;
}

// The distinct knots with their multiplicities.
std::map<double, int> multiplicities(const std::vector<double>& k) {
  std::map<double, int> m;
  for (double t : k) ++m[t];
  return m;
}

// The surface refined exactly onto the new degree and knots of a direction,
// or null when the new vector does not refine the present one.
bool refine(Handle(Geom_BSplineSurface) & s, bool in_u, int d, const std::vector<double>& k) {
  const int rise = d - (in_u ? s->UDegree() : s->VDegree());
  if (rise < 0) return false;
  double u0, u1, v0, v1;
  s->Bounds(u0, u1, v0, v1);
  const double lo = in_u ? u0 : v0, hi = in_u ? u1 : v1;
  if (std::fabs(k.front() - lo) > kParamTol || std::fabs(k.back() - hi) > kParamTol) return false;
  const std::map<double, int> wanted = multiplicities(k);
  const std::vector<double> present = flat(s, in_u);
  for (const auto& [t, m] : multiplicities(present)) {
    if (t == present.front() || t == present.back()) continue;
    auto it = wanted.find(t);
    if (it == wanted.end() || it->second < m + rise) return false;
  }
  if (rise > 0) {
    if (in_u)
      s->IncreaseDegree(d, s->VDegree());
    else
      s->IncreaseDegree(s->UDegree(), d);
  }
  for (const auto& [t, m] : wanted) {
    if (t == k.front() || t == k.back()) continue;
    if (in_u)
      s->InsertUKnot(t, m, kParamTol, false);
    else
      s->InsertVKnot(t, m, kParamTol, false);
  }
  return flat(s, in_u) == k;
}

// Solves the symmetric positive system a x = b (n x n, b with columns
// columns) in place by Cholesky; false when it is not positive definite.
bool cholesky_solve(std::vector<double>& a, int n, std::vector<double>& b, int columns) {
  for (int j = 0; j < n; ++j) {
    double diag = a[size_t(j * n + j)];
    for (int k = 0; k < j; ++k) diag -= a[size_t(j * n + k)] * a[size_t(j * n + k)];
    if (!(diag > 1e-14)) return false;
    a[size_t(j * n + j)] = std::sqrt(diag);
    for (int i = j + 1; i < n; ++i) {
      double v = a[size_t(i * n + j)];
      for (int k = 0; k < j; ++k) v -= a[size_t(i * n + k)] * a[size_t(j * n + k)];
      a[size_t(i * n + j)] = v / a[size_t(j * n + j)];
    }
  }
  for (int c = 0; c < columns; ++c) {
    for (int i = 0; i < n; ++i) {
      double v = b[size_t(i * columns + c)];
      for (int k = 0; k < i; ++k) v -= a[size_t(i * n + k)] * b[size_t(k * columns + c)];
      b[size_t(i * columns + c)] = v / a[size_t(i * n + i)];
    }
    for (int i = n - 1; i >= 0; --i) {
      double v = b[size_t(i * columns + c)];
      for (int k = i + 1; k < n; ++k) v -= a[size_t(k * n + i)] * b[size_t(k * columns + c)];
      b[size_t(i * columns + c)] = v / a[size_t(i * n + i)];
    }
  }
  return true;
}

// The least-squares projector of one direction: samples m parameters over
// the new knots' range, and the m x nc basis matrix there.
struct direction_fit {
  int d, nc;
  std::vector<double> knots, params;  // params in the new range
  std::vector<double> basis_rows;     // m x nc
};

direction_fit sample_direction(int d, const std::vector<double>& k) {
  direction_fit f{d, static_cast<int>(k.size()) - d - 1, k, {}, {}};
  const int m = 4 * f.nc + 8;
  const double lo = k[size_t(d)], hi = k[size_t(f.nc)];
  f.basis_rows.assign(size_t(m) * size_t(f.nc), 0.0);
  std::vector<double> n(size_t(d) + 1), dn(size_t(d) + 1);
  for (int r = 0; r < m; ++r) {
    const double t = lo + (hi - lo) * r / (m - 1);
    f.params.push_back(t);
    int first;
    basis(k, d, t, first, n.data(), dn.data());
    for (int q = 0; q <= d; ++q) f.basis_rows[size_t(r * f.nc + first + q)] = n[size_t(q)];
  }
  return f;
}

// (B^T B)^-1 B^T applied on the left of the m x c matrix x (rows samples).
bool project(const direction_fit& f, const std::vector<double>& x, int columns, std::vector<double>& out) {
  const int m = static_cast<int>(f.params.size()), nc = f.nc;
  std::vector<double> normal(size_t(nc) * size_t(nc), 0.0);
  out.assign(size_t(nc) * size_t(columns), 0.0);
  for (int r = 0; r < m; ++r)
    for (int a = 0; a < nc; ++a) {
      const double ba = f.basis_rows[size_t(r * nc + a)];
      if (ba == 0) continue;
      for (int b = 0; b < nc; ++b) normal[size_t(a * nc + b)] += ba * f.basis_rows[size_t(r * nc + b)];
      for (int c = 0; c < columns; ++c) out[size_t(a * columns + c)] += ba * x[size_t(r * columns + c)];
    }
  return cholesky_solve(normal, nc, out, columns);
}

// The surface fitted over new degrees and knots to points of s, the new
// ranges mapped linearly onto s's own.
Handle(Geom_BSplineSurface) least_squares(const Handle(Geom_BSplineSurface) & s, int du, const std::vector<double>& ku,
                                          int dv, const std::vector<double>& kv) {
  const direction_fit fu = sample_direction(du, ku), fv = sample_direction(dv, kv);
  double u0, u1, v0, v1;
  s->Bounds(u0, u1, v0, v1);
  const int mu = static_cast<int>(fu.params.size()), mv = static_cast<int>(fv.params.size());
  auto old_param = [](const direction_fit& f, double t, double a, double b) {
    const double lo = f.params.front(), hi = f.params.back();
    return a + (t - lo) / (hi - lo) * (b - a);
  };
  // Samples as mu rows of mv * 3 values; fit along u, then along v.
  std::vector<double> samples(size_t(mu) * size_t(mv) * 3);
  for (int r = 0; r < mu; ++r)
    for (int c = 0; c < mv; ++c) {
      const gp_Pnt p = s->Value(old_param(fu, fu.params[size_t(r)], u0, u1), old_param(fv, fv.params[size_t(c)], v0, v1));
      double* at = &samples[size_t((r * mv + c) * 3)];
      at[0] = p.X(), at[1] = p.Y(), at[2] = p.Z();
    }
  std::vector<double> along_u;  // fu.nc rows of mv * 3
  if (!project(fu, samples, mv * 3, along_u)) return Handle(Geom_BSplineSurface)();
  // Transpose to mv rows of fu.nc * 3 and fit along v.
  std::vector<double> t(size_t(mv) * size_t(fu.nc) * 3);
  for (int a = 0; a < fu.nc; ++a)
    for (int c = 0; c < mv; ++c)
      for (int x = 0; x < 3; ++x) t[size_t((c * fu.nc + a) * 3 + x)] = along_u[size_t((a * mv + c) * 3 + x)];
  std::vector<double> poles;  // fv.nc rows of fu.nc * 3
  if (!project(fv, t, fu.nc * 3, poles)) return Handle(Geom_BSplineSurface)();
  TColgp_Array2OfPnt net(1, fu.nc, 1, fv.nc);
  for (int a = 0; a < fu.nc; ++a)
    for (int b = 0; b < fv.nc; ++b) {
      const double* p = &poles[size_t((b * fu.nc + a) * 3)];
      net(a + 1, b + 1) = gp_Pnt(p[0], p[1], p[2]);
    }
  const knot_vector su = check_and_split(du, fu.nc, &net, nullptr, static_cast<int>(ku.size()), ku.data());
  const knot_vector sv = check_and_split(dv, fv.nc, &net, nullptr, static_cast<int>(kv.size()), kv.data());
  return new Geom_BSplineSurface(net, su.knots, sv.knots, su.mults, sv.mults, du, dv);
}

bool same_params(const par_pos& a, const par_pos& b) {
  return std::fabs(a.u - b.u) <= kParamTol && std::fabs(a.v - b.v) <= kParamTol;
}
}  // namespace

bool QVR_BS3_SURFACE_EDIT::rebuild(int degree_u, int num_knots_u, const double* knots_u, int degree_v,
                                   int num_knots_v, const double* knots_v) {
  note_call("QVR_BS3_SURFACE_EDIT::rebuild");
  if (take_injected_fault("QVR_BS3_SURFACE_EDIT::rebuild") || !sur_) return false;
  if (!valid_vector(degree_u, num_knots_u, knots_u) || !valid_vector(degree_v, num_knots_v, knots_v)) return false;
  const std::vector<double> ku(knots_u, knots_u + num_knots_u), kv(knots_v, knots_v + num_knots_v);
  Handle(Geom_BSplineSurface) made;
  const outcome result = kernel_frame(bb_none, [&] {
    made = occt_guard([&] {
      Handle(Geom_BSplineSurface) s = Handle(Geom_BSplineSurface)::DownCast(occ(sur_)->Copy());
      if (s->IsUPeriodic()) s->SetUNotPeriodic();
      if (s->IsVPeriodic()) s->SetVNotPeriodic();
      if (refine(s, true, degree_u, ku) && refine(s, false, degree_v, kv)) return s;
      return least_squares(occ(sur_), degree_u, ku, degree_v, kv);
    });
  });
  if (!result.ok() || made.IsNull()) return false;
  sur_->rep().s = made;
  sur_->rep().truly_u = sur_->rep().truly_v = false;
  prepared_ = false;
  return true;
}

bool QVR_BS3_SURFACE_EDIT::prepare_editor(int num_points, const par_pos* params, const bool* position_only) {
  note_call("QVR_BS3_SURFACE_EDIT::prepare_editor");
  prepared_ = false;
  if (take_injected_fault("QVR_BS3_SURFACE_EDIT::prepare_editor") || !sur_ || num_points != 1 || !params ||
      !position_only)
    return false;
  double u0, u1, v0, v1;
  occ(sur_)->Bounds(u0, u1, v0, v1);
  const par_pos& p = params[0];
  if (!(p.u >= u0 - kParamTol && p.u <= u1 + kParamTol && p.v >= v0 - kParamTol && p.v <= v1 + kParamTol))
    return false;
  prepared_ = true;
  prepared_at_ = p;
  return true;
}

bool QVR_BS3_SURFACE_EDIT::edit(const par_pos& uv, const position& point) {
  note_call("QVR_BS3_SURFACE_EDIT::edit");
  if (take_injected_fault("QVR_BS3_SURFACE_EDIT::edit") || !sur_ || !prepared_ || !same_params(uv, prepared_at_))
    return false;
  const Handle(Geom_BSplineSurface)& s = occ(sur_);
  try {
    int uf = 0, ul = 0, vf = 0, vl = 0;
    s->MovePoint(uv.u, uv.v, to_occ(point), 1, s->NbUPoles(), 1, s->NbVPoles(), uf, ul, vf, vl);
    return uf != 0 && ul >= uf && vf != 0 && vl >= vf;
  } catch (const Standard_Failure&) {
    return false;
  }
}

bool QVR_BS3_SURFACE_EDIT::edit(const par_pos& uv, const position& point, const vector& du, const vector& dv) {
  note_call("QVR_BS3_SURFACE_EDIT::edit");
  if (take_injected_fault("QVR_BS3_SURFACE_EDIT::edit") || !sur_ || !prepared_ || !same_params(uv, prepared_at_))
    return false;
  const Handle(Geom_BSplineSurface)& s = occ(sur_);
  const int pu = s->UDegree(), pv = s->VDegree(), nu = s->NbUPoles(), nv = s->NbVPoles();
  std::vector<double> nu_(size_t(pu) + 1), dnu(size_t(pu) + 1), nv_(size_t(pv) + 1), dnv(size_t(pv) + 1);
  int fu, fv;
  basis(flat(s, true), pu, uv.u, fu, nu_.data(), dnu.data());
  basis(flat(s, false), pv, uv.v, fv, nv_.data(), dnv.data());
  // The rational basis R and its derivatives, summed per OCCT pole (the
  // repeated rows of a periodic direction are the same pole).
  double w = 0, wu = 0, wv = 0;
  for (int a = 0; a <= pu; ++a)
    for (int b = 0; b <= pv; ++b) {
      const double wij = s->Weight((fu + a) % nu + 1, (fv + b) % nv + 1);
      w += nu_[size_t(a)] * nv_[size_t(b)] * wij;
      wu += dnu[size_t(a)] * nv_[size_t(b)] * wij;
      wv += nu_[size_t(a)] * dnv[size_t(b)] * wij;
    }
  if (!(std::fabs(w) > 0)) return false;
  std::map<std::pair<int, int>, std::array<double, 3>> rows;  // pole -> (R, R_u, R_v)
  for (int a = 0; a <= pu; ++a)
    for (int b = 0; b <= pv; ++b) {
      const int i = (fu + a) % nu + 1, j = (fv + b) % nv + 1;
      const double wij = s->Weight(i, j), nn = nu_[size_t(a)] * nv_[size_t(b)] * wij;
      std::array<double, 3>& r = rows[{i, j}];
      r[0] += nn / w;
      r[1] += (dnu[size_t(a)] * nv_[size_t(b)] * wij * w - nn * wu) / (w * w);
      r[2] += (nu_[size_t(a)] * dnv[size_t(b)] * wij * w - nn * wv) / (w * w);
    }
  // Least-norm change: dP = A^T (A A^T)^-1 r with A the 3 x K basis rows.
  std::vector<double> g(9, 0.0);
  for (const auto& [pole, r] : rows)
    for (int x = 0; x < 3; ++x)
      for (int y = 0; y < 3; ++y) g[size_t(x * 3 + y)] += r[size_t(x)] * r[size_t(y)];
  gp_Pnt p;
  gp_Vec su, sv;
  s->D1(uv.u, uv.v, p, su, sv);
  const gp_Vec r0(p, to_occ(point)), r1 = to_occ(du) - su, r2 = to_occ(dv) - sv;
  std::vector<double> rhs = {r0.X(), r0.Y(), r0.Z(), r1.X(), r1.Y(), r1.Z(), r2.X(), r2.Y(), r2.Z()};
  double scale = 0;
  for (double e : g) scale = std::max(scale, std::fabs(e));
  for (double& e : g) e /= scale;
  for (double& e : rhs) e /= scale;
  if (!cholesky_solve(g, 3, rhs, 3)) return false;
  try {
    for (const auto& [pole, r] : rows) {
      gp_Vec move(0, 0, 0);
      for (int x = 0; x < 3; ++x)
        move += r[size_t(x)] * gp_Vec(rhs[size_t(x * 3)], rhs[size_t(x * 3 + 1)], rhs[size_t(x * 3 + 2)]);
      s->SetPole(pole.first, pole.second, s->Pole(pole.first, pole.second).Translated(move));
    }
  } catch (const Standard_Failure&) {
    return false;
  }
  return true;
}
