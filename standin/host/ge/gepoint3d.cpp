// OvGePoint3d: distances, transforms, plane conversions and the equal-point
// test.
#include "host/gepoint3d.h"

#include <cmath>

#include "host/gematrix3d.h"
#include "host/geplane.h"
#include "host/gepoint2d.h"

// Moves, projects and compares points in space and converts them to and from the 2D coordinates of
// a plane. The set method builds a point from the plane's origin and axes, and convert2d solves
// the same equation backwards. Projections are left to the plane.
const OvGePoint3d OvGePoint3d::kOrigin{0.0, 0.0, 0.0};

OvGePoint3d::OvGePoint3d(const OvGePlane& plane, const OvGePoint2d& p) { set(plane, p); }

OvGePoint3d& OvGePoint3d::set(const OvGePlane& plane, const OvGePoint2d& p) {
  OvGePoint3d origin;
  OvGeVector3d u;
  OvGeVector3d v;
  plane.getCoordSystem(origin, u, v);
  // The lengths of the axes scale the coordinates: axis (2, 0, 0) with p.x = 0.25 adds 0.5 in x.
  return *this = origin + u * p.x + v * p.y;
}

double OvGePoint3d::distanceTo(const OvGePoint3d& p) const { return (*this - p).length(); }

OvGePoint3d operator*(const OvGeMatrix3d& m, const OvGePoint3d& p) {
  const auto& e = m.entry;
  const double x = e[0][0] * p.x + e[0][1] * p.y + e[0][2] * p.z + e[0][3];
  const double y = e[1][0] * p.x + e[1][1] * p.y + e[1][2] * p.z + e[1][3];
  const double z = e[2][0] * p.x + e[2][1] * p.y + e[2][2] * p.z + e[2][3];
  const double w = e[3][0] * p.x + e[3][1] * p.y + e[3][2] * p.z + e[3][3];
  // A projective matrix divides by w; w = 0 (a point at infinity) keeps x, y, z.
  if (w == 1.0 || w == 0.0) return {x, y, z};
  return {x / w, y / w, z / w};
}

OvGePoint3d& OvGePoint3d::transformBy(const OvGeMatrix3d& m) { return *this = m * *this; }

OvGePoint3d& OvGePoint3d::rotateBy(double angle, const OvGeVector3d& axis, const OvGePoint3d& center) {
  return transformBy(OvGeMatrix3d::rotation(angle, axis, center));
}

OvGePoint3d& OvGePoint3d::scaleBy(double factor, const OvGePoint3d& center) {
  return *this = center + (*this - center) * factor;
}

OvGePoint3d& OvGePoint3d::mirror(const OvGePlane& plane) {
  if (!plane.isValid()) return *this;
  // Twice the signed distance back along the normal, which must have unit length: with the plane
  // at z = 2, z = 5 becomes 5 - 2 * 3 = -1.
  return *this -= plane.normal() * (2.0 * plane.signedDistanceTo(*this));
}

OvGePoint2d OvGePoint3d::convert2d(const OvGePlane& plane) const {
  OvGePoint3d origin;
  OvGeVector3d u;
  OvGeVector3d v;
  plane.getCoordSystem(origin, u, v);
  // Solve d = a*u + b*v in the least-squares sense (exact for points on the
  // plane); the axes need not be perpendicular or of unit length.
  const OvGeVector3d d = *this - origin;
  const double uu = u.dotProduct(u);
  const double uv = u.dotProduct(v);
  const double vv = v.dotProduct(v);
  const double det = uu * vv - uv * uv;
  // Parallel or zero axes have no unique solution; the default point is returned instead of
  // dividing by zero.
  if (det == 0.0) return {};
  const double du = d.dotProduct(u);
  const double dv = d.dotProduct(v);
  // Cramer's rule: u = (2, 0, 0), v = (1, 1, 0) and d = (-2.5, -3, 0) give det = 4, du = -5, dv =
  // -5.5 and the result (0.25, -3).
  return {(du * vv - dv * uv) / det, (dv * uu - du * uv) / det};
}

OvGePoint3d OvGePoint3d::orthoProject(const OvGePlane& plane) const { return plane.closestPointTo(*this); }

OvGePoint3d OvGePoint3d::project(const OvGePlane& plane, const OvGeVector3d& direction) const {
  // Starts as the point itself, which remains the answer if the plane writes no other.
  OvGePoint3d result(*this);
  plane.project(*this, direction, result);
  return result;
}

bool OvGePoint3d::isEqualTo(const OvGePoint3d& p, const OvGeTol& tol) const {
  return distanceTo(p) <= tol.equalPoint();
}
