// Tidying of bodies for the host's clean and separate edits: counting and
// separating lumps, merging redundant faces, edges and vertices of a body or
// of chosen entities of one body.
#pragma once

#include "host/errorstatus.h"
#include "host/ovarray.h"

class BODY;
class Darray;

// The number of lumps; 0 for a null body.
int modelerCountLumps(BODY* body);
// Appends one body per lump (the body itself first, keeping its first lump);
// eInvalidInput for fewer than two lumps.
Vorn::ErrorStatus modelerSeparateBody(BODY* body, OvArray<void*>& bodies);
Vorn::ErrorStatus modelerCleanBody(BODY* body);
// Faces are removed (the gap healed), edges and vertices of the entities'
// body merged away where redundant.
Vorn::ErrorStatus modelerCleanEntities(const Darray& entities);
