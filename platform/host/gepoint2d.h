// OvGePoint2d: a 2D point value. Two points are equal when their distance is
// at most the tolerance's equalPoint().
#pragma once

#include "host/getol.h"
#include "host/gevector2d.h"

// Declaring the name is enough because matrices are only taken by reference here; code that calls
// those members needs the full type.
class OvGeMatrix2d;

class OvGePoint2d {
 public:
  static const OvGePoint2d kOrigin;

  constexpr OvGePoint2d() = default;
  constexpr OvGePoint2d(double xx, double yy) : x(xx), y(yy) {}

  OvGePoint2d operator+(const OvGeVector2d& v) const { return {x + v.x, y + v.y}; }
  OvGePoint2d operator-(const OvGeVector2d& v) const { return {x - v.x, y - v.y}; }
  // The difference of two points is a displacement, so p + (q - p) leads back to q up to rounding.
  OvGeVector2d operator-(const OvGePoint2d& p) const { return {x - p.x, y - p.y}; }
  OvGePoint2d operator*(double s) const { return {x * s, y * s}; }
  // The divisor is not tested, so the caller must rule out zero.
  OvGePoint2d operator/(double s) const { return {x / s, y / s}; }
  friend OvGePoint2d operator*(double s, const OvGePoint2d& p) { return p * s; }
  friend OvGePoint2d operator*(const OvGeMatrix2d& m, const OvGePoint2d& p);
  OvGePoint2d& operator+=(const OvGeVector2d& v) { return *this = *this + v; }
  OvGePoint2d& operator-=(const OvGeVector2d& v) { return *this = *this - v; }
  OvGePoint2d& set(double xx, double yy) {
    x = xx;
    y = yy;
    return *this;
  }

  // There is no range check: every index other than 0 selects y.
  double operator[](unsigned int i) const { return i == 0 ? x : y; }
  double& operator[](unsigned int i) { return i == 0 ? x : y; }
  OvGeVector2d asVector() const { return {x, y}; }

  double distanceTo(const OvGePoint2d& p) const;
  OvGePoint2d& transformBy(const OvGeMatrix2d& m);
  OvGePoint2d& rotateBy(double angle, const OvGePoint2d& center = kOrigin);
  OvGePoint2d& scaleBy(double factor, const OvGePoint2d& center = kOrigin);
  // Reflection in the point (a half turn about it).
  OvGePoint2d& mirror(const OvGePoint2d& center);

  bool isEqualTo(const OvGePoint2d& p, const OvGeTol& tol = OvGeContext::gTol) const;
  // Equality uses the process-wide gTol and is not transitive: at the default 1e-10, x values 0,
  // 0.8e-10 and 1.6e-10 match as neighbours, but the outer two differ. Avoid it for hashing or
  // ordering keys.
  bool operator==(const OvGePoint2d& p) const { return isEqualTo(p); }
  bool operator!=(const OvGePoint2d& p) const { return !isEqualTo(p); }

  double x = 0.0;
  double y = 0.0;
};
