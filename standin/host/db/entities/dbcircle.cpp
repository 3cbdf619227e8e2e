/*
 * Implements a circle held as centre, unit normal, radius and thickness, with the angle in radians
 * from 0 to two pi as its curve parameter. Points on it come from getPointAtParam, which the grips
 * and quadrant snaps reach through pointAt. Setters, filing, transforms and intersections hand the
 * members to shared helpers in standin::host::db. Grip numbering is a contract between
 * subGetGripPoints and subMoveGripPointsAt: the centre comes first and the quadrants follow.
 */
#include "host/dbcircle.h"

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

STANDIN_DB_CONS_MEMBERS(OvDbCircle, OvDbCurve, u"CIRCLE")

namespace db = standin::host::db;
using db::kTwoPi;

namespace {

// Drops the status, so it suits finite angles; for others the default point comes back.
OvGePoint3d pointAt(const OvDbCircle& circle, double angle) {
  OvGePoint3d point;
  circle.getPointAtParam(angle, point);
  return point;
}

}  // namespace

OvDbCircle::OvDbCircle() = default;

OvDbCircle::OvDbCircle(const OvGePoint3d& center, const OvGeVector3d& normal, double radius) : mCenter(center) {
  db::unitNormal(normal, mNormal);
  // A constructor can't return a status, so a radius that is zero, negative, infinite or NaN is
  // ignored and the member default stays.
  if (radius > 0.0 && std::isfinite(radius)) mRadius = radius;
}

OvDbCircle::~OvDbCircle() = default;

OvGePoint3d OvDbCircle::center() const { return mCenter; }
double OvDbCircle::radius() const { return mRadius; }
OvGeVector3d OvDbCircle::normal() const { return mNormal; }
double OvDbCircle::thickness() const { return mThickness; }

Vorn::ErrorStatus OvDbCircle::setCenter(const OvGePoint3d& center) { return db::setField(*this, mCenter, center); }
Vorn::ErrorStatus OvDbCircle::setRadius(double radius) { return db::setRadiusField(*this, mRadius, radius); }
Vorn::ErrorStatus OvDbCircle::setNormal(const OvGeVector3d& normal) {
  return db::setNormalField(*this, mNormal, normal);
}
Vorn::ErrorStatus OvDbCircle::setThickness(double thickness) { return db::setField(*this, mThickness, thickness); }

Vorn::ErrorStatus OvDbCircle::getStartParam(double& param) const {
  param = 0.0;
  return Vorn::eOK;
}

Vorn::ErrorStatus OvDbCircle::getEndParam(double& param) const {
  param = kTwoPi;
  return Vorn::eOK;
}

Vorn::ErrorStatus OvDbCircle::getStartPoint(OvGePoint3d& point) const { return getPointAtParam(0.0, point); }

// The curve ends where it starts. Using 0 and not two pi makes both points exactly equal, free of
// rounding in the sine.
Vorn::ErrorStatus OvDbCircle::getEndPoint(OvGePoint3d& point) const { return getPointAtParam(0.0, point); }

Vorn::ErrorStatus OvDbCircle::getPointAtParam(double param, OvGePoint3d& point) const {
  // Any finite angle is accepted, even beyond one turn, where the points repeat; getDistAtParam is
  // stricter.
  if (!std::isfinite(param)) return Vorn::eInvalidInput;
  point = db::circlePoint(mCenter, mNormal, mRadius, param);
  return Vorn::eOK;
}

Vorn::ErrorStatus OvDbCircle::getParamAtPoint(const OvGePoint3d& point, double& param) const {
  double angle = 0.0;
  if (!db::circleAngle(mCenter, mNormal, mRadius, point, angle)) return Vorn::eInvalidInput;
  // The angle is normalized so that callers get one parameter per point. On failure param is left
  // untouched.
  param = db::normalizeAngle(angle);
  return Vorn::eOK;
}

Vorn::ErrorStatus OvDbCircle::getDistAtParam(double param, double& dist) const {
  // Written as a negated range test so that NaN is refused too. The small margin admits an end
  // parameter that rounding has pushed just past two pi.
  if (!(param >= 0.0 && param <= kTwoPi + 1e-12)) return Vorn::eInvalidInput;
  // Arc length is radius times angle: radius 2 at parameter pi gives two pi.
  dist = mRadius * param;
  return Vorn::eOK;
}

Vorn::ErrorStatus OvDbCircle::getArea(double& area) const {
  area = M_PI * mRadius * mRadius;
  return Vorn::eOK;
}

Vorn::ErrorStatus OvDbCircle::dwgInFields(OvDbDwgFiler* filer) {
  // The member order here must equal the one in dwgOutFields, since it fixes the order of values
  // in the stream.
  return db::dwgIn<OvDbCurve>(this, filer, mCenter, mRadius, mNormal, mThickness);
}

Vorn::ErrorStatus OvDbCircle::dwgOutFields(OvDbDwgFiler* filer) const {
  return db::dwgOut<OvDbCurve>(this, filer, mCenter, mRadius, mNormal, mThickness);
}

Vorn::ErrorStatus OvDbCircle::dxfInFields(OvDbDxfFiler* filer) {
  return db::dxfInCircle<OvDbCurve>(this, filer, mCenter, mRadius, mNormal, mThickness);
}

Vorn::ErrorStatus OvDbCircle::dxfOutFields(OvDbDxfFiler* filer) const {
  // The lambda writes the circle's own groups, while dxfOut is told the base class whose data
  // belongs with them.
  return db::dxfOut<OvDbCurve>(this, filer,
                               [&] { db::writeCircleGroups(filer, mCenter, mRadius, mNormal, mThickness); });
}

bool OvDbCircle::subWorldDraw(OvGiWorldDraw* worldDraw) {
  // Thickness is not passed on, so the circle is drawn flat.
  if (worldDraw != nullptr) worldDraw->geometry().circle(mCenter, mRadius, mNormal);
  return true;
}

void OvDbCircle::subList() const {
  OvDbCurve::subList();
  OvString line;
  line.format(u"center point, X=%g  Y=%g  Z=%g", mCenter.x, mCenter.y, mCenter.z);
  db::recordListing(line.kwszPtr());
  line.format(u"radius %g", mRadius);
  db::recordListing(line.kwszPtr());
}

Vorn::ErrorStatus OvDbCircle::subTransformBy(const OvGeMatrix3d& transform) {
  // Centre, normal and radius go in together because one matrix can change them all. Unequal
  // scaling is refused, as the result would be an ellipse.
  return db::transformCircle(transform, mCenter, mNormal, mRadius);
}

Vorn::ErrorStatus OvDbCircle::subGetGeomExtents(OvDbExtents& extents) const {
  OvGeVector3d xAxis, yAxis;
  db::ecsAxes(mNormal, xAxis, yAxis);
  // Treats the circle as an ellipse with two equal half axes lying in its plane. Centre (1, 2, 3),
  // normal X and radius 2 give a box from (1, 0, 1) to (1, 4, 5), with no depth along X.
  db::addEllipticExtents(extents, mCenter, xAxis * mRadius, yAxis * mRadius, 0.0, kTwoPi);
  return Vorn::eOK;
}

Vorn::ErrorStatus OvDbCircle::subGetGripPoints(OvGePoint3dArray& gripPoints, OvDbIntArray&, OvDbIntArray&) const {
  // The centre must stay at index 0, since subMoveGripPointsAt derives the quadrant angle from the
  // index minus one.
  gripPoints.append(mCenter);
  db::appendQuadrants(gripPoints, [this](double angle) { return pointAt(*this, angle); });
  return Vorn::eOK;
}

Vorn::ErrorStatus OvDbCircle::subMoveGripPointsAt(const OvDbIntArray& indices, const OvGeVector3d& offset) {
  Vorn::ErrorStatus status = Vorn::eOK;
  // True means the helper has dealt with the request, and status then holds its result.
  if (db::moveCentreGrip(indices, offset, mCenter, status)) return status;
  if (indices.isEmpty()) return Vorn::eOK;
  // A quadrant grip sets the radius to the moved point's distance from the axis.
  OvGeVector3d radial = (pointAt(*this, (indices[0] - 1) * M_PI / 2.0) + offset) - mCenter;
  // Removes the part of the drag along the axis, which relies on the normal having unit length. At
  // radius 2, moving the grip at (0, 2, 0) by (0, 1, 5) about Z leaves (0, 3, 0), so the radius
  // becomes 3.
  radial -= mNormal * radial.dotProduct(mNormal);
  double radius = radial.length();
  // A grip dropped on the axis would give radius zero; NaN fails this test as well.
  if (!(radius > 0.0)) return Vorn::eInvalidInput;
  mRadius = radius;
  return Vorn::eOK;
}

// A circle offers no points to stretch, which counts as success with nothing appended.
Vorn::ErrorStatus OvDbCircle::subGetStretchPoints(OvGePoint3dArray&) const { return Vorn::eOK; }

Vorn::ErrorStatus OvDbCircle::subMoveStretchPointsAt(const OvDbIntArray& indices, const OvGeVector3d&) {
  return db::moveNoStretchPoints(indices);
}

Vorn::ErrorStatus OvDbCircle::subGetOsnapPoints(OvDb::OsnapMode mode, int64_t, const OvGePoint3d& pickPoint,
                                                const OvGePoint3d&, const OvGeMatrix3d&, OvGePoint3dArray& snapPoints,
                                                OvDbIntArray&) const {
  switch (mode) {
    case OvDb::kOsModeCen:
      snapPoints.append(mCenter);
      break;
    case OvDb::kOsModeQuad:
      db::appendQuadrants(snapPoints, [this](double angle) { return pointAt(*this, angle); });
      break;
    case OvDb::kOsModeNear: {
      OvGeVector3d radial = pickPoint - mCenter;
      radial -= mNormal * radial.dotProduct(mNormal);
      // Projects the pick onto the circle's plane, then slides it along the radius to the curve.
      // With radius 10 about the origin and normal Z, a pick at (3, 4, 7) snaps to (6, 8, 0). A
      // pick on the axis is equally near to every point, so none is added.
      if (radial.length() > 0.0) snapPoints.append(mCenter + radial * (mRadius / radial.length()));
      break;
    }
    // Other modes succeed without adding a point.
    default:
      break;
  }
  return Vorn::eOK;
}

Vorn::ErrorStatus OvDbCircle::subIntersectWith(const OvDbEntity* other, OvDb::Intersect type, OvGePoint3dArray& points,
                                               int64_t, int64_t) const {
  return db::intersectEntities(this, other, type, points);
}
