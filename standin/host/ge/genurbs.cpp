// NURBS engine: validation, de Boor evaluation, knot insertion and trimming.
#include "standin/host/ge/genurbs.h"

#include <algorithm>
#include <cmath>

#include "standin/host/ge/geangle.h"

namespace ge_internal {

namespace {

Homog lerp(const Homog& a, const Homog& b, double alpha) {
  return {a.x + (b.x - a.x) * alpha, a.y + (b.y - a.y) * alpha, a.z + (b.z - a.z) * alpha, a.w + (b.w - a.w) * alpha};
}

int multiplicity(const OvArray<double>& knots, double u) {
  return static_cast<int>(std::count(knots.begin(), knots.end(), u));
}

// u snapped to a knot within tol of it, so that nearly equal knots are one.
double snapToKnot(const OvArray<double>& knots, double u, double tol) {
  for (double knot : knots)
    if (std::fabs(knot - u) <= tol) return knot;
  return u;
}

// Raises the multiplicity of u to degree; returns the first index of u.
int raiseToDegree(int degree, OvArray<double>& knots, OvArray<Homog>& points, double u) {
  while (multiplicity(knots, u) < degree) insertKnot(degree, knots, points, u);
  int first = 0;
  while (knots[first] != u) ++first;
  return first;
}

}  // namespace

double clampToInterval(int degree, const double* knots, int numPoints, double t) {
  return std::clamp(t, knots[degree], knots[numPoints]);
}

int findSpan(int degree, const double* knots, int numPoints, double t) {
  int span = degree;
  for (int k = degree; k < numPoints; ++k)
    if (knots[k] <= t && knots[k] < knots[k + 1]) span = k;
  return span;
}

bool validNurbs(int degree, const double* knots, int numKnots, int numPoints, const double* weights, int numWeights) {
  if (degree < 1 || degree > kMaxNurbsDegree || numPoints < degree + 1 || numKnots != numPoints + degree + 1 ||
      knots == nullptr)
    return false;
  for (int i = 0; i < numKnots; ++i) {
    if (!std::isfinite(knots[i])) return false;
    if (i > 0 && knots[i] < knots[i - 1]) return false;
  }
  if (!(knots[degree] < knots[numPoints])) return false;
  if (numWeights == 0) return true;
  if (numWeights != numPoints || weights == nullptr) return false;
  for (int i = 0; i < numWeights; ++i)
    if (!std::isfinite(weights[i]) || weights[i] <= 0.0) return false;
  return true;
}

void deBoor(int degree, const double* knots, int span, double t, Homog* d, Homog& point, Homog& derivative) {
  const int p = degree;
  const int k = span;
  for (int r = 1; r <= p; ++r) {
    if (r == p) {
      // The last two points of the triangle give the derivative.
      const double scale = p / (knots[k + 1] - knots[k]);
      derivative = {(d[p].x - d[p - 1].x) * scale, (d[p].y - d[p - 1].y) * scale, (d[p].z - d[p - 1].z) * scale,
                    (d[p].w - d[p - 1].w) * scale};
    }
    for (int j = p; j >= r; --j) {
      const int i = j + k - p;
      const double alpha = (t - knots[i]) / (knots[i + p - r + 1] - knots[i]);
      d[j] = lerp(d[j - 1], d[j], alpha);
    }
  }
  point = d[p];
}

void deBoorDerivatives(int degree, const double* knots, int span, double t, Homog* d, int numDeriv, Homog* out) {
  const int p = degree;
  const int k = span;
  Homog local[kMaxNurbsDegree + 1];
  for (int r = 0; r <= numDeriv; ++r) {
    // d holds the p - r + 1 local points of the r-th derivative, a curve of
    // degree p - r over the knots without the first r.
    const int q = p - r;
    for (int j = 0; j <= q; ++j) local[j] = d[j];
    Homog unused;
    if (q == 0)
      out[r] = local[0];
    else
      deBoor(q, knots + r, k - r, t, local, out[r], unused);
    for (int j = 0; j < q; ++j) {
      const double scale = q / (knots[k + j + 1] - knots[k - p + j + r + 1]);
      d[j] = {(d[j + 1].x - d[j].x) * scale, (d[j + 1].y - d[j].y) * scale, (d[j + 1].z - d[j].z) * scale,
              (d[j + 1].w - d[j].w) * scale};
    }
  }
}

void insertKnot(int degree, OvArray<double>& knots, OvArray<Homog>& points, double u) {
  const int n = points.length();
  const int k = findSpan(degree, knots.asArrayPtr(), n, u);
  OvArray<Homog> result(n + 1);
  for (int i = 0; i <= n; ++i) {
    if (i <= k - degree) {
      result.append(points[i]);
    } else if (i <= k) {
      const double alpha = (u - knots[i]) / (knots[i + degree] - knots[i]);
      result.append(lerp(points[i - 1], points[i], alpha));
    } else {
      result.append(points[i - 1]);
    }
  }
  knots.insertAt(k + 1, u);
  points = result;
}

bool trimNurbs(int degree, OvArray<double>& knots, OvArray<Homog>& points, double lower, double upper, double knotTol) {
  const double start = knots[degree];
  const double end = knots[points.length()];
  if (!(lower < upper) || lower < start || upper > end) return false;
  lower = snapToKnot(knots, lower, knotTol);
  upper = snapToKnot(knots, upper, knotTol);
  if (!(lower < upper)) return false;
  if (upper < end) {
    // Keep the points up to the one at upper and close the knots there.
    const int first = raiseToDegree(degree, knots, points, upper);
    points.setLogicalLength(first);
    knots.setLogicalLength(first + degree);
    knots.append(upper);
  }
  if (lower > start) {
    const int first = raiseToDegree(degree, knots, points, lower);
    const int m = multiplicity(knots, lower);
    const int firstPoint = first + m - degree - 1;
    OvArray<Homog> keptPoints;
    for (int i = firstPoint; i < points.length(); ++i) keptPoints.append(points[i]);
    OvArray<double> keptKnots;
    for (int i = 0; i <= degree; ++i) keptKnots.append(lower);
    for (int i = first + m; i < knots.length(); ++i) keptKnots.append(knots[i]);
    points = keptPoints;
    knots = keptKnots;
  }
  return true;
}

void reverseKnots(int degree, double* knots, int numKnots, int numPoints) {
  const double a = knots[degree];
  const double b = knots[numPoints];
  std::reverse(knots, knots + numKnots);
  // The interval's ends swap exactly; the other knots mirror within it.
  for (int i = 0; i < numKnots; ++i) knots[i] = knots[i] == b ? a : (knots[i] == a ? b : a + b - knots[i]);
}

void unitArcNurbs(double a0, double a1, OvArray<double>& knots, OvArray<Homog>& points) {
  knots.setLogicalLength(0);
  points.setLogicalLength(0);
  if (!std::isfinite(a0) || !std::isfinite(a1) || !(a0 < a1)) return;  // no arc: an empty definition
  a1 = std::min(a1, a0 + kTwoPi);
  const int pieces = std::max(1, static_cast<int>(std::ceil((a1 - a0) / kHalfPi)));
  const double step = (a1 - a0) / pieces;
  const double w = std::cos(step / 2.0);
  for (int i = 0; i < 3; ++i) knots.append(a0);
  points.append({std::cos(a0), std::sin(a0), 0.0, 1.0});
  for (int i = 0; i < pieces; ++i) {
    const double from = a0 + step * i;
    const double to = i + 1 == pieces ? a1 : from + step;
    const double mid = 0.5 * (from + to);
    // The tangents at the piece ends meet at distance 1 / cos(step / 2)
    // along the middle direction; its weight is cos(step / 2).
    points.append({std::cos(mid) / w, std::sin(mid) / w, 0.0, w});
    points.append({std::cos(to), std::sin(to), 0.0, 1.0});
    for (int k = 0; k < (i + 1 == pieces ? 3 : 2); ++k) knots.append(to);
  }
}

}  // namespace ge_internal
