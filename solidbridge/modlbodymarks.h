// Marks and queries on a body's faces and edges for the host: the kernel's
// no-merge mark, numbered integer attributes on entities that carry display
// attributes, whether tessellation depends on a chord deviation, the edges
// on a plane and a representative point of a face, edge or vertex.
#pragma once

#include "host/errorstatus.h"
#include "host/geplane.h"
#include "host/gepoint3d.h"
#include "host/ovarray.h"
#include "solidbridge/darray.h"

class BODY;
class EDGE;
class ENTITY;

// Trailing nulls are trimmed from entities (the count stored back); 150
// when the kernel refuses.
Vorn::ErrorStatus modelerSetNoMergeAttrib(Darray& entities);
Vorn::ErrorStatus modelerRemoveNoMergeAttrib(const Darray& entities);
// Faces with a colour, then a material, and edges with a colour, each get
// the next value from firstValue under name; each is appended to entities
// with kind 1 (colour) or 2 (material).
void modelerSeedEntitiesWithDisplayAttributes(BODY* body, const char* name, int firstValue, OvArray<ENTITY*>& entities,
                                              OvArray<int>& kinds);
void modelerBodyRequiresDeviationDependentTessellation(const BODY* body, bool& curvedFaces, bool& freeformEdges);
// The body's edges with a curve (on the plane, when one is given).
void modelerGetBodyEdgesOnPlane(BODY* body, const OvGePlane* plane, OvArray<EDGE*>& edges);
// 150, point at the origin, when the entity gives no point.
Vorn::ErrorStatus modelerGetSamplePointOnEntity(const ENTITY* entity, OvGePoint3d& point);
