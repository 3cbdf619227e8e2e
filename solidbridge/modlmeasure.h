// Size queries on kernel entities: area, edge length, extents, a box in a
// plane frame and the kernel's absolute tolerance.
#pragma once

#include "host/errorstatus.h"

class BODY;
class ENTITY;
class OvDbExtents;

// The area of the entity's body: 0, or 150 (area 0) for a failure; a null
// entity gives 150 with area untouched.
Vorn::ErrorStatus modelerEntArea(ENTITY* entity, double& area);
// The summed length of the body's face edges (a region's perimeter), scaled
// by the body transform.
Vorn::ErrorStatus modelerBodyLength(BODY* body, double& length);
// The body's box in model coordinates; the status of extents.set.
Vorn::ErrorStatus modelerGetBodyExtents(BODY* body, OvDbExtents& extents);
// The body's box (low x, y, z, high x, y, z) in model coordinates, or, with
// an origin, in the frame of origin, xAxis and yAxis.
void modelerGetBoundingBox(BODY* body, double* origin, double* xAxis, double* yAxis, double* box);
double modelerResabs();
