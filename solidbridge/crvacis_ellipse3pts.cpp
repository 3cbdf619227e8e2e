// The elliptical arc with a given centre through three points: the points
// in a local frame of their plane, a diameter pair fitted as such (or
// refined by an existing ellipse's axis), any other triple by the centred
// fit; the result limited to the arc.
#include <cmath>

#include "host/gecircarc3d.h"
#include "kernel/api.h"
#include "solidbridge/crvacis.h"
#include "solidbridge/crvgeometry.h"
#include "solidbridge/crvutil.h"
#include "solidbridge/crvutil_ellipsefit.h"

namespace {
using crvutil::pointOf;
using crvutil::positionOf;
using crvutil::vectorOf;

constexpr double kTwoPi = 6.283185307179586;
constexpr double kPi = 3.141592653589793;
constexpr double kHalfPi = 1.5707963267948966;
constexpr double kQuarterTol = 1e-10;  // a parameter on a multiple of pi/2
constexpr double kAxisLimit = 0.015625;  // 1/64

constexpr Vorn::ErrorStatus kFailed = Vorn::eGeneralModelingFailure;

// The in-plane axes of the normal: u by the arbitrary-axis rule, v = n x u.
struct Frame {
  position origin;
  unit_vector n;
  vector u, v;
  Frame(const position& o, const unit_vector& normal) : origin(o), n(normal) {
    u = std::fabs(n.x()) < kAxisLimit && std::fabs(n.y()) < kAxisLimit ? vector(n.z(), 0, -n.x())
                                                                         : vector(-n.y(), n.x(), 0);
    if (u.len_sq() > 1.0000000000000001e-20) u = normalise(u);
    v = n * u;
  }
  position local(const position& x) const {
    const vector d = x - origin;
    return position(d % u, d % v, 0);
  }
};

position between(const position& a, const position& b) {
  return position(0.5 * (a.x() + b.x()), 0.5 * (a.y() + b.y()), 0.5 * (a.z() + b.z()));
}
position offset(const position& p, const vector& d) { return position(p.x() + d.x(), p.y() + d.y(), p.z() + d.z()); }

const ELLIPSE* ellipseOf(const ENTITY* curve) {
  EDGE* edge = curve ? entityToEdge(curve) : nullptr;
  CURVE* c = edge ? edge->geometry() : nullptr;
  return c && is_ELLIPSE(c) ? static_cast<const ELLIPSE*>(c) : nullptr;
}

bool finitePoint(const double* p) { return std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2]); }

// The six points about m, the j-th replaced by x.
void aboutMid(const position p[3], const position& m, int j, const position& x, position q[6]) {
  for (int i = 0; i < 3; ++i) {
    const vector d = (i == j ? x : p[i]) - m;
    q[i] = position(d.x(), d.y(), d.z());
    q[3 + i] = position(-d.x(), -d.y(), -d.z());
  }
}

bool collinear3(const position& a, const position& b, const position& c) { return arePointsCollinear(a, b, c); }

// A replacement for the second diameter point that keeps the existing
// ellipse's axis: 1 with it in out.
int refineDiameterPoint(const ENTITY* existing, const position p[3], const position& m, const position& centre, int j,
                        int k, position& out) {
  double s = 0, e = 0;
  modelerGetCurveParams(existing, s, e);
  if (s < 0) s += kTwoPi;
  while (e < s) e += kTwoPi;
  double best = -1;
  for (double q : {kHalfPi, kPi, 3 * kHalfPi, kTwoPi}) {
    if (s > q) q += kTwoPi;
    if (e >= q) best = std::max(best, std::max(q - s, e - q));
  }
  if (best <= 0) return 0;
  // The end of the existing major axis, in the frame of its normal.
  OvGePoint3d end;
  modelerEvalCurve(existing, s > kTwoPi ? 2 * kTwoPi : kTwoPi, end, nullptr, nullptr);
  const Frame frame(centre, ellipseOf(existing)->normal());
  position x = frame.local(positionOf(end));
  position q[6];
  int idx[3];
  double angles[3];
  aboutMid(p, m, j, x, q);
  if (!collinear3(x, p[k], m) && findConcavePoint(q, idx, angles) == 0) {
    // The circle through the three points, at the middle of the longer chord.
    const OvGeCircArc3d circle(pointOf(p[0]), pointOf(p[1]), pointOf(p[2]));
    const position z = positionOf(circle.center());
    const double rho = circle.radius();
    const vector d0 = p[0] - p[1], d1 = p[2] - p[1];
    const vector h = 0.5 * (d0.len_sq() < d1.len_sq() ? d1 : d0);
    x = offset(z, rho * normalise(offset(p[1], h) - z));
    aboutMid(p, m, j, x, q);
    if (findConcavePoint(q, idx, angles) == 0) x = offset(z, z - x);
  }
  if (!collinear3(x, m, p[0]) && !collinear3(x, m, p[1]) && !collinear3(x, m, p[2])) {
    out = x;
    return 1;
  }
  return 0;
}
}  // namespace

double atan2Angle(double y, double x) {
  if (x == 0) return y == 0 ? 0.0 : (y > 0 ? kHalfPi : -kHalfPi);
  double a = std::atan(y / x);
  if (x < 0) a += y >= 0 ? kPi : -kPi;
  return a;
}

Vorn::ErrorStatus modelerEllipseFromCenterAnd3Pts(const ENTITY* existing, double centre[3], double points[3][3],
                                                  ENTITY*& result) {
  if (!centre || !points || !finitePoint(centre)) return kFailed;
  for (int i = 0; i < 3; ++i)
    if (!finitePoint(points[i])) return kFailed;
  const position c(centre[0], centre[1], centre[2]);
  position p[3] = {position(points[0][0], points[0][1], points[0][2]),
                   position(points[1][0], points[1][1], points[1][2]),
                   position(points[2][0], points[2][1], points[2][2])};
  const position all[4] = {p[0], p[1], p[2], c};
  position root;
  unit_vector n;
  if (planeThroughPoints(4, all, root, n) != 1) return kFailed;
  const ELLIPSE* guide = ellipseOf(existing);
  if (existing && !guide) return kFailed;
  if (guide) n = guide->normal();
  const Frame frame(c, n);
  for (position& x : p) x = frame.local(x);

  const position origin(0, 0, 0);
  int i = -1, j = -1, k = -1;
  {
    position r;
    unit_vector m;
    if (planeThroughPoints(3, p, r, m) == 2) return kFailed;
  }
  if (collinear3(p[0], p[2], origin)) i = 0, j = 2, k = 1;
  else if (collinear3(p[0], p[1], origin)) i = 0, j = 1, k = 2;
  else if (collinear3(p[1], p[2], origin)) i = 1, j = 2, k = 0;

  ellipse fit(origin, unit_vector(0, 0, 1), vector(1, 0, 0), 1);
  double start = 0, end = 0;
  position fitCentre = origin;
  bool refined = false, general = i < 0;
  if (!general) {
    fitCentre = between(p[i], p[j]);
    double s = 0, e = 0;
    if (guide) modelerGetCurveParams(existing, s, e);
    position x;
    if (guide && std::fabs(std::cos(s)) > kQuarterTol && std::fabs(std::sin(s)) > kQuarterTol &&
        refineDiameterPoint(existing, p, fitCentre, c, j, k, x)) {
      p[j] = x;
      refined = general = true;
    } else if (Vorn::ErrorStatus st = fitEllipseToDiameter(p, i, j, fit, start, end); st != Vorn::eOK) {
      return st;
    }
  }
  if (general) {
    int idx[3];
    if (Vorn::ErrorStatus st = fitCentredEllipse(fitCentre, p, fit, start, end, idx); st != Vorn::eOK) return st;
  }
  if (refined && j != 1) {
    const position& m = fitCentre;
    const double a1 = atan2Angle(p[0].y() - m.y(), p[0].x() - m.x());
    double a2 = atan2Angle(p[1].y() - m.y(), p[1].x() - m.x());
    if (a1 > a2) a2 += kTwoPi;
    // The fitted ellipse's parameter of the first point (no guess).
    if (!kernel_frame(bb_none, [&] { start = fit.param(p[0]); }).ok()) return kFailed;
    if (a2 > a1 + kPi) start += kPi;
    end = start + kPi;
  }

  // Back to the plane, the longer axis the major one.
  const position& lc = fit.centre();
  const vector& lm = fit.major_axis();
  double ratio = fit.radius_ratio();
  vector g = lm.x() * frame.u + lm.y() * frame.v;
  double shift = 0;
  if (ratio > 1.0) {
    shift = kHalfPi;
    g = (vector(n) * g) * ratio;
    ratio = 1 / ratio;
  }
  const position globalCentre = offset(c, lc.x() * frame.u + lc.y() * frame.v);
  ENTITY* body = modelerCreateEllipse(pointOf(globalCentre), vectorOf(vector(n)), vectorOf(g), ratio, 0.0, kTwoPi, 1);
  if (!body) return kFailed;
  setEdgeParamRange(entityToEdge(body), start - shift, end - shift);
  result = body;
  return Vorn::eOK;
}
