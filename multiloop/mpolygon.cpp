// OvDbMPolygon forwards every operation to its implementation.
#include "multiloop/mpolygon.h"

#include <cstring>

#include "host/dbcoords.h"
#include "host/gepoint3d.h"
#include "host/gevector3d.h"
#include "host/ovheap.h"
#include "multiloop/impmpolygon.h"

// The data behind one crossing, reached through a pointer so that its layout stays in this source
// file. An index of -1 means that the loop or edge has not been set.
struct OvDbMPolygonCrossing::Record {
  int32_t loop = -1;
  int32_t edge = -1;
  OvGePoint2d point;
};

// The nothrow form yields null when memory runs out, so each accessor tests mRecord first. Without
// a record the getters answer -1 or a default point, and the setters drop the value.
OvDbMPolygonCrossing::OvDbMPolygonCrossing() : mRecord(new (std::nothrow) Record) {}
OvDbMPolygonCrossing::~OvDbMPolygonCrossing() { delete mRecord; }
int OvDbMPolygonCrossing::getLoopIndex() const { return mRecord ? mRecord->loop : -1; }
void OvDbMPolygonCrossing::setLoopIndex(int index) {
  if (mRecord) mRecord->loop = index;
}
int OvDbMPolygonCrossing::getEdgeIndex() const { return mRecord ? mRecord->edge : -1; }
void OvDbMPolygonCrossing::setEdgeIndex(int index) {
  if (mRecord) mRecord->edge = index;
}
OvGePoint2d OvDbMPolygonCrossing::getCrossingPoint() const { return mRecord ? mRecord->point : OvGePoint2d(); }
void OvDbMPolygonCrossing::setCrossingPoint(const OvGePoint2d& point) {
  if (mRecord) mRecord->point = point;
}

// The implementation gets a pointer back to this entity and belongs to it: it is created here,
// deleted in the destructor, and must not outlive the polygon.
OvDbMPolygon::OvDbMPolygon() : mImp(new OvDbImpMPolygon(this)) {}
OvDbMPolygon::~OvDbMPolygon() { delete mImp; }

Vorn::ErrorStatus OvDbMPolygon::subGetClassID(void* classId) const {
  assertReadEnabled();
  // {B9A6249C-E687-44B4-BE72-C9F3E7CD190D} in the in-memory GUID layout.
  static const unsigned char kId[16] = {0x9C, 0x24, 0xA6, 0xB9, 0x87, 0xE6, 0xB4, 0x44,
                                        0xBE, 0x72, 0xC9, 0xF3, 0xE7, 0xCD, 0x19, 0x0D};
  // The caller's buffer must have room for 16 bytes. A null pointer is skipped and the call still
  // returns eOK.
  if (classId != nullptr) std::memcpy(classId, kId, sizeof kId);
  return Vorn::eOK;
}

// Hands out the hatch itself, not a copy, so a change made through the pointer shows in the
// elevation, normal and pattern values read below. It is the address of a reference and therefore
// not null.
OvDbHatch* OvDbMPolygon::hatch() { return &mImp->hatch(); }
double OvDbMPolygon::elevation() const { return mImp->hatch().elevation(); }
OvGeVector3d OvDbMPolygon::normal() const { return mImp->hatch().normal(); }

// Expands to a whole function body: it declares es, returns the error when the entity cannot be
// opened for writing, and otherwise returns the result of the hatch call. It fits once in a
// function, and a statement placed after it would not run.
#define ML_WRITE_THEN(call)                    \
  Vorn::ErrorStatus es = assertWriteEnabled(); \
  if (es != Vorn::eOK) return es;              \
  return mImp->hatch().call

Vorn::ErrorStatus OvDbMPolygon::setElevation(double elevation) { ML_WRITE_THEN(setElevation(elevation)); }
Vorn::ErrorStatus OvDbMPolygon::setNormal(const OvGeVector3d& normal) { ML_WRITE_THEN(setNormal(normal)); }
Vorn::ErrorStatus OvDbMPolygon::setPattern(OvDbHatch::HatchPatternType type, const WCHAR* name) {
  ML_WRITE_THEN(setPattern(type, name));
}
Vorn::ErrorStatus OvDbMPolygon::setPatternAngle(double angle) { ML_WRITE_THEN(setPatternAngle(angle)); }
Vorn::ErrorStatus OvDbMPolygon::setPatternSpace(double space) { ML_WRITE_THEN(setPatternSpace(space)); }
Vorn::ErrorStatus OvDbMPolygon::setPatternScale(double scale) { ML_WRITE_THEN(setPatternScale(scale)); }
Vorn::ErrorStatus OvDbMPolygon::setPatternDouble(bool isDouble) { ML_WRITE_THEN(setPatternDouble(isDouble)); }
#undef ML_WRITE_THEN

Vorn::ErrorStatus OvDbMPolygon::evaluateHatch(bool underEstimateNumLines) {
  // Loops kept outside the hatch do not count here, so a polygon with loops but none in its hatch
  // also returns eOK without evaluating anything.
  if (mImp->hatch().numLoops() == 0) return Vorn::eOK;
  return mImp->hatch().evaluateHatch(underEstimateNumLines);
}
OvDbHatch::HatchPatternType OvDbMPolygon::patternType() const { return mImp->hatch().patternType(); }
const WCHAR* OvDbMPolygon::patternName() const { return mImp->hatch().patternName(); }
double OvDbMPolygon::patternAngle() const { return mImp->hatch().patternAngle(); }
double OvDbMPolygon::patternSpace() const { return mImp->hatch().patternSpace(); }
double OvDbMPolygon::patternScale() const { return mImp->hatch().patternScale(); }
bool OvDbMPolygon::patternDouble() const { return mImp->hatch().patternDouble(); }
int OvDbMPolygon::numPatternDefinitions() const { return mImp->hatch().numPatternDefinitions(); }
Vorn::ErrorStatus OvDbMPolygon::getPatternDefinitionAt(int index, double& angle, double& baseX, double& baseY,
                                                       double& offsetX, double& offsetY,
                                                       OvGeDoubleArray& dashes) const {
  return mImp->hatch().getPatternDefinitionAt(index, angle, baseX, baseY, offsetX, offsetY, dashes);
}
OvCmColor OvDbMPolygon::patternColor() const { return mImp->patternColor(); }
Vorn::ErrorStatus OvDbMPolygon::setPatternColor(const OvCmColor& color) { return mImp->setPatternColor(color); }
double OvDbMPolygon::getArea() const { return mImp->getArea(); }
double OvDbMPolygon::getPerimeter() const { return mImp->getPerimeter(); }
// The hatch counts only its own loops while the loop set counts the outside ones too, so the
// numbers agree just when no loop is outside. With three loops, one of them outside, 2 is compared
// with 3 and the result is false; an empty polygon compares 0 with 0 and is balanced.
bool OvDbMPolygon::isBalanced() const { return mImp->hatch().numLoops() == mImp->loops().countLoops(); }
OvGeVector2d OvDbMPolygon::getOffsetVector() const { return mImp->offset(); }

Vorn::ErrorStatus OvDbMPolygon::getMPolygonTree(OvDbMPolygonNode*& root) const {
  return mImp->loops().buildNodeTree(root);
}

// Counts hatch loops and outside loops together. The index checks in this file use this number as
// their exclusive upper limit.
int OvDbMPolygon::numMPolygonLoops() const { return mImp->loops().countLoops(); }

Vorn::ErrorStatus OvDbMPolygon::getMPolygonLoopAt(int index, OvGePoint2dArray& vertices,
                                                  OvGeDoubleArray& bulges) const {
  if (index < 0 || index >= numMPolygonLoops()) return Vorn::eInvalidInput;
  // Passing false for relative asks for the vertices with the offset vector included, unlike the
  // boundary test below, which works in the stored offset-free coordinates.
  return mImp->loops().getLoop(index, vertices, bulges, false);
}

Vorn::ErrorStatus OvDbMPolygon::removeMPolygonLoopAt(int index) { return mImp->loops().removeLoop(index); }
Vorn::ErrorStatus OvDbMPolygon::balanceDisplay() { return mImp->loops().rebuildAndSettle(); }

Vorn::ErrorStatus OvDbMPolygon::getLoopDirection(int index, loopDir& dir) const {
  // The range test runs first so that loopAt is asked only for numbers in use. On failure dir is
  // still set, to counterclockwise, so the caller does not read an unset value.
  OvDbMPolygonLoop* record = index < 0 || index >= numMPolygonLoops() ? nullptr : mImp->loops().loopAt(index);
  if (record == nullptr) {
    dir = kCounterClockwiseLoop;
    return Vorn::eInvalidInput;
  }
  // The record holds its direction as a plain integer, so whatever is stored there has to be a
  // value of loopDir.
  dir = static_cast<loopDir>(record->direction);
  return Vorn::eOK;
}

Vorn::ErrorStatus OvDbMPolygon::setLoopDirection(int index, loopDir dir) { return mImp->setLoopDirection(index, dir); }

Vorn::ErrorStatus OvDbMPolygon::getChildLoops(int index, OvGeIntArray& children) const {
  // The status is eOK whatever the index, so the result lies in the children array alone.
  mImp->loops().descendantLoops(index, children);
  return Vorn::eOK;
}

int OvDbMPolygon::getParentLoop(int index) const {
  // A result of -2 means there is no such loop. The root record is not a loop and starts with
  // loopIndex -1, so an outermost loop answers -1, while a loop lying directly inside loop 0
  // answers 0.
  if (index < 0 || index >= numMPolygonLoops()) return -2;
  OvDbMPolygonLoop* record = mImp->loops().loopAt(index);
  if (record == nullptr || record->parent == nullptr) return -2;
  return record->parent->loopIndex;
}

int OvDbMPolygon::getClosestLoopTo(const OvGePoint3d& point) const { return mImp->loops().closestLoopTo(point); }

int OvDbMPolygon::isPointInsideMPolygon(const OvGePoint3d& point, OvGeIntArray& loops, double tol) const {
  return mImp->loops().loopsAtPoint(point, loops, tol);
}

bool OvDbMPolygon::isPointOnLoopBoundary(const OvGePoint3d& point, int loop, double tol) const {
  OvGePoint3d ecs;
  // The world point is brought into the plane system given by the normal, its z is dropped, and
  // the offset is subtracted because loop vertices are stored relative to it. An entity-system
  // point (12, 7) with offset (10, 5) is tested as (2, 2). With z gone, distance from the plane
  // plays no part in the answer.
  ovdbWcs2Ecs(point, ecs, normal());
  const OvGeVector2d offset = getOffsetVector();
  const OvGePoint2d p(ecs.x - offset.x, ecs.y - offset.y);
  OvGePoint2dArray vertices;
  OvGeDoubleArray bulges;
  if (loop < 0 || loop >= numMPolygonLoops()) return false;
  // Relative must be true here, since p has already lost the offset; otherwise point and loop
  // would lie in different coordinates.
  if (mImp->loops().getLoop(loop, vertices, bulges, true) != Vorn::eOK) return false;
  return mloop::pointOnLoop(p, vertices, bulges, tol);
}

bool OvDbMPolygon::loopCrossesItself(const OvGePoint2dArray& vertices, const OvGeDoubleArray& bulges,
                                     double tol) const {
  bool crosses = false;
  OvDbMPolygonCrossingArray scratch(0, 8);
  // Only a yes or no is wanted, so findAll is false and the contents of scratch are discarded. If
  // the scan leaves crosses alone, the answer stays false.
  mImp->selfCrossingScan(crosses, false, scratch, vertices, bulges, tol);
  return crosses;
}

Vorn::ErrorStatus OvDbMPolygon::loopCrossesItself(bool& crosses, bool findAll, OvDbMPolygonCrossingArray& crossings,
                                                  const OvGePoint2dArray& vertices, const OvGeDoubleArray& bulges,
                                                  double tol) const {
  return mImp->selfCrossingScan(crosses, findAll, crossings, vertices, bulges, tol);
}

Vorn::ErrorStatus OvDbMPolygon::loopCrossesMPolygon(bool& crosses, bool findAll, OvDbMPolygonCrossingArray& crossings,
                                                    const OvGePoint2dArray& vertices, const OvGeDoubleArray& bulges,
                                                    double tol) const {
  return mImp->polygonCrossingScan(crosses, findAll, crossings, vertices, bulges, tol);
}

// Whatever the name suggests, this runs the same scan as loopCrossesMPolygon, testing the given
// loop against the polygon. The test of a loop against itself is loopCrossesItself.
bool OvDbMPolygon::selfCrosses(const OvGePoint2dArray& vertices, const OvGeDoubleArray& bulges, double tol) const {
  bool crosses = false;
  OvDbMPolygonCrossingArray scratch(0, 8);
  mImp->polygonCrossingScan(crosses, false, scratch, vertices, bulges, tol);
  return crosses;
}

bool OvDbMPolygon::includesTouchingLoops(double tol) const {
  // Loops are removed during the test, so it works on a clone and leaves this polygon as it was.
  OvRxObject* copy = clone();
  OvDbMPolygon* poly = OvDbMPolygon::cast(copy);
  if (poly == nullptr) {
    // Deleting is right in both cases: a clone of another type is freed, and a null pointer is
    // ignored.
    delete copy;
    return false;
  }
  bool touching = false;
  // Taking the highest number first leaves the lower loops with their numbers, and each pair is
  // compared once. With three loops, loop 2 is tested against 0 and 1, then loop 1 against 0; loop
  // 0 has nothing left to meet.
  for (int n = poly->numMPolygonLoops() - 1; n >= 1 && !touching; --n) {
    OvGePoint2dArray vertices;
    OvGeDoubleArray bulges;
    poly->getMPolygonLoopAt(n, vertices, bulges);
    // The loop is read before it is removed, and removed before the scan, or it would be compared
    // with itself.
    poly->removeMPolygonLoopAt(n);
    // The touching flag is read from the clone only after the scan has run, and only if no
    // crossing was found. A crossing therefore counts as touching too.
    touching = poly->selfCrosses(vertices, bulges, tol) || poly->imp()->touchingLoops();
  }
  delete poly;
  return touching;
}

Vorn::ErrorStatus OvDbMPolygon::copyFrom(const OvRxObject* other) {
  const OvDbMPolygon* source = OvDbMPolygon::cast(other);
  // The cast gives null both for a null argument and for a wrong class, so other is tested again
  // to choose the error.
  if (source == nullptr) return other == nullptr ? Vorn::eInvalidInput : Vorn::eWrongObjectType;
  Vorn::ErrorStatus es = assertWriteEnabled();
  if (es != Vorn::eOK) return es;
  // The hatch goes first because records of hatch loops keep their vertices there, and
  // copyRecordsFrom does not copy the hatch. If this step fails, the offset, colour and records
  // are still untouched.
  es = mImp->hatch().copyFrom(&source->mImp->hatch());
  if (es != Vorn::eOK) return es;
  mImp->setOffset(source->mImp->offset());
  mImp->setTouchingLoops(source->mImp->touchingLoops());
  mImp->setPatternColor(source->mImp->patternColor());
  mImp->loops().copyRecordsFrom(source->mImp->loops().root());
  return Vorn::eOK;
}

// From here on the entity makes no checks of its own and returns what the implementation returns,
// so any test for write access or valid arguments has to be made there.
Vorn::ErrorStatus OvDbMPolygon::balanceTree() { return mImp->balanceTree(); }
Vorn::ErrorStatus OvDbMPolygon::subTransformBy(const OvGeMatrix3d& transform) { return mImp->subTransformBy(transform); }
Vorn::ErrorStatus OvDbMPolygon::subGetGeomExtents(OvDbExtents& extents) const {
  return mImp->subGetGeomExtents(extents);
}
Vorn::ErrorStatus OvDbMPolygon::audit(OvDbAuditInfo* auditInfo) { return mImp->audit(auditInfo); }
Vorn::ErrorStatus OvDbMPolygon::dwgInFields(OvDbDwgFiler* filer) { return mImp->dwgInFields(filer); }
Vorn::ErrorStatus OvDbMPolygon::dwgOutFields(OvDbDwgFiler* filer) const { return mImp->dwgOutFields(filer); }
Vorn::ErrorStatus OvDbMPolygon::dxfInFields(OvDbDxfFiler* filer) { return mImp->dxfInFields(filer); }
Vorn::ErrorStatus OvDbMPolygon::dxfOutFields(OvDbDxfFiler* filer) const { return mImp->dxfOutFields(filer); }
Vorn::ErrorStatus OvDbMPolygon::decomposeForSave(OvDb::OvDbDwgVersion version, OvDbObject*& replaceObject,
                                                 OvDbObjectId& replaceId, int& exchangeXData) {
  return mImp->decomposeForSave(version, replaceObject, replaceId, exchangeXData);
}
bool OvDbMPolygon::subWorldDraw(OvGiWorldDraw* worldDraw) { return mImp->subWorldDraw(worldDraw); }
void OvDbMPolygon::subList() const { mImp->subList(); }
Vorn::ErrorStatus OvDbMPolygon::getLoopAtGsMarker(int gsMarker, int& loop) const {
  return mImp->getLoopAtGsMarker(gsMarker, loop);
}
void OvDbMPolygon::saveAs(OvGiWorldDraw* worldDraw, OvDb::SaveType saveType) { mImp->saveAs(worldDraw, saveType); }
Vorn::ErrorStatus OvDbMPolygon::subGetSubentPathsAtGsMarker(OvDb::SubentType type, int64_t gsMarker,
                                                           const OvGePoint3d& pickPoint, const OvGeMatrix3d& viewXform,
                                                           int& numPaths, OvDbFullSubentPath*& paths, int numInserts,
                                                           OvDbObjectId* entAndInsertStack) const {
  return mImp->subGetSubentPathsAtGsMarker(type, gsMarker, pickPoint, viewXform, numPaths, paths, numInserts,
                                           entAndInsertStack);
}
Vorn::ErrorStatus OvDbMPolygon::subGetGsMarkersAtSubentPath(const OvDbFullSubentPath& path,
                                                           OvArray<int64_t>& gsMarkers) const {
  return mImp->subGetGsMarkersAtSubentPath(path, gsMarkers);
}
OvDbEntity* OvDbMPolygon::subSubentPtr(const OvDbFullSubentPath& path) const { return mImp->subSubentPtr(path); }
Vorn::ErrorStatus OvDbMPolygon::subGetOsnapPoints(OvDb::OsnapMode mode, int64_t gsMarker, const OvGePoint3d& pickPoint,
                                                  const OvGePoint3d& lastPoint, const OvGeMatrix3d& viewTransform,
                                                  OvGePoint3dArray& snapPoints, OvDbIntArray& geomIds) const {
  return mImp->subGetOsnapPoints(mode, gsMarker, pickPoint, lastPoint, viewTransform, snapPoints, geomIds);
}
// Grip points and stretch points share one collector, told apart by the flag: true for grips. The
// two unnamed arrays are left as the caller passed them.
Vorn::ErrorStatus OvDbMPolygon::subGetGripPoints(OvGePoint3dArray& gripPoints, OvDbIntArray&, OvDbIntArray&) const {
  return mImp->collectPoints(gripPoints, true);
}
Vorn::ErrorStatus OvDbMPolygon::subGetStretchPoints(OvGePoint3dArray& stretchPoints) const {
  return mImp->collectPoints(stretchPoints, false);
}
// The flag must match the one used for collecting, since the indices refer to positions in that
// list of points.
Vorn::ErrorStatus OvDbMPolygon::subMoveGripPointsAt(const OvDbIntArray& indices, const OvGeVector3d& offset) {
  return mImp->movePoints(indices, offset, true);
}
Vorn::ErrorStatus OvDbMPolygon::subMoveStretchPointsAt(const OvDbIntArray& indices, const OvGeVector3d& offset) {
  return mImp->movePoints(indices, offset, false);
}
Vorn::ErrorStatus OvDbMPolygon::subExplode(OvDbVoidPtrArray& entitySet) const { return mImp->subExplode(entitySet); }
Vorn::ErrorStatus OvDbMPolygon::subIntersectWith(const OvDbEntity* other, OvDb::Intersect type, OvGePoint3dArray& points,
                                                 int64_t thisGsMarker, int64_t otherGsMarker) const {
  // The null stands for no projection plane, which lets both overloads end in the same routine.
  return mImp->intersectWithEntity(other, type, nullptr, points, thisGsMarker, otherGsMarker);
}
Vorn::ErrorStatus OvDbMPolygon::subIntersectWith(const OvDbEntity* other, OvDb::Intersect type,
                                                 const OvGePlane& projPlane, OvGePoint3dArray& points,
                                                 int64_t thisGsMarker, int64_t otherGsMarker) const {
  return mImp->intersectWithEntity(other, type, &projPlane, points, thisGsMarker, otherGsMarker);
}
