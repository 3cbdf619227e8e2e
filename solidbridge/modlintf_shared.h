// Small body and geometry functions that many modeling operations share.
#pragma once

#include "kernel/geometry.h"

class BODY;
class WIRE;

// The wire a wire body's edges hang on: the body's own wire when it has no
// lump (null when it has both), else the wire of its first lump's first
// shell; null when there is none or the body is null.
WIRE* getBodyWire(BODY* body);
// 1 when the planes coincide with normals the same way, -1 when they coincide
// with opposite normals, else 0.
int comparePlanes(const plane& first, const plane& second);
// out = a x b; out may be a or b.
void crossProduct(double out[3], const double a[3], const double b[3]);
// True when the matrix is exactly the identity.
bool isIdentityMatrix3x3(const double matrix[3][3]);
