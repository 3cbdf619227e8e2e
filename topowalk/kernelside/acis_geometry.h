// Kernel geometry handed out as host geometry: curve and surface type ids,
// edge curve copies and their B-spline forms, vertex points and the body
// transform as a host matrix.
#pragma once

#include "kernel/geometry.h"

class BODY;
class ENTITY;
class EDGE;
class FACE;
class VERTEX;
class curve;
class OvGeCurve2d;
class OvGeCurve3d;
class OvGeExternalBoundedSurface;
class OvGeMatrix3d;
class OvGeNurbCurve2d;
class OvGeNurbCurve3d;
class OvGeNurbSurface;
class OvGePoint2d;
class OvGePoint3d;
class OvGeSurface;

namespace topowalk {

class AcisLoopEdgeTraverser;
class AcisLoopVertexTraverser;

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
// Whether acisBodyTransform would give exactly m (bit for bit) into an
// identity matrix without failing.
bool acisBodyTransformIs(ENTITY* body, const OvGeMatrix3d& m);
// The host matrix and scale of the transform the kernel places the entity's
// body with (acisModelTransf); false, m and scale unchanged, without one.
bool acisModelMatrix(ENTITY* e, OvGeMatrix3d& m, double& scale);
int acisCurveType(EDGE* edge, int& id);
int acisSurfaceType(FACE* face, int& id);
// The edge's range as a range of its curve's parameter (negated for a
// reversed edge).
interval acisEdgeParamRange(EDGE* edge);
// A copy of the edge's curve limited to the edge; the caller deletes it.
int acisEdgeCurveCopy(EDGE* edge, curve*& copy);
// A new point at the vertex's position (model space), or the position
// itself: 3020 without a vertex, 153 without a point.
int acisVertexPoint(VERTEX* vertex, OvGePoint3d*& point);
int acisVertexPoint(VERTEX* vertex, OvGePoint3d& point);
// The edge's curve as a host NURB curve over the edge's range (reversed on
// request); achieved is set for curves that are approximated.
int acisEdgeCurveAsNurb(EDGE* edge, OvGeNurbCurve3d& nurb, double requested, double& achieved, bool reverse);
// A new external curve over a copy of the edge's curve limited to the edge,
// in the kernel curve's direction.
int acisEdgeCurve(EDGE* edge, OvGeCurve3d*& curve);
// The same for the walker's current edge, turned round when exactly one of
// the edge and its coedge is reversed (the way the loop runs).
int acisOrientedEdgeCurve(AcisLoopEdgeTraverser& walker, OvGeCurve3d*& curve);

// A new external bounded surface over the face.
int acisFaceSurface(FACE* face, OvGeSurface*& surface);
// The face's surface as a host NURB surface over the face's box, with the
// fit tolerance achieved.
int acisFaceSurfaceAsNurb(FACE* face, OvGeNurbSurface& nurb, double requested, double& achieved);
// Takes the parameter curves off the sheet's coedges, but for spline
// parameter curves on spline faces, before the sheet is converted.
void acisPrepareSheetPcurves(BODY* sheet);
// The face as B-spline faces: a new array of count new external bounded
// surfaces (the caller's); after a failure the array keeps the surfaces
// made before it, the rest of its slots null.
int acisFaceTrimmedNurbs(FACE* face, unsigned& count, OvGeExternalBoundedSurface**& surfaces);

// The surface parameters of the walker's current vertex on the root loop's
// face: a new point, or into point (a vertex without a point: 153 and 5).
int acisVertexParamPoint(AcisLoopVertexTraverser& walker, OvGePoint2d*& point);
int acisVertexParamPoint(AcisLoopVertexTraverser& walker, OvGePoint2d& point);
// The walker's current coedge in its face's parameter plane, the way the
// coedge runs: a new external curve, or its NURB form with the fit
// tolerance achieved.
int acisCoedgeParamCurve(AcisLoopEdgeTraverser& walker, OvGeCurve2d*& curve);
int acisCoedgeParamCurveAsNurb(AcisLoopEdgeTraverser& walker, OvGeNurbCurve2d& nurb, double& achieved);

}  // namespace topowalk
