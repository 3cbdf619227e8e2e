// Solids from planar sheets (regions): straight and path extrusion, and
// revolution about an axis in the sheet's plane. The sheet is changed in
// place and becomes the solid; after a failure it is as the kernel left it.
#pragma once

#include "host/errorstatus.h"

class BODY;

// Extrudes the sheet by height along direction (three doubles), its sides
// tapered by taperAngle; a negative height sweeps the faces that face
// against the direction and those at right angles to it.
Vorn::ErrorStatus modelerExtrudeSheet(BODY*& sheet, double height, double* direction, double taperAngle);
// Sweeps the sheet along the path (a wire body of one wire, never changed:
// the path is moved or reversed on a copy), turning the sheet to lie across
// the path's start where needed. draftOption goes to the kernel sweep; the
// last argument is not used.
Vorn::ErrorStatus modelerExtrudeSheetAlongPath(BODY*& sheet, BODY* path, double taperAngle, int draftOption, int);
// Revolves the sheet by angle about the axis through axisPoint along
// axisDirection (three doubles each). axisPoint is moved along the axis to
// the middle of the sheet's extent along it. crossesAxis becomes 1 when the
// profile lies on both sides of the axis (then 150, the sheet unchanged).
Vorn::ErrorStatus modelerRevolveSheet(BODY*& sheet, double* axisPoint, double* axisDirection, double angle,
                                      int& crossesAxis);
