/*
 * Implements a spline entity as a layer over one owned NURBS curve, with the closed flag kept
 * beside it. The constructor checks its data first and leaves the curve null when the check fails,
 * so methods that read the curve test for null before using it. Parameter and point queries go
 * straight to the curve, while extents come from sampling it span by span. A helper at the end
 * builds a clamped, non-rational spline from control points alone and goes through the same check.
 */
#include "host/dbspline.h"

#include <cmath>

#include "host/dbextents.h"
#include "host/geknotvector.h"
#include "host/gematrix3d.h"
#include "host/genurbcurve3d.h"
#include "standin/host/db/dbclass.h"
#include "standin/host/db/entities/dbgeom.h"

STANDIN_DB_CONS_MEMBERS(OvDbSpline, OvDbCurve, u"SPLINE")

namespace {

constexpr int kSamplesPerSpan = 64;

// Checks counts before values, so the indexing below stays in range: degree 2 with 3 points needs
// exactly 6 knots. Weights are looked at only for a rational curve.
bool validNurbs(int degree, bool rational, const OvGePoint3dArray& points, const OvArray<double>& knots,
                const OvArray<double>& weights) {
  if (degree < 1 || points.length() < degree + 1 || knots.length() != points.length() + degree + 1) return false;
  for (int i = 1; i < knots.length(); ++i) {
    // Written as a negated comparison so that a NaN knot fails too; equal neighbours pass, since
    // repeated knots are legal.
    if (!(knots[i] >= knots[i - 1])) return false;
  }
  // Knots that are all equal would leave an empty parameter range.
  if (!(knots[knots.length() - 1] > knots[0])) return false;
  if (rational) {
    if (weights.length() != points.length()) return false;
    for (double w : weights) {
      if (!(w > 0)) return false;
    }
  }
  for (const OvGePoint3d& p : points) {
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) return false;
  }
  return true;
}

}  // namespace

OvDbSpline::OvDbSpline() = default;

// A constructor cannot return a status, so bad data shows only through isNull(); the closed flag
// is stored either way.
OvDbSpline::OvDbSpline(int degree, bool rational, bool closed, bool periodic, const OvGePoint3dArray& controlPoints,
                       const OvArray<double>& knots, const OvArray<double>& weights, double, double)
    : mClosed(closed) {
  if (!validNurbs(degree, rational, controlPoints, knots, weights)) return;
  const OvGeKnotVector knotVector(knots);
  mCurve = rational ? std::make_unique<OvGeNurbCurve3d>(degree, knotVector, controlPoints, weights, periodic)
                    : std::make_unique<OvGeNurbCurve3d>(degree, knotVector, controlPoints, periodic);
}

OvDbSpline::~OvDbSpline() = default;

bool OvDbSpline::isNull() const { return !mCurve; }
int OvDbSpline::degree() const { return mCurve ? mCurve->degree() : 0; }
bool OvDbSpline::isRational() const { return mCurve && mCurve->isRational(); }
int OvDbSpline::numControlPoints() const { return mCurve ? mCurve->numControlPoints() : 0; }

Vorn::ErrorStatus OvDbSpline::getControlPointAt(int index, OvGePoint3d& point) const {
  if (!mCurve || index < 0 || index >= mCurve->numControlPoints()) return Vorn::eInvalidIndex;
  point = mCurve->controlPointAt(index);
  return Vorn::eOK;
}

// Reports the flag given at construction; the end points are not compared.
bool OvDbSpline::isClosed() const { return mClosed; }

Vorn::ErrorStatus OvDbSpline::getStartParam(double& param) const {
  if (!mCurve) return Vorn::eNotApplicable;
  param = mCurve->startParam();
  return Vorn::eOK;
}

Vorn::ErrorStatus OvDbSpline::getEndParam(double& param) const {
  if (!mCurve) return Vorn::eNotApplicable;
  param = mCurve->endParam();
  return Vorn::eOK;
}

Vorn::ErrorStatus OvDbSpline::getStartPoint(OvGePoint3d& point) const {
  if (!mCurve) return Vorn::eNotApplicable;
  point = mCurve->startPoint();
  return Vorn::eOK;
}

Vorn::ErrorStatus OvDbSpline::getEndPoint(OvGePoint3d& point) const {
  if (!mCurve) return Vorn::eNotApplicable;
  point = mCurve->evalPoint(mCurve->endParam());
  return Vorn::eOK;
}

Vorn::ErrorStatus OvDbSpline::getPointAtParam(double param, OvGePoint3d& point) const {
  if (!mCurve) return Vorn::eNotApplicable;
  // Both ends of the range are accepted, and the negated form also turns away NaN.
  if (!(param >= mCurve->startParam() && param <= mCurve->endParam())) return Vorn::eInvalidInput;
  point = mCurve->evalPoint(param);
  return Vorn::eOK;
}

// Hands out a deep copy that the caller must delete; on failure the pointer is null.
Vorn::ErrorStatus OvDbSpline::getSpline(OvDbSpline*& spline) const {
  spline = nullptr;
  if (!mCurve) return Vorn::eNotApplicable;
  auto* copy = new OvDbSpline();
  copy->mCurve = std::make_unique<OvGeNurbCurve3d>(*mCurve);
  copy->mClosed = mClosed;
  spline = copy;
  return Vorn::eOK;
}

Vorn::ErrorStatus OvDbSpline::subTransformBy(const OvGeMatrix3d& transform) {
  if (mCurve) mCurve->transformBy(transform);
  return Vorn::eOK;
}

// The box is that of the sampled points. For knots 0 0 0 1 1 1 there is one span, sampled at k/64,
// so k = 32 evaluates parameter 0.5.
Vorn::ErrorStatus OvDbSpline::subGetGeomExtents(OvDbExtents& extents) const {
  if (!mCurve) return Vorn::eInvalidExtents;
  // The distinct knots inside the curve's range split it into its spans.
  OvArray<double> breaks;
  breaks.append(mCurve->startParam());
  for (int i = 0; i < mCurve->numKnots(); ++i) {
    const double knot = mCurve->knotAt(i);
    // Strict comparisons drop repeated knots and both ends: 0 0 0 1 2 2 2 gives breaks 0, 1, 2.
    if (knot > breaks.last() && knot < mCurve->endParam()) breaks.append(knot);
  }
  breaks.append(mCurve->endParam());
  for (int piece = 0; piece + 1 < breaks.length(); ++piece) {
    for (int k = 0; k < kSamplesPerSpan; ++k) {
      extents.addPoint(mCurve->evalPoint(breaks[piece] + (breaks[piece + 1] - breaks[piece]) * k / kSamplesPerSpan));
    }
  }
  // Each span stops one step short of its end because the next begins there, which leaves the last
  // end to add here.
  extents.addPoint(mCurve->evalPoint(mCurve->endParam()));
  return Vorn::eOK;
}

Vorn::ErrorStatus OvDbSpline::subGetOsnapPoints(OvDb::OsnapMode mode, int64_t, const OvGePoint3d& pickPoint,
                                                const OvGePoint3d&, const OvGeMatrix3d&, OvGePoint3dArray& snapPoints,
                                                OvDbIntArray&) const {
  // A null spline or an unhandled mode is no error; it just adds no points.
  if (!mCurve) return Vorn::eOK;
  if (mode == OvDb::kOsModeEnd) {
    snapPoints.append(mCurve->startPoint());
    snapPoints.append(mCurve->evalPoint(mCurve->endParam()));
  } else if (mode == OvDb::kOsModeNear) {
    snapPoints.append(mCurve->closestPointTo(pickPoint));
  }
  return Vorn::eOK;
}

// Repeats each end knot degree + 1 times so the curve starts and ends on the outer control points.
// Degree 2 with 5 points has 3 spans and knots 0 0 0 1 2 3 3 3. Passing closed sets only the flag
// and adds no closing point. The caller owns the result.
OvDbSpline* standin::host::db::clampedSpline(int degree, const OvGePoint3dArray& points, bool closed) {
  if (degree < 1 || points.length() < degree + 1) return nullptr;
  OvArray<double> knots;
  const int spans = points.length() - degree;
  for (int i = 0; i <= degree; ++i) knots.append(0.0);
  for (int i = 1; i < spans; ++i) knots.append(static_cast<double>(i));
  for (int i = 0; i <= degree; ++i) knots.append(static_cast<double>(spans));
  auto* spline = new OvDbSpline(degree, false, closed, false, points, knots, OvArray<double>());
  // Counts and knots are right by now, but a non-finite control point still gives a null spline.
  if (spline->isNull()) {
    delete spline;
    return nullptr;
  }
  return spline;
}
