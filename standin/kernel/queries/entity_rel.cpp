// Relations between edges.
#include "kernel/entity_rel.h"

#include "standin/kernel/model/bulletins.h"
#include "standin/kernel/model/entity_store.h"

// Ties two edges together, registers itself through note_created on construction, and answers type
// queries from a two-type identity chain.
edge_entity_rel::edge_entity_rel(EDGE* first, EDGE* second) : first_(first), second_(second) { note_created(this); }

int edge_entity_rel::identity(int level) const { return identity_in_chain(level, {ENTITY_TYPE, EDGE_ENTITY_REL_TYPE}); }
