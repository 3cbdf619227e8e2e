// Edits of the host's spline curves: trimming, reversal, joining, fillets,
// offsets and projection; periodic and open forms; planar offsets of faces
// and curves, and springs; blend curves, extensions and fillet arcs; and
// circles and lines tangent to splines. New curves are the caller's.
#pragma once

#include "host/errorstatus.h"
#include "host/geknotvector.h"
#include "host/geplane.h"
#include "host/gepoint3d.h"
#include "host/gevector3d.h"
#include "host/ovarray.h"

class EDGE;
class ENTITY;
class FACE;

// --- Trimming, joining, fillets, offsets and projection ----------------------------

void modelerTrimSplineCurveAtParam(ENTITY* curve, int keepStart, double t);
int modelerReverseSpline(ENTITY* curve);
int modelerFuseSplines(const ENTITY* first, const ENTITY* second, ENTITY*& joined);
int modelerFilletSplines(ENTITY* first, double unused1, ENTITY* second, double unused2, const OvGeVector3d& normal,
                         double radius, ENTITY*& fillet, double& paramOnFirst, double& paramOnSecond);
int modelerOffsetSpline(ENTITY* curve, double distance, int flag, ENTITY*& offset);
ENTITY* modelerCreateSplineCurveProjection(const ENTITY* curve, const OvGePoint3d& planePoint,
                                           const OvGeVector3d& planeNormal, const OvGeVector3d* direction);

// --- Periodic and open forms ---------------------------------------------------------

Vorn::ErrorStatus modelerSplineMakePeriodic(ENTITY*& curve);
Vorn::ErrorStatus modelerSplineMakeNonPeriodic(ENTITY*& curve);
Vorn::ErrorStatus modelerSplineInsertControlPointAt(ENTITY* curve, double param, const OvGePoint3d& point,
                                                    double weight);
Vorn::ErrorStatus modelerSplineRemoveControlPointAt(ENTITY* curve, int index);

// --- Planar offsets and springs --------------------------------------------------------

// How the offset of a face's boundary closes the gaps at its corners.
enum GapClosureType : int { kGapExtend = 0, kGapFillet = 1, kGapChamfer = 2 };
Vorn::ErrorStatus modelerOffsetFace(FACE* face, double distance, GapClosureType gap, ENTITY*& result);
Vorn::ErrorStatus modelerOffsetCurve(ENTITY* wire, double distance, const OvGeVector3d& normal, ENTITY*& result);
Vorn::ErrorStatus modelerMakeSpring(double* const axisPoint, double* const axisDirection, double* const startPoint,
                                    double d1, double d2, double d3, int k, EDGE*& spring);

// --- Blend curves, extensions and fillet arcs ---------------------------------------------

Vorn::ErrorStatus modelerCreateBlendCurve(EDGE* first, EDGE* second, int continuity, bool flag1, bool flag2,
                                          int& degree, bool& rational, bool& closed, bool& periodic,
                                          OvArray<OvGePoint3d>& controlPoints, OvArray<double>& knots,
                                          OvArray<double>& weights);
Vorn::ErrorStatus modelerQvrExtendSplineCurve(ENTITY*& curve, const OvArray<void*>& boundaryEdges1,
                                              const OvArray<void*>& boundaryEdges2, const OvGePlane* contactPlane,
                                              int extensionType, bool atEnd, bool unlimitFirst);
Vorn::ErrorStatus modelerQvrExtendSplineByLength(ENTITY*& curve, double length, int lengthKind, int extensionType,
                                                 bool atEnd);
// arc gets a heap OvGeNurbCurve3d (not a kernel entity) that the caller deletes.
int modelerQvrFilletSplines(ENTITY* first, double param1, ENTITY* second, double param2, const OvGeVector3d& normal,
                            double radius, ENTITY*& arc, double& tangentParam1, double& tangentParam2);

// --- Tangent circles and lines ------------------------------------------------------------

Vorn::ErrorStatus modelerCircleTangentTo3Curves(ENTITY* c1, double t1, double* p1, ENTITY* c2, double t2, double* p2,
                                                ENTITY* c3, double t3, double* p3, double* centre, double* normal,
                                                double& radius);
Vorn::ErrorStatus modelerLineTangentTo2Curves(ENTITY* c1, double* t1, double* q1, ENTITY* c2, double* t2, double* q2,
                                              double* normal);
