// OvGeCurve2d: the base of the parametric 2D curves, with the same rules as
// OvGeCurve3d (closest points by bracketed refinement to equalPoint(), lengths
// by adaptive integration, points on the curve within equalPoint()).
#pragma once

#include "host/geentity2d.h"
#include "host/geinterval.h"
#include "host/gepoint2d.h"
#include "host/getol.h"
#include "host/gevector2d.h"
#include "host/ovarray.h"

class OvGeBoundBlock2d;

class OvGeCurve2d : public OvGeEntity2d {
 public:
  bool isKindOf(OvGe::EntityId id) const override { return id == OvGe::kCurve2d || OvGeEntity2d::isKindOf(id); }
  OvGeCurve2d* copy() const override = 0;
  OvGeCurve2d& transformBy(const OvGeMatrix2d& m) override = 0;

  virtual void getInterval(OvGeInterval& interval) const = 0;
  void getInterval(OvGeInterval& interval, OvGePoint2d& start, OvGePoint2d& end) const;
  virtual OvGePoint2d evalPoint(double param) const = 0;
  virtual OvGeVector2d evalDerivative(double param) const = 0;

  bool hasStartPoint(OvGePoint2d& point) const;
  bool hasEndPoint(OvGePoint2d& point) const;
  virtual bool isClosed(const OvGeTol& tol = OvGeContext::gTol) const;
  virtual bool isPeriodic(double& period) const;
  virtual OvGeCurve2d& reverseParam() = 0;

  virtual OvGePoint2d closestPointTo(const OvGePoint2d& point, const OvGeTol& tol = OvGeContext::gTol) const;
  virtual double paramOf(const OvGePoint2d& point, const OvGeTol& tol = OvGeContext::gTol) const;
  double distanceTo(const OvGePoint2d& point, const OvGeTol& tol = OvGeContext::gTol) const;
  bool isOn(const OvGePoint2d& point, const OvGeTol& tol = OvGeContext::gTol) const override;
  bool isOn(const OvGePoint2d& point, double& param, const OvGeTol& tol = OvGeContext::gTol) const;

  virtual double length(double fromParam, double toParam, double tol = OvGeContext::gTol.equalPoint()) const;
  virtual double paramAtLength(double datumParam, double length, bool posParamDir = true,
                               double tol = OvGeContext::gTol.equalPoint()) const;

  OvGeBoundBlock2d orthoBoundBlock() const;
  OvGeBoundBlock2d orthoBoundBlock(const OvGeInterval& range) const;

 protected:
  OvGeCurve2d() = default;
  OvGeCurve2d(const OvGeCurve2d&) = default;
  OvGeCurve2d& operator=(const OvGeCurve2d&) = default;

  // The box of the curve over a bounded range; from the curve's closest
  // approach to each axis direction unless a kind has a closed form.
  virtual OvGeBoundBlock2d boundBlockOf(const OvGeInterval& range) const;
  virtual void breakParams(const OvGeInterval& range, OvArray<double>& params) const;
};
