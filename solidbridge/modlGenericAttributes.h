// Named integer attributes on faces, edges and vertices: the host and the
// modeling operations mark sub-entities with small integers under a name and
// find them again after an operation. A null or empty name does nothing
// (results are still emptied).
#pragma once

#include <cstdint>

#include "host/ovarray.h"

class BODY;
class ENTITY;

// Attaches the value, cut to 32 bits; split pieces get a copy, merges keep
// every value, transforms leave it, copies copy it.
void modelerAttachIntAttribToEntity(ENTITY* entity, const char* name, int64_t value);
// The values of the entity's integer attributes of that name, in chain order.
void modelerGetIntAttribsFromEntity(const ENTITY* entity, const char* name, OvArray<int64_t>& values);
void modelerRemoveIntAttribsFromEntity(ENTITY* entity, const char* name);
// Removes the name from every face, edge and vertex (not from the body).
void modelerRemoveIntAttribsFromBody(BODY* body, const char* name);
// The faces, then edges, then vertices that carry value under name.
void modelerFindEntitiesWithIntAttrib(const BODY* body, const char* name, int64_t value, OvArray<ENTITY*>& found);
// One list per entry of values, each filled as above.
void modelerFindEntitiesWithIntAttribs(const BODY* body, const char* name, const OvArray<int64_t>& values,
                                       OvArray<OvArray<ENTITY*>>& found);
