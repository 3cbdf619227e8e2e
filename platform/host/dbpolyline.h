// OvDbPolyline: the lightweight polyline. Vertices are 2D points in the ECS of
// its normal at its elevation, each with the bulge of the segment that starts
// there (tan of a quarter of the included angle, positive counter-clockwise)
// and start and end widths. Parameter: segment i runs from i to i + 1.
#pragma once

#include <vector>

#include "host/dbcurve.h"
#include "host/gepoint2d.h"
#include "host/gevector3d.h"

class OvGeCircArc3d;
class OvGeLineSeg3d;

class OvDbPolyline : public OvDbCurve {
  OVRX_DECLARE_MEMBERS(OvDbPolyline);

  enum SegType { kLine = 0, kArc = 1, kCoincident = 2, kPoint = 3, kEmpty = 4 };

  // numVerts: storage to reserve.
  explicit OvDbPolyline(unsigned int numVerts = 0);
  ~OvDbPolyline() override;

  unsigned int numVerts() const;
  // index may be 0 .. numVerts() (eInvalidIndex otherwise). Widths below 0
  // take the polyline's constant width.
  Vorn::ErrorStatus addVertexAt(unsigned int index, const OvGePoint2d& point, double bulge = 0.0,
                                double startWidth = -1.0, double endWidth = -1.0, int32_t vertexIdentifier = 0);
  Vorn::ErrorStatus removeVertexAt(unsigned int index);
  // ECS point; the world point (at the elevation).
  Vorn::ErrorStatus getPointAt(unsigned int index, OvGePoint2d& point) const;
  Vorn::ErrorStatus getPointAt(unsigned int index, OvGePoint3d& point) const;
  Vorn::ErrorStatus setPointAt(unsigned int index, const OvGePoint2d& point);
  Vorn::ErrorStatus getBulgeAt(unsigned int index, double& bulge) const;
  Vorn::ErrorStatus setBulgeAt(unsigned int index, double bulge);
  Vorn::ErrorStatus getWidthsAt(unsigned int index, double& startWidth, double& endWidth) const;
  Vorn::ErrorStatus setWidthsAt(unsigned int index, double startWidth, double endWidth);
  SegType segType(unsigned int index) const;
  // Segment index in world coordinates; eWrongObjectType for the other kind.
  Vorn::ErrorStatus getLineSegAt(unsigned int index, OvGeLineSeg3d& segment) const;
  Vorn::ErrorStatus getArcSegAt(unsigned int index, OvGeCircArc3d& arc) const;

  bool isClosed() const override;
  Vorn::ErrorStatus setClosed(bool closed);
  double elevation() const;
  Vorn::ErrorStatus setElevation(double elevation);
  OvGeVector3d normal() const;
  Vorn::ErrorStatus setNormal(const OvGeVector3d& normal);
  double thickness() const;
  Vorn::ErrorStatus setThickness(double thickness);
  Vorn::ErrorStatus getConstantWidth(double& width) const;
  Vorn::ErrorStatus setConstantWidth(double width);
  // Removes every vertex (reuse false) or keeps the first numVerts (reuse true).
  Vorn::ErrorStatus reset(bool reuse, unsigned int numVerts);

  Vorn::ErrorStatus getStartParam(double& param) const override;
  Vorn::ErrorStatus getEndParam(double& param) const override;
  Vorn::ErrorStatus getStartPoint(OvGePoint3d& point) const override;
  Vorn::ErrorStatus getEndPoint(OvGePoint3d& point) const override;
  Vorn::ErrorStatus getPointAtParam(double param, OvGePoint3d& point) const override;
  Vorn::ErrorStatus getParamAtPoint(const OvGePoint3d& point, double& param) const override;
  Vorn::ErrorStatus getDistAtParam(double param, double& dist) const override;
  // The enclosed area, positive whatever the direction.
  Vorn::ErrorStatus getArea(double& area) const override;

  Vorn::ErrorStatus dwgInFields(OvDbDwgFiler* filer) override;
  Vorn::ErrorStatus dwgOutFields(OvDbDwgFiler* filer) const override;
  Vorn::ErrorStatus dxfInFields(OvDbDxfFiler* filer) override;
  Vorn::ErrorStatus dxfOutFields(OvDbDxfFiler* filer) const override;

 protected:
  bool subWorldDraw(OvGiWorldDraw* worldDraw) override;
  Vorn::ErrorStatus subTransformBy(const OvGeMatrix3d& transform) override;
  Vorn::ErrorStatus subGetGeomExtents(OvDbExtents& extents) const override;
  // Grips: vertex 0, midpoint of segment 0, vertex 1, ... (the midpoint of
  // the closing segment too when closed). A vertex grip moves the vertex; a
  // midpoint grip moves a straight segment, or bends an arc segment through
  // the moved point.
  Vorn::ErrorStatus subGetGripPoints(OvGePoint3dArray& gripPoints, OvDbIntArray& osnapModes,
                                     OvDbIntArray& geomIds) const override;
  Vorn::ErrorStatus subMoveGripPointsAt(const OvDbIntArray& indices, const OvGeVector3d& offset) override;
  // Stretch points: the vertices.
  Vorn::ErrorStatus subGetStretchPoints(OvGePoint3dArray& stretchPoints) const override;
  Vorn::ErrorStatus subMoveStretchPointsAt(const OvDbIntArray& indices, const OvGeVector3d& offset) override;
  // End, midpoint, centre (arc segments) and nearest snaps.
  Vorn::ErrorStatus subGetOsnapPoints(OvDb::OsnapMode mode, int64_t gsMarker, const OvGePoint3d& pickPoint,
                                      const OvGePoint3d& lastPoint, const OvGeMatrix3d& viewTransform,
                                      OvGePoint3dArray& snapPoints, OvDbIntArray& geomIds) const override;
  // Lines and arcs, one per segment.
  Vorn::ErrorStatus subExplode(OvDbVoidPtrArray& entitySet) const override;
  Vorn::ErrorStatus subIntersectWith(const OvDbEntity* other, OvDb::Intersect type, OvGePoint3dArray& points,
                                     int64_t thisGsMarker, int64_t otherGsMarker) const override;

 private:
  struct Vertex {
    OvGePoint2d point;
    double bulge;
    double startWidth;
    double endWidth;
    int32_t identifier;
  };
  unsigned int numSegments() const;
  OvGePoint3d toWorld(const OvGePoint2d& point) const;
  OvGePoint2d toPlane(const OvGePoint3d& point) const;

  std::vector<Vertex> mVertices;
  bool mClosed = false;
  double mElevation = 0.0;
  OvGeVector3d mNormal = OvGeVector3d::kZAxis;
  double mThickness = 0.0;
  double mConstantWidth = 0.0;
};
