// OvDbLine: a line segment from a start point to an end point (world
// coordinates), with a normal and a thickness. Parameter: the distance from
// the start point.
#pragma once

#include "host/dbcurve.h"
#include "host/gevector3d.h"

class OvDbLine : public OvDbCurve {
  OVRX_DECLARE_MEMBERS(OvDbLine);

  OvDbLine();
  OvDbLine(const OvGePoint3d& start, const OvGePoint3d& end);
  ~OvDbLine() override;

  OvGePoint3d startPoint() const;
  Vorn::ErrorStatus setStartPoint(const OvGePoint3d& point);
  OvGePoint3d endPoint() const;
  Vorn::ErrorStatus setEndPoint(const OvGePoint3d& point);
  OvGeVector3d normal() const;
  // eInvalidInput for a zero vector; the normal is kept unit length.
  Vorn::ErrorStatus setNormal(const OvGeVector3d& normal);
  double thickness() const;
  Vorn::ErrorStatus setThickness(double thickness);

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
  // Grips: start, midpoint, end (the midpoint moves the whole line).
  Vorn::ErrorStatus subGetGripPoints(OvGePoint3dArray& gripPoints, OvDbIntArray& osnapModes,
                                     OvDbIntArray& geomIds) const override;
  Vorn::ErrorStatus subMoveGripPointsAt(const OvDbIntArray& indices, const OvGeVector3d& offset) override;
  // Stretch points: start, end.
  Vorn::ErrorStatus subGetStretchPoints(OvGePoint3dArray& stretchPoints) const override;
  Vorn::ErrorStatus subMoveStretchPointsAt(const OvDbIntArray& indices, const OvGeVector3d& offset) override;
  // End, midpoint, nearest and perpendicular snaps.
  Vorn::ErrorStatus subGetOsnapPoints(OvDb::OsnapMode mode, int64_t gsMarker, const OvGePoint3d& pickPoint,
                                      const OvGePoint3d& lastPoint, const OvGeMatrix3d& viewTransform,
                                      OvGePoint3dArray& snapPoints, OvDbIntArray& geomIds) const override;
  Vorn::ErrorStatus subIntersectWith(const OvDbEntity* other, OvDb::Intersect type, OvGePoint3dArray& points,
                                     int64_t thisGsMarker, int64_t otherGsMarker) const override;

 private:
  OvGePoint3d mStart;
  OvGePoint3d mEnd;
  OvGeVector3d mNormal = OvGeVector3d::kZAxis;
  double mThickness = 0.0;
};
