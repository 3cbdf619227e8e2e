// OvGeLine3d: an unbounded 3D line, point + t * vector.
#pragma once

#include "host/gelinearent3d.h"

// A concrete straight 3D curve that adds no data of its own; positions come from the inherited
// point and vector through the base's evalPoint().
class OvGeLine3d : public OvGeLinearEnt3d {
 public:
  OvGeLine3d() = default;  // the x axis
  OvGeLine3d(const OvGePoint3d& point, const OvGeVector3d& vector) : OvGeLinearEnt3d(point, vector) {}
  // Parameter 0 falls on point1 and 1 on point2; equal points leave a zero vector, for which
  // direction() is zero too.
  OvGeLine3d(const OvGePoint3d& point1, const OvGePoint3d& point2) : OvGeLinearEnt3d(point1, point2 - point1) {}

  OvGeLine3d& set(const OvGePoint3d& point, const OvGeVector3d& vector);
  OvGeLine3d& set(const OvGePoint3d& point1, const OvGePoint3d& point2);

  OvGe::EntityId type() const override { return OvGe::kLine3d; }
  OvGeLine3d* copy() const override { return new OvGeLine3d(*this); }
  using OvGeCurve3d::getInterval;
  void getInterval(OvGeInterval& interval) const override;
};
