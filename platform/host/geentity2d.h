// OvGeEntity2d: the base of the 2D geometry objects (curves, bound blocks).
// copy() gives a new object of the same kind, owned by the caller.
#pragma once

#include "host/gegbl.h"
#include "host/getol.h"

class OvGeMatrix2d;
class OvGePoint2d;

class OvGeEntity2d {
 public:
  virtual ~OvGeEntity2d() = default;

  virtual OvGe::EntityId type() const = 0;
  // True for the object's own kind and the kinds it derives from.
  virtual bool isKindOf(OvGe::EntityId id) const { return id == OvGe::kEntity2d || id == type(); }
  virtual OvGeEntity2d* copy() const = 0;
  virtual OvGeEntity2d& transformBy(const OvGeMatrix2d& m) = 0;
  virtual bool isOn(const OvGePoint2d& point, const OvGeTol& tol = OvGeContext::gTol) const = 0;

 protected:
  OvGeEntity2d() = default;
  OvGeEntity2d(const OvGeEntity2d&) = default;
  OvGeEntity2d& operator=(const OvGeEntity2d&) = default;
};
