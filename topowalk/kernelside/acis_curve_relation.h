// Host curves as temporary kernel edges, and how a curve relates to a body,
// face, edge or vertex.
#pragma once

class ENTITY;
class EDGE;
class OvGeCurve3d;

namespace topowalk {

// A temporary kernel edge along a host line segment or ray, or an external
// curve over a kernel straight, limited as the curve is (a ray's edge has
// its start only); the caller ends it with api_del_entity. 3 for an
// unbounded curve or an external curve of another system, 153 for an
// external curve without a kernel curve, 1 for a curve of another kind, 6
// when no edge could be made.
int acisEdgeFromHostCurve(const OvGeCurve3d* curve, EDGE*& edge);
// 0 undetermined, 1 outside, 2 inside (relation values of the point
// queries); curves that give no kernel edge leave 0 with status 0.
int acisCurveRelation(ENTITY* entity, const OvGeCurve3d* curve, int& relation);

}  // namespace topowalk
