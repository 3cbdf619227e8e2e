// Spline edits through the kernel's B-spline interface objects: rebuilding
// with a new degree and knots, dragging a point (and tangent), listing
// control points and knots, and fitting a (possibly periodic) spline
// through points. The edits change the curve's B-spline in place.
#pragma once

#include "host/errorstatus.h"
#include "host/gegbl.h"
#include "host/geknotvector.h"
#include "host/gepoint3d.h"
#include "host/gevector3d.h"
#include "host/ovarray.h"
#include "kernel/splines.h"

class EDGE;
class ENTITY;

Vorn::ErrorStatus modelerSplineRebuild(ENTITY*& curve, int degree, const OvGeKnotVector& knots);
Vorn::ErrorStatus modelerSplineEditPoint(ENTITY*& curve, double t, const OvGePoint3d& point,
                                         const OvGeVector3d* tangent);
// Appends the control points (a periodic curve's in their periodic form).
Vorn::ErrorStatus modelerSplineGetControlPoints(ENTITY*& curve, OvArray<OvGePoint3d>& points);
// Replaces the vector's contents with the spline's full knot vector.
Vorn::ErrorStatus modelerSplineGetKnots(ENTITY* curve, OvGeKnotVector& knots);
// A new one-edge wire body of the spline fitted through (tolerance 0) or
// near the points, periodic when the last point is the first.
Vorn::ErrorStatus modelerSplineFitPeriodic(const OvArray<OvGePoint3d>& points, int degree, double tolerance,
                                           OvGe::KnotParameterization parameterization, ENTITY*& result);

// The B-spline of the edge's curve equation (an intcurve); null for a null
// edge, an edge without curve or a curve of another type.
bs3_curve edgeBs3Curve(EDGE* edge);
