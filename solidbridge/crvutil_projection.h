// Projection of points and ellipses onto a plane along a direction: the
// projected ellipse's centre and principal axes, and the ends of the segment
// an ellipse becomes when the direction lies in its plane. Pure geometry on
// kernel positions and vectors; no kernel entity is made.
#pragma once

#include "kernel/geometry.h"

// out = p moved along d onto the plane through origin with normal n.
void projectPointAlongDirection(const position& p, const position& origin, const vector& n, const vector& d,
                                position& out);
// Projects the ellipse (centre and two conjugate semi-diameters) onto the
// plane (origin, n) along d (d . n nonzero). On return centre is the
// projected centre, major the projected ellipse's longer principal
// semi-axis and minor its shorter one (zero when it collapses to a segment).
void projectEllipseData(const Yvk::position& origin, const Yvk::unit_vector& n, const Yvk::unit_vector& d,
                        Yvk::position& centre, Yvk::vector& major, Yvk::vector& minor);
// When d lies in the ellipse's plane and crosses the target plane, the
// ellipse projects to a segment: centre becomes the projected centre,
// end1/end2 the segment's ends and t the ellipse parameter of end1; returns 1.
// Otherwise returns 0 and writes nothing.
int projectEllipseEdgeOn(const position& origin, const vector& n, const vector& d, position& centre,
                         const vector& major, const vector& minor, position& end1, position& end2, double& t);
