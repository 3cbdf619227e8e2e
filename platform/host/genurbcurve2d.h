// OvGeNurbCurve2d: a non-uniform rational B-spline curve in the plane, evaluated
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

#include "host/gecurve2d.h"
#include "host/geknotvector.h"
#include "host/ovarray.h"

class OvGeCircArc2d;
class OvGeLineSeg2d;

class OvGeNurbCurve2d : public OvGeCurve2d {
 public:
  OvGeNurbCurve2d() = default;  // empty
  OvGeNurbCurve2d(int degree, const OvGeKnotVector& knots, const OvArray<OvGePoint2d>& controlPoints,
                  bool isPeriodic = false);
  OvGeNurbCurve2d(int degree, const OvGeKnotVector& knots, const OvArray<OvGePoint2d>& controlPoints,
                  const OvArray<double>& weights, bool isPeriodic = false);
  // Exact conversions: a segment as degree 1 over [0, 1]; a circular arc as
  // a rational quadratic in pieces of at most a quarter turn, with knots at
  // the arc's angle parameters of the piece ends.
  explicit OvGeNurbCurve2d(const OvGeLineSeg2d& segment);
  explicit OvGeNurbCurve2d(const OvGeCircArc2d& arc);

  OvGeNurbCurve2d& set(int degree, const OvGeKnotVector& knots, const OvArray<OvGePoint2d>& controlPoints,
                       const OvArray<double>& weights, bool isPeriodic = false);

  OvGe::EntityId type() const override { return OvGe::kNurbCurve2d; }
  bool isKindOf(OvGe::EntityId id) const override { return id == OvGe::kSplineEnt2d || OvGeCurve2d::isKindOf(id); }
  OvGeNurbCurve2d* copy() const override { return new OvGeNurbCurve2d(*this); }
  // Affine matrices: the control points follow the matrix.
  OvGeNurbCurve2d& transformBy(const OvGeMatrix2d& m) override;
  // Reverses the control points and weights and mirrors the knots within
  // the same interval.
  OvGeNurbCurve2d& reverseParam() override;
  using OvGeCurve2d::getInterval;
  void getInterval(OvGeInterval& interval) const override;
  OvGePoint2d evalPoint(double param) const override;
  OvGeVector2d evalDerivative(double param) const override;
  bool isPeriodic(double& period) const override;

  bool isValid() const { return mDegree > 0; }
  int degree() const { return mDegree; }
  int order() const { return mDegree + 1; }
  bool isRational() const { return !mWeights.isEmpty(); }
  double startParam() const;
  double endParam() const;
  int numKnots() const { return mKnots.length(); }
  const OvGeKnotVector& knots() const { return mKnots; }
  double knotAt(int i) const;
  int numControlPoints() const { return mPoints.length(); }
  // Out-of-range indexes give the origin, and weight 1, and change nothing.
  OvGePoint2d controlPointAt(int i) const;
  OvGeNurbCurve2d& setControlPointAt(int i, const OvGePoint2d& point);
  int numWeights() const { return mWeights.length(); }
  double weightAt(int i) const;
  // A weight that is not positive is refused.
  OvGeNurbCurve2d& setWeightAt(int i, double weight);
  void getDefinitionData(int& degree, bool& rational, bool& periodic, OvGeKnotVector& knots,
                         OvArray<OvGePoint2d>& controlPoints, OvArray<double>& weights) const;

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
  OvArray<OvGePoint2d> mPoints;
  OvArray<double> mWeights;
};
