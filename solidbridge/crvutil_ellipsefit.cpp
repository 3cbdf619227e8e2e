// Plane, collinearity, triangle and convexity tests on points, and the
// closed-form fits of an ellipse about a centre through three points.
#include "solidbridge/crvutil_ellipsefit.h"

#include <cmath>
#include <utility>

namespace {
// Finds the ellipse and arc parameters for three points by direct formulas, without iteration.
// planeThroughPoints supplies the collinearity test that fitCentredEllipse runs first;
// findConcavePoint then sorts the points and their reflections by angle, rejects a dented outline
// and hands back the angles from which the arc parameters are computed. fitEllipseToDiameter is a
// separate route that takes two of the points as the ends of a diameter. Vector operators follow
// the kernel: * between vectors is the cross product and % the dot product.
constexpr double kTol = 1e-7;
constexpr double kTolSq = 9.999999999999998e-15;
constexpr double kTwoPi = 6.283185307179586;
constexpr double kQuarterPi = 0.7853981633974483;

// Whether point p replaces the extreme e along axis a (the other two axes b
// and c break ties: both strictly smaller).
bool beyond(const position& p, const position& e, int a, int b, int c, bool highest) {
  const double pa = p.coordinate(a), ea = e.coordinate(a);
  if (highest ? pa > ea : pa < ea) return true;
  // On a tie for lowest x, (0, 0, 0) replaces (0, 1, 1) but (0, 0, 1) does not; otherwise the
  // earlier point stays.
  return pa == ea && p.coordinate(b) < e.coordinate(b) && p.coordinate(c) < e.coordinate(c);
}
}  // namespace

int planeThroughPoints(int n, const position* points, position& root, unit_vector& normal) {
  // With no points the result is the collinear one with a default normal, and root is not set.
  if (n < 1 || !points) {
    normal = unit_vector(0, 0, 1);
    return 2;
  }
  // Lowest and highest point along each axis.
  int low[3] = {0, 0, 0}, high[3] = {0, 0, 0};
  for (int i = 0; i < n; ++i)
    for (int a = 0; a < 3; ++a) {
      const int b = (a + 1) % 3, c = (a + 2) % 3;
      if (beyond(points[i], points[low[a]], a, b, c, false)) low[a] = i;
      if (beyond(points[i], points[high[a]], a, b, c, true)) high[a] = i;
    }
  double ext[3];
  for (int a = 0; a < 3; ++a) ext[a] = points[high[a]].coordinate(a) - points[low[a]].coordinate(a);
  int pair = 0;
  vector e;
  // Picks the axis of greatest extent, whose two extreme points give the longest base line, and
  // for e a coordinate axis at right angles to it, so that d * e cannot vanish unless the points
  // coincide.
  if (ext[0] > ext[1]) {
    if (ext[0] > ext[2]) pair = 0, e = vector(0, 0, 1);
    else pair = 2, e = vector(0, 1, 0);
  } else {
    if (ext[1] > ext[2]) pair = 1, e = vector(0, 0, 1);
    else pair = 2, e = vector(1, 0, 0);
  }
  const position a = points[high[pair]], b = points[low[pair]];
  const vector d = b - a;
  double best = 0;
  vector across;
  for (int i = 0; i < n; ++i) {
    // The length of this product is |d| times the point's distance from the base line, so the
    // largest one comes from the point furthest off the line and gives the steadiest normal.
    const vector c = d * (points[i] - a);
    if (c.len_sq() > best) best = c.len_sq(), across = c;
  }
  root = a;
  // With |d| = 10, a point 1e-9 off the line gives 1e-8 and counts as on it; one 1e-7 off gives
  // 1e-6 and defines a plane.
  if (best > kTolSq) {
    normal = normalise(across);
    for (int i = 0; i < n; ++i)
      if (std::fabs((points[i] - a) % normal) > kTol) return 0;
    return 1;
  }
  const vector side = d * e;
  // For points along x with d = (-5, 0, 0) and e = (0, 0, 1), the normal is (0, 1, 0). Coincident
  // points make side zero and e itself is used.
  normal = side.len_sq() > kTolSq ? normalise(side) : unit_vector(e.x(), e.y(), e.z());
  return 2;
}

bool arePointsCollinear(const position& a, const position& b, const position& c) {
  const position p[3] = {a, b, c};
  position root;
  unit_vector normal;
  // Equal points count as collinear too, since their cross products vanish.
  return planeThroughPoints(3, p, root, normal) == 2;
}

bool isInsideTriangle(const position& p, const position& a, const position& b, const position& c) {
  const vector A = a - p, B = b - p, C = c - p;
  // Taken in cyclic order, the three products point the same way just when p is inside. For p =
  // (1, 1) in (0, 0), (4, 0), (0, 4) their z values are -4, -8 and -4, so each pairwise dot
  // product is positive.
  const vector X = A * C, Y = C * B, Z = B * A;
  const double xy = X % Y, yz = Y % Z, xz = X % Z;
  return (xy < 0 && yz < 0 && xz < 0) || (xy > 0 && yz > 0 && xz > 0);
}

int findConcavePoint(const position q[6], int (&idx)[3], double (&angles)[3]) {
  double angle[6];
  int order[6];
  for (int i = 0; i < 6; ++i) {
    angle[i] = std::atan2(q[i].y(), q[i].x());
    if (angle[i] < 0) angle[i] += kTwoPi;
    order[i] = i;
  }
  // Bubble passes over 5, 4, ... 1 pairs, ending after one without exchange.
  for (int pass = 5; pass >= 1; --pass) {
    bool exchanged = false;
    for (int i = 0; i < pass; ++i)
      if (angle[i] > angle[i + 1]) {
        std::swap(angle[i], angle[i + 1]);
        std::swap(order[i], order[i + 1]);
        exchanged = true;
      }
    if (!exchanged) break;
  }
  const position origin(0, 0, 0);
  for (int k = 0; k < 3; ++k) {
    int pos = 0;
    while (order[pos] != k) ++pos;
    angles[k] = angle[pos];
    const int prev = order[pos == 0 ? 5 : pos - 1], next = order[pos == 5 ? 0 : pos + 1];
    // An ellipse is convex, so a point inside this triangle rules one out: (0.3, 0.3) between (1,
    // 0) and (0, 1) is such a dent. Testing three points is enough, because the reflections mirror
    // them. Angles of points after the failing one are not filled in.
    if (isInsideTriangle(q[k], origin, q[prev], q[next])) {
      idx[0] = k, idx[1] = prev, idx[2] = next;
      return 0;
    }
  }
  return 1;
}

Vorn::ErrorStatus fitCentredEllipse(const position& centre, const position points[3], ellipse& e, double& start,
                                    double& end, int (&idx)[3]) {
  // Stays -1 on failures found before the convexity test, so a caller can tell those from a dent.
  idx[0] = idx[1] = -1;
  const position &p0 = points[0], &p1 = points[1], &p2 = points[2];
  // Two points in line with the centre would make the equations below degenerate; for the first
  // two, D would be zero.
  if (arePointsCollinear(p0, p1, p2) || arePointsCollinear(p0, p2, centre) || arePointsCollinear(p0, p1, centre) ||
      arePointsCollinear(p1, p2, centre))
    return Vorn::eGeneralModelingFailure;
  position q[6];
  for (int i = 0; i < 3; ++i) {
    const vector d = points[i] - centre;
    q[i] = position(d.x(), d.y(), d.z());
    q[3 + i] = position(-d.x(), -d.y(), -d.z());
  }
  double angles[3];
  if (findConcavePoint(q, idx, angles) == 0) return Vorn::eGeneralModelingFailure;
  const double x0 = q[0].x(), y0 = q[0].y(), x1 = q[1].x(), y1 = q[1].y(), x2 = q[2].x(), y2 = q[2].y();
  const double a = x0 - x1, b = x0 + x1, g = y1 - y0, h = -(y0 + y1);
  const double D = x0 * y1 - y0 * x1;
  const double U = y2 * a + x2 * g, V = y2 * b + x2 * h;
  // U = +-D and V = +-D are two pairs of parallel lines through the first two points and their
  // reflections. Each conic (U^2 - D^2) - k(V^2 - D^2) = 0 passes through those four points, and k
  // is chosen so that it also passes through the third.
  const double k = (U * U - D * D) / (V * V - D * D);
  // Ayy is the coefficient of x^2 and Axx that of y^2. For (1, 0), (0, 1) and (-0.6, 0.8), k is
  // -1, both are 2, Bxy is 0 and F is -2, which gives the unit circle.
  const double Bxy = 2 * (a * g - k * h * b), Ayy = g * g - k * h * h, Axx = a * a - k * b * b;
  const double F = (k - 1) * D * D;
  const double theta = std::fabs(Ayy - Axx) <= kTol ? kQuarterPi : std::atan2(Bxy, Ayy - Axx) / 2;
  const double C = std::cos(theta), S = std::sin(theta);
  const double A1 = S * S * Axx + C * C * Ayy + S * C * Bxy, A2 = S * S * Ayy + C * C * Axx - S * C * Bxy;
  if (!(std::fabs(A1) > kTol) || !(std::fabs(A2) > kTol)) return Vorn::eGeneralModelingFailure;
  const double r1sq = -F / A1, r2sq = -F / A2;
  // A negative square means that the conic is no ellipse. The negated comparisons also refuse a
  // NaN from the division for k.
  if (!(r1sq >= kTolSq) || !(r2sq >= kTolSq)) return Vorn::eGeneralModelingFailure;
  const double r1 = std::sqrt(r1sq), ratio = std::sqrt(r2sq) / r1;
  double phi[3];
  for (int i = 0; i < 3; ++i) {
    const double t = angles[i] - theta;
    // Converts the polar angle from the axis into the ellipse parameter: with ratio 0.5, 45
    // degrees becomes 63.4.
    phi[i] = std::atan2(std::sin(t), ratio * std::cos(t));
    if (phi[i] < 0) phi[i] += kTwoPi;
  }
  const double e2 = phi[0] > phi[2] ? phi[2] + kTwoPi : phi[2];
  const double e1 = phi[0] > phi[1] ? phi[1] + kTwoPi : phi[1];
  // Both later points are unwrapped to follow the first. In degrees, 300, 350, 20 gives the arc
  // 300..380. For 10, 200, 100 the third comes before the second, so the arc runs from the third
  // to the first, 100..370, and still contains 200.
  if (e2 > e1) {
    start = phi[0];
    end = e2;
  } else {
    start = e2 > kTwoPi ? e2 - kTwoPi : e2;
    end = start > phi[0] ? phi[0] + kTwoPi : phi[0];
  }
  e = ellipse(centre, unit_vector(0, 0, 1), vector(r1 * C, r1 * S, 0), ratio);
  return Vorn::eOK;
}

Vorn::ErrorStatus fitEllipseToDiameter(const position points[3], int i, int j, ellipse& e, double& start,
                                       double& end) {
  const vector mid = 0.5 * ((points[i] - position(0, 0, 0)) + (points[j] - position(0, 0, 0)));
  const position m(mid.x(), mid.y(), mid.z());
  const vector d0 = points[0] - m, d1 = points[1] - m, d2 = points[2] - m;
  const double alpha = std::atan2(d1.y(), d1.x()), a = d1.len();
  // u is the first point's coordinate along the axis in units of a, and w its distance from the
  // axis, of which only the square is used.
  const double u = (d0.x() * std::cos(alpha) + d0.y() * std::sin(alpha)) / a;
  const double w = d0.x() * std::sin(alpha) - d0.y() * std::cos(alpha);
  // The first point on the axis line leaves the ratio undefined.
  if (!(std::fabs(w) > kTol)) return Vorn::eGeneralModelingFailure;
  // Solves u^2 + K w^2 = 1, where K is one over the square of the other semi-axis. With d1 = (2,
  // 0) and d0 = (0, 1), K is 1 and the ratio 0.5. If |u| is 1 or more, K is not positive and the
  // fit is refused.
  const double K = (1 - u * u) / (w * w);
  if (!(K >= kTolSq)) return Vorn::eGeneralModelingFailure;
  const double ratio = std::sqrt(1 / K) / a;
  auto param = [&](const vector& d) {
    const double beta = std::atan2(d.y(), d.x()) - alpha;
    return std::atan2(std::sin(beta), ratio * std::cos(beta));
  };
  double phi0 = param(d0), phi2 = param(d2);
  if (phi0 < 0) phi0 += kTwoPi;
  if (phi0 > phi2) phi2 += kTwoPi;
  // The second point lies on the axis at parameter 0, the same as 2 pi, and the arc is chosen to
  // cross it. In degrees, 300 and 60 give 300..420, while 90 and -60 give 300..450.
  if (phi2 > kTwoPi) {
    start = phi0;
    end = phi2;
  } else {
    start = phi2;
    end = phi0 + kTwoPi;
  }
  e = ellipse(m, unit_vector(0, 0, 1), d1, ratio);
  return Vorn::eOK;
}
