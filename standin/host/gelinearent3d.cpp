// OvGeLinearEnt3d, OvGeLine3d, OvGeLineSeg3d: closed forms of the straight
// curves and their line-line tests.
#include "host/gelinearent3d.h"

#include <algorithm>
#include <cmath>

#include "host/geboundblock3d.h"
#include "host/geline3d.h"
#include "host/gelineseg3d.h"
#include "host/gematrix3d.h"
#include "host/geplane.h"

namespace {

// The entity's interval with its bounds widened by equalPoint(), measured
// along the entity.
OvGeInterval widenedRange(const OvGeLinearEnt3d& line, const OvGeTol& tol) {
  OvGeInterval range;
  line.getInterval(range);
  const double speed = line.evalDerivative(0.0).length();
  // The tolerance is a distance while the range is in parameters, so it is divided by the speed:
  // 0.01 on a vector of length 5 widens each bound by 0.002. A zero vector leaves the range as it
  // is.
  range.setTolerance(speed > 0.0 ? tol.equalPoint() / speed : 0.0);
  return range;
}

double clampToRange(const OvGeInterval& range, double t) {
  // Testing each side separately lets the same helper serve segments and unbounded lines.
  if (range.isBoundedBelow()) t = std::max(t, range.lowerBound());
  if (range.isBoundedAbove()) t = std::min(t, range.upperBound());
  return t;
}

}  // namespace

OvGeLinearEnt3d& OvGeLinearEnt3d::transformBy(const OvGeMatrix3d& m) {
  // Computed from the old mPoint, which the next line overwrites. Transforming after that would
  // mix old and new coordinates.
  const OvGePoint3d end = mPoint + mVector;
  mPoint.transformBy(m);
  mVector = (m * end) - mPoint;
  return *this;
}

OvGeLinearEnt3d& OvGeLinearEnt3d::reverseParam() {
  OvGeInterval range;
  getInterval(range);
  // A segment keeps [0, 1] by starting at its old end; a line just turns.
  if (range.isBounded()) mPoint = mPoint + mVector * (range.lowerBound() + range.upperBound());
  // Negating comes last because the new start is found with the old vector. For a segment the
  // bounds add up to 1, so mPoint has already moved by one whole vector.
  mVector = -mVector;
  return *this;
}

double OvGeLinearEnt3d::paramOf(const OvGePoint3d& point, const OvGeTol&) const {
  const double lengthSqrd = mVector.lengthSqrd();
  // A degenerate entity is a single point; parameter 0.0 stands for it and the division by zero is
  // skipped.
  if (lengthSqrd == 0.0) return 0.0;
  OvGeInterval range;
  getInterval(range);
  // The dot product over the squared length is the foot of the perpendicular in parameter units.
  // Clamping then moves a foot outside a segment to the nearer end.
  return clampToRange(range, (point - mPoint).dotProduct(mVector) / lengthSqrd);
}

OvGePoint3d OvGeLinearEnt3d::closestPointTo(const OvGePoint3d& point, const OvGeTol& tol) const {
  return evalPoint(paramOf(point, tol));
}

double OvGeLinearEnt3d::length(double fromParam, double toParam, double) const {
  return std::fabs(toParam - fromParam) * mVector.length();
}

double OvGeLinearEnt3d::paramAtLength(double datumParam, double length, bool posParamDir, double) const {
  const double speed = mVector.length();
  // No parameter step covers any distance when the vector is zero, so the datum is returned.
  if (speed == 0.0) return datumParam;
  OvGeInterval range;
  getInterval(range);
  // posParamDir only sets the sign of the step. The result is clamped, so a segment shorter than
  // the requested length yields its end parameter.
  return clampToRange(range, datumParam + (posParamDir ? length : -length) / speed);
}

OvGeVector3d OvGeLinearEnt3d::direction() const {
  const double len = mVector.length();
  // A zero vector cannot be normalized, so the default vector is returned instead.
  return len > 0.0 ? mVector / len : OvGeVector3d();
}

bool OvGeLinearEnt3d::isParallelTo(const OvGeLinearEnt3d& line, const OvGeTol& tol) const {
  return mVector.isParallelTo(line.mVector, tol);
}

bool OvGeLinearEnt3d::isPerpendicularTo(const OvGeLinearEnt3d& line, const OvGeTol& tol) const {
  return mVector.isPerpendicularTo(line.mVector, tol);
}

bool OvGeLinearEnt3d::isColinearTo(const OvGeLinearEnt3d& line, const OvGeTol& tol) const {
  if (!isParallelTo(line, tol)) return false;
  // The cross product's length is the area of a parallelogram on mVector, and dividing by the base
  // leaves the perpendicular distance. The parallel test must come first, as only then does one
  // point speak for the whole line.
  const double distance = (line.mPoint - mPoint).crossProduct(mVector).length() / mVector.length();
  return distance <= tol.equalPoint();
}

bool OvGeLinearEnt3d::intersectWith(const OvGeLinearEnt3d& line, OvGePoint3d& point, const OvGeTol& tol) const {
  // Parallel or zero-length vectors would make n vanish, and nn divides both parameters below.
  if (mVector.isZeroLength(tol) || line.mVector.isZeroLength(tol) || isParallelTo(line, tol)) return false;
  // Closest approach of the two unbounded lines.
  const OvGeVector3d& v1 = mVector;
  const OvGeVector3d& v2 = line.mVector;
  const OvGeVector3d d = line.mPoint - mPoint;
  const OvGeVector3d n = v1.crossProduct(v2);
  const double nn = n.lengthSqrd();
  // Crossing t * v1 - s * v2 = d with v2 leaves t * n, and crossing it with v1 leaves s * n. The
  // dot product with n over nn then reads off the factor.
  const double t = d.crossProduct(v2).dotProduct(n) / nn;
  const double s = d.crossProduct(v1).dotProduct(n) / nn;
  const OvGePoint3d onThis = evalPoint(t);
  // Lines in space can pass without meeting. The two nearest points must coincide within
  // tolerance, or the lines are skew and there is no intersection.
  if (!onThis.isEqualTo(line.evalPoint(s), tol)) return false;
  // The lines meet, but the meeting point must also lie within both entities, give or take the
  // tolerance.
  if (!widenedRange(*this, tol).contains(t) || !widenedRange(line, tol).contains(s)) return false;
  point = onThis;
  return true;
}

bool OvGeLinearEnt3d::intersectWith(const OvGePlane& plane, OvGePoint3d& point, const OvGeTol& tol) const {
  return plane.intersectWith(*this, point, tol);
}

bool OvGeLinearEnt3d::projIntersectWith(const OvGeLinearEnt3d& line, const OvGeVector3d& projDir,
                                        OvGePoint3d& pointOnThis, OvGePoint3d& pointOnOther, const OvGeTol& tol) const {
  if (projDir.isZeroLength(tol)) return false;
  // Solve t * u1 - s * u2 = -w in the plane normal to projDir, where u1, u2
  // and w are the parts of v1, v2 and p1 - p2 normal to projDir.
  const OvGeVector3d n = projDir.normal(tol);
  // Removes the component along n, which must have unit length for this to work.
  auto flat = [&](const OvGeVector3d& v) { return v - n * v.dotProduct(n); };
  const OvGeVector3d u1 = flat(mVector);
  const OvGeVector3d u2 = flat(line.mVector);
  // An entity that runs along projDir flattens to a point, and entities that look parallel from
  // that direction have no single crossing. Either case would leave denom without a usable value.
  if (u1.isZeroLength(tol) || u2.isZeroLength(tol) || u1.isParallelTo(u2, tol)) return false;
  const OvGeVector3d w = flat(mPoint - line.mPoint);
  const double denom = u1.crossProduct(u2).dotProduct(n);
  // Example along z: vector (2, 0, 0) from the origin and vector (0, 1, 0) from (1, -1, 5) give w
  // (-1, 1, 0) and denom 2, so t is 0.5 and s is 1.
  const double t = -w.crossProduct(u2).dotProduct(n) / denom;
  const double s = -w.crossProduct(u1).dotProduct(n) / denom;
  if (!widenedRange(*this, tol).contains(t) || !widenedRange(line, tol).contains(s)) return false;
  // Both points are evaluated on the original entities, so they may differ along projDir. In the
  // example above they are (1, 0, 0) and (1, 0, 5).
  pointOnThis = evalPoint(t);
  pointOnOther = line.evalPoint(s);
  return true;
}

OvGeBoundBlock3d OvGeLinearEnt3d::boundBlockOf(const OvGeInterval& range) const {
  // A straight piece has its extreme coordinates at its ends. Both bounds of range must be finite.
  return OvGeBoundBlock3d(evalPoint(range.lowerBound()), evalPoint(range.upperBound()));
}

OvGeLine3d& OvGeLine3d::set(const OvGePoint3d& point, const OvGeVector3d& vector) {
  mPoint = point;
  mVector = vector;
  return *this;
}

OvGeLine3d& OvGeLine3d::set(const OvGePoint3d& point1, const OvGePoint3d& point2) {
  // The vector is the full difference and is not normalized, so point2 sits at parameter 1.
  return set(point1, point2 - point1);
}

// With no bounds set, clamping has no effect and the range tests in the intersections accept any
// parameter.
void OvGeLine3d::getInterval(OvGeInterval& interval) const { interval.set(); }

// Only the start and the difference are stored; the end is derived from them.
OvGeLineSeg3d& OvGeLineSeg3d::set(const OvGePoint3d& start, const OvGePoint3d& end) { return set(start, end - start); }

OvGeLineSeg3d& OvGeLineSeg3d::set(const OvGePoint3d& start, const OvGeVector3d& vector) {
  mPoint = start;
  mVector = vector;
  return *this;
}

// The range is fixed. A change in the segment's length shows up in mVector and not here.
void OvGeLineSeg3d::getInterval(OvGeInterval& interval) const { interval.set(0.0, 1.0); }
