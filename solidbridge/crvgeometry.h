// Curve geometry for the host's curve entities: where curves meet each other,
// lines, arcs and themselves; the area a curve encloses; line segments, edge
// copies and projections of curves onto planes; the elliptical arc with a
// given centre through three points; and the circular arc a NURBS curve
// stands for.
#pragma once

#include "host/curveintxnptlist.h"
#include "host/errorstatus.h"
#include "host/gecircarc3d.h"
#include "host/gematrix3d.h"
#include "host/genurbcurve3d.h"
#include "host/gepoint3d.h"
#include "host/gevector3d.h"

class EDGE;
class ENTITY;

// --- Intersections --------------------------------------------------------------
// Each appends the points found to the list (never clearing, sorting or
// merging it) and returns how many it added; 0 after a kernel failure.

// Crossings and touches of two curves; stretches along which they run
// together are left out.
int modelerIntersectCurveCurve(const ENTITY* curve1, const ENTITY* curve2, CurveIntxnPtList& list);
// The points where the two bounded curves are at zero distance; silent.
int modelerIntersectCurveCurve2(const ENTITY* curve1, const ENTITY* curve2, CurveIntxnPtList& list);
// The self-crossings of a spline curve, overlaps as coincident pairs; silent.
int modelerIntersectCurveWithSelf(const ENTITY* curve, CurveIntxnPtList& list);
// Against the segment from lineStart to lineEnd; with a plane normal each
// point also gets the side on which the curve runs before and after it
// (the side vector is normal x the line's direction).
int modelerIntersectCurveLine(const ENTITY* curve, const OvGePoint3d& lineStart, const OvGePoint3d& lineEnd,
                              CurveIntxnPtList& list, const OvGeVector3d* normal);
int modelerIntersectCurveArc(const ENTITY* curve, const OvGePoint3d& centre, const OvGeVector3d& normal,
                             const OvGeVector3d& reference, double radius, double startAngle, double endAngle,
                             CurveIntxnPtList& list);
