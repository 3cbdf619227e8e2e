// OvGeCurve3d: the operations every 3D curve has, from evaluation.
#include "host/gecurve3d.h"

#include <algorithm>
#include <utility>

#include "host/geboundblock3d.h"
#include "standin/host/gecurvealgo.h"

// Supplies the 3D curve queries that can be worked out from an interval and point evaluation
// alone. Each whole-curve query reads the range through getInterval and falls back to a simple
// answer when the needed bound is missing. paramOf is the base of the proximity queries:
// closestPointTo evaluates at its result, distanceTo measures to that point, and isOn compares the
// distance with the tolerance. Lengths and bounding blocks go through breakParams, whose ascending
// parameters tell the ge_internal helpers where one piece ends and the next starts.
void OvGeCurve3d::getInterval(OvGeInterval& interval, OvGePoint3d& start, OvGePoint3d& end) const {
  getInterval(interval);
  // Each end is evaluated only if it exists. For a range bounded on one side, the other point
  // keeps its old value.
  if (interval.isBoundedBelow()) start = evalPoint(interval.lowerBound());
  if (interval.isBoundedAbove()) end = evalPoint(interval.upperBound());
}

// Refuses any new interval and leaves the curve unchanged. A curve that can be restricted has to
// override this.
bool OvGeCurve3d::setInterval(const OvGeInterval&) { return false; }

bool OvGeCurve3d::hasStartPoint(OvGePoint3d& point) const {
  OvGeInterval range;
  getInterval(range);
  if (!range.isBoundedBelow()) return false;
  point = evalPoint(range.lowerBound());
  return true;
}

bool OvGeCurve3d::hasEndPoint(OvGePoint3d& point) const {
  OvGeInterval range;
  getInterval(range);
  if (!range.isBoundedAbove()) return false;
  point = evalPoint(range.upperBound());
  return true;
}

bool OvGeCurve3d::isClosed(const OvGeTol& tol) const {
  OvGePoint3d start;
  OvGePoint3d end;
  // Both ends must exist before they are compared, so an unbounded curve is never reported as
  // closed.
  return hasStartPoint(start) && hasEndPoint(end) && start.isEqualTo(end, tol);
}

// The period argument is not written, so it means nothing after a false result.
bool OvGeCurve3d::isPeriodic(double&) const { return false; }

OvGePoint3d OvGeCurve3d::closestPointTo(const OvGePoint3d& point, const OvGeTol& tol) const {
  return evalPoint(paramOf(point, tol));
}

double OvGeCurve3d::paramOf(const OvGePoint3d& point, const OvGeTol& tol) const {
  OvGeInterval range;
  getInterval(range);
  // Without two finite bounds there are no pieces to search, and the returned parameter is
  // unrelated to point.
  if (!range.isBounded()) return range.element();
  OvArray<double> breaks;
  breakParams(range, breaks);
  return ge_internal::closestParam(*this, point, breaks, tol.equalPoint());
}

double OvGeCurve3d::distanceTo(const OvGePoint3d& point, const OvGeTol& tol) const {
  return point.distanceTo(closestPointTo(point, tol));
}

bool OvGeCurve3d::isOn(const OvGePoint3d& point, const OvGeTol& tol) const {
  return distanceTo(point, tol) <= tol.equalPoint();
}

bool OvGeCurve3d::isOn(const OvGePoint3d& point, double& param, const OvGeTol& tol) const {
  // The distance test runs first, and param stays untouched when the point is off the curve.
  if (!isOn(point, tol)) return false;
  param = paramOf(point, tol);
  return true;
}

double OvGeCurve3d::length(double fromParam, double toParam, double tol) const {
  // The swap keeps the pieces ascending, so the order of the arguments does not affect the length.
  if (fromParam > toParam) std::swap(fromParam, toParam);
  OvArray<double> breaks;
  breakParams(OvGeInterval(fromParam, toParam), breaks);
  return ge_internal::arcLength(*this, fromParam, toParam, breaks, tol);
}

double OvGeCurve3d::paramAtLength(double datumParam, double length, bool posParamDir, double tol) const {
  OvGeInterval range;
  getInterval(range);
  // With a bound missing on either side, no end is passed to the search and the datum itself is
  // returned.
  if (!range.isBounded()) return datumParam;
  const double end = posParamDir ? range.upperBound() : range.lowerBound();
  return ge_internal::paramAtLength(*this, datumParam, end, length, tol,
                                    [&](double t) { return this->length(datumParam, t, tol); });
}

OvGeBoundBlock3d OvGeCurve3d::orthoBoundBlock() const {
  OvGeInterval range;
  getInterval(range);
  return orthoBoundBlock(range);
}

OvGeBoundBlock3d OvGeCurve3d::orthoBoundBlock(const OvGeInterval& range) const {
  // An unbounded range has no finite box, so the default block is returned.
  if (!range.isBounded()) return OvGeBoundBlock3d();
  return boundBlockOf(range);
}

OvGeBoundBlock3d OvGeCurve3d::boundBlockOf(const OvGeInterval& range) const {
  OvArray<double> breaks;
  breakParams(range, breaks);
  const double tol = OvGeContext::gTol.equalPoint();
  OvGePoint3d minP;
  OvGePoint3d maxP;
  // Each axis is searched on its own, because the extremes in x, y and z generally lie at
  // different parameters.
  for (unsigned int axis = 0; axis < 3; ++axis) {
    const double tMin =
        ge_internal::minimizeOverPieces(*this, breaks, tol, [&](double t) { return evalPoint(t)[axis]; });
    const double tMax =
        ge_internal::minimizeOverPieces(*this, breaks, tol, [&](double t) { return -evalPoint(t)[axis]; });
    minP[axis] = evalPoint(tMin)[axis];
    maxP[axis] = evalPoint(tMax)[axis];
  }
  return OvGeBoundBlock3d(minP, maxP);
}

void OvGeCurve3d::breakParams(const OvGeInterval& range, OvArray<double>& params) const {
  // Treats the range as a single smooth piece. The array is emptied first, so a caller may reuse
  // one.
  params.setLogicalLength(0);
  params.append(range.lowerBound());
  params.append(range.upperBound());
}
