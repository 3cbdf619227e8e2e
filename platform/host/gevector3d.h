// OvGeVector3d: a 3D vector value. Comparisons follow the rules of getol.h.
#pragma once

#include "host/gegbl.h"
#include "host/getol.h"

class OvGeMatrix3d;
class OvGePlane;
class OvGeVector2d;

class OvGeVector3d {
 public:
  static const OvGeVector3d kIdentity;  // the zero vector
  static const OvGeVector3d kXAxis;
  static const OvGeVector3d kYAxis;
  static const OvGeVector3d kZAxis;

  constexpr OvGeVector3d() = default;
  constexpr OvGeVector3d(double xx, double yy, double zz) : x(xx), y(yy), z(zz) {}
  // The model-space vector of a vector given in the plane's (u, v) axes.
  OvGeVector3d(const OvGePlane& plane, const OvGeVector2d& v);

  OvGeVector3d operator+(const OvGeVector3d& v) const { return {x + v.x, y + v.y, z + v.z}; }
  OvGeVector3d operator-(const OvGeVector3d& v) const { return {x - v.x, y - v.y, z - v.z}; }
  OvGeVector3d operator-() const { return {-x, -y, -z}; }
  OvGeVector3d operator*(double s) const { return {x * s, y * s, z * s}; }
  OvGeVector3d operator/(double s) const { return {x / s, y / s, z / s}; }
  friend OvGeVector3d operator*(double s, const OvGeVector3d& v) { return v * s; }
  friend OvGeVector3d operator*(const OvGeMatrix3d& m, const OvGeVector3d& v);
  OvGeVector3d& operator+=(const OvGeVector3d& v) { return *this = *this + v; }
  OvGeVector3d& operator-=(const OvGeVector3d& v) { return *this = *this - v; }
  OvGeVector3d& operator*=(double s) { return *this = *this * s; }
  OvGeVector3d& operator/=(double s) { return *this = *this / s; }
  OvGeVector3d& negate() { return *this = -*this; }
  OvGeVector3d& set(double xx, double yy, double zz) {
    x = xx;
    y = yy;
    z = zz;
    return *this;
  }

  double operator[](unsigned int i) const { return i == 0 ? x : (i == 1 ? y : z); }
  double& operator[](unsigned int i) { return i == 0 ? x : (i == 1 ? y : z); }
  // Index (0, 1, 2) of the component with the largest magnitude.
  unsigned int largestElement() const;

  double dotProduct(const OvGeVector3d& v) const { return x * v.x + y * v.y + z * v.z; }
  OvGeVector3d crossProduct(const OvGeVector3d& v) const {
    return {y * v.z - z * v.y, z * v.x - x * v.z, x * v.y - y * v.x};
  }
  double length() const;
  double lengthSqrd() const { return x * x + y * y + z * z; }
  // The unsigned angle to v, in [0, pi]; 0 when either vector is zero.
  double angleTo(const OvGeVector3d& v) const;
  // The angle from this vector to v turning counter-clockwise about
  // reference, in [0, 2pi).
  double angleTo(const OvGeVector3d& v, const OvGeVector3d& reference) const;

  // The unit vector; a zero-length vector is returned unchanged (flag k0This).
  OvGeVector3d normal(const OvGeTol& tol = OvGeContext::gTol) const;
  OvGeVector3d& normalize(const OvGeTol& tol = OvGeContext::gTol);
  OvGeVector3d& normalize(const OvGeTol& tol, OvGe::ErrorCondition& flag);
  // A unit vector perpendicular to this one, by the arbitrary-axis rule on
  // the unit vector n of this one: y axis x n when |n.x| and |n.y| are both
  // below 1/64, else z axis x n. The zero vector gives the zero vector.
  OvGeVector3d perpVector() const;

  // Linear part of the matrix only (no translation).
  OvGeVector3d& transformBy(const OvGeMatrix3d& m);
  OvGeVector3d& rotateBy(double angle, const OvGeVector3d& axis);
  // Reflection in the plane through the origin with that normal.
  OvGeVector3d& mirror(const OvGeVector3d& normalToPlane);
  // Component in the plane with that normal (ortho projection).
  OvGeVector3d orthoProject(const OvGeVector3d& planeNormal) const;
  OvGeVector3d orthoProject(const OvGeVector3d& planeNormal, const OvGeTol& tol, OvGe::ErrorCondition& flag) const;
  // Projection onto the plane with that normal along direction; unchanged
  // with flag set when direction is parallel to the plane.
  OvGeVector3d project(const OvGeVector3d& planeNormal, const OvGeVector3d& direction) const;
  OvGeVector3d project(const OvGeVector3d& planeNormal, const OvGeVector3d& direction, const OvGeTol& tol,
                       OvGe::ErrorCondition& flag) const;

  bool isUnitLength(const OvGeTol& tol = OvGeContext::gTol) const;
  bool isZeroLength(const OvGeTol& tol = OvGeContext::gTol) const;
  // Zero-length vectors are neither parallel, codirectional nor perpendicular.
  bool isParallelTo(const OvGeVector3d& v, const OvGeTol& tol = OvGeContext::gTol) const;
  bool isCodirectionalTo(const OvGeVector3d& v, const OvGeTol& tol = OvGeContext::gTol) const;
  bool isPerpendicularTo(const OvGeVector3d& v, const OvGeTol& tol = OvGeContext::gTol) const;
  bool isEqualTo(const OvGeVector3d& v, const OvGeTol& tol = OvGeContext::gTol) const;
  bool operator==(const OvGeVector3d& v) const { return isEqualTo(v); }
  bool operator!=(const OvGeVector3d& v) const { return !isEqualTo(v); }

  double x = 0.0;
  double y = 0.0;
  double z = 0.0;
};
