// OvGeCircArc2d: a circular arc in the plane. The parameter is the angle,
// measured from the reference vector in the arc's own sense (counter-clockwise,
// or clockwise for a clockwise arc): point(t) = center + radius * (cos t * ref
// + sin t * perp), perp being ref turned a quarter in that sense. The
// interval is [startAng, endAng] with startAng <= endAng; a full circle runs
// over 2pi.
// A construction from degenerate input (collinear or coincident points, a
// zero chord) leaves the arc unchanged and reports it through the flag of the
// overloads that take one.
#pragma once

#include "host/gecurve2d.h"

class OvGeLinearEnt2d;

class OvGeCircArc2d : public OvGeCurve2d {
 public:
  OvGeCircArc2d() = default;  // the unit circle about the origin
  OvGeCircArc2d(const OvGePoint2d& center, double radius);
  OvGeCircArc2d(const OvGePoint2d& center, double radius, double startAngle, double endAngle,
                const OvGeVector2d& refVec = OvGeVector2d::kXAxis, bool isClockWise = false);
  // Through three points, from start over point to end.
  OvGeCircArc2d(const OvGePoint2d& start, const OvGePoint2d& point, const OvGePoint2d& end);
  // From start to end with a bulge: with bulgeFlag true the bulge is the
  // largest distance between arc and chord, otherwise the tangent of a
  // quarter of the included angle. Positive bulges turn counter-clockwise.
  OvGeCircArc2d(const OvGePoint2d& start, const OvGePoint2d& end, double bulge, bool bulgeFlag = true);

  OvGeCircArc2d& set(const OvGePoint2d& center, double radius);
  OvGeCircArc2d& set(const OvGePoint2d& center, double radius, double startAngle, double endAngle,
                     const OvGeVector2d& refVec = OvGeVector2d::kXAxis, bool isClockWise = false);
  OvGeCircArc2d& set(const OvGePoint2d& start, const OvGePoint2d& point, const OvGePoint2d& end);
  OvGeCircArc2d& set(const OvGePoint2d& start, const OvGePoint2d& point, const OvGePoint2d& end,
                     OvGe::ErrorCondition& flag);
  OvGeCircArc2d& set(const OvGePoint2d& start, const OvGePoint2d& end, double bulge, bool bulgeFlag = true);
  OvGeCircArc2d& set(const OvGePoint2d& start, const OvGePoint2d& end, double bulge, bool bulgeFlag,
                     OvGe::ErrorCondition& flag);

  OvGe::EntityId type() const override { return OvGe::kCircArc2d; }
  OvGeCircArc2d* copy() const override { return new OvGeCircArc2d(*this); }
  // A conformal matrix keeps the arc exact (a mirroring one flips its sense);
  // other matrices keep only centre and radius scaled by the matrix's scale.
  OvGeCircArc2d& transformBy(const OvGeMatrix2d& m) override;
  OvGeCircArc2d& reverseParam() override;
  using OvGeCurve2d::getInterval;
  void getInterval(OvGeInterval& interval) const override;
  OvGePoint2d evalPoint(double param) const override;
  OvGeVector2d evalDerivative(double param) const override;
  bool isClosed(const OvGeTol& tol = OvGeContext::gTol) const override;
  bool isPeriodic(double& period) const override;
  OvGePoint2d closestPointTo(const OvGePoint2d& point, const OvGeTol& tol = OvGeContext::gTol) const override;
  double paramOf(const OvGePoint2d& point, const OvGeTol& tol = OvGeContext::gTol) const override;
  double length(double fromParam, double toParam, double tol = OvGeContext::gTol.equalPoint()) const override;
  double paramAtLength(double datumParam, double length, bool posParamDir = true,
                       double tol = OvGeContext::gTol.equalPoint()) const override;

  OvGePoint2d center() const { return mCenter; }
  double radius() const { return mRadius; }
  double startAng() const { return mStartAng; }
  double endAng() const { return mEndAng; }
  OvGeVector2d refVec() const { return mRefVec; }
  bool isClockWise() const { return mClockWise; }
  OvGePoint2d startPoint() const { return evalPoint(mStartAng); }
  OvGePoint2d endPoint() const { return evalPoint(mEndAng); }
  OvGeCircArc2d& setCenter(const OvGePoint2d& center);
  OvGeCircArc2d& setRadius(double radius);
  OvGeCircArc2d& setAngles(double startAngle, double endAngle);
  OvGeCircArc2d& setRefVec(const OvGeVector2d& refVec);

  // Points common to the arc and a line or segment: intn is 0, 1 (tangent
  // within equalPoint()) or 2; false when there is none.
  bool intersectWith(const OvGeLinearEnt2d& line, int& intn, OvGePoint2d& p1, OvGePoint2d& p2,
                     const OvGeTol& tol = OvGeContext::gTol) const;
  // Points common to two arcs; arcs on one circle give false.
  bool intersectWith(const OvGeCircArc2d& arc, int& intn, OvGePoint2d& p1, OvGePoint2d& p2,
                     const OvGeTol& tol = OvGeContext::gTol) const;

 protected:
  OvGeBoundBlock2d boundBlockOf(const OvGeInterval& range) const override;

 private:
  OvGeVector2d perp() const;
  // The angle of a point about the centre in the arc's sense, in [0, 2pi).
  double angleOf(const OvGePoint2d& point) const;
  bool onArc(const OvGePoint2d& point, const OvGeTol& tol) const;

  OvGePoint2d mCenter;
  double mRadius = 1.0;
  OvGeVector2d mRefVec{1.0, 0.0};
  double mStartAng = 0.0;
  double mEndAng = 6.283185307179586;
  bool mClockWise = false;
};
