// OvDbMPolygon: a planar shape of nested closed loops filled like a hatch.
// The public class forwards to its implementation OvDbImpMPolygon. Vertices
// given and returned here include the offset vector.
#pragma once

#include <cstdint>

#include "host/dbhatch.h"
#include "host/gepoint2d.h"
#include "host/gevector2d.h"
#include "host/ovarray.h"
#include "host/rxclass.h"

// These four are used here only through pointers, so their names are enough; code that looks
// inside one must include its own header.
class OvDbCircle;
class OvDbPolyline;
class OvDb2dPolyline;
class OvDbImpMPolygon;

// One crossing found by the crossing tests: loop index (-1 for the tested
// loop itself), edge index and point.
class OvDbMPolygonCrossing {
 public:
  // Copying is deleted because a copied object would hold the same mRecord pointer as its source,
  // with two destructors to run on it. Crossings are therefore passed by pointer, as the array
  // below holds them.
  OvDbMPolygonCrossing();
  ~OvDbMPolygonCrossing();
  OvDbMPolygonCrossing(const OvDbMPolygonCrossing&) = delete;
  OvDbMPolygonCrossing& operator=(const OvDbMPolygonCrossing&) = delete;
  int getLoopIndex() const;
  void setLoopIndex(int index);
  int getEdgeIndex() const;
  void setEdgeIndex(int index);
  OvGePoint2d getCrossingPoint() const;
  void setCrossingPoint(const OvGePoint2d& point);

 private:
  // Declared but not defined here, so the record's fields can change without touching this header;
  // the destructor and the accessors that reach into it have to be compiled where its definition
  // is visible.
  struct Record;
  Record* mRecord;
};

// Owns its records; they are deleted last to first.
class OvDbMPolygonCrossingArray : public OvArray<OvDbMPolygonCrossing*> {
 public:
  explicit OvDbMPolygonCrossingArray(int physicalLength = 0, int growLength = 8)
      : OvArray<OvDbMPolygonCrossing*>(physicalLength, growLength) {}
  // The elements are owning raw pointers, so a copy of the array would delete each record a second
  // time. Pass it by reference, as the crossing tests do.
  OvDbMPolygonCrossingArray(const OvDbMPolygonCrossingArray&) = delete;
  OvDbMPolygonCrossingArray& operator=(const OvDbMPolygonCrossingArray&) = delete;
  ~OvDbMPolygonCrossingArray() {
    while (!isEmpty()) {
      // The pointer is read before removeLast() because the slot is gone afterwards, and removed
      // before the delete so that the array never holds a dangling element. An empty array skips
      // the loop.
      OvDbMPolygonCrossing* record = last();
      removeLast();
      delete record;
    }
  }
};

// A node of the exported nesting tree; the root node has loop index -1.
struct OvDbMPolygonNode {
  OvDbMPolygonNode* parent = nullptr;
  // Plain pointers: the struct has no destructor that follows them, so deleting a node by itself
  // leaves its children allocated. Trees from getMPolygonTree() have deleteMPolygonTree() as their
  // counterpart for this.
  OvArray<OvDbMPolygonNode*> children{0, 8};
  // A new node carries the root's index, so a node for a real loop must have this set.
  int32_t loopIndex = -1;
};

class OvDbMPolygon : public OvDbEntity {
 public:
  enum loopDir { kCounterClockwiseLoop = 0, kClockwiseLoop = 1, kExcludedLoop = 2 };

  // Class descriptor shared by desc(), cast() and isA(). Null until rxInit() registers the class
  // or desc() finds it in the class dictionary.
  static OvRxClass* gpDesc;
  static OvRxClass* desc();
  // Returns null for a null object, for an object of another class, and while the class has no
  // descriptor. The const of the argument is dropped in the result, so a caller that was given the
  // object only for reading must keep to that itself.
  static OvDbMPolygon* cast(const OvRxObject* object);
  OvRxClass* isA() const override;
  static void rxInit();
  // The callback is handed on to the class registration; the version without arguments passes
  // null. Calling either again after a successful registration changes nothing.
  static void rxInit(AppNameChangeFuncPtr callback);

  OvDbMPolygon();
  ~OvDbMPolygon() override;

  Vorn::ErrorStatus subGetClassID(void* classId) const;

  virtual OvDbHatch* hatch();
  virtual double elevation() const;
  virtual Vorn::ErrorStatus setElevation(double elevation);
  virtual OvGeVector3d normal() const;
  virtual Vorn::ErrorStatus setNormal(const OvGeVector3d& normal);
  // Default arguments come from the static type of the pointer, not from the override that runs.
  // An override in a derived class should repeat the same defaults, here and in the loop methods
  // below.
  virtual Vorn::ErrorStatus evaluateHatch(bool underEstimateNumLines = false);
  virtual OvDbHatch::HatchPatternType patternType() const;
  virtual const WCHAR* patternName() const;
  virtual Vorn::ErrorStatus setPattern(OvDbHatch::HatchPatternType type, const WCHAR* name);
  virtual double patternAngle() const;
  virtual Vorn::ErrorStatus setPatternAngle(double angle);
  virtual double patternSpace() const;
  virtual Vorn::ErrorStatus setPatternSpace(double space);
  virtual double patternScale() const;
  virtual Vorn::ErrorStatus setPatternScale(double scale);
  virtual bool patternDouble() const;
  virtual Vorn::ErrorStatus setPatternDouble(bool isDouble);
  virtual int numPatternDefinitions() const;
  virtual Vorn::ErrorStatus getPatternDefinitionAt(int index, double& angle, double& baseX, double& baseY,
                                                   double& offsetX, double& offsetY, OvGeDoubleArray& dashes) const;
  virtual OvCmColor patternColor() const;
  virtual Vorn::ErrorStatus setPatternColor(const OvCmColor& color);
  virtual double getArea() const;
  virtual double getPerimeter() const;
  virtual bool isBalanced() const;
  virtual OvGeVector2d getOffsetVector() const;
  virtual Vorn::ErrorStatus getMPolygonTree(OvDbMPolygonNode*& root) const;
  virtual void deleteMPolygonTree(OvDbMPolygonNode* node) const;
  // The boundary's static type picks among the three overloads. A bare nullptr doesn't compile
  // here, since it fits all three equally well.
  virtual Vorn::ErrorStatus appendLoopFromBoundary(const OvDb2dPolyline* boundary, bool excludeCrossing = true,
                                                   double tol = 1e-6);
  virtual Vorn::ErrorStatus appendLoopFromBoundary(const OvDbPolyline* boundary, bool excludeCrossing = true,
                                                   double tol = 1e-6);
  virtual Vorn::ErrorStatus appendLoopFromBoundary(const OvDbCircle* boundary, bool excludeCrossing = true,
                                                   double tol = 1e-6);
  virtual int numMPolygonLoops() const;
  virtual Vorn::ErrorStatus getMPolygonLoopAt(int index, OvGePoint2dArray& vertices, OvGeDoubleArray& bulges) const;
  // Vertices and bulges are parallel arrays: bulge i shapes the edge that starts at vertex i. By
  // the module's edge tests a magnitude below 1e-6 means straight, and a bulge of 1 is a half
  // circle: from (0, 0) to (2, 0) it passes through (1, -1).
  virtual Vorn::ErrorStatus insertMPolygonLoopAt(int index, const OvGePoint2dArray& vertices,
                                                 const OvGeDoubleArray& bulges, bool excludeCrossing = true,
                                                 double tol = 1e-6);
  virtual Vorn::ErrorStatus appendMPolygonLoop(const OvGePoint2dArray& vertices, const OvGeDoubleArray& bulges,
                                               bool excludeCrossing = true, double tol = 1e-6);
  virtual Vorn::ErrorStatus removeMPolygonLoopAt(int index);
  // Recentres the offset vector on the loops' box and rebalances the loops.
  virtual Vorn::ErrorStatus balanceTree();
  virtual Vorn::ErrorStatus balanceDisplay();
  virtual Vorn::ErrorStatus getLoopDirection(int index, loopDir& dir) const;
  virtual Vorn::ErrorStatus setLoopDirection(int index, loopDir dir);
  // The loop that owns a boundary edge's graphics marker (1, 2, ... across
  // all loops); eInvalidInput with loop 0 for any other marker.
  virtual Vorn::ErrorStatus getLoopAtGsMarker(int gsMarker, int& loop) const;
  virtual Vorn::ErrorStatus getChildLoops(int index, OvGeIntArray& children) const;
  virtual int getParentLoop(int index) const;
  virtual int getClosestLoopTo(const OvGePoint3d& point) const;
  virtual int isPointInsideMPolygon(const OvGePoint3d& point, OvGeIntArray& loops, double tol = 1e-6) const;
  virtual bool isPointOnLoopBoundary(const OvGePoint3d& point, int loop, double tol = 1e-6) const;
  virtual bool loopCrossesItself(const OvGePoint2dArray& vertices, const OvGeDoubleArray& bulges,
                                 double tol = 1e-6) const;
  // Unlike the bool overload above, this one keeps the outcome of the call apart from the answer:
  // the status is returned and the answer goes to crosses, so check the status first. The records
  // in crossings belong to the caller's array and are deleted with it.
  virtual Vorn::ErrorStatus loopCrossesItself(bool& crosses, bool findAll, OvDbMPolygonCrossingArray& crossings,
                                              const OvGePoint2dArray& vertices, const OvGeDoubleArray& bulges,
                                              double tol = 1e-6) const;
  virtual Vorn::ErrorStatus loopCrossesMPolygon(bool& crosses, bool findAll, OvDbMPolygonCrossingArray& crossings,
                                                const OvGePoint2dArray& vertices, const OvGeDoubleArray& bulges,
                                                double tol = 1e-6) const;
  virtual bool selfCrosses(const OvGePoint2dArray& vertices, const OvGeDoubleArray& bulges, double tol = 1e-6) const;
  virtual bool includesTouchingLoops(double tol = 1e-6) const;
  virtual Vorn::ErrorStatus createLoopsFromBoundaries(const OvArray<OvDbObjectId>& ids, OvGeIntArray& rejected,
                                                      bool excludeCrossing = true, double tol = 1e-6);
  virtual Vorn::ErrorStatus createLoops(const OvArray<OvGePoint2dArray>& loops, const OvArray<OvGeDoubleArray>& bulges,
                                        OvGeIntArray& rejected, bool excludeCrossing = true, double tol = 1e-6);

  Vorn::ErrorStatus copyFrom(const OvRxObject* other) override;

  Vorn::ErrorStatus audit(OvDbAuditInfo* auditInfo) override;
  Vorn::ErrorStatus dwgInFields(OvDbDwgFiler* filer) override;
  Vorn::ErrorStatus dwgOutFields(OvDbDwgFiler* filer) const override;
  Vorn::ErrorStatus dxfInFields(OvDbDxfFiler* filer) override;
  Vorn::ErrorStatus dxfOutFields(OvDbDxfFiler* filer) const override;
  Vorn::ErrorStatus decomposeForSave(OvDb::OvDbDwgVersion version, OvDbObject*& replaceObject,
                                     OvDbObjectId& replaceId, int& exchangeXData) override;
  void saveAs(OvGiWorldDraw* worldDraw, OvDb::SaveType saveType) override;

  // The implementation, for the module's own code.
  OvDbImpMPolygon* imp() const { return mImp; }
  // The base class's listing, for the implementation.
  void entityList() const { OvDbEntity::subList(); }

 protected:
  bool subWorldDraw(OvGiWorldDraw* worldDraw) override;
  // Replaces the base listing, so the implementation gets at that listing through entityList().
  // The qualified call there bypasses virtual dispatch; an unqualified one would come back into
  // this override.
  void subList() const override;
  Vorn::ErrorStatus subTransformBy(const OvGeMatrix3d& transform) override;
  Vorn::ErrorStatus subGetGeomExtents(OvDbExtents& extents) const override;
  Vorn::ErrorStatus subGetGripPoints(OvGePoint3dArray& gripPoints, OvDbIntArray& osnapModes,
                                     OvDbIntArray& geomIds) const override;
  Vorn::ErrorStatus subMoveGripPointsAt(const OvDbIntArray& indices, const OvGeVector3d& offset) override;
  Vorn::ErrorStatus subGetStretchPoints(OvGePoint3dArray& stretchPoints) const override;
  Vorn::ErrorStatus subMoveStretchPointsAt(const OvDbIntArray& indices, const OvGeVector3d& offset) override;
  Vorn::ErrorStatus subGetOsnapPoints(OvDb::OsnapMode mode, int64_t gsMarker, const OvGePoint3d& pickPoint,
                                      const OvGePoint3d& lastPoint, const OvGeMatrix3d& viewTransform,
                                      OvGePoint3dArray& snapPoints, OvDbIntArray& geomIds) const override;
  Vorn::ErrorStatus subExplode(OvDbVoidPtrArray& entitySet) const override;
  Vorn::ErrorStatus subGetSubentPathsAtGsMarker(OvDb::SubentType type, int64_t gsMarker, const OvGePoint3d& pickPoint,
                                                const OvGeMatrix3d& viewXform, int& numPaths,
                                                OvDbFullSubentPath*& paths, int numInserts,
                                                OvDbObjectId* entAndInsertStack) const override;
  Vorn::ErrorStatus subGetGsMarkersAtSubentPath(const OvDbFullSubentPath& path,
                                                OvArray<int64_t>& gsMarkers) const override;
  OvDbEntity* subSubentPtr(const OvDbFullSubentPath& path) const override;
  Vorn::ErrorStatus subIntersectWith(const OvDbEntity* other, OvDb::Intersect type, OvGePoint3dArray& points,
                                     int64_t thisGsMarker, int64_t otherGsMarker) const override;
  // Differs from the overload above by the projection plane. Overriding only one of the two would
  // hide the other in this class.
  Vorn::ErrorStatus subIntersectWith(const OvDbEntity* other, OvDb::Intersect type, const OvGePlane& projPlane,
                                     OvGePoint3dArray& points, int64_t thisGsMarker,
                                     int64_t otherGsMarker) const override;

 private:
  // Constness of the public object doesn't carry through this pointer: const methods, and imp() on
  // a const object, still reach a modifiable implementation.
  OvDbImpMPolygon* mImp;
};
