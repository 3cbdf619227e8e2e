// OvGeNurbCurve3d: definition checks, de Boor evaluation with weights, exact
// conversions of segments and arcs, reversal, trimming and transformation.
#include "host/genurbcurve3d.h"

#include <algorithm>

#include "host/gecircarc3d.h"
#include "host/geellipArc3d.h"
#include "host/gelineseg3d.h"
#include "host/gematrix3d.h"
#include "standin/host/genurbs.h"

using ge_internal::Homog;
using ge_internal::toHomog;

namespace {

// Divides the weight out of all three coordinates, so (6, 4, 2) with w = 2 is the point (3, 2, 1).
// A zero weight has no point.
OvGePoint3d fromHomog(const Homog& h) { return {h.x / h.w, h.y / h.w, h.z / h.w}; }

}  // namespace

// Passes no weights, which means a weight of 1 for each control point. A definition that fails the
// check in set() leaves the curve cleared.
OvGeNurbCurve3d::OvGeNurbCurve3d(int degree, const OvGeKnotVector& knots, const OvArray<OvGePoint3d>& controlPoints,
                                 bool isPeriodic) {
  set(degree, knots, controlPoints, OvArray<double>(), isPeriodic);
}

OvGeNurbCurve3d::OvGeNurbCurve3d(int degree, const OvGeKnotVector& knots, const OvArray<OvGePoint3d>& controlPoints,
                                 const OvArray<double>& weights, bool isPeriodic) {
  set(degree, knots, controlPoints, weights, isPeriodic);
}

OvGeNurbCurve3d::OvGeNurbCurve3d(const OvGeLineSeg3d& segment) {
  // Two knots at each end pin a degree 1 curve to its two points and keep the segment's own
  // parameters, 0 at the start and 1 at the end.
  const double knots[4] = {0.0, 0.0, 1.0, 1.0};
  OvArray<OvGePoint3d> points;
  points.append(segment.startPoint());
  points.append(segment.endPoint());
  set(1, OvGeKnotVector(4, knots), points, OvArray<double>());
}

// A circular arc takes the ellipse route, so there is a single conversion to maintain.
OvGeNurbCurve3d::OvGeNurbCurve3d(const OvGeCircArc3d& arc) : OvGeNurbCurve3d(OvGeEllipArc3d(arc)) {}

OvGeNurbCurve3d::OvGeNurbCurve3d(const OvGeEllipArc3d& arc) {
  // The unit circle's rational quadratic mapped by the ellipse's affine frame
  // (a rational curve follows an affine map of its points).
  OvArray<double> knots;
  OvArray<Homog> unit;
  ge_internal::unitArcNurbs(arc.startAng(), arc.endAng(), knots, unit);
  // Scaling the axes by their radii turns the unit circle into the ellipse: the unit point (1, 0)
  // lands at the center plus major, and (0, 1) at the center plus minor.
  const OvGeVector3d major = arc.majorAxis() * arc.majorRadius();
  const OvGeVector3d minor = arc.minorAxis() * arc.minorRadius();
  OvArray<OvGePoint3d> points;
  OvArray<double> weights;
  for (const Homog& h : unit) {
    // The unit coordinates are used as they come, without dividing by h.w, and the weight is
    // passed on unchanged.
    points.append(arc.center() + major * h.x + minor * h.y);
    weights.append(h.w);
  }
  set(2, OvGeKnotVector(knots), points, weights);
}

OvGeNurbCurve3d& OvGeNurbCurve3d::set(int degree, const OvGeKnotVector& knots,
                                      const OvArray<OvGePoint3d>& controlPoints, const OvArray<double>& weights,
                                      bool isPeriodic) {
  // Nothing is assigned until the check passes. A rejected definition clears the curve instead of
  // keeping the old one, and only isValid() tells the caller.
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

void OvGeNurbCurve3d::clear() {
  mDegree = 0;
  mPeriodic = false;
  mKnots.setLogicalLength(0);
  mPoints.setLogicalLength(0);
  mWeights.setLogicalLength(0);
}

OvGeNurbCurve3d& OvGeNurbCurve3d::transformBy(const OvGeMatrix3d& m) {
  // Only the points move. The weights and knots of a rational curve do not change under an affine
  // map.
  for (OvGePoint3d& p : mPoints) p.transformBy(m);
  return *this;
}

OvGeNurbCurve3d& OvGeNurbCurve3d::reverseParam() {
  if (!isValid()) return *this;
  // The knots are reversed in place, then the points and weights in step with them, so each point
  // keeps its weight.
  ge_internal::reverseKnots(mDegree, mKnots.asArrayPtr(), mKnots.length(), mPoints.length());
  mPoints.reverse();
  mWeights.reverse();
  return *this;
}

void OvGeNurbCurve3d::getInterval(OvGeInterval& interval) const {
  // Without a valid definition there is no domain, and the interval is left unbounded.
  if (isValid())
    interval.set(startParam(), endParam());
  else
    interval.set();
}

bool OvGeNurbCurve3d::isPeriodic(double& period) const {
  // period is written only for a valid periodic curve; it is then the length of the domain.
  if (!mPeriodic || !isValid()) return false;
  period = endParam() - startParam();
  return true;
}

// Knots before index degree and after index point count lie outside the domain. For degree 1 with
// three points and knots 0 0 1 2 2, the curve runs from knots[1] = 0 to knots[3] = 2.
double OvGeNurbCurve3d::startParam() const { return isValid() ? mKnots[mDegree] : 0.0; }

double OvGeNurbCurve3d::endParam() const { return isValid() ? mKnots[mPoints.length()] : 0.0; }

OvGePoint3d OvGeNurbCurve3d::evalPoint(double param) const {
  if (!isValid()) return OvGePoint3d::kOrigin;
  Homog point;
  Homog derivative;
  ge_internal::evaluateNurbs(mDegree, mKnots, mPoints, mWeights, param, point, derivative);
  return fromHomog(point);
}

OvGePoint3d OvGeNurbCurve3d::evalPoint(double param, int numDeriv, OvArray<OvGeVector3d>& derivatives) const {
  // Emptied first, so an invalid curve returns no derivatives. Otherwise entry 0 is the first
  // derivative, and the point itself comes back as the return value.
  derivatives.setLogicalLength(0);
  if (!isValid()) return OvGePoint3d::kOrigin;
  numDeriv = std::max(numDeriv, 0);
  const double* k = mKnots.asArrayPtr();
  const int n = mPoints.length();
  // The span is looked up for the clamped t, and the same t goes to the evaluation, so both refer
  // to the same piece.
  const double t = ge_internal::clampToInterval(mDegree, k, n, param);
  const int span = ge_internal::findSpan(mDegree, k, n, t);
  // A fixed buffer for the points of one span; mDegree must not exceed kMaxNurbsDegree.
  Homog d[ge_internal::kMaxNurbsDegree + 1];
  for (int j = 0; j <= mDegree; ++j) {
    // Only degree + 1 control points shape a span: for span 4 and degree 2 they are points 2, 3
    // and 4.
    const int i = j + span - mDegree;
    d[j] = toHomog(mPoints[i], weightAt(i));
  }
  // Derivatives of the homogeneous curve A (zero past the degree), then of
  // C = A / w by Leibniz: C(k) = (A(k) - sum_i binom(k, i) w(i) C(k - i)) / w.
  OvArray<Homog> a;
  a.setLogicalLength(numDeriv + 1);
  // deBoorDerivatives is asked for no order above the degree, so the entries past it have to be
  // zero beforehand.
  for (Homog& h : a) h = {0.0, 0.0, 0.0, 0.0};
  ge_internal::deBoorDerivatives(mDegree, k, span, t, d, std::min(numDeriv, mDegree), a.asArrayPtr());
  OvArray<OvGeVector3d> c;
  // Orders must ascend, because each one uses the finished lower ones in c. Orders past the degree
  // are still worked out, since the weight terms can keep a rational curve's derivative from
  // vanishing.
  for (int order = 0; order <= numDeriv; ++order) {
    OvGeVector3d v(a[order].x, a[order].y, a[order].z);
    double binom = 1.0;
    for (int i = 1; i <= order; ++i) {
      // Builds each binomial from the one before. For order 3 the values are 3, 3 and 1, and
      // multiplying before dividing keeps them whole.
      binom = binom * (order - i + 1) / i;
      v -= c[order - i] * (binom * a[i].w);
    }
    c.append(v / a[0].w);
  }
  // c[0] is the point, so the copy starts at order 1.
  for (int order = 1; order <= numDeriv; ++order) derivatives.append(c[order]);
  return OvGePoint3d::kOrigin + c[0];
}

OvGeVector3d OvGeNurbCurve3d::evalDerivative(double param) const {
  if (!isValid()) return OvGeVector3d::kIdentity;
  Homog a;
  Homog da;
  ge_internal::evaluateNurbs(mDegree, mKnots, mPoints, mWeights, param, a, da);
  // C = A / w, so C' = (A' - w' C) / w.
  const OvGePoint3d c = fromHomog(a);
  // This is the quotient rule, needing only the point and the first homogeneous derivative. With
  // constant weights da.w is zero and the term in c drops out.
  return OvGeVector3d(da.x - da.w * c.x, da.y - da.w * c.y, da.z - da.w * c.z) / a.w;
}

double OvGeNurbCurve3d::knotAt(int i) const { return i >= 0 && i < mKnots.length() ? mKnots[i] : 0.0; }

OvGePoint3d OvGeNurbCurve3d::controlPointAt(int i) const {
  // A bad index yields the origin, which may also be a genuine control point, so check the index
  // before the call.
  return i >= 0 && i < mPoints.length() ? mPoints[i] : OvGePoint3d::kOrigin;
}

OvGeNurbCurve3d& OvGeNurbCurve3d::setControlPointAt(int i, const OvGePoint3d& point) {
  if (i >= 0 && i < mPoints.length()) mPoints[i] = point;
  return *this;
}

double OvGeNurbCurve3d::weightAt(int i) const { return i >= 0 && i < mWeights.length() ? mWeights[i] : 1.0; }

OvGeNurbCurve3d& OvGeNurbCurve3d::setWeightAt(int i, double weight) {
  // Only an existing, positive weight is replaced. Curves that store no weights stay that way, and
  // the caller gets no sign that the request was ignored.
  if (i >= 0 && i < mWeights.length() && weight > 0.0) mWeights[i] = weight;
  return *this;
}

void OvGeNurbCurve3d::getDefinitionData(int& degree, bool& rational, bool& periodic, OvGeKnotVector& knots,
                                        OvArray<OvGePoint3d>& controlPoints, OvArray<double>& weights) const {
  // The arrays are handed over as stored, so a curve that keeps no weights returns an empty weight
  // array and not a row of ones.
  degree = mDegree;
  rational = isRational();
  periodic = mPeriodic;
  knots = mKnots;
  controlPoints = mPoints;
  weights = mWeights;
}

bool OvGeNurbCurve3d::hardTrimByParams(double newStart, double newEnd) {
  if (!isValid()) return false;
  OvArray<double> knots;
  // Knots and points are copied first; the members change only after trimNurbs has succeeded.
  for (int i = 0; i < mKnots.length(); ++i) knots.append(mKnots[i]);
  OvArray<Homog> points;
  for (int i = 0; i < mPoints.length(); ++i) points.append(toHomog(mPoints[i], weightAt(i)));
  if (!ge_internal::trimNurbs(mDegree, knots, points, newStart, newEnd, mKnots.tolerance())) return false;
  mKnots.set(knots.length(), knots.asArrayPtr(), mKnots.tolerance());
  // Noted before mWeights is cleared, so that a curve without weights does not gain a list of them
  // from the trim.
  const bool rational = isRational();
  mPoints.setLogicalLength(0);
  mWeights.setLogicalLength(0);
  for (const Homog& h : points) {
    // The trimmed points carry their weights multiplied in, so they are divided out again before
    // storing.
    mPoints.append(fromHomog(h));
    if (rational) mWeights.append(h.w);
  }
  return true;
}

void OvGeNurbCurve3d::breakParams(const OvGeInterval& range, OvArray<double>& params) const {
  params.setLogicalLength(0);
  params.append(range.lowerBound());
  // The distinct knots inside the range split it into polynomial pieces.
  for (int i = 0; i < mKnots.length(); ++i) {
    const double knot = mKnots[i];
    // Comparing with the last entry skips repeated knots, so no piece has zero length inside the
    // range. Knots 0 0 1 1 3 3 over [0.5, 3] give 0.5, 1, 3.
    if (knot > range.lowerBound() && knot < range.upperBound() && knot > params.last()) params.append(knot);
  }
  params.append(range.upperBound());
}
