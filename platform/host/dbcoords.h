// Conversions between world coordinates (WCS) and the entity coordinate
// system (ECS) of a normal, by the arbitrary-axis rule of the drawing
// format: the ECS x axis is Wy x N when |Nx| and |Ny| are both below 1/64,
// else Wz x N (normalised), the y axis is N x Ax. Vectors ignore the origin;
// points and vectors convert the same way otherwise (the ECS shares the
// world origin). False, q unchanged, for a zero normal or null pointers.
#pragma once

class OvGePoint3d;
class OvGeVector3d;

bool ovdbWcs2Ecs(const double p[3], double q[3], const double normal[3], bool isVector);
bool ovdbEcs2Wcs(const double p[3], double q[3], const double normal[3], bool isVector);

// The same on the geometry library's types.
bool ovdbWcs2Ecs(const OvGePoint3d& p, OvGePoint3d& q, const OvGeVector3d& normal);
bool ovdbEcs2Wcs(const OvGePoint3d& p, OvGePoint3d& q, const OvGeVector3d& normal);
bool ovdbWcs2Ecs(const OvGeVector3d& v, OvGeVector3d& w, const OvGeVector3d& normal);
bool ovdbEcs2Wcs(const OvGeVector3d& v, OvGeVector3d& w, const OvGeVector3d& normal);
