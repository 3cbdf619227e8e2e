// OvGeLineSeg3d: a bounded 3D line segment; parameter 0 at the start point,
// 1 at the end point.
#pragma once

#include "host/gelinearent3d.h"

// Reads the inherited vector as the whole run from start to end, which makes the parameter a
// fraction of the segment and not a distance.
class OvGeLineSeg3d : public OvGeLinearEnt3d {
 public:
  OvGeLineSeg3d() = default;  // from the origin to (1, 0, 0)
  // Equal points give a zero vector: every parameter then evaluates to start, and length() is 0.
  OvGeLineSeg3d(const OvGePoint3d& start, const OvGePoint3d& end) : OvGeLinearEnt3d(start, end - start) {}
  OvGeLineSeg3d(const OvGePoint3d& start, const OvGeVector3d& vector) : OvGeLinearEnt3d(start, vector) {}

  OvGeLineSeg3d& set(const OvGePoint3d& start, const OvGePoint3d& end);
  OvGeLineSeg3d& set(const OvGePoint3d& start, const OvGeVector3d& vector);

  OvGe::EntityId type() const override { return OvGe::kLineSeg3d; }
  OvGeLineSeg3d* copy() const override { return new OvGeLineSeg3d(*this); }
  using OvGeCurve3d::getInterval;
  void getInterval(OvGeInterval& interval) const override;

  OvGePoint3d startPoint() const { return mPoint; }
  // Rebuilt from start and offset, so rounding can make it differ slightly from the end point
  // passed in.
  OvGePoint3d endPoint() const { return mPoint + mVector; }
  OvGePoint3d midPoint() const { return mPoint + mVector * 0.5; }
  using OvGeLinearEnt3d::length;
  // A vector of (2, 3, 6) gives 7.
  double length() const { return mVector.length(); }
};
