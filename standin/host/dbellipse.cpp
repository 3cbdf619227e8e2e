/*
 * Keeps an elliptical arc as centre, unit normal, major axis vector, ratio and parameter range,
 * and answers curve queries, filing, drawing, transforms and grips from them. The minor axis is
 * not stored but derived from the other fields, so normal, major axis and ratio have to change
 * together. set() checks a whole new definition, and DXF input passes through it as well. Angles
 * are ellipse parameters, which pointAt() turns into points, and normalizeRange() restores the
 * order of the range after an angle changes.
 */
#include "host/dbellipse.h"

#include <cmath>

#include "host/dbextents.h"
#include "host/dbfiler.h"
#include "host/gematrix3d.h"
#include "host/gidraw.h"
#include "host/gigeometry.h"
#include "standin/host/dbclass.h"
#include "standin/host/dbgeom.h"

STANDIN_DB_CONS_MEMBERS(OvDbEllipse, OvDbCurve, u"ELLIPSE")

using standin::host::db::kTwoPi;

namespace {

constexpr int kDxfMajorAxis = 11;
constexpr int kDxfRatio = 40;
constexpr int kDxfStart = 41;
constexpr int kDxfEnd = 42;

// The comparison also fails for NaN. The margin above 1 admits a circle whose ratio was rounded
// up; callers then clamp the stored value to 1.
bool validRatio(double ratio) { return ratio > 0.0 && ratio <= 1.0 + 1e-12; }

// Angles stay in [0, 2pi], the end above the start.
void normalizeRange(double& start, double& end) {
  // The sweep is taken before start is wrapped, since wrapping start alone would change it. For
  // 3pi/2 to pi/2 the sweep -pi becomes pi, and the end is stored as 5pi/2, so an end may exceed
  // 2pi.
  double sweep = end - start;
  start = standin::host::db::normalizeAngle(start);
  if (!(sweep > 0.0) || sweep >= kTwoPi) sweep = standin::host::db::normalizeAngle(sweep);
  // Equal angles, or angles whole turns apart, mean the full ellipse and not an empty arc.
  if (sweep == 0.0) sweep = kTwoPi;
  end = start + sweep;
}

}  // namespace

OvDbEllipse::OvDbEllipse() = default;

// The status of set() is not passed on: refused arguments leave the members at their defaults.
OvDbEllipse::OvDbEllipse(const OvGePoint3d& center, const OvGeVector3d& normal, const OvGeVector3d& majorAxis,
                         double radiusRatio, double startAngle, double endAngle) {
  set(center, normal, majorAxis, radiusRatio, startAngle, endAngle);
}

OvDbEllipse::~OvDbEllipse() = default;

Vorn::ErrorStatus OvDbEllipse::set(const OvGePoint3d& center, const OvGeVector3d& normal, const OvGeVector3d& majorAxis,
                                   double radiusRatio, double startAngle, double endAngle) {
  OvGeVector3d unit;
  double major = majorAxis.length();
  // The negated comparison refuses a NaN length as well as zero. The perpendicularity limit grows
  // with the axis length, so it bounds the angle: an axis of length 1000 may lean 1e-7 along the
  // normal.
  if (standin::host::db::unitNormal(normal, unit) != Vorn::eOK || !(major > 0.0) || !validRatio(radiusRatio) ||
      std::fabs(majorAxis.dotProduct(unit)) > 1e-10 * major || !std::isfinite(startAngle) || !std::isfinite(endAngle)) {
    return Vorn::eInvalidInput;
  }
  // Asked only after the input has passed, and before the first assignment, so a refusal of either
  // kind leaves the ellipse unchanged.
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
// The normal is a unit vector perpendicular to the major axis, so the cross product has the major
// length. Normal (0,0,1), major (4,0,0) and ratio 0.5 give (0,2,0).
OvGeVector3d OvDbEllipse::minorAxis() const { return mNormal.crossProduct(mMajorAxis) * mRatio; }
double OvDbEllipse::radiusRatio() const { return mRatio; }
double OvDbEllipse::startAngle() const { return mStartAngle; }
double OvDbEllipse::endAngle() const { return mEndAngle; }
// The margin absorbs the rounding from storing the end as start plus sweep.
bool OvDbEllipse::isClosed() const { return mEndAngle - mStartAngle >= kTwoPi - 1e-12; }

Vorn::ErrorStatus OvDbEllipse::setCenter(const OvGePoint3d& center) {
  Vorn::ErrorStatus status = assertWriteEnabled();
  if (status == Vorn::eOK) mCenter = center;
  return status;
}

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
  // The old end counts as a direction only. A full ellipse from 0 to 2pi given the start pi/2 has
  // its end wrapped to 0; the sweep -pi/2 becomes 3pi/2, leaving an arc from pi/2 to 2pi.
  double end = standin::host::db::normalizeAngle(mEndAngle);
  mStartAngle = angle;
  mEndAngle = end;
  normalizeRange(mStartAngle, mEndAngle);
  return Vorn::eOK;
}

Vorn::ErrorStatus OvDbEllipse::setEndAngle(double angle) {
  if (!std::isfinite(angle)) return Vorn::eInvalidInput;
  Vorn::ErrorStatus status = assertWriteEnabled();
  if (status != Vorn::eOK) return status;
  // An end below the start is lifted by normalizeRange(), and an end equal to the start closes the
  // ellipse.
  mEndAngle = angle;
  normalizeRange(mStartAngle, mEndAngle);
  return Vorn::eOK;
}

OvGePoint3d OvDbEllipse::pointAt(double param) const {
  // param is not the angle seen from the centre unless the ratio is 1. With axes (4,0,0) and
  // (0,2,0), pi/4 gives about (2.83,1.41,0), which lies at some 27 degrees.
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
  // Written as a negation so that NaN is refused too; the margin lets a rounded start or end
  // parameter through.
  if (!(param >= mStartAngle - 1e-12 && param <= mEndAngle + 1e-12)) return Vorn::eInvalidInput;
  point = pointAt(param);
  return Vorn::eOK;
}

Vorn::ErrorStatus OvDbEllipse::getParamAtPoint(const OvGePoint3d& point, double& param) const {
  OvGeVector3d d = point - mCenter;
  OvGeVector3d minor = minorAxis();
  // Dividing by the squared lengths gives the cosine and sine of the parameter, already freed of
  // the ratio. For axes (4,0,0) and (0,2,0), the point (0,2,0) gives c = 0 and s = 1, hence pi/2.
  double c = d.dotProduct(mMajorAxis) / mMajorAxis.lengthSqrd();
  double s = d.dotProduct(minor) / minor.lengthSqrd();
  // Lifts the angle into the turn that begins at the start: with a start of 3pi/2, pi/2 becomes
  // 5pi/2, which fits a range whose end lies above 2pi.
  double t = mStartAngle + standin::host::db::normalizeAngle(std::atan2(s, c) - mStartAngle);
  // atan2 yields an angle even for points off the curve or off its plane, so the point is computed
  // again and compared.
  if (t > mEndAngle + 1e-12 || !pointAt(t).isEqualTo(point)) return Vorn::eInvalidInput;
  param = t;
  return Vorn::eOK;
}

// Arc length by Simpson's rule on the speed |major sin t| and |minor cos t|.
Vorn::ErrorStatus OvDbEllipse::getDistAtParam(double param, double& dist) const {
  if (!(param >= mStartAngle - 1e-12 && param <= mEndAngle + 1e-12)) return Vorn::eInvalidInput;
  double a = mMajorAxis.length(), b = a * mRatio;
  auto speed = [&](double t) { return std::hypot(a * std::sin(t), b * std::cos(t)); };
  // Simpson's rule needs an even number of steps; inner samples weigh 4 and 2 in turn, the two
  // ends 1. For a circle of radius 2 the weights add up to 1536, so the result is 2 * 1536 * h /
  // 3, which is 2 times the swept angle.
  const int steps = 512;
  double h = (param - mStartAngle) / steps, sum = speed(mStartAngle) + speed(param);
  for (int i = 1; i < steps; ++i) sum += speed(mStartAngle + i * h) * (i % 2 == 1 ? 4.0 : 2.0);
  dist = sum * h / 3.0;
  return Vorn::eOK;
}

// The sector swept from the centre, closed by the chord.
Vorn::ErrorStatus OvDbEllipse::getArea(double& area) const {
  double a = mMajorAxis.length(), b = a * mRatio, sweep = mEndAngle - mStartAngle;
  // The sweep term is the sector and the sine term the triangle to the chord. A full ellipse gives
  // pi * a * b; beyond a half turn the sine is negative and the triangle is added.
  area = a * b * (sweep - std::sin(sweep)) / 2.0;
  return Vorn::eOK;
}

Vorn::ErrorStatus OvDbEllipse::dwgInFields(OvDbDwgFiler* filer) {
  Vorn::ErrorStatus status = OvDbCurve::dwgInFields(filer);
  if (status != Vorn::eOK) return status;
  OvGePoint3d center;
  OvGeVector3d normal, major;
  // Values go to locals first, so a failed read leaves the ellipse's own fields as they were. The
  // order of the reads has to match dwgOutFields().
  double ratio = 1.0, start = 0.0, end = kTwoPi;
  filer->readPoint3d(&center);
  filer->readVector3d(&normal);
  filer->readVector3d(&major);
  filer->readDouble(&ratio);
  filer->readDouble(&start);
  filer->readDouble(&end);
  if (filer->filerStatus() == Vorn::eOK) {
    mCenter = center;
    mNormal = normal;
    mMajorAxis = major;
    mRatio = ratio;
    mStartAngle = start;
    mEndAngle = end;
  }
  return filer->filerStatus();
}

Vorn::ErrorStatus OvDbEllipse::dwgOutFields(OvDbDwgFiler* filer) const {
  Vorn::ErrorStatus status = OvDbCurve::dwgOutFields(filer);
  if (status != Vorn::eOK) return status;
  filer->writePoint3d(mCenter);
  filer->writeVector3d(mNormal);
  filer->writeVector3d(mMajorAxis);
  filer->writeDouble(mRatio);
  filer->writeDouble(mStartAngle);
  filer->writeDouble(mEndAngle);
  return filer->filerStatus();
}

Vorn::ErrorStatus OvDbEllipse::dxfInFields(OvDbDxfFiler* filer) {
  Vorn::ErrorStatus status = OvDbCurve::dxfInFields(filer);
  if (status != Vorn::eOK) return status;
  if (!filer->atSubclassData(u"OvDbEllipse")) return filer->filerStatus();
  // Starting from the current values means that a group absent from the data keeps what the
  // ellipse had.
  OvGePoint3d center = mCenter;
  OvGeVector3d normal = mNormal, major = mMajorAxis;
  double ratio = mRatio, start = mStartAngle, end = mEndAngle;
  for (;;) {
    ovresbuf item;
    status = filer->readItem(&item);
    if (status != Vorn::eOK) break;
    const double* p = item.resval.rpoint;
    switch (item.restype) {
      case OvDb::kDxfXCoord:
        center.set(p[0], p[1], p[2]);
        break;
      case kDxfMajorAxis:
        major.set(p[0], p[1], p[2]);
        break;
      case OvDb::kDxfNormalX:
        normal.set(p[0], p[1], p[2]);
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
  }
  // The loop ends on whatever status readItem() returns other than eOK; the filer's own status
  // tells a real error from the end of the data.
  if (filer->filerStatus() != Vorn::eOK) return filer->filerStatus();
  // Checked only after the last group, because axis, normal and ratio are valid only in
  // combination and may arrive in any order.
  return set(center, normal, major, ratio, start, end) == Vorn::eOK
             ? Vorn::eOK
             : filer->setError(Vorn::eInvalidInput, u"Invalid ellipse");
}

Vorn::ErrorStatus OvDbEllipse::dxfOutFields(OvDbDxfFiler* filer) const {
  Vorn::ErrorStatus status = OvDbCurve::dxfOutFields(filer);
  if (status != Vorn::eOK) return status;
  filer->writeString(OvDb::kDxfSubclass, u"OvDbEllipse");
  filer->writePoint3d(OvDb::kDxfXCoord, mCenter);
  filer->writeVector3d(static_cast<OvDb::DxfCode>(kDxfMajorAxis), mMajorAxis);
  filer->writeVector3d(OvDb::kDxfNormalX, mNormal);
  filer->writeDouble(static_cast<OvDb::DxfCode>(kDxfRatio), mRatio);
  filer->writeDouble(static_cast<OvDb::DxfCode>(kDxfStart), mStartAngle);
  filer->writeDouble(static_cast<OvDb::DxfCode>(kDxfEnd), mEndAngle);
  return filer->filerStatus();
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
  // Both checks come before the first assignment, so a refused transform changes nothing. The
  // limit is relative to both lengths, as in set().
  if (!(lMajor > 0.0) || !(lMinor > 0.0) || std::fabs(major.dotProduct(minor)) > 1e-10 * lMajor * lMinor) {
    return Vorn::eCannotScaleNonUniformly;
  }
  OvGeVector3d normal;
  // Built from the transformed axes instead of transforming the old normal, so that minorAxis()
  // still points along the transformed minor axis after a mirroring.
  if (standin::host::db::unitNormal(major.crossProduct(minor), normal) != Vorn::eOK) return Vorn::eInvalidInput;
  mCenter.transformBy(transform);
  mNormal = normal;
  if (lMinor > lMajor) {
    // The old minor axis is the new major one: parameters move by pi/2.
    mMajorAxis = minor;
    // Axes (4,0,0) and (0,2,0) scaled by 3 in y become lengths 4 and 6: the major axis is now
    // (0,6,0), the ratio 4/6 and the derived minor axis (-4,0,0). The old parameter 0 at (4,0,0)
    // is therefore -pi/2 now.
    mRatio = lMajor / lMinor;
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
  // The helper is given the sweep, not the end angle.
  standin::host::db::addEllipticExtents(extents, mCenter, mMajorAxis, minorAxis(), mStartAngle,
                                        mEndAngle - mStartAngle);
  return Vorn::eOK;
}

Vorn::ErrorStatus OvDbEllipse::subGetGripPoints(OvGePoint3dArray& gripPoints, OvDbIntArray&, OvDbIntArray&) const {
  gripPoints.append(mCenter);
  // Index 0 is the centre and 1 to 4 the quadrants from parameter 0 on; they are listed even where
  // the arc does not reach them. subMoveGripPointsAt() relies on this numbering.
  for (int quadrant = 0; quadrant < 4; ++quadrant) gripPoints.append(pointAt(quadrant * M_PI / 2.0));
  return Vorn::eOK;
}

Vorn::ErrorStatus OvDbEllipse::subMoveGripPointsAt(const OvDbIntArray& indices, const OvGeVector3d& offset) {
  // The whole list is checked before anything moves.
  for (int index : indices) {
    if (index < 0 || index > 4) return Vorn::eInvalidIndex;
  }
  for (int index : indices) {
    if (index == 0) {
      // The axes are relative to the centre, so this shifts the whole curve. Returning at once
      // keeps a repeated index 0 from moving it twice.
      mCenter += offset;
      return Vorn::eOK;
    }
  }
  return indices.isEmpty() ? Vorn::eOK : Vorn::eNotApplicable;
}

Vorn::ErrorStatus OvDbEllipse::subGetStretchPoints(OvGePoint3dArray&) const { return Vorn::eOK; }

Vorn::ErrorStatus OvDbEllipse::subMoveStretchPointsAt(const OvDbIntArray& indices, const OvGeVector3d&) {
  // No stretch points are offered, so no index can be valid.
  return indices.isEmpty() ? Vorn::eOK : Vorn::eInvalidIndex;
}
