// Classification of kernel entities for the host's entity kinds (solid,
// region, surface, line, arc, circle, ellipse, spline, point), and planar
// regions made from a closed polyline or a circular arc.
#pragma once

#include "host/errorstatus.h"

class BODY;
class ENTITY;
class FACE;
class EDGE;
class OvGePlane;
class OvGePoint3d;

int isBody(ENTITY* entity);
int isFace(ENTITY* entity);
// 1 for null or a body without lumps and wires.
int isEmpty(BODY* body);
// True for null, an edge without a curve, or (with checkVertex) a solitary vertex.
bool isDegenerated(ENTITY* entity, bool checkVertex);
// A body whose only content is one wire.
int isSingleWire(BODY* body);
// A wire of exactly one edge.
int isSingleEdgeWire(BODY* body);
int isEllipse(ENTITY* entity);
int isSpline(ENTITY* entity);
int isLine(ENTITY* entity);
bool modelerIsPoint(ENTITY* entity);
// An edge without a curve whose two ends coincide; point = its start.
bool isVertexEdge(ENTITY* entity, OvGePoint3d& point);
int isArc(ENTITY* entity);
int isCircle(ENTITY* entity);
int isPlanarFace(FACE* face);
bool isPlanarFace(FACE* face, OvGePlane& plane);
// A planar face, or a body of coplanar planar faces that all face one way.
int isRegion(ENTITY* entity);
// Exactly one face and no wire.
int isSingleFace2(BODY* body);
int isVarRadiusBlend(ENTITY* entity);
// A manifold body; strict also refuses double-sided faces and curved edges
// with an odd number of coedges.
int isSolid(ENTITY* entity, int strict);

// The edge an entity stands for: an edge, or the edge of a single-edge wire
// body; null otherwise.
EDGE* entityEdge(ENTITY* entity);

// A double-sided region from n points (first and last equal) with bulges.
Vorn::ErrorStatus makeRegion(int n, double points[][3], double* bulges, BODY*& region);
// A double-sided region bounded by a circle (equal angles) or by an arc.
Vorn::ErrorStatus makeRegion(double* normal, double* center, double radius, double startAngle, double endAngle,
                             BODY*& region);
