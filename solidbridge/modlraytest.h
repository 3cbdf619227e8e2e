// Ray tests and picking: the faces, edges and vertices of a body or face
// along a ray, the nearest face of a body along a ray, and the point of a
// body nearest to a pick point along a ray. Hits and their ray parameters
// are appended to the caller's arrays.
#pragma once

#include "host/errorstatus.h"
#include "host/gepoint3d.h"
#include "host/gevector3d.h"
#include "host/ovarray.h"

class BODY;
class ENTITY;
class FACE;

Vorn::ErrorStatus modelerRayTestBody(OvGePoint3d& start, OvGeVector3d& direction, double radius, BODY* body,
                                     OvArray<ENTITY*>& hits, OvArray<double>& parameters);
// eNotApplicable when the ray misses the face (or the test fails); radius 0
// stands for 100 times the kernel's absolute resolution.
Vorn::ErrorStatus modelerRayTestFace(const OvGePoint3d& start, const OvGeVector3d& direction, double radius, FACE* face,
                                     OvArray<ENTITY*>& hits, OvArray<double>& parameters);
// face is written only when one is found (a face hit, or the face of the
// loop of an edge hit nearer than every face); eGeneralModelingFailure
// both for a failure and a miss.
Vorn::ErrorStatus modelerGetNearestFace(const OvGePoint3d& start, const OvGeVector3d& direction, BODY* body,
                                        double& parameter, FACE*& face);
// pick + t * direction, the direction as passed.
Vorn::ErrorStatus modelerGetPointOnBodyNearestToPickPoint(BODY* body, const OvGePoint3d& pick,
                                                          const OvGeVector3d& direction, OvGePoint3d& point);
