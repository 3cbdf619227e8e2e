// OvGeLinearEnt3d: the base of the straight 3D curves. A linear entity is
// pointOnLine() + t * vector; lines are unbounded, segments run over [0, 1].
#pragma once

#include "host/gecurve3d.h"

class OvGePlane;

class OvGeLinearEnt3d : public OvGeCurve3d {
 public:
  bool isKindOf(OvGe::EntityId id) const override { return id == OvGe::kLinearEnt3d || OvGeCurve3d::isKindOf(id); }
  OvGeLinearEnt3d* copy() const override = 0;
  OvGeLinearEnt3d& transformBy(const OvGeMatrix3d& m) override;
  OvGeLinearEnt3d& reverseParam() override;

  OvGePoint3d evalPoint(double param) const override { return mPoint + mVector * param; }
  OvGeVector3d evalDerivative(double) const override { return mVector; }
  OvGePoint3d closestPointTo(const OvGePoint3d& point, const OvGeTol& tol = OvGeContext::gTol) const override;
  double paramOf(const OvGePoint3d& point, const OvGeTol& tol = OvGeContext::gTol) const override;
  double length(double fromParam, double toParam, double tol = OvGeContext::gTol.equalPoint()) const override;
  double paramAtLength(double datumParam, double length, bool posParamDir = true,
                       double tol = OvGeContext::gTol.equalPoint()) const override;

  OvGePoint3d pointOnLine() const { return mPoint; }
  // The unit direction (the zero vector for a degenerate entity).
  OvGeVector3d direction() const;

  bool isParallelTo(const OvGeLinearEnt3d& line, const OvGeTol& tol = OvGeContext::gTol) const;
  bool isPerpendicularTo(const OvGeLinearEnt3d& line, const OvGeTol& tol = OvGeContext::gTol) const;
  // Parallel and on one line (the other's point within equalPoint()).
  bool isColinearTo(const OvGeLinearEnt3d& line, const OvGeTol& tol = OvGeContext::gTol) const;
  // The meeting point of two non-parallel entities whose closest approach is
  // within equalPoint(), when it lies on both (bounds widened by
  // equalPoint()); the point on this entity.
  bool intersectWith(const OvGeLinearEnt3d& line, OvGePoint3d& point, const OvGeTol& tol = OvGeContext::gTol) const;
  // The crossing point with a plane (see OvGePlane::intersectWith).
  bool intersectWith(const OvGePlane& plane, OvGePoint3d& point, const OvGeTol& tol = OvGeContext::gTol) const;
  // Where the two entities cross when seen along projDir: the point on this
  // entity and the point on the other whose difference is parallel to
  // projDir. False when they are parallel in that view or either point is
  // outside its entity's bounds.
  bool projIntersectWith(const OvGeLinearEnt3d& line, const OvGeVector3d& projDir, OvGePoint3d& pointOnThis,
                         OvGePoint3d& pointOnOther, const OvGeTol& tol = OvGeContext::gTol) const;

 protected:
  OvGeLinearEnt3d() = default;
  OvGeLinearEnt3d(const OvGePoint3d& point, const OvGeVector3d& vector) : mPoint(point), mVector(vector) {}
  OvGeBoundBlock3d boundBlockOf(const OvGeInterval& range) const override;

  OvGePoint3d mPoint;
  OvGeVector3d mVector{1.0, 0.0, 0.0};
};
