// OvGeVector2d: a 2D vector value. Comparisons follow the rules of getol.h.
#pragma once

#include "host/gegbl.h"
#include "host/getol.h"

class OvGeMatrix2d;

class OvGeVector2d {
 public:
  static const OvGeVector2d kIdentity;  // the zero vector
  static const OvGeVector2d kXAxis;
  static const OvGeVector2d kYAxis;

  constexpr OvGeVector2d() = default;
  constexpr OvGeVector2d(double xx, double yy) : x(xx), y(yy) {}

  OvGeVector2d operator+(const OvGeVector2d& v) const { return {x + v.x, y + v.y}; }
  OvGeVector2d operator-(const OvGeVector2d& v) const { return {x - v.x, y - v.y}; }
  OvGeVector2d operator-() const { return {-x, -y}; }
  OvGeVector2d operator*(double s) const { return {x * s, y * s}; }
  OvGeVector2d operator/(double s) const { return {x / s, y / s}; }
  friend OvGeVector2d operator*(double s, const OvGeVector2d& v) { return v * s; }
  friend OvGeVector2d operator*(const OvGeMatrix2d& m, const OvGeVector2d& v);
  OvGeVector2d& operator+=(const OvGeVector2d& v) { return *this = *this + v; }
  OvGeVector2d& operator-=(const OvGeVector2d& v) { return *this = *this - v; }
  OvGeVector2d& operator*=(double s) { return *this = *this * s; }
  OvGeVector2d& operator/=(double s) { return *this = *this / s; }
  OvGeVector2d& negate() { return *this = -*this; }
  OvGeVector2d& set(double xx, double yy) {
    x = xx;
    y = yy;
    return *this;
  }

  double operator[](unsigned int i) const { return i == 0 ? x : y; }
  double& operator[](unsigned int i) { return i == 0 ? x : y; }

  double dotProduct(const OvGeVector2d& v) const { return x * v.x + y * v.y; }
  double length() const;
  double lengthSqrd() const { return x * x + y * y; }
  // The angle from the x axis, counter-clockwise, in [0, 2pi).
  double angle() const;
  // The counter-clockwise angle from this vector to v, in [0, 2pi).
  double angleTo(const OvGeVector2d& v) const;

  // The unit vector; a zero-length vector is returned unchanged (flag k0This).
  OvGeVector2d normal(const OvGeTol& tol = OvGeContext::gTol) const;
  OvGeVector2d& normalize(const OvGeTol& tol = OvGeContext::gTol);
  OvGeVector2d& normalize(const OvGeTol& tol, OvGe::ErrorCondition& flag);

  // Linear part of the matrix only (no translation).
  OvGeVector2d& transformBy(const OvGeMatrix2d& m);
  OvGeVector2d& rotateBy(double angle);
  // Reflection in the line through the origin along line.
  OvGeVector2d& mirror(const OvGeVector2d& line);

  bool isUnitLength(const OvGeTol& tol = OvGeContext::gTol) const;
  bool isZeroLength(const OvGeTol& tol = OvGeContext::gTol) const;
  // Zero-length vectors are neither parallel, codirectional nor perpendicular.
  bool isParallelTo(const OvGeVector2d& v, const OvGeTol& tol = OvGeContext::gTol) const;
  bool isCodirectionalTo(const OvGeVector2d& v, const OvGeTol& tol = OvGeContext::gTol) const;
  bool isPerpendicularTo(const OvGeVector2d& v, const OvGeTol& tol = OvGeContext::gTol) const;
  bool isEqualTo(const OvGeVector2d& v, const OvGeTol& tol = OvGeContext::gTol) const;
  bool operator==(const OvGeVector2d& v) const { return isEqualTo(v); }
  bool operator!=(const OvGeVector2d& v) const { return !isEqualTo(v); }

  double x = 0.0;
  double y = 0.0;
};
