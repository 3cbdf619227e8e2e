// OvGeEntity3d: the base of the 3D geometry objects (curves, planes, bound
// blocks). Objects are values that can also be handled through the base:
// copy() gives a new object of the same kind, owned by the caller.
#pragma once

#include "host/gegbl.h"
#include "host/getol.h"

class OvGeMatrix3d;
class OvGePoint3d;

class OvGeEntity3d {
 public:
  virtual ~OvGeEntity3d() = default;

  virtual OvGe::EntityId type() const = 0;
  // True for the object's own kind and the kinds it derives from.
  virtual bool isKindOf(OvGe::EntityId id) const { return id == OvGe::kEntity3d || id == type(); }
  virtual OvGeEntity3d* copy() const = 0;
  virtual OvGeEntity3d& transformBy(const OvGeMatrix3d& m) = 0;
  virtual bool isOn(const OvGePoint3d& point, const OvGeTol& tol = OvGeContext::gTol) const = 0;

 protected:
  OvGeEntity3d() = default;
  OvGeEntity3d(const OvGeEntity3d&) = default;
  OvGeEntity3d& operator=(const OvGeEntity3d&) = default;
};
