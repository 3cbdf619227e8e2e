/*
 * Implements a circular arc that runs counter-clockwise about its normal from a start angle to an
 * end angle. The angles are measured from the axes that ecsAxes() derives from the normal, so code
 * that changes the normal has to work them out again to keep the ends in place. The curve
 * parameter is the angle itself, running from the start angle to start plus sweepAngle(), and the
 * queries, drawing and snaps build on that range. Grip and stretch edits either shift the centre
 * or refit the arc in setFromThreePoints().
 */
#include "host/dbarc.h"

#include <cmath>

#include "host/dbextents.h"
#include "host/dbfiler.h"
#include "host/gecircarc3d.h"
#include "host/gematrix3d.h"
#include "host/gidraw.h"
#include "host/gigeometry.h"
#include "standin/host/db/dbclass.h"
#include "standin/host/db/entities/dbcurvefields.h"
#include "standin/host/db/entities/dbgeom.h"
#include "standin/host/db/dboutput.h"

STANDIN_DB_CONS_MEMBERS(OvDbArc, OvDbCurve, u"ARC")

namespace db = standin::host::db;
using db::kTwoPi;
using db::normalizeAngle;

namespace {
constexpr int kDxfStartAngle = 50;
constexpr int kDxfEndAngle = 51;
// Angles are radians in memory and degrees in DXF and in the listing.
constexpr double kDegrees = 180.0 / M_PI;
}  // namespace

OvDbArc::OvDbArc() = default;

OvDbArc::OvDbArc(const OvGePoint3d& center, double radius, double startAngle, double endAngle)
    : OvDbArc(center, OvGeVector3d::kZAxis, radius, startAngle, endAngle) {}

OvDbArc::OvDbArc(const OvGePoint3d& center, const OvGeVector3d& normal, double radius, double startAngle,
                 double endAngle)
    : mCenter(center), mStartAngle(normalizeAngle(startAngle)), mEndAngle(normalizeAngle(endAngle)) {
  db::unitNormal(normal, mNormal);
  // A zero, negative, NaN or infinite radius is ignored, and the member keeps its default value.
  if (radius > 0.0 && std::isfinite(radius)) mRadius = radius;
}

OvDbArc::~OvDbArc() = default;

OvGePoint3d OvDbArc::center() const { return mCenter; }
double OvDbArc::radius() const { return mRadius; }
double OvDbArc::startAngle() const { return mStartAngle; }
double OvDbArc::endAngle() const { return mEndAngle; }
OvGeVector3d OvDbArc::normal() const { return mNormal; }
double OvDbArc::thickness() const { return mThickness; }

// Going counter-clockwise from 350 to 10 degrees gives -340, normalised to 20. Equal angles give
// 0, which is taken as the full circle, so the sweep is never zero.
double OvDbArc::sweepAngle() const {
  double sweep = normalizeAngle(mEndAngle - mStartAngle);
  return sweep > 0.0 ? sweep : kTwoPi;
}

Vorn::ErrorStatus OvDbArc::setCenter(const OvGePoint3d& center) { return db::setField(*this, mCenter, center); }
Vorn::ErrorStatus OvDbArc::setRadius(double radius) { return db::setRadiusField(*this, mRadius, radius); }

Vorn::ErrorStatus OvDbArc::setStartAngle(double angle) {
  // Checked before normalizeAngle(), since a NaN or infinite angle has no equivalent within one
  // turn.
  if (!std::isfinite(angle)) return Vorn::eInvalidInput;
  Vorn::ErrorStatus status = assertWriteEnabled();
  if (status == Vorn::eOK) mStartAngle = normalizeAngle(angle);
  return status;
}

Vorn::ErrorStatus OvDbArc::setEndAngle(double angle) {
  if (!std::isfinite(angle)) return Vorn::eInvalidInput;
  Vorn::ErrorStatus status = assertWriteEnabled();
  if (status == Vorn::eOK) mEndAngle = normalizeAngle(angle);
  return status;
}

Vorn::ErrorStatus OvDbArc::setNormal(const OvGeVector3d& normal) { return db::setNormalField(*this, mNormal, normal); }
Vorn::ErrorStatus OvDbArc::setThickness(double thickness) { return db::setField(*this, mThickness, thickness); }

Vorn::ErrorStatus OvDbArc::getStartParam(double& param) const {
  param = mStartAngle;
  return Vorn::eOK;
}

Vorn::ErrorStatus OvDbArc::getEndParam(double& param) const {
  // Uses start plus sweep, not mEndAngle, so the end is not below the start: an arc from 350 to 10
  // degrees ends at parameter 370.
  param = mStartAngle + sweepAngle();
  return Vorn::eOK;
}

Vorn::ErrorStatus OvDbArc::getStartPoint(OvGePoint3d& point) const { return getPointAtParam(mStartAngle, point); }

Vorn::ErrorStatus OvDbArc::getEndPoint(OvGePoint3d& point) const {
  return getPointAtParam(mStartAngle + sweepAngle(), point);
}

Vorn::ErrorStatus OvDbArc::getPointAtParam(double param, OvGePoint3d& point) const {
  // The small margin absorbs rounding in start plus sweep, and the negated form also rejects NaN.
  // An angle a full turn too low is out of range: on an arc from 350 to 10 degrees, 5 has to be
  // passed as 365.
  if (!(param >= mStartAngle - 1e-12 && param <= mStartAngle + sweepAngle() + 1e-12)) return Vorn::eInvalidInput;
  point = db::circlePoint(mCenter, mNormal, mRadius, param);
  return Vorn::eOK;
}

Vorn::ErrorStatus OvDbArc::getParamAtPoint(const OvGePoint3d& point, double& param) const {
  double angle = 0.0;
  if (!db::circleAngle(mCenter, mNormal, mRadius, point, angle)) return Vorn::eInvalidInput;
  // Measured from the start so the comparison with the sweep works across 0 degrees: start 350 and
  // a point at 5 give offset 15 and parameter 365.
  double offset = normalizeAngle(angle - mStartAngle);
  // The tolerance is a length; dividing it by the radius gives the angle it spans on this circle.
  if (offset > sweepAngle() + OvGeContext::gTol.equalPoint() / mRadius) return Vorn::eInvalidInput;
  param = mStartAngle + offset;
  return Vorn::eOK;
}

Vorn::ErrorStatus OvDbArc::getDistAtParam(double param, double& dist) const {
  if (!(param >= mStartAngle - 1e-12 && param <= mStartAngle + sweepAngle() + 1e-12)) return Vorn::eInvalidInput;
  // Arc length is radius times angle: radius 2 over a quarter turn gives 2 * pi/2 = pi.
  dist = mRadius * (param - mStartAngle);
  return Vorn::eOK;
}

Vorn::ErrorStatus OvDbArc::getArea(double& area) const {
  area = db::segmentArea(mRadius, mRadius, sweepAngle());
  return Vorn::eOK;
}

Vorn::ErrorStatus OvDbArc::dwgInFields(OvDbDwgFiler* filer) {
  // The argument order is the order in the file, so it must stay the same here and in
  // dwgOutFields().
  return db::dwgIn<OvDbCurve>(this, filer, mCenter, mRadius, mStartAngle, mEndAngle, mNormal, mThickness);
}

Vorn::ErrorStatus OvDbArc::dwgOutFields(OvDbDwgFiler* filer) const {
  return db::dwgOut<OvDbCurve>(this, filer, mCenter, mRadius, mStartAngle, mEndAngle, mNormal, mThickness);
}

// DXF: the circle's groups (centre in the ECS), then the angles in degrees.
Vorn::ErrorStatus OvDbArc::dxfInFields(OvDbDxfFiler* filer) {
  // The circle reader takes this callback for the two groups that an arc adds; items with other
  // codes pass through it without effect.
  auto angle = [&](const ovresbuf& item) {
    if (item.restype == kDxfStartAngle) mStartAngle = normalizeAngle(item.resval.rreal / kDegrees);
    if (item.restype == kDxfEndAngle) mEndAngle = normalizeAngle(item.resval.rreal / kDegrees);
  };
  return db::dxfInCircle<OvDbCurve>(this, filer, mCenter, mRadius, mNormal, mThickness, angle);
}

Vorn::ErrorStatus OvDbArc::dxfOutFields(OvDbDxfFiler* filer) const {
  return db::dxfOut<OvDbCurve>(this, filer, [&] {
    db::writeCircleGroups(filer, mCenter, mRadius, mNormal, mThickness);
    filer->writeString(OvDb::kDxfSubclass, u"OvDbArc");
    filer->writeDouble(static_cast<OvDb::DxfCode>(kDxfStartAngle), mStartAngle * kDegrees);
    filer->writeDouble(static_cast<OvDb::DxfCode>(kDxfEndAngle), mEndAngle * kDegrees);
  });
}

bool OvDbArc::subWorldDraw(OvGiWorldDraw* worldDraw) {
  if (worldDraw == nullptr) return true;
  OvGeVector3d xAxis, yAxis;
  db::ecsAxes(mNormal, xAxis, yAxis);
  // Unit vector from the centre towards the start point. The sweep is passed as an angle of its
  // own, so a full circle can't be taken for an empty arc.
  OvGeVector3d startVector = xAxis * std::cos(mStartAngle) + yAxis * std::sin(mStartAngle);
  worldDraw->geometry().circularArc(mCenter, mRadius, mNormal, startVector, sweepAngle());
  return true;
}

void OvDbArc::subList() const {
  OvDbCurve::subList();
  OvString line;
  line.format(u"center point, X=%g  Y=%g  Z=%g", mCenter.x, mCenter.y, mCenter.z);
  db::recordListing(line.kwszPtr());
  line.format(u"radius %g  start angle %g  end angle %g", mRadius, mStartAngle * kDegrees, mEndAngle * kDegrees);
  db::recordListing(line.kwszPtr());
}

Vorn::ErrorStatus OvDbArc::subTransformBy(const OvGeMatrix3d& transform) {
  // The ends must be taken before transformCircle(), which updates the centre, normal and radius
  // they are computed from.
  OvGePoint3d start, end;
  getStartPoint(start);
  getEndPoint(end);
  Vorn::ErrorStatus status = db::transformCircle(transform, mCenter, mNormal, mRadius);
  if (status != Vorn::eOK) return status;
  // The ends keep the arc's direction about the new normal.
  OvGeVector3d newX, newY;
  // A new normal can bring different ECS axes, so the old angles no longer fit. They are measured
  // again from the transformed end points about the centre, which is already the new one here.
  db::ecsAxes(mNormal, newX, newY);
  OvGeVector3d s = start.transformBy(transform) - mCenter;
  OvGeVector3d e = end.transformBy(transform) - mCenter;
  mStartAngle = normalizeAngle(std::atan2(s.dotProduct(newY), s.dotProduct(newX)));
  mEndAngle = normalizeAngle(std::atan2(e.dotProduct(newY), e.dotProduct(newX)));
  return Vorn::eOK;
}

Vorn::ErrorStatus OvDbArc::subGetGeomExtents(OvDbExtents& extents) const {
  OvGeVector3d xAxis, yAxis;
  db::ecsAxes(mNormal, xAxis, yAxis);
  db::addEllipticExtents(extents, mCenter, xAxis * mRadius, yAxis * mRadius, mStartAngle, sweepAngle());
  return Vorn::eOK;
}

// The order start, mid, end, centre fixes the indices 0 to 3 that subMoveGripPointsAt() uses.
Vorn::ErrorStatus OvDbArc::subGetGripPoints(OvGePoint3dArray& gripPoints, OvDbIntArray&, OvDbIntArray&) const {
  OvGePoint3d start, mid, end;
  getStartPoint(start);
  getPointAtParam(mStartAngle + sweepAngle() / 2.0, mid);
  getEndPoint(end);
  gripPoints.append(start);
  gripPoints.append(mid);
  gripPoints.append(end);
  gripPoints.append(mCenter);
  return Vorn::eOK;
}

Vorn::ErrorStatus OvDbArc::setFromThreePoints(const OvGePoint3d& start, const OvGePoint3d& mid,
                                              const OvGePoint3d& end) {
  OvGeCircArc3d arc(start, mid, end);
  // Points on one line have no usable circle. This returns before the first member is written, so
  // the arc stays as it was.
  if (!(arc.radius() > 0.0) || !std::isfinite(arc.radius())) return Vorn::eInvalidInput;
  OvGeVector3d normal = arc.normal();
  // Three points fix the plane, but its normal can face either way. The side that agrees with the
  // current normal is kept, so an edit doesn't turn the arc over.
  if (normal.dotProduct(mNormal) < 0.0) normal = -normal;
  OvGeVector3d xAxis, yAxis;
  db::ecsAxes(normal, xAxis, yAxis);
  OvGePoint3d center = arc.center();
  auto angleOf = [&](const OvGePoint3d& p) {
    OvGeVector3d d = p - center;
    return normalizeAngle(std::atan2(d.dotProduct(yAxis), d.dotProduct(xAxis)));
  };
  double a0 = angleOf(start), am = angleOf(mid), a1 = angleOf(end);
  // The arc runs counter-clockwise about its normal: from whichever end
  // reaches the midpoint first.
  bool forward = normalizeAngle(am - a0) <= normalizeAngle(a1 - a0);
  mCenter = center;
  mNormal = normal;
  mRadius = arc.radius();
  // With a0 = 0, am = 270 and a1 = 180 degrees, the midpoint isn't met on the way from 0 to 180,
  // so the ends are swapped and the arc runs from 180 through 270 to 0.
  mStartAngle = forward ? a0 : a1;
  mEndAngle = forward ? a1 : a0;
  return Vorn::eOK;
}

Vorn::ErrorStatus OvDbArc::subMoveGripPointsAt(const OvDbIntArray& indices, const OvGeVector3d& offset) {
  OvGePoint3dArray grips;
  OvDbIntArray unused;
  subGetGripPoints(grips, unused, unused);
  // Flags rather than direct moves, so an index listed twice counts once and a bad index returns
  // before the arc changes.
  bool moved[4] = {false, false, false, false};
  for (int index : indices) {
    if (index < 0 || index > 3) return Vorn::eInvalidIndex;
    moved[index] = true;
  }
  // The centre grip, or the three points on the arc together, shift the whole arc and leave its
  // radius and angles exactly as they were.
  if (moved[3] || (moved[0] && moved[1] && moved[2])) {
    mCenter += offset;
    return Vorn::eOK;
  }
  for (int i = 0; i < 3; ++i) {
    if (moved[i]) grips[i] += offset;
  }
  // Grips that weren't moved take part in the refit at their old places, so the new arc still
  // passes through them.
  return indices.isEmpty() ? Vorn::eOK : setFromThreePoints(grips[0], grips[1], grips[2]);
}

Vorn::ErrorStatus OvDbArc::subGetStretchPoints(OvGePoint3dArray& stretchPoints) const {
  OvGePoint3d start, end;
  getStartPoint(start);
  getEndPoint(end);
  stretchPoints.append(start);
  stretchPoints.append(end);
  return Vorn::eOK;
}

Vorn::ErrorStatus OvDbArc::subMoveStretchPointsAt(const OvDbIntArray& indices, const OvGeVector3d& offset) {
  OvDbIntArray grips;
  for (int index : indices) {
    if (index < 0 || index > 1) return Vorn::eInvalidIndex;
    // Stretch point 1 is the arc's end, which is grip 2; grip 1 is the midpoint.
    grips.append(index == 0 ? 0 : 2);
  }
  return subMoveGripPointsAt(grips, offset);
}

Vorn::ErrorStatus OvDbArc::subGetOsnapPoints(OvDb::OsnapMode mode, int64_t, const OvGePoint3d& pickPoint,
                                             const OvGePoint3d&, const OvGeMatrix3d&, OvGePoint3dArray& snapPoints,
                                             OvDbIntArray&) const {
  OvGePoint3d point;
  switch (mode) {
    case OvDb::kOsModeEnd:
      getStartPoint(point);
      snapPoints.append(point);
      getEndPoint(point);
      snapPoints.append(point);
      break;
    case OvDb::kOsModeMid:
      getPointAtParam(mStartAngle + sweepAngle() / 2.0, point);
      snapPoints.append(point);
      break;
    case OvDb::kOsModeCen:
      snapPoints.append(mCenter);
      break;
    case OvDb::kOsModeQuad:
      db::appendQuadrants(
          snapPoints,
          [&](double angle) {
            // A quadrant angle can lie a full turn below the parameter range. On an arc from 350
            // to 10 degrees, quadrant 0 becomes 350 + 10 = 360, which getPointAtParam() accepts.
            getPointAtParam(mStartAngle + normalizeAngle(angle - mStartAngle), point);
            return point;
          },
          [&](double angle) { return db::angleInSweep(angle, mStartAngle, sweepAngle()); });
      break;
    case OvDb::kOsModeNear: {
      OvGeVector3d xAxis, yAxis;
      db::ecsAxes(mNormal, xAxis, yAxis);
      OvGeVector3d d = pickPoint - mCenter;
      double offset = normalizeAngle(std::atan2(d.dotProduct(yAxis), d.dotProduct(xAxis)) - mStartAngle);
      // Off the arc, the nearer end is taken, measured around the circle. With a sweep of 90
      // degrees, offset 200 is 110 past the end and 160 short of the start, so the end wins;
      // offset 300 is 210 past the end but 60 short of the start, so the start wins.
      if (offset > sweepAngle()) offset = offset - sweepAngle() < kTwoPi - offset ? sweepAngle() : 0.0;
      getPointAtParam(mStartAngle + offset, point);
      snapPoints.append(point);
      break;
    }
    // Other snap modes add no point and still return eOK.
    default:
      break;
  }
  return Vorn::eOK;
}

Vorn::ErrorStatus OvDbArc::subIntersectWith(const OvDbEntity* other, OvDb::Intersect type, OvGePoint3dArray& points,
                                            int64_t, int64_t) const {
  return db::intersectEntities(this, other, type, points);
}
