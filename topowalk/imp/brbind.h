// Binding kernel entities seen through an existing placement to records
// and public entities.
#pragma once

class ENTITY;
class OvBrBrepData;
class OvBrEntity;
class OvBrInsertData;

namespace topowalk {

// A new record (count 0) for the entity in the placement: bound without a
// path when the body has no host object, else with the sub-entity id the
// host gives a face, edge or vertex (137 when it gives none).
int makeBrepData(ENTITY* entity, OvBrInsertData* placement, OvBrBrepData*& record);
// makeBrepData, then the public entity's own binding and the level.
int bindEntity(OvBrEntity* target, ENTITY* entity, OvBrInsertData* placement, int level);
// A new public entity of the kernel entity's class (null for other kinds).
OvBrEntity* newEntityOfKind(unsigned kind);

}  // namespace topowalk
