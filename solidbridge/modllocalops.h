// Local operations on the faces of solids for the host's solid editing:
// moving, tapering and offsetting faces, offsetting and hollowing bodies,
// removing faces with the gap healed, and growing planar faces of a host
// solid into new material.
#pragma once

#include "host/errorstatus.h"
#include "host/gematrix3d.h"
#include "host/gepoint3d.h"
#include "host/gevector3d.h"
#include "kernel/geometry.h"

class BODY;
class FACE;
class OvDb3dSolid;
class OvDbSubentId;

Vorn::ErrorStatus modelerTransformFaces(int n, FACE** faces, const OvGeMatrix3d& matrix);
Vorn::ErrorStatus modelerTaperFaces(int n, FACE** faces, const OvGePoint3d& point, const OvGeVector3d& direction,
                                    double angle);
Vorn::ErrorStatus modelerOffsetBody(BODY* body, double distance);
Vorn::ErrorStatus modelerOffsetFaces(int n, FACE** faces, double distance);
Vorn::ErrorStatus modelerRemoveFacesFromBody(int n, FACE** faces);
// The last argument is not used.
Vorn::ErrorStatus modelerHollowBody(BODY* body, int n, FACE** openFaces, double thickness, int);
// Each planar face of the ids extruded by height along its normal (tapered)
// or swept along the path, and combined with the solid: united, or
// subtracted for a negative height or a sweep into the solid. 3 when the last
// id named a non-planar face and nothing was made, 150 when no face was usable.
Vorn::ErrorStatus modelerExtrudeFaces(OvDb3dSolid* solid, int n, OvDbSubentId** ids, double height, double taper);
Vorn::ErrorStatus modelerExtrudeFacesAlongPath(OvDb3dSolid* solid, int n, OvDbSubentId** ids, BODY* path);

namespace modlintf {
// The kernel options the local operations run with, pushed and popped
// together (each that the kernel knows).
void pushLocalOpOptions();
void popLocalOpOptions();
// True when the transform maps the plane onto itself (either sense).
bool isPlaneFixedByTransf(const plane& surface, const transf& transform);
// True when the points coincide within resabs.
bool pointsEqualResabs(const double* a, const double* b);
}  // namespace modlintf
