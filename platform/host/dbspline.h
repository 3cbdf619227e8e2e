// OvDbSpline: a NURBS curve entity (world coordinates), with the geometry
// library's NURBS curve behind it.
#pragma once

#include <memory>

#include "host/dbcurve.h"
#include "host/gepoint3d.h"

class OvGeNurbCurve3d;

class OvDbSpline : public OvDbCurve {
  OVRX_DECLARE_MEMBERS(OvDbSpline);

  OvDbSpline();
  // A NURBS curve: degree 1 or more, controlPoints.length() + degree + 1
  // knots in non-decreasing order, and weights (all positive) when rational.
  // Input that breaks these rules leaves the spline empty (isNull()).
  OvDbSpline(int degree, bool rational, bool closed, bool periodic, const OvGePoint3dArray& controlPoints,
             const OvArray<double>& knots, const OvArray<double>& weights, double controlPtTol = 0.0,
             double knotTol = 0.0);
  ~OvDbSpline() override;

  bool isNull() const;
  int degree() const;
  bool isRational() const;
  int numControlPoints() const;
  Vorn::ErrorStatus getControlPointAt(int index, OvGePoint3d& point) const;
  // The curve (null for an empty spline); valid while the spline lives.
  const OvGeNurbCurve3d* curve() const { return mCurve.get(); }

  bool isClosed() const override;
  Vorn::ErrorStatus getStartParam(double& param) const override;
  Vorn::ErrorStatus getEndParam(double& param) const override;
  Vorn::ErrorStatus getStartPoint(OvGePoint3d& point) const override;
  Vorn::ErrorStatus getEndPoint(OvGePoint3d& point) const override;
  Vorn::ErrorStatus getPointAtParam(double param, OvGePoint3d& point) const override;
  Vorn::ErrorStatus getSpline(OvDbSpline*& spline) const override;

 protected:
  Vorn::ErrorStatus subTransformBy(const OvGeMatrix3d& transform) override;
  // The box of points of the curve taken densely along each knot span.
  Vorn::ErrorStatus subGetGeomExtents(OvDbExtents& extents) const override;
  // End points (ModeEnd) and the nearest point of the curve (ModeNear).
  Vorn::ErrorStatus subGetOsnapPoints(OvDb::OsnapMode mode, int64_t gsMarker, const OvGePoint3d& pickPoint,
                                      const OvGePoint3d& lastPoint, const OvGeMatrix3d& viewTransform,
                                      OvGePoint3dArray& snapPoints, OvDbIntArray& geomIds) const override;

 private:
  std::unique_ptr<OvGeNurbCurve3d> mCurve;
  bool mClosed = false;
};
