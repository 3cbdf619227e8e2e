// OvGeNurbSurface: a tensor-product NURB surface: control points (i along u,
// j along v, point i * numV + j), optional weights, and a full knot vector
// per direction (count + degree + 1 knots). Each direction carries property
// bits: 1 open, 2 closed, 4 periodic, 8 rational, and where it shrinks to a
// point 16 no pole, 32 a pole at the start, 64 at the end, 128 at both ends.
// A periodic direction is held in its clamped form over one period; the
// surface is evaluated the same way whatever its bits say.
#pragma once

#include "host/geknotvector.h"
#include "host/gesurface.h"
#include "host/ovarray.h"

class OvGeNurbSurface : public OvGeSurface {
 public:
  enum Properties {
    kOpen = 1,
    kClosed = 2,
    kPeriodic = 4,
    kRational = 8,
    kNoPoles = 16,
    kPoleAtMin = 32,
    kPoleAtMax = 64,
    kPoleAtBoth = 128,
  };

  OvGeNurbSurface() = default;  // empty: no control points
  OvGeNurbSurface(int degreeU, int degreeV, int propsU, int propsV, int numU, int numV,
                  const OvGePoint3d controlPoints[], const double weights[], const OvGeKnotVector& uKnots,
                  const OvGeKnotVector& vKnots, const OvGeTol& tol = OvGeContext::gTol);
  // Replaces the definition; false, the surface left as it was, for data
  // that do not make a surface (degrees, counts, knots or weights).
  bool set(int degreeU, int degreeV, int propsU, int propsV, int numU, int numV, const OvGePoint3d controlPoints[],
           const double weights[], const OvGeKnotVector& uKnots, const OvGeKnotVector& vKnots,
           const OvGeTol& tol = OvGeContext::gTol);

  OvGe::EntityId type() const override { return OvGe::kNurbSurface; }
  OvGeNurbSurface* copy() const override { return new OvGeNurbSurface(*this); }
  // Affine matrices: the control points follow the matrix.
  OvGeNurbSurface& transformBy(const OvGeMatrix3d& m) override;

  OvGePoint3d evalPoint(const OvGePoint2d& param) const override;
  // Nearest by sampling each knot span and refining the best sample.
  OvGePoint2d paramOf(const OvGePoint3d& point, const OvGeTol& tol = OvGeContext::gTol) const override;
  void getEnvelope(OvGeInterval& u, OvGeInterval& v) const override;

  bool isEmpty() const { return mPoints.isEmpty(); }
  int degreeInU() const { return mDegreeU; }
  int degreeInV() const { return mDegreeV; }
  int numControlPointsInU() const { return mNumU; }
  int numControlPointsInV() const { return mNumV; }
  int propertiesInU() const { return mPropsU; }
  int propertiesInV() const { return mPropsV; }
  bool isRationalInU() const { return (mPropsU & kRational) != 0; }
  bool isRationalInV() const { return (mPropsV & kRational) != 0; }
  OvGePoint3d controlPointAt(int i, int j) const { return mPoints[i * mNumV + j]; }
  // 1 for a surface without weights.
  double weightAt(int i, int j) const { return mWeights.isEmpty() ? 1.0 : mWeights[i * mNumV + j]; }
  const OvGeKnotVector& uKnots() const { return mUKnots; }
  const OvGeKnotVector& vKnots() const { return mVKnots; }

 private:
  int mDegreeU = 0, mDegreeV = 0, mPropsU = 0, mPropsV = 0, mNumU = 0, mNumV = 0;
  OvArray<OvGePoint3d> mPoints;
  OvArray<double> mWeights;
  OvGeKnotVector mUKnots, mVKnots;
};
