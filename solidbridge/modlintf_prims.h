// Primitive solids centred on the origin of the solid's own coordinates.
// Each gives eOK with the new body in body, or 150 with body as it was.
#pragma once

#include "host/errorstatus.h"

class BODY;

// A box of extents x, y and z.
Vorn::ErrorStatus modelerMakeBox(double x, double y, double z, BODY*& body);
// The kernel's frustum: height a, base radii b and c, top radius d.
Vorn::ErrorStatus modelerMakeFrustum(double a, double b, double c, double d, BODY*& body);
Vorn::ErrorStatus modelerMakeSphere(double radius, BODY*& body);
// A torus of major radius a and minor radius b.
Vorn::ErrorStatus modelerMakeTorus(double a, double b, BODY*& body);
// Half of the x by y by z box: its sloped face rises along z over the length
// x, from the bottom edge at x/2 to the top edge at -x/2.
Vorn::ErrorStatus modelerMakeWedge(double x, double y, double z, BODY*& body);
