// Distances from points to entities and edges, coedges evaluated in their
// face's parameter plane, and how an edge's two faces run along it.
#pragma once

#include "host/errorstatus.h"
#include "host/gepoint2d.h"
#include "host/gepoint3d.h"
#include "host/gevector2d.h"
#include "host/gevector3d.h"

class COEDGE;
class EDGE;
class ENTITY;
class FACE;
class LOOP;

Vorn::ErrorStatus modelerGetEntityPointDistance(ENTITY* entity, OvGePoint3d& point, OvGePoint3d& closest,
                                                double& distance);
// parameter: the edge parameter of the closest point.
Vorn::ErrorStatus modelerGetEdgePointDistance(EDGE* edge, const OvGePoint3d& point, OvGePoint3d& closest,
                                              double& parameter, double& distance);
// The edge's coedge on the face at edge parameter t: its parameter-plane
// point and derivative along the coedge; eInvalidInput when the edge has
// no coedge there.
Vorn::ErrorStatus modelerEvalCoedge(double t, EDGE* edge, FACE* face, OvGePoint2d& uv, OvGeVector2d& direction);
Vorn::ErrorStatus modelerGetParamOnAdjSurf(double t, const OvGePoint3d& point, EDGE* edge1, FACE* face1, EDGE* edge2,
                                           FACE* face2, double& u, double& v, bool& sameDominantDirection);
// True (also on failure) when the two faces' parameterisations run the same
// way along the shared edge.
bool modelerIsSameSurfaceOrientation(EDGE* edge1, FACE* face1, EDGE* edge2, FACE* face2);
Vorn::ErrorStatus modelerGetEdgeEndPoints(EDGE* edge, FACE* face, OvGePoint3d& start, OvGePoint3d& end,
                                          OvGeVector3d& startDirection, OvGeVector3d& endDirection, bool& constantV,
                                          bool& constantU);
// The edge's coedge on the face, else its first; written either way.
Vorn::ErrorStatus modelerGetCoedge(EDGE* edge, FACE* face, void*& coedge);
bool modelerIsLoopExternal(LOOP* loop);
// The coedge parameter of edge parameter t: negated once for a reversed
// edge and once more for a reversed coedge.
double coedgeParam(double t, const EDGE* edge, const COEDGE* coedge);
