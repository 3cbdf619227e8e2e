// Repair of straight edges whose parameters ran away (read from bad files).
#pragma once

class ENTITY;

// For each straight edge of a body with a start or end parameter beyond 1e9
// in magnitude, puts its vertices where its two faces' surfaces meet inside
// the kernel's modelling box and finds its range again from them. Nothing
// for null or for an entity that is not a body. Always 1.
int cleanBadValues(ENTITY* entity);
