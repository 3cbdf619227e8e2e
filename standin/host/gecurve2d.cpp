// OvGeCurve2d: the operations every 2D curve has, from evaluation.
#include "host/gecurve2d.h"

#include <algorithm>
#include <utility>

#include "host/geboundblock2d.h"
#include "standin/host/gecurvealgo.h"

// Answers curve queries generically, from the curve's interval and point evaluation. Queries on
// the whole curve ask getInterval for the range first, and an unbounded range gets a fixed
// fallback instead of a numeric search. Closest point, distance and isOn all rest on paramOf,
// while the searches and the arc length work on the pieces that breakParams lists, through the
// ge_internal helpers. A curve with interior breaks therefore reports them by overriding
// breakParams.
void OvGeCurve2d::getInterval(OvGeInterval& interval, OvGePoint2d& start, OvGePoint2d& end) const {
  getInterval(interval);
  // A side without a bound leaves its point as the caller passed it, so check the interval before
  // using start or end.
  if (interval.isBoundedBelow()) start = evalPoint(interval.lowerBound());
  if (interval.isBoundedAbove()) end = evalPoint(interval.upperBound());
}

bool OvGeCurve2d::hasStartPoint(OvGePoint2d& point) const {
  OvGeInterval range;
  getInterval(range);
  if (!range.isBoundedBelow()) return false;
  point = evalPoint(range.lowerBound());
  return true;
}

bool OvGeCurve2d::hasEndPoint(OvGePoint2d& point) const {
  OvGeInterval range;
  getInterval(range);
  if (!range.isBoundedAbove()) return false;
  point = evalPoint(range.upperBound());
  return true;
}

bool OvGeCurve2d::isClosed(const OvGeTol& tol) const {
  OvGePoint2d start;
  OvGePoint2d end;
  // The short circuit keeps unset points out of the comparison: a curve that lacks either end is
  // not closed.
  return hasStartPoint(start) && hasEndPoint(end) && start.isEqualTo(end, tol);
}

bool OvGeCurve2d::isPeriodic(double&) const { return false; }

OvGePoint2d OvGeCurve2d::closestPointTo(const OvGePoint2d& point, const OvGeTol& tol) const {
  return evalPoint(paramOf(point, tol));
}

double OvGeCurve2d::paramOf(const OvGePoint2d& point, const OvGeTol& tol) const {
  OvGeInterval range;
  getInterval(range);
  // There is no finite range to search, so the result is the interval's element() and does not
  // depend on point.
  if (!range.isBounded()) return range.element();
  OvArray<double> breaks;
  breakParams(range, breaks);
  return ge_internal::closestParam(*this, point, breaks, tol.equalPoint());
}

double OvGeCurve2d::distanceTo(const OvGePoint2d& point, const OvGeTol& tol) const {
  return point.distanceTo(closestPointTo(point, tol));
}

bool OvGeCurve2d::isOn(const OvGePoint2d& point, const OvGeTol& tol) const {
  return distanceTo(point, tol) <= tol.equalPoint();
}

bool OvGeCurve2d::isOn(const OvGePoint2d& point, double& param, const OvGeTol& tol) const {
  // param is written only on success, so a miss leaves the caller's value alone.
  if (!isOn(point, tol)) return false;
  param = paramOf(point, tol);
  return true;
}

double OvGeCurve2d::length(double fromParam, double toParam, double tol) const {
  // Ordering the bounds gives breakParams an ascending range and makes length(5, 2) equal to
  // length(2, 5).
  if (fromParam > toParam) std::swap(fromParam, toParam);
  OvArray<double> breaks;
  breakParams(OvGeInterval(fromParam, toParam), breaks);
  return ge_internal::arcLength(*this, fromParam, toParam, breaks, tol);
}

double OvGeCurve2d::paramAtLength(double datumParam, double length, bool posParamDir, double tol) const {
  OvGeInterval range;
  getInterval(range);
  if (!range.isBounded()) return datumParam;
  const double end = posParamDir ? range.upperBound() : range.lowerBound();
  // The callback measures from datumParam to t. Since length() orders its bounds, it works on
  // either side of the datum, whichever end the search heads for.
  return ge_internal::paramAtLength(*this, datumParam, end, length, tol,
                                    [&](double t) { return this->length(datumParam, t, tol); });
}

OvGeBoundBlock2d OvGeCurve2d::orthoBoundBlock() const {
  OvGeInterval range;
  getInterval(range);
  return orthoBoundBlock(range);
}

OvGeBoundBlock2d OvGeCurve2d::orthoBoundBlock(const OvGeInterval& range) const {
  if (!range.isBounded()) return OvGeBoundBlock2d();
  return boundBlockOf(range);
}

OvGeBoundBlock2d OvGeCurve2d::boundBlockOf(const OvGeInterval& range) const {
  OvArray<double> breaks;
  breakParams(range, breaks);
  const double tol = OvGeContext::gTol.equalPoint();
  OvGePoint2d minP;
  OvGePoint2d maxP;
  for (unsigned int axis = 0; axis < 2; ++axis) {
    const double tMin =
        ge_internal::minimizeOverPieces(*this, breaks, tol, [&](double t) { return evalPoint(t)[axis]; });
    // The maximum of a coordinate is found as the minimum of its negative.
    const double tMax =
        ge_internal::minimizeOverPieces(*this, breaks, tol, [&](double t) { return -evalPoint(t)[axis]; });
    // The search returns a parameter, not a coordinate, so the curve is evaluated there once more.
    minP[axis] = evalPoint(tMin)[axis];
    maxP[axis] = evalPoint(tMax)[axis];
  }
  return OvGeBoundBlock2d(minP, maxP);
}

void OvGeCurve2d::breakParams(const OvGeInterval& range, OvArray<double>& params) const {
  // The whole range counts as one piece here. Old contents of params are dropped, and range must
  // be bounded on both sides.
  params.setLogicalLength(0);
  params.append(range.lowerBound());
  params.append(range.upperBound());
}
