// OvGeSurface: the base of the parametric surfaces: a map from a parameter
// pair (u, v) to points.
#pragma once

#include "host/geentity3d.h"
#include "host/geinterval.h"
#include "host/gepoint2d.h"
#include "host/gepoint3d.h"
#include "host/getol.h"

class OvGeSurface : public OvGeEntity3d {
 public:
  bool isKindOf(OvGe::EntityId id) const override { return id == OvGe::kSurface || OvGeEntity3d::isKindOf(id); }
  OvGeSurface* copy() const override = 0;
  OvGeSurface& transformBy(const OvGeMatrix3d& m) override = 0;

  virtual OvGePoint3d evalPoint(const OvGePoint2d& param) const = 0;
  // The parameters of the surface's point nearest to point.
  virtual OvGePoint2d paramOf(const OvGePoint3d& point, const OvGeTol& tol = OvGeContext::gTol) const = 0;
  // The parameter ranges in u and v.
  virtual void getEnvelope(OvGeInterval& u, OvGeInterval& v) const = 0;
  // Within equalPoint() of the surface.
  bool isOn(const OvGePoint3d& point, const OvGeTol& tol = OvGeContext::gTol) const override;
  OvGePoint3d closestPointTo(const OvGePoint3d& point, const OvGeTol& tol = OvGeContext::gTol) const;

 protected:
  OvGeSurface() = default;
  OvGeSurface(const OvGeSurface&) = default;
  OvGeSurface& operator=(const OvGeSurface&) = default;
};
