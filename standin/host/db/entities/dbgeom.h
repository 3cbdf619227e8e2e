// Geometry shared by the database's entities: angles, bulge arcs, exact
// boxes of arcs, plane frames, and intersections of simple curves.
#pragma once

#include <memory>
#include <vector>

#include "host/dbentity.h"
#include "host/gecurve3d.h"
#include "host/gematrix2d.h"
#include "host/gematrix3d.h"
#include "host/gepoint2d.h"
#include "host/gepoint3d.h"
#include "host/gevector3d.h"

class OvDbExtents;
class OvGePlane;
class OvDbSpline;

namespace standin::host::db {

constexpr double kTwoPi = 6.28318530717958647692;
// Bulges below this magnitude are straight segments.
constexpr double kStraightBulge = 1e-6;

// [0, 2pi).
double normalizeAngle(double angle);
// Whether angle lies on the arc from start through sweep (>= 0).
bool angleInSweep(double angle, double start, double sweep);

// The ECS axes of a normal (arbitrary-axis rule).
void ecsAxes(const OvGeVector3d& normal, OvGeVector3d& xAxis, OvGeVector3d& yAxis);
OvGePoint3d ecsToWorld(const OvGePoint3d& point, const OvGeVector3d& normal);
OvGePoint3d worldToEcs(const OvGePoint3d& point, const OvGeVector3d& normal);
// A unit vector, or eInvalidInput for a zero or non-finite one.
Vorn::ErrorStatus unitNormal(const OvGeVector3d& vector, OvGeVector3d& unit);

// The arc of a bulge segment from p0 to p1: centre, radius, start angle and
// signed sweep (positive counter-clockwise).
struct BulgeArc {
  OvGePoint2d center;
  double radius;
  double startAngle;
  double sweep;
};
BulgeArc bulgeArc(const OvGePoint2d& p0, const OvGePoint2d& p1, double bulge);
// The bulge of the arc from p0 through mid to p1; 0 when they are in line.
double bulgeThrough(const OvGePoint2d& p0, const OvGePoint2d& mid, const OvGePoint2d& p1);
OvGePoint2d bulgeMidpoint(const OvGePoint2d& p0, const OvGePoint2d& p1, double bulge);
// Points of the segment from p0 towards p1, p0 included, p1 not; arcs in
// steps of at most 1/64 of a full turn.
void tessellateSegment(const OvGePoint2d& p0, const OvGePoint2d& p1, double bulge, std::vector<OvGePoint2d>& out);
// Area between the chord and the arc of a bulge segment (signed like the bulge).
double bulgeSegmentArea(const OvGePoint2d& p0, const OvGePoint2d& p1, double bulge);
double bulgeSegmentLength(const OvGePoint2d& p0, const OvGePoint2d& p1, double bulge);

// Adds the exact box of center + cos t * a + sin t * b, t from start over
// sweep (>= 0), to extents.
void addEllipticExtents(OvDbExtents& extents, const OvGePoint3d& center, const OvGeVector3d& a, const OvGeVector3d& b,
                        double start, double sweep);

// The 2D transform a 3D matrix applies inside a plane (normal, elevation),
// and the new plane; conformal tells whether it keeps shapes (mirror set for
// a reflection).
struct PlanarTransform {
  OvGeMatrix2d local;
  OvGeVector3d normal;
  double elevation;
  bool conformal;
  double scale;
  bool mirror;
};
PlanarTransform planarTransform(const OvGeMatrix3d& transform, const OvGeVector3d& normal, double elevation);

// The curves of an entity in world coordinates (lines, arcs, circles and the
// segments of polylines); extend gives unbounded lines and full circles.
// eNotImplementedYet for other entities.
Vorn::ErrorStatus curvesOf(const OvDbEntity* entity, bool extend, std::vector<std::unique_ptr<OvGeCurve3d>>& curves);
// A new uniform clamped B-spline of that degree with the points as control
// points; null when there are too few points.
OvDbSpline* clampedSpline(int degree, const OvGePoint3dArray& points, bool closed);
// The curves of the entities that have no closed-form intersections
// (ellipses, splines, 3D polylines); eNotImplementedYet for others.
Vorn::ErrorStatus moreCurvesOf(const OvDbEntity* entity, std::vector<std::unique_ptr<OvGeCurve3d>>& curves);
// Appends the points where two curves meet, by sampling and refinement;
// with a direction, where they meet seen along it (points on the first).
void intersectSampled(const OvGeCurve3d& first, const OvGeCurve3d& second, const OvGeVector3d* direction,
                      OvGePoint3dArray& points);
// The same as intersectEntities after projecting both along the plane's
// normal; the points lie on the first entity.
Vorn::ErrorStatus intersectEntitiesProjected(const OvDbEntity* first, const OvDbEntity* second, OvDb::Intersect type,
                                             const OvGePlane& plane, OvGePoint3dArray& points);
// Appends the intersection points of two entities.
Vorn::ErrorStatus intersectEntities(const OvDbEntity* first, const OvDbEntity* second, OvDb::Intersect type,
                                    OvGePoint3dArray& points);

}  // namespace standin::host::db
