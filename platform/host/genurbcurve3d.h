// OvGeNurbCurve3d: a non-uniform rational B-spline curve in space, evaluated
// by de Boor's algorithm on weighted (homogeneous) control points.
//
// Definition: degree p >= 1, n >= p + 1 control points, n + p + 1
// non-decreasing knots, and either no weights (a polynomial spline) or n
// positive weights. The parameter interval is [knot(p), knot(n)]. A curve
// given data that break these rules is refused: it is left empty
// (isValid() false, no control points, an unbounded interval, evalPoint()
// the origin). The periodic flag is carried as given; the knots and control
// points are always the full (unwrapped) ones.
#pragma once

#include "host/gecurve3d.h"
#include "host/geknotvector.h"
#include "host/ovarray.h"

class OvGeCircArc3d;
class OvGeEllipArc3d;
class OvGeLineSeg3d;

class OvGeNurbCurve3d : public OvGeCurve3d {
 public:
  OvGeNurbCurve3d() = default;  // empty
  OvGeNurbCurve3d(int degree, const OvGeKnotVector& knots, const OvArray<OvGePoint3d>& controlPoints,
                  bool isPeriodic = false);
  OvGeNurbCurve3d(int degree, const OvGeKnotVector& knots, const OvArray<OvGePoint3d>& controlPoints,
                  const OvArray<double>& weights, bool isPeriodic = false);
  // Exact conversions: a segment as degree 1 over [0, 1]; circular and
  // elliptical arcs as rational quadratics in pieces of at most a quarter
  // turn, with knots at the arcs' angle parameters of the piece ends.
  explicit OvGeNurbCurve3d(const OvGeLineSeg3d& segment);
  explicit OvGeNurbCurve3d(const OvGeCircArc3d& arc);
  explicit OvGeNurbCurve3d(const OvGeEllipArc3d& arc);

  OvGeNurbCurve3d& set(int degree, const OvGeKnotVector& knots, const OvArray<OvGePoint3d>& controlPoints,
                       const OvArray<double>& weights, bool isPeriodic = false);

  OvGe::EntityId type() const override { return OvGe::kNurbCurve3d; }
  bool isKindOf(OvGe::EntityId id) const override { return id == OvGe::kSplineEnt3d || OvGeCurve3d::isKindOf(id); }
  OvGeNurbCurve3d* copy() const override { return new OvGeNurbCurve3d(*this); }
  // Affine matrices: the control points follow the matrix.
  OvGeNurbCurve3d& transformBy(const OvGeMatrix3d& m) override;
  // Reverses the control points and weights and mirrors the knots within
  // the same interval.
  OvGeNurbCurve3d& reverseParam() override;
  using OvGeCurve3d::getInterval;
  void getInterval(OvGeInterval& interval) const override;
  OvGePoint3d evalPoint(double param) const override;
  // The point and its first numDeriv derivatives (derivatives[0] is the
  // first); a negative count gives none.
  OvGePoint3d evalPoint(double param, int numDeriv, OvArray<OvGeVector3d>& derivatives) const;
  OvGeVector3d evalDerivative(double param) const override;
  bool isPeriodic(double& period) const override;

  bool isValid() const { return mDegree > 0; }
  int degree() const { return mDegree; }
  int order() const { return mDegree + 1; }
  bool isRational() const { return !mWeights.isEmpty(); }
  double startParam() const;
  double endParam() const;
  OvGePoint3d startPoint() const { return evalPoint(startParam()); }
  OvGePoint3d endPoint() const { return evalPoint(endParam()); }
  int numKnots() const { return mKnots.length(); }
  const OvGeKnotVector& knots() const { return mKnots; }
  double knotAt(int i) const;
  int numControlPoints() const { return mPoints.length(); }
  // Out-of-range indexes give the origin, and weight 1, and change nothing.
  OvGePoint3d controlPointAt(int i) const;
  OvGeNurbCurve3d& setControlPointAt(int i, const OvGePoint3d& point);
  int numWeights() const { return mWeights.length(); }
  double weightAt(int i) const;
  // A weight that is not positive is refused.
  OvGeNurbCurve3d& setWeightAt(int i, double weight);
  void getDefinitionData(int& degree, bool& rational, bool& periodic, OvGeKnotVector& knots,
                         OvArray<OvGePoint3d>& controlPoints, OvArray<double>& weights) const;

  // Cuts the curve to [newStart, newEnd] (inside its interval, newStart <
  // newEnd) by knot insertion; the shape over that range is unchanged.
  // Refused (curve unchanged, false) for a range outside the interval.
  bool hardTrimByParams(double newStart, double newEnd);

 protected:
  void breakParams(const OvGeInterval& range, OvArray<double>& params) const override;

 private:
  void clear();

  int mDegree = 0;
  bool mPeriodic = false;
  OvGeKnotVector mKnots;
  OvArray<OvGePoint3d> mPoints;
  OvArray<double> mWeights;
};
