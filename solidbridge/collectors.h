// Topology collectors: the faces, edges and vertices of a body, face or edge
// as a flat Darray, in the kernel's own order (lumps, shells, faces, loops,
// coedges; wires), and the chain order of a wire's edges.
//
// The collectors run their walk in a kernel call frame (errors are trapped,
// nothing is reported). Those with an append flag empty the array first
// unless it is nonzero. A collector returns eOutOfMemory when the array
// cannot grow.
#pragma once

#include "host/errorstatus.h"
#include "host/ovarray.h"

class BODY;
class EDGE;
class FACE;
class VERTEX;
class WIRE;
class Darray;

// Every face of every shell of every lump.
Vorn::ErrorStatus getAllFaces(BODY* body, Darray& faces, int append = 0);
// Each edge of the body's faces once, taken at the coedge it points back to.
Vorn::ErrorStatus getAllBodyFaceEdges(BODY* body, Darray& edges, int append = 0);
// The edges of the wire and of each next wire, each once; appends.
Vorn::ErrorStatus collectWireEdges(WIRE* first, Darray& edges);
// The edges of the body's wires: those of each lump's first shell, or the
// body's own wires when it has no lumps.
Vorn::ErrorStatus getAllWireEdges(BODY* body, Darray& edges, int append = 0);
// Face edges, then wire edges.
Vorn::ErrorStatus getAllEdges(BODY* body, Darray& edges, int append = 0);
// Always emptied first: the start vertex of every face coedge, then both
// vertices of every coedge of the body's own wires, each vertex once.
Vorn::ErrorStatus getAllVertices(BODY* body, Darray& vertices);
// The face of each coedge of the edge around its partner ring (a seam edge
// gives its face twice).
Vorn::ErrorStatus getAllEdgeFaces(EDGE* edge, Darray& faces, int append = 0);
// The edges with a curve of face's loop that uses edge, each once;
// eGeneralModelingFailure when no coedge of edge lies on face.
Vorn::ErrorStatus getAllFaceLoopEdges(FACE* face, EDGE* edge, Darray& edges, int append = 0);
// The edges with a curve of every loop of the face, each once.
Vorn::ErrorStatus getAllFaceEdges(FACE* face, Darray& edges, int append = 0);
// The number of loops of the face; 0 for null.
int modelerNumFaceLoops(FACE* face);
// Appends, for every loop of every face: each coedge's edge and sense
// (1 reversed, 0 forward), the loop's coedge count, and 1 for a face's
// first loop or 0 for its others. eInvalidInput for a null body.
Vorn::ErrorStatus getAllLoopsEdges(BODY* body, OvArray<int>& loopSizes, OvArray<int>& outerFlags, OvArray<int>& senses,
                                   Darray& edges);

// Puts the edges of one wire into chain order, following the coedges' next
// links from the first edge (the start of an open wire). When not every
// edge is reached the array is left as it was: eGeneralModelingFailure.
Vorn::ErrorStatus orderWireEdges(Darray& edges);
// The first and last edge of a wire body's chain: in that order when the
// first edge's start vertex is at startPoint and the last edge's end vertex
// at endPoint (within 1e-7), else swapped. eGeneralModelingFailure, with
// both edges null, for a null body or point, or a body without a wire.
Vorn::ErrorStatus getWirePathEndEdges(BODY* body, EDGE*& startEdge, EDGE*& endEdge, double* startPoint,
                                      double* endPoint);
