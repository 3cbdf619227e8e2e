/*
 * Models an elliptical arc by centre, unit normal, major half-axis, ratio and parameter range, and
 * derives the rest from these. Values from the constructor and from DXF pass through set(), which
 * checks them as a group before it writes, and normalizeRange() gives the angle range one standard
 * form. Points, grips and the inverse look-up share pointAt(), which builds on minorAxis(). The
 * sub methods are reached through OvDbEntity's public calls, which check the open state first.
 */
#include "host/dbellipse.h"

#include <cmath>

#include "host/dbextents.h"
#include "host/dbfiler.h"
#include "host/gematrix3d.h"
#include "host/gidraw.h"
#include "host/gigeometry.h"
#include "standin/host/db/dbclass.h"
#include "standin/host/db/entities/dbcurvefields.h"
#include "standin/host/db/entities/dbgeom.h"

STANDIN_DB_CONS_MEMBERS(OvDbEllipse, OvDbCurve, u"ELLIPSE")

namespace db = standin::host::db;
using db::kTwoPi;

namespace {

constexpr int kDxfMajorAxis = 11;
constexpr int kDxfRatio = 40;
constexpr int kDxfStart = 41;
constexpr int kDxfEnd = 42;

// NaN fails the first comparison. The 1e-12 admits a ratio that rounding pushed just above 1;
// callers then clamp it with fmin, so the stored ratio does not exceed 1.
bool validRatio(double ratio) { return ratio > 0.0 && ratio <= 1.0 + 1e-12; }

// Angles stay in [0, 2pi], the end above the start.
void normalizeRange(double& start, double& end) {
  // The sweep must be taken before start is reduced, or the distance between the angles is lost.
  // Start 5 and end 1 give -4, which wraps to about 2.28, so the end is stored as about 7.28, past
  // 2pi.
  double sweep = end - start;
  start = db::normalizeAngle(start);
  if (!(sweep > 0.0) || sweep >= kTwoPi) sweep = db::normalizeAngle(sweep);
  // Equal angles and whole turns both wrap to zero and both mean the full ellipse, not an empty
  // arc.
  if (sweep == 0.0) sweep = kTwoPi;
  end = start + sweep;
}

}  // namespace

OvDbEllipse::OvDbEllipse() = default;

OvDbEllipse::OvDbEllipse(const OvGePoint3d& center, const OvGeVector3d& normal, const OvGeVector3d& majorAxis,
                         double radiusRatio, double startAngle, double endAngle) {
  set(center, normal, majorAxis, radiusRatio, startAngle, endAngle);
}

OvDbEllipse::~OvDbEllipse() = default;

Vorn::ErrorStatus OvDbEllipse::set(const OvGePoint3d& center, const OvGeVector3d& normal, const OvGeVector3d& majorAxis,
                                   double radiusRatio, double startAngle, double endAngle) {
  OvGeVector3d unit;
  double major = majorAxis.length();
  // The tests come before the first assignment, so refused input changes nothing. The dot product
  // grows with the axis length, so its limit is scaled by it: an axis of length 4 may lean by
  // 4e-10.
  if (db::unitNormal(normal, unit) != Vorn::eOK || !(major > 0.0) || !validRatio(radiusRatio) ||
      std::fabs(majorAxis.dotProduct(unit)) > 1e-10 * major || !std::isfinite(startAngle) || !std::isfinite(endAngle)) {
    return Vorn::eInvalidInput;
  }
  Vorn::ErrorStatus status = assertWriteEnabled();
  if (status != Vorn::eOK) return status;
  mCenter = center;
  mNormal = unit;
  mMajorAxis = majorAxis;
  mRatio = std::fmin(radiusRatio, 1.0);
  mStartAngle = startAngle;
  mEndAngle = endAngle;
  normalizeRange(mStartAngle, mEndAngle);
  return Vorn::eOK;
}

OvGePoint3d OvDbEllipse::center() const { return mCenter; }
OvGeVector3d OvDbEllipse::normal() const { return mNormal; }
OvGeVector3d OvDbEllipse::majorAxis() const { return mMajorAxis; }
// Derived on demand, so it cannot fall out of step with the fields. Normal (0,0,1), major (4,0,0)
// and ratio 0.5 give (0,2,0).
OvGeVector3d OvDbEllipse::minorAxis() const { return mNormal.crossProduct(mMajorAxis) * mRatio; }
double OvDbEllipse::radiusRatio() const { return mRatio; }
double OvDbEllipse::startAngle() const { return mStartAngle; }
double OvDbEllipse::endAngle() const { return mEndAngle; }
bool OvDbEllipse::isClosed() const { return mEndAngle - mStartAngle >= kTwoPi - 1e-12; }

Vorn::ErrorStatus OvDbEllipse::setCenter(const OvGePoint3d& center) { return db::setField(*this, mCenter, center); }

Vorn::ErrorStatus OvDbEllipse::setRadiusRatio(double ratio) {
  if (!validRatio(ratio)) return Vorn::eInvalidInput;
  Vorn::ErrorStatus status = assertWriteEnabled();
  if (status == Vorn::eOK) mRatio = std::fmin(ratio, 1.0);
  return status;
}

Vorn::ErrorStatus OvDbEllipse::setStartAngle(double angle) {
  if (!std::isfinite(angle)) return Vorn::eInvalidInput;
  Vorn::ErrorStatus status = assertWriteEnabled();
  if (status != Vorn::eOK) return status;
  // The end keeps its direction while the sweep changes: on a full ellipse from 0 to 2pi, a new
  // start of 1 leaves an open arc from 1 to about 6.28.
  double end = db::normalizeAngle(mEndAngle);
  mStartAngle = angle;
  mEndAngle = end;
  normalizeRange(mStartAngle, mEndAngle);
  return Vorn::eOK;
}

Vorn::ErrorStatus OvDbEllipse::setEndAngle(double angle) {
  if (!std::isfinite(angle)) return Vorn::eInvalidInput;
  Vorn::ErrorStatus status = assertWriteEnabled();
  if (status != Vorn::eOK) return status;
  // The stored end can differ from the argument by a whole turn: with start 5, an angle of 1 is
  // kept as about 7.28.
  mEndAngle = angle;
  normalizeRange(mStartAngle, mEndAngle);
  return Vorn::eOK;
}

// The parameter is not the polar angle seen from the centre. With major (4,0,0) and ratio 0.5,
// pi/4 gives an offset of about (2.83,1.41), which lies at about 26.6 degrees.
OvGePoint3d OvDbEllipse::pointAt(double param) const {
  return mCenter + mMajorAxis * std::cos(param) + minorAxis() * std::sin(param);
}

Vorn::ErrorStatus OvDbEllipse::getStartParam(double& param) const {
  param = mStartAngle;
  return Vorn::eOK;
}

Vorn::ErrorStatus OvDbEllipse::getEndParam(double& param) const {
  param = mEndAngle;
  return Vorn::eOK;
}

Vorn::ErrorStatus OvDbEllipse::getStartPoint(OvGePoint3d& point) const {
  point = pointAt(mStartAngle);
  return Vorn::eOK;
}

Vorn::ErrorStatus OvDbEllipse::getEndPoint(OvGePoint3d& point) const {
  point = pointAt(mEndAngle);
  return Vorn::eOK;
}

Vorn::ErrorStatus OvDbEllipse::getPointAtParam(double param, OvGePoint3d& point) const {
  // Parameters are not wrapped: on a range of 5 to 7.28, a value of 1 is refused. The negated test
  // also refuses NaN.
  if (!(param >= mStartAngle - 1e-12 && param <= mEndAngle + 1e-12)) return Vorn::eInvalidInput;
  point = pointAt(param);
  return Vorn::eOK;
}

Vorn::ErrorStatus OvDbEllipse::getParamAtPoint(const OvGePoint3d& point, double& param) const {
  OvGeVector3d d = point - mCenter;
  OvGeVector3d minor = minorAxis();
  // For a point on the curve, dividing by the squared lengths leaves cos t and sin t. With
  // half-axes 4 and 2, the offset (0,2,0) gives c = 0, s = 1 and t = pi/2.
  double c = d.dotProduct(mMajorAxis) / mMajorAxis.lengthSqrd();
  double s = d.dotProduct(minor) / minor.lengthSqrd();
  double t = mStartAngle + db::normalizeAngle(std::atan2(s, c) - mStartAngle);
  // atan2 yields an angle even for a point off the curve or out of the plane, so the point is
  // rebuilt from t and compared.
  if (t > mEndAngle + 1e-12 || !pointAt(t).isEqualTo(point)) return Vorn::eInvalidInput;
  param = t;
  return Vorn::eOK;
}

// Arc length by Simpson's rule on the speed |major sin t| and |minor cos t|.
Vorn::ErrorStatus OvDbEllipse::getDistAtParam(double param, double& dist) const {
  if (!(param >= mStartAngle - 1e-12 && param <= mEndAngle + 1e-12)) return Vorn::eInvalidInput;
  double a = mMajorAxis.length(), b = a * mRatio;
  auto speed = [&](double t) { return std::hypot(a * std::sin(t), b * std::cos(t)); };
  const int steps = 512;
  double h = (param - mStartAngle) / steps, sum = speed(mStartAngle) + speed(param);
  // Simpson's weights run 1, 4, 2, ..., 4, 1 and need an even step count. For a circle of radius r
  // they add up to 2 + 256*4 + 255*2 = 1536, and 1536 * h / 3 is 512 * h, so the length is r times
  // the sweep.
  for (int i = 1; i < steps; ++i) sum += speed(mStartAngle + i * h) * (i % 2 == 1 ? 4.0 : 2.0);
  dist = sum * h / 3.0;
  return Vorn::eOK;
}

// The sector swept from the centre, closed by the chord.
Vorn::ErrorStatus OvDbEllipse::getArea(double& area) const {
  const double a = mMajorAxis.length();
  area = db::segmentArea(a, a * mRatio, mEndAngle - mStartAngle);
  return Vorn::eOK;
}

Vorn::ErrorStatus OvDbEllipse::dwgInFields(OvDbDwgFiler* filer) {
  return db::dwgIn<OvDbCurve>(this, filer, mCenter, mNormal, mMajorAxis, mRatio, mStartAngle, mEndAngle);
}

Vorn::ErrorStatus OvDbEllipse::dwgOutFields(OvDbDwgFiler* filer) const {
  return db::dwgOut<OvDbCurve>(this, filer, mCenter, mNormal, mMajorAxis, mRatio, mStartAngle, mEndAngle);
}

// The groups are taken together, through set(): an ellipse that breaks its
// rules is refused with the filer's error.
Vorn::ErrorStatus OvDbEllipse::dxfInFields(OvDbDxfFiler* filer) {
  // Starting from the present values means that an absent group leaves its field as it was.
  // Setting fields one by one could fail halfway, such as a new major axis tested against the old
  // normal.
  OvGePoint3d center = mCenter;
  OvGeVector3d normal = mNormal, major = mMajorAxis;
  double ratio = mRatio, start = mStartAngle, end = mEndAngle;
  auto take = [&](const ovresbuf& item) {
    switch (item.restype) {
      case OvDb::kDxfXCoord:
        center = db::groupPoint(item);
        break;
      case kDxfMajorAxis:
        major = db::groupVector(item);
        break;
      case OvDb::kDxfNormalX:
        normal = db::groupVector(item);
        break;
      case kDxfRatio:
        ratio = item.resval.rreal;
        break;
      case kDxfStart:
        start = item.resval.rreal;
        break;
      case kDxfEnd:
        end = item.resval.rreal;
        break;
      default:
        break;
    }
    return true;
  };
  auto finish = [&] {
    if (filer->filerStatus() != Vorn::eOK) return filer->filerStatus();
    return set(center, normal, major, ratio, start, end) == Vorn::eOK
               ? Vorn::eOK
               : filer->setError(Vorn::eInvalidInput, u"Invalid ellipse");
  };
  return db::dxfIn<OvDbCurve>(this, filer, u"OvDbEllipse", take, finish);
}

Vorn::ErrorStatus OvDbEllipse::dxfOutFields(OvDbDxfFiler* filer) const {
  return db::dxfOut<OvDbCurve>(this, filer, [&] {
    filer->writeString(OvDb::kDxfSubclass, u"OvDbEllipse");
    filer->writePoint3d(OvDb::kDxfXCoord, mCenter);
    filer->writeVector3d(static_cast<OvDb::DxfCode>(kDxfMajorAxis), mMajorAxis);
    filer->writeVector3d(OvDb::kDxfNormalX, mNormal);
    filer->writeDouble(static_cast<OvDb::DxfCode>(kDxfRatio), mRatio);
    filer->writeDouble(static_cast<OvDb::DxfCode>(kDxfStart), mStartAngle);
    filer->writeDouble(static_cast<OvDb::DxfCode>(kDxfEnd), mEndAngle);
  });
}

bool OvDbEllipse::subWorldDraw(OvGiWorldDraw* worldDraw) {
  if (worldDraw != nullptr) {
    worldDraw->geometry().ellipticArc(mCenter, mNormal, mMajorAxis, mRatio, mStartAngle, mEndAngle);
  }
  return true;
}

// The transformed axes must stay perpendicular (the ellipse stays an ellipse
// with these axes); the longer one becomes the major axis.
Vorn::ErrorStatus OvDbEllipse::subTransformBy(const OvGeMatrix3d& transform) {
  OvGeVector3d major = mMajorAxis, minor = minorAxis();
  major.transformBy(transform);
  minor.transformBy(transform);
  double lMajor = major.length(), lMinor = minor.length();
  if (!(lMajor > 0.0) || !(lMinor > 0.0) || std::fabs(major.dotProduct(minor)) > 1e-10 * lMajor * lMinor) {
    return Vorn::eCannotScaleNonUniformly;
  }
  OvGeVector3d normal;
  // Taken from the new axes, so a mirror flips it and minorAxis() still follows the transformed
  // minor axis. Mirroring x on major (4,0,0) and minor (0,2,0) gives (0,0,-1), and the parameters
  // stay valid.
  if (db::unitNormal(major.crossProduct(minor), normal) != Vorn::eOK) return Vorn::eInvalidInput;
  mCenter.transformBy(transform);
  mNormal = normal;
  if (lMinor > lMajor) {
    // The old minor axis is the new major one: parameters move by pi/2.
    mMajorAxis = minor;
    mRatio = lMajor / lMinor;
    // Half-axes 4 and 2, squeezed to a quarter along the major one, become 1 and 2: the ratio is
    // 0.5, and a range of 0 to pi/2 is stored as 3pi/2 to 2pi.
    mStartAngle -= M_PI / 2.0;
    mEndAngle -= M_PI / 2.0;
    normalizeRange(mStartAngle, mEndAngle);
  } else {
    mMajorAxis = major;
    mRatio = lMinor / lMajor;
  }
  return Vorn::eOK;
}

Vorn::ErrorStatus OvDbEllipse::subGetGeomExtents(OvDbExtents& extents) const {
  db::addEllipticExtents(extents, mCenter, mMajorAxis, minorAxis(), mStartAngle, mEndAngle - mStartAngle);
  return Vorn::eOK;
}

Vorn::ErrorStatus OvDbEllipse::subGetGripPoints(OvGePoint3dArray& gripPoints, OvDbIntArray&, OvDbIntArray&) const {
  gripPoints.append(mCenter);
  // pointAt() has no range check, so on a partial arc these grips can lie off the drawn part.
  db::appendQuadrants(gripPoints, [this](double angle) { return pointAt(angle); });
  return Vorn::eOK;
}

// Only the centre grip moves an ellipse.
Vorn::ErrorStatus OvDbEllipse::subMoveGripPointsAt(const OvDbIntArray& indices, const OvGeVector3d& offset) {
  Vorn::ErrorStatus status = Vorn::eOK;
  if (db::moveCentreGrip(indices, offset, mCenter, status)) return status;
  return indices.isEmpty() ? Vorn::eOK : Vorn::eNotApplicable;
}

// Replaces the base default, which would offer the grips as stretch points.
Vorn::ErrorStatus OvDbEllipse::subGetStretchPoints(OvGePoint3dArray&) const { return Vorn::eOK; }

Vorn::ErrorStatus OvDbEllipse::subMoveStretchPointsAt(const OvDbIntArray& indices, const OvGeVector3d&) {
  return db::moveNoStretchPoints(indices);
}
