// The solid services check the object's class and hand the work to the
// kernel-side workers.
#include "topowalk/public/brsolidservices.h"

#include "host/db3dsolid.h"
#include "topowalk/kernelside/acis_solid_services.h"

namespace {

// 15 for no object, 34 for one of another class.
Vorn::ErrorStatus solidCheck(OvDb3dSolid* solid) {
  if (solid == nullptr) return Vorn::eNullObjectPointer;
  return OvDb3dSolid::cast(solid) == nullptr ? Vorn::eWrongObjectType : Vorn::eOK;
}

}  // namespace

Vorn::ErrorStatus spi_OvDb3dSolid_getSeparate(OvDb3dSolid* solid, OvArray<void*>& bodies) {
  if (Vorn::ErrorStatus s = solidCheck(solid); s != Vorn::eOK) return s;
  return topowalk::acisSeparateSolid(solid, bodies);
}

Vorn::ErrorStatus spi_OvDb3dSolid_fillet(OvDb3dSolid* solid, int count, OvDbSubentId* edges, double radius) {
  if (Vorn::ErrorStatus s = solidCheck(solid); s != Vorn::eOK) return s;
  return topowalk::acisFilletSolid(solid, count, edges, radius);
}
