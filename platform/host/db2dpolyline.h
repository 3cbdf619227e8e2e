// OvDb2dPolyline: the heavyweight 2D polyline, whose vertices are objects of
// their own (OvDb2dVertex) owned by the polyline. Vertex positions are ECS
// points of the polyline's normal (z is the elevation). Once the polyline is
// in a database its vertices have ids (owned by the polyline) and are opened
// through them.
#pragma once

#include <memory>
#include <vector>

#include "host/dbcurve.h"
#include "host/gevector3d.h"

namespace OvDb {
enum Poly2dType : int { k2dSimplePoly = 0, k2dFitCurvePoly = 1, k2dQuadSplinePoly = 2, k2dCubicSplinePoly = 3 };
enum Vertex2dType { k2dVertex = 0, k2dSplineCtlVertex = 1, k2dSplineFitVertex = 2, k2dCurveFitVertex = 3 };
}  // namespace OvDb

class OvDbObjectIterator;

class OvDb2dVertex : public OvDbEntity {
  OVRX_DECLARE_MEMBERS(OvDb2dVertex);

  OvDb2dVertex();
  OvDb2dVertex(const OvGePoint3d& position, double bulge = 0.0, double startWidth = 0.0, double endWidth = 0.0);
  ~OvDb2dVertex() override;

  OvDb::Vertex2dType vertexType() const;
  Vorn::ErrorStatus setVertexType(OvDb::Vertex2dType type);
  OvGePoint3d position() const;
  Vorn::ErrorStatus setPosition(const OvGePoint3d& position);
  double bulge() const;
  Vorn::ErrorStatus setBulge(double bulge);
  double startWidth() const;
  double endWidth() const;
  Vorn::ErrorStatus setStartWidth(double width);
  Vorn::ErrorStatus setEndWidth(double width);

  Vorn::ErrorStatus dwgInFields(OvDbDwgFiler* filer) override;
  Vorn::ErrorStatus dwgOutFields(OvDbDwgFiler* filer) const override;
  Vorn::ErrorStatus dxfInFields(OvDbDxfFiler* filer) override;
  Vorn::ErrorStatus dxfOutFields(OvDbDxfFiler* filer) const override;

 private:
  OvDb::Vertex2dType mType = OvDb::k2dVertex;
  OvGePoint3d mPosition;
  double mBulge = 0.0;
  double mStartWidth = 0.0;
  double mEndWidth = 0.0;
};

class OvDb2dPolyline : public OvDbCurve {
  OVRX_DECLARE_MEMBERS(OvDb2dPolyline);

  OvDb2dPolyline();
  ~OvDb2dPolyline() override;

  OvDb::Poly2dType polyType() const;
  Vorn::ErrorStatus setPolyType(OvDb::Poly2dType type);
  bool isClosed() const override;
  Vorn::ErrorStatus setClosed(bool closed);
  Vorn::ErrorStatus makeClosed() { return setClosed(true); }
  Vorn::ErrorStatus makeOpen() { return setClosed(false); }
  double elevation() const;
  Vorn::ErrorStatus setElevation(double elevation);
  OvGeVector3d normal() const;
  Vorn::ErrorStatus setNormal(const OvGeVector3d& normal);

  // Takes ownership of a vertex in no database; in a database the vertex
  // gets its id. eNullEntityPointer, eAlreadyInDB, eNotOpenForWrite.
  Vorn::ErrorStatus appendVertex(OvDbObjectId& vertexId, OvDb2dVertex* vertex);
  Vorn::ErrorStatus appendVertex(OvDb2dVertex* vertex);
  // A new iterator over the vertices (the caller deletes it).
  OvDbObjectIterator* vertexIterator() const;
  int numVertices() const { return static_cast<int>(mVertices.size()); }

  Vorn::ErrorStatus getStartParam(double& param) const override;
  Vorn::ErrorStatus getEndParam(double& param) const override;
  Vorn::ErrorStatus getStartPoint(OvGePoint3d& point) const override;
  Vorn::ErrorStatus getEndPoint(OvGePoint3d& point) const override;
  Vorn::ErrorStatus getPointAtParam(double param, OvGePoint3d& point) const override;
  // The quadratic or cubic B-spline (world coordinates) over the spline
  // control vertices of a spline-fit polyline; eNotApplicable for the other
  // kinds or too few control vertices.
  Vorn::ErrorStatus getSpline(OvDbSpline*& spline) const override;

  Vorn::ErrorStatus dwgInFields(OvDbDwgFiler* filer) override;
  Vorn::ErrorStatus dwgOutFields(OvDbDwgFiler* filer) const override;
  // The polyline's groups, then its vertices as VERTEX objects and SEQEND.
  Vorn::ErrorStatus dxfOutFields(OvDbDxfFiler* filer) const override;
  // The polyline's own groups (vertices arrive as objects of their own).
  Vorn::ErrorStatus dxfInFields(OvDbDxfFiler* filer) override;

 protected:
  bool subWorldDraw(OvGiWorldDraw* worldDraw) override;
  Vorn::ErrorStatus subTransformBy(const OvGeMatrix3d& transform) override;
  Vorn::ErrorStatus subGetGeomExtents(OvDbExtents& extents) const override;
  Vorn::ErrorStatus subGetGripPoints(OvGePoint3dArray& gripPoints, OvDbIntArray& osnapModes,
                                     OvDbIntArray& geomIds) const override;
  Vorn::ErrorStatus subMoveGripPointsAt(const OvDbIntArray& indices, const OvGeVector3d& offset) override;

 private:
  // Gives ids to vertices that have none while the polyline is in a database.
  void registerVertices() const;
  // The vertices other than spline control vertices, in world coordinates,
  // with their bulges.
  void shape(std::vector<OvGePoint3d>& points, std::vector<double>& bulges) const;

  OvDb::Poly2dType mType = OvDb::k2dSimplePoly;
  bool mClosed = false;
  double mElevation = 0.0;
  OvGeVector3d mNormal = OvGeVector3d::kZAxis;
  std::vector<std::unique_ptr<OvDb2dVertex>> mVertices;
};

// Iterates the objects an object owns (the vertices of a 2D polyline).
class OvDbObjectIterator {
 public:
  ~OvDbObjectIterator();
  void start(bool atEnd = false);
  bool done() const;
  void step(bool backwards = false, bool skipErased = true);
  // The null id for an object in no database.
  OvDbObjectId objectId() const;
  // The object itself (not opened); null when done.
  OvDbEntity* entity() const;

 private:
  friend class OvDb2dPolyline;
  friend class OvDb3dPolyline;
  explicit OvDbObjectIterator(std::vector<OvDbEntity*> entities);

  std::vector<OvDbEntity*> mEntities;
  int mIndex = 0;
};
