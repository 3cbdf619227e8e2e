// OvDbCircle: a circle with a centre (world coordinates), a radius and a
// normal. Parameter: the angle from the ECS x axis of the normal, 0 to 2pi.
#pragma once

#include "host/dbcurve.h"
#include "host/gevector3d.h"

class OvDbCircle : public OvDbCurve {
  OVRX_DECLARE_MEMBERS(OvDbCircle);

  OvDbCircle();
  OvDbCircle(const OvGePoint3d& center, const OvGeVector3d& normal, double radius);
  ~OvDbCircle() override;

  OvGePoint3d center() const;
  Vorn::ErrorStatus setCenter(const OvGePoint3d& center);
  double radius() const;
  // eInvalidInput for a radius that is not positive.
  Vorn::ErrorStatus setRadius(double radius);
  OvGeVector3d normal() const;
  Vorn::ErrorStatus setNormal(const OvGeVector3d& normal);
  double thickness() const;
  Vorn::ErrorStatus setThickness(double thickness);

  bool isClosed() const override { return true; }
  bool isPeriodic() const override { return true; }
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
  // Grips: centre, then the quadrant points at 0, pi/2, pi, 3pi/2. The
  // centre moves the circle; a quadrant sets the radius.
  Vorn::ErrorStatus subGetGripPoints(OvGePoint3dArray& gripPoints, OvDbIntArray& osnapModes,
                                     OvDbIntArray& geomIds) const override;
  Vorn::ErrorStatus subMoveGripPointsAt(const OvDbIntArray& indices, const OvGeVector3d& offset) override;
  // A circle has no stretch points.
  Vorn::ErrorStatus subGetStretchPoints(OvGePoint3dArray& stretchPoints) const override;
  Vorn::ErrorStatus subMoveStretchPointsAt(const OvDbIntArray& indices, const OvGeVector3d& offset) override;
  // Centre, quadrant and nearest snaps.
  Vorn::ErrorStatus subGetOsnapPoints(OvDb::OsnapMode mode, int64_t gsMarker, const OvGePoint3d& pickPoint,
                                      const OvGePoint3d& lastPoint, const OvGeMatrix3d& viewTransform,
                                      OvGePoint3dArray& snapPoints, OvDbIntArray& geomIds) const override;
  Vorn::ErrorStatus subIntersectWith(const OvDbEntity* other, OvDb::Intersect type, OvGePoint3dArray& points,
                                     int64_t thisGsMarker, int64_t otherGsMarker) const override;

 private:
  OvGePoint3d mCenter;
  double mRadius = 1.0;
  OvGeVector3d mNormal = OvGeVector3d::kZAxis;
  double mThickness = 0.0;
};
