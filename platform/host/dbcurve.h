// OvDbCurve: an entity that is a curve with a parameter. Each curve class
// states its parameter; the base answers eNotApplicable.
#pragma once

#include "host/dbentity.h"
#include "host/getol.h"

class OvGeCurve3d;

class OvGePlane;
class OvGeVector3d;

class OvDbSpline;

class OvDbCurve : public OvDbEntity {
  OVRX_DECLARE_MEMBERS(OvDbCurve);

  ~OvDbCurve() override;

  virtual bool isClosed() const;
  virtual bool isPeriodic() const;
  virtual Vorn::ErrorStatus getStartParam(double& param) const;
  virtual Vorn::ErrorStatus getEndParam(double& param) const;
  virtual Vorn::ErrorStatus getStartPoint(OvGePoint3d& point) const;
  virtual Vorn::ErrorStatus getEndPoint(OvGePoint3d& point) const;
  // eInvalidInput for a parameter outside the curve's range.
  virtual Vorn::ErrorStatus getPointAtParam(double param, OvGePoint3d& point) const;
  // eInvalidInput for a point that is not on the curve.
  virtual Vorn::ErrorStatus getParamAtPoint(const OvGePoint3d& point, double& param) const;
  // The length from the start to the parameter.
  virtual Vorn::ErrorStatus getDistAtParam(double param, double& dist) const;
  // The enclosed area (the curve closed by a straight line when it is open).
  virtual Vorn::ErrorStatus getArea(double& area) const;
  // A new spline (no database, owned by the caller) of the same shape;
  // eNotApplicable for curves that have no spline form.
  virtual Vorn::ErrorStatus getSpline(OvDbSpline*& spline) const;
  // A new curve (no database, owned by the caller): this one moved along
  // direction onto the plane. Lines stay lines; circles, arcs and ellipses
  // become ellipses, or lines where they are seen edge-on; splines keep
  // their knots and weights. eInvalidInput for a direction parallel to the
  // plane, eDegenerateGeometry when the image is a point, eNotApplicable for
  // other curves.
  // A new geometry-library curve (the caller's) of the same shape and
  // parameters: eNotApplicable for curves without one.
  Vorn::ErrorStatus getOvGeCurve(OvGeCurve3d*& curve, const OvGeTol& tol = OvGeContext::gTol) const;
  virtual Vorn::ErrorStatus getProjectedCurve(const OvGePlane& plane, const OvGeVector3d& direction,
                                              OvDbCurve*& projected) const;

 protected:
  OvDbCurve();
};
