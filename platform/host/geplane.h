// OvGePlane: an unbounded plane given by an origin and two axes (u, v); its
// normal is the unit vector u x v. A plane made from a point and a normal
// takes u = normal.perpVector() and v = normal x u (unit axes).
// A plane whose axes are parallel or zero is invalid: isValid() is false, its
// normal is the zero vector and every query treats it as containing nothing.
#pragma once

#include "host/geentity3d.h"
#include "host/gepoint3d.h"
#include "host/getol.h"
#include "host/gevector3d.h"

class OvGeLinearEnt3d;

class OvGePlane : public OvGeEntity3d {
 public:
  static const OvGePlane kXYPlane;
  static const OvGePlane kYZPlane;
  static const OvGePlane kZXPlane;

  OvGePlane();  // the XY plane
  OvGePlane(const OvGePoint3d& origin, const OvGeVector3d& normal);
  OvGePlane(const OvGePoint3d& origin, const OvGeVector3d& uAxis, const OvGeVector3d& vAxis);
  // Through three points: one on the u axis, the origin, one on the v axis.
  OvGePlane(const OvGePoint3d& pntU, const OvGePoint3d& origin, const OvGePoint3d& pntV);
  // The plane a*x + b*y + c*z + d = 0.
  OvGePlane(double a, double b, double c, double d);

  OvGePlane& set(const OvGePoint3d& origin, const OvGeVector3d& normal);
  OvGePlane& set(const OvGePoint3d& origin, const OvGeVector3d& uAxis, const OvGeVector3d& vAxis);
  OvGePlane& set(const OvGePoint3d& pntU, const OvGePoint3d& origin, const OvGePoint3d& pntV);
  OvGePlane& set(double a, double b, double c, double d);

  OvGe::EntityId type() const override { return OvGe::kPlane; }
  bool isKindOf(OvGe::EntityId id) const override;
  OvGeEntity3d* copy() const override { return new OvGePlane(*this); }
  OvGePlane& transformBy(const OvGeMatrix3d& m) override;
  // Within equalPoint() of the plane.
  bool isOn(const OvGePoint3d& point, const OvGeTol& tol = OvGeContext::gTol) const override;

  bool isValid() const { return mValid; }
  OvGePoint3d pointOnPlane() const { return mOrigin; }
  OvGeVector3d normal() const { return mNormal; }
  void getCoordSystem(OvGePoint3d& origin, OvGeVector3d& uAxis, OvGeVector3d& vAxis) const;
  // a*x + b*y + c*z + d = 0 with (a, b, c) the unit normal.
  void getCoefficients(double& a, double& b, double& c, double& d) const;

  // Positive on the side the normal points to.
  double signedDistanceTo(const OvGePoint3d& point) const;
  double distanceTo(const OvGePoint3d& point) const;
  OvGePoint3d closestPointTo(const OvGePoint3d& point, const OvGeTol& tol = OvGeContext::gTol) const;
  // The point moved along direction onto the plane; false (result untouched)
  // when the direction is zero or parallel to the plane.
  bool project(const OvGePoint3d& point, const OvGeVector3d& direction, OvGePoint3d& result,
               const OvGeTol& tol = OvGeContext::gTol) const;

  // The one point where a line, ray or segment crosses the plane; false when
  // it is parallel to the plane, lies in it, or (bounded) misses it.
  bool intersectWith(const OvGeLinearEnt3d& line, OvGePoint3d& point, const OvGeTol& tol = OvGeContext::gTol) const;

  // Parallel normals (same or opposite direction).
  bool isParallelTo(const OvGePlane& plane, const OvGeTol& tol = OvGeContext::gTol) const;
  // Parallel, and the other plane's origin lies on this one.
  bool isCoplanarTo(const OvGePlane& plane, const OvGeTol& tol = OvGeContext::gTol) const;

 private:
  void update();

  OvGePoint3d mOrigin;
  OvGeVector3d mUAxis{1.0, 0.0, 0.0};
  OvGeVector3d mVAxis{0.0, 1.0, 0.0};
  OvGeVector3d mNormal{0.0, 0.0, 1.0};
  bool mValid = true;
};
