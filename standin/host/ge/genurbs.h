// NURBS engine of the geometry library (internal), shared by the 2D and 3D
// NURBS curves: homogeneous control points (w*x, w*y, w*z, w), validation,
// de Boor evaluation, knot insertion, trimming and the exact rational
// quadratic form of a circular arc.
#pragma once

#include "host/geknotvector.h"
#include "host/gepoint2d.h"
#include "host/gepoint3d.h"
#include "host/gevector2d.h"
#include "host/gevector3d.h"
#include "host/ovarray.h"

namespace ge_internal {

struct Homog {
  double x = 0.0;
  double y = 0.0;
  double z = 0.0;
  double w = 1.0;

  bool operator==(const Homog& o) const { return x == o.x && y == o.y && z == o.z && w == o.w; }
};

// The highest degree accepted (the evaluation works on the stack).
inline constexpr int kMaxNurbsDegree = 31;

// 1 <= degree <= kMaxNurbsDegree, at least degree + 1 points, numKnots == numPoints + degree + 1,
// finite non-decreasing knots with a non-empty interval [knot(p), knot(n)],
// and no weights or one finite positive weight per point.
bool validNurbs(int degree, const double* knots, int numKnots, int numPoints, const double* weights, int numWeights);

// t clamped to the curve's interval [knot(degree), knot(numPoints)].
double clampToInterval(int degree, const double* knots, int numPoints, double t);

// The span k (degree <= k < numPoints) with knot(k) <= t < knot(k+1); the
// last non-empty span for t at the end.
int findSpan(int degree, const double* knots, int numPoints, double t);

// Point and first derivative of the homogeneous curve at t in span k; d holds
// the degree + 1 homogeneous points k - degree .. k and is used up.
void deBoor(int degree, const double* knots, int span, double t, Homog* d, Homog& point, Homog& derivative);

// Derivatives 0 .. numDeriv (numDeriv <= degree) of the homogeneous curve
// at t in span k, from the same degree + 1 points (used up): each order's
// local control points are the differences of the previous order's.
void deBoorDerivatives(int degree, const double* knots, int span, double t, Homog* d, int numDeriv, Homog* out);

// Inserts u once (Boehm); u must lie inside the interval.
void insertKnot(int degree, OvArray<double>& knots, OvArray<Homog>& points, double u);

// Cuts the curve to [lower, upper] inside its interval; false for a range
// outside it or lower >= upper. knotTol snaps the cut to an existing knot.
bool trimNurbs(int degree, OvArray<double>& knots, OvArray<Homog>& points, double lower, double upper, double knotTol);

// Mirrors the knots within the interval [knot(degree), knot(numPoints)].
void reverseKnots(int degree, double* knots, int numKnots, int numPoints);

// The unit circle from angle a0 to a1 as a rational quadratic in pieces of at
// most a quarter turn: knots at the piece ends' angles, the points (x, y) in
// Cartesian form (z 0) with their weights. A sweep above a full turn is cut
// to one turn; no sweep (a1 <= a0, or not finite) gives empty arrays.
void unitArcNurbs(double a0, double a1, OvArray<double>& knots, OvArray<Homog>& points);

// Homogeneous form of a weighted control point.
inline Homog toHomog(const OvGePoint2d& p, double w) { return {p.x * w, p.y * w, 0.0, w}; }
inline Homog toHomog(const OvGePoint3d& p, double w) { return {p.x * w, p.y * w, p.z * w, w}; }

// Cartesian form of a homogeneous point.
template <class Point>
Point fromHomog(const Homog& h);
template <>
inline OvGePoint2d fromHomog(const Homog& h) {
  return {h.x / h.w, h.y / h.w};
}
template <>
inline OvGePoint3d fromHomog(const Homog& h) {
  return {h.x / h.w, h.y / h.w, h.z / h.w};
}

// The derivative of the Cartesian curve C = A / w from the homogeneous point
// A and its derivative: C' = (A' - w' C) / w.
template <class Vector>
Vector rationalDerivative(const Homog& a, const Homog& da);
template <>
inline OvGeVector2d rationalDerivative(const Homog& a, const Homog& da) {
  const OvGePoint2d c = fromHomog<OvGePoint2d>(a);
  return OvGeVector2d(da.x - da.w * c.x, da.y - da.w * c.y) / a.w;
}
template <>
inline OvGeVector3d rationalDerivative(const Homog& a, const Homog& da) {
  const OvGePoint3d c = fromHomog<OvGePoint3d>(a);
  return OvGeVector3d(da.x - da.w * c.x, da.y - da.w * c.y, da.z - da.w * c.z) / a.w;
}

// Point and first derivative of a valid curve at t, in homogeneous form.
template <class Point>
void evaluateNurbs(int degree, const OvGeKnotVector& knots, const OvArray<Point>& points,
                   const OvArray<double>& weights, double t, Homog& point, Homog& derivative) {
  const double* k = knots.asArrayPtr();
  const int n = points.length();
  t = clampToInterval(degree, k, n, t);
  const int span = findSpan(degree, k, n, t);
  Homog d[kMaxNurbsDegree + 1];
  for (int j = 0; j <= degree; ++j) {
    const int i = j + span - degree;
    d[j] = toHomog(points[i], weights.isEmpty() ? 1.0 : weights[i]);
  }
  deBoor(degree, k, span, t, d, point, derivative);
}

}  // namespace ge_internal
