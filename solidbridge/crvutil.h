// Curve entities and their edges: the edge a curve entity stands for, the
// ends of a wire's chain, parameters brought into an edge's range, an
// edge re-limited to a parameter range, and edges and one-edge wire bodies
// made from points, control points, B-splines and edge arrays.
#pragma once

#include "host/gepoint3d.h"
#include "host/gevector3d.h"
#include "kernel/geometry.h"
#include "kernel/splines.h"

class BODY;
class EDGE;
class ENTITY;
class Darray;

namespace crvutil {
inline constexpr char16_t kSourceFile[] = u"crvutil.cpp";
inline constexpr char16_t kAcisSourceFile[] = u"crvacis.cpp";
inline constexpr double kParamTol = 1e-7;
inline constexpr double kPointTolSq = 9.999999999999998e-15;
inline constexpr double kTwoPi = 6.283185307179586;

// Kernel and host points and vectors.
inline OvGePoint3d pointOf(const position& p) { return OvGePoint3d(p.x(), p.y(), p.z()); }
inline OvGeVector3d vectorOf(const vector& v) { return OvGeVector3d(v.x(), v.y(), v.z()); }
inline position positionOf(const OvGePoint3d& p) { return position(p.x, p.y, p.z); }
inline vector vectorOf(const OvGeVector3d& v) { return vector(v.x, v.y, v.z); }
}  // namespace crvutil

// The edge of a curve entity: the entity itself when it is an edge, the first
// coedge's edge of a body's first wire (of its first lump's first shell when
// the body has no wire of its own); null otherwise.
EDGE* entityToEdge(const ENTITY* entity);
// The edge's parameter range in its own direction: for an edge that runs
// against its curve, the negated curve range.
interval edgeParamRange(const EDGE* edge);
// The B-spline of the curve's edge; null for a curve that is no spline.
bs3_curve curveSpline(const ENTITY* curve);
// A standalone copy of the curve as a new one-edge wire body; null (after one
// report) when the kernel cannot copy it.
BODY* subentEdgeToWireBody(const ENTITY* entity);
// The first and last edge of a wire's chain of coedges; returns their count
// (1 for an edge, 0 when there is no chain).
int getWireEnds(const ENTITY* entity, EDGE*& first, EDGE*& last);
// Brings a parameter found on the edge's curve into the edge's range,
// widened by 1e-7: whole periods for ellipses and periodic splines, the
// nearer end for other splines. A non-finite parameter stays as it is.
void fixCurveParam(EDGE* edge, double& param);
// Limits the edge to [start, end] (edge parameters) with its vertices moved
// onto the curve there; a closed edge opens and an open one closes as the
// ends part or meet. Nothing happens for an edge without both vertices; a
// kernel failure leaves the edge as it was.
void setEdgeParamRange(EDGE* edge, double start, double end);
// One-edge wire bodies of a cubic through (fitTolerance 0) or near the
// points, and of a spline from control points; null after a report.
BODY* makeCubicWireBody(int count, const position* points, double fitTolerance, const vector* startTangent,
                        const vector* endTangent);
BODY* makeSplineWireFromControlPoints(int degree, int rational, int closed, int periodic, int count,
                                      const position* controlPoints, int knotCount, const double* knots,
                                      const double* weights, double pointTolerance, double knotTolerance);
// An edge on the B-spline (null for null or after a report).
EDGE* edgeFromBs3Curve(bs3_curve spline);
// A one-edge wire of a copy of source when given, else of an edge on the
// B-spline; null after a report.
BODY* wireFromBs3Curve(bs3_curve spline, const EDGE* source);
// A wire of the array's edges (trailing nulls left out); null after a report.
BODY* wireFromEdgeArray(const Darray& edges);
