// Body explode: a body of several faces becomes one sheet per face, a body of
// one face one wire per boundary edge, and wire edges one wire each.
#pragma once

#include "host/errorstatus.h"

class BODY;
class Darray;

// out is emptied first; the new bodies are the caller's. A failure leaves
// out empty, deletes what was made and leaves the body as it was.
Vorn::ErrorStatus modelerExplodeBody(BODY* body, Darray& out);
// One wire body per face edge, each on a copy of the edge's curve; 150 when
// there is none.
Vorn::ErrorStatus explodeFaceEdgesToWires(BODY* body, Darray& out);
// Deletes every body of the list and empties it.
void deleteBodiesInDarray(Darray& list);
