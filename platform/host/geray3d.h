// OvGeRay3d: a 3D ray, point + t * vector for t from 0 on, unbounded above.
#pragma once

#include "host/gelinearent3d.h"

class OvGeRay3d : public OvGeLinearEnt3d {
 public:
  OvGeRay3d() = default;  // from the origin along x
  OvGeRay3d(const OvGePoint3d& point, const OvGeVector3d& vector) : OvGeLinearEnt3d(point, vector) {}
  OvGeRay3d(const OvGePoint3d& point1, const OvGePoint3d& point2) : OvGeLinearEnt3d(point1, point2 - point1) {}

  OvGeRay3d& set(const OvGePoint3d& point, const OvGeVector3d& vector);
  OvGeRay3d& set(const OvGePoint3d& point1, const OvGePoint3d& point2);

  OvGe::EntityId type() const override { return OvGe::kRay3d; }
  OvGeRay3d* copy() const override { return new OvGeRay3d(*this); }
  // Turns the ray round at its start point.
  OvGeRay3d& reverseParam() override;
  using OvGeCurve3d::getInterval;
  void getInterval(OvGeInterval& interval) const override;
};
