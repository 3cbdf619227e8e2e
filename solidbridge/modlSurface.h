// Queries and evaluation of the surface under a host surface entity's
// face: bounding block, closure, periods, continuity, planarity,
// parameters of a point, parameter ranges, and points, derivatives,
// normals, curvatures and closest points. Parameter-based evaluations clamp
// into the surface's own ranges and give eOutOfRange for a clamped
// parameter. A null face or one without a surface gives eInvalidInput with
// the outputs untouched.
#pragma once

#include "host/errorstatus.h"
#include "host/geboundblock3d.h"
#include "host/geinterval.h"
#include "host/geknotvector.h"
#include "host/gepoint3d.h"
#include "host/gevector3d.h"
#include "host/ovarray.h"
#include "kernel/geometry.h"
#include "kernel/spline_surfaces.h"

class FACE;
class surface;

namespace modlSurface {
inline constexpr char16_t kSourceFile[] = u"modlSurface.cpp";
inline constexpr double kRangeTol = 1e-6;
}  // namespace modlSurface

// A kernel interval as a host interval of tolerance 1e-6, with the bounds
// its kind has.
OvGeInterval toOvGeInterval(const interval& range);
// The surface's own u (v) range, with its kind (an unbounded direction is
// of kind 4).
interval surfaceRangeU(const surface& s);
interval surfaceRangeV(const surface& s);
// Brings (u, v) into the surface's ranges; eOutOfRange when one moved.
Vorn::ErrorStatus clampSurfaceParams(const surface& s, double& u, double& v);
// The face's surface definition; null for a null face or one without one.
const surface* faceSurface(FACE* face);
// The B-spline data of the face's spline surface; null for a null face, one
// without a surface, a surface that is not a spline or a spline without data.
bs3_surface faceSplineSurface(FACE* face);

Vorn::ErrorStatus modelerSurfaceGetBound(FACE* face, OvGeBoundBlock3d& block);
Vorn::ErrorStatus modelerSurfaceIsClosedInU(FACE* face, bool& closed);
Vorn::ErrorStatus modelerSurfaceIsClosedInV(FACE* face, bool& closed);
// Whether the spline face's B-spline data are periodic in u (v): false for
// a period of 0.0, else the answer of a truly periodic request made on the
// face's own data. eInvalidInput for a face without B-spline data.
Vorn::ErrorStatus modelerSurfaceIsPeriodicInU(FACE* face, bool& periodic);
Vorn::ErrorStatus modelerSurfaceIsPeriodicInV(FACE* face, bool& periodic);
Vorn::ErrorStatus modelerSurfaceGetPeriodInU(FACE* face, double& period);
Vorn::ErrorStatus modelerSurfaceGetPeriodInV(FACE* face, double& period);
Vorn::ErrorStatus modelerSurfaceC1ContinuousInU(FACE* face, bool& continuous);
Vorn::ErrorStatus modelerSurfaceC1ContinuousInV(FACE* face, bool& continuous);
Vorn::ErrorStatus modelerSurfaceIsParametric(FACE* face, bool& parametric);
// root and normal are written in every case; the normal is the face's.
Vorn::ErrorStatus modelerSurfaceIsPlanar(FACE* face, bool& planar, OvGePoint3d& root, OvGeVector3d& normal);
Vorn::ErrorStatus modelerSurfaceGetParameter(FACE* face, const OvGePoint3d& point, double& u, double& v);
Vorn::ErrorStatus modelerSurfaceIsNurbsSurface(FACE* face, bool& nurbs);
// The surface's own range when bounded, else the face's parameter box
// (eGeneralModelingFailure, reported, when that cannot be had).
Vorn::ErrorStatus modelerSurfaceGetURange(FACE* face, OvGeInterval& range);
Vorn::ErrorStatus modelerSurfaceGetVRange(FACE* face, OvGeInterval& range);

Vorn::ErrorStatus modelerSurfaceEvaluatePoint(FACE* face, double u, double v, OvGePoint3d& point);
Vorn::ErrorStatus modelerSurfaceEvaluate(FACE* face, double u, double v, OvGePoint3d& point, OvGeVector3d& du,
                                         OvGeVector3d& dv);
Vorn::ErrorStatus modelerSurfaceEvaluate(FACE* face, double u, double v, OvGePoint3d& point, OvGeVector3d& du,
                                         OvGeVector3d& dv, OvGeVector3d& duu, OvGeVector3d& duv, OvGeVector3d& dvv);
// All derivatives to order n (1 to the kernel's highest), appended to the
// array in the kernel's order: n(n + 3)/2 vectors.
Vorn::ErrorStatus modelerSurfaceEvaluate(FACE* face, double u, double v, int n, OvGePoint3d& point,
                                         OvArray<OvGeVector3d>& derivatives);
// The face's normal (negated for a reversed face).
Vorn::ErrorStatus modelerSurfaceGetNormal(FACE* face, double u, double v, OvGeVector3d& normal);
Vorn::ErrorStatus modelerSurfaceGetNormal(FACE* face, const OvGePoint3d& point, OvGeVector3d& normal);
// The surface's own principal directions and curvatures (signed by the
// surface's normal, the larger in magnitude first).
Vorn::ErrorStatus modelerSurfaceGetPricipleCurvature(FACE* face, double u, double v, OvGeVector3d& dir1, double& k1,
                                                     OvGeVector3d& dir2, double& k2);
Vorn::ErrorStatus modelerSurfaceGetPricipleCurvature(FACE* face, const OvGePoint3d& point, OvGeVector3d& dir1,
                                                     double& k1, OvGeVector3d& dir2, double& k2);
Vorn::ErrorStatus modelerSurfaceGetClosestPoint(FACE* face, const OvGePoint3d& point, OvGePoint3d& closest);
Vorn::ErrorStatus modelerSurfaceTestPoint(FACE* face, const OvGePoint3d& point, bool& onSurface);

// --- NURBS surface creation ----------------------------------------------------------

// Fills out with the stored knot vector of a truly periodic one: the L
// knots of K after degree knots that repeat the spacing of its last degree
// intervals, followed by degree knots that repeat the spacing of its first
// (L + 2 degree in all). Needs 0 <= degree <= L - 1; otherwise out is left
// as it was.
void extendPeriodicKnots(int degree, const OvGeKnotVector& knots, OvArray<double>& out);
// The kernel's B-spline data of a host NURBS description (nu x nv control
// points in u-major order, weights alike and read only when rational): a
// direction with one knot more than control points is periodic, its first
// degree rows (columns) repeated after the last and its knots extended; the
// others' knots are passed as they are. Null when the kernel refuses them,
// when the arrays hold fewer than nu x nv entries, or when a periodic
// direction has fewer rows than its degree.
bs3_surface makeNurbsSurfaceData(int du, int dv, bool rational, int nu, int nv, const OvArray<OvGePoint3d>& points,
                                 const OvArray<double>& weights, const OvGeKnotVector& uKnots,
                                 const OvGeKnotVector& vKnots);
// A new face (the caller's, the face of a one-face sheet) on the NURBS
// surface. eInvalidInput for counts below 1, too few points or (rational)
// weights, or a periodic direction whose degree exceeds its control-point
// count; eGeneralModelingFailure when the kernel refuses the data or the
// face (the latter reported with "Unable to create Nurbs face.\n"). The
// two trailing reals are not used.
Vorn::ErrorStatus modelerNurbsSurfaceCreate(FACE*& face, int du, int dv, bool rational, int nu, int nv,
                                            const OvArray<OvGePoint3d>& points, const OvArray<double>& weights,
                                            const OvGeKnotVector& uKnots, const OvGeKnotVector& vKnots, double,
                                            double);

// NURBS surface queries and face edits.
#include "solidbridge/modlsurface_nurbs.h"

// --- Faces to regions, orientation fixes and takeoff vectors ---------------------------

class BODY;
class COEDGE;
class EDGE;

// A new region (the caller's) bounded by copies of the planar face's loops'
// edges: the external loop gives the outer boundary, the others holes. The
// face is left as it is. eInvalidInput for a null face, a face without
// loops, two external loops or none, and every kernel failure (reported);
// a wire that cannot be made gives modelerMakeWire's status.
Vorn::ErrorStatus modelerFaceToRegion(FACE* face, BODY*& region);
// True when two coedges of an edge with distinct ends do not run opposite
// ways (the body's faces disagree along it).
bool bodyNeedsOrientationFix(BODY* body);
// Makes the faces of a sheet agree along their edges, when they do not:
// every face single-sided, each shell's faces turned by the kernel (a
// failing shell is reported and the next one follows), then the body made
// double-sided when asked. Always eOK.
Vorn::ErrorStatus modelerSurfaceFixOrientation(BODY* body, bool makeDoubleSided);
// How well each of two coedges of an edge continues into the nearest of the
// candidate edges, summed over five samples along the edge: the dot
// product of its takeoff direction with the opposite of the chosen edge's.
// eInvalidInput for a null edge or coedge, an empty array or a chosen edge
// without a coedge; else the status of the last distance query.
Vorn::ErrorStatus modelerCompareTakeoffVectors(EDGE* edge, COEDGE* first, COEDGE* second,
                                               const OvArray<EDGE*>& candidates, double& firstSum, double& secondSum);
