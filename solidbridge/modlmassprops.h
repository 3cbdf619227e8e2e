// Mass properties of bodies for the host's solid and region entities:
// volume properties checked against the kernel's face-based moments (a
// body whose volume disagrees is measured as a region), principal moments
// and axes from moments the host has, and a host solid's own properties as
// if it were transformed.
#pragma once

#include "host/errorstatus.h"

class BODY;
class ENTITY_LIST;
class VOID_LIST;
class OvDb3dSolid;
class OvDbExtents;
class OvGeMatrix3d;
class OvGePoint3d;
class OvGeVector3d;

// accuracy is the relative accuracy the kernel achieved; the inertia tensor
// is about the centroid, rows of three.
Vorn::ErrorStatus modelerMassProp(BODY* body, double& length, double& area, double& volume, double* centroid,
                                  double (*inertia)[3], double* principalMoments, double (*principalAxes)[3],
                                  double* extentsMin, double* extentsMax, double& accuracy);
// The same for a region: area moments, volume receiving its mass (area).
Vorn::ErrorStatus regionMassProp(BODY* body, double& length, double& area, double& volume, double* centroid,
                                 double (*inertia)[3], double* principalMoments, double (*principalAxes)[3],
                                 double* extentsMin, double* extentsMax, double& accuracy);
// moments: of inertia about x, y and z (through the origin); products: of
// inertia xy, yz and zx. Principal moments about the centroid and their axes.
Vorn::ErrorStatus modelerGetPrincipalMoments(double mass, double* centroid, double* moments, double* products,
                                             double* principalMoments, double (*principalAxes)[3]);
// The solid's own mass properties on its body transformed by matrix; the
// body is as it was afterwards.
Vorn::ErrorStatus modelerGetMassProp(OvDb3dSolid* solid, OvGeMatrix3d& matrix, double& volume, OvGePoint3d& centroid,
                                     double* momInertia, double* prodInertia, double* prinMoments, OvGeVector3d* axes,
                                     double* radiiGyration, OvDbExtents& extents);
// Takes the attached meshes off the body's faces into two new lists (faces,
// meshes), and puts them back.
Vorn::ErrorStatus detachFaceMeshes(BODY* body, ENTITY_LIST*& faces, VOID_LIST*& meshes);
Vorn::ErrorStatus reattachFaceMeshes(ENTITY_LIST*& faces, VOID_LIST*& meshes);
