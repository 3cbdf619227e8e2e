// OvDb3dPolyline: the 3D polyline, whose vertices (OvDb3dPolylineVertex) are
// objects of their own owned by the polyline, in world coordinates. Simple
// polylines are straight segments between the vertices; the spline-fit kinds
// are the quadratic or cubic B-spline with the vertices as control points.
#pragma once

#include <memory>
#include <vector>

#include "host/db2dpolyline.h"
#include "host/dbcurve.h"

namespace OvDb {
enum Poly3dType : int { k3dSimplePoly = 0, k3dQuadSplinePoly = 1, k3dCubicSplinePoly = 2 };
enum Vertex3dType { k3dSimpleVertex = 0, k3dControlVertex = 1, k3dFitVertex = 2 };
}  // namespace OvDb

class OvDb3dPolylineVertex : public OvDbEntity {
  OVRX_DECLARE_MEMBERS(OvDb3dPolylineVertex);

  OvDb3dPolylineVertex();
  explicit OvDb3dPolylineVertex(const OvGePoint3d& position);
  ~OvDb3dPolylineVertex() override;

  OvDb::Vertex3dType vertexType() const;
  OvGePoint3d position() const;
  Vorn::ErrorStatus setPosition(const OvGePoint3d& position);

 private:
  OvGePoint3d mPosition;
};

class OvDb3dPolyline : public OvDbCurve {
  OVRX_DECLARE_MEMBERS(OvDb3dPolyline);

  OvDb3dPolyline();
  // A polyline of that kind through the points.
  OvDb3dPolyline(OvDb::Poly3dType type, const OvGePoint3dArray& vertices, bool closed = false);
  ~OvDb3dPolyline() override;

  // Any value may be stored (the host's files may hold others); the
  // geometry queries treat a kind outside 0 .. 2 as simple.
  OvDb::Poly3dType polyType() const;
  Vorn::ErrorStatus setPolyType(OvDb::Poly3dType type);
  bool isClosed() const override;
  Vorn::ErrorStatus setClosed(bool closed);

  // Takes ownership of a vertex in no database; in a database the vertex
  // gets its id. eNullEntityPointer, eAlreadyInDB, eNotOpenForWrite.
  Vorn::ErrorStatus appendVertex(OvDbObjectId& vertexId, OvDb3dPolylineVertex* vertex);
  Vorn::ErrorStatus appendVertex(OvDb3dPolylineVertex* vertex);
  // A new iterator over the vertices (the caller deletes it).
  OvDbObjectIterator* vertexIterator() const;
  int numVertices() const { return static_cast<int>(mVertices.size()); }

  Vorn::ErrorStatus getStartPoint(OvGePoint3d& point) const override;
  Vorn::ErrorStatus getEndPoint(OvGePoint3d& point) const override;
  // The spline of a spline-fit polyline; eNotApplicable for a simple one
  // or one with too few vertices for its degree.
  Vorn::ErrorStatus getSpline(OvDbSpline*& spline) const override;

 protected:
  Vorn::ErrorStatus subTransformBy(const OvGeMatrix3d& transform) override;
  Vorn::ErrorStatus subGetGeomExtents(OvDbExtents& extents) const override;
  // End and middle points of the segment nearest to the pick point.
  Vorn::ErrorStatus subGetOsnapPoints(OvDb::OsnapMode mode, int64_t gsMarker, const OvGePoint3d& pickPoint,
                                      const OvGePoint3d& lastPoint, const OvGeMatrix3d& viewTransform,
                                      OvGePoint3dArray& snapPoints, OvDbIntArray& geomIds) const override;

 private:
  void registerVertices() const;

  OvDb::Poly3dType mType = OvDb::k3dSimplePoly;
  bool mClosed = false;
  std::vector<std::unique_ptr<OvDb3dPolylineVertex>> mVertices;
};
