// Grip points of bodies, and vertices that sit alone on a closed periodic
// edge (the vertex of a full circle), which have no position of their own
// to show.
#pragma once

#include "host/errorstatus.h"
#include "host/gepoint3d.h"
#include "host/ovarray.h"

class BODY;
class VERTEX;

// True when the vertex's edge is closed on this one vertex, its coedge (and
// a partner, if any) is alone in its loop or wire, and its curve is periodic.
bool isSolitaryVertex(VERTEX* vertex);
// The body's vertices (the centre of an ellipse closed on one vertex in
// place of that vertex) and the centres of boundless spheres and tori, in
// model coordinates; a body with vertices and no grip gives its first
// vertex. flags is emptied and left empty. 0, or a collector's failure.
Vorn::ErrorStatus modelerGetGripPoints(BODY* body, OvArray<OvGePoint3d>& points, OvArray<int>& flags);
