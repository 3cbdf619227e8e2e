// Copies that remember their originals, conversion between sub-entity edge
// ids and plain indices into the kernel's edge list of a body, and the grip
// point of one sub-entity.
#pragma once

#include <cstdint>

#include "host/dbsubeid.h"
#include "host/errorstatus.h"
#include "host/gepoint3d.h"
#include "host/ovarray.h"

class BODY;
class BodySubentIds;
class ENTITY;
class QVR_COPY;

// Makes a new copier in copier (one held before is not deleted) and the
// copy (deep or not; flag goes to the deep copy only); null when none.
ENTITY* modelerQvrCopy(QVR_COPY*& copier, const ENTITY* entity, bool deep, bool flag);
ENTITY* modelerQvrGetCopy(QVR_COPY* copier, const ENTITY* original);
ENTITY* modelerQvrGetOriginal(QVR_COPY* copier, const ENTITY* copy);
// Null is ignored.
void modelerDeleteQvrCopy(QVR_COPY* copier);

// The sub-entity id of the edge at edgeIndex (0-based) of the body's kernel
// edge list: eOutOfRange past the list, eNullPtr for a null entry.
Vorn::ErrorStatus modelerConvertZKEdgeId(BODY* body, int edgeIndex, OvDbSubentId& subentId);
// The 0-based position in the kernel edge list of the id's edge;
// eKeyNotFound when the id names no edge of the body (edgeIndex unwritten).
Vorn::ErrorStatus modelerConvertToZKEdgeId(BODY* body, OvDbSubentId subentId, int& edgeIndex);
// Appends the grip point and id index of a sub-entity that can be tweaked;
// nothing for one that cannot.
Vorn::ErrorStatus modelerGetAcisVertexData(BodySubentIds* ids, BODY* body, const OvDbSubentId& subentId,
                                           OvArray<OvGePoint3d>& points, OvArray<int64_t>& indices);
