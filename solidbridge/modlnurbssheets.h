// Control points of faces on B-spline surfaces, read and written back in the
// kernel's order, and sheet bodies from host NURBS descriptions.
#pragma once

#include "host/errorstatus.h"
#include "host/geknotvector.h"
#include "host/gepoint3d.h"
#include "host/ovarray.h"

class BODY;
class FACE;

// nu and nv (0 first) and the nu x nv control points (the array resized to
// them) of the face's B-spline surface, in the kernel's order: point k is
// (k / nv, k % nv), a periodic direction in its stored form (its first
// degree rows repeated). eInvalidInput, outputs untouched, for a null face;
// eInvalidInput for a surface that is not a B-spline; eGeneralModelingFailure
// for a face without a surface.
Vorn::ErrorStatus modelerGetSurfaceControlPoints(FACE* face, int& nu, int& nv, OvArray<OvGePoint3d>& points);
// Rebuilds the face's B-spline surface with the control points (same order
// and counts as read) and its degrees, weights and knots. eInvalidInput for
// a null face, a surface that is not a B-spline or fewer than nu x nv
// points; eGeneralModelingFailure, nothing changed, for counts other than
// the surface's or a surface the kernel will not make.
Vorn::ErrorStatus modelerSetSurfaceControlPoints(FACE* face, int nu, int nv, OvArray<OvGePoint3d>& points);
// A new sheet body of one face on the NURBS surface (rational when bit 8 of
// either direction's properties is set); the statuses of
// modelerNurbsSurfaceCreate and modelerFaceToSheet pass on. eInvalidInput
// for a null knot vector. a and b are passed on unused.
Vorn::ErrorStatus modelerMakeNurbsSurface(const OvArray<OvGePoint3d>& controlPoints, const OvArray<double>& weights,
                                          const OvGeKnotVector* uKnots, const OvGeKnotVector* vKnots, double a,
                                          double b, int nu, int nv, int degreeU, int degreeV, int propertiesU,
                                          int propertiesV, BODY*& sheet);
