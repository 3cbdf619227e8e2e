// Grip data of edge blends: a handle point on the edge and one unit
// direction in the tangent plane of each of its two faces.
#pragma once

#include "host/errorstatus.h"
#include "host/gepoint3d.h"
#include "host/gevector3d.h"

class EDGE;
class FACE;

// The point is the edge's middle, written before any later check fails.
// dir1 lies in the first face's tangent plane (face's, when face is given),
// perpendicular to the edge and pointing into the face; dir2 in the other's.
// eInvalidInput unless the edge has exactly two faces that are not tangent.
Vorn::ErrorStatus modelerGetEdgeBlendHandleData(EDGE* edge, FACE* face, OvGePoint3d& point, OvGeVector3d& dir1,
                                                OvGeVector3d& dir2);
