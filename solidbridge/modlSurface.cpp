// Surface queries and evaluation on the surface of a face, and NURBS faces
// made from host data. The queries call the kernel's surface queries
// directly, outside any frame; only the range fallback to the face's
// parameter box runs a kernel function.
#include "solidbridge/modlSurface.h"

#include <vector>

#include "kernel/api.h"
#include "kernel/spline_surface_makers.h"
#include "solidbridge/crvutil.h"
#include "solidbridge/modlreport.h"

using crvutil::pointOf;
using crvutil::positionOf;
using crvutil::vectorOf;

namespace {
// Answers questions about the surface under a face, evaluates it at parameters or points, and
// builds NURBS faces from host arrays. Most queries go through query, which refuses a face without
// a surface. Evaluation by parameters goes through atParams, which first clamps u and v into the
// surface's ranges. Normals are turned to match the sense of the face, while derivatives and
// curvatures are those of the surface alone. Face creation checks the arrays, wraps periodic
// directions into the form the kernel receives, and makes the face from the resulting spline.
bool reversed(FACE* face) { return face->sense() == REVERSED; }

OvGeVector3d faceNormal(FACE* face, const vector& n) { return vectorOf(reversed(face) ? -n : n); }

// A direction's own range: bounded as the surface gives it, else unbounded.
interval ownRange(const interval& r) { return r.empty() ? interval(interval_infinite, 0, 0) : r; }

// Status is set on a miss but never reset to eOK, so one variable can collect the result of both
// directions.
void clampInto(const OvGeInterval& range, double& t, Vorn::ErrorStatus& status) {
  if (range.contains(t)) return;
  status = Vorn::eOutOfRange;
  // Each side is tested for being bounded first, so a range with one finite end clamps on that end
  // only.
  if (range.isBoundedBelow() && range.lowerBound() > t)
    t = range.lowerBound();
  else if (range.isBoundedAbove() && t > range.upperBound())
    t = range.upperBound();
}

Vorn::ErrorStatus faceRange(FACE* face, bool inU, OvGeInterval& range) {
  const surface* s = faceSurface(face);
  if (!s) return Vorn::eInvalidInput;
  interval r = inU ? surfaceRangeU(*s) : surfaceRangeV(*s);
  // A surface without a finite range of its own, such as a plane, takes the range of the face's
  // parameter box instead.
  if (r.type() != interval_finite) {
    // Both intervals start with their lower end above their upper end, so the box holds no range
    // until the kernel fills it.
    par_box box(interval(1.0, 0.0), interval(1.0, 0.0));
    outcome result = QVR_QUERY::param_range(face, box);
    if (!modelerReportOutcome(result, inU ? u"Cannot get the u range.\n" : u"Cannot get the v range.\n", true,
                              modlSurface::kSourceFile, __LINE__))
      return Vorn::eGeneralModelingFailure;
    r = inU ? box.u_range() : box.v_range();
  }
  range = toOvGeInterval(r);
  return Vorn::eOK;
}

Vorn::ErrorStatus splinePeriodic(FACE* face, bool inU, bool& periodic) {
  bs3_surface data = faceSplineSurface(face);
  if (!data) return Vorn::eInvalidInput;
  QVR_BS3_SURFACE_EDIT edit(data);
  bool answer = false;
  // A non-zero period is not enough: the edit object must also accept being made truly periodic.
  // With a zero period it is not asked, and the answer is false.
  if ((inU ? bs3_surface_period_u(data) : bs3_surface_period_v(data)) != 0.0)
    answer = inU ? edit.set_truly_periodic_u(true) : edit.set_truly_periodic_v(true);
  periodic = answer;
  return Vorn::eOK;
}

// Runs f only when the face has a surface; otherwise the caller's outputs stay untouched and
// eInvalidInput comes back.
template <class F>
Vorn::ErrorStatus query(FACE* face, F&& f) {
  const surface* s = faceSurface(face);
  if (!s) return Vorn::eInvalidInput;
  f(*s);
  return Vorn::eOK;
}

// Evaluates at the clamped parameters.
template <class F>
Vorn::ErrorStatus atParams(FACE* face, double u, double v, F&& f) {
  const surface* s = faceSurface(face);
  if (!s) return Vorn::eInvalidInput;
  // The status is kept while f still runs, so eOutOfRange comes with usable outputs. With a u
  // range of 0 to 1, u = 1.5 is evaluated at u = 1. Since u and v are copies, the caller does not
  // see the clamped values.
  const Vorn::ErrorStatus status = clampSurfaceParams(*s, u, v);
  f(*s, par_pos(u, v));
  return status;
}
}  // namespace

OvGeInterval toOvGeInterval(const interval& range) {
  OvGeInterval result(modlSurface::kRangeTol);
  const interval_type kind = range.type();
  // Only finite ends are copied. An infinite end is left unset, which clampInto relies on when it
  // asks whether a side is bounded.
  if (kind == interval_finite || kind == interval_finite_above) result.setUpper(range.end_pt());
  if (kind == interval_finite || kind == interval_finite_below) result.setLower(range.start_pt());
  return result;
}

interval surfaceRangeU(const surface& s) { return ownRange(s.param_range_u()); }
interval surfaceRangeV(const surface& s) { return ownRange(s.param_range_v()); }

Vorn::ErrorStatus clampSurfaceParams(const surface& s, double& u, double& v) {
  Vorn::ErrorStatus status = Vorn::eOK;
  clampInto(toOvGeInterval(surfaceRangeU(s)), u, status);
  clampInto(toOvGeInterval(surfaceRangeV(s)), v, status);
  return status;
}

const surface* faceSurface(FACE* face) {
  SURFACE* g = face ? face->geometry() : nullptr;
  return g ? &g->equation() : nullptr;
}

bs3_surface faceSplineSurface(FACE* face) {
  const surface* s = faceSurface(face);
  // The type test must come before the cast, since only a spline_type surface is a spline object.
  if (!s || s->type() != spline_type) return nullptr;
  return static_cast<const spline*>(s)->sur();
}

Vorn::ErrorStatus modelerSurfaceGetBound(FACE* face, OvGeBoundBlock3d& block) {
  const surface* s = faceSurface(face);
  if (!s) return Vorn::eInvalidInput;
  const box b = s->bound();
  const interval x = b.x_range();
  // An x range that starts after its end is treated like an empty box: there is no block to
  // return.
  if (b.empty() || x.start_pt() > x.end_pt()) return Vorn::eInvalidInput;
  for (int i = 0; i < 3; ++i)
    if (b.range(i).type() == interval_infinite) return Vorn::eOutOfRange;
  block.set(pointOf(b.low()), pointOf(b.high()));
  return Vorn::eOK;
}

Vorn::ErrorStatus modelerSurfaceIsClosedInU(FACE* face, bool& closed) {
  return query(face, [&](const surface& s) { closed = s.closed_u(); });
}
Vorn::ErrorStatus modelerSurfaceIsClosedInV(FACE* face, bool& closed) {
  return query(face, [&](const surface& s) { closed = s.closed_v(); });
}
// Only spline surfaces can answer. A cylinder gives eInvalidInput here, although
// modelerSurfaceGetPeriodInU accepts any surface.
Vorn::ErrorStatus modelerSurfaceIsPeriodicInU(FACE* face, bool& periodic) {
  return splinePeriodic(face, true, periodic);
}
Vorn::ErrorStatus modelerSurfaceIsPeriodicInV(FACE* face, bool& periodic) {
  return splinePeriodic(face, false, periodic);
}
Vorn::ErrorStatus modelerSurfaceGetPeriodInU(FACE* face, double& period) {
  return query(face, [&](const surface& s) { period = s.param_period_u(); });
}
Vorn::ErrorStatus modelerSurfaceGetPeriodInV(FACE* face, double& period) {
  return query(face, [&](const surface& s) { period = s.param_period_v(); });
}
Vorn::ErrorStatus modelerSurfaceC1ContinuousInU(FACE* face, bool& continuous) {
  // The kernel answers with a number, and only 1 counts as yes.
  return query(face, [&](const surface& s) { continuous = s.continuous_u() == 1; });
}
Vorn::ErrorStatus modelerSurfaceC1ContinuousInV(FACE* face, bool& continuous) {
  return query(face, [&](const surface& s) { continuous = s.continuous_v() == 1; });
}
Vorn::ErrorStatus modelerSurfaceIsParametric(FACE* face, bool& parametric) {
  return query(face, [&](const surface& s) { parametric = s.parametric() == 1; });
}

Vorn::ErrorStatus modelerSurfaceIsPlanar(FACE* face, bool& planar, OvGePoint3d& root, OvGeVector3d& normal) {
  return query(face, [&](const surface& s) {
    position p;
    unit_vector n(0, 0, 0);
    planar = s.planar(p, n) == 1;
    // The root and normal are written even when planar is false, so callers must check planar
    // before using them.
    root = pointOf(p);
    normal = faceNormal(face, n);
  });
}

Vorn::ErrorStatus modelerSurfaceGetParameter(FACE* face, const OvGePoint3d& point, double& u, double& v) {
  return query(face, [&](const surface& s) {
    // The parameters are returned as the surface gives them, neither clamped nor checked for
    // whether the point lies on the surface; modelerSurfaceTestPoint answers the latter.
    const par_pos uv = s.param(positionOf(point));
    u = uv.u;
    v = uv.v;
  });
}

Vorn::ErrorStatus modelerSurfaceIsNurbsSurface(FACE* face, bool& nurbs) {
  return query(face, [&](const surface& s) { nurbs = s.type() == spline_type; });
}

Vorn::ErrorStatus modelerSurfaceGetURange(FACE* face, OvGeInterval& range) { return faceRange(face, true, range); }
Vorn::ErrorStatus modelerSurfaceGetVRange(FACE* face, OvGeInterval& range) { return faceRange(face, false, range); }

// --- evaluation ---------------------------------------------------------------------

Vorn::ErrorStatus modelerSurfaceEvaluatePoint(FACE* face, double u, double v, OvGePoint3d& point) {
  return atParams(face, u, v, [&](const surface& s, const par_pos& uv) { point = pointOf(s.eval_position(uv)); });
}

// The derivatives are not turned for a reversed face, so the cross product of du and dv can point
// opposite to modelerSurfaceGetNormal.
Vorn::ErrorStatus modelerSurfaceEvaluate(FACE* face, double u, double v, OvGePoint3d& point, OvGeVector3d& du,
                                         OvGeVector3d& dv) {
  return atParams(face, u, v, [&](const surface& s, const par_pos& uv) {
    position p;
    vector d[2];
    s.eval(uv, p, d);
    point = pointOf(p);
    du = vectorOf(d[0]);
    dv = vectorOf(d[1]);
  });
}

Vorn::ErrorStatus modelerSurfaceEvaluate(FACE* face, double u, double v, OvGePoint3d& point, OvGeVector3d& du,
                                         OvGeVector3d& dv, OvGeVector3d& duu, OvGeVector3d& duv, OvGeVector3d& dvv) {
  return atParams(face, u, v, [&](const surface& s, const par_pos& uv) {
    position p;
    // The second derivatives arrive in the order uu, uv, vv.
    vector d[2], dd[3];
    s.eval(uv, p, d, dd);
    point = pointOf(p);
    du = vectorOf(d[0]);
    dv = vectorOf(d[1]);
    duu = vectorOf(dd[0]);
    duv = vectorOf(dd[1]);
    dvv = vectorOf(dd[2]);
  });
}

Vorn::ErrorStatus modelerSurfaceEvaluate(FACE* face, double u, double v, int n, OvGePoint3d& point,
                                         OvArray<OvGeVector3d>& derivatives) {
  // An order the kernel does not give is refused before any buffer is sized
  // (n(n + 3)/2 would overflow for large n).
  if (!faceSurface(face) || n < 1 || n > surface_max_eval_order) return Vorn::eInvalidInput;
  return atParams(face, u, v, [&](const surface& s, const par_pos& uv) {
    // Order k has k + 1 partial derivatives, and orders 1 to n add up to n(n + 3)/2. For n = 2
    // that is 2 + 3 = 5: du, dv, duu, duv, dvv.
    const int count = n * (n + 3) / 2;
    auto* buffer = static_cast<vector*>(acis_allocate(sizeof(vector) * count, eDefault, eNewArray));
    // The allocator returns raw memory, so each vector is constructed in place before the kernel
    // writes to it.
    for (int i = 0; i < count; ++i) new (buffer + i) vector();
    position p;
    s.evaluate(uv, p, buffer, n, 4);
    point = pointOf(p);
    // Values are added at the end, so a list that was not empty keeps its old entries in front.
    for (int i = 0; i < count; ++i) derivatives.insertAt(derivatives.length(), vectorOf(buffer[i]));
    // The size given back must match the size allocated above.
    acis_discard(buffer, eDeleteArray, sizeof(vector) * count);
  });
}

Vorn::ErrorStatus modelerSurfaceGetNormal(FACE* face, double u, double v, OvGeVector3d& normal) {
  return atParams(face, u, v,
                  [&](const surface& s, const par_pos& uv) { normal = faceNormal(face, s.eval_normal(uv)); });
}

// Taking a point instead of parameters means nothing is clamped, so eOutOfRange cannot occur here.
Vorn::ErrorStatus modelerSurfaceGetNormal(FACE* face, const OvGePoint3d& point, OvGeVector3d& normal) {
  return query(face, [&](const surface& s) { normal = faceNormal(face, s.point_normal(positionOf(point))); });
}

Vorn::ErrorStatus modelerSurfaceGetPricipleCurvature(FACE* face, double u, double v, OvGeVector3d& dir1, double& k1,
                                                     OvGeVector3d& dir2, double& k2) {
  return atParams(face, u, v, [&](const surface& s, const par_pos& uv) {
    unit_vector d1, d2;
    double c1 = 0, c2 = 0;
    // The kernel raises where the surface has no curvature (a pole): the
    // outputs are then left as they were.
    outcome result = kernel_frame(bb_none, [&] { s.eval_prin_curv(uv, d1, c1, d2, c2); });
    // This leaves only the lambda. atParams still returns the clamping status, so at a pole the
    // caller can get eOK with unchanged outputs.
    if (!result.ok()) return;
    dir1 = vectorOf(d1);
    dir2 = vectorOf(d2);
    k1 = c1;
    k2 = c2;
  });
}

Vorn::ErrorStatus modelerSurfaceGetPricipleCurvature(FACE* face, const OvGePoint3d& point, OvGeVector3d& dir1,
                                                     double& k1, OvGeVector3d& dir2, double& k2) {
  return query(face, [&](const surface& s) {
    unit_vector d1, d2;
    s.point_prin_curv(positionOf(point), d1, k1, d2, k2);
    dir1 = vectorOf(d1);
    dir2 = vectorOf(d2);
  });
}

Vorn::ErrorStatus modelerSurfaceGetClosestPoint(FACE* face, const OvGePoint3d& point, OvGePoint3d& closest) {
  return query(face, [&](const surface& s) {
    position foot;
    // The foot is sought on the whole surface; the edges of the face are not consulted, so the
    // closest point may lie outside the trimmed face.
    s.point_perp(positionOf(point), foot, nullptr, nullptr, false);
    closest = pointOf(foot);
  });
}

Vorn::ErrorStatus modelerSurfaceTestPoint(FACE* face, const OvGePoint3d& point, bool& onSurface) {
  return query(face, [&](const surface& s) { onSurface = s.test_point(positionOf(point)); });
}

// --- NURBS surface creation ----------------------------------------------------------

void extendPeriodicKnots(int degree, const OvGeKnotVector& knots, OvArray<double>& out) {
  const int L = knots.length(), d = degree;
  // The extension copies d knot spans from each end, and L knots have only L - 1 spans. A larger
  // or negative degree returns with out unchanged.
  if (d < 0 || d > L - 1) return;
  if (out.physicalLength() < L + 2 * d) out.setPhysicalLength(L + 2 * d);
  out.setLogicalLength(L + 2 * d);
  // The given knots go in the middle, leaving d free places on each side. For degree 2 and knots
  // 0, 1, 3, 6 the result is -5, -3, 0, 1, 3, 6, 7, 9.
  for (int m = 0; m < L; ++m) out[d + m] = knots[m];
  // Works downwards because each new knot hangs on the one above it. The spans come from the end
  // of the vector: in the example 6 - 3 gives -3, then 3 - 1 gives -5.
  for (int k = d - 1; k >= 0; --k) out[k] = out[k + 1] - (knots[L - d + k] - knots[L - d + k - 1]);
  // Works upwards in the same way with the spans from the start: 6 + 1 = 7, then 7 + 2 = 9.
  for (int t = 0; t < d; ++t) out[L + d + t] = out[L + d - 1 + t] + (knots[t + 1] - knots[t]);
}

namespace {
// The knots the kernel gets for a direction: extended when periodic.
std::vector<double> directionKnots(bool periodic, int degree, const OvGeKnotVector& knots) {
  if (!periodic) return std::vector<double>(knots.getPtr(), knots.getPtr() + knots.length());
  OvArray<double> extended;
  extendPeriodicKnots(degree, knots, extended);
  return std::vector<double>(extended.asArrayPtr(), extended.asArrayPtr() + extended.length());
}
}  // namespace

bs3_surface makeNurbsSurfaceData(int du, int dv, bool rational, int nu, int nv, const OvArray<OvGePoint3d>& points,
                                 const OvArray<double>& weights, const OvGeKnotVector& uKnots,
                                 const OvGeKnotVector& vKnots) {
  // A direction counts as periodic when it has exactly one knot more than control points, for
  // example 4 rows with 5 knots.
  const bool periodicU = nu == uKnots.length() - 1, periodicV = nv == vKnots.length() - 1;
  // Nothing is read past the host's arrays.
  if (nu < 1 || nv < 1 || points.length() / nv < nu || (rational && weights.length() / nv < nu) ||
      (periodicU && du > nu) || (periodicV && dv > nv))
    return nullptr;
  // The first degree rows or columns are repeated to match the extended knots. With nu = 4 and du
  // = 3, mu is 7 and the 5 knots grow to 5 + 6 = 11, which is mu + du + 1.
  const int mu = periodicU ? nu + du : nu, mv = periodicV ? nv + dv : nv;
  // Row i (column j) past the last is the first's again.
  std::vector<position> net;
  std::vector<double> netWeights;
  net.reserve(size_t(mu) * size_t(mv));
  for (int i = 0; i < mu; ++i)
    for (int j = 0; j < mv; ++j) {
      // Points are stored row by row with v running fastest. One subtraction is enough to wrap,
      // because the degree is at most the count. With nu = 4 and nv = 5, i = 5 and j = 2 read
      // index 1 * 5 + 2 = 7.
      const int k = (i < nu ? i : i - nu) * nv + (j < nv ? j : j - nv);
      net.push_back(positionOf(points[k]));
      if (rational) netWeights.push_back(weights[k]);
    }
  const std::vector<double> ku = directionKnots(periodicU, du, uKnots), kv = directionKnots(periodicV, dv, vKnots);
  // The pointer starts null and is what signals failure: modelerNurbsSurfaceCreate turns a null
  // into eGeneralModelingFailure.
  bs3_surface data = nullptr;
  bs3_surface_xs::make(du, mu, dv, mv, net.data(), rational ? netWeights.data() : nullptr, int(ku.size()), ku.data(),
                       int(kv.size()), kv.data(), data);
  return data;
}

Vorn::ErrorStatus modelerNurbsSurfaceCreate(FACE*& face, int du, int dv, bool rational, int nu, int nv,
                                            const OvArray<OvGePoint3d>& points, const OvArray<double>& weights,
                                            const OvGeKnotVector& uKnots, const OvGeKnotVector& vKnots, double,
                                            double) {
  // These checks repeat those in makeNurbsSurfaceData so that bad input gives eInvalidInput rather
  // than a modeling failure. Dividing avoids overflow in nu * nv: with nv = 4, 11 points give 11 /
  // 4 = 2, which refuses nu = 3.
  if (nu < 1 || nv < 1 || points.length() / nv < nu || (rational && weights.length() / nv < nu))
    return Vorn::eInvalidInput;
  // A periodic direction repeats its first degree rows: it needs as many
  // (a negative degree is the kernel's to refuse).
  if ((nu == uKnots.length() - 1 && du > nu) || (nv == vKnots.length() - 1 && dv > nv)) return Vorn::eInvalidInput;
  bs3_surface data = makeNurbsSurfaceData(du, dv, rational, nu, nv, points, weights, uKnots, vKnots);
  if (!data) return Vorn::eGeneralModelingFailure;
  spline* surface = make_spline(data);
  FACE* made = nullptr;
  outcome result = QVR_CONSTRUCT::face_from_surface(*surface, made, nullptr, 0);
  // The spline serves only to construct the face, and it is deleted before the outcome is checked
  // so that both paths free it.
  delete surface;
  if (!modelerReportOutcome(result, u"Unable to create Nurbs face.\n", true, modlSurface::kSourceFile, __LINE__))
    return Vorn::eGeneralModelingFailure;
  // The caller's face is replaced only on success; every earlier return leaves it as it was.
  face = made;
  return Vorn::eOK;
}
