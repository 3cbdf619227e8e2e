// Where a point lies with respect to a body, face, edge or vertex.
#pragma once

#include "kernel/geometry.h"

class ENTITY;
class BODY;
class FACE;
class LOOP;
class EDGE;

namespace topowalk {

// Relations: 0 undetermined, 1 outside, 2 inside, 3 on the boundary.
enum : int { kRelationUnknown = 0, kRelationOutside = 1, kRelationInside = 2, kRelationBoundary = 3 };
// Containment: 0 inside, 1 outside, 2 on the boundary.
enum : int { kContainInside = 0, kContainOutside = 1, kContainBoundary = 2 };

// The relation of the point (model coordinates) to a body, face, edge,
// vertex (its point) or point; 3013 for any other kind.
int acisPointRelation(ENTITY* entity, const position& point, int& relation);
// The containment of the point and the entity that holds it (null outside).
int acisPointContainment(ENTITY* entity, const position& point, int& containment, ENTITY*& container);
ENTITY* acisBodyBoundaryEntity(BODY* body, const position& point);
ENTITY* acisFaceBoundaryEntity(FACE* face, const position& point);
ENTITY* acisLoopBoundaryEntity(LOOP* loop, const position& point);
ENTITY* acisEdgeBoundaryEntity(EDGE* edge, const position& point);

}  // namespace topowalk
