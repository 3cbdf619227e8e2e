// Steps that the sheet extrusion and revolution share.
#pragma once

#include "kernel/geometry.h"
#include "kernel/outcome.h"

class BODY;
class FACE;

namespace modlsweep {
// Prints message id through the host's print callback, as "%s".
void printMessage(unsigned id);
// Reports with the text of message id as context (flag false, "modlintf.cpp").
bool reportedWith(outcome& result, unsigned id, int line);
// Reports with no context, flag true.
bool reportedPlainly(outcome& result, int line);
// The body's box, computed in a kernel frame when none is cached.
box sheetBox(BODY* sheet);
// The first face of the first lump's first shell; null when there is none.
FACE* firstFace(BODY* body);
// The plane of a planar face as stored; false for a face without one.
bool planeOf(FACE* face, plane& surface);
// The plane normal turned with the face's sense.
bool faceNormal(FACE* face, vector& normal);
}  // namespace modlsweep
