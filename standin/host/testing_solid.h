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

}  // namespace standin::host::test
