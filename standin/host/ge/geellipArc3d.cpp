// OvGeEllipArc3d: construction, evaluation and affine transformation of
// elliptical arcs.
#include "host/geellipArc3d.h"

#include <cmath>
#include <utility>

#include "host/gecircarc3d.h"
#include "host/gematrix3d.h"
#include "standin/host/ge/geangle.h"

using ge_internal::kHalfPi;
using ge_internal::kTwoPi;

OvGeEllipArc3d::OvGeEllipArc3d(const OvGeCircArc3d& arc) { set(arc); }

OvGeEllipArc3d::OvGeEllipArc3d(const OvGePoint3d& center, const OvGeVector3d& majorAxis, const OvGeVector3d& minorAxis,
                               double majorRadius, double minorRadius) {
  set(center, majorAxis, minorAxis, majorRadius, minorRadius);
}

OvGeEllipArc3d::OvGeEllipArc3d(const OvGePoint3d& center, const OvGeVector3d& majorAxis, const OvGeVector3d& minorAxis,
                               double majorRadius, double minorRadius, double startAngle, double endAngle) {
  set(center, majorAxis, minorAxis, majorRadius, minorRadius, startAngle, endAngle);
}

OvGeEllipArc3d& OvGeEllipArc3d::set(const OvGePoint3d& center, const OvGeVector3d& majorAxis,
                                    const OvGeVector3d& minorAxis, double majorRadius, double minorRadius) {
  return set(center, majorAxis, minorAxis, majorRadius, minorRadius, 0.0, kTwoPi);
}

OvGeEllipArc3d& OvGeEllipArc3d::set(const OvGePoint3d& center, const OvGeVector3d& majorAxis,
                                    const OvGeVector3d& minorAxis, double majorRadius, double minorRadius,
                                    double startAngle, double endAngle) {
  if (majorAxis.isZeroLength() || minorAxis.isZeroLength() || !majorAxis.isPerpendicularTo(minorAxis)) return *this;
  mCenter = center;
  mMajorAxis = majorAxis.normal();
  mMinorAxis = minorAxis.normal();
  mMajorRadius = std::fabs(majorRadius);
  mMinorRadius = std::fabs(minorRadius);
  return setAngles(startAngle, endAngle);
}

OvGeEllipArc3d& OvGeEllipArc3d::set(const OvGeCircArc3d& arc) {
  return set(arc.center(), arc.refVec(), arc.normal().crossProduct(arc.refVec()), arc.radius(), arc.radius(),
             arc.startAng(), arc.endAng());
}

OvGeEllipArc3d& OvGeEllipArc3d::transformBy(const OvGeMatrix3d& m) {
  // The images of the two radii are conjugate semi-diameters u, v of the new
  // ellipse: point(t) = c + u cos t + v sin t. Its principal axes lie at the
  // parameter t0 with tan 2 t0 = 2 u.v / (u.u - v.v).
  const OvGeVector3d u = m * (mMajorAxis * mMajorRadius);
  const OvGeVector3d v = m * (mMinorAxis * mMinorRadius);
  const double t0 = 0.5 * std::atan2(2.0 * u.dotProduct(v), u.dotProduct(u) - v.dotProduct(v));
  OvGeVector3d major = u * std::cos(t0) + v * std::sin(t0);
  OvGeVector3d minor = v * std::cos(t0) - u * std::sin(t0);
  double shift = t0;
  if (minor.length() > major.length()) {
    // Keep the longer axis as the major one: a quarter turn further.
    std::swap(major, minor);
    minor = -minor;
    shift += kHalfPi;
  }
  mCenter.transformBy(m);
  const double a = major.length();
  const double b = minor.length();
  if (a == 0.0 || b == 0.0) return *this;  // collapsed to a segment: keep the old shape's axes
  mMajorAxis = major / a;
  mMinorAxis = minor / b;
  mMajorRadius = a;
  mMinorRadius = b;
  // Old parameter t is new parameter t - shift.
  mStartAng -= shift;
  mEndAng -= shift;
  return *this;
}

OvGeEllipArc3d& OvGeEllipArc3d::reverseParam() {
  // point(-t) with the minor axis turned runs the same points backwards.
  mMinorAxis = -mMinorAxis;
  const double start = mStartAng;
  mStartAng = -mEndAng;
  mEndAng = -start;
  return *this;
}

void OvGeEllipArc3d::getInterval(OvGeInterval& interval) const { interval.set(mStartAng, mEndAng); }

bool OvGeEllipArc3d::setInterval(const OvGeInterval& interval) {
  if (!interval.isBounded()) return false;
  setAngles(interval.lowerBound(), interval.upperBound());
  return true;
}

OvGePoint3d OvGeEllipArc3d::evalPoint(double param) const {
  return mCenter + mMajorAxis * (mMajorRadius * std::cos(param)) + mMinorAxis * (mMinorRadius * std::sin(param));
}

OvGeVector3d OvGeEllipArc3d::evalDerivative(double param) const {
  return mMinorAxis * (mMinorRadius * std::cos(param)) - mMajorAxis * (mMajorRadius * std::sin(param));
}

bool OvGeEllipArc3d::isClosed(const OvGeTol& tol) const { return startPoint().isEqualTo(endPoint(), tol); }

bool OvGeEllipArc3d::isPeriodic(double& period) const {
  if (!isClosed()) return false;
  period = kTwoPi;
  return true;
}

OvGeEllipArc3d& OvGeEllipArc3d::setAngles(double startAngle, double endAngle) {
  if (endAngle < startAngle) endAngle += kTwoPi * std::ceil((startAngle - endAngle) / kTwoPi);
  mStartAng = startAngle;
  mEndAng = endAngle;
  return *this;
}
