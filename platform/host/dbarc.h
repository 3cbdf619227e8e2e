// OvDbArc: a circular arc, counter-clockwise about its normal from the start
// angle to the end angle (angles from the ECS x axis of the normal).
// Parameter: the angle, from the start angle to the end angle (raised by 2pi
// when it is not above the start angle).
#pragma once

#include "host/dbcurve.h"
#include "host/gevector3d.h"

class OvDbArc : public OvDbCurve {
  OVRX_DECLARE_MEMBERS(OvDbArc);

  OvDbArc();
  OvDbArc(const OvGePoint3d& center, double radius, double startAngle, double endAngle);
  OvDbArc(const OvGePoint3d& center, const OvGeVector3d& normal, double radius, double startAngle, double endAngle);
  ~OvDbArc() override;

  OvGePoint3d center() const;
  Vorn::ErrorStatus setCenter(const OvGePoint3d& center);
  double radius() const;
  Vorn::ErrorStatus setRadius(double radius);
  // Angles are kept in [0, 2pi).
  double startAngle() const;
  Vorn::ErrorStatus setStartAngle(double angle);
  double endAngle() const;
  Vorn::ErrorStatus setEndAngle(double angle);
  OvGeVector3d normal() const;
  Vorn::ErrorStatus setNormal(const OvGeVector3d& normal);
  double thickness() const;
  Vorn::ErrorStatus setThickness(double thickness);
  // The included angle, in (0, 2pi].
  double sweepAngle() const;

  bool isClosed() const override { return false; }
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
  void subList() const override;
  Vorn::ErrorStatus subTransformBy(const OvGeMatrix3d& transform) override;
  Vorn::ErrorStatus subGetGeomExtents(OvDbExtents& extents) const override;
  // Grips: start, midpoint, end, centre. The ends change their angle, the
  // midpoint makes the arc pass through it, the centre moves the arc.
  Vorn::ErrorStatus subGetGripPoints(OvGePoint3dArray& gripPoints, OvDbIntArray& osnapModes,
                                     OvDbIntArray& geomIds) const override;
  Vorn::ErrorStatus subMoveGripPointsAt(const OvDbIntArray& indices, const OvGeVector3d& offset) override;
  // Stretch points: start, end.
  Vorn::ErrorStatus subGetStretchPoints(OvGePoint3dArray& stretchPoints) const override;
  Vorn::ErrorStatus subMoveStretchPointsAt(const OvDbIntArray& indices, const OvGeVector3d& offset) override;
  // End, midpoint, centre, quadrant and nearest snaps.
  Vorn::ErrorStatus subGetOsnapPoints(OvDb::OsnapMode mode, int64_t gsMarker, const OvGePoint3d& pickPoint,
                                      const OvGePoint3d& lastPoint, const OvGeMatrix3d& viewTransform,
                                      OvGePoint3dArray& snapPoints, OvDbIntArray& geomIds) const override;
  Vorn::ErrorStatus subIntersectWith(const OvDbEntity* other, OvDb::Intersect type, OvGePoint3dArray& points,
                                     int64_t thisGsMarker, int64_t otherGsMarker) const override;

 private:
  Vorn::ErrorStatus setFromThreePoints(const OvGePoint3d& start, const OvGePoint3d& mid, const OvGePoint3d& end);

  OvGePoint3d mCenter;
  double mRadius = 1.0;
  double mStartAngle = 0.0;
  double mEndAngle = 0.0;
  OvGeVector3d mNormal = OvGeVector3d::kZAxis;
  double mThickness = 0.0;
};
