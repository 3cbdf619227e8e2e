// OvGeNurbCurve2d: definition checks, de Boor evaluation with weights, exact
// conversions of segments and circular arcs, reversal, trimming and transformation.
#include "host/genurbcurve2d.h"

#include <algorithm>

#include "host/gecircarc2d.h"
#include "host/gelineseg2d.h"
#include "host/gematrix2d.h"
#include "standin/host/genurbs.h"

using ge_internal::Homog;
using ge_internal::toHomog;

namespace {

// Undoes the multiplication by the weight: (6, 4) with w = 2 is the point (3, 2). h.w must not be
// zero.
OvGePoint2d fromHomog(const Homog& h) { return {h.x / h.w, h.y / h.w}; }

}  // namespace

// The empty weight array makes a curve without stored weights, for which weightAt answers 1. As
// set() clears the curve on a bad definition, test isValid() after construction.
OvGeNurbCurve2d::OvGeNurbCurve2d(int degree, const OvGeKnotVector& knots, const OvArray<OvGePoint2d>& controlPoints,
                                 bool isPeriodic) {
  set(degree, knots, controlPoints, OvArray<double>(), isPeriodic);
}

OvGeNurbCurve2d::OvGeNurbCurve2d(int degree, const OvGeKnotVector& knots, const OvArray<OvGePoint2d>& controlPoints,
                                 const OvArray<double>& weights, bool isPeriodic) {
  set(degree, knots, controlPoints, weights, isPeriodic);
}

OvGeNurbCurve2d::OvGeNurbCurve2d(const OvGeLineSeg2d& segment) {
  // Doubled end knots at degree 1 make the curve start on the first point and end on the second.
  // Its domain runs from knots[1] = 0 to knots[2] = 1, the same as the segment's.
  const double knots[4] = {0.0, 0.0, 1.0, 1.0};
  OvArray<OvGePoint2d> points;
  points.append(segment.startPoint());
  points.append(segment.endPoint());
  set(1, OvGeKnotVector(4, knots), points, OvArray<double>());
}

OvGeNurbCurve2d::OvGeNurbCurve2d(const OvGeCircArc2d& arc) {
  // The unit circle's rational quadratic mapped into the arc's frame (a
  // rational curve follows an affine map of its points).
  OvArray<double> knots;
  OvArray<Homog> unit;
  ge_internal::unitArcNurbs(arc.startAng(), arc.endAng(), knots, unit);
  const OvGeVector2d ref = arc.refVec();
  // The quarter turn goes right for a clockwise arc and left otherwise, so growing angles follow
  // the arc. For ref (1, 0), perp is (0, -1) or (0, 1).
  const OvGeVector2d perp = arc.isClockWise() ? OvGeVector2d(ref.y, -ref.x) : OvGeVector2d(-ref.y, ref.x);
  OvArray<OvGePoint2d> points;
  OvArray<double> weights;
  for (const Homog& h : unit) {
    // Here h.x and h.y are plain coordinates with the weight kept beside them. They are not in the
    // multiplied form that fromHomog divides out.
    points.append(arc.center() + (ref * h.x + perp * h.y) * arc.radius());
    weights.append(h.w);
  }
  set(2, OvGeKnotVector(knots), points, weights);
}

OvGeNurbCurve2d& OvGeNurbCurve2d::set(int degree, const OvGeKnotVector& knots,
                                      const OvArray<OvGePoint2d>& controlPoints, const OvArray<double>& weights,
                                      bool isPeriodic) {
  // The whole definition is checked before anything is stored. On failure the former curve is lost
  // too and no error is returned, so callers have to ask isValid().
  if (!ge_internal::validNurbs(degree, knots.asArrayPtr(), knots.length(), controlPoints.length(), weights.asArrayPtr(),
                               weights.length())) {
    clear();
    return *this;
  }
  mDegree = degree;
  mPeriodic = isPeriodic;
  mKnots = knots;
  mPoints = controlPoints;
  mWeights = weights;
  return *this;
}

void OvGeNurbCurve2d::clear() {
  mDegree = 0;
  mPeriodic = false;
  mKnots.setLogicalLength(0);
  mPoints.setLogicalLength(0);
  mWeights.setLogicalLength(0);
}

OvGeNurbCurve2d& OvGeNurbCurve2d::transformBy(const OvGeMatrix2d& m) {
  // Knots and weights stay as they are, since an affine map of the control points moves the whole
  // curve with them.
  for (OvGePoint2d& p : mPoints) p.transformBy(m);
  return *this;
}

OvGeNurbCurve2d& OvGeNurbCurve2d::reverseParam() {
  if (!isValid()) return *this;
  // Knots, points and weights must be reversed together, or points would be paired with the wrong
  // weights and spans.
  ge_internal::reverseKnots(mDegree, mKnots.asArrayPtr(), mKnots.length(), mPoints.length());
  mPoints.reverse();
  mWeights.reverse();
  return *this;
}

void OvGeNurbCurve2d::getInterval(OvGeInterval& interval) const {
  // An invalid curve reports an unbounded interval, which steers the generic queries to their
  // fallbacks instead of a search.
  if (isValid())
    interval.set(startParam(), endParam());
  else
    interval.set();
}

bool OvGeNurbCurve2d::isPeriodic(double& period) const {
  if (!mPeriodic || !isValid()) return false;
  period = endParam() - startParam();
  return true;
}

// The domain runs from the knot at index degree to the knot at index point count. With degree 2,
// four points and knots 0 0 0 1 2 2 2, that is knots[2] = 0 to knots[4] = 2.
double OvGeNurbCurve2d::startParam() const { return isValid() ? mKnots[mDegree] : 0.0; }

double OvGeNurbCurve2d::endParam() const { return isValid() ? mKnots[mPoints.length()] : 0.0; }

OvGePoint2d OvGeNurbCurve2d::evalPoint(double param) const {
  if (!isValid()) return OvGePoint2d::kOrigin;
  Homog point;
  Homog derivative;
  // The derivative comes out of the same call and is not used here.
  ge_internal::evaluateNurbs(mDegree, mKnots, mPoints, mWeights, param, point, derivative);
  return fromHomog(point);
}

OvGeVector2d OvGeNurbCurve2d::evalDerivative(double param) const {
  if (!isValid()) return OvGeVector2d::kIdentity;
  Homog a;
  Homog da;
  ge_internal::evaluateNurbs(mDegree, mKnots, mPoints, mWeights, param, a, da);
  // C = A / w, so C' = (A' - w' C) / w.
  const OvGePoint2d c = fromHomog(a);
  // With A (6, 4), w 2, A' (8, 2) and w' 1, the point is (3, 2) and the derivative is (5, 0) / 2 =
  // (2.5, 0).
  return OvGeVector2d(da.x - da.w * c.x, da.y - da.w * c.y) / a.w;
}

// An index out of range gives 0.0, which can also be a real knot value, so the result does not
// reveal a bad index.
double OvGeNurbCurve2d::knotAt(int i) const { return i >= 0 && i < mKnots.length() ? mKnots[i] : 0.0; }

OvGePoint2d OvGeNurbCurve2d::controlPointAt(int i) const {
  return i >= 0 && i < mPoints.length() ? mPoints[i] : OvGePoint2d::kOrigin;
}

OvGeNurbCurve2d& OvGeNurbCurve2d::setControlPointAt(int i, const OvGePoint2d& point) {
  if (i >= 0 && i < mPoints.length()) mPoints[i] = point;
  return *this;
}

// The fallback 1.0 also covers curves that store no weights, which lets trimming treat both kinds
// alike.
double OvGeNurbCurve2d::weightAt(int i) const { return i >= 0 && i < mWeights.length() ? mWeights[i] : 1.0; }

OvGeNurbCurve2d& OvGeNurbCurve2d::setWeightAt(int i, double weight) {
  // A weight of zero or less is ignored, because it could bring the denominator of the curve to
  // zero. On a curve without weights nothing happens; it does not become rational.
  if (i >= 0 && i < mWeights.length() && weight > 0.0) mWeights[i] = weight;
  return *this;
}

void OvGeNurbCurve2d::getDefinitionData(int& degree, bool& rational, bool& periodic, OvGeKnotVector& knots,
                                        OvArray<OvGePoint2d>& controlPoints, OvArray<double>& weights) const {
  degree = mDegree;
  rational = isRational();
  periodic = mPeriodic;
  knots = mKnots;
  controlPoints = mPoints;
  weights = mWeights;
}

bool OvGeNurbCurve2d::hardTrimByParams(double newStart, double newEnd) {
  if (!isValid()) return false;
  OvArray<double> knots;
  // The trim works on copies, so a failure leaves the curve as it was.
  for (int i = 0; i < mKnots.length(); ++i) knots.append(mKnots[i]);
  OvArray<Homog> points;
  // In homogeneous form a rational curve is a polynomial one, so its weights are carried through
  // the trim as a further coordinate.
  for (int i = 0; i < mPoints.length(); ++i) points.append(toHomog(mPoints[i], weightAt(i)));
  if (!ge_internal::trimNurbs(mDegree, knots, points, newStart, newEnd, mKnots.tolerance())) return false;
  mKnots.set(knots.length(), knots.asArrayPtr(), mKnots.tolerance());
  // Must be read before the weights are emptied below, as the loop still needs to know whether to
  // store new ones.
  const bool rational = isRational();
  mPoints.setLogicalLength(0);
  mWeights.setLogicalLength(0);
  for (const Homog& h : points) {
    mPoints.append(fromHomog(h));
    if (rational) mWeights.append(h.w);
  }
  return true;
}

void OvGeNurbCurve2d::breakParams(const OvGeInterval& range, OvArray<double>& params) const {
  params.setLogicalLength(0);
  params.append(range.lowerBound());
  // The distinct knots inside the range split it into polynomial pieces.
  for (int i = 0; i < mKnots.length(); ++i) {
    const double knot = mKnots[i];
    // The last test drops repeated knots and the strict bounds keep the range ends from appearing
    // twice. Knots 0 0 0 1 1 2 2 2 over [0, 2] give 0, 1, 2. This relies on the knots being in
    // ascending order.
    if (knot > range.lowerBound() && knot < range.upperBound() && knot > params.last()) params.append(knot);
  }
  params.append(range.upperBound());
}
