// The implementation behind OvDbMPolygon: the embedded hatch with the filled
// loops, the pattern colour, the loop set, the offset vector and the working
// state of the crossing tests.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "host/cmcolor.h"
#include "host/dbhatch.h"
#include "multiloop/loopset.h"
#include "multiloop/mpolygon.h"

class OvDb2dPolyline;
class OvDb3dPolyline;
class OvDbAuditInfo;
class OvDbCurve;
class OvGeCircArc3d;
class OvGeLine3d;
class OvGeLineSeg3d;
class OvGePlane;
class OvDbExtents;
class OvGeMatrix3d;

class OvDbImpMPolygon {
 public:
  explicit OvDbImpMPolygon(OvDbMPolygon* entity);
  virtual ~OvDbImpMPolygon();
  OvDbImpMPolygon(const OvDbImpMPolygon&) = delete;
  OvDbImpMPolygon& operator=(const OvDbImpMPolygon&) = delete;

  virtual OvCmColor patternColor() const { return mPatternColor; }
  // The pattern colour as the readers and the audit set it.
  void putPatternColor(const OvCmColor& color) { mPatternColor = color; }
  virtual Vorn::ErrorStatus setPatternColor(const OvCmColor& color);
  virtual double getArea() const;
  virtual double getPerimeter() const;

  OvDbHatch& hatch() { return mHatch; }
  const OvDbHatch& hatch() const { return mHatch; }
  OvDbMPolygonLoopSet& loops() const { return *mLoops; }
  OvDbMPolygon* entity() const { return mEntity; }
  OvGeVector2d offset() const { return mOffset; }
  void setOffset(const OvGeVector2d& offset) { mOffset = offset; }
  bool touchingLoops() const { return mTouching; }
  void setTouchingLoops(bool touching) { mTouching = touching; }
  int32_t crossingSide() const { return mCrossingSide; }
  void setCrossingSide(int32_t side) { mCrossingSide = side; }

  // Crossing tests on loops given relative to the offset vector.
  Vorn::ErrorStatus selfCrossingScan(bool& crosses, bool findAll, OvDbMPolygonCrossingArray& crossings,
                                     const OvGePoint2dArray& vertices, const OvGeDoubleArray& bulges, double k);
  Vorn::ErrorStatus polygonCrossingScan(bool& crosses, bool findAll, OvDbMPolygonCrossingArray& crossings,
                                        const OvGePoint2dArray& vertices, const OvGeDoubleArray& bulges, double k);
  // loopBoxes, when given, is left holding the records' boxes under their
  // positions, for the loop set to take over.
  Vorn::ErrorStatus markCrossingLoops(const std::vector<OvGePoint2dArray>& vertexArrays,
                                      const std::vector<OvGeDoubleArray>& bulgeArrays,
                                      std::vector<std::unique_ptr<OvDbMPolygonLoop>>& records, double k,
                                      mloop::BoxIndex* loopBoxes = nullptr);

  // Loop insertion (vertices include the offset vector).
  Vorn::ErrorStatus insertLoopChecked(int index, bool append, const OvGePoint2dArray& vertices,
                                      const OvGeDoubleArray& bulges, bool excludeCrossing, double tol);
  Vorn::ErrorStatus createLoops(const OvArray<OvGePoint2dArray>& loops, const OvArray<OvGeDoubleArray>& bulges,
                                OvGeIntArray& rejected, bool excludeCrossing, double tol);
  Vorn::ErrorStatus createLoopsFromBoundaries(const OvArray<OvDbObjectId>& ids, OvGeIntArray& rejected,
                                              bool excludeCrossing, double tol);
  Vorn::ErrorStatus setLoopDirection(int index, int dir);

  // Transformation, extents, recentring and audit.
  virtual Vorn::ErrorStatus subTransformBy(const OvGeMatrix3d& transform);
  virtual Vorn::ErrorStatus subGetGeomExtents(OvDbExtents& extents) const;
  virtual Vorn::ErrorStatus balanceTree();
  virtual Vorn::ErrorStatus audit(OvDbAuditInfo* auditInfo);

  // Filing.
  virtual Vorn::ErrorStatus dwgOutFields(OvDbDwgFiler* filer) const;
  virtual Vorn::ErrorStatus dwgInFields(OvDbDwgFiler* filer);
  virtual Vorn::ErrorStatus dxfOutFields(OvDbDxfFiler* filer) const;
  virtual Vorn::ErrorStatus dxfInFields(OvDbDxfFiler* filer);
  virtual Vorn::ErrorStatus decomposeForSave(OvDb::OvDbDwgVersion version, OvDbObject*& replaceObject,
                                             OvDbObjectId& replaceId, int& exchangeXData);

  // Drawing and listing.
  virtual bool subWorldDraw(OvGiWorldDraw* worldDraw) const;
  virtual Vorn::ErrorStatus getLoopAtGsMarker(int gsMarker, int& loop) const;
  virtual void subList() const;

  // Graphics for a save in an older format: none, the entity files itself.
  virtual void saveAs(OvGiWorldDraw* worldDraw, OvDb::SaveType saveType);

  // Edges, snapping, grips and explode.
  virtual Vorn::ErrorStatus subGetSubentPathsAtGsMarker(OvDb::SubentType type, int64_t gsMarker,
                                                        const OvGePoint3d& pickPoint, const OvGeMatrix3d& viewXform,
                                                        int& numPaths, OvDbFullSubentPath*& paths, int numInserts,
                                                        OvDbObjectId* entAndInsertStack) const;
  virtual Vorn::ErrorStatus subGetGsMarkersAtSubentPath(const OvDbFullSubentPath& path,
                                                        OvArray<int64_t>& gsMarkers) const;
  virtual OvDbEntity* subSubentPtr(const OvDbFullSubentPath& path) const;
  virtual Vorn::ErrorStatus subGetOsnapPoints(OvDb::OsnapMode mode, int64_t gsMarker, const OvGePoint3d& pickPoint,
                                              const OvGePoint3d& lastPoint, const OvGeMatrix3d& viewTransform,
                                              OvGePoint3dArray& snapPoints, OvDbIntArray& geomIds) const;
  // Grip points (with the hatch's grip first) or stretch points.
  Vorn::ErrorStatus collectPoints(OvGePoint3dArray& points, bool grips) const;
  // Moves grip or stretch points, refusing a move that makes loops cross.
  Vorn::ErrorStatus movePoints(const OvDbIntArray& indices, const OvGeVector3d& offset, bool grips);
  virtual Vorn::ErrorStatus subExplode(OvDbVoidPtrArray& entities) const;

  // Intersection with other entities; plane null for the plain form.
  Vorn::ErrorStatus intersectWithEntity(const OvDbEntity* other, OvDb::Intersect mode, const OvGePlane* plane,
                                        OvGePoint3dArray& points, int64_t thisMarker, int64_t otherMarker) const;
  Vorn::ErrorStatus intersectEdgesWithSegment(OvGeLineSeg3d segment, OvDb::Intersect mode, const OvGePlane* plane,
                                              OvGePoint3dArray& points) const;
  // asCircle: the argument is a full circle for every mode.
  Vorn::ErrorStatus intersectEdgesWithArc(OvGeCircArc3d arc, OvDb::Intersect mode, const OvGePlane* plane,
                                          OvGePoint3dArray& points, bool asCircle) const;
  // Points in the shifted frame (without the offset vector).
  Vorn::ErrorStatus intersectEdgesWithLine(const OvGeLine3d& line, OvGePoint3dArray& points) const;
  Vorn::ErrorStatus intersect2dPolylineEdges(const OvDb2dPolyline& polyline, OvDb::Intersect mode,
                                             const OvGePlane* plane, OvGePoint3dArray& points) const;
  Vorn::ErrorStatus intersect3dPolylineEdges(const OvDb3dPolyline& polyline, OvDb::Intersect mode,
                                             const OvGePlane* plane, OvGePoint3dArray& points) const;
  // The 3D arc of a bulged edge from p1 to p2 (entity coordinates with z).
  static void bulgeArcTo3d(const OvGePoint3d& p1, const OvGePoint3d& p2, double bulge, const OvGeVector3d& normal,
                           OvGeCircArc3d& arc);

 private:
  // The working arrays of one polygonCrossingScan.
  struct ScanState {
    OvGePoint2dArray tested, held;
    OvGeDoubleArray testedBulges, heldBulges;
    mloop::EdgeBoxMap testedMap;
    std::vector<mloop::Box> testedBoxes;  // in map order, with their edges
    std::vector<int32_t> testedEdges;
    std::unique_ptr<mloop::BoxTree> testedTree;  // built when a held loop first needs it
    std::vector<mloop::Box> merged;
    std::vector<int32_t> mergedEdges;
    bool crosses = false;
  };
  // The tested loop against held loop i; true when a crossing stops the scan.
  bool scanHeldLoop(ScanState& scan, OvDbMPolygonLoop& r, int i, bool findAll, OvDbMPolygonCrossingArray& crossings,
                    double k);
  OvGeVector3d shiftVector() const;
  Vorn::ErrorStatus edgeEntities(std::vector<std::unique_ptr<OvDbEntity>>& edges) const;
  Vorn::ErrorStatus intersectSplinePath(const OvDbCurve& curve, OvDb::Intersect mode, const OvGePlane* plane,
                                        OvGePoint3dArray& points) const;

 public:

 private:
  OvDbHatch mHatch;
  OvCmColor mPatternColor;
  std::unique_ptr<OvDbMPolygonLoopSet> mLoops;
  int32_t mCrossingSide = 2;
  OvGeVector2d mOffset;
  bool mTouching = false;
  OvDbMPolygon* mEntity;
};

namespace mloop {
// The loop with consecutive duplicates (within tol) dropped, missing bulges 0,
// and the last vertex replaced by the first.
void normalizeLoop(const OvGePoint2dArray& vertices, const OvGeDoubleArray& bulges, double tol,
                   OvGePoint2dArray& outVertices, OvGeDoubleArray& outBulges);
}  // namespace mloop
