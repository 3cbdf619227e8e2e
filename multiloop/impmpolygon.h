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

class OvDbAuditInfo;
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
  Vorn::ErrorStatus markCrossingLoops(const std::vector<OvGePoint2dArray>& vertexArrays,
                                      const std::vector<OvGeDoubleArray>& bulgeArrays,
                                      std::vector<std::unique_ptr<OvDbMPolygonLoop>>& records, double k);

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

  // Edges, snapping, grips and explode.
  virtual OvDbEntity* subSubentPtr(const OvDbFullSubentPath& path) const;
  virtual Vorn::ErrorStatus subGetOsnapPoints(OvDb::OsnapMode mode, int64_t gsMarker, const OvGePoint3d& pickPoint,
                                              const OvGePoint3d& lastPoint, const OvGeMatrix3d& viewTransform,
                                              OvGePoint3dArray& snapPoints, OvDbIntArray& geomIds) const;
  // Grip points (with the hatch's grip first) or stretch points.
  Vorn::ErrorStatus collectPoints(OvGePoint3dArray& points, bool grips) const;
  // Moves grip or stretch points, refusing a move that makes loops cross.
  Vorn::ErrorStatus movePoints(const OvDbIntArray& indices, const OvGeVector3d& offset, bool grips);
  virtual Vorn::ErrorStatus subExplode(OvDbVoidPtrArray& entities) const;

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
