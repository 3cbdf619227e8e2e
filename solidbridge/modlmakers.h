// Small body makers and converters: pyramids, one-point wires, thickened
// sheets, approximation for older save versions, spline conversion and the
// body an entity belongs to.
#pragma once

#include "host/errorstatus.h"
#include "host/gepoint3d.h"

class BODY;
class ENTITY;

// The pyramid of api_make_pyramid (height, base radii along x and y, top
// radius, side count); eGeneralModelingFailure, unreported, when no body
// was made.
Vorn::ErrorStatus modelerMakePyramid(double height, double radius1, double radius2, double top, unsigned int sides,
                                     BODY*& result);
// A wire body of the one point; null when the kernel made none.
BODY* modelerMakeSinglePointWire(const OvGePoint3d& point);
// Thickens a sheet that passes the entity check, in place.
Vorn::ErrorStatus modelerThickenSheet(double thickness, bool bothSides, BODY* sheet);
// Approximates the body for the save version (major * 100 + minor).
Vorn::ErrorStatus modelerApproxBody(BODY* body, long version);
// Converts the geometry of a body or face into splines; eInvalidInput for
// anything else.
Vorn::ErrorStatus modelerConvertToSpline(ENTITY* entity);
// The body the entity lies in (at most 20 owner levels up); a body is its
// own; null for an entity without a body.
BODY* modelerGetTopBody(ENTITY* entity);
