// The curve functions the host's curve entities call: ends, points and
// derivatives, closest points, lengths, parameters at distances, boxes,
// curvature and spline definition data of a curve entity (an edge or a
// one-edge wire body). Parameters are edge parameters: for an edge that
// runs against its curve they are the negated curve parameters.
#pragma once

#include "host/errorstatus.h"
#include "host/geknotvector.h"
#include "host/gepoint3d.h"
#include "host/gevector3d.h"
#include "host/ovarray.h"

class ENTITY;

void modelerGetCurveEnds(const ENTITY* curve, OvGePoint3d& start, OvGePoint3d& end);
void modelerEvalCurve(const ENTITY* curve, double param, OvGePoint3d& point, OvGeVector3d* firstDerivative,
                      OvGeVector3d* secondDerivative);
void modelerClosestPtToCurve(const ENTITY* curve, const OvGePoint3d& point, OvGePoint3d& closest, double& param,
                             int useGuess);
// 1 when the distance was reached, 0 when the curve's end came first (param
// is then that end).
int modelerCurveParamAtDist(const ENTITY* curve, double startParam, double distance, double& param);
// The arc length between two parameters of the range; 0.0 for from > to or
// either outside the range.
double modelerCurveLength(const ENTITY* curve, double from, double to);
void modelerGetCurveBounds(const ENTITY* curve, double from, double to, OvGePoint3d& low, OvGePoint3d& high);
Vorn::ErrorStatus modelerEvalCurveCurvature(const ENTITY* curve, double param, double* curvature);
// Appends the spline's control points, knots and weights to the arrays.
void modelerGetSplineDefnData(const ENTITY* curve, int& degree, int& rational, int& periodic,
                              OvArray<OvGePoint3d>& controlPoints, OvGeKnotVector& knots, OvArray<double>& weights);
void modelerGetCurveParams(const ENTITY* curve, double& start, double& end);
int modelerGetMaxOrder();

// --- Fit data of splines made from fit points ----------------------------------

int modelerHasFitData(const ENTITY* curve);
int modelerGetNumFitPoints(const ENTITY* curve);
// n; fit point i is written for 0 <= i < n only.
int modelerGetInterpPoint(const ENTITY* curve, int i, OvGePoint3d& point);
int modelerGetFitTolerance(const ENTITY* curve, double& tolerance);
int modelerGetFitTangents(const ENTITY* curve, OvGeVector3d& start, OvGeVector3d& end);
// n, with the fit points appended to points; 0 without fit data.
int modelerGetAllFitData(const ENTITY* curve, OvArray<OvGePoint3d>& points, double& tolerance, int& tangentsGiven,
                         OvGeVector3d& start, OvGeVector3d& end);
// 1, or 0 without fit data (or, for the point, an index outside 0 .. n - 1).
int modelerSetInterpPoint(ENTITY* curve, int i, const OvGePoint3d& point);
int modelerSetFitTolerance(ENTITY* curve, double tolerance);
int modelerSetFitTangents(ENTITY* curve, const OvGeVector3d& start, const OvGeVector3d& end);
// The start (end) tangent of the cubic through four points by chord length.
Vorn::ErrorStatus modelerCalculateEndTangent(const OvGePoint3d& p0, const OvGePoint3d& p1, const OvGePoint3d& p2,
                                             const OvGePoint3d& p3, OvGeVector3d& tangent);
// Fit points and end tangents read again from the curve.
int modelerUpdateSplineDefnData(ENTITY* curve);
int modelerPurgeSplineDefnData(ENTITY* curve);
// The curve made again from its fit data; the old entity is deleted.
int modelerReInterpSplineCurve(ENTITY*& curve);
// Gives the curve a B-spline of its own.
void modelerUnshareSplineData(ENTITY* curve);

// --- Spline creation -------------------------------------------------------------

class BODY;
// A one-edge wire body of the cubic through the fit points (fitTolerance 0)
// or near them, with its fit data; a zero tangent leaves that end free.
ENTITY* modelerCreateSplineFromFitPts(const OvArray<OvGePoint3d>& fitPoints, int unused, double fitTolerance,
                                      const OvGeVector3d& startTangent, const OvGeVector3d& endTangent);
// A one-edge wire body of the B-spline; null for a rational curve with fewer
// weights than control points.
ENTITY* modelerCreateSplineFromControlPts(int degree, int rational, int closed, int periodic,
                                          const OvArray<OvGePoint3d>& controlPoints, const OvGeKnotVector& knots,
                                          const OvArray<double>& weights, double tolerance);
ENTITY* modelerCreateSplineEllipse(const OvGePoint3d& centre, const OvGeVector3d& normal,
                                   const OvGeVector3d& majorAxis, double radiusRatio, double startAngle,
                                   double endAngle);
// A new wire of the spline body's curve (its fit data moved along), or with
// asNurbs a host OvGeNurbCurve3d* passed back as the result.
ENTITY* modelerCreateSplineFromBody(BODY* body, int deleteSource, int asNurbs, double tolerance);

// --- Spline control data -----------------------------------------------------------
// Edits rebuild the spline and swap it in: the old entity is deleted and the
// caller's pointer set to the new one.

int modelerGetOrder(const ENTITY* curve);
int modelerGetNumControlPoints(const ENTITY* curve);
// i + 1 with control point i; n with the last point for i >= n; 0 (nothing
// written) for a negative i or a curve without a B-spline.
int modelerGetControlPoint(const ENTITY* curve, int i, OvGePoint3d& point);
int modelerSetControlPoint(ENTITY*& curve, int i, const OvGePoint3d& point);
double modelerGetWeight(const ENTITY* curve, int i);
int modelerSetWeight(ENTITY*& curve, int i, double weight);
int modelerInsertKnotAtParam(ENTITY*& curve, double param);
int modelerElevateOrder(ENTITY*& curve, int order);
int modelerSplineCurveIsPeriodic(const ENTITY* curve);
int setSplineControlPoints(ENTITY*& curve, const OvArray<OvGePoint3d>& points);

// --- Splitting at tangent discontinuities --------------------------------------------

class EDGE;
Vorn::ErrorStatus modelerC1DiscontinuousEdgeToWireBody(EDGE* edge, int checkOnly, int& discontinuous, BODY*& wire);
Vorn::ErrorStatus modelerFixWireIfC1Discontinuous(ENTITY* curve, ENTITY*& result, int deleteOld);
Vorn::ErrorStatus makeSubCurveEdge(EDGE* edge, double t0, double t1, EDGE*& piece);

// --- Ellipses --------------------------------------------------------------------------

// How an axis edit treats the rest of the ellipse: with kKeepRadiusRatio the
// ratio stays (the other axis scales and turns with the edited one); any
// other value keeps the other radius and the axis directions.
enum EditOption : int { kKeepOtherRadius = 0, kKeepRadiusRatio = 1 };

// An ellipse edge (makeWire 0) or one-edge wire body (its ratio normalised);
// null for degenerate axes, a ratio at most 1e-7, equal angles or a major
// axis not at right angles to the normal.
ENTITY* modelerCreateEllipse(const OvGePoint3d& centre, const OvGeVector3d& normal, const OvGeVector3d& majorAxis,
                             double radiusRatio, double startAngle, double endAngle, int makeWire);
ENTITY* modelerCreateEllipseFromBody(BODY* body);
void modelerSetRadiusRatio(ENTITY* curve, double ratio);
// A ratio above 1 becomes its reciprocal with the axes exchanged.
void modelerNormalizeRadiusRatio(ENTITY* curve);
Vorn::ErrorStatus modelerSetEllipseParam(ENTITY* curve, double start, double end);
void modelerGetEllipseDefnData(const ENTITY* curve, OvGePoint3d& centre, OvGeVector3d& normal,
                               OvGeVector3d& majorAxis, double& ratio, double& start, double& end);
void modelerGetEllipseDefnPts(const ENTITY* curve, int fullEllipse, OvGePoint3d& p1, OvGePoint3d& p2,
                              OvGePoint3d& p3, OvGePoint3d& p4, OvGePoint3d& p5);
void modelerGetEllipseMinorAxis(const ENTITY* curve, OvGeVector3d& minor);
double modelerGetEllipseRadiusRatio(const ENTITY* curve);
void modelerSetEllipseCenter(ENTITY* curve, const OvGePoint3d& centre);
void modelerSetMajorAxis(ENTITY* curve, const OvGeVector3d& axis, EditOption option);
void modelerSetMinorAxis(ENTITY* curve, const OvGeVector3d& axis, EditOption option);

// --- Face curvature and parameter ranges ------------------------------------

class FACE;
// The principal curvatures of the face's surface at (u, v) with their
// directions: 0 (also when the evaluation failed: the outputs then keep what
// they had, k1 and k2 0), or 150 without a face or surface.
Vorn::ErrorStatus getFacePrincipalCurvatures(const FACE* face, double u, double v, double& k1, double& k2,
                                             OvGeVector3d& d1, OvGeVector3d& d2);
// The whole parameter ranges of the face's surface (not the face's own): 0,
// or 150 without a face or surface.
Vorn::ErrorStatus getFaceParamRanges(const FACE* face, double& uLow, double& uHigh, double& vLow, double& vHigh);
