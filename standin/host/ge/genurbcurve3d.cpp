// OvGeNurbCurve3d: the exact conversions of circular and elliptical arcs and
// the higher derivatives; the rest is shared with OvGeNurbCurve2d
// (genurbcurve.inc).
#include "host/genurbcurve3d.h"

#include <algorithm>

#include "host/gecircarc3d.h"
#include "host/geellipArc3d.h"
#include "host/gelineseg3d.h"
#include "host/gematrix3d.h"
#include "standin/host/ge/gedim.h"

using Dim = ge_internal::Dim3;
#define GE_CLASS_NAME OvGeNurbCurve3d
#include "standin/host/ge/genurbcurve.inc"

OvGeNurbCurve3d::OvGeNurbCurve3d(const OvGeCircArc3d& arc) : OvGeNurbCurve3d(OvGeEllipArc3d(arc)) {}

OvGeNurbCurve3d::OvGeNurbCurve3d(const OvGeEllipArc3d& arc) {
  // The unit circle's rational quadratic mapped by the ellipse's affine frame
  // (a rational curve follows an affine map of its points).
  OvArray<double> knots;
  OvArray<Homog> unit;
  ge_internal::unitArcNurbs(arc.startAng(), arc.endAng(), knots, unit);
  const OvGeVector3d major = arc.majorAxis() * arc.majorRadius();
  const OvGeVector3d minor = arc.minorAxis() * arc.minorRadius();
  OvArray<OvGePoint3d> points;
  OvArray<double> weights;
  for (const Homog& h : unit) {
    points.append(arc.center() + major * h.x + minor * h.y);
    weights.append(h.w);
  }
  set(2, OvGeKnotVector(knots), points, weights);
}

OvGePoint3d OvGeNurbCurve3d::evalPoint(double param, int numDeriv, OvArray<OvGeVector3d>& derivatives) const {
  derivatives.setLogicalLength(0);
  if (!isValid()) return OvGePoint3d::kOrigin;
  numDeriv = std::max(numDeriv, 0);
  const double* k = mKnots.asArrayPtr();
  const int n = mPoints.length();
  const double t = ge_internal::clampToInterval(mDegree, k, n, param);
  const int span = ge_internal::findSpan(mDegree, k, n, t);
  Homog d[ge_internal::kMaxNurbsDegree + 1];
  for (int j = 0; j <= mDegree; ++j) {
    const int i = j + span - mDegree;
    d[j] = toHomog(mPoints[i], weightAt(i));
  }
  // Derivatives of the homogeneous curve A (zero past the degree), then of
  // C = A / w by Leibniz: C(k) = (A(k) - sum_i binom(k, i) w(i) C(k - i)) / w.
  OvArray<Homog> a;
  a.setLogicalLength(numDeriv + 1);
  for (Homog& h : a) h = {0.0, 0.0, 0.0, 0.0};
  ge_internal::deBoorDerivatives(mDegree, k, span, t, d, std::min(numDeriv, mDegree), a.asArrayPtr());
  OvArray<OvGeVector3d> c;
  for (int order = 0; order <= numDeriv; ++order) {
    OvGeVector3d v(a[order].x, a[order].y, a[order].z);
    double binom = 1.0;
    for (int i = 1; i <= order; ++i) {
      binom = binom * (order - i + 1) / i;
      v -= c[order - i] * (binom * a[i].w);
    }
    c.append(v / a[0].w);
  }
  for (int order = 1; order <= numDeriv; ++order) derivatives.append(c[order]);
  return OvGePoint3d::kOrigin + c[0];
}
