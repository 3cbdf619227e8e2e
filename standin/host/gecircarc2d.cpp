// OvGeCircArc2d: construction from centre, three points or a bulge; closed
// forms of the arc's evaluation, lengths and closest points; intersections
// with lines and arcs.
#include "host/gecircarc2d.h"

#include <algorithm>
#include <cmath>

#include "host/geboundblock2d.h"
#include "host/gelinearent2d.h"
#include "host/gematrix2d.h"
#include "standin/host/geangle.h"

using ge_internal::kTwoPi;
using ge_internal::normalizeAngle;

namespace {

// Positive when b lies counter-clockwise of a, negative when clockwise, and zero when the two are
// parallel.
double cross(const OvGeVector2d& a, const OvGeVector2d& b) { return a.x * b.y - a.y * b.x; }

}  // namespace

OvGeCircArc2d::OvGeCircArc2d(const OvGePoint2d& center, double radius) { set(center, radius); }

OvGeCircArc2d::OvGeCircArc2d(const OvGePoint2d& center, double radius, double startAngle, double endAngle,
                             const OvGeVector2d& refVec, bool isClockWise) {
  set(center, radius, startAngle, endAngle, refVec, isClockWise);
}

OvGeCircArc2d::OvGeCircArc2d(const OvGePoint2d& start, const OvGePoint2d& point, const OvGePoint2d& end) {
  set(start, point, end);
}

OvGeCircArc2d::OvGeCircArc2d(const OvGePoint2d& start, const OvGePoint2d& end, double bulge, bool bulgeFlag) {
  set(start, end, bulge, bulgeFlag);
}

OvGeCircArc2d& OvGeCircArc2d::set(const OvGePoint2d& center, double radius) { return set(center, radius, 0.0, kTwoPi); }

OvGeCircArc2d& OvGeCircArc2d::set(const OvGePoint2d& center, double radius, double startAngle, double endAngle,
                                  const OvGeVector2d& refVec, bool isClockWise) {
  mCenter = center;
  mRadius = std::fabs(radius);
  // mRefVec must stay a unit vector, because evalPoint() scales it by the radius alone. A zero
  // refVec leaves the previous direction in place.
  if (!refVec.isZeroLength()) mRefVec = refVec.normal();
  mClockWise = isClockWise;
  setAngles(startAngle, endAngle);
  return *this;
}

OvGeCircArc2d& OvGeCircArc2d::set(const OvGePoint2d& start, const OvGePoint2d& point, const OvGePoint2d& end) {
  OvGe::ErrorCondition flag;
  return set(start, point, end, flag);
}

// On coincident or collinear points the flag names the problem and the arc keeps its former state,
// since no member is written before the checks are over. The tolerance is the global gTol.
OvGeCircArc2d& OvGeCircArc2d::set(const OvGePoint2d& start, const OvGePoint2d& point, const OvGePoint2d& end,
                                  OvGe::ErrorCondition& flag) {
  const OvGeTol& tol = OvGeContext::gTol;
  if (start.isEqualTo(point, tol)) {
    flag = OvGe::kEqualArg1Arg2;
    return *this;
  }
  if (start.isEqualTo(end, tol)) {
    flag = OvGe::kEqualArg1Arg3;
    return *this;
  }
  if (point.isEqualTo(end, tol)) {
    flag = OvGe::kEqualArg2Arg3;
    return *this;
  }
  const OvGeVector2d a = point - start;
  const OvGeVector2d b = end - start;
  // Parallel a and b would make d below zero or nearly so in size, and the division by it
  // meaningless.
  if (a.isParallelTo(b, tol)) {
    flag = OvGe::kLinearlyDependentArg1Arg2Arg3;
    return *this;
  }
  // Circumcentre relative to start: solves 2 c.a = |a|^2, 2 c.b = |b|^2.
  const double d = 2.0 * cross(a, b);
  // With start (0,0), point (1,1) and end (2,0), a = (1,1), b = (2,0) and d = -4. That gives c =
  // (4 / 4, 0) = (1, 0), so the centre is (1,0) and the radius 1.
  const OvGeVector2d c((b.y * a.lengthSqrd() - a.y * b.lengthSqrd()) / d,
                       (a.x * b.lengthSqrd() - b.x * a.lengthSqrd()) / d);
  flag = OvGe::kOk;
  mCenter = start + c;
  mRadius = c.length();
  mRefVec = OvGeVector2d::kXAxis;
  // The sense that goes from start over point to end.
  mClockWise = cross(point - start, end - point) < 0.0;
  // angleOf() reads mCenter, mRefVec and, through perp(), mClockWise, so these three have to be
  // set before this line.
  mStartAng = angleOf(start);
  // The difference is normalised so that the end follows the start by less than one turn, whatever
  // the two raw angles are.
  mEndAng = mStartAng + normalizeAngle(angleOf(end) - mStartAng);
  return *this;
}

OvGeCircArc2d& OvGeCircArc2d::set(const OvGePoint2d& start, const OvGePoint2d& end, double bulge, bool bulgeFlag) {
  OvGe::ErrorCondition flag;
  return set(start, end, bulge, bulgeFlag, flag);
}

OvGeCircArc2d& OvGeCircArc2d::set(const OvGePoint2d& start, const OvGePoint2d& end, double bulge, bool bulgeFlag,
                                  OvGe::ErrorCondition& flag) {
  const OvGeVector2d chord = end - start;
  const double c = chord.length();
  // This check must come before the divisions by the chord length c further down.
  if (start.isEqualTo(end)) {
    flag = OvGe::kEqualArg1Arg2;
    return *this;
  }
  // The arc's midpoint lies off the chord's middle by the sagitta, to the
  // right of the chord for a counter-clockwise (positive) bulge.
  const double sagitta = bulgeFlag ? bulge : bulge * c / 2.0;
  // With bulgeFlag set, bulge is the sagitta itself; otherwise it is the ratio of sagitta to half
  // chord. For (0,0) to (2,0) with ratio 1 the sagitta is 1, right is (0,-1) and mid is (1,-1),
  // which yields a counter-clockwise half circle.
  const OvGeVector2d right(chord.y / c, -chord.x / c);
  const OvGePoint2d mid = start + chord * 0.5 + right * sagitta;
  // A zero bulge puts mid on the chord, so this call reports kLinearlyDependentArg1Arg2Arg3 and
  // leaves the arc unchanged.
  return set(start, mid, end, flag);
}

OvGeCircArc2d& OvGeCircArc2d::transformBy(const OvGeMatrix2d& m) {
  // The reference vector follows the matrix; a mirroring matrix turns the
  // arc's sense so that every angle keeps its point.
  const OvGeVector2d ref = m * mRefVec;
  mCenter.transformBy(m);
  mRadius *= m.scale();
  if (!ref.isZeroLength()) mRefVec = ref.normal();
  // perp() is worked out from mRefVec and this flag, so flipping the flag is what carries the
  // mirrored second axis. The stored angles need no change.
  if (m.det() < 0.0) mClockWise = !mClockWise;
  return *this;
}

OvGeCircArc2d& OvGeCircArc2d::reverseParam() {
  // The end point has to be read first, since it depends on the members changed below. Afterwards
  // parameter 0 is the old end and parameter sweep the old start: angles 0.5 to 2 become 0 to 1.5.
  const OvGeVector2d endDirection = (endPoint() - mCenter);
  const double sweep = mEndAng - mStartAng;
  if (!endDirection.isZeroLength()) mRefVec = endDirection.normal();
  mClockWise = !mClockWise;
  mStartAng = 0.0;
  mEndAng = sweep;
  return *this;
}

void OvGeCircArc2d::getInterval(OvGeInterval& interval) const { interval.set(mStartAng, mEndAng); }

// The unit vector a quarter turn from mRefVec in the arc's own sense. Evaluation, angleOf() and
// the bounding box all measure from mRefVec towards it, so clockwise arcs need no special case
// elsewhere.
OvGeVector2d OvGeCircArc2d::perp() const {
  return mClockWise ? OvGeVector2d(mRefVec.y, -mRefVec.x) : OvGeVector2d(-mRefVec.y, mRefVec.x);
}

OvGePoint2d OvGeCircArc2d::evalPoint(double param) const {
  return mCenter + (mRefVec * std::cos(param) + perp() * std::sin(param)) * mRadius;
}

OvGeVector2d OvGeCircArc2d::evalDerivative(double param) const {
  return (perp() * std::cos(param) - mRefVec * std::sin(param)) * mRadius;
}

// The ends are compared as points, so a zero radius counts as closed just as a full turn does.
bool OvGeCircArc2d::isClosed(const OvGeTol& tol) const { return startPoint().isEqualTo(endPoint(), tol); }

bool OvGeCircArc2d::isPeriodic(double& period) const {
  // period is written only when the arc is closed; otherwise the caller's value stays.
  if (!isClosed()) return false;
  period = kTwoPi;
  return true;
}

double OvGeCircArc2d::angleOf(const OvGePoint2d& point) const {
  const OvGeVector2d v = point - mCenter;
  return normalizeAngle(std::atan2(v.dotProduct(perp()), v.dotProduct(mRefVec)));
}

double OvGeCircArc2d::paramOf(const OvGePoint2d& point, const OvGeTol&) const {
  // The angle brought into [start, start + 2pi); past the end, the nearer end.
  const double t = mStartAng + normalizeAngle(angleOf(point) - mStartAng);
  if (t <= mEndAng) return t;
  // The gap between end and start is split at its middle by angle. For an arc from 0 to pi/2 and a
  // point at angle pi, the end is pi/2 away and the start pi, so the end is returned.
  return (t - mEndAng) < (mStartAng + kTwoPi - t) ? mEndAng : mStartAng;
}

OvGePoint2d OvGeCircArc2d::closestPointTo(const OvGePoint2d& point, const OvGeTol& tol) const {
  // At the centre there is no direction to measure and the whole arc is equally far, so the start
  // stands for it.
  if (point.isEqualTo(mCenter, tol)) return startPoint();
  const double t = mStartAng + normalizeAngle(angleOf(point) - mStartAng);
  if (t <= mEndAng) return evalPoint(t);
  const OvGePoint2d s = startPoint();
  const OvGePoint2d e = endPoint();
  return point.distanceTo(s) <= point.distanceTo(e) ? s : e;
}

// The parameter is an angle, so arc length is exact without iteration and the last argument goes
// unused. The parameters may come in either order.
double OvGeCircArc2d::length(double fromParam, double toParam, double) const {
  return std::fabs(toParam - fromParam) * mRadius;
}

double OvGeCircArc2d::paramAtLength(double datumParam, double length, bool posParamDir, double) const {
  if (mRadius == 0.0) return datumParam;
  // With radius 2, a length of 3 is 1.5 radians, so datum 1 leads to 2.5 going forward.
  const double t = datumParam + (posParamDir ? length : -length) / mRadius;
  // std::clamp requires mStartAng <= mEndAng, an order that setAngles() and the other code setting
  // the angles keep. Lengths that run past an end stop there.
  return std::clamp(t, mStartAng, mEndAng);
}

OvGeCircArc2d& OvGeCircArc2d::setCenter(const OvGePoint2d& center) {
  mCenter = center;
  return *this;
}

OvGeCircArc2d& OvGeCircArc2d::setRadius(double radius) {
  mRadius = std::fabs(radius);
  return *this;
}

// With start 3 and end 1, one turn is added and the end becomes about 7.28. With start 7 and end
// 0, ceil gives two turns and the end becomes about 12.57. A sweep of more than one turn is stored
// as given.
OvGeCircArc2d& OvGeCircArc2d::setAngles(double startAngle, double endAngle) {
  // An end before the start counts whole turns on until it follows it.
  if (endAngle < startAngle) endAngle += kTwoPi * std::ceil((startAngle - endAngle) / kTwoPi);
  mStartAng = startAngle;
  mEndAng = endAngle;
  return *this;
}

OvGeCircArc2d& OvGeCircArc2d::setRefVec(const OvGeVector2d& refVec) {
  if (!refVec.isZeroLength()) mRefVec = refVec.normal();
  return *this;
}

bool OvGeCircArc2d::onArc(const OvGePoint2d& point, const OvGeTol& tol) const {
  return closestPointTo(point, tol).isEqualTo(point, tol);
}

bool OvGeCircArc2d::intersectWith(const OvGeLinearEnt2d& line, int& intn, OvGePoint2d& p1, OvGePoint2d& p2,
                                  const OvGeTol& tol) const {
  // p1 and p2 are written only for points that are found, so callers should read no more than intn
  // of them.
  intn = 0;
  const OvGeVector2d dir = line.direction();
  if (dir.isZeroLength(tol)) return false;
  // Foot of the perpendicular from the centre on the unbounded line.
  const OvGePoint2d base = line.pointOnLine();
  // This formula, like the steps of h below, relies on dir having unit length.
  const OvGePoint2d foot = base + dir * (mCenter - base).dotProduct(dir);
  const double d = foot.distanceTo(mCenter);
  OvGePoint2d candidates[2];
  int count = 0;
  // Tangency is tested first, so a line within equalPoint() of touching yields one point rather
  // than two nearly equal ones or none.
  if (std::fabs(d - mRadius) <= tol.equalPoint()) {
    candidates[count++] = foot;
  } else if (d < mRadius) {
    // Half the chord cut from the circle: radius 5 and distance 3 give 4. The two candidates are
    // ordered along the line's direction.
    const double h = std::sqrt(mRadius * mRadius - d * d);
    candidates[count++] = foot - dir * h;
    candidates[count++] = foot + dir * h;
  }
  for (int i = 0; i < count; ++i) {
    // The candidates belong to the full circle and the unbounded line, so each must also lie
    // within the arc's sweep and on the line entity itself.
    if (!onArc(candidates[i], tol) || !line.isOn(candidates[i], tol)) continue;
    (intn == 0 ? p1 : p2) = candidates[i];
    ++intn;
  }
  return intn > 0;
}

bool OvGeCircArc2d::intersectWith(const OvGeCircArc2d& arc, int& intn, OvGePoint2d& p1, OvGePoint2d& p2,
                                  const OvGeTol& tol) const {
  intn = 0;
  const OvGeVector2d between = arc.mCenter - mCenter;
  const double d = between.length();
  // Returning here also keeps the division by d below away from zero.
  if (mCenter.isEqualTo(arc.mCenter, tol)) return false;  // concentric: none, or one circle
  const double r1 = mRadius;
  const double r2 = arc.mRadius;
  OvGePoint2d candidates[2];
  int count = 0;
  const OvGeVector2d u = between / d;
  const OvGeVector2d n(-u.y, u.x);
  // The circles touch from outside when d = r1 + r2 and from inside when d = |r1 - r2|. If this
  // circle is the inner one, the contact lies away from the other centre: r1 = 1, r2 = 3, d = 2
  // gives along = -1, which is 3 from the other centre.
  if (std::fabs(d - (r1 + r2)) <= tol.equalPoint() || std::fabs(d - std::fabs(r1 - r2)) <= tol.equalPoint()) {
    // Tangent circles: the one contact point on the line of centres.
    const double along = std::fabs(d - (r1 + r2)) <= tol.equalPoint() ? r1 : (r1 > r2 ? r1 : -r1);
    candidates[count++] = mCenter + u * along;
  } else if (d < r1 + r2 && d > std::fabs(r1 - r2)) {
    // a is the distance from this centre to the common chord and h is half that chord. For r1 = 3,
    // r2 = 4, d = 5 they are 1.8 and 2.4. The max() keeps rounding from passing a negative number
    // to sqrt.
    const double a = (d * d + r1 * r1 - r2 * r2) / (2.0 * d);
    const double h = std::sqrt(std::max(r1 * r1 - a * a, 0.0));
    const OvGePoint2d m = mCenter + u * a;
    candidates[count++] = m - n * h;
    candidates[count++] = m + n * h;
  }
  for (int i = 0; i < count; ++i) {
    if (!onArc(candidates[i], tol) || !arc.onArc(candidates[i], tol)) continue;
    (intn == 0 ? p1 : p2) = candidates[i];
    ++intn;
  }
  return intn > 0;
}

// The box of the two ends is only a start, because the arc may bulge beyond it between them. For
// radius 1 and a range from pi/4 to 3pi/4 the ends reach y = 0.707, and the upward axis at pi/2
// raises the box to y = 1.
OvGeBoundBlock2d OvGeCircArc2d::boundBlockOf(const OvGeInterval& range) const {
  OvGeBoundBlock2d block(evalPoint(range.lowerBound()), evalPoint(range.upperBound()));
  // The axis extremes of the circle that the range passes.
  const OvGeVector2d axes[4] = {{1.0, 0.0}, {0.0, 1.0}, {-1.0, 0.0}, {0.0, -1.0}};
  const OvGeVector2d p = perp();
  for (const OvGeVector2d& axis : axes) {
    const double t = std::atan2(axis.dotProduct(p), axis.dotProduct(mRefVec));
    // t is brought into the one turn that begins at the lower bound, so a single comparison with
    // the upper bound tells whether the range passes it.
    const double inRange = range.lowerBound() + normalizeAngle(t - range.lowerBound());
    if (inRange <= range.upperBound()) block.extend(mCenter + axis * mRadius);
  }
  return block;
}
