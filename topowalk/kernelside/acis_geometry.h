// Kernel geometry handed out as host geometry: curve and surface type ids,
// edge curve copies and their B-spline forms, vertex points and the body
// transform as a host matrix.
#pragma once

#include "kernel/geometry.h"

class ENTITY;
class EDGE;
class FACE;
class VERTEX;
class curve;
class OvGeMatrix3d;
class OvGeNurbCurve3d;
class OvGePoint3d;

namespace topowalk {

// Host geometry type ids.
enum : int {
  kGeCircArc3d = 11,
  kGeEllipArc3d = 17,
  kGeLine3d = 19,
  kGeLineSeg3d = 23,
  kGePlane = 25,
  kGeRay3d = 27,
  kGeSphere = 29,
  kGeCylinder = 30,
  kGeTorus = 31,
  kGeCone = 32,
  kGeNurbCurve3d = 42,
  kGeNurbSurface = 49,
  kGeExternalCurve3d = 54,
  kGeExternalBoundedSurface = 58,
  kGeEllipCone = 73,
  kGeEllipCylinder = 74,
};

// The status of missing geometry.
constexpr int kNoGeometry = 153;

// The body transform as origin and axes; 0 and m unchanged for a body
// without one.
int acisBodyTransform(ENTITY* body, OvGeMatrix3d& m);
int acisCurveType(EDGE* edge, int& id);
int acisSurfaceType(FACE* face, int& id);
// The edge's range as a range of its curve's parameter (negated for a
// reversed edge).
interval acisEdgeParamRange(EDGE* edge);
// A copy of the edge's curve limited to the edge; the caller deletes it.
int acisEdgeCurveCopy(EDGE* edge, curve*& copy);
// A new point at the vertex's position.
int acisVertexPoint(VERTEX* vertex, OvGePoint3d*& point);
// The edge's curve as a host NURB curve over the edge's range (reversed on
// request); achieved is set for curves that are approximated.
int acisEdgeCurveAsNurb(EDGE* edge, OvGeNurbCurve3d& nurb, double requested, double& achieved, bool reverse);

}  // namespace topowalk
