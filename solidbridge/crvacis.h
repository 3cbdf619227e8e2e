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
