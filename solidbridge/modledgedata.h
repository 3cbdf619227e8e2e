// The host's parameters of line, arc, circle, ellipse and point entities,
// read from an edge or the single edge of a single-edge wire body; region
// plane comparison and the planar face normals beside an edge.
#pragma once

#include "host/errorstatus.h"

class BODY;
class ENTITY;
class OvGePoint3d;
class OvGeVector3d;

// 150 when the entity is not of the kind asked for.
Vorn::ErrorStatus getLineData(ENTITY* entity, OvGePoint3d& start, OvGePoint3d& end);
Vorn::ErrorStatus modelerGetPointData(ENTITY* entity, OvGePoint3d& point);
// Parameters are the edge's: negated curve parameters for a reversed edge.
Vorn::ErrorStatus getEllipseData(ENTITY* entity, OvGePoint3d& center, OvGeVector3d& normal, OvGeVector3d& majorAxis,
                                 double& radiusRatio, double& startParam, double& endParam);
// Angles from the x axis arbitraryAxis gives for the normal; endAngle is not
// reduced and may exceed 2 pi.
Vorn::ErrorStatus getArcData(ENTITY* entity, OvGePoint3d& center, OvGeVector3d& normal, double& radius,
                             double& startAngle, double& endAngle);
Vorn::ErrorStatus getCircleData(ENTITY* entity, OvGePoint3d& center, OvGeVector3d& normal, double& radius);
// In [0, 2 pi).
double normalizeAngle(double angle);
// 1 when the regions' first faces lie in one plane facing the same way, -1
// facing opposite ways, else 0 (also when either is not a region).
int coplanarRegions(BODY* a, BODY* b);
// The normals of the planar faces on the two sides of the edge (zero where
// there is none); 150 when the entity is not an edge.
Vorn::ErrorStatus modelerGetAdjacentFaceNormal(ENTITY* edge, OvGeVector3d& normal1, OvGeVector3d& normal2);
