// Curve queries and evaluation on the edge a curve entity stands for.
#include <cmath>

#include "kernel/api.h"
#include "kernel/splines.h"
#include "solidbridge/crvacis.h"
#include "solidbridge/crvutil.h"

namespace {
using crvutil::pointOf;
using crvutil::positionOf;
using crvutil::vectorOf;

// Answers questions about a curve in the parameters of its edge, while the kernel's curve equation
// may run the other way. CurveOf finds the edge, its equation and its sense, and the queries
// convert parameters through toCurve on the way in and out. Kernel queries run inside quietly and
// write to locals first, so a failed one usually shows only as outputs left unchanged or a zero
// return. Callers should therefore preset their outputs.
constexpr int kMaxOrder = 26;

// The edge of the curve with its curve equation; null for an entity that is
// no curve (outputs are then left alone).
struct CurveOf {
  EDGE* edge = nullptr;
  const curve* eq = nullptr;
  bool reversed = false;
  explicit CurveOf(const ENTITY* entity) {
    edge = entityToEdge(entity);
    CURVE* c = edge ? edge->geometry() : nullptr;
    if (!c) return;
    // If fetching the equation fails, eq stays null and the object tests false, just as for an
    // entity without a curve.
    kernel_frame(bb_none, [&] { eq = &c->equation(); });
    reversed = edge->sense() == REVERSED;
  }
  explicit operator bool() const { return eq != nullptr; }
  // Negation is its own inverse, so the same call also turns a curve parameter back into an edge
  // parameter. On a reversed edge, edge range 2 to 5 is curve range -5 to -2.
  double toCurve(double t) const { return reversed ? -t : t; }
};


// Runs a query in a frame of its own that reports nothing; true when it ran.
template <class F>
bool quietly(F&& f) {
  return kernel_frame(bb_none, [&] { f(); }).ok();
}
}  // namespace

void modelerGetCurveParams(const ENTITY* curve, double& start, double& end) {
  EDGE* edge = entityToEdge(curve);
  if (!edge) return;
  interval r;
  if (!quietly([&] { r = edgeParamRange(edge); })) return;
  start = r.start_pt();
  end = r.end_pt();
}

void modelerGetCurveEnds(const ENTITY* curve, OvGePoint3d& start, OvGePoint3d& end) {
  EDGE* edge = entityToEdge(curve);
  if (!edge || !edge->start() || !edge->end()) return;
  position s, e;
  if (!quietly([&] {
        // The ends come from the vertices, not from evaluating the curve, so they already follow
        // the edge's direction.
        s = edge->start()->geometry()->coords();
        e = edge->end()->geometry()->coords();
      }))
    return;
  start = pointOf(s);
  end = pointOf(e);
}

void modelerEvalCurve(const ENTITY* curve, double t, OvGePoint3d& point, OvGeVector3d* d1, OvGeVector3d* d2) {
  CurveOf c(curve);
  if (!c) return;
  position p;
  vector first, second;
  if (!quietly([&] { c.eq->eval(c.toCurve(t), p, &first, &second, 0, 0); })) return;
  point = pointOf(p);
  // On a reversed edge the point is C(-t), whose first derivative is -C'(-t). In the second
  // derivative the two signs cancel, so it is passed on as it is.
  if (d1) *d1 = vectorOf(c.reversed ? -first : first);
  if (d2) *d2 = vectorOf(second);
}

void modelerClosestPtToCurve(const ENTITY* curve, const OvGePoint3d& p, OvGePoint3d& closest, double& param,
                             int useGuess) {
  CurveOf c(curve);
  if (!c) return;
  position foot;
  unit_vector direction;
  double actual = 0;
  // Taken before param is overwritten; it reaches the kernel only when useGuess is set.
  const double guess = c.toCurve(param);
  if (quietly([&] { c.eq->point_perp(positionOf(p), foot, direction, useGuess ? &guess : nullptr, actual, 0); })) {
    closest = pointOf(foot);
    param = actual;
  } else {
    // The edge's start, as a curve parameter for the negation below.
    closest = pointOf(c.edge->start_pos());
    param = c.toCurve(edgeParamRange(c.edge).start_pt());
  }
  // Both branches leave a curve parameter in param, so one conversion serves them both.
  param = c.toCurve(param);
  fixCurveParam(c.edge, param);
}

int modelerCurveParamAtDist(const ENTITY* curve, double s, double d, double& param) {
  CurveOf c(curve);
  if (!c) return 0;
  fixCurveParam(c.edge, s);
  double lo = 0, hi = 0;
  modelerGetCurveParams(curve, lo, hi);
  // farEnd and nearEnd are the high and low ends in curve parameters. On a reversed edge with
  // range 2 to 5, s = 3 and d = 1 become -3 and -1, and the ends become -2 and -5.
  double farEnd = hi, nearEnd = lo;
  if (c.reversed) {
    s = -s;
    d = -d;
    farEnd = -lo;
    nearEnd = -hi;
  }
  int found = 0;
  double t = param;
  if (!quietly([&] {
        const double length = d >= 0 ? c.eq->length(s, farEnd) : c.eq->length(nearEnd, s);
        // Too long a distance stops at the end in that direction and returns 0, yet param is still
        // moved there. A kernel failure also returns 0 but leaves param alone.
        if (std::fabs(d) > length) {
          t = d >= 0 ? farEnd : nearEnd;
          found = 0;
        } else {
          // A backward step is measured forward from nearEnd. Continuing the example at unit
          // speed, the length from -5 to -3 is 2, so the point lies 2 - 1 = 1 past -5, at -4,
          // which is edge parameter 4.
          t = d >= 0 ? c.eq->length_param(s, d) : c.eq->length_param(nearEnd, length + d);
          found = 1;
        }
      }))
    return 0;
  param = c.toCurve(t);
  return found;
}

double modelerCurveLength(const ENTITY* curve, double a, double b) {
  CurveOf c(curve);
  if (!c) return 0.0;
  double lo = 0, hi = 0;
  modelerGetCurveParams(curve, lo, hi);
  // The interval must be ordered and inside the edge's range, with no tolerance; otherwise the
  // length is 0.
  if (b < a || a < lo || b > hi) return 0.0;
  if (c.reversed) {
    // Negating swaps the order, so the ends change places: 2 to 4 becomes -4 to -2.
    const double s = a;
    a = -b;
    b = -s;
  }
  double length = 0.0;
  quietly([&] { length = c.eq->length(a, b); });
  return length;
}

void modelerGetCurveBounds(const ENTITY* curve, double a, double b, OvGePoint3d& low, OvGePoint3d& high) {
  CurveOf c(curve);
  if (!c) return;
  box found;
  if (!quietly([&] { found = c.eq->bound(a, b, nullptr); }) || found.empty()) return;
  low = pointOf(found.low());
  high = pointOf(found.high());
  if (low.x > high.x && low.y > high.y && low.z > high.z) std::swap(low, high);
}

Vorn::ErrorStatus modelerEvalCurveCurvature(const ENTITY* curve, double t, double* k) {
  CurveOf c(curve);
  if (!c || !k) return Vorn::eOK;
  vector v;
  // The curvature vector does not depend on the direction of travel, so only the parameter is
  // converted, not the result.
  if (!quietly([&] { v = c.eq->eval_curvature(c.toCurve(t), 0, 0); })) return Vorn::eOK;
  k[0] = v.x();
  k[1] = v.y();
  k[2] = v.z();
  return Vorn::eOK;
}

void modelerGetSplineDefnData(const ENTITY* curve, int& degree, int& rational, int& periodic,
                              OvArray<OvGePoint3d>& points, OvGeKnotVector& knots, OvArray<double>& weights) {
  CurveOf c(curve);
  if (!c) return;
  // Set before the type check, so a curve that is not a spline still reports whether it is
  // periodic.
  periodic = c.eq->periodic() ? 1 : 0;
  if (c.eq->type() != intcurve_type) return;
  bs3_curve spline = static_cast<const intcurve*>(c.eq)->cur();
  if (!spline) return;
  int dim = 0, deg = 0, rat = 0, n = 0, nk = 0;
  position* ctrl = nullptr;
  double* w = nullptr;
  double* k = nullptr;
  if (!quietly([&] { bs3_curve_to_array(spline, dim, deg, rat, n, ctrl, w, nk, k); })) return;
  degree = deg;
  rational = rat;
  // Appends without clearing, so the caller must pass empty arrays.
  for (int i = 0; i < n; ++i) points.append(pointOf(ctrl[i]));
  if (w)
    for (int i = 0; i < n; ++i) weights.append(w[i]);
  for (int i = 0; i < nk; ++i) knots.append(k[i]);
  knots.setTolerance(bs3_curve_knottol());
  // The arrays were allocated for this call and are released here once their contents are copied.
  delete[] ctrl;
  delete[] w;
  delete[] k;
}

int modelerGetMaxOrder() { return kMaxOrder; }
