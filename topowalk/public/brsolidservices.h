// The module's two services for the host's solids: splitting a solid's body
// into its separate parts, and constant-radius rounds on its edges.
#pragma once

#include "host/dbsubeid.h"
#include "host/errorstatus.h"
#include "host/ovarray.h"

class OvDb3dSolid;

// Every part of the solid's body but the one the solid keeps goes to a new
// solid appended to bodies (the solids, owned by the caller).
Vorn::ErrorStatus spi_OvDb3dSolid_getSeparate(OvDb3dSolid* solid, OvArray<void*>& bodies);
// Rounds of the radius on the count edges named by their sub-entity ids.
Vorn::ErrorStatus spi_OvDb3dSolid_fillet(OvDb3dSolid* solid, int count, OvDbSubentId* edges, double radius);
