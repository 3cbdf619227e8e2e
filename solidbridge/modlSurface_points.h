// The control net of a spline face: its weights and control points read in
// the stored or the truly periodic view, new positions for all points or for
// one point and its weight (a seam's tied points following), and rows or
// columns of control points inserted or removed with one knot. Every change
// builds new B-spline data and returns, through body, the new one-face body
// replaceFaceSurface makes from it; the face and its body are unchanged. A
// face without B-spline data gives eInvalidInput.
#pragma once

#include "host/errorstatus.h"
#include "host/gepoint3d.h"
#include "host/ovarray.h"

class BODY;
class FACE;

// nu = nv = 0 and an empty array for a non-rational surface.
Vorn::ErrorStatus modelerNurbsSurfaceGetWeights(FACE*& face, int& nu, int& nv, OvArray<double>& weights,
                                                bool trulyPeriodic);
Vorn::ErrorStatus modelerNurbsSurfaceGetControlPoints(FACE*& face, int& nu, int& nv, OvArray<OvGePoint3d>& points,
                                                      bool trulyPeriodic);
// points holds nu x nv points (u-major), nu and nv the counts of the view
// asked for; eInvalidInput otherwise.
Vorn::ErrorStatus modelerNurbsSurfaceSetControlPoints(FACE*& face, int nu, int nv, const OvArray<OvGePoint3d>& points,
                                                      BODY*& body, bool trulyPeriodic);
// eOutOfRange for (i, j) outside the net of the view.
Vorn::ErrorStatus modelerNurbsSurfaceGetControlPointAndWeight(FACE* face, int i, int j, OvGePoint3d& point,
                                                              double& weight, bool trulyPeriodic);
// Moves (i, j) to point with weight; on a closed or periodic surface the
// seam twin and neighbours follow. eOutOfRange for (i, j) outside the stored
// net; eGeneralModelingFailure, silent, for a seam neighbour on the seam.
Vorn::ErrorStatus modelerNurbsSurfaceSetControlPointAndWeight(FACE*& face, int i, int j, const OvGePoint3d& point,
                                                              double weight, BODY*& body, bool trulyPeriodic);

// A new row (constant u index) or column (constant v index) of points (and
// weights, required for a rational surface) at index, with the new knot t.
Vorn::ErrorStatus modelerNurbsSurfaceInsertControlPointsAtU(FACE* face, int index, double t,
                                                            const OvArray<OvGePoint3d>& points,
                                                            const OvArray<double>& weights, BODY*& body,
                                                            bool trulyPeriodic);
Vorn::ErrorStatus modelerNurbsSurfaceInsertControlPointsAtV(FACE* face, int index, double t,
                                                            const OvArray<OvGePoint3d>& points,
                                                            const OvArray<double>& weights, BODY*& body,
                                                            bool trulyPeriodic);
// Removes the row (column) and one knot; a single span drops one degree.
// eNotApplicable when too few control points are left to remove one.
Vorn::ErrorStatus modelerNurbsSurfaceRemoveControlPointsAtU(FACE* face, int index, BODY*& body, bool trulyPeriodic);
Vorn::ErrorStatus modelerNurbsSurfaceRemoveControlPointsAtV(FACE* face, int index, BODY*& body, bool trulyPeriodic);
