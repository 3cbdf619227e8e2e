// OvGePoint3d: a 3D point value. Two points are equal when their distance is
// at most the tolerance's equalPoint().
#pragma once

#include "host/getol.h"
#include "host/gevector3d.h"

class OvGeMatrix3d;
class OvGePlane;
class OvGePoint2d;

class OvGePoint3d {
 public:
  static const OvGePoint3d kOrigin;

  constexpr OvGePoint3d() = default;
  constexpr OvGePoint3d(double xx, double yy, double zz) : x(xx), y(yy), z(zz) {}
  // The model-space point of a point given in the plane's coordinate system.
  OvGePoint3d(const OvGePlane& plane, const OvGePoint2d& p);

  OvGePoint3d operator+(const OvGeVector3d& v) const { return {x + v.x, y + v.y, z + v.z}; }
  OvGePoint3d operator-(const OvGeVector3d& v) const { return {x - v.x, y - v.y, z - v.z}; }
  OvGeVector3d operator-(const OvGePoint3d& p) const { return {x - p.x, y - p.y, z - p.z}; }
  OvGePoint3d operator*(double s) const { return {x * s, y * s, z * s}; }
  OvGePoint3d operator/(double s) const { return {x / s, y / s, z / s}; }
  friend OvGePoint3d operator*(double s, const OvGePoint3d& p) { return p * s; }
  friend OvGePoint3d operator*(const OvGeMatrix3d& m, const OvGePoint3d& p);
  OvGePoint3d& operator+=(const OvGeVector3d& v) { return *this = *this + v; }
  OvGePoint3d& operator-=(const OvGeVector3d& v) { return *this = *this - v; }
  OvGePoint3d& set(double xx, double yy, double zz) {
    x = xx;
    y = yy;
    z = zz;
    return *this;
  }
  OvGePoint3d& set(const OvGePlane& plane, const OvGePoint2d& p);

  double operator[](unsigned int i) const { return i == 0 ? x : (i == 1 ? y : z); }
  double& operator[](unsigned int i) { return i == 0 ? x : (i == 1 ? y : z); }
  OvGeVector3d asVector() const { return {x, y, z}; }

  double distanceTo(const OvGePoint3d& p) const;
  OvGePoint3d& transformBy(const OvGeMatrix3d& m);
  OvGePoint3d& rotateBy(double angle, const OvGeVector3d& axis, const OvGePoint3d& center = kOrigin);
  OvGePoint3d& scaleBy(double factor, const OvGePoint3d& center = kOrigin);
  // Reflection in the plane.
  OvGePoint3d& mirror(const OvGePlane& plane);
  // The point's coordinates in the plane's coordinate system.
  OvGePoint2d convert2d(const OvGePlane& plane) const;
  // The foot of the perpendicular on the plane.
  OvGePoint3d orthoProject(const OvGePlane& plane) const;
  // The projection onto the plane along direction; the point itself when the
  // direction is parallel to the plane.
  OvGePoint3d project(const OvGePlane& plane, const OvGeVector3d& direction) const;

  bool isEqualTo(const OvGePoint3d& p, const OvGeTol& tol = OvGeContext::gTol) const;
  bool operator==(const OvGePoint3d& p) const { return isEqualTo(p); }
  bool operator!=(const OvGePoint3d& p) const { return !isEqualTo(p); }

  double x = 0.0;
  double y = 0.0;
  double z = 0.0;
};
