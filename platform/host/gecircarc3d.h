// OvGeCircArc3d: a circular arc in space, in the plane through its centre
// normal to its unit normal. The parameter is the angle from the reference
// vector, counter-clockwise about the normal: point(t) = center + radius *
// (cos t * ref + sin t * (normal x ref)). The interval is [startAng, endAng]
// with startAng <= endAng; a full circle runs over 2pi.
// A construction from degenerate input (collinear or coincident points, a
// zero normal) leaves the arc unchanged and reports it through the flag of
// the overloads that take one.
#pragma once

#include "host/gecurve3d.h"

class OvGeLinearEnt3d;
class OvGePlane;

class OvGeCircArc3d : public OvGeCurve3d {
 public:
  OvGeCircArc3d() = default;  // the unit circle about the origin in the XY plane
  OvGeCircArc3d(const OvGePoint3d& center, const OvGeVector3d& normal, double radius);
  OvGeCircArc3d(const OvGePoint3d& center, const OvGeVector3d& normal, const OvGeVector3d& refVec, double radius,
                double startAngle, double endAngle);
  // Through three points, from start over point to end.
  OvGeCircArc3d(const OvGePoint3d& start, const OvGePoint3d& point, const OvGePoint3d& end);

  OvGeCircArc3d& set(const OvGePoint3d& center, const OvGeVector3d& normal, double radius);
  OvGeCircArc3d& set(const OvGePoint3d& center, const OvGeVector3d& normal, const OvGeVector3d& refVec, double radius,
                     double startAngle, double endAngle);
  OvGeCircArc3d& set(const OvGePoint3d& start, const OvGePoint3d& point, const OvGePoint3d& end);
  OvGeCircArc3d& set(const OvGePoint3d& start, const OvGePoint3d& point, const OvGePoint3d& end,
                     OvGe::ErrorCondition& flag);

  OvGe::EntityId type() const override { return OvGe::kCircArc3d; }
  OvGeCircArc3d* copy() const override { return new OvGeCircArc3d(*this); }
  // A matrix that keeps angles keeps the arc exact (a mirroring one flips the
  // normal); others move the centre and scale the radius by scale().
  OvGeCircArc3d& transformBy(const OvGeMatrix3d& m) override;
  OvGeCircArc3d& reverseParam() override;
  using OvGeCurve3d::getInterval;
  void getInterval(OvGeInterval& interval) const override;
  // The angles of a bounded interval.
  bool setInterval(const OvGeInterval& interval) override;
  OvGePoint3d evalPoint(double param) const override;
  OvGeVector3d evalDerivative(double param) const override;
  bool isClosed(const OvGeTol& tol = OvGeContext::gTol) const override;
  bool isPeriodic(double& period) const override;
  OvGePoint3d closestPointTo(const OvGePoint3d& point, const OvGeTol& tol = OvGeContext::gTol) const override;
  double paramOf(const OvGePoint3d& point, const OvGeTol& tol = OvGeContext::gTol) const override;
  double length(double fromParam, double toParam, double tol = OvGeContext::gTol.equalPoint()) const override;
  double paramAtLength(double datumParam, double length, bool posParamDir = true,
                       double tol = OvGeContext::gTol.equalPoint()) const override;

  OvGePoint3d center() const { return mCenter; }
  OvGeVector3d normal() const { return mNormal; }
  OvGeVector3d refVec() const { return mRefVec; }
  double radius() const { return mRadius; }
  double startAng() const { return mStartAng; }
  double endAng() const { return mEndAng; }
  OvGePoint3d startPoint() const { return evalPoint(mStartAng); }
  OvGePoint3d endPoint() const { return evalPoint(mEndAng); }
  OvGePlane getPlane() const;
  OvGeCircArc3d& setCenter(const OvGePoint3d& center);
  OvGeCircArc3d& setRadius(double radius);
  OvGeCircArc3d& setAngles(double startAngle, double endAngle);
  // A normal and reference vector that are zero or not perpendicular leave
  // the arc unchanged.
  OvGeCircArc3d& setAxes(const OvGeVector3d& normal, const OvGeVector3d& refVec);

  // Points common to the arc and a line or segment: intn is 0, 1 or 2; a line
  // in the arc's plane is cut against the circle (tangent within
  // equalPoint() gives one point), a line crossing the plane meets it in at
  // most one point.
  bool intersectWith(const OvGeLinearEnt3d& line, int& intn, OvGePoint3d& p1, OvGePoint3d& p2,
                     const OvGeTol& tol = OvGeContext::gTol) const;
  // Points common to two coplanar arcs; arcs on one circle give false.
  bool intersectWith(const OvGeCircArc3d& arc, int& intn, OvGePoint3d& p1, OvGePoint3d& p2,
                     const OvGeTol& tol = OvGeContext::gTol) const;
  // Where the arc and the line cross when seen along projDir: the points on
  // the arc and the matching points on the line.
  bool projIntersectWith(const OvGeLinearEnt3d& line, const OvGeVector3d& projDir, int& intn, OvGePoint3d& pointOnArc1,
                         OvGePoint3d& pointOnArc2, OvGePoint3d& pointOnLine1, OvGePoint3d& pointOnLine2,
                         const OvGeTol& tol = OvGeContext::gTol) const;

 protected:
  OvGeBoundBlock3d boundBlockOf(const OvGeInterval& range) const override;

 private:
  // The angle of a point about the centre, in [0, 2pi).
  double angleOf(const OvGePoint3d& point) const;
  bool onArc(const OvGePoint3d& point, const OvGeTol& tol) const;

  OvGePoint3d mCenter;
  OvGeVector3d mNormal{0.0, 0.0, 1.0};
  OvGeVector3d mRefVec{1.0, 0.0, 0.0};
  double mRadius = 1.0;
  double mStartAng = 0.0;
  double mEndAng = 6.283185307179586;
};
