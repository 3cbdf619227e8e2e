// Local operations on the faces of solids for the host's solid editing:
// moving, tapering and offsetting faces, offsetting and hollowing bodies,
// removing faces with the gap healed.
#pragma once

#include "host/errorstatus.h"
#include "host/gematrix3d.h"
#include "host/gepoint3d.h"
#include "host/gevector3d.h"
#include "kernel/geometry.h"

class BODY;
class FACE;

Vorn::ErrorStatus modelerTransformFaces(int n, FACE** faces, const OvGeMatrix3d& matrix);
Vorn::ErrorStatus modelerTaperFaces(int n, FACE** faces, const OvGePoint3d& point, const OvGeVector3d& direction,
                                    double angle);
Vorn::ErrorStatus modelerOffsetBody(BODY* body, double distance);
Vorn::ErrorStatus modelerOffsetFaces(int n, FACE** faces, double distance);
Vorn::ErrorStatus modelerRemoveFacesFromBody(int n, FACE** faces);
// The last argument is not used.
Vorn::ErrorStatus modelerHollowBody(BODY* body, int n, FACE** openFaces, double thickness, int);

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
