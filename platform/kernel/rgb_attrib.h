// The kernel's own colour of an entity: red, green and blue components in
// [0, 1], held by an attribute ("rgb_color-sys-attrib") that is saved with
// its owner, copied with it, and given to each piece of a split owner.
#pragma once

#include "kernel/entity.h"
#include "kernel/outcome.h"

// Gives the entity the colour, or changes the one it has. A null entity and
// a component outside [0, 1] are refused.
outcome QVR_set_entity_rgb(ENTITY* entity, double red, double green, double blue);
// found tells whether the entity has the colour; the components are set
// only when it has. A null entity is refused.
outcome QVR_get_entity_rgb(ENTITY* entity, bool& found, double& red, double& green, double& blue);
