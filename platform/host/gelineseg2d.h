// OvGeLineSeg2d: a bounded 2D line segment; parameter 0 at the start point,
// 1 at the end point.
#pragma once

#include "host/gelinearent2d.h"

// Keeps a segment as its start and the full offset to its end in the inherited point and vector,
// so end, middle and length are computed on each call and follow any change to those two.
class OvGeLineSeg2d : public OvGeLinearEnt2d {
 public:
  OvGeLineSeg2d() = default;  // from the origin to (1, 0)
  OvGeLineSeg2d(const OvGePoint2d& start, const OvGePoint2d& end) : OvGeLinearEnt2d(start, end - start) {}
  // The vector reaches to the end point and is not just a direction: start (1, 1) with (0, 5) ends
  // at (1, 6).
  OvGeLineSeg2d(const OvGePoint2d& start, const OvGeVector2d& vector) : OvGeLinearEnt2d(start, vector) {}

  OvGeLineSeg2d& set(const OvGePoint2d& start, const OvGePoint2d& end);
  OvGeLineSeg2d& set(const OvGePoint2d& start, const OvGeVector2d& vector);

  OvGe::EntityId type() const override { return OvGe::kLineSeg2d; }
  OvGeLineSeg2d* copy() const override { return new OvGeLineSeg2d(*this); }
  using OvGeCurve2d::getInterval;
  void getInterval(OvGeInterval& interval) const override;

  OvGePoint2d startPoint() const { return mPoint; }
  OvGePoint2d endPoint() const { return mPoint + mVector; }
  OvGePoint2d midPoint() const { return mPoint + mVector * 0.5; }
  using OvGeLinearEnt2d::length;
  // The using line above keeps the base's length between two parameters callable, which this
  // overload would otherwise hide.
  double length() const { return mVector.length(); }
};
