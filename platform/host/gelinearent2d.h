// OvGeLinearEnt2d: the base of the straight 2D curves. A linear entity is
// pointOnLine() + t * vector; lines are unbounded, segments run over [0, 1].
#pragma once

#include "host/gecurve2d.h"

class OvGeLinearEnt2d : public OvGeCurve2d {
 public:
  bool isKindOf(OvGe::EntityId id) const override { return id == OvGe::kLinearEnt2d || OvGeCurve2d::isKindOf(id); }
  OvGeLinearEnt2d* copy() const override = 0;
  OvGeLinearEnt2d& transformBy(const OvGeMatrix2d& m) override;
  OvGeLinearEnt2d& reverseParam() override;

  OvGePoint2d evalPoint(double param) const override { return mPoint + mVector * param; }
  OvGeVector2d evalDerivative(double) const override { return mVector; }
  OvGePoint2d closestPointTo(const OvGePoint2d& point, const OvGeTol& tol = OvGeContext::gTol) const override;
  double paramOf(const OvGePoint2d& point, const OvGeTol& tol = OvGeContext::gTol) const override;
  double length(double fromParam, double toParam, double tol = OvGeContext::gTol.equalPoint()) const override;
  double paramAtLength(double datumParam, double length, bool posParamDir = true,
                       double tol = OvGeContext::gTol.equalPoint()) const override;

  OvGePoint2d pointOnLine() const { return mPoint; }
  // The unit direction (the zero vector for a degenerate entity).
  OvGeVector2d direction() const;

  bool isParallelTo(const OvGeLinearEnt2d& line, const OvGeTol& tol = OvGeContext::gTol) const;
  bool isPerpendicularTo(const OvGeLinearEnt2d& line, const OvGeTol& tol = OvGeContext::gTol) const;
  // Parallel and on one line (the other's point within equalPoint()).
  bool isColinearTo(const OvGeLinearEnt2d& line, const OvGeTol& tol = OvGeContext::gTol) const;
  // The crossing point of two non-parallel entities, when it lies on both
  // (bounds widened by equalPoint()).
  bool intersectWith(const OvGeLinearEnt2d& line, OvGePoint2d& point, const OvGeTol& tol = OvGeContext::gTol) const;
  // The common part of two colinear entities longer than equalPoint(): a new
  // segment (a line when both are unbounded) running in this entity's
  // direction, owned by the caller. False, overlap untouched, otherwise.
  bool overlap(const OvGeLinearEnt2d& line, OvGeLinearEnt2d*& overlap, const OvGeTol& tol = OvGeContext::gTol) const;

 protected:
  OvGeLinearEnt2d() = default;
  OvGeLinearEnt2d(const OvGePoint2d& point, const OvGeVector2d& vector) : mPoint(point), mVector(vector) {}
  OvGeBoundBlock2d boundBlockOf(const OvGeInterval& range) const override;

  OvGePoint2d mPoint;
  OvGeVector2d mVector{1.0, 0.0};
};
