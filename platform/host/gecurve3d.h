// OvGeCurve3d: the base of the parametric 3D curves. A curve is a map from its
// parameter interval to points; the base gives the operations every curve
// has, computed from evalPoint() and the curve's derivative unless a kind has
// a closed form:
// - closest points by sampling the interval (per span for splines) and
//   refining the best bracket until its chord is within equalPoint();
// - lengths by adaptive Gauss-Legendre integration of the speed, to the
//   requested tolerance.
// Points are on the curve when their distance to it is within equalPoint().
#pragma once

#include "host/geentity3d.h"
#include "host/geinterval.h"
#include "host/gepoint3d.h"
#include "host/getol.h"
#include "host/gevector3d.h"
#include "host/ovarray.h"

class OvGeBoundBlock3d;

class OvGeCurve3d : public OvGeEntity3d {
 public:
  bool isKindOf(OvGe::EntityId id) const override { return id == OvGe::kCurve3d || OvGeEntity3d::isKindOf(id); }
  OvGeCurve3d* copy() const override = 0;
  OvGeCurve3d& transformBy(const OvGeMatrix3d& m) override = 0;

  // The parameter range; unbounded for lines.
  virtual void getInterval(OvGeInterval& interval) const = 0;
  void getInterval(OvGeInterval& interval, OvGePoint3d& start, OvGePoint3d& end) const;
  // Bounds the curve to a bounded interval; false (unchanged) for kinds whose
  // interval is fixed and for unbounded intervals.
  virtual bool setInterval(const OvGeInterval& interval);
  virtual OvGePoint3d evalPoint(double param) const = 0;
  // Derivative with respect to the parameter.
  virtual OvGeVector3d evalDerivative(double param) const = 0;

  // The points at the ends of a bounded interval; false at an open end.
  bool hasStartPoint(OvGePoint3d& point) const;
  bool hasEndPoint(OvGePoint3d& point) const;
  // Bounded, and its start and end points are equal.
  virtual bool isClosed(const OvGeTol& tol = OvGeContext::gTol) const;
  // True, with the period, for curves that repeat (full circles, ellipses,
  // periodic splines).
  virtual bool isPeriodic(double& period) const;
  // Reverses the direction of travel over the same interval.
  virtual OvGeCurve3d& reverseParam() = 0;

  virtual OvGePoint3d closestPointTo(const OvGePoint3d& point, const OvGeTol& tol = OvGeContext::gTol) const;
  virtual double paramOf(const OvGePoint3d& point, const OvGeTol& tol = OvGeContext::gTol) const;
  double distanceTo(const OvGePoint3d& point, const OvGeTol& tol = OvGeContext::gTol) const;
  bool isOn(const OvGePoint3d& point, const OvGeTol& tol = OvGeContext::gTol) const override;
  // Also gives the parameter of the point when it is on the curve.
  bool isOn(const OvGePoint3d& point, double& param, const OvGeTol& tol = OvGeContext::gTol) const;

  // The arc length between two parameters (order does not matter).
  virtual double length(double fromParam, double toParam, double tol = OvGeContext::gTol.equalPoint()) const;
  // The parameter at arc length distance from datumParam, forwards or
  // backwards, clamped to the interval of a bounded curve.
  virtual double paramAtLength(double datumParam, double length, bool posParamDir = true,
                               double tol = OvGeContext::gTol.equalPoint()) const;

  // The axis-aligned box around the curve over its interval or a part of it.
  OvGeBoundBlock3d orthoBoundBlock() const;
  OvGeBoundBlock3d orthoBoundBlock(const OvGeInterval& range) const;

 protected:
  OvGeCurve3d() = default;
  OvGeCurve3d(const OvGeCurve3d&) = default;
  OvGeCurve3d& operator=(const OvGeCurve3d&) = default;

  // Parameters that split the interval into smooth pieces (spline knots);
  // the closest-point search samples each piece. The ends by default.
  // The box of the curve over a bounded range; from the curve's closest
  // approach to each axis direction unless a kind has a closed form.
  virtual OvGeBoundBlock3d boundBlockOf(const OvGeInterval& range) const;
  virtual void breakParams(const OvGeInterval& range, OvArray<double>& params) const;
};
