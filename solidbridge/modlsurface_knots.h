// Knot vectors of spline faces' B-spline data, for the display's knot lines
// and the NURBS surface queries.
#pragma once

#include "host/geknotvector.h"
#include "kernel/spline_surfaces.h"

// Replaces the vector's knots with the data's u (v) knots in their stored
// form. With trulyPeriodic, a periodic direction is first asked for its
// truly periodic view on the data itself; when granted, the degree knots at
// each end are left out (the knots of one period).
void getNurbsSurfaceKnotsU(bs3_surface data, OvGeKnotVector& knots, bool trulyPeriodic);
void getNurbsSurfaceKnotsV(bs3_surface data, OvGeKnotVector& knots, bool trulyPeriodic);
