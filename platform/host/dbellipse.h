// OvDbEllipse: an elliptical arc with a centre, a normal, a major axis (its
// length is the major radius, perpendicular to the normal) and the ratio of
// the minor to the major radius. Parameter: the parametric angle t of
// centre + cos t * major + sin t * minor, from the start to the end angle.
#pragma once

#include "host/dbcurve.h"
#include "host/gevector3d.h"

class OvDbEllipse : public OvDbCurve {
  OVRX_DECLARE_MEMBERS(OvDbEllipse);

  OvDbEllipse();
  OvDbEllipse(const OvGePoint3d& center, const OvGeVector3d& normal, const OvGeVector3d& majorAxis, double radiusRatio,
              double startAngle = 0.0, double endAngle = 6.28318530717958647692);
  ~OvDbEllipse() override;

  // eInvalidInput for a zero normal or major axis, a major axis not
  // perpendicular to the normal, or a ratio outside (0, 1]; nothing changes.
  Vorn::ErrorStatus set(const OvGePoint3d& center, const OvGeVector3d& normal, const OvGeVector3d& majorAxis,
                        double radiusRatio, double startAngle = 0.0, double endAngle = 6.28318530717958647692);
  OvGePoint3d center() const;
  Vorn::ErrorStatus setCenter(const OvGePoint3d& center);
  OvGeVector3d normal() const;
  OvGeVector3d majorAxis() const;
  OvGeVector3d minorAxis() const;
  double radiusRatio() const;
  Vorn::ErrorStatus setRadiusRatio(double ratio);
  double startAngle() const;
  Vorn::ErrorStatus setStartAngle(double angle);
  double endAngle() const;
  Vorn::ErrorStatus setEndAngle(double angle);
  // The same ends given as parameters (the stand-in's angles are the
  // parameters).
  Vorn::ErrorStatus setStartParam(double param) { return setStartAngle(param); }
  Vorn::ErrorStatus setEndParam(double param) { return setEndAngle(param); }

  bool isClosed() const override;
  bool isPeriodic() const override { return isClosed(); }
  Vorn::ErrorStatus getStartParam(double& param) const override;
  Vorn::ErrorStatus getEndParam(double& param) const override;
  Vorn::ErrorStatus getStartPoint(OvGePoint3d& point) const override;
  Vorn::ErrorStatus getEndPoint(OvGePoint3d& point) const override;
  Vorn::ErrorStatus getPointAtParam(double param, OvGePoint3d& point) const override;
  Vorn::ErrorStatus getParamAtPoint(const OvGePoint3d& point, double& param) const override;
  Vorn::ErrorStatus getDistAtParam(double param, double& dist) const override;
  Vorn::ErrorStatus getArea(double& area) const override;

  Vorn::ErrorStatus dwgInFields(OvDbDwgFiler* filer) override;
  Vorn::ErrorStatus dwgOutFields(OvDbDwgFiler* filer) const override;
  Vorn::ErrorStatus dxfInFields(OvDbDxfFiler* filer) override;
  Vorn::ErrorStatus dxfOutFields(OvDbDxfFiler* filer) const override;

 protected:
  bool subWorldDraw(OvGiWorldDraw* worldDraw) override;
  Vorn::ErrorStatus subTransformBy(const OvGeMatrix3d& transform) override;
  Vorn::ErrorStatus subGetGeomExtents(OvDbExtents& extents) const override;
  // Grips: centre, then the ends of the axes (+major, +minor, -major, -minor).
  // The centre moves the ellipse; the others are not movable.
  Vorn::ErrorStatus subGetGripPoints(OvGePoint3dArray& gripPoints, OvDbIntArray& osnapModes,
                                     OvDbIntArray& geomIds) const override;
  Vorn::ErrorStatus subMoveGripPointsAt(const OvDbIntArray& indices, const OvGeVector3d& offset) override;
  Vorn::ErrorStatus subGetStretchPoints(OvGePoint3dArray& stretchPoints) const override;
  Vorn::ErrorStatus subMoveStretchPointsAt(const OvDbIntArray& indices, const OvGeVector3d& offset) override;

 private:
  OvGePoint3d pointAt(double param) const;

  OvGePoint3d mCenter;
  OvGeVector3d mNormal = OvGeVector3d::kZAxis;
  OvGeVector3d mMajorAxis = OvGeVector3d::kXAxis;
  double mRatio = 1.0;
  double mStartAngle = 0.0;
  double mEndAngle = 6.28318530717958647692;
};
