// OvGeLine2d: an unbounded 2D line, point + t * vector.
#pragma once

#include "host/gelinearent2d.h"

// Gives the straight-curve base a concrete kind: the base holds the point and vector and evaluates
// them, while this class supplies construction, type, copying and the interval.
class OvGeLine2d : public OvGeLinearEnt2d {
 public:
  OvGeLine2d() = default;  // the x axis
  OvGeLine2d(const OvGePoint2d& point, const OvGeVector2d& vector) : OvGeLinearEnt2d(point, vector) {}
  // The vector is not normalized: (1, 2) and (4, 6) give (3, 4), so parameter 1 is point2.
  OvGeLine2d(const OvGePoint2d& point1, const OvGePoint2d& point2) : OvGeLinearEnt2d(point1, point2 - point1) {}

  OvGeLine2d& set(const OvGePoint2d& point, const OvGeVector2d& vector);
  OvGeLine2d& set(const OvGePoint2d& point1, const OvGePoint2d& point2);

  OvGe::EntityId type() const override { return OvGe::kLine2d; }
  OvGeLine2d* copy() const override { return new OvGeLine2d(*this); }
  using OvGeCurve2d::getInterval;
  void getInterval(OvGeInterval& interval) const override;
};
