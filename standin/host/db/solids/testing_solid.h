// Test interface of the solid entity: the mass-property computation the
// host's modeler would do, which the tests install (the host stand-in does
// not link the modeler). Deliverables never include this header.
#pragma once

#include "host/db3dsolid.h"
#include "host/dbextents.h"

namespace standin::host::test {

using SolidMassPropHook = Vorn::ErrorStatus (*)(const OvDb3dSolid* solid, BODY* body, double& volume,
                                                OvGePoint3d& centroid, double* momInertia, double* prodInertia,
                                                double* prinMoments, OvGeVector3d* prinAxes, double* radiiGyration,
                                                OvDbExtents& extents);
// Null takes the hook away.
void setSolidMassPropHook(SolidMassPropHook hook);

// The solid's editing operations the host's modeler does (null: none).
struct SolidEditHooks {
  FACE* (*faceOfSubentId)(const OvDb3dSolid* solid, BODY* body, const OvDbSubentId& id) = nullptr;
  Vorn::ErrorStatus (*copyBody)(BODY* body, BODY*& copy) = nullptr;
  // Combines other into body (body may be replaced), other used up.
  Vorn::ErrorStatus (*booleanOper)(OvDb::BoolOperType operation, BODY*& other, BODY*& body) = nullptr;
  int (*updateImplementation)(OvDb3dSolid* solid) = nullptr;
};
void setSolidEditHooks(const SolidEditHooks& hooks);
// While on, new (std::nothrow) OvDb3dSolid gives null.
void failSolidAllocations(bool on);
// The body setter (assignBody) of solids, regions, bodies and surfaces lets
// passing calls through, then fails once with status, taking nothing; a
// negative passing disarms it.
void failBodyAssignment(int passing, Vorn::ErrorStatus status);

}  // namespace standin::host::test
