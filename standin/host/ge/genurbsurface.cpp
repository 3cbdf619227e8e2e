// Tensor-product NURB surfaces over the NURBS engine of the curves: each
// point is de Boor along v on the rows of the u span, then along u.
#include "host/genurbsurface.h"

#include <cmath>
#include <limits>
#include <vector>

#include "host/gematrix3d.h"
#include "standin/host/ge/genurbs.h"

using ge_internal::Homog;

// The result of set is dropped here, so refused data raise no error and leave the members as they
// were initialised.
OvGeNurbSurface::OvGeNurbSurface(int degreeU, int degreeV, int propsU, int propsV, int numU, int numV,
                                 const OvGePoint3d controlPoints[], const double weights[],
                                 const OvGeKnotVector& uKnots, const OvGeKnotVector& vKnots, const OvGeTol& tol) {
  set(degreeU, degreeV, propsU, propsV, numU, numV, controlPoints, weights, uKnots, vKnots, tol);
}

// Each check comes before the first assignment, so a false return leaves the surface exactly as it
// was. The control net is read with v running fastest: point (i, j) sits at i * numV + j.
bool OvGeNurbSurface::set(int degreeU, int degreeV, int propsU, int propsV, int numU, int numV,
                          const OvGePoint3d controlPoints[], const double weights[], const OvGeKnotVector& uKnots,
                          const OvGeKnotVector& vKnots, const OvGeTol&) {
  if (controlPoints == nullptr || numU < 1 || numV < 1) return false;
  const int n = numU * numV;
  // Each direction needs its own knot count, for example 3 + 2 + 1 = 6 knots for three points of
  // degree 2. No weights are passed because validNurbs would expect one per point of a single
  // direction, while the net has numU * numV of them.
  if (!ge_internal::validNurbs(degreeU, uKnots.asArrayPtr(), uKnots.length(), numU, nullptr, 0) ||
      !ge_internal::validNurbs(degreeV, vKnots.asArrayPtr(), vKnots.length(), numV, nullptr, 0))
    return false;
  // Positive weights keep the blended w above zero, which evalPoint divides by.
  if (weights != nullptr)
    for (int i = 0; i < n; ++i)
      if (!std::isfinite(weights[i]) || weights[i] <= 0) return false;
  mDegreeU = degreeU;
  mDegreeV = degreeV;
  mPropsU = propsU;
  mPropsV = propsV;
  mNumU = numU;
  mNumV = numV;
  mPoints.setLogicalLength(0);
  // Clearing the weights even when none are given turns a formerly rational surface into a plain
  // one.
  mWeights.setLogicalLength(0);
  for (int i = 0; i < n; ++i) mPoints.append(controlPoints[i]);
  if (weights != nullptr)
    for (int i = 0; i < n; ++i) mWeights.append(weights[i]);
  mUKnots = uKnots;
  mVKnots = vKnots;
  return true;
}

OvGeNurbSurface& OvGeNurbSurface::transformBy(const OvGeMatrix3d& m) {
  // Moving the control points alone is enough for an affine map: the weighted basis functions sum
  // to one, so each surface point moves with them and keeps its parameters.
  for (int i = 0; i < mPoints.length(); ++i) mPoints[i].transformBy(m);
  return *this;
}

// Parameters outside the envelope are clamped to its edge. On a quarter cylinder with middle
// weight 0.7071, (0.5, 0.5) gives the homogeneous point (0.6036, 0.6036, 0.8536, 0.8536), which
// divides to (0.7071, 0.7071, 1).
OvGePoint3d OvGeNurbSurface::evalPoint(const OvGePoint2d& param) const {
  if (isEmpty()) return OvGePoint3d();
  const double* ku = mUKnots.asArrayPtr();
  const double* kv = mVKnots.asArrayPtr();
  const double u = ge_internal::clampToInterval(mDegreeU, ku, mNumU, param.x);
  const double v = ge_internal::clampToInterval(mDegreeV, kv, mNumV, param.y);
  const int su = ge_internal::findSpan(mDegreeU, ku, mNumU, u);
  const int sv = ge_internal::findSpan(mDegreeV, kv, mNumV, v);
  std::vector<Homog> rows(mDegreeU + 1), column(mDegreeV + 1);
  for (int a = 0; a <= mDegreeU; ++a) {
    // Only the degree + 1 rows ending at the span index affect the point, so a = 0 maps to row su
    // - mDegreeU.
    const int i = su - mDegreeU + a;
    for (int b = 0; b <= mDegreeV; ++b) {
      const int j = sv - mDegreeV + b;
      const OvGePoint3d& p = mPoints[i * mNumV + j];
      const double w = weightAt(i, j);
      // The coordinates carry their weight, so the linear blends in deBoor act on x, y, z and w
      // alike.
      column[b] = Homog{p.x * w, p.y * w, p.z * w, w};
    }
    Homog derivative;
    // deBoor uses up the column, which is refilled for each row. Its derivative is not needed
    // here.
    ge_internal::deBoor(mDegreeV, kv, sv, v, column.data(), rows[a], derivative);
  }
  Homog point, derivative;
  ge_internal::deBoor(mDegreeU, ku, su, u, rows.data(), point, derivative);
  // The division waits until both directions are blended. Dividing each row earlier would lose its
  // weight in the u step.
  return OvGePoint3d(point.x / point.w, point.y / point.w, point.z / point.w);
}

void OvGeNurbSurface::getEnvelope(OvGeInterval& u, OvGeInterval& v) const {
  if (isEmpty()) {
    u = OvGeInterval();
    v = OvGeInterval();
    return;
  }
  // The interval runs from knot[degree] to knot[numPoints], the same limits clampToInterval uses:
  // knots 0 0 0 1 1 1 with degree 2 and three points give [0, 1].
  u = OvGeInterval(mUKnots[mDegreeU], mUKnots[mNumU]);
  v = OvGeInterval(mVKnots[mDegreeV], mVKnots[mNumV]);
}

// Finds the nearest sample by search, not by solving. A parameter comes back even for a point far
// off the surface, so a caller that needs a hit must compare evalPoint of the result with the
// point.
OvGePoint2d OvGeNurbSurface::paramOf(const OvGePoint3d& point, const OvGeTol&) const {
  if (isEmpty()) return OvGePoint2d();
  OvGeInterval ru, rv;
  getEnvelope(ru, rv);
  // Samples over a grid finer than the knot spans, then shrinking boxes round
  // the best sample.
  const int nu = 8 * (mNumU + 1), nv = 8 * (mNumV + 1);
  // A net of 3 by 2 points gives 32 by 24 steps, hence 33 * 25 = 825 samples including both ends.
  double du = ru.length() / nu, dv = rv.length() / nv;
  OvGePoint2d best(ru.lowerBound(), rv.lowerBound());
  double bestDistance = std::numeric_limits<double>::infinity();
  for (int i = 0; i <= nu; ++i)
    for (int j = 0; j <= nv; ++j) {
      const OvGePoint2d uv(ru.lowerBound() + i * du, rv.lowerBound() + j * dv);
      const double d = evalPoint(uv).distanceTo(point);
      if (d < bestDistance) bestDistance = d, best = uv;
    }
  // evalPoint clamps by itself, but the returned parameters must lie in the envelope too.
  const auto clamp = [](double x, const OvGeInterval& r) {
    return x < r.lowerBound() ? r.lowerBound() : x > r.upperBound() ? r.upperBound() : x;
  };
  for (int round = 0; round < 60; ++round) {
    // The centre is a copy because best may change during the round, and the 5 by 5 box must stay
    // in place until all its samples are tried.
    OvGePoint2d centre = best;
    for (int i = -2; i <= 2; ++i)
      for (int j = -2; j <= 2; ++j) {
        const OvGePoint2d uv(clamp(centre.x + i * du / 2, ru), clamp(centre.y + j * dv / 2, rv));
        const double d = evalPoint(uv).distanceTo(point);
        if (d < bestDistance) bestDistance = d, best = uv;
      }
    // The box reaches one du and dv to each side, then halves. After 60 rounds the steps are far
    // below what a double resolves near 1.
    du /= 2;
    dv /= 2;
  }
  return best;
}
