// OvGeEllipArc3d: an elliptical arc in space. The parameter is the ellipse's
// angle parameter t: point(t) = center + majorRadius * cos t * majorAxis +
// minorRadius * sin t * minorAxis, with unit perpendicular axes; the normal
// is majorAxis x minorAxis. The interval is [startAng, endAng], startAng <=
// endAng.
#pragma once

#include "host/gecurve3d.h"

class OvGeCircArc3d;

class OvGeEllipArc3d : public OvGeCurve3d {
 public:
  OvGeEllipArc3d() = default;  // the unit circle about the origin in the XY plane
  explicit OvGeEllipArc3d(const OvGeCircArc3d& arc);
  OvGeEllipArc3d(const OvGePoint3d& center, const OvGeVector3d& majorAxis, const OvGeVector3d& minorAxis,
                 double majorRadius, double minorRadius);
  OvGeEllipArc3d(const OvGePoint3d& center, const OvGeVector3d& majorAxis, const OvGeVector3d& minorAxis,
                 double majorRadius, double minorRadius, double startAngle, double endAngle);

  // Axes that are zero or not perpendicular leave the arc unchanged.
  OvGeEllipArc3d& set(const OvGePoint3d& center, const OvGeVector3d& majorAxis, const OvGeVector3d& minorAxis,
                      double majorRadius, double minorRadius);
  OvGeEllipArc3d& set(const OvGePoint3d& center, const OvGeVector3d& majorAxis, const OvGeVector3d& minorAxis,
                      double majorRadius, double minorRadius, double startAngle, double endAngle);
  OvGeEllipArc3d& set(const OvGeCircArc3d& arc);

  OvGe::EntityId type() const override { return OvGe::kEllipArc3d; }
  OvGeEllipArc3d* copy() const override { return new OvGeEllipArc3d(*this); }
  // Any affine matrix: the image is an ellipse again, with the principal
  // axes of the transformed conjugate diameters and the angles shifted to
  // keep every point's image.
  OvGeEllipArc3d& transformBy(const OvGeMatrix3d& m) override;
  OvGeEllipArc3d& reverseParam() override;
  using OvGeCurve3d::getInterval;
  void getInterval(OvGeInterval& interval) const override;
  // The angles of a bounded interval.
  bool setInterval(const OvGeInterval& interval) override;
  OvGePoint3d evalPoint(double param) const override;
  OvGeVector3d evalDerivative(double param) const override;
  bool isClosed(const OvGeTol& tol = OvGeContext::gTol) const override;
  bool isPeriodic(double& period) const override;

  OvGePoint3d center() const { return mCenter; }
  OvGeVector3d majorAxis() const { return mMajorAxis; }
  OvGeVector3d minorAxis() const { return mMinorAxis; }
  OvGeVector3d normal() const { return mMajorAxis.crossProduct(mMinorAxis); }
  double majorRadius() const { return mMajorRadius; }
  double minorRadius() const { return mMinorRadius; }
  double startAng() const { return mStartAng; }
  double endAng() const { return mEndAng; }
  OvGePoint3d startPoint() const { return evalPoint(mStartAng); }
  OvGePoint3d endPoint() const { return evalPoint(mEndAng); }
  OvGeEllipArc3d& setAngles(double startAngle, double endAngle);

 private:
  OvGePoint3d mCenter;
  OvGeVector3d mMajorAxis{1.0, 0.0, 0.0};
  OvGeVector3d mMinorAxis{0.0, 1.0, 0.0};
  double mMajorRadius = 1.0;
  double mMinorRadius = 1.0;
  double mStartAng = 0.0;
  double mEndAng = 6.283185307179586;
};
