// OvGeCircArc2d: construction from centre, three points or a bulge; the
// arc's sense, evaluation, closest points, box and intersections in the
// plane; the rest is shared with OvGeCircArc3d (gecircarc.inc).
#include "host/gecircarc2d.h"

#include <algorithm>
#include <cmath>

#include "host/geboundblock2d.h"
#include "host/gelinearent2d.h"
#include "host/gematrix2d.h"
#include "standin/host/ge/gedim.h"

using Dim = ge_internal::Dim2;
#define GE_CLASS_NAME OvGeCircArc2d
#include "standin/host/ge/gecircarc.inc"

namespace {

// Positive when b lies counter-clockwise of a and zero when the two are parallel. The three-point
// set uses its size as the determinant of the system and its sign to find the arc's sense.
double cross(const OvGeVector2d& a, const OvGeVector2d& b) { return a.x * b.y - a.y * b.x; }

}  // namespace

OvGeCircArc2d::OvGeCircArc2d(const OvGePoint2d& center, double radius) { set(center, radius); }

OvGeCircArc2d::OvGeCircArc2d(const OvGePoint2d& center, double radius, double startAngle, double endAngle,
                             const OvGeVector2d& refVec, bool isClockWise) {
  set(center, radius, startAngle, endAngle, refVec, isClockWise);
}

OvGeCircArc2d::OvGeCircArc2d(const OvGePoint2d& start, const OvGePoint2d& end, double bulge, bool bulgeFlag) {
  set(start, end, bulge, bulgeFlag);
}

OvGeCircArc2d& OvGeCircArc2d::set(const OvGePoint2d& center, double radius) { return set(center, radius, 0.0, kTwoPi); }

// The sign of the radius is dropped, and a zero-length refVec leaves the previous reference
// direction in place. Angles count in the arc's own sense: with refVec +x, a clockwise sweep from
// 0 to pi/2 ends on the -y side.
OvGeCircArc2d& OvGeCircArc2d::set(const OvGePoint2d& center, double radius, double startAngle, double endAngle,
                                  const OvGeVector2d& refVec, bool isClockWise) {
  mCenter = center;
  mRadius = std::fabs(radius);
  if (!refVec.isZeroLength()) mRefVec = refVec.normal();
  mClockWise = isClockWise;
  setAngles(startAngle, endAngle);
  return *this;
}

OvGeCircArc2d& OvGeCircArc2d::set(const OvGePoint2d& start, const OvGePoint2d& point, const OvGePoint2d& end,
                                  OvGe::ErrorCondition& flag) {
  const OvGeVector2d a = point - start;
  const OvGeVector2d b = end - start;
  // Collinear or coinciding points have no circle and would make d zero. Returning before the
  // first member is written keeps the old arc intact.
  if (noCircle(start, point, end, a, b, flag)) return *this;
  // Circumcentre relative to start: solves 2 c.a = |a|^2, 2 c.b = |b|^2.
  const double d = 2.0 * cross(a, b);
  // Cramer's rule. For (0, 0), (1, -1), (2, 0): a = (1, -1), b = (2, 0), d = 4, so c = (4 / 4, 0 /
  // 4) = (1, 0) and the radius is 1.
  const OvGeVector2d c((b.y * a.lengthSqrd() - a.y * b.lengthSqrd()) / d,
                       (a.x * b.lengthSqrd() - b.x * a.lengthSqrd()) / d);
  flag = OvGe::kOk;
  mCenter = start + c;
  mRadius = c.length();
  mRefVec = OvGeVector2d::kXAxis;
  // The sense that goes from start over point to end.
  mClockWise = cross(point - start, end - point) < 0.0;
  // angleOf reads the centre, the reference vector and the sense, so all three must be set by now.
  // The end angle is counted on from the start angle so that the sweep does not run backwards.
  mStartAng = angleOf(start);
  mEndAng = mStartAng + normalizeAngle(angleOf(end) - mStartAng);
  return *this;
}

OvGeCircArc2d& OvGeCircArc2d::set(const OvGePoint2d& start, const OvGePoint2d& end, double bulge, bool bulgeFlag) {
  // The reason for a refusal is dropped in this overload; the arc then simply keeps its former
  // values.
  OvGe::ErrorCondition flag;
  return set(start, end, bulge, bulgeFlag, flag);
}

OvGeCircArc2d& OvGeCircArc2d::set(const OvGePoint2d& start, const OvGePoint2d& end, double bulge, bool bulgeFlag,
                                  OvGe::ErrorCondition& flag) {
  const OvGeVector2d chord = end - start;
  const double c = chord.length();
  // Equal ends give no chord direction, and the division by c further down relies on this exit.
  if (start.isEqualTo(end)) {
    flag = OvGe::kEqualArg1Arg2;
    return *this;
  }
  // The arc's midpoint lies off the chord's middle by the sagitta, to the
  // right of the chord for a counter-clockwise (positive) bulge.
  const double sagitta = bulgeFlag ? bulge : bulge * c / 2.0;
  // Unit vector to the right of the chord. From (0, 0) to (2, 0) with bulge 1 it is (0, -1), the
  // sagitta is 1 * 2 / 2 = 1 and mid becomes (1, -1). A zero bulge puts mid on the chord, which
  // the three-point set refuses as collinear.
  const OvGeVector2d right(chord.y / c, -chord.x / c);
  const OvGePoint2d mid = start + chord * 0.5 + right * sagitta;
  return set(start, mid, end, flag);
}

OvGeCircArc2d& OvGeCircArc2d::transformBy(const OvGeMatrix2d& m) {
  // The reference vector follows the matrix; a mirroring matrix turns the
  // arc's sense so that every angle keeps its point.
  const OvGeVector2d ref = m * mRefVec;
  mCenter.transformBy(m);
  mRadius *= m.scale();
  if (!ref.isZeroLength()) mRefVec = ref.normal();
  if (m.det() < 0.0) mClockWise = !mClockWise;
  return *this;
}

OvGeCircArc2d& OvGeCircArc2d::reverseParam() {
  // Must be read first, since endPoint() depends on the members changed below. Afterwards
  // parameter t gives the point that old parameter mEndAng - t gave: a sweep from 30 to 120
  // degrees becomes 0 to 90, starting at the old end.
  const OvGeVector2d endDirection = (endPoint() - mCenter);
  const double sweep = mEndAng - mStartAng;
  if (!endDirection.isZeroLength()) mRefVec = endDirection.normal();
  mClockWise = !mClockWise;
  mStartAng = 0.0;
  mEndAng = sweep;
  return *this;
}

OvGeVector2d OvGeCircArc2d::perp() const {
  // The direction a quarter turn ahead of the reference vector in the arc's sense. Because the
  // sense is settled here, evaluation and angleOf need no clockwise case of their own.
  return mClockWise ? OvGeVector2d(mRefVec.y, -mRefVec.x) : OvGeVector2d(-mRefVec.y, mRefVec.x);
}

OvGePoint2d OvGeCircArc2d::evalPoint(double param) const {
  return mCenter + (mRefVec * std::cos(param) + perp() * std::sin(param)) * mRadius;
}

OvGeVector2d OvGeCircArc2d::evalDerivative(double param) const {
  return (perp() * std::cos(param) - mRefVec * std::sin(param)) * mRadius;
}

double OvGeCircArc2d::angleOf(const OvGePoint2d& point) const {
  const OvGeVector2d v = point - mCenter;
  // Only the direction from the centre counts, so the point need not lie on the circle.
  return normalizeAngle(std::atan2(v.dotProduct(perp()), v.dotProduct(mRefVec)));
}

OvGePoint2d OvGeCircArc2d::closestPointTo(const OvGePoint2d& point, const OvGeTol& tol) const {
  if (point.isEqualTo(mCenter, tol)) return startPoint();
  // The parameter is moved into the turn that begins at the start angle. On a sweep from 350 to
  // 370 degrees, a point at 5 degrees becomes 365 and is found inside the sweep.
  return nearestOnSweep(*this, point, mStartAng + normalizeAngle(angleOf(point) - mStartAng));
}

OvGeCircArc2d& OvGeCircArc2d::setRefVec(const OvGeVector2d& refVec) {
  // The angles stay as they are, so a new reference direction rotates the whole arc about its
  // centre.
  if (!refVec.isZeroLength()) mRefVec = refVec.normal();
  return *this;
}

bool OvGeCircArc2d::intersectWith(const OvGeLinearEnt2d& line, int& intn, OvGePoint2d& p1, OvGePoint2d& p2,
                                  const OvGeTol& tol) const {
  OvGeVector2d dir;
  if (!lineDirection(line, tol, intn, dir)) return false;
  OvGePoint2d candidates[2];
  const int count = circleLinePoints(mCenter, mRadius, line.pointOnLine(), dir, tol, candidates);
  // The candidates belong to the full circle and the endless line, so each must still lie on both
  // the arc and the given entity. A segment from (-1, 0) to (1, 0) inside a circle of radius 5
  // loses both (-5, 0) and (5, 0).
  return keepCommon(
      candidates, count, [&](const Point& c) { return onArc(c, tol) && line.isOn(c, tol); }, intn, p1, p2);
}

bool OvGeCircArc2d::intersectWith(const OvGeCircArc2d& arc, int& intn, OvGePoint2d& p1, OvGePoint2d& p2,
                                  const OvGeTol& tol) const {
  intn = 0;
  // Equal centres also leave no direction from one centre to the other on which to build the
  // common points.
  if (mCenter.isEqualTo(arc.mCenter, tol)) return false;  // concentric: none, or one circle
  OvGePoint2d candidates[2];
  const int count = circleCirclePoints(
      mCenter, mRadius, arc.mCenter, arc.mRadius, tol, [](const OvGeVector2d& u) { return OvGeVector2d(-u.y, u.x); },
      candidates);
  return keepCommon(
      candidates, count, [&](const Point& c) { return onArc(c, tol) && arc.onArc(c, tol); }, intn, p1, p2);
}

OvGeBoundBlock2d OvGeCircArc2d::boundBlockOf(const OvGeInterval& range) const {
  OvGeBoundBlock2d block(evalPoint(range.lowerBound()), evalPoint(range.upperBound()));
  // The axis extremes of the circle that the range passes.
  const OvGeVector2d axes[4] = {{1.0, 0.0}, {0.0, 1.0}, {-1.0, 0.0}, {0.0, -1.0}};
  const OvGeVector2d p = perp();
  for (const OvGeVector2d& axis : axes) {
    const double t = std::atan2(axis.dotProduct(p), axis.dotProduct(mRefVec));
    // Shifts the extreme's parameter to its first occurrence at or after the lower bound. For a
    // range of 45 to 225 degrees, 0 becomes 360 and is left out, while 90 and 180 stay and extend
    // the box.
    const double inRange = range.lowerBound() + normalizeAngle(t - range.lowerBound());
    if (inRange <= range.upperBound()) block.extend(mCenter + axis * mRadius);
  }
  return block;
}
