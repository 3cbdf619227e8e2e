// The point of a face's surface at a parameter pair, and the points of a
// spline face at its knot grid, with the kernel's logging off for the calls.
#pragma once

#include "host/errorstatus.h"
#include "host/gepoint3d.h"
#include "host/ovarray.h"

class FACE;

// eInvalidInput for a null face or one without a surface.
Vorn::ErrorStatus modelerNURBSSurfaceEvalPoint(FACE* face, double u, double v, OvGePoint3d& point);
// Appends the surface's points at every pair of knots from the degree's to
// the last but the degree's in each direction (repeated knots give repeated
// points). eInvalidInput, array untouched, for a null face, one without a
// surface, or a surface without B-spline data.
Vorn::ErrorStatus modelerGetNURBSKnotPoints(FACE* face, OvArray<OvGePoint3d>& points);
