// Lumps taken out of bodies, moved between bodies and deleted, for code that
// edits a body's structure directly. Each writes through to the bodies'
// shapes undoably, the entities following their pieces; they are not api
// functions (no frame of their own) and raise their errors.
#pragma once

class BODY;
class LUMP;

// Deletes the lump (with its shells, faces, edges and vertices) from its body.
void delete_lump(LUMP* lump);
// Detaches the lump from its body and attaches it after the lumps of to.
void move_lump(LUMP* lump, BODY* to);
// Marks the boxes of the body and of every entity in it as out of date; the
// stand-in computes boxes from the shape on each query, so none is kept to
// drop and this only checks its argument.
void reset_boxes(BODY* body);
