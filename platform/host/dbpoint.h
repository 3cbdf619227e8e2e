// OvDbPoint: a point entity at a position (world coordinates).
#pragma once

#include "host/dbentity.h"
#include "host/gepoint3d.h"

// Adds a single position to the entity base as its only geometry, read and set publicly, while
// transforms and extents come in through protected overrides.
class OvDbPoint : public OvDbEntity {
  OVRX_DECLARE_MEMBERS(OvDbPoint);

  OvDbPoint();
  explicit OvDbPoint(const OvGePoint3d& position);
  ~OvDbPoint() override;

  // Returned by value, so changing the result doesn't move the entity; setPosition does.
  OvGePoint3d position() const;
  Vorn::ErrorStatus setPosition(const OvGePoint3d& position);

 protected:
  Vorn::ErrorStatus subTransformBy(const OvGeMatrix3d& transform) override;
  Vorn::ErrorStatus subGetGeomExtents(OvDbExtents& extents) const override;

 private:
  OvGePoint3d mPosition;
};
