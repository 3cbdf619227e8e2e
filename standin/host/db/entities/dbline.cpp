/*
 * Keeps a line as two world points, a normal and a thickness, and answers curve queries from them.
 * The parameter of a point is its distance from the start, so it runs from 0 to the length, and
 * parameter and distance are the same number. The public setters go through shared field helpers,
 * while the transform, grip and stretch methods change the members directly. Intersections are
 * handed to the shared geometry code.
 */
#include "host/dbline.h"

#include <cmath>

#include "host/dbextents.h"
#include "host/dbfiler.h"
#include "host/gematrix3d.h"
#include "host/gidraw.h"
#include "host/gigeometry.h"
#include "standin/host/db/dbclass.h"
#include "standin/host/db/entities/dbcurvefields.h"
#include "standin/host/db/entities/dbgeom.h"
#include "standin/host/db/dboutput.h"

STANDIN_DB_CONS_MEMBERS(OvDbLine, OvDbCurve, u"LINE")

namespace db = standin::host::db;

namespace {
// Group code of the end point, shared by dxfInFields and dxfOutFields so that both agree.
constexpr int kDxfEnd = 11;
}  // namespace

OvDbLine::OvDbLine() = default;
OvDbLine::OvDbLine(const OvGePoint3d& start, const OvGePoint3d& end) : mStart(start), mEnd(end) {}
OvDbLine::~OvDbLine() = default;

OvGePoint3d OvDbLine::startPoint() const { return mStart; }
OvGePoint3d OvDbLine::endPoint() const { return mEnd; }
OvGeVector3d OvDbLine::normal() const { return mNormal; }
double OvDbLine::thickness() const { return mThickness; }

Vorn::ErrorStatus OvDbLine::setStartPoint(const OvGePoint3d& point) { return db::setField(*this, mStart, point); }
Vorn::ErrorStatus OvDbLine::setEndPoint(const OvGePoint3d& point) { return db::setField(*this, mEnd, point); }
Vorn::ErrorStatus OvDbLine::setNormal(const OvGeVector3d& normal) { return db::setNormalField(*this, mNormal, normal); }
Vorn::ErrorStatus OvDbLine::setThickness(double thickness) { return db::setField(*this, mThickness, thickness); }

// param is filled in whatever the status; the status only reports whether the object may be read.
// The other end getters work the same way.
Vorn::ErrorStatus OvDbLine::getStartParam(double& param) const {
  param = 0.0;
  return assertReadEnabled();
}

// A line from (0,0,0) to (3,4,0) ends at parameter 5.
Vorn::ErrorStatus OvDbLine::getEndParam(double& param) const {
  param = mStart.distanceTo(mEnd);
  return assertReadEnabled();
}

Vorn::ErrorStatus OvDbLine::getStartPoint(OvGePoint3d& point) const {
  point = mStart;
  return assertReadEnabled();
}

Vorn::ErrorStatus OvDbLine::getEndPoint(OvGePoint3d& point) const {
  point = mEnd;
  return assertReadEnabled();
}

Vorn::ErrorStatus OvDbLine::getPointAtParam(double param, OvGePoint3d& point) const {
  double length = mStart.distanceTo(mEnd);
  if (!(param >= -1e-10 && param <= length + 1e-10)) return Vorn::eInvalidInput;
  point = length > 0.0 ? mStart + (mEnd - mStart) * (param / length) : mStart;
  return Vorn::eOK;
}

// Projects the point onto the line and accepts it only if the projection coincides with it within
// the point tolerance and lies between the ends. For (1.5,2,0) on the line from (0,0,0) to
// (3,4,0), t is 12.5 / 5 = 2.5.
Vorn::ErrorStatus OvDbLine::getParamAtPoint(const OvGePoint3d& point, double& param) const {
  OvGeVector3d along = mEnd - mStart;
  double length = along.length();
  // Handled apart because the projection divides by the length; the start is then the one point
  // that has a parameter.
  if (length == 0.0) {
    if (!point.isEqualTo(mStart)) return Vorn::eInvalidInput;
    param = 0.0;
    return Vorn::eOK;
  }
  double t = (point - mStart).dotProduct(along) / length;
  OvGePoint3d foot = mStart + along * (t / length);
  if (!foot.isEqualTo(point) || t < -1e-10 || t > length + 1e-10) return Vorn::eInvalidInput;
  param = t;
  return Vorn::eOK;
}

Vorn::ErrorStatus OvDbLine::getDistAtParam(double param, double& dist) const {
  double length = mStart.distanceTo(mEnd);
  if (!(param >= -1e-10 && param <= length + 1e-10)) return Vorn::eInvalidInput;
  dist = param;
  return Vorn::eOK;
}

Vorn::ErrorStatus OvDbLine::getArea(double& area) const {
  area = 0.0;
  return Vorn::eOK;
}

// The values are read by position, so this list and the one in dwgOutFields must keep the same
// order.
Vorn::ErrorStatus OvDbLine::dwgInFields(OvDbDwgFiler* filer) {
  return db::dwgIn<OvDbCurve>(this, filer, mStart, mEnd, mNormal, mThickness);
}

Vorn::ErrorStatus OvDbLine::dwgOutFields(OvDbDwgFiler* filer) const {
  return db::dwgOut<OvDbCurve>(this, filer, mStart, mEnd, mNormal, mThickness);
}

Vorn::ErrorStatus OvDbLine::dxfInFields(OvDbDxfFiler* filer) {
  // Values go straight into the members as they arrive. Each item is also offered to the thickness
  // and normal helper, and true is returned whether or not the item was used.
  auto take = [&](const ovresbuf& item) {
    if (item.restype == OvDb::kDxfXCoord) mStart = db::groupPoint(item);
    if (item.restype == kDxfEnd) mEnd = db::groupPoint(item);
    db::takeThicknessOrNormal(item, mThickness, mNormal);
    return true;
  };
  return db::dxfIn<OvDbCurve>(this, filer, u"OvDbLine", take, [&] { return filer->filerStatus(); });
}

Vorn::ErrorStatus OvDbLine::dxfOutFields(OvDbDxfFiler* filer) const {
  return db::dxfOut<OvDbCurve>(this, filer, [&] {
    // The subclass marker must match the name that dxfInFields passes to its reader.
    filer->writeString(OvDb::kDxfSubclass, u"OvDbLine");
    db::writeThickness(filer, mThickness);
    filer->writePoint3d(OvDb::kDxfXCoord, mStart);
    filer->writePoint3d(static_cast<OvDb::DxfCode>(kDxfEnd), mEnd);
    db::writeNormal(filer, mNormal);
  });
}

bool OvDbLine::subWorldDraw(OvGiWorldDraw* worldDraw) {
  if (worldDraw == nullptr) return true;
  OvGePoint3d points[2] = {mStart, mEnd};
  worldDraw->geometry().polyline(2, points);
  return true;
}

void OvDbLine::subList() const {
  OvDbCurve::subList();
  OvString line;
  line.format(u"from point, X=%g  Y=%g  Z=%g", mStart.x, mStart.y, mStart.z);
  db::recordListing(line.kwszPtr());
  line.format(u"to point, X=%g  Y=%g  Z=%g", mEnd.x, mEnd.y, mEnd.z);
  db::recordListing(line.kwszPtr());
}

// A scaling matrix stretches the normal, so it is brought back to unit length: (0,0,2) becomes
// (0,0,1). If the matrix flattens it to zero, unitNormal fails without writing and unit still
// holds the old normal, which is why its status is not needed.
Vorn::ErrorStatus OvDbLine::subTransformBy(const OvGeMatrix3d& transform) {
  OvGeVector3d normal = mNormal;
  normal.transformBy(transform);
  OvGeVector3d unit = mNormal;
  db::unitNormal(normal, unit);
  mStart.transformBy(transform);
  mEnd.transformBy(transform);
  mNormal = unit;
  return Vorn::eOK;
}

Vorn::ErrorStatus OvDbLine::subGetGeomExtents(OvDbExtents& extents) const {
  extents.addPoint(mStart);
  extents.addPoint(mEnd);
  // Thickness sweeps the line along its normal, so the far edge belongs in the box too. A negative
  // thickness puts that edge on the other side.
  if (mThickness != 0.0) {
    extents.addPoint(mStart + mNormal * mThickness);
    extents.addPoint(mEnd + mNormal * mThickness);
  }
  return Vorn::eOK;
}

// The order start, middle, end fixes the indices 0, 1 and 2 that subMoveGripPointsAt expects.
Vorn::ErrorStatus OvDbLine::subGetGripPoints(OvGePoint3dArray& gripPoints, OvDbIntArray&, OvDbIntArray&) const {
  gripPoints.append(mStart);
  gripPoints.append(mStart + (mEnd - mStart) * 0.5);
  gripPoints.append(mEnd);
  return Vorn::eOK;
}

Vorn::ErrorStatus OvDbLine::subMoveGripPointsAt(const OvDbIntArray& indices, const OvGeVector3d& offset) {
  bool moveStart = false, moveEnd = false;
  for (int index : indices) {
    if (index < 0 || index > 2) return Vorn::eInvalidIndex;
    // The middle grip, 1, sets both flags and so moves the whole line. Collecting flags first
    // means that start and middle picked together still shift each end once, and a bad index
    // returns before anything has moved.
    moveStart = moveStart || index != 2;
    moveEnd = moveEnd || index != 0;
  }
  if (moveStart) mStart += offset;
  if (moveEnd) mEnd += offset;
  return Vorn::eOK;
}

Vorn::ErrorStatus OvDbLine::subGetStretchPoints(OvGePoint3dArray& stretchPoints) const {
  stretchPoints.append(mStart);
  stretchPoints.append(mEnd);
  return Vorn::eOK;
}

Vorn::ErrorStatus OvDbLine::subMoveStretchPointsAt(const OvDbIntArray& indices, const OvGeVector3d& offset) {
  // All indices are checked before the first point moves, so a bad one leaves the line as it was.
  for (int index : indices) {
    if (index < 0 || index > 1) return Vorn::eInvalidIndex;
  }
  for (int index : indices) (index == 0 ? mStart : mEnd) += offset;
  return Vorn::eOK;
}

Vorn::ErrorStatus OvDbLine::subGetOsnapPoints(OvDb::OsnapMode mode, int64_t, const OvGePoint3d& pickPoint,
                                              const OvGePoint3d& lastPoint, const OvGeMatrix3d&,
                                              OvGePoint3dArray& snapPoints, OvDbIntArray&) const {
  OvGeVector3d along = mEnd - mStart;
  double lengthSqrd = along.lengthSqrd();
  // The foot is not held between the ends: on the line from (0,0,0) to (10,0,0), the point
  // (12,5,0) gives t = 1.2 and the foot (12,0,0).
  auto foot = [&](const OvGePoint3d& p) {
    double t = lengthSqrd > 0.0 ? (p - mStart).dotProduct(along) / lengthSqrd : 0.0;
    return mStart + along * t;
  };
  switch (mode) {
    case OvDb::kOsModeEnd:
      snapPoints.append(mStart);
      snapPoints.append(mEnd);
      break;
    case OvDb::kOsModeMid:
      snapPoints.append(mStart + along * 0.5);
      break;
    case OvDb::kOsModeNear: {
      double t = lengthSqrd > 0.0 ? (pickPoint - mStart).dotProduct(along) / lengthSqrd : 0.0;
      // Unlike the perpendicular foot, the nearest point must lie on the line itself, so t is held
      // to 0..1; picking at (12,5,0) in the same case gives the end (10,0,0).
      snapPoints.append(mStart + along * std::fmin(1.0, std::fmax(0.0, t)));
      break;
    }
    case OvDb::kOsModePerp:
      snapPoints.append(foot(lastPoint));
      break;
    // Other snap modes add no points and still count as success.
    default:
      break;
  }
  return Vorn::eOK;
}

// This line goes in as the first entity, so kExtendThis lengthens it and kExtendArg lengthens the
// other.
Vorn::ErrorStatus OvDbLine::subIntersectWith(const OvDbEntity* other, OvDb::Intersect type, OvGePoint3dArray& points,
                                             int64_t, int64_t) const {
  return db::intersectEntities(this, other, type, points);
}
