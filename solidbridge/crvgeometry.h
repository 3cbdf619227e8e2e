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

// --- Line segments and projection onto planes -------------------------------------
// Results belong to the caller; a null direction projects along the plane
// normal. A direction within 1e-7 of the plane (|u . N| <= 1e-7) gives null.

// The line edge from start to end (asWire 0) or a one-edge wire body of it;
// null after a report.
ENTITY* modelerCreateLineSegment(const OvGePoint3d& start, const OvGePoint3d& end, int asWire);
// A new edge copied from the curve's edge; null after a report.
EDGE* modelerCurveDataToEdge(ENTITY* curve);
// The projection of an ellipse, spline or line by its kind; null for others.
ENTITY* modelerProjectCurve(const ENTITY* curve, const OvGePoint3d& planePoint, const OvGeVector3d& planeNormal,
                            const OvGeVector3d* direction);
// A copy of the line with its ends projected; null when the copy or its
// edit failed.
ENTITY* modelerCreateLineSegmentProjection(const ENTITY* line, const OvGePoint3d& planePoint,
                                           const OvGeVector3d& planeNormal, const OvGeVector3d* direction);
// The projected ellipse (an edge for an edge, a wire body for a body), or
// the segment it becomes when the direction lies in its plane.
ENTITY* modelerCreateEllipseProjection(const ENTITY* ellipse, const OvGePoint3d& planePoint,
                                       const OvGeVector3d& planeNormal, const OvGeVector3d* direction);

// --- Area ---------------------------------------------------------------------------

// The area of the faces that cover the curve (a wire body; closed nonzero
// when it is closed already, else it is closed by the segment from its end
// to its start), never negative; -1.0 for every failure. The curve is not
// changed.
double modelerCurveArea(const ENTITY* curve, int closed);

// --- Ellipse from a centre and three points ---------------------------------------

// The elliptical arc (a new one-edge wire body in result) centred at centre
// through the three coplanar points, from the first through the second to
// the third; with an existing ellipse its plane and axis guide the fit.
// 150 (result untouched) for null arrays, points off one plane or on one
// line, and points no such ellipse passes through.
Vorn::ErrorStatus modelerEllipseFromCenterAnd3Pts(const ENTITY* existing, double centre[3], double points[3][3],
                                                  ENTITY*& result);
// The angle of (x, y) in (-pi, pi]: pi for (+-0, negative x).
double atan2Angle(double y, double x);

// --- Circle fitting ------------------------------------------------------------------

// Whether the planar NURBS curve is, within 1/100 of the radius, a circle or
// circular arc in the xy plane of the frame toPlane maps to; if so arc is
// that arc (in world coordinates) and maxDeviation the largest radial
// deviation of the samples. samples evenly spaced points (at least 2), or
// the knots with useKnots. Floating-point faults of the solver never escape
// and the control word is the same afterwards.
bool modelerFitCircle(const OvGeNurbCurve3d& curve, const OvGeMatrix3d& toPlane, OvGeCircArc3d& arc,
                      double& maxDeviation, int samples, bool useKnots);
