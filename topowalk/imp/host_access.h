// Reads of host objects the records need, each inside a host transaction
// (the caller's when one is active, else one of its own): change counters,
// kernel bodies, sub-entities and block transforms.
#pragma once

#include <cstdint>
#include <functional>

#include "host/dbsubeid.h"
#include "host/gematrix3d.h"

class BODY;
class ENTITY;
class OvDbObject;

namespace topowalk {

// Opens the object for read and hands it to use; use's status, else the
// status of opening or of ending the transaction; 250 when none could be
// started.
int withHostObject(const OvDbObjectId& id, const std::function<int(OvDbObject*)>& use);
// The change counter of a solid, region or body; 0 for a surface; 34 for
// other classes.
int readChangeCount(const OvDbObjectId& id, uint32_t& count);
// The body of a solid, surface, region or body (null when it has none); 34
// for other classes.
int bodyOfObject(const OvDbObject* object, BODY*& body);
// The body a whole-body path names: 230 for a sub-entity path, 16 for an
// empty one.
int bodyOfPath(const OvDbFullSubentPath& path, BODY*& body);
// The face (1), edge (2) or vertex (3) a path names: 24 index 0, 230 other
// type, 16 empty path, 34 other class; a null entity when the id names none.
int entityOfPath(const OvDbFullSubentPath& path, int type, ENTITY*& entity);
// The sub-entity id of a face, edge or vertex of a solid, region or body;
// 34 for other classes (surfaces included), the host's status when the
// entity is not in the body.
int subentIdOfEntity(const OvDbObjectId& id, const ENTITY* entity, OvDbSubentId& subentId);
// The product of the block transforms of the references, outermost first;
// 16 for a null id.
int blockTransform(const OvDbObjectIdArray& ids, OvGeMatrix3d& m);

}  // namespace topowalk
