// The database library's conversion of kernel edges into host curves.
#pragma once

class ENTITY;
class OvDbEntity;
class OvGeVector3d;

// A new host entity (in no database, the caller's) on the curve of a kernel
// edge between its ends: a line, circle, arc, ellipse or spline; null for
// an entity that is no edge with a curve. The integer flags and the vector
// are kept for the library's signature.
OvDbEntity* acisEntity2OvDbEntity(int kind, ENTITY* entity, int flag1, int flag2, OvGeVector3d* direction,
                                  int flag3);
