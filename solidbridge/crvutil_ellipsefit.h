// Geometry behind the ellipse through three points about a centre: a plane
// through points with collinearity detection, collinearity and point-in-
// triangle tests, a convexity test of points around a centre, and the fits
// of a centred ellipse through three points and of an ellipse to a diameter
// and a point. The fits take points in a local frame whose xy plane is the
// ellipse's plane (z = 0) and give an ellipse of normal (0, 0, 1) whose ratio
// may exceed 1.
#pragma once

#include "host/errorstatus.h"
#include "kernel/curves.h"
#include "kernel/geometry.h"

// 0 when the points lie in no plane, 1 with the plane (root one of them), 2
// when they lie on one line (or at one point), normal then at right angles
// to it.
int planeThroughPoints(int n, const position* points, position& root, unit_vector& normal);
bool arePointsCollinear(const position& a, const position& b, const position& c);
// Strictly inside the triangle abc (for coplanar points); false on an edge.
bool isInsideTriangle(const position& p, const position& a, const position& b, const position& c);
// q: three points relative to the centre and their reflections through it.
// 0 when one of the first three lies inside the triangle of the centre and
// its neighbours around it (idx: that point and its neighbours); 1 when the
// six lie around the centre in convex position. angles: the angles of the
// first three about the centre, in [0, 2 pi).
int findConcavePoint(const position q[6], int (&idx)[3], double (&angles)[3]);
// The ellipse centred at centre through the three points (and their
// reflections), with the parameters of an arc from the first through the
// second to the third.
Vorn::ErrorStatus fitCentredEllipse(const position& centre, const position points[3], ellipse& e, double& start,
                                    double& end, int (&idx)[3]);
// Points i and j are the ends of a diameter: the ellipse centred between
// them with its major axis towards the second point through the first, and
// the arc between the first and the third. 150 when the first point cannot
// set the ratio (it lies on the axis line, as for the pair (0, 1)).
Vorn::ErrorStatus fitEllipseToDiameter(const position points[3], int i, int j, ellipse& e, double& start,
                                       double& end);
