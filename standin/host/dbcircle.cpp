/*
 * Models a circle as a centre, a normal, a radius and a thickness, and derives points, extents,
 * grips and snaps from them. Angles run from the X axis that ecsAxes derives from the normal, so
 * methods that turn an angle into a point, or back, have to use those same axes. The binary filer
 * stores the centre in world coordinates, while DXF stores it in the normal's ECS.
 */
#include "host/dbcircle.h"

#include <cmath>

#include "host/dbextents.h"
#include "host/dbfiler.h"
#include "host/gematrix3d.h"
#include "host/gidraw.h"
#include "host/gigeometry.h"
#include "standin/host/dbclass.h"
#include "standin/host/dbgeom.h"
#include "standin/host/dboutput.h"

STANDIN_DB_CONS_MEMBERS(OvDbCircle, OvDbCurve, u"CIRCLE")

using standin::host::db::kTwoPi;

namespace {
constexpr int kDxfThickness = 39;
constexpr int kDxfRadius = 40;
}  // namespace

OvDbCircle::OvDbCircle() = default;

OvDbCircle::OvDbCircle(const OvGePoint3d& center, const OvGeVector3d& normal, double radius) : mCenter(center) {
  standin::host::db::unitNormal(normal, mNormal);
  // A radius that is zero, negative, infinite or NaN is dropped, and the member keeps its initial
  // value.
  if (radius > 0.0 && std::isfinite(radius)) mRadius = radius;
}

OvDbCircle::~OvDbCircle() = default;

OvGePoint3d OvDbCircle::center() const { return mCenter; }
double OvDbCircle::radius() const { return mRadius; }
OvGeVector3d OvDbCircle::normal() const { return mNormal; }
double OvDbCircle::thickness() const { return mThickness; }

Vorn::ErrorStatus OvDbCircle::setCenter(const OvGePoint3d& center) {
  Vorn::ErrorStatus status = assertWriteEnabled();
  if (status == Vorn::eOK) mCenter = center;
  return status;
}

Vorn::ErrorStatus OvDbCircle::setRadius(double radius) {
  // Written as a negation so that NaN, which fails every comparison, is refused too.
  if (!(radius > 0.0) || !std::isfinite(radius)) return Vorn::eInvalidInput;
  Vorn::ErrorStatus status = assertWriteEnabled();
  if (status == Vorn::eOK) mRadius = radius;
  return status;
}

Vorn::ErrorStatus OvDbCircle::setNormal(const OvGeVector3d& normal) {
  // The unit vector goes to a local first, so a refused write leaves mNormal as it was.
  OvGeVector3d unit;
  Vorn::ErrorStatus status = standin::host::db::unitNormal(normal, unit);
  if (status == Vorn::eOK) status = assertWriteEnabled();
  if (status == Vorn::eOK) mNormal = unit;
  return status;
}

Vorn::ErrorStatus OvDbCircle::setThickness(double thickness) {
  Vorn::ErrorStatus status = assertWriteEnabled();
  if (status == Vorn::eOK) mThickness = thickness;
  return status;
}

Vorn::ErrorStatus OvDbCircle::getStartParam(double& param) const {
  param = 0.0;
  return Vorn::eOK;
}

Vorn::ErrorStatus OvDbCircle::getEndParam(double& param) const {
  param = kTwoPi;
  return Vorn::eOK;
}

Vorn::ErrorStatus OvDbCircle::getStartPoint(OvGePoint3d& point) const { return getPointAtParam(0.0, point); }

// Uses parameter 0 rather than 2 pi, so the end point equals the start point exactly; the sine of
// a rounded 2 pi is not quite zero.
Vorn::ErrorStatus OvDbCircle::getEndPoint(OvGePoint3d& point) const { return getPointAtParam(0.0, point); }

// Any finite angle is accepted and wraps around through sine and cosine. With radius 2 and the
// centre at the origin, pi / 2 gives the point 2 along yAxis.
Vorn::ErrorStatus OvDbCircle::getPointAtParam(double param, OvGePoint3d& point) const {
  if (!std::isfinite(param)) return Vorn::eInvalidInput;
  OvGeVector3d xAxis, yAxis;
  standin::host::db::ecsAxes(mNormal, xAxis, yAxis);
  point = mCenter + xAxis * (mRadius * std::cos(param)) + yAxis * (mRadius * std::sin(param));
  return Vorn::eOK;
}

Vorn::ErrorStatus OvDbCircle::getParamAtPoint(const OvGePoint3d& point, double& param) const {
  OvGeVector3d xAxis, yAxis;
  standin::host::db::ecsAxes(mNormal, xAxis, yAxis);
  OvGeVector3d d = point - mCenter;
  double x = d.dotProduct(xAxis), y = d.dotProduct(yAxis), z = d.dotProduct(mNormal);
  double tol = OvGeContext::gTol.equalPoint();
  // The point must lie both in the circle's plane and at the radius, each within the point
  // tolerance; otherwise param is left unset.
  if (std::fabs(z) > tol || std::fabs(std::hypot(x, y) - mRadius) > tol) return Vorn::eInvalidInput;
  param = standin::host::db::normalizeAngle(std::atan2(y, x));
  return Vorn::eOK;
}

Vorn::ErrorStatus OvDbCircle::getDistAtParam(double param, double& dist) const {
  // Unlike getPointAtParam this does not wrap, since a distance is defined for one turn only. The
  // small allowance admits an end parameter that rounding pushed just past 2 pi. NaN fails the
  // negated test.
  if (!(param >= 0.0 && param <= kTwoPi + 1e-12)) return Vorn::eInvalidInput;
  dist = mRadius * param;
  return Vorn::eOK;
}

Vorn::ErrorStatus OvDbCircle::getArea(double& area) const {
  area = M_PI * mRadius * mRadius;
  return Vorn::eOK;
}

Vorn::ErrorStatus OvDbCircle::dwgInFields(OvDbDwgFiler* filer) {
  Vorn::ErrorStatus status = OvDbCurve::dwgInFields(filer);
  if (status != Vorn::eOK) return status;
  OvGePoint3d center;
  OvGeVector3d normal;
  double radius = 0.0, thickness = 0.0;
  // The order must match dwgOutFields: centre, radius, normal, thickness. The single reads go
  // unchecked because the filer's status is tested once after them.
  filer->readPoint3d(&center);
  filer->readDouble(&radius);
  filer->readVector3d(&normal);
  filer->readDouble(&thickness);
  // Members change together or not at all, so a record that breaks off does not leave a half-read
  // circle.
  if (filer->filerStatus() == Vorn::eOK) {
    mCenter = center;
    mRadius = radius;
    mNormal = normal;
    mThickness = thickness;
  }
  return filer->filerStatus();
}

Vorn::ErrorStatus OvDbCircle::dwgOutFields(OvDbDwgFiler* filer) const {
  Vorn::ErrorStatus status = OvDbCurve::dwgOutFields(filer);
  if (status != Vorn::eOK) return status;
  filer->writePoint3d(mCenter);
  filer->writeDouble(mRadius);
  filer->writeVector3d(mNormal);
  filer->writeDouble(mThickness);
  return filer->filerStatus();
}

// DXF keeps the centre in the ECS of the normal; the normal (210) may come
// after it, so the conversion waits for the end.
Vorn::ErrorStatus OvDbCircle::dxfInFields(OvDbDxfFiler* filer) {
  Vorn::ErrorStatus status = OvDbCurve::dxfInFields(filer);
  if (status != Vorn::eOK) return status;
  if (!filer->atSubclassData(u"OvDbCircle")) return filer->filerStatus();
  // Starts from the current centre, so a record without group 10 keeps the centre's ECS
  // coordinates.
  OvGePoint3d ecsCenter = standin::host::db::worldToEcs(mCenter, mNormal);
  OvGeVector3d normal = mNormal;
  for (;;) {
    ovresbuf item;
    status = filer->readItem(&item);
    // Running out of items and a read error both end the loop here; the conversion below still
    // runs, and the filer's own status tells the caller which it was.
    if (status != Vorn::eOK) break;
    const double* p = item.resval.rpoint;
    switch (item.restype) {
      case OvDb::kDxfXCoord:
        ecsCenter.set(p[0], p[1], p[2]);
        break;
      case kDxfRadius:
        if (item.resval.rreal > 0.0) mRadius = item.resval.rreal;
        break;
      case OvDb::kDxfNormalX:
        standin::host::db::unitNormal(OvGeVector3d(p[0], p[1], p[2]), normal);
        break;
      case kDxfThickness:
        mThickness = item.resval.rreal;
        break;
      case OvDb::kDxfSubclass:
        // The marker opens the next class's data, so it is put back for that reader. The status
        // set here is what ends the loop, as break leaves only the switch.
        filer->pushBackItem();
        status = Vorn::eEndOfObject;
        break;
      default:
        break;
    }
    if (status != Vorn::eOK) break;
  }
  // The normal must be final before the centre is converted: the same ECS numbers mean another
  // world point under another normal.
  mNormal = normal;
  mCenter = standin::host::db::ecsToWorld(ecsCenter, mNormal);
  return filer->filerStatus();
}

Vorn::ErrorStatus OvDbCircle::dxfOutFields(OvDbDxfFiler* filer) const {
  Vorn::ErrorStatus status = OvDbCurve::dxfOutFields(filer);
  if (status != Vorn::eOK) return status;
  filer->writeString(OvDb::kDxfSubclass, u"OvDbCircle");
  // Thickness is written only when it is not 0, and the normal only when it is not the Z axis. On
  // reading, a missing group leaves the member's value unchanged.
  if (mThickness != 0.0) filer->writeDouble(static_cast<OvDb::DxfCode>(kDxfThickness), mThickness);
  filer->writePoint3d(OvDb::kDxfXCoord, standin::host::db::worldToEcs(mCenter, mNormal));
  filer->writeDouble(static_cast<OvDb::DxfCode>(kDxfRadius), mRadius);
  if (mNormal != OvGeVector3d::kZAxis) filer->writeVector3d(OvDb::kDxfNormalX, mNormal);
  return filer->filerStatus();
}

bool OvDbCircle::subWorldDraw(OvGiWorldDraw* worldDraw) {
  if (worldDraw != nullptr) worldDraw->geometry().circle(mCenter, mRadius, mNormal);
  return true;
}

void OvDbCircle::subList() const {
  OvDbCurve::subList();
  OvString line;
  line.format(u"center point, X=%g  Y=%g  Z=%g", mCenter.x, mCenter.y, mCenter.z);
  standin::host::db::recordListing(line.kwszPtr());
  line.format(u"radius %g", mRadius);
  standin::host::db::recordListing(line.kwszPtr());
}

// The circle's axes go through the transform; they must stay perpendicular
// and of one length.
Vorn::ErrorStatus OvDbCircle::subTransformBy(const OvGeMatrix3d& transform) {
  OvGeVector3d xAxis, yAxis;
  standin::host::db::ecsAxes(mNormal, xAxis, yAxis);
  xAxis.transformBy(transform);
  yAxis.transformBy(transform);
  double lx = xAxis.length(), ly = yAxis.length();
  // A scale of (2, 1, 1) on a circle with normal Z gives lengths 2 and 1 and is refused, as the
  // result would be an ellipse. The tolerances are relative, so the circle's size does not matter.
  // No member has changed yet, so a refusal leaves the circle intact.
  if (!(lx > 0.0) || std::fabs(lx - ly) > 1e-10 * lx || std::fabs(xAxis.dotProduct(yAxis)) > 1e-10 * lx * ly) {
    return Vorn::eCannotScaleNonUniformly;
  }
  OvGeVector3d normal;
  // Taken from the transformed axes, not by transforming the old normal, so a mirror that turns X
  // into -X also flips a Z normal to -Z.
  if (standin::host::db::unitNormal(xAxis.crossProduct(yAxis), normal) != Vorn::eOK) return Vorn::eInvalidInput;
  mCenter.transformBy(transform);
  mNormal = normal;
  // The axes had length 1 before the transform, so lx is the scale in the plane: radius 3 under a
  // doubling becomes 6.
  mRadius *= lx;
  return Vorn::eOK;
}

Vorn::ErrorStatus OvDbCircle::subGetGeomExtents(OvDbExtents& extents) const {
  OvGeVector3d xAxis, yAxis;
  standin::host::db::ecsAxes(mNormal, xAxis, yAxis);
  standin::host::db::addEllipticExtents(extents, mCenter, xAxis * mRadius, yAxis * mRadius, 0.0, kTwoPi);
  return Vorn::eOK;
}

Vorn::ErrorStatus OvDbCircle::subGetGripPoints(OvGePoint3dArray& gripPoints, OvDbIntArray&, OvDbIntArray&) const {
  // The order is a contract with subMoveGripPointsAt: index 0 is the centre, 1 to 4 the quadrants
  // at 0, 90, 180 and 270 degrees.
  gripPoints.append(mCenter);
  for (int quadrant = 0; quadrant < 4; ++quadrant) {
    OvGePoint3d point;
    getPointAtParam(quadrant * M_PI / 2.0, point);
    gripPoints.append(point);
  }
  return Vorn::eOK;
}

Vorn::ErrorStatus OvDbCircle::subMoveGripPointsAt(const OvDbIntArray& indices, const OvGeVector3d& offset) {
  // All indices are checked before anything moves, so a bad one leaves the circle unchanged.
  for (int index : indices) {
    if (index < 0 || index > 4) return Vorn::eInvalidIndex;
  }
  for (int index : indices) {
    // The centre grip wins over quadrants chosen with it: the whole circle shifts once and keeps
    // its radius.
    if (index == 0) {
      mCenter += offset;
      return Vorn::eOK;
    }
  }
  if (indices.isEmpty()) return Vorn::eOK;
  OvGePoint3d grip;
  // Only the first index counts when quadrants alone are moved; index 3 gives the angle pi.
  getPointAtParam(indices[0] == 0 ? 0.0 : (indices[0] - 1) * M_PI / 2.0, grip);
  OvGeVector3d radial = (grip + offset) - mCenter;
  // Drops the part of the drag along the normal. With radius 5, normal Z and the centre at the
  // origin, moving grip 1 by (2, 0, 3) gives (7, 0, 0), so radius 7.
  radial -= mNormal * radial.dotProduct(mNormal);
  double radius = radial.length();
  if (!(radius > 0.0)) return Vorn::eInvalidInput;
  mRadius = radius;
  return Vorn::eOK;
}

Vorn::ErrorStatus OvDbCircle::subGetStretchPoints(OvGePoint3dArray&) const { return Vorn::eOK; }

Vorn::ErrorStatus OvDbCircle::subMoveStretchPointsAt(const OvDbIntArray& indices, const OvGeVector3d&) {
  // The circle offers no stretch points, so any index is out of range.
  return indices.isEmpty() ? Vorn::eOK : Vorn::eInvalidIndex;
}

Vorn::ErrorStatus OvDbCircle::subGetOsnapPoints(OvDb::OsnapMode mode, int64_t, const OvGePoint3d& pickPoint,
                                                const OvGePoint3d&, const OvGeMatrix3d&, OvGePoint3dArray& snapPoints,
                                                OvDbIntArray&) const {
  switch (mode) {
    case OvDb::kOsModeCen:
      snapPoints.append(mCenter);
      break;
    case OvDb::kOsModeQuad:
      for (int quadrant = 0; quadrant < 4; ++quadrant) {
        OvGePoint3d point;
        getPointAtParam(quadrant * M_PI / 2.0, point);
        snapPoints.append(point);
      }
      break;
    case OvDb::kOsModeNear: {
      OvGeVector3d radial = pickPoint - mCenter;
      // Projects the pick onto the circle's plane, then scales it to the radius: for radius 10
      // about the origin with normal Z, a pick at (3, 4, 9) snaps to (6, 8, 0).
      radial -= mNormal * radial.dotProduct(mNormal);
      // A pick on the axis through the centre has no direction, so no point is added and the call
      // still succeeds.
      if (radial.length() > 0.0) snapPoints.append(mCenter + radial * (mRadius / radial.length()));
      break;
    }
    default:
      break;
  }
  return Vorn::eOK;
}

Vorn::ErrorStatus OvDbCircle::subIntersectWith(const OvDbEntity* other, OvDb::Intersect type, OvGePoint3dArray& points,
                                               int64_t, int64_t) const {
  return standin::host::db::intersectEntities(this, other, type, points);
}
