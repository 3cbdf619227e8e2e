// OvGeLinearEnt2d, OvGeLine2d, OvGeLineSeg2d: closed forms of the straight
// curves and their line-line tests.
#include "host/gelinearent2d.h"

#include <algorithm>
#include <cmath>

#include "host/geboundblock2d.h"
#include "host/geline2d.h"
#include "host/gelineseg2d.h"
#include "host/gematrix2d.h"

namespace {

// The entity's interval with its bounds widened by equalPoint(), measured
// along the entity.
OvGeInterval widenedRange(const OvGeLinearEnt2d& line, const OvGeTol& tol) {
  OvGeInterval range;
  line.getInterval(range);
  // A straight curve has the same derivative everywhere, so evaluating at 0.0 serves for the whole
  // entity.
  const double speed = line.evalDerivative(0.0).length();
  // Turns a distance into a parameter step: with a vector of length 10, a tolerance of 0.01
  // becomes 0.001. A zero-length entity gets no widening, which avoids dividing by zero.
  range.setTolerance(speed > 0.0 ? tol.equalPoint() / speed : 0.0);
  return range;
}

double clampToRange(const OvGeInterval& range, double t) {
  // Each side is limited only if it is bounded, so a parameter on an unbounded line passes through
  // unchanged.
  if (range.isBoundedBelow()) t = std::max(t, range.lowerBound());
  if (range.isBoundedAbove()) t = std::min(t, range.upperBound());
  return t;
}

}  // namespace

OvGeLinearEnt2d& OvGeLinearEnt2d::transformBy(const OvGeMatrix2d& m) {
  // The end must be taken before mPoint moves. Subtracting two transformed points cancels the
  // translation, so mVector receives only the linear part of m.
  const OvGePoint2d end = mPoint + mVector;
  mPoint.transformBy(m);
  mVector = (m * end) - mPoint;
  return *this;
}

OvGeLinearEnt2d& OvGeLinearEnt2d::reverseParam() {
  OvGeInterval range;
  getInterval(range);
  // A segment keeps [0, 1] by starting at its old end; a line just turns.
  if (range.isBounded()) mPoint = mPoint + mVector * (range.lowerBound() + range.upperBound());
  // The point has to move before the vector turns. A segment from x = 2 to x = 5 gets mPoint 5 and
  // vector -3, so parameter 0 gives 5 and parameter 1 gives 2.
  mVector = -mVector;
  return *this;
}

double OvGeLinearEnt2d::paramOf(const OvGePoint2d& point, const OvGeTol&) const {
  const double lengthSqrd = mVector.lengthSqrd();
  // With a zero vector each parameter gives the same point, so 0.0 is as good as any and the
  // division is avoided.
  if (lengthSqrd == 0.0) return 0.0;
  OvGeInterval range;
  getInterval(range);
  // Projects the point onto the vector. From the origin with vector (4, 0), the point (6, 3) gives
  // 24 / 16 = 1.5, which a segment clamps to 1, its end.
  return clampToRange(range, (point - mPoint).dotProduct(mVector) / lengthSqrd);
}

OvGePoint2d OvGeLinearEnt2d::closestPointTo(const OvGePoint2d& point, const OvGeTol& tol) const {
  return evalPoint(paramOf(point, tol));
}

double OvGeLinearEnt2d::length(double fromParam, double toParam, double) const {
  // The speed is constant, so the length is exact and the tolerance goes unused.
  return std::fabs(toParam - fromParam) * mVector.length();
}

double OvGeLinearEnt2d::paramAtLength(double datumParam, double length, bool posParamDir, double) const {
  const double speed = mVector.length();
  if (speed == 0.0) return datumParam;
  OvGeInterval range;
  getInterval(range);
  // A length of 3 on a vector of length 6 moves the parameter by 0.5. A step past the end of a
  // segment stops at that end.
  return clampToRange(range, datumParam + (posParamDir ? length : -length) / speed);
}

OvGeVector2d OvGeLinearEnt2d::direction() const {
  const double len = mVector.length();
  return len > 0.0 ? mVector / len : OvGeVector2d();
}

bool OvGeLinearEnt2d::isParallelTo(const OvGeLinearEnt2d& line, const OvGeTol& tol) const {
  return mVector.isParallelTo(line.mVector, tol);
}

bool OvGeLinearEnt2d::isPerpendicularTo(const OvGeLinearEnt2d& line, const OvGeTol& tol) const {
  return mVector.isPerpendicularTo(line.mVector, tol);
}

bool OvGeLinearEnt2d::isColinearTo(const OvGeLinearEnt2d& line, const OvGeTol& tol) const {
  if (!isParallelTo(line, tol)) return false;
  // The other's point on this entity's (unbounded) line.
  const OvGeVector2d d = line.mPoint - mPoint;
  // The cross product divided by the base gives the height: vector (2, 0) and d (5, 3) yield 6 / 2
  // = 3. One point is enough, since the directions are already known to be parallel.
  const double distance = std::fabs(d.x * mVector.y - d.y * mVector.x) / mVector.length();
  return distance <= tol.equalPoint();
}

bool OvGeLinearEnt2d::intersectWith(const OvGeLinearEnt2d& line, OvGePoint2d& point, const OvGeTol& tol) const {
  // These tests keep the divisor cross away from zero.
  if (mVector.isZeroLength(tol) || line.mVector.isZeroLength(tol) || isParallelTo(line, tol)) return false;
  // mPoint + t * v1 = line.mPoint + s * v2
  const OvGeVector2d& v1 = mVector;
  const OvGeVector2d& v2 = line.mVector;
  const OvGeVector2d d = line.mPoint - mPoint;
  const double cross = v1.x * v2.y - v1.y * v2.x;
  // Crossing the equation with v2 removes s, and crossing it with v1 removes t. With v1 (2, 0), v2
  // (0, 1) and d (1, -1), cross is 2, t is 0.5 and s is 1.
  const double t = (d.x * v2.y - d.y * v2.x) / cross;
  const double s = (d.x * v1.y - d.y * v1.x) / cross;
  // Each parameter is checked against its own entity, whose speed sets how far the range widens.
  // point is written only after both pass.
  if (!widenedRange(*this, tol).contains(t) || !widenedRange(line, tol).contains(s)) return false;
  point = evalPoint(t);
  return true;
}

// overlap is set only when the result is true. It then points to an object made with new and not
// kept here, so the caller has to delete it.
bool OvGeLinearEnt2d::overlap(const OvGeLinearEnt2d& line, OvGeLinearEnt2d*& overlap, const OvGeTol& tol) const {
  if (!isColinearTo(line, tol)) return false;
  // The other's range expressed in this entity's parameter.
  OvGeInterval other;
  line.getInterval(other);
  OvGeInterval mapped;
  const double lengthSqrd = mVector.lengthSqrd();
  // Unlike paramOf, this projection is not clamped, so ranges that lie apart stay apart.
  auto toThis = [&](double s) { return (line.evalPoint(s) - mPoint).dotProduct(mVector) / lengthSqrd; };
  // Entities running in opposite directions swap their bounds, which keeps mapped ascending. For
  // own 0 to 4 and other 6 to 2, the ends map to 1.5 and 0.5, so mapped is [0.5, 1.5] and the
  // common part is [0.5, 1].
  if (mVector.dotProduct(line.mVector) > 0.0) {
    if (other.isBoundedBelow()) mapped.setLower(toThis(other.lowerBound()));
    if (other.isBoundedAbove()) mapped.setUpper(toThis(other.upperBound()));
  } else {
    if (other.isBoundedBelow()) mapped.setUpper(toThis(other.lowerBound()));
    if (other.isBoundedAbove()) mapped.setLower(toThis(other.upperBound()));
  }
  OvGeInterval own;
  getInterval(own);
  OvGeInterval common;
  if (!own.intersectWith(mapped, common)) return false;
  if (common.isUnBounded()) {
    overlap = new OvGeLine2d(mPoint, mVector);
    return true;
  }
  if (!common.isBounded()) return false;  // half-bounded parts need rays, which no caller uses
  const OvGePoint2d a = evalPoint(common.lowerBound());
  const OvGePoint2d b = evalPoint(common.upperBound());
  // Segments that merely touch at one point share no length and do not count as overlapping.
  if (a.isEqualTo(b, tol)) return false;
  overlap = new OvGeLineSeg2d(a, b);
  return true;
}

OvGeBoundBlock2d OvGeLinearEnt2d::boundBlockOf(const OvGeInterval& range) const {
  // Each coordinate changes in one direction along a straight piece, so its two ends hold the
  // extremes and no search is needed.
  return OvGeBoundBlock2d(evalPoint(range.lowerBound()), evalPoint(range.upperBound()));
}

OvGeLine2d& OvGeLine2d::set(const OvGePoint2d& point, const OvGeVector2d& vector) {
  mPoint = point;
  mVector = vector;
  return *this;
}

OvGeLine2d& OvGeLine2d::set(const OvGePoint2d& point1, const OvGePoint2d& point2) {
  // point1 gets parameter 0 and point2 parameter 1, though the line runs on past both.
  return set(point1, point2 - point1);
}

void OvGeLine2d::getInterval(OvGeInterval& interval) const { interval.set(); }

OvGeLineSeg2d& OvGeLineSeg2d::set(const OvGePoint2d& start, const OvGePoint2d& end) { return set(start, end - start); }

OvGeLineSeg2d& OvGeLineSeg2d::set(const OvGePoint2d& start, const OvGeVector2d& vector) {
  mPoint = start;
  mVector = vector;
  return *this;
}

// mVector spans the whole segment, so parameter 1 is exactly mPoint + mVector.
void OvGeLineSeg2d::getInterval(OvGeInterval& interval) const { interval.set(0.0, 1.0); }
