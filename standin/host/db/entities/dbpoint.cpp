/*
 * Keeps a point entity as one position, which the setter and the transform replace in place and
 * which alone makes up its extents, so a lone point has a box of no size.
 */
#include "host/dbpoint.h"

#include "host/dbextents.h"
#include "standin/host/db/dbclass.h"

STANDIN_DB_CONS_MEMBERS(OvDbPoint, OvDbEntity, u"POINT")

OvDbPoint::OvDbPoint() = default;
OvDbPoint::OvDbPoint(const OvGePoint3d& position) : mPosition(position) {}
OvDbPoint::~OvDbPoint() = default;

OvGePoint3d OvDbPoint::position() const { return mPosition; }

Vorn::ErrorStatus OvDbPoint::setPosition(const OvGePoint3d& position) {
  mPosition = position;
  return Vorn::eOK;
}

Vorn::ErrorStatus OvDbPoint::subTransformBy(const OvGeMatrix3d& transform) {
  mPosition.transformBy(transform);
  return Vorn::eOK;
}

Vorn::ErrorStatus OvDbPoint::subGetGeomExtents(OvDbExtents& extents) const {
  extents.addPoint(mPosition);
  return Vorn::eOK;
}
