// The kernel-side workers of the module's solid services: a host solid's
// body split into one body per lump, and constant-radius rounds on its
// edges.
#pragma once

#include "host/dbsubeid.h"
#include "host/errorstatus.h"
#include "host/ovarray.h"

class OvDb3dSolid;

namespace topowalk {

// Every lump of the solid's body but the first goes to a new solid,
// appended to solids (the caller's). On a failure part-way the new solid
// that did not take its body is deleted, every body not yet placed goes
// back into the solid's body, and the solid's body is handed back to it;
// the failure is still returned, with the solids made before it.
Vorn::ErrorStatus acisSeparateSolid(OvDb3dSolid* solid, OvArray<void*>& solids);
// Rounds of the radius on the edges named by the sub-entity ids.
Vorn::ErrorStatus acisFilletSolid(OvDb3dSolid* solid, int count, const OvDbSubentId* edges, double radius);
// Hands the solid's body back to it, so that it notes the change.
Vorn::ErrorStatus acisStoreSolidBody(OvDb3dSolid* solid);

}  // namespace topowalk
